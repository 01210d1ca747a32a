// The two internal routines of the approximation: the band rows of the
// knot-insertion matrix and the rebuilding of a degenerate curve.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// For each fine pole i of N (fine knots t) the order coefficients of the new
// basis functions mu - order + 1 .. mu (new knots tau, M poles) that are
// non-zero there, by the knot-insertion (discrete B-spline) recurrence with
// the arguments t[i + 1] .. t[i + order - 1]; mu is the span of tau with
// tau[mu] <= t[i] < tau[mu + 1], searched onwards from the previous row's
// (from order - 1 for row 0), the previous span kept when none is found.
// matrix: out, N rows of order values. rc: out, 0. Logs nothing.
void BSbrapprxm(int16_t order, int32_t M, const double* tau, int32_t N, const double* t, double* matrix,
                int32_t* rc);

// A degenerate curve rebuilt on knots (num_poles + order values): every pole
// the curve's first point (poles[0..2] divided by weights[0] when rational),
// every weight 1, periodic 0, non_uniform 1, planar 0, phy_closed 1, no
// boundaries. result: out, with room for num_poles poles (and weights when
// rational) and the knots. rc: out, 0. Logs nothing.
void BSapprxdeg(int16_t order, int32_t num_poles, const double* poles, const double* weights,
                int16_t rational, const double* knots, BScurve* result, int32_t* rc);

} // namespace splinemath::detail
