// End weights of rational curves brought to 1 by rational linear
// reparametrisation of the end spans.
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

enum Ends { kFirst = 1, kLast = 2, kBoth = 3 };

double rpower(double x, double y) {
    int32_t rc = 0;
    return BSrpower(x, y, &rc);
}

void unweight(BScurve* cv, int32_t i) {
    const double w = cv->weights[i];
    for (int c = 0; c < 3; ++c)
        cv->poles[3 * i + c] /= w;
}

void reweight(BScurve* cv, int32_t i) {
    const double w = cv->weights[i];
    for (int c = 0; c < 3; ++c)
        cv->poles[3 * i + c] *= w;
}

// The reparametrisation keeps the point set only on a Bezier end span:
// exactly order knots at that end. Values within knot_tol count as equal.
bool end_clamped(const BScurve* cv, bool last) {
    const int32_t k = cv->order, n = cv->num_poles;
    const double tol = BSparameters[BSTOLKNOT];
    const double* t = cv->knots;
    const int32_t at = last ? n : k - 1, from = last ? n + 1 : 0, to = last ? n + k - 1 : k - 2;
    for (int32_t i = from; i <= to; ++i)
        if (!(std::fabs(t[i] - t[at]) <= tol)) return false;
    return last ? t[n] - t[n - 1] > tol : t[k] - t[k - 1] > tol;
}

// Everything that would make the result meaningless is refused before any
// copy or change: a non-rational or incomplete record, an end that is not a
// Bezier end, an end weight (of an end that enters the result) not above 0.
int32_t check_input(const BScurve* in, int knot_ends, int weight_ends) {
    if (!in) return BSNULL;
    if (!in->rational) return BSINARG;
    if (!in->poles || !in->knots) return BSNULL;
    if (!in->weights || in->order < 1 || in->num_poles < in->order) return BSINARG;
    if (((knot_ends & kFirst) && !end_clamped(in, false)) || ((knot_ends & kLast) && !end_clamped(in, true)))
        return BSINARG;
    const double w0 = in->weights[0], wn = in->weights[in->num_poles - 1];
    if (((weight_ends & kFirst) && !(w0 > 0.0)) || ((weight_ends & kLast) && !(wn > 0.0))) return BSINARG;
    return 0;
}

// The record a single-span routine works on: a copy in out, or in itself.
int32_t span_work_record(BScurve* in, BScurve* out, BScurve** work) {
    *work = in;
    if (out && out != in) {
        int32_t rc = 0;
        if (!BScv_copy(&rc, in, out)) return rc;
        *work = out;
    }
    if ((*work)->order != (*work)->num_poles) return BSINARG;
    return 0;
}

int32_t span_both_ends(BScurve* in, BScurve* out) {
    if (int32_t rc = check_input(in, kBoth, kBoth)) return rc;
    BScurve* cv = nullptr;
    if (int32_t rc = span_work_record(in, out, &cv)) return rc;
    const int32_t n = cv->num_poles - 1;
    double* W = cv->weights;
    const double w0 = W[0], wn = W[n];
    const double tiny = BSparameters[BSTOLZERO] * BSparameters[BSTOLZERO];
    if (std::fabs(w0 - 1.0) < tiny && std::fabs(wn - 1.0) < tiny) return 0;
    for (int32_t i = 0; i <= n; ++i)
        unweight(cv, i);
    for (int32_t i = 1; i < n; ++i) {
        const double a = rpower(w0, static_cast<double>(n - i));
        W[i] /= rpower(rpower(wn, static_cast<double>(i)) * a, 1.0 / static_cast<double>(n));
    }
    W[0] = W[n] = 1.0;
    for (int32_t i = 0; i <= n; ++i)
        reweight(cv, i);
    return 0;
}

int32_t span_one_end(BScurve* in, BScurve* out, int32_t side) {
    if (int32_t rc = check_input(in, kBoth, side == 0 ? kFirst : kLast)) return rc;
    BScurve* cv = nullptr;
    if (int32_t rc = span_work_record(in, out, &cv)) return rc;
    const int32_t n = cv->num_poles - 1;
    double* W = cv->weights;
    const double dn = n;
    for (int32_t i = 0; i <= n; ++i)
        unweight(cv, i);
    if (side == 0) {
        for (int32_t i = 1; i < n; ++i)
            W[i] /= rpower(W[0], (n - i) / dn);
        W[0] = 1.0;
    } else {
        for (int32_t i = 1; i < n; ++i)
            W[i] /= rpower(W[n], i / dn);
        W[n] = 1.0;
    }
    for (int32_t i = 0; i <= n; ++i)
        reweight(cv, i);
    return 0;
}

// Both end weights within bound of each other: scale the whole curve by their
// mean instead of inserting knots.
void scale_to_unit_ends(BScurve* cv) {
    const int32_t N = cv->num_poles - 1;
    double* W = cv->weights;
    const double c = (W[0] + W[N]) * 0.5;
    for (int32_t i = 0; i <= N; ++i) {
        W[i] /= c;
        for (int j = 0; j < 3; ++j)
            cv->poles[3 * i + j] /= c;
    }
    W[0] = W[N] = 1.0;
}

// Makes the chosen end spans Bezier segments, with knot_tol at the curve's
// own knot tolerance for the insertions only.
int32_t insert_end_knots(BScurve* cv, double tol, int ends) {
    const double u1 = cv->knots[cv->order], u2 = cv->knots[cv->num_poles - 1];
    const int32_t mult = cv->order - 1;
    const BSboolean has_room = FALSE;
    int32_t rc = 0;
    {
        TolGuard guard(&rc, BSTOLKNOT, tol);
        if (guard.ok() && (ends & kFirst)) BSadd_ktr(&rc, cv, &u1, &mult, &has_room);
        if (rc == 0 && (ends & kLast)) BSadd_ktr(&rc, cv, &u2, &mult, &has_room);
    }
    return rc;
}

// One-sided reparametrisation of each chosen Bezier end span: the junction
// weight keeps its value, the end weight becomes 1.
void normalise_ends(BScurve* cv, int ends) {
    const int32_t d = cv->order - 1, N = cv->num_poles - 1;
    double* W = cv->weights;
    const double dd = d;
    if (ends & kFirst) {
        const double w0 = W[0];
        unweight(cv, 0);
        for (int32_t i = 1; i < d; ++i) {
            unweight(cv, i);
            W[i] /= rpower(w0, (d - i) / dd);
            reweight(cv, i);
        }
        W[0] = 1.0;
    }
    if (ends & kLast) {
        const double wN = W[N];
        unweight(cv, N);
        for (int32_t i = 1; i < d; ++i) {
            const int32_t j = N - d + i;
            unweight(cv, j);
            W[j] /= rpower(wN, i / dd);
            reweight(cv, j);
        }
        W[N] = 1.0;
    }
}

// The curve routines; shortcut is the bound of the uniform scaling (negative:
// never scale).
int32_t curve_ends(BScurve* in, BScurve* out, int ends, double shortcut) {
    int32_t rc = 0;
    if (!BScv_copy(&rc, in, out)) return rc;
    const int32_t N = out->num_poles - 1;
    if (shortcut > 0.0 && std::fabs(out->weights[0] - out->weights[N]) < shortcut) {
        scale_to_unit_ends(out);
        return 0;
    }
    double tol = 0.0;
    BScvkttol2(out->order, out->knots, out->num_poles, out->poles, out->weights, &tol, &rc);
    if (rc) return rc;
    if ((rc = insert_end_knots(out, tol, ends))) return rc;
    normalise_ends(out, ends);
    return 0;
}

} // namespace

extern "C" {

void BSchgewts(BScurve* in, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchgewts");
    *rc = span_both_ends(in, out);
}

void BSchgewtlr(BScurve* in, BScurve* out, int32_t side, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchgewtlr");
    *rc = span_one_end(in, out, side);
}

void BSchgcvewts(BScurve* in, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchgcvewts");
    if ((*rc = check_input(in, kBoth, kBoth))) return;
    if (in->num_poles == in->order) {
        BSchgewts(in, out, rc);
        return;
    }
    *rc = curve_ends(in, out, kBoth, 1e-10);
}

void BSchgcvewlr(BScurve* in, BScurve* out, int32_t side, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSchgcvewlr");
    if (side < 0 || side > 2) {
        *rc = BSINARG;
        return;
    }
    const int ends = side == 0 ? kFirst : side == 1 ? kLast : kBoth;
    if ((*rc = check_input(in, ends, ends))) return;
    if (in->num_poles == in->order) {
        if (side == 2)
            BSchgewts(in, out, rc);
        else
            BSchgewtlr(in, out, side, rc);
        return;
    }
    *rc = curve_ends(in, out, ends, side == 2 ? BSparameters[BSTOLBASIS] : -1.0);
}

} // extern "C"
