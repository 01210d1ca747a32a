// Curve evaluation helpers shared by the single-parameter and the array
// evaluators.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// Point and d (0, 1, 2) derivatives in the known span s through the basis of
// BSmansf<d> (for order 2 with d = 2 the basis of BSmansf1 with a zero second
// derivative; a rational curve still gets its quotient-rule term).
// A failure is logged under the basis routine's name and then under name
// (when non-null). Returns the code.
int32_t cveval_in_span(int d, int32_t k, const double* poles, const double* w, const double* t, int32_t s,
                       double u, double* out, const char* name);

// 2 for an order outside 1 to max_order, -2 for fewer poles than the order.
int32_t check_curve(const BScurve* cv, int max_order);

// The work of BScveval_b; logs inner routines, not itself.
int32_t cveval_b(const BScurve* cv, double u, int32_t n, BSboolean* two_sided, double* out, double* right);

} // namespace splinemath::detail
