// The residual C'(u) . v of the solvers that look for a tangent
// perpendicular to a vector.
#pragma once

#include "splinemath/bs_newton.h"
#include "splinemath/bs_records.h"

namespace splinemath::detail {

struct TangentDot {
    const BScurve* curve;
    double vector[3];
};

// f = C'(u) . vector, not normalised, with u clamped into the active range;
// *user_data points to a TangentDot.
BSboolean tangent_dot_residual(int32_t* rc, double* x, double* f, void** user_data);

// A one-variable solver record over the caller's bounds, flag, data, start
// and solution, at most 25 iterations.
inline BSqnwt_problem one_variable_problem(double* low, double* high, double fun_tol, double step_tol,
                                           BSboolean* periodic, void* data, double* start, double* solution) {
    BSqnwt_problem p{};
    p.low = low;
    p.high = high;
    p.fun_tol = fun_tol;
    p.step_tol = step_tol;
    p.n = 1;
    p.max_iter = 25;
    p.full_step = 1;
    p.periodic = periodic;
    p.user_data = data;
    p.start = start;
    p.solution = solution;
    return p;
}

} // namespace splinemath::detail
