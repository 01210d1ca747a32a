// Helpers shared by the analysis routines.
#pragma once

#include "core/vec.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

#include <cmath>

namespace splinemath::detail {

// BScvsf_iter with every iterate held inside t_range, u_range and v_range
// (2 doubles each, inside the knot ranges) instead of the knot ranges; steps
// stay bounded by a third of the knot ranges. Logs nothing.
void cvsf_newton(BScurve* curve, BSsurface* surface, double t_init, double u_init, double v_init, double tol_t,
                 double tol_uv, const double* t_range, const double* u_range, const double* v_range, double* t,
                 double* u, double* v, double* point, int16_t* converged, int32_t* rc);

inline double tol(int index) {
    return BSparameters[index];
}

// A non-rational record never carries a weight array across a call that
// takes its knot tolerance.
inline void null_weights(BScurve* cv) {
    if (!cv->rational) cv->weights = nullptr;
}

// The ends of a curve's active range.
inline double u_start(const BScurve* cv) {
    return cv->knots[cv->order - 1];
}
inline double u_end(const BScurve* cv) {
    return cv->knots[cv->num_poles];
}

inline double curve_ktol(const BScurve* cv, int32_t* rc) {
    double kt = 0.0;
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, &kt, rc);
    return kt;
}

// The one knot tolerance of a surface.
inline double surface_ktol(const BSsurface* sf, int32_t* rc) {
    double kt = 0.0;
    BSsfkttol2(sf->u_order, sf->v_order, sf->u_knots, sf->v_knots, sf->u_num_poles, sf->v_num_poles, sf->poles,
               sf->rational ? sf->weights : nullptr, &kt, rc);
    return kt;
}

// Whether every pole of the side (n poles from first in steps of step) lies
// within dist_sqtol of its corner pole.
inline bool side_collapsed(const BSsurface* sf, int32_t first, int32_t step, int32_t n, int32_t corner) {
    const double* W = sf->rational ? sf->weights : nullptr;
    double c[3], p[3];
    point_at(sf->poles, W, corner, c);
    for (int32_t k = 0; k < n; ++k) {
        point_at(sf->poles, W, first + k * step, p);
        if (distsq3(p, c) >= tol(BSTOLSQDIST)) return false;
    }
    return true;
}

// The circular arc that meets a chord of length L with the tangent cosine d
// (the end tangent making the chosen angle with the chord): its turn theta
// and radius R. A tangent turning back (d < 0) is taken as two arcs, each
// over half the turn; back says so and the count is then doubled. False for
// a chord along the tangents or square to them (|d| above 1 - angle_tol or
// below angle_tol).
inline bool chord_arc(double L, double d, double* theta, double* R, bool* back) {
    const double a = std::fabs(d), at = tol(BSTOLANGLE);
    if (a > 1.0 - at || a < at) return false;
    *back = d < 0.0;
    if (*back) {
        *theta = 0.5 * (3.1415926535897932384626433832795 - std::acos(a));
        L /= 2.0 * std::cos(*theta);
    } else {
        *theta = std::acos(a);
    }
    *R = L / (2.0 * std::sin(*theta));
    return true;
}

// Points to insert so that an arc of turn theta and radius R (not below
// chrdht_tol) stays within chrdht_tol of its chords.
inline int32_t chord_height_count(double theta, double R) {
    const double x = 1.1 * (theta / std::acos(1.0 - tol(BSTOLCHRDHT) / R) + 1.0);
    return x < 1e8 ? static_cast<int32_t>(x) : 100000000;
}

} // namespace splinemath::detail
