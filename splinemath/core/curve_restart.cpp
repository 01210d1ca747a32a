// Reversal, linear reparametrisation and the restart of curves at another
// parameter.
#include "splinemath/bs_split.h"

#include "core/detail.h"
#include "core/split_support.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_memory.h"

#include <cmath>
#include <cstring>
#include <utility>

using namespace splinemath::detail;

namespace {

// Changes how a curve runs through its parameters while its shape stays: a linear map to a new
// range, a reversal, or a restart at another parameter. BSreparmcv maps knots and boundaries, and
// BSrev_cv reverses in place. BScv_shffl sends closed curves to BSclcvshffl, where restart_closed
// splits at u and joins the two pieces in swapped order, reversing them first for a backward run.
// An open curve is copied and, when u is its end, reversed. The result may be written over the
// input for the map and for open curves.
int32_t reparametrise(BScurve* cv, double a, double b, BScurve* out) {
    double ktol = 0.0;
    int32_t rc = checked_knot_tol(cv, &ktol);
    if (rc != 0) return rc;
    if (!out) return 3;
    const double t0 = cv->knots[cv->order - 1], t1 = cv->knots[cv->num_poles];
    // Written as negated comparisons so that a NaN in a or b is rejected too.
    if (!(b - a >= ktol) || !(t1 > t0)) return -2;
    const int16_t num_boundaries = cv->boundaries ? cv->num_boundaries : 0;
    // The array that out brought along is remembered before the copy and put back afterwards with
    // the mapped boundaries. It must hold two values for each boundary.
    double* boundaries = out->boundaries;
    if (out != cv && !BScv_copy(&rc, cv, out)) return rc;
    const double scale = (b - a) / (t1 - t0);
    // The ends map exactly, whatever the rounding of the scale.
    auto map = [&](double v) { return v == t0 ? a : (v == t1 ? b : a + scale * (v - t0)); };
    // Knots outside the range follow the same line: mapping [2, 6] to [0, 1] has scale 0.25, so 3
    // becomes 0.25 and 7 becomes 1.25. t0 and t1 are local copies, so this also works when out is
    // cv.
    for (int32_t i = 0; i < out->num_knots; ++i)
        out->knots[i] = map(out->knots[i]);
    if (num_boundaries > 0 && boundaries) {
        for (int32_t i = 0; i < 2 * num_boundaries; ++i)
            boundaries[i] = map(cv->boundaries[i]);
        out->boundaries = boundaries;
        out->num_boundaries = num_boundaries;
    }
    return 0;
}

int32_t copy_into(BScurve* cv, BScurve* out) {
    int32_t rc = 0;
    if (out != cv) BScv_copy(&rc, cv, out);
    return rc;
}

// The restart of a closed curve. Its result can need num_poles + order - 1
// poles: out grows when its arrays are smaller.
int32_t restart_closed(BScurve* cv, double u, bool forward, BScurve* out) {
    double ktol = 0.0;
    int32_t rc = checked_knot_tol(cv, &ktol);
    if (rc != 0 || (rc = check_result(out, cv->rational != 0)) != 0) return rc;
    const int32_t k = cv->order, n = cv->num_poles;
    // At (or beyond) an end the split would leave an empty piece.
    if (u <= cv->knots[k - 1] + ktol || u >= cv->knots[n] - ktol) {
        // This path keeps the curve's own parameter range, while a real restart ends with
        // BSnorkts.
        if ((rc = copy_into(cv, out)) != 0) return rc;
        if (!forward) BSrev_cv(&rc, out);
        return rc;
    }
    auto* pieces = static_cast<BScurve*>(BSdbgsalloc(static_cast<int32_t>(2 * sizeof(BScurve))));
    if (!pieces) return 33;
    // The release loop below visits both records even when setting up the left one failed and the
    // right one was not reached, so both must start out as zeros.
    std::memset(pieces, 0, 2 * sizeof(BScurve));
    BScurve* left = &pieces[0];
    BScurve* right = &pieces[1];
    const bool rational = cv->rational != 0;
    if (BSstallcvfl(n, cv->rational, n + k, left, &rc) && BSstallcvfl(n, cv->rational, n + k, right, &rc)) {
        const BSboolean planar = TRUE;
        if (BScvsplit(&rc, cv, &u, left, right, &planar)) {
            // The pieces share the pole at u. A split that needs r knot insertions gives n + r
            // poles in all, with r at most k - 1: order 4 with 7 poles can reach 10.
            const int32_t poles = left->num_poles + right->num_poles - 1;
            rc = grow_result(out, rational, poles, poles + k, n, n + k);
        }
        if (rc == 0 && (left->num_poles == 0 || right->num_poles == 0)) {
            // u snapped to a knot at an end of the range: nothing to restart.
            rc = copy_into(cv, out);
            if (rc == 0 && !forward) BSrev_cv(&rc, out);
        } else if (rc == 0) {
            // Forward the result runs from u over the seam and back to u. Backward it is the
            // reversed left piece, from u down to the start, followed by the reversed right piece,
            // from the end down to u.
            if (forward) {
                BS2cvsto1(&rc, right, left, out);
            } else {
                BSrev_cv(&rc, left);
                BSrev_cv(&rc, right);
                BS2cvsto1(&rc, left, right, out);
            }
            if (rc == 0) BSnorkts(&rc, &out->order, &out->num_poles, out->knots);
        }
    }
    // Both records are released on success and failure alike; an error from the release replaces
    // the earlier code.
    for (BScurve* piece : {left, right}) {
        int32_t rc2 = 0;
        BSstfrecvfl(&rc2, piece);
        if (rc2 != 0) rc = rc2;
    }
    BSdbgsfree(pieces);
    return rc;
}

} // namespace

void BSreparmcv(BScurve* curve, double a, double b, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSreparmcv");
    *rc = reparametrise(curve, a, b, out);
}

BSboolean BSrev_cv(int32_t* rc, BScurve* curve) {
    *rc = 0;
    // A curve without usable arrays is left alone and still counts as success, with *rc at 0.
    if (!curve || !curve->poles || !curve->knots || curve->num_poles < 1 || curve->order < 1) return TRUE;
    const int32_t n = curve->num_poles, nk = curve->num_knots;
    double* P = curve->poles;
    for (int32_t i = 0, j = n - 1; i < j; ++i, --j) {
        for (int c = 0; c < 3; ++c)
            std::swap(P[3 * i + c], P[3 * j + c]);
        if (curve->rational && curve->weights) std::swap(curve->weights[i], curve->weights[j]);
    }
    // With too few knots the poles stay reversed but knots and boundaries are not touched.
    if (nk < curve->order + n) return TRUE;
    double* t = curve->knots;
    // Mirroring about the sum of the range ends keeps the range itself. For order 3, the knots 0 0
    // 0 1 4 4 4 become 0 0 0 3 4 4 4.
    const double sum = t[curve->order - 1] + t[n];
    // i == j has to be included: an odd number of knots has a middle one, which is mirrored too.
    for (int32_t i = 0, j = nk - 1; i <= j; ++i, --j) {
        const double ti = t[i];
        t[i] = sum - t[j];
        t[j] = sum - ti;
    }
    if (curve->num_boundaries > 0 && curve->boundaries) {
        double* v = curve->boundaries;
        // Reversing the whole array also swaps the two values of each pair, so pairs stay
        // ascending: with sum 4, (0, 1) (1, 4) becomes (0, 3) (3, 4).
        for (int32_t i = 0, j = 2 * curve->num_boundaries - 1; i <= j; ++i, --j) {
            const double vi = v[i];
            v[i] = sum - v[j];
            v[j] = sum - vi;
        }
    }
    return TRUE;
}

BSboolean BScv_shffl(int32_t* rc, BScurve* curve, const double* u, const BSboolean* forward, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BScv_shffl");
    if (curve && curve->phy_closed) return BSclcvshffl(rc, curve, u, forward, out);
    double ktol = 0.0;
    if ((*rc = checked_knot_tol(curve, &ktol)) != 0) return FALSE;
    if (!out) {
        *rc = 3;
        return FALSE;
    }
    // An open curve starts at u only when u is its end: it is reversed.
    if ((*rc = copy_into(curve, out)) != 0) return FALSE;
    // For any other u the result is a plain copy, and forward is not consulted for open curves.
    if (std::fabs(*u - curve->knots[curve->num_poles]) < ktol) BSrev_cv(rc, out);
    return TRUE;
}

BSboolean BSclcvshffl(int32_t* rc, BScurve* curve, const double* u, const BSboolean* forward, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BSclcvshffl");
    *rc = restart_closed(curve, *u, *forward != 0, out);
    return *rc == 0 ? TRUE : FALSE;
}
