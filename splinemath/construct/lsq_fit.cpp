// The least-squares curve fit: degenerate and planar point sets, the
// span-count search against a tolerance, and the deviation measure.
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_fit.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_polylines.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_vector.h"

#include "construct/fit_detail.h"
#include "core/detail.h"
#include "core/vec.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace splinemath::detail {

namespace {

// Fits one B-spline curve to ordered, optionally weighted points and reports how far they lie from
// it. BSfitratcv checks its input, answers coincident points and the order 2 polyline directly,
// then prepares parameters, knots and spans for a linear fit, which it solves once or repeats with
// other span counts. BSfitcverr measures each result by projecting the points through
// span_distance, whose answer is a Foot, a distance d with its curve parameter u. The record being
// built, its knots and the parameter and span arrays are shared by every pass, so knots must be
// loaded before fitting and the fit finished before measuring.
struct Foot {
    double d, u;
};

// The distance from p to span s of curve and the foot nearest to u (an
// interval of equal distance offers its end nearest to u).
bool span_distance(BScurve* curve, BScurve* span_cv, int32_t s, const double* p, double u, Foot* out, int32_t* rc) {
    const BSboolean no = FALSE;
    // The span is copied into the caller's scratch curve, so span_cv needs room for order poles
    // and twice as many knots.
    if (!BSextrcvspn(rc, &s, curve, span_cv, &no, &no)) return false;
    int16_t n_int = 0, n_min = 0;
    double *mins = nullptr, *intervals = nullptr, d = 0.0;
    BSmdistptcv(span_cv, p, &n_int, &n_min, &mins, &d, &intervals, rc);
    bool found = false;
    double best = 0.0;
    auto offer = [&](double v) {
        if (!found || std::fabs(v - u) < std::fabs(best - u)) best = v;
        found = true;
    };
    if (*rc == 0) {
        for (int16_t i = 0; i < n_min; ++i)
            offer(mins[i]);
        // Intervals count only when there is no isolated minimum. Each one takes two consecutive
        // entries, hence the loop to 2 * n_int.
        if (n_min == 0)
            for (int16_t i = 0; i < 2 * n_int; ++i)
                offer(intervals[i]);
    }
    // Both arrays come from BSmdistptcv and belong to this function, so they are released before
    // the error return below.
    if (mins) BSdbgfree(mins);
    if (intervals) BSdbgfree(intervals);
    if (*rc) return false;
    // With no candidate at all, the foot is u itself, held inside the knots of this span.
    if (!found) best = std::clamp(u, curve->knots[s], curve->knots[s + 1]);
    out->d = d;
    out->u = best;
    return true;
}

} // namespace

// Finds each point's distance by searching the span of its parameter and at most one non-empty
// neighbour on either side, not the whole curve. With knots_given zero it stops at the first point
// beyond tol: max_dev then holds that point's distance, not the largest, and mean_dev, worst and
// nearest are left untouched. Only a run that reaches the end fills all four.
void BSfitcverr(int32_t n, const double* points, const double* weights, const double* params,
                const int32_t* spans, BScurve* curve, double tol, int16_t knots_given, double* mean_dev,
                double* max_dev, int32_t* worst, double* nearest, int32_t* rc) {
    *rc = 0;
    if (!curve->rational) curve->weights = nullptr;
    const int32_t k = curve->order, np = curve->num_poles;
    const double* t = curve->knots;
    double kt = 0.0;
    BScvkttol2(curve->order, t, np, curve->poles, curve->weights, &kt, rc);
    if (*rc) return;
    WorkArray<double, 100> dist(static_cast<std::size_t>(n)), foot(static_cast<std::size_t>(n));
    // Room for exactly one span of order k: k poles, 2k knots and k weights. span_cv only borrows
    // these arrays, so it must not outlive this call or be freed as a record.
    WorkArray<double, 64> span_poles(static_cast<std::size_t>(3 * k)), span_knots(static_cast<std::size_t>(2 * k)),
        span_weights(static_cast<std::size_t>(k));
    if (!dist.ok() || !foot.ok() || !span_poles.ok() || !span_knots.ok() || !span_weights.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    BScurve span_cv{};
    span_cv.poles = span_poles.data();
    span_cv.knots = span_knots.data();
    span_cv.weights = curve->rational ? span_weights.data() : nullptr;
    // The curve's range runs from t[k - 1] to t[np]; for a periodic curve its length is the
    // period.
    const double a = t[k - 1], b = t[np], period = b - a;
    // The next (previous) span after s that is not empty, or -1.
    auto next_span = [&](int32_t s) {
        for (int32_t j = s + 1; j <= np - 1; ++j)
            if (t[j + 1] - t[j] > kt) return j;
        return -1;
    };
    auto prev_span = [&](int32_t s) {
        for (int32_t j = s - 1; j >= k - 1; --j)
            if (t[j + 1] - t[j] > kt) return j;
        return -1;
    };
    for (int32_t i = 0; i < n; ++i) {
        double u = params[i];
        int32_t s = spans[i];
        // The inner fmod keeps the sign of u - a, so a period is added and reduced again. With a =
        // 0 and period 4, u = -1 gives -1, then 3, and stays 3; u = 9 gives 1, then 5, then 1.
        if (curve->periodic && period > 0.0 && (u < a - kt || u > b + kt)) u = a + std::fmod(std::fmod(u - a, period) + period, period);
        // The given span is only a hint. It is kept if it indexes a span of the range and holds u
        // within the knot tolerance; otherwise the span is looked up, for instance after u was
        // wrapped above.
        if (s < k - 1 || s > np - 1 || u < t[s] - kt || u > t[s + 1] + kt) {
            const int16_t order = curve->order;
            const int32_t num = np;
            if (!BSfindspn(rc, &order, &num, t, &u, &s)) return;
        }
        double p[3];
        point_at(points, weights, i, p);
        Foot f{};
        if (!span_distance(curve, &span_cv, s, p, u, &f, rc)) return;
        // A foot at a span's end may belong to the neighbour; a point beyond
        // the tolerance also tries the next span.
        const int32_t prev = f.u <= t[s] + kt ? prev_span(s) : -1;
        const int32_t next = f.d > tol || f.u >= t[s + 1] - kt ? next_span(s) : -1;
        for (int32_t other : {prev, next}) {
            if (other < 0) continue;
            Foot g{};
            if (!span_distance(curve, &span_cv, other, p, u, &g, rc)) return;
            // The neighbour replaces the foot only when strictly closer, so on a tie the point's
            // own span wins.
            if (g.d < f.d) f = g;
        }
        if (!knots_given && f.d > tol) {
            *max_dev = f.d;
            return;
        }
        dist[static_cast<std::size_t>(i)] = f.d;
        foot[static_cast<std::size_t>(i)] = f.u;
    }
    // Starting below zero lets the first point become the worst even if every distance is 0. Equal
    // distances keep the lowest index.
    double sum = 0.0, largest = -1.0;
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i) {
        const double d = dist[static_cast<std::size_t>(i)];
        sum += d;
        if (d > largest) {
            largest = d;
            at = i;
        }
    }
    *mean_dev = sum / n;
    *max_dev = largest;
    *worst = at;
    BScveval(curve, foot[static_cast<std::size_t>(at)], 0, nearest, rc);
}

} // namespace splinemath::detail

namespace {

using splinemath::detail::BSfitcverr;

// A result record filled with the point curve at point: the order-pole
// curve of BSptcvgen, or num_poles poles on the given knots.
void point_result(const double* point, int16_t order, bool rational, int32_t num_knots, const double* knots,
                  BScurve** result, int32_t* rc) {
    // A knot vector fixes the pole count: 10 knots at order 4 give 6 poles. Without knots there
    // are as many poles as the order.
    const int32_t np = knots ? num_knots - order : order;
    BSalloccv(order, np, rational ? TRUE : FALSE, 0, result, rc);
    if (*rc) return;
    BScurve* cv = *result;
    if (!knots) {
        BSptcvgen(point, order, rational ? TRUE : FALSE, cv, rc);
        return;
    }
    cv->order = order;
    cv->num_poles = np;
    cv->num_knots = num_knots;
    std::copy(knots, knots + num_knots, cv->knots);
    // With every pole at the same point and every weight 1, the curve stays at that point whatever
    // the knots are.
    for (int32_t i = 0; i < np; ++i) {
        std::copy(point, point + 3, cv->poles + 3 * i);
        if (rational) cv->weights[i] = 1.0;
    }
    cv->periodic = 0;
    cv->non_uniform = 1;
    cv->planar = 0;
    cv->phy_closed = 0;
    cv->num_boundaries = 0;
}

} // namespace

// Mode 1 interpolates on the given or the full knot count and reports no deviation. Modes 0 and 2
// without knots search for a small span count that meets tol; with knots they fit once, and only
// mode 0 measures the result. From its allocation on, *result refers to the record being filled,
// and later error returns do not reset it.
void BSfitratcv(int32_t n, const double* points, const double* weights, const double* params,
                const int32_t* spans, int16_t order, int32_t num_knots, const double* knots, int16_t periodic,
                int32_t end_condition, int32_t c0, int32_t c1, double* v0, double* v1, const void*, const void*,
                double w0, double w1, double d19, double d20, int16_t mode, double tol, BScurve** result,
                double* mean_dev, double* max_dev, int32_t* worst, double* nearest, int32_t* rc) {
    using namespace splinemath::detail;
    *rc = 0;
    RcLog log(rc, "BSfitratcv");
    if (result) *result = nullptr;
    if (mean_dev) *mean_dev = 0.0;
    if (max_dev) *max_dev = 0.0;
    if (worst) *worst = 0;
    if (nearest) nearest[0] = nearest[1] = nearest[2] = 0.0;
    if (!points || !result || !mean_dev || !max_dev || !worst || !nearest) {
        *rc = BSNULL;
        return;
    }
    if (order > 16) {
        *rc = BSINVORDER;
        return;
    }
    const bool rational = weights != nullptr;
    int32_t ec = end_condition;
    const double zt = BSparameters[BSTOLZERO] * BSparameters[BSTOLZERO];
    // End conditions 0 and 1 need parameters, knots and spans from the caller, and spans are
    // accepted only with the other two. At least 2 * order knots are required, which leaves no
    // fewer poles than the order.
    if (((ec == 0 || ec == 1) && (!params || !knots || !spans)) || order < 2 || (ec == 2 && order == 3 && n == 2) ||
        n < 1 || mode < 0 || mode > 2 || (!periodic && (ec < 0 || ec > 2)) || (knots && num_knots < 2 * order) ||
        (spans && (!params || !knots))) {
        *rc = BSINARG;
        return;
    }
    // Codes 1 and -1 read a vector, so it must be present. Writing the length test as a negated >=
    // also rejects a NaN length, which a plain < would let through.
    if (!periodic && ec == 2 &&
        (!valid_code(c0) || !valid_code(c1) || ((c0 == 1 || c0 == -1) && !v0) || ((c1 == 1 || c1 == -1) && !v1) ||
         (c0 == 1 && !(len3(v0) >= zt)) || (c1 == 1 && !(len3(v1) >= zt)))) {
        *rc = BSINARG;
        return;
    }
    // All points in one.
    int16_t coincident = 0;
    BScoincdpts(n, points, weights, &coincident, rc);
    if (*rc) return;
    if (coincident) {
        double avg[3];
        BSavgpts(rc, n, points, weights, avg);
        std::copy(avg, avg + 3, nearest);
        point_result(avg, order, rational, num_knots, knots, result, rc);
        return;
    }
    // Mode 1, order 2: the polyline through the points.
    if (mode == 1 && order == 2) {
        // Order 2 through n points has n poles and therefore n + 2 knots: 5 points need 7.
        if (knots && num_knots != n + 2) {
            *rc = BSINARG;
            return;
        }
        WorkArray<double, 300> cart(static_cast<std::size_t>(3 * n));
        if (!cart.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        for (int32_t i = 0; i < n; ++i)
            point_at(points, weights, i, cart.data() + 3 * i);
        // The polyline is built from the points with their weights already applied, so the result
        // is non-rational even for weighted input.
        BSalloccv(2, n, FALSE, 0, result, rc);
        if (*rc) return;
        double normal[3];
        if (knots) {
            BSlinintnkt(n, cart.data(), *result, normal, rc);
            if (*rc) return;
            std::copy(knots, knots + num_knots, (*result)->knots);
            (*result)->num_knots = num_knots;
        } else {
            BSlininter(rc, &n, cart.data(), *result, normal);
        }
        return;
    }
    // Mode 1 with a given knot vector that leaves no room for the tangent
    // poles: the points next to a constrained end make way for them.
    const int32_t h = (order - 1) / 2;
    bool drop_start = false, drop_end = false;
    if (mode == 1 && knots && ec == 2 && !periodic) {
        const int32_t np = num_knots - order;
        // At order 4 with 6 points, 12 knots give 8 poles, room for both tangents, and nothing
        // changes. 11 knots give 7 poles, enough for one tangent. 10 knots give 6 poles: without
        // tangents this becomes end condition 1, and with them one point is dropped beside each
        // constrained end.
        if (np - 2 * h != n) {
            const bool s1 = c0 == 1 || c0 == -1, e1 = c1 == 1 || c1 == -1;
            if (c0 == 0 && c1 == 0 && np == n) {
                ec = 1;
            } else if ((s1 && c1 == 0 && np - n == h) || (e1 && c0 == 0 && np - n == h)) {
            } else if (np == n && (s1 || e1) && n - 2 >= h * ((s1 ? 1 : 0) + (e1 ? 1 : 0))) {
                drop_start = s1;
                drop_end = e1;
            } else {
                *rc = BSINARG;
                return;
            }
        }
    }
    const int32_t n1 = n - (drop_start ? h : 0) - (drop_end ? h : 0);
    WorkArray<double, 300> pts(static_cast<std::size_t>(3 * n1));
    WorkArray<double, 100> wts(static_cast<std::size_t>(rational ? n1 : 1)), par(static_cast<std::size_t>(n1));
    WorkArray<int32_t, 100> spn(static_cast<std::size_t>(n1));
    if (!pts.ok() || !wts.ok() || !par.ok() || !spn.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    {
        int32_t j = 0;
        for (int32_t i = 0; i < n; ++i) {
            // The end points themselves always stay. With n = 6, h = 1 and both ends constrained,
            // points 1 and 4 go and 0, 2, 3 and 5 remain. Points are dropped only in mode 1, which
            // never measures, so worst always indexes the caller's own points.
            if ((drop_start && i >= 1 && i <= h) || (drop_end && i >= n - 1 - h && i <= n - 2)) continue;
            std::copy(points + 3 * i, points + 3 * i + 3, pts.data() + 3 * j);
            if (rational) wts[static_cast<std::size_t>(j)] = weights[i];
            if (params) par[static_cast<std::size_t>(j)] = params[i];
            if (spans) spn[static_cast<std::size_t>(j)] = spans[i];
            ++j;
        }
    }
    const double* W = rational ? wts.data() : nullptr;
    double E0[3], E1[3];
    point_at(pts.data(), W, 0, E0);
    point_at(pts.data(), W, n1 - 1, E1);
    const double ends = distsq3(E0, E1);
    // ends is a squared distance, hence the squared tolerance. A periodic set must repeat its
    // first point as its last and have at least four entries.
    if ((!periodic && n1 < 3) || (periodic && (n1 <= 3 || ends > BSparameters[BSTOLSQDIST]))) {
        *rc = BSINARG;
        return;
    }
    int32_t cls = 0;
    double normal[3];
    BSptlnplan(n1, rational ? TRUE : FALSE, pts.data(), W, &cls, normal, rc);
    if (*rc) return;
    if (cls == 1) {
        double avg[3];
        BSavgpts(rc, n1, pts.data(), W, avg);
        if (mode == 0) std::copy(avg, avg + 3, nearest);
        point_result(avg, order, rational, 0, nullptr, result, rc);
        return;
    }
    // Parameters, knots and spans.
    const int32_t k = order;
    // The span count at which the curve can interpolate. For 10 points of an open curve it is 9 at
    // order 4 and 10 at order 5; a periodic one has 9 for either.
    const int32_t interp = periodic ? n1 - 1 : n1 - 1 + k % 2;
    // Spans follow from the knot count: 10 knots at order 4 give 10 - 8 + 1 = 3. The line below
    // inverts this, 3 + 8 - 1 = 10.
    const int32_t m_req = knots ? num_knots - 2 * k + 1 : interp;
    const int32_t nk_max = m_req + 2 * k - 1;
    WorkArray<double, 100> kts(static_cast<std::size_t>(nk_max));
    if (!kts.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t nk = knots ? num_knots : 0;
    if (knots) std::copy(knots, knots + num_knots, kts.data());
    const int16_t given[3] = {static_cast<int16_t>(params ? 1 : 0), static_cast<int16_t>(knots ? 1 : 0),
                              static_cast<int16_t>(spans ? 1 : 0)};
    if (knots && !params) {
        // Chord-length parameters on the given knot vector's range.
        double length = 0.0;
        BSavgprsfft(1, n1, pts.data(), W, 3, 3, order, &length, par.data(), rc);
        if (*rc) return;
        // A parameter of 0 lands on the first knot of the curve's range and 1 on the last. With a
        // range from 2 to 6, 0.25 becomes 3.
        const double a = kts[static_cast<std::size_t>(k - 1)], b = kts[static_cast<std::size_t>(nk - k)];
        for (int32_t i = 0; i < n1; ++i)
            par[static_cast<std::size_t>(i)] = a + (b - a) * par[static_cast<std::size_t>(i)];
        // The parameters have just been filled in, so they are now flagged as given along with the
        // knots, and the call has to supply only the spans.
        const int16_t now[3] = {1, 1, given[2]};
        BSktsprsfft(n1, pts.data(), W, order, periodic, m_req, now, par.data(), &nk, kts.data(), spn.data(), rc);
    } else {
        BSktsprsfft(n1, pts.data(), W, order, periodic, m_req, given, par.data(), &nk, kts.data(), spn.data(), rc);
    }
    if (*rc) return;
    // The record, the knot array and the solver's work arrays are sized from this first, largest
    // knot vector. The search never asks for more than interp spans, so it can reuse them all
    // without growing any.
    const int32_t np_max = nk - k;
    BSalloccv(order, np_max, rational ? TRUE : FALSE, 0, result, rc);
    if (*rc) return;
    BScurve* cv = *result;
    int32_t rows = 0, cols = 0;
    BSftmatsz(rational ? TRUE : FALSE, n1, np_max, order, periodic, ec, &rows, &cols, rc);
    if (*rc) return;
    rows = std::max<int32_t>(rows, 1);
    const bool search = !knots && mode != 1;
    // A periodic search can reach the dense layout below 3 order poles.
    int32_t mat_cols = k;
    if (periodic) {
        // At order 4 a search that may have 20 poles reserves for 11, giving 8 columns. A single
        // fit with 20 poles needs no dense layout and keeps 4.
        const int32_t np_dense = search ? std::min(np_max, 3 * k - 1) : (np_max < 3 * k ? np_max : 0);
        mat_cols = std::max<int32_t>(k, np_dense - k + 1);
    }
    WorkArray<double, 10000> matrix(static_cast<std::size_t>(rows) * static_cast<std::size_t>(mat_cols));
    WorkArray<double, 300> rhs(static_cast<std::size_t>(rows) * static_cast<std::size_t>(periodic ? k + 2 : 3));
    WorkArray<double, 300> psol(static_cast<std::size_t>(std::max<int32_t>(cols, 1)) * 3);
    if (!matrix.ok() || !rhs.ok() || !psol.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    cv->order = order;
    cv->rational = rational ? TRUE : FALSE;
    cv->num_boundaries = 0;
    cv->boundaries = nullptr;
    cv->periodic = periodic ? TRUE : FALSE;
    cv->phy_closed = periodic || ends < BSparameters[BSTOLSQDIST] ? TRUE : FALSE;
    // Planar points: the end directions must lie in the plane.
    const bool reads_codes = !periodic && ec == 2;
    if (cls == 3 && reads_codes) {
        const int32_t codes[2] = {c0, c1};
        double* vecs[2] = {v0, v1};
        const double pole_w[2] = {w0, w1};
        const double* endp[2] = {E0, E1};
        for (int e = 0; e < 2 && cls == 3; ++e) {
            double dir[3];
            if (codes[e] == 1) {
                // The caller's own v0 or v1 is handed to norvec, not a copy; the fit below reads
                // the same vector.
                if (!norvec(rc, vecs[e])) return;
                std::copy(vecs[e], vecs[e] + 3, dir);
            } else if (codes[e] == -1) {
                // Code -1 gives a pole rather than a direction. It is divided by its weight and
                // the end point is subtracted; a pole lying on the end point has no direction and
                // cannot rule out the plane.
                const double pw = rational ? pole_w[e] : 1.0;
                for (int c = 0; c < 3; ++c)
                    dir[c] = vecs[e][c] / pw - endp[e][c];
                if (!normalize3(dir)) continue;
            } else {
                continue;
            }
            // Both vectors have unit length, so this is the sine of the angle out of the plane.
            // Class 4 switches off the plane frame and the planar flag, and the fit runs on the
            // original coordinates.
            if (std::fabs(dot3(dir, normal)) > BSparameters[BSTOLANGLE]) cls = 4;
        }
    }
    cv->planar = cls == 3 ? TRUE : FALSE;
    // The frame of a planar set, and the points and end data in it.
    double origin[3] = {0, 0, 0}, M[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, scale = 1.0;
    double fv0[3] = {0, 0, 0}, fv1[3] = {0, 0, 0};
    WorkArray<double, 300> fpts(static_cast<std::size_t>(cls == 3 ? 3 * n1 : 1));
    if (!fpts.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    const double* fit_points = pts.data();
    const double* fit_v0 = v0;
    const double* fit_v1 = v1;
    if (cls == 3) {
        double avg[3], zero[3] = {0, 0, 0}, z[3] = {0, 0, 1};
        BSavgpts(rc, n1, pts.data(), W, avg);
        // The frame takes the average point to the origin and the plane's normal to the z axis.
        if (!BStrans1(rc, avg, normal, zero, z, origin, M, &scale)) return;
        BSptsoldtnw(origin, M, scale, n1, rational ? TRUE : FALSE, pts.data(), W, fpts.data(), rc);
        fit_points = fpts.data();
        if (reads_codes) {
            auto frame_vec = [&](int32_t code, const double* v, double pw, double* out) {
                // A tangent is a direction and must not be shifted, so it is transformed with a
                // zero origin. A weighted pole must become a plain point first: (8, 0, 0) with
                // weight 2 is the point 4, an origin at 1 makes it 3, and the weight restores 6.
                // Shifting the weighted value directly would give 7.
                if (code == 1) {
                    BSptoldtnw(rc, zero, M, &scale, v, out);
                } else if (code == -1) {
                    const double w = rational ? pw : 1.0;
                    double p[3] = {v[0] / w, v[1] / w, v[2] / w};
                    BSptoldtnw(rc, origin, M, &scale, p, out);
                    for (int c = 0; c < 3; ++c)
                        out[c] *= w;
                }
            };
            frame_vec(c0, v0, w0, fv0);
            frame_vec(c1, v1, w1, fv1);
            fit_v0 = fv0;
            fit_v1 = fv1;
        }
    }
    // Works on the knots and pole count already in cv, so take_knots has to run first. The poles
    // of a planar set are brought back from the frame at once, because measure compares them with
    // the original points.
    auto fit = [&]() {
        cv->non_uniform = k >= cv->num_poles ? FALSE : TRUE;
        BSfitratpts(n1, fit_points, W, par.data(), spn.data(), order, cv->num_poles, cv->knots, 3, 3, periodic, ec,
                    c0, c1, fit_v0, fit_v1, 0, 0, w0, w1, d19, d20, matrix.data(), rhs.data(), psol.data(),
                    cv->poles, cv->weights, rc);
        if (*rc == 0 && cls == 3)
            BSptsnwtold(origin, M, scale, cv->num_poles, rational ? TRUE : FALSE, cv->poles, cv->weights, cv->poles,
                        rc);
    };
    auto take_knots = [&]() {
        cv->num_knots = nk;
        cv->num_poles = nk - k;
        std::copy(kts.data(), kts.data() + nk, cv->knots);
    };
    auto measure = [&](bool knots_given) {
        BSfitcverr(n1, pts.data(), W, par.data(), spn.data(), cv, tol, knots_given ? 1 : 0, mean_dev, max_dev, worst,
                   nearest, rc);
    };
    if (!search) {
        take_knots();
        fit();
        if (*rc) return;
        if (mode == 0) measure(true);
        if (*rc) return;
    } else {
        // Bisection on the span count, from half the interpolating count.
        int32_t floor = periodic ? 2 : 1;
        // With end codes the curve needs at least four poles, two at the ends and two for the
        // tangents. 5 - k spans give exactly that: 3 spans at order 2, 2 at order 3.
        if (reads_codes) floor = std::max<int32_t>(floor, 5 - k);
        // With interp = 9, floor = 1 and a need for 6 spans, the counts tried are 4 (too coarse),
        // 6 (fits), 5 (too coarse), then 6 again, because the record still holds the fit for 5.
        int32_t lower = floor, upper = interp, current = std::min(std::max(interp / 2, floor), interp);
        // The parameters of the first call are kept; only knots and spans are rebuilt for each
        // count.
        const int16_t refit[3] = {1, 0, 0};
        for (int pass = 0;; ++pass) {
            if (pass > 200) {
                *rc = BSFAIL;
                return;
            }
            BSktsprsfft(n1, pts.data(), W, order, periodic, current, refit, par.data(), &nk, kts.data(), spn.data(),
                        rc);
            if (*rc) return;
            take_knots();
            fit();
            if (*rc) return;
            *mean_dev = *max_dev = 0.0;
            *worst = 0;
            // A pass that misses the tolerance stops early with a partial measure, which is enough
            // to steer the search. The loop ends successfully only on a pass within tol, so the
            // outputs returned cover every point.
            measure(false);
            if (*rc) return;
            const double dev = *max_dev;
            // The bounds are adjacent, so this pass decides: accept the count, or move to the
            // upper one and refit. Failing at the upper bound means no count is left to try.
            if (upper - lower <= 1) {
                if (dev <= tol) break;
                if (current == upper) {
                    *rc = BSFAIL;
                    return;
                }
                current = upper;
                continue;
            }
            int32_t next;
            if (dev >= tol) {
                if (current == upper) {
                    *rc = BSFAIL;
                    return;
                }
                lower = current;
                next = current + (upper - current) / 2;
                // Integer halving stalls when the bounds become adjacent, so the upper count is
                // fitted once more.
                if (next == 1 || next == current) next = upper;
            } else {
                upper = current;
                next = current + (lower - current) / 2;
                if (next == interp || next == current) {
                    // A lower bound above floor has already failed, so the present fit is the
                    // smallest and stays in the record. A lower bound still equal to floor may
                    // never have been tried, so it gets a pass of its own.
                    if ((upper - lower == 1 && lower != floor) || upper == lower) break;
                    next = lower;
                }
            }
            current = next;
        }
    }
    // An open curve whose ends meet ends exactly closed.
    if (!periodic && cv->phy_closed) {
        const int32_t last = cv->num_poles - 1;
        const double wa = rational ? cv->weights[0] : 1.0, wb = rational ? cv->weights[last] : 1.0;
        for (int c = 0; c < 3; ++c) {
            // The midpoint is taken between plain points and multiplied by each end's own weight,
            // so the ends meet even when their weights differ. Ends at x = 2 and 2.0002 both move
            // to 2.0001.
            const double mid = (cv->poles[c] / wa + cv->poles[3 * last + c] / wb) / 2.0;
            cv->poles[c] = mid * wa;
            cv->poles[3 * last + c] = mid * wb;
        }
    }
    // This comes after the fit because the parameters and spans belong to the knots as they were
    // when the poles were solved.
    if (periodic && k % 2 == 1 && mode == 1 && !knots) {
        const int16_t ord = cv->order;
        const int32_t np = cv->num_poles;
        BSnorkts(rc, &ord, &np, cv->knots);
    }
}
