// Polynomial (or rational) continuation of a curve's end span to a
// parameter, with the weight guard and the turn-back check.
#include "construct/extend_support.h"
#include "core/split_support.h"
#include "core/vec.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_extdist.h"
#include "splinemath/bs_extend.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_legendre_roots.h"
#include "splinemath/bs_planeint.h"
#include "splinemath/bs_slfint.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// The trigger lies at half the target on purpose: a continuation shortened to where its weight is
// 0.004 does not fall straight back under the 0.002 that rejects it.
constexpr double kLowWeight = 0.002;
constexpr double kTargetWeight = 0.004;
constexpr int kMaxRetries = 100;

// Set up once in extend and then read by each step. u0 and u1 are the active range of the input,
// ktol its knot tolerance. work is never written here, so a continuation can be rebuilt from it
// with another end parameter as often as needed.
struct Continuation {
    BScurve* in;   // as given: copied back when the continuation is refused
    BScurve* work; // clamped
    bool at_end;
    double u0, u1, ktol;
};

// Expects poles, knots and weights to be in res already and adds the counts and flags. planar
// comes from the input record, the other copied fields from the clamped curve.
void complete(const Continuation& c, BScurve* res) {
    const BScurve* w = c.work;
    res->order = w->order;
    res->num_poles = w->num_poles;
    res->num_knots = w->num_poles + w->order;
    res->periodic = w->periodic;
    res->rational = w->rational;
    res->planar = c.in->planar;
    // The continued curve leaves the closing point of a closed input.
    res->phy_closed = 0;
    res->non_uniform = 1;
    finish_result(res);
}

// The end span of the working curve carried on to u, into res.
int32_t blossom(const Continuation& c, double u, BScurve* res) {
    const BScurve* w = c.work;
    const int32_t k = w->order, n = w->num_poles;
    int32_t rc = 0;
    if (!w->rational) {
        BSextpolcv1(3, k, n, w->poles, w->knots, c.u0, c.u1, u, res->poles, res->knots, &rc);
    } else {
        // Poles of a rational curve are stored already multiplied by their weight, so x, y, z and
        // weight are simply packed as four coordinates and continued together, with no division.
        // The call then works in place, h being both source and target.
        WorkArray<double, 4 * 300> h(4 * static_cast<std::size_t>(n));
        if (!h.ok()) return BSNOSTKMEMORY;
        for (int32_t i = 0; i < n; ++i) {
            for (int j = 0; j < 3; ++j)
                h[4 * i + j] = w->poles[3 * i + j];
            h[4 * i + 3] = w->weights[i];
        }
        BSextpolcv1(4, k, n, h.data(), w->knots, c.u0, c.u1, u, h.data(), res->knots, &rc);
        if (rc != 0) return rc;
        for (int32_t i = 0; i < n; ++i) {
            for (int j = 0; j < 3; ++j)
                res->poles[3 * i + j] = h[4 * i + j];
            res->weights[i] = h[4 * i + 3];
        }
    }
    if (rc == 0) complete(c, res);
    return rc;
}

// Tests the weight coefficients, not the weight function. A coefficient can be low while the
// function is not, which is why continue_to looks for roots before it shortens anything. Only
// valid for a rational res.
bool weights_low(const BScurve* res) {
    const double* w = res->weights;
    return std::any_of(w, w + res->num_poles, [](double x) { return x < kLowWeight; });
}

// Continue the working curve to u into res; the weight guard may shorten u
// (reached says how far it got).
int32_t continue_to(const Continuation& c, double u, BScurve* res, double* reached) {
    const BScurve* w = c.work;
    const int32_t k = w->order, n = w->num_poles;
    double cur = u;
    for (int retry = 0;; ++retry) {
        *reached = cur;
        int32_t rc = blossom(c, cur, res);
        if (rc != 0 || !w->rational || !weights_low(res)) return rc;
        double coef[kMaxExtendOrder], roots[kMaxExtendOrder];
        const double* ew = res->weights + (c.at_end ? n - k : 0);
        // The k weights at the continued end, less the target, are taken as Bernstein coefficients
        // over 0 to 1, so a root marks where the weight equals kTargetWeight.
        for (int32_t i = 0; i < k; ++i)
            coef[i] = ew[i] - kTargetWeight;
        const double range[2] = {0.0, 1.0};
        int32_t count = 0;
        BSbzur1pls(k - 1, coef, range, 0.1 * kTargetWeight, &count, roots, &rc);
        if (rc != 0) return rc;
        if (count == 0) {
            // The weight function stays above the target: refine at the old
            // end until the weights follow it.
            const double at = c.at_end ? c.u1 : c.u0;
            const int32_t one = 1;
            // Inserting a knot leaves the curve's shape alone but pulls the coefficients towards
            // the weight function. At most k - 1 insertions are tried, stopping as soon as no
            // weight is low.
            for (int32_t i = 0; i < k - 1 && weights_low(res); ++i)
                if (!BSadd_kt2r(&rc, res, &at, &one, FALSE)) return rc;
            return weights_low(res) ? 50 : 0;
        }
        // The root nearest the old curve.
        double next;
        // Maps the root back to a curve parameter. At the end, a = 0.5, cur = 2 and root 0.8 give
        // 1.7. At the start the unit range runs from cur up to a, hence 1 - root: a = 0.5, cur =
        // -1 and root 0.2 give -0.7.
        if (c.at_end) {
            const double a = w->knots[n - 1];
            next = a + roots[0] * (cur - a);
        } else {
            const double a = w->knots[k];
            next = a + (1.0 - roots[std::min(count, 2) - 1]) * (cur - a);
        }
        const bool beyond = c.at_end ? next > c.u1 + c.ktol : next < c.u0 - c.ktol;
        // Gives up when the new parameter no longer leaves the old range, hardly moves, or the
        // retries run out. On this status res still holds the continuation to cur, while reached
        // reports next.
        if (!beyond || std::fabs(cur - next) < c.ktol || retry + 1 >= kMaxRetries) {
            *reached = next;
            return 50;
        }
        cur = next;
    }
}

// Falls back to the unextended curve: res becomes a copy of the input as given, not of the clamped
// one, and reached is the old end.
int32_t refuse(const Continuation& c, BScurve* res, int16_t* check, double* reached) {
    *check = 1;
    *reached = c.at_end ? c.u1 : c.u0;
    return copy_curve(c.in, res);
}

// The continuation is refused when it crosses itself or the input. A
// failing test only skips the refusal, except for exhausted memory: a
// result that was not tested is not handed out as tested.
int32_t self_crossing_check(const Continuation& c, BScurve* res, int16_t* check, double* reached) {
    int32_t rc = 0, n_hits = 0, n_overs = 0;
    double *ha = nullptr, *hb = nullptr, *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
    const bool ok = BScv_slfint(&rc, res, &n_hits, &ha, &hb, &n_overs, &a0, &a1, &b0, &b1) != 0 && rc == 0;
    bool crosses = false;
    // Only hits with a parameter inside the new stretch count, so crossings the input already had
    // do not refuse it. This relies on ha holding the lower and hb the higher parameter of a hit.
    for (int32_t i = 0; ok && i < n_hits; ++i)
        crosses = crosses || (c.at_end ? hb[i] > c.u1 + c.ktol : ha[i] < c.u0 - c.ktol);
    for (double* p : {ha, hb, a0, a1, b0, b1})
        if (p) BSdbgfree(p);
    if (rc == BSNOMEMORY || rc == BSNOSTKMEMORY) return rc;
    return crosses ? refuse(c, res, check, reached) : 0;
}

// Cuts the result with the plane through its new end, square to the tangent there. Exactly two
// hits lying close together suggest that the curve runs out and doubles back, so the turning point
// is sought between them; any other count leads to the self-crossing test.
int32_t turn_back_check(const Continuation& c, BScurve* res, int16_t* check, double* reached) {
    *check = 0;
    double d[6];
    int32_t rc = 0;
    BScveval(res, *reached, 1, d, &rc);
    if (rc != 0) return rc;
    double tangent[3] = {d[3], d[4], d[5]};
    if (len3(tangent) < 1e-10) return 0;
    const int32_t k = res->order;
    // A span of degree k - 1 meets a plane in at most k - 1 points unless it lies in it, so k per
    // span plus 2 is enough. With 6 poles of order 4 that is 3 * 4 + 2 = 14, and six times this
    // holds points, parameters and overlap ends.
    const std::size_t room = static_cast<std::size_t>(res->num_poles - k + 1) * k + 2;
    WorkArray<double, 6 * 302> hits(6 * room);
    if (!hits.ok()) return BSNOSTKMEMORY;
    double *points = hits.data(), *params = points + 3 * room, *over0 = params + room, *over1 = over0 + room;
    double normal[3] = {tangent[0], tangent[1], tangent[2]};
    int32_t n_int = 0, n_over = 0;
    if (!BSpl_cv_int(&rc, res, d, normal, &n_int, points, params, &n_over, over0, over1)) return rc;
    if (n_int != 2) return self_crossing_check(c, res, check, reached);
    const double p0 = std::min(params[0], params[1]), p1 = std::max(params[0], params[1]);
    if (dist3(points, points + 3) >= 10.0 * BSparameters[BSTOLCHRDHT]) return 0;
    // Search inside the continuation, not on the old end.
    const double mid = 0.5 * (p0 + p1);
    const double m = c.at_end ? std::max(mid, c.u1) : std::min(mid, c.u0);
    double turn = 0.0, point[3];
    BSfndcvturn(res, tangent, m, &turn, point, &rc);
    if (rc == BSFAIL) return 0;
    if (rc != 0) return rc;
    if (turn < p0 || turn > p1) return 0;
    *check = 1;
    // Steps one tolerance back towards the old curve, so that the rebuilt continuation stops short
    // of the turn. If nothing beyond the old end is left after that, the extension is refused.
    turn += turn < c.u0 ? c.ktol : -c.ktol;
    if (c.at_end ? !(turn > c.u1) : !(turn < c.u0)) return refuse(c, res, check, reached);
    return continue_to(c, turn, res, reached);
}

// A u strictly inside the active range is an error. The clamped copy lives in this function, so
// c.work is valid only until it returns. Once allocated, *result stays set even if a later step
// fails.
int32_t extend(BScurve* curve, double u, int16_t* check, BScurve** result, double* reached) {
    int32_t rc = check_extend_input(curve);
    if (rc != 0) return rc;
    if (!check || !result || !reached) return BSNULL;
    Continuation c{curve, nullptr, false, range_start(curve), range_end(curve), 0.0};
    if ((rc = curve_knot_tol(curve, &c.ktol)) != 0) return rc;
    if (c.u0 < u && u < c.u1) return BSINARG;
    c.at_end = !(u < c.u0);
    ClampedCurve clamped(curve, &rc);
    if (rc != 0) return rc;
    c.work = clamped.get();
    BSalloccv(curve->order, curve->num_poles, curve->rational, 0, result, &rc);
    if (rc != 0) return rc;
    if ((rc = continue_to(c, u, *result, reached)) != 0) return rc;
    if (*check == 0) return 0;
    return turn_back_check(c, *result, check, reached);
}

} // namespace

// check works both ways: zero on entry skips the turn-back and crossing tests, nonzero asks for
// them. When they run, it comes back as 1 if the continuation was shortened at a turn or refused,
// otherwise 0. reached then tells where the curve really ends.
extern "C" void BSextpolcv0(BScurve* curve, double u, int16_t* check, BScurve** result, double* reached,
                            int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSextpolcv0");
    if (result) *result = nullptr;
    if (reached) *reached = u;
    *rc = extend(curve, u, check, result, reached);
}
