// Helpers shared by the fitting routines, and the two internal routines of
// the fit: the deviation measure and the end tangents of high orders.
#pragma once

#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

#include <cstdint>

namespace splinemath::detail {

// The end tangents of orders 5 and above: an auxiliary order-4 (even order)
// or order-3 (odd order; order 4 when that would leave it fewer than 4
// poles) curve carries the end conditions, its end spans raised to the
// order give the h = (order - 1)/2 poles next to each end, and the remaining
// poles are fitted with those fixed. start_dir, end_dir (dim doubles): the
// tangent for code 1, the given pole for code -1 (put on the auxiliary
// curve where raising brings it back exactly); the pole weights scale the
// tangent poles of rational points. poles: in, the end poles; out, all
// poles. Logs nothing.
void BSfittanhi(int32_t n, const double* points, const double* weights, const double* params,
                const int32_t* spans, int16_t order, int32_t num_poles, const double* knots, int32_t dim,
                int32_t ncoords, int32_t start_code, int32_t end_code, const double* start_dir,
                const double* end_dir, double start_weight, double end_weight, double* matrix, double* rhs,
                double* poles, int32_t* rc);

// The deviation of a fitted curve from its points: each point (divided by
// its weight) against the span of its parameter, the neighbouring non-empty
// span where the foot lies at that span's end or the distance exceeds tol.
// With free knots the first point beyond tol ends the measure (max_dev is
// then that distance). Logs nothing.
void BSfitcverr(int32_t n, const double* points, const double* weights, const double* params,
                const int32_t* spans, BScurve* curve, double tol, int16_t knots_given, double* mean_dev,
                double* max_dev, int32_t* worst, double* nearest, int32_t* rc);

// BSfitratpts on non-rational points in the frame of their plane (unit
// normal), the out-of-plane coordinate dropped so that every pole lies in
// the plane; code 1 vectors as directions, code -1 vectors as points (read
// only for open curves). Logs nothing itself.
void fit_in_plane(int32_t n, const double* points, const double* normal, const double* params, const int32_t* spans,
                  int16_t order, int32_t num_poles, const double* knots, int16_t periodic, int32_t start_code,
                  int32_t end_code, const double* start_vector, const double* end_vector, double* matrix, double* rhs,
                  double* solution, double* poles, int32_t* rc);

// The natural-end ratios of a knot vector t of a curve with m poles:
// pole 1 = (1 - r0) pole 0 + r0 pole 2 and pole m - 2 = (1 - r1) pole m - 1 +
// r1 pole m - 3. False for a zero denominator.
inline bool natural_ratios(const double* t, int32_t m, double* r0, double* r1) {
    const double d0 = t[5] - t[2] + t[4] - t[3];
    const double d1 = t[m + 1] - t[m - 2] + t[m] - t[m - 1];
    if (!(d0 != 0.0) || !(d1 != 0.0)) return false;
    *r0 = (t[4] - t[3]) / d0;
    *r1 = (t[m] - t[m - 1]) / d1;
    return true;
}

// The system type of end condition 2 for the natural-end codes: 7 both
// ends natural, 5 the start only, 6 the end only, else 2.
inline int32_t natural_type(int32_t start_code, int32_t end_code) {
    if (start_code == 3 && end_code == 3) return 7;
    if (start_code == 3) return 5;
    if (end_code == 3) return 6;
    return 2;
}

inline bool valid_code(int32_t code) {
    return code == -1 || code == 0 || code == 1 || code == 3;
}

} // namespace splinemath::detail
