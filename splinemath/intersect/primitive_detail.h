// Small geometry shared by the line/primitive intersections.
#pragma once

#include "core/vec.h"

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

} // namespace splinemath::detail
