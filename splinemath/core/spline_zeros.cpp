// BSbzeroes: zeros of a scalar B-spline function, span by span.
#include "core/detail.h"
#include "splinemath/bs_bezier.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_roots.h"
#include "splinemath/bs_tolerance.h"

#include <cmath>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

// Treats the values as B-spline coefficients, turns each span that may hold a zero into a
// polynomial on [0, 1], solves it and maps the roots back to knot values. Roots are appended span
// by span without comparison with earlier ones, so a zero on a shared knot can be listed twice.
// Stretches where the function vanishes go to the overlap arrays instead. The values array is
// modified.
extern "C" BSboolean BSbzeroes(int32_t* rc, int16_t* degree, int32_t* num_spans, double* values,
                               int32_t* last, double* knots, int32_t* num_roots, double* roots,
                               int32_t* num_overlaps, double* overlap_start, double* overlap_end) {
    *rc = BSSUCC;
    RcLog log(rc, "BSbzeroes");
    *num_roots = 0;
    *num_overlaps = 0;
    const int deg = *degree;
    // *last is the index of the last value, not a count: degree 3 with *last = 6 means 7 values
    // and at most 4 spans.
    const int32_t npoles = *last + 1;
    // The limit of 15 matches power and pc below, which hold 16 coefficients.
    if (deg < 0 || deg > 15) {
        *rc = BSINVORDER;
        return FALSE;
    }
    // Span k reads values[k] .. values[k + deg] and knots[deg + k + 1].
    if (npoles < deg + 1 || *num_spans < 0 || *num_spans > npoles - deg) {
        *rc = BSINARG;
        return FALSE;
    }
    const double dist_tol = BSparameters[BSTOLDIST];
    const double fine_tol = BSparameters[BSTOLFINE];

    bool change = false, near = false;
    // The function stays within the range of its coefficients, so it has no zero when they share
    // one sign and none is near zero. The negated comparison makes a NaN count as near.
    for (int32_t i = 0; i < npoles; ++i) {
        if (std::fabs(values[i]) < 1e-12) values[i] = 0.0;
        if (!(std::fabs(values[i]) > dist_tol)) near = true;
        if (i > 0 && values[i - 1] * values[i] <= 0.0) change = true;
    }
    if (!change && !near) return TRUE;

    WorkArray<double, 300> poles(3 * static_cast<std::size_t>(npoles));
    WorkArray<double, 100> found(deg > 0 ? deg : 1);
    if (!poles.ok() || !found.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    // The curve record needs three-dimensional poles, so the value fills all three coordinates;
    // only the first is read back.
    for (int32_t i = 0; i < npoles; ++i)
        poles[3 * i] = poles[3 * i + 1] = poles[3 * i + 2] = values[i];
    BScurve cv{};
    cv.order = static_cast<int16_t>(deg + 1);
    cv.periodic = FALSE;
    cv.non_uniform = TRUE;
    cv.num_poles = npoles;
    cv.poles = poles.data();
    cv.num_knots = npoles + deg + 1;
    cv.knots = knots;
    cv.rational = FALSE;
    cv.weights = nullptr;

    int32_t last_vanishing = -1;
    for (int32_t k = 0; k < *num_spans; ++k) {
        const int32_t j = deg + k;
        // Repeated knots give spans of no length, which have no polynomial to solve.
        if (!(knots[j] < knots[j + 1])) continue;
        // The test made above on the whole array is repeated on the deg + 1 coefficients that
        // shape this span, which spares the conversion for most spans without a zero.
        bool examine = false;
        double smallest = std::fabs(values[k]);
        for (int i = k; i <= k + deg; ++i) {
            smallest = std::fmin(smallest, std::fabs(values[i]));
            if (i > k && values[i - 1] * values[i] <= 0.0) examine = true;
        }
        if (!examine && !(smallest < dist_tol)) continue;

        BSboolean degenerate = FALSE;
        int16_t ncoef = 0;
        double power[4 * 16];
        if (!BSspnpow01(rc, &cv, &j, &degenerate, &ncoef, power)) return FALSE;
        if (degenerate) continue;
        double pc[16];
        // Each coefficient takes four doubles in power, hence the stride. Tiny ones become exact
        // zeros so that rounding noise does not pass for a real term.
        for (int i = 0; i <= deg; ++i) {
            pc[i] = power[4 * i];
            if (std::fabs(pc[i]) < 1e-8) pc[i] = 0.0;
        }
        // The interval is widened slightly so that rounding cannot lose a root at either end; the
        // clamp below brings such roots back into [0, 1].
        double lo = -fine_tol, hi = 1.0 + fine_tol;
        int16_t count = 0, d = static_cast<int16_t>(deg);
        if (!BSpoly3(rc, &d, pc, &lo, &hi, &count, found.data())) return FALSE;
        // A count of -1 marks a span on which the polynomial vanishes throughout. It extends the
        // previous overlap when only zero-length spans lie between. With degree 1 and knots 0 0 1
        // 2 3 3, vanishing spans [0, 1] and [1, 2] give the one overlap [0, 2].
        if (count == -1) {
            bool joined = *num_overlaps > 0 && last_vanishing >= 0;
            for (int32_t m = last_vanishing + 1; joined && m < k; ++m)
                joined = !(knots[deg + m] < knots[deg + m + 1]);
            if (joined) {
                overlap_end[*num_overlaps - 1] = knots[j + 1];
            } else {
                overlap_start[*num_overlaps] = knots[j];
                overlap_end[*num_overlaps] = knots[j + 1];
                ++*num_overlaps;
            }
            last_vanishing = k;
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const double r = std::fmin(1.0, std::fmax(0.0, found[i]));
            // Root 0.25 on the span [2, 4] becomes 2.5. A result within fine_tol of an end is
            // replaced by the exact knot, so callers can compare it with the knot array.
            double t = knots[j] + (knots[j + 1] - knots[j]) * r;
            if (std::fabs(t - knots[j + 1]) < fine_tol) t = knots[j + 1];
            if (std::fabs(t - knots[j]) < fine_tol) t = knots[j];
            roots[(*num_roots)++] = t;
        }
    }
    return TRUE;
}
