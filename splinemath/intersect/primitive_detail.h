// Small geometry shared by the line/primitive intersections.
#pragma once

#include "core/vec.h"
#include "splinemath/bs_tolerance.h"

#include <cstdint>

namespace splinemath::detail {

inline constexpr double kTwoPi = 6.283185307179586;

// Foot of point on the infinite line through a along the unit u.
inline void foot_on(const double* a, const double* u, const double* point, double* foot) {
    double w[3];
    sub3(w, a, point);
    const double t = dot3(w, u);
    for (int i = 0; i < 3; ++i)
        foot[i] = a[i] + t * u[i];
}

// D = unit(p1 - p0) of a line given by two points: false with rc -6 when
// they coincide, 8 when they lie closer than dist_tol.
inline bool line_unit(const double* p0, const double* p1, double* D, int32_t* rc) {
    sub3(D, p0, p1);
    const double len2 = lensq3(D);
    if (!norvec(rc, D)) return false;
    if (len2 < BSparameters[BSTOLSQDIST]) {
        *rc = 8;
        return false;
    }
    return true;
}

} // namespace splinemath::detail
