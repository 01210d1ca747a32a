// The residual C'(u) . v of the solvers that look for a tangent
// perpendicular to a vector.
#pragma once

#include "splinemath/bs_records.h"

namespace splinemath::detail {

struct TangentDot {
    const BScurve* curve;
    double vector[3];
};

// f = C'(u) . vector, not normalised, with u clamped into the active range;
// *user_data points to a TangentDot.
BSboolean tangent_dot_residual(int32_t* rc, double* x, double* f, void** user_data);

} // namespace splinemath::detail
