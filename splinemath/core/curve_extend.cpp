// Extension of curves beyond an end: blossoming of a clamped end span, and
// de Casteljau extrapolation of a single span.
#include "splinemath/bs_extend.h"

#include "core/detail.h"
#include "splinemath/bs_bezier.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_split.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Lengthens a curve past one end by continuing the polynomial of its end span. BSextpolcv1 does
// this on bare arrays through extend_arrays, which recomputes the order - 1 poles nearest that end
// and moves the end knots to u. BSpoly_ext and BSpolyextfc pass a curve of one span to
// extend_span, which clamps a local copy, reverses it when the start is to grow, and subdivides it
// at a parameter beyond its end. Both routes write to the caller's arrays after the numerical work
// has succeeded.
constexpr int kMax = 16;

// De Casteljau triangles of one extrapolation.
struct Triangle {
    // extend_span reads two edges of the triangle: the diagonal [r][r], which is the polygon from
    // the span's start to the split parameter, and the last row [p][i], which is the polygon from
    // the span's old end to it.
    double points[kMax][kMax][3];
    double weights[kMax][kMax];
};

// Subdivision of the span at e; a rational span also needs its new weights
// (the left piece's) to stay within a ratio of 0.05 of the largest.
int32_t subdivide(BScurve* span, double e, Triangle* tri, bool weight_test, bool* weights_ok) {
    int32_t rc = 0;
    BSdcastelj(&rc, span, &e, tri->points, tri->weights);
    // Without the weight test weights_ok is not written, so the shortening loop may pass null for
    // it.
    if (rc != 0 || !weight_test) return rc;
    const int k = span->order;
    double largest = 0.0;
    for (int r = 0; r < k; ++r)
        largest = std::max(largest, tri->weights[r][r]);
    *weights_ok = true;
    // With a largest weight of 1 a weight of 0.04 fails and 0.06 passes. Since largest starts at
    // 0, a negative weight fails as well.
    for (int r = 0; r < k; ++r)
        if (tri->weights[r][r] < 0.05 * largest) *weights_ok = false;
    return 0;
}

// Pole and knot counts are left to the caller because they differ between the two results of
// extend_span. A polynomial result loses its weights pointer, so an array hung there must also be
// held elsewhere by its owner.
void copy_flags(const BScurve* in, BScurve* out) {
    out->order = in->order;
    out->rational = in->rational ? 1 : 0;
    out->periodic = in->periodic;
    out->non_uniform = in->non_uniform;
    out->planar = in->planar;
    out->phy_closed = in->phy_closed;
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    if (!out->rational) out->weights = nullptr;
}

int32_t extend_span(BScurve* in, bool at_end, double factor, BScurve* out) {
    if (!in || !out) return 3;
    const int k = in->order;
    // Just one span is accepted: as many poles as the order and twice as many knots. The bound
    // kMax also protects the fixed local arrays below.
    if (k < 2 || k > kMax || in->num_poles != k || in->phy_closed || in->num_knots != 2 * k) return -2;
    if (!in->poles || !in->knots || (in->rational && !in->weights)) return 3;
    if (!out->poles || !out->knots || (in->rational && !out->weights)) return 3;
    const bool rational = in->rational != 0;
    double poles[3 * kMax], weights[kMax], knots[2 * kMax];
    BScurve span{};
    span.poles = poles;
    span.knots = knots;
    span.weights = rational ? weights : nullptr;
    int32_t rc = 0;
    if (!BScv_copy(&rc, in, &span)) return rc;
    // The subdivision reads the poles as a Bezier polygon: a span on knots
    // that are not clamped is brought to that form first.
    if (!BScnvtomkt(&rc, &span)) return rc;
    // Growth is computed at the end b. For growth at the start the copy is reversed, which leaves
    // its range [a, b] as it was, and the result is turned back later.
    if (!at_end) BSrev_cv(&rc, &span);
    if (rational) {
        BSchgewts(&span, &span, &rc);
        if (rc != 0) return rc;
    }
    const double a = knots[k - 1], b = knots[k];
    // The factor scales the whole span, not the added part: on [0, 1] a factor of 2 gives e = 2,
    // so the curve doubles its parameter length.
    double e = a + factor * (b - a);
    Triangle tri, other;
    bool weights_ok = true;
    rc = subdivide(&span, e, &tri, rational, &weights_ok);
    const int p = k - 1;
    if (rc == 0 && weights_ok) {
        copy_flags(in, out);
        out->num_poles = k;
        out->num_knots = 2 * k;
        // The diagonal alone describes the whole of [a, e], so the result is again one span with k
        // poles.
        for (int r = 0; r < k; ++r) {
            std::memcpy(out->poles + 3 * r, tri.points[r][r], sizeof(double) * 3);
            if (rational) out->weights[r] = tri.weights[r][r];
        }
        for (int i = 0; i < k; ++i) {
            out->knots[i] = a;
            out->knots[k + i] = e;
        }
        if (at_end) return 0;
        // Back to the input's direction, the input keeping [a, b].
        BSrev_cv(&rc, out);
        // The reversed result still lies on [a, e]. Moving it to end at b keeps its length: a = 0,
        // b = 1, e = 2 gives knots from -1 to 1.
        for (int i = 0; i < k; ++i) {
            out->knots[i] = a - (e - b);
            out->knots[k + i] = b;
        }
        return 0;
    }
    if (!rational) return rc;
    // The extrapolated weights degenerate: shorten the extension.
    double failed = e;
    bool found = false;
    for (int i = 0; i < 8 && !found; ++i) {
        // Each round halves the overhang beyond b: from b = 1 and e = 10 it tries 5.5, then 3.25,
        // up to eight times. Here a subdivision that succeeds is enough; the 0.05 ratio is not
        // applied.
        e = 0.5 * (b + e);
        if (subdivide(&span, e, &tri, false, nullptr) == 0)
            found = true;
        else
            failed = e;
    }
    if (!found) return -1;
    // One more try halfway between the last success and the last failure, 7.75 for 5.5 and 10. It
    // goes into other so that a failure leaves the good triangle in tri.
    const double middle = 0.5 * (e + failed);
    if (subdivide(&span, middle, &other, false, nullptr) == 0) {
        e = middle;
        tri = other;
    }
    copy_flags(in, out);
    out->non_uniform = 1;
    // This result keeps the original span and joins the extension to it, sharing the pole at b: k
    // + k - 1 poles. The arrays of out must have room for 2k - 1 poles and 3k - 1 knots, more than
    // the one-span result needs.
    out->num_poles = 2 * k - 1;
    out->num_knots = 3 * k - 1;
    std::memcpy(out->poles, poles, sizeof(double) * 3 * k);
    std::memcpy(out->weights, weights, sizeof(double) * k);
    for (int i = 1; i <= p; ++i) {
        std::memcpy(out->poles + 3 * (p + i), tri.points[p][i], sizeof(double) * 3);
        out->weights[p + i] = tri.weights[p][i];
    }
    // The joint gets k - 1 copies, so order 3 gives first x3, joint x2, last x3, which is the 8
    // knots of 5 poles.
    auto put_knots = [&](double first, double joint, double last) {
        for (int i = 0; i < k; ++i) {
            out->knots[i] = first;
            out->knots[2 * k - 1 + i] = last;
        }
        for (int i = 0; i < k - 1; ++i)
            out->knots[k + i] = joint;
    };
    put_knots(a, b, e);
    if (at_end) return 0;
    BSrev_cv(&rc, out);
    put_knots(a - (e - b), a, b);
    return 0;
}

int32_t extend_arrays(int16_t dim, int32_t order, int32_t n, const double* poles, const double* knots,
                      double t_start, double t_end, double u, double* poles_out, double* knots_out) {
    if (order < 1 || order > kMax || n < order || dim < 1 || dim > 4) return -2;
    const bool start = u<t_start, end = u> t_end;
    if (!start && !end) return -2;
    const int32_t p = order - 1;
    double args[2 * kMax];
    double fresh[kMax * 4];
    int32_t rc = 0;
    if (start) {
        // New pole i is the blossom of the p knots that follow knot i in the new vector. For order
        // 4 the windows sliding over args are (u, u, u), (u, u, t4) and (u, t4, t5); the first is
        // the curve point at u.
        for (int32_t i = 0; i < p; ++i) {
            args[i] = u;
            args[p + i] = knots[p + 1 + i];
        }
        for (int32_t i = 0; i < p && rc == 0; ++i)
            BScvevpgbnd(dim, order, poles, knots, args + i, p, fresh + dim * i, &rc);
    } else {
        // The mirror case: for order 4 and 6 poles the windows are (t4, t5, u), (t5, u, u) and (u,
        // u, u), which replace poles 3, 4 and 5.
        for (int32_t i = 0; i < p - 1; ++i)
            args[i] = knots[n - p + 1 + i];
        for (int32_t i = p - 1; i < 2 * p; ++i)
            args[i] = u;
        for (int32_t i = 0; i < p && rc == 0; ++i)
            BScvevpgbnd(dim, order, poles, knots, args + i, n - 1, fresh + dim * i, &rc);
    }
    // The new poles wait in fresh until all of them are known. A failure therefore leaves the
    // outputs untouched, and the outputs may be the input arrays.
    if (rc != 0) return rc;
    if (poles_out != poles) std::memmove(poles_out, poles, sizeof(double) * dim * n);
    if (knots_out != knots) std::memmove(knots_out, knots, sizeof(double) * (n + order));
    const int32_t first = start ? 0 : n - p;
    std::memcpy(poles_out + dim * first, fresh, sizeof(double) * dim * p);
    for (int32_t i = 0; i < order; ++i)
        knots_out[start ? i : n + i] = u;
    return 0;
}

} // namespace

void BSextpolcv1(int16_t dim, int32_t order, int32_t num_poles, const double* poles, const double* knots,
                 double t_start, double t_end, double u, double* poles_out, double* knots_out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSextpolcv1");
    *rc = extend_arrays(dim, order, num_poles, poles, knots, t_start, t_end, u, poles_out, knots_out);
}

BSboolean BSpoly_ext(int32_t* rc, BScurve* in, const int16_t* at_end, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BSpoly_ext");
    // A null curve just gets a factor here; extend_span then answers with 3.
    const double factor = in && !in->rational && in->order >= 3 ? 2.0 : 10.0;
    *rc = extend_span(in, *at_end != 0, factor, out);
    return *rc == 0 ? TRUE : FALSE;
}

void BSpolyextfc(BScurve* in, int16_t at_end, int32_t factor, BScurve* out, int32_t* rc) {
    *rc = 0;
    // A factor of 1 would put e on b and add nothing, so the smallest factor accepted is 2.
    RcLog log(rc, "BSpolyextfc");
    *rc = factor < 2 ? -2 : extend_span(in, at_end != 0, factor, out);
}
