// Damped Newton iteration with a difference Jacobian, and the wrapping of
// periodic variables.
#include "splinemath/bs_linsys.h"
#include "splinemath/bs_newton.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"

#include <cmath>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace {

// Solves n equations in n bounded unknowns by Newton steps, shortening early steps and wrapping
// periodic variables back into their range. Each pass of solve wraps the current point into xw,
// evaluates the function there, builds the Jacobian column by column from displaced points, solves
// for the step and moves x from xw. Results go straight into the caller's record, so solution and
// iterations hold partial values after a failure. The two entry points differ only in when they
// switch to full steps.
double norm(const double* v, int32_t n) {
    if (n == 1) return std::fabs(v[0]);
    double s = 0.0;
    for (int32_t i = 0; i < n; ++i)
        s += v[i] * v[i];
    return std::sqrt(s);
}

// Brings one periodic value into [low, high] by whole periods. False when the
// range or a value is unusable (the caller's loops would never end).
bool wrap(double x, double low, double high, double& out) {
    const double p = high - low;
    // The negated comparison also refuses an empty or reversed range.
    if (!std::isfinite(x) || !std::isfinite(p) || !(p > 0.0)) return false;
    if (x < low) {
        // For the range 0 to 10, -23 gives ceil(2.3) = 3 periods and becomes 7; in the other
        // branch 23 gives ceil(1.3) = 2 and becomes 3. A value whole periods away lands on the
        // bound it lies beyond: -10 becomes 0 and 20 becomes 10.
        double w = x + std::ceil((low - x) / p) * p;
        if (w < low)
            w += p; // rounding of the period count
        else if (w - p >= low)
            w -= p;
        out = w;
    } else {
        double w = x - std::ceil((x - high) / p) * p;
        if (w > high)
            w -= p;
        else if (w + p <= high)
            w += p;
        out = w;
    }
    return true;
}

// Non-periodic values are copied even when out of range. A value that cannot be wrapped is copied
// unchanged and the rest are still processed. Each x[i] is read before out[i] is written, so both
// may be the same array.
bool adjust(const double* low, const double* high, const int16_t* periodic, const double* x, double* out,
            int32_t n) {
    bool ok = true;
    for (int32_t i = 0; i < n; ++i) {
        const double v = x[i];
        out[i] = v;
        if (!periodic[i] || (v >= low[i] && v <= high[i])) continue;
        if (!wrap(v, low[i], high[i], out[i])) ok = false;
    }
    return ok;
}

// Newton takes full steps when the record's full_step is set, Newton2 from the third iteration on.
enum class Damping { Newton, Newton2 };

BSboolean solve(int32_t* rc, BSqnwt_problem* pb, BSqnwt_fn fn, Damping kind) {
    const int32_t n = pb->n;
    if (n < 1 || !(pb->fun_tol > 0.0) || !(pb->step_tol > 0.0) || pb->max_iter < 1) {
        *rc = BSINARG;
        return FALSE;
    }
    const double* low = pb->low;
    const double* high = pb->high;
    // Written as a negated test so that a NaN start value is refused too.
    for (int32_t i = 0; i < n; ++i)
        if (!(pb->start[i] >= low[i] && pb->start[i] <= high[i])) {
            *rc = BSINARG;
            return FALSE;
        }
    const std::size_t un = static_cast<std::size_t>(n);
    WorkArray<double, 5> xw(un), f(un), g(un), saved(un);
    WorkArray<double, 25> jac(un * un);
    if (!xw.ok() || !f.ok() || !g.ok() || !saved.ok() || !jac.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }

    // Local scaled copies: a record reused for the next call keeps its tolerances.
    const double root_n = std::sqrt(static_cast<double>(n));
    // The tolerances are per component while norm sums over n of them: with n = 4 a tolerance of
    // 1e-6 becomes 2e-6.
    const double fun_tol = pb->fun_tol * root_n;
    const double step_tol = pb->step_tol * root_n;
    const double zero_tol = BSparameters[BSTOLZERO];
    double h = 0.1 * pb->step_tol;
    double a = 0.25, previous = 0.0, residual;
    int32_t& iterations = pb->iterations;
    iterations = 0;
    double* x = pb->solution;

    std::memcpy(x, pb->start, sizeof(double) * un);
    if (!fn(rc, x, f.data(), &pb->user_data)) return FALSE;
    residual = norm(f.data(), n);

    for (;;) {
        // A value on the upper bound or a hair above it is set to the bound. Otherwise wrapping
        // would carry a periodic variable to the far end of its range.
        for (int32_t i = 0; i < n; ++i)
            if (x[i] - high[i] >= 0.0 && x[i] - high[i] < step_tol) x[i] = high[i];
        if (!adjust(low, high, pb->periodic, x, xw.data(), n)) {
            *rc = BSINARG;
            return FALSE;
        }
        if (!fn(rc, xw.data(), f.data(), &pb->user_data)) return FALSE;
        residual = norm(f.data(), n);
        const double xnorm = norm(xw.data(), n);
        ++iterations;
        // The difference step shrinks with the residual but not below zero_tol, which keeps the
        // divisor usable when the residual reaches 0.
        h = std::fmin(h, residual);
        h = std::fmax(h, zero_tol);

        for (int32_t j = 0; j < n; ++j) {
            const double xj = xw[j];
            // Steps backward where a forward step would reach the upper bound. The quotient then
            // uses f - g, so the derivative keeps its sign.
            const bool forward = xj + h < high[j];
            xw[j] = forward ? xj + h : xj - h;
            if (!fn(rc, xw.data(), g.data(), &pb->user_data)) return FALSE;
            const double gnorm = norm(g.data(), n);
            // A displaced point that already meets the tolerance is returned as the solution, with
            // its own residual.
            if (gnorm < fun_tol) {
                std::memcpy(x, xw.data(), sizeof(double) * un);
                pb->residual = gnorm;
                return TRUE;
            }
            // Restores the saved value; subtracting h again could leave a rounding error in it.
            xw[j] = xj;
            for (int32_t r = 0; r < n; ++r)
                jac[r * un + j] = forward ? (g[r] - f[r]) / h : (f[r] - g[r]) / h;
        }

        // The right-hand side is the residual at the point displaced in the
        // last variable, as the callers' convergence was tuned with.
        int32_t nn = n;
        int16_t permute = 1;
        if (!BSdecomp(rc, &nn, jac.data(), &permute, g.data())) return FALSE;
        BSsolve(rc, &nn, jac.data(), g.data());
        const double* d = g.data();
        const double s = norm(d, n);

        double lambda;
        if ((kind == Damping::Newton && pb->full_step != 0) ||
            (kind == Damping::Newton2 && iterations >= 3)) {
            a = 1.0;
            lambda = 1.0;
        } else {
            // The damping level climbs 0.25, 0.5, 0.75, 1 while the residual falls and drops back
            // to 0.25 when it does not. The first pass has no earlier residual to compare with.
            a = residual < previous && iterations > 1 ? std::fmin(a + 0.25, 1.0) : 0.25;
            if (s <= step_tol) {
                lambda = a;
            } else {
                // If the step is no longer than xnorm, lambda equals a; a longer step is cut
                // further. For a = 0.25, c is 1 and lambda is 0.25 * min(xnorm / s, 1); for a =
                // 0.5, c is 2/3 and lambda is 1/3 plus 1/6 of that minimum.
                const double c = (1.0 - a) * 1.3333333333333333;
                lambda = 0.25 * c * std::fmin(xnorm / s, 1.0) + (1.0 - c);
            }
        }
        for (int32_t i = 0; i < n; ++i)
            x[i] = xw[i] - lambda * d[i];

        for (int32_t i = 0; i < n; ++i) {
            const bool above = x[i] > high[i];
            if (!above && !(x[i] < low[i])) continue;
            const double e = above ? x[i] - high[i] : low[i] - x[i];
            // Small overshoots and non-periodic variables stop at the bound. Only larger periodic
            // ones go round, and these also put the damping level back to 0.25.
            if (e < step_tol || !pb->periodic[i]) {
                x[i] = above ? high[i] : low[i];
                continue;
            }
            const double p = high[i] - low[i];
            if (e > 10.0 * p) {
                *rc = BSFAIL;
                return FALSE;
            }
            // At most eleven periods by the test above.
            if (above)
                while (x[i] > high[i])
                    x[i] -= p;
            else
                while (x[i] < low[i])
                    x[i] += p;
            a = 0.25;
        }
        previous = residual;
        // Reaching max_iter also ends in TRUE, so a caller who needs convergence has to look at
        // the residual. That residual was measured at xw, before the last step that x already
        // contains.
        if (iterations >= pb->max_iter || s <= step_tol || residual <= fun_tol) break;
    }
    pb->residual = residual;
    return TRUE;
}

} // namespace

BSboolean BSqnwt(int32_t* rc, BSqnwt_problem* problem, BSqnwt_fn fn) {
    *rc = 0;
    RcLog log(rc, "BSqnwt");
    return solve(rc, problem, fn, Damping::Newton);
}

BSboolean BSqnwt2(int32_t* rc, BSqnwt_problem* problem, BSqnwt_fn fn) {
    *rc = 0;
    RcLog log(rc, "BSqnwt2");
    return solve(rc, problem, fn, Damping::Newton2);
}

// On failure out is still filled, with unusable values copied as they came.
BSboolean BSadjust(int32_t* rc, int32_t* n, double* low, double* high, int16_t* periodic, double* x,
                   double* out) {
    *rc = 0;
    RcLog log(rc, "BSadjust");
    if (!adjust(low, high, periodic, x, out, *n)) {
        *rc = BSINARG;
        return FALSE;
    }
    return TRUE;
}
