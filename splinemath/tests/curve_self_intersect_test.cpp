// Self-intersection of whole curves against OpenCASCADE and closed forms:
// figure eights, offset-like loops, Chebyshev curves with up to 21
// crossings in one and in many spans, closed curves, straight curves that
// run back and forth, and curves that run back over part of themselves.
#include "support/chebyshev_curves.h"
#include "support/curve_snapshot.h"
#include "support/occt_curves.h"
#include "support/owned_curves.h"
#include "support/result_convention.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <cmath>
#include <string>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;

struct SelfResult {
    int32_t rc = 0;
    std::vector<std::pair<double, double>> hits;
    std::vector<std::array<double, 4>> overs;
};

double gap(const BScurve* cv, double a, double b) {
    double p[3], q[3];
    int32_t rc = 0;
    BScveval(cv, a, 0, p, &rc);
    BScveval(cv, b, 0, q, &rc);
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Calls BScv_slfint, checks its hand-out contract and that every hit is a
// real one, and frees the arrays.
SelfResult self_intersections(BScurve* cv) {
    SelfResult r;
    int32_t nh = -1, no = -1;
    double* junk = reinterpret_cast<double*>(8);
    double *a = junk, *b = junk, *a0 = junk, *a1 = junk, *b0 = junk, *b1 = junk;
    const BSboolean ok = BScv_slfint(&r.rc, cv, &nh, &a, &b, &no, &a0, &a1, &b0, &b1);
    EXPECT_EQ(ok, r.rc == 0 ? TRUE : FALSE);
    EXPECT_EQ(nh == 0, a == nullptr && b == nullptr);
    EXPECT_EQ(no == 0, a0 == nullptr && a1 == nullptr && b0 == nullptr && b1 == nullptr);
    for (int32_t i = 0; i < nh; ++i) {
        EXPECT_LE(a[i], b[i]);
        // Each parameter is a foot of the hit point, within dist_tol of it.
        EXPECT_LT(gap(cv, a[i], b[i]), 2e-6) << "hit " << i;
        r.hits.push_back({a[i], b[i]});
    }
    for (int32_t i = 0; i < no; ++i) {
        EXPECT_LT(a0[i], a1[i]);
        // b0 meets a0 and b1 meets a1 (10 dist_tol: the ends of a straight
        // overlap come from projections at that distance).
        EXPECT_LT(gap(cv, a0[i], b0[i]), 1e-5) << "overlap " << i;
        EXPECT_LT(gap(cv, a1[i], b1[i]), 1e-5) << "overlap " << i;
        r.overs.push_back({a0[i], a1[i], b0[i], b1[i]});
    }
    for (double* p : {a, b, a0, a1, b0, b1})
        if (p) BSdbgfree(p);
    std::sort(r.hits.begin(), r.hits.end());
    return r;
}

// Inserts knots (multiplicity 1) into a curve.
void refine(BScurve* cv, const std::vector<double>& knots) {
    const int32_t one = 1;
    for (double u : knots) {
        int32_t rc = 0;
        ASSERT_TRUE(BSadd_kt(&rc, cv, &u, &one));
    }
}

std::vector<double> even_knots(int n) {
    std::vector<double> k;
    for (int i = 1; i < n; ++i)
        k.push_back(static_cast<double>(i) / n);
    return k;
}

// A closed uniform cubic through wrapped poles (unclamped knots 0, 1, ...):
// phy_closed, range [3, n + 3].
using CurvePtr = std::unique_ptr<OwnedCurve>;

CurvePtr closed_cubic(const std::vector<double>& pts) {
    std::vector<double> poles = pts;
    poles.insert(poles.end(), pts.begin(), pts.begin() + 9);
    const int n = static_cast<int>(poles.size() / 3);
    std::vector<double> knots;
    for (int i = 0; i < n + 4; ++i)
        knots.push_back(i);
    auto cv = std::make_unique<OwnedCurve>(4, knots, poles);
    (*cv)->phy_closed = TRUE;
    (*cv)->periodic = TRUE;
    return cv;
}

// Sample points of a planar parametric curve as poles.
template <class F> std::vector<double> samples(int n, double t0, double t1, F f, bool closed = false) {
    std::vector<double> pts;
    for (int i = 0; i < n; ++i) {
        const double t = t0 + (t1 - t0) * i / (closed ? n : n - 1);
        const auto p = f(t);
        pts.insert(pts.end(), {p[0], p[1], 0.0});
    }
    return pts;
}

CurvePtr open_cubic(const std::vector<double>& pts, const std::vector<double>& weights = {}) {
    const int n = static_cast<int>(pts.size() / 3);
    std::vector<double> knots(4, 0.0);
    for (int i = 1; i < n - 3; ++i)
        knots.push_back(i);
    knots.insert(knots.end(), 4, n - 3);
    return std::make_unique<OwnedCurve>(4, knots, pts, weights);
}

// OpenCASCADE's crossings of the curve (its twin clamped, which keeps the
// parameters), without the closing point of a closed curve.
splinemath_test::OcctSelf peer_of(BScurve* cv) {
    std::vector<double> cart;
    for (int i = 0; i < cv->num_poles; ++i)
        for (int k = 0; k < 3; ++k)
            cart.push_back(cv->poles[3 * i + k] / (cv->rational ? cv->weights[i] : 1.0));
    OwnedCurve c(cv->order, std::vector<double>(cv->knots, cv->knots + cv->num_knots), cart,
                 cv->rational ? std::vector<double>(cv->weights, cv->weights + cv->num_poles) : std::vector<double>());
    int32_t rc = 0;
    BScnvtomkt(&rc, c.get());
    auto peer = splinemath_test::occt_self_intersections(c.get());
    const double start = cv->knots[cv->order - 1], end = cv->knots[cv->num_poles];
    if (cv->phy_closed)
        std::erase_if(peer.hits, [&](const auto& h) {
            return std::fabs(h.first - start) < 1e-6 && std::fabs(h.second - end) < 1e-6;
        });
    return peer;
}

// The Chebyshev curve (T_a, T_b) cut into spans equal spans.
CurvePtr chebyshev(int a, int b, int spans, const std::vector<double>& weights = {}) {
    const auto poles = splinemath_test::chebyshev_poles(a, b);
    const int k = static_cast<int>(poles.size() / 3);
    std::vector<double> knots(k, 0.0);
    knots.insert(knots.end(), k, 1.0);
    auto cv = std::make_unique<OwnedCurve>(k, knots, poles, weights);
    refine(cv->get(), even_knots(spans));
    return cv;
}

struct OracleCase {
    std::string what;
    std::function<CurvePtr()> make;
    int known; // closed-form crossing count, or -1
};

TEST(CurveSelfIntersection, MatchesOpenCascadeOnPlanarCurves) {
    const double pi = std::acos(-1.0);
    std::vector<OracleCase> cases;
    cases.push_back({"closed figure eight", [&] {
                         return closed_cubic(samples(
                             8, 0, 2 * pi, [](double t) { return std::array{std::cos(t), std::sin(t) * std::cos(t)}; },
                             true));
                     },
                     1});
    cases.push_back({"loop cubic in eight spans", [] {
                         std::vector<double> k(4, 0.0);
                         k.insert(k.end(), 4, 1.0);
                         auto cv = std::make_unique<OwnedCurve>(
                             4, k, std::vector<double>{0, 0, 0, 1.5, 1, 0, -0.5, 1, 0, 1, 0, 0});
                         refine(cv->get(), even_knots(8));
                         return cv;
                     },
                     1});
    cases.push_back({"prolate cycloid, three loops", [&] {
                         return open_cubic(samples(40, 0, 6 * pi, [](double t) {
                             return std::array{t - 1.8 * std::sin(t), -1.8 * std::cos(t)};
                         }));
                     },
                     -1});
    cases.push_back({"rational prolate cycloid", [&] {
                         std::vector<double> w;
                         for (int i = 0; i < 40; ++i)
                             w.push_back(1.0 + 0.4 * std::sin(0.7 * i));
                         return open_cubic(samples(40, 0, 6 * pi,
                                                   [](double t) {
                                                       return std::array{t - 1.8 * std::sin(t), -1.8 * std::cos(t)};
                                                   }),
                                           w);
                     },
                     -1});
    // The inner offset of an ellipse (semi-axes 3 and 1) by 0.5, more than
    // its smallest radius of curvature 1/3: a swallowtail at each end, whose
    // two branches cross on the major axis.
    cases.push_back({"inner offset of an ellipse", [&] {
                         return closed_cubic(samples(
                             48, 0, 2 * pi,
                             [](double t) {
                                 const double x = 3 * std::cos(t), y = std::sin(t);
                                 const double nx = std::cos(t), ny = 3 * std::sin(t), l = std::hypot(nx, ny);
                                 return std::array{x - 0.5 * nx / l, y - 0.5 * ny / l};
                             },
                             true));
                     },
                     2});
    cases.push_back({"Chebyshev (7, 8), one span", [] { return chebyshev(7, 8, 1); }, 21});
    cases.push_back({"Chebyshev (7, 8), ten spans", [] { return chebyshev(7, 8, 10); }, 21});
    cases.push_back({"rational Chebyshev (5, 6), seven spans",
                     [] { return chebyshev(5, 6, 7, {1, 1.4, 0.8, 1.6, 0.9, 1.3, 1}); }, -1});
    cases.push_back({"closed ellipse", [&] {
                         return closed_cubic(samples(
                             12, 0, 2 * pi, [](double t) { return std::array{3 * std::cos(t), std::sin(t)}; }, true));
                     },
                     0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CurvePtr owned = c.make();
        OwnedCurve& cv = *owned;
        const SelfResult ours = self_intersections(cv.get());
        ASSERT_EQ(ours.rc, 0);
        EXPECT_TRUE(ours.overs.empty());
        if (c.known >= 0) {
            EXPECT_EQ(ours.hits.size(), static_cast<size_t>(c.known));
        }
        const auto peer = peer_of(cv.get());
        // OpenCASCADE misses crossings of the single span of high degree;
        // every crossing it finds must be one of ours, and where it finds
        // them all the sets are equal.
        for (const auto& h : peer.hits)
            EXPECT_TRUE(splinemath_test::has_hit(ours.hits, h, 1e-5)) << "peer hit " << h.first << ", " << h.second;
        if (c.known < 0) {
            EXPECT_EQ(ours.hits.size(), peer.hits.size());
            EXPECT_GE(ours.hits.size(), 1u);
        }
    }
}

TEST(CurveSelfIntersection, CurvesInSpace) {
    // The Chebyshev curve (T_3, T_4) lifted by z = T_3 T_4 keeps its three
    // crossings (equal x and y give equal z) but leaves every plane; the
    // (7, 8) curve in a tilted plane keeps its 21. The hit arrays of the
    // latter were reallocated from 20 entries to exactly 21.
    const auto x = splinemath_test::chebyshev_in_t(3), y = splinemath_test::chebyshev_in_t(4);
    std::vector<double> z(x.size() + y.size() - 1, 0.0);
    for (size_t i = 0; i < x.size(); ++i)
        for (size_t j = 0; j < y.size(); ++j)
            z[i + j] += x[i] * y[j];
    const auto bx = splinemath_test::power_to_bernstein(x, 7), by = splinemath_test::power_to_bernstein(y, 7),
               bz = splinemath_test::power_to_bernstein(z, 7);
    std::vector<double> poles, knots(8, 0.0);
    for (int i = 0; i < 8; ++i)
        poles.insert(poles.end(), {bx[i], by[i], bz[i]});
    knots.insert(knots.end(), 8, 1.0);
    OwnedCurve lifted(8, knots, poles);
    refine(lifted.get(), even_knots(4));
    EXPECT_EQ(self_intersections(lifted.get()).hits.size(), 3u);

    OwnedCurve tilted = splinemath_test::chebyshev_span(7, 8, {}, 0.7);
    refine(tilted.get(), even_knots(10));
    int32_t rc = 0, nh = 0, no = 0;
    double *a = nullptr, *b = nullptr, *a0 = nullptr, *a1 = nullptr, *b0 = nullptr, *b1 = nullptr;
    ASSERT_TRUE(BScv_slfint(&rc, tilted.get(), &nh, &a, &b, &no, &a0, &a1, &b0, &b1));
    ASSERT_EQ(nh, 21);
    EXPECT_EQ(no, 0);
    EXPECT_EQ(splinemath_test::guarded_size(a), 21 * 8);
    EXPECT_EQ(splinemath_test::guarded_size(b), 21 * 8);
    BSdbgfree(a);
    BSdbgfree(b);
}

TEST(CurveSelfIntersection, CrossingAtAKnotIsReportedOnce) {
    // Knots at both parameters of one crossing of the Chebyshev curve: the
    // later span passes through the point where two earlier spans meet.
    OwnedCurve one = splinemath_test::chebyshev_span(4, 5);
    const SelfResult first = self_intersections(one.get());
    ASSERT_EQ(first.hits.size(), 6u);
    OwnedCurve cv = splinemath_test::chebyshev_span(4, 5);
    refine(cv.get(), {first.hits[2].first, first.hits[2].second, 0.5});
    const SelfResult r = self_intersections(cv.get());
    ASSERT_EQ(r.hits.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(r.hits[i].first, first.hits[i].first, 1e-6);
        EXPECT_NEAR(r.hits[i].second, first.hits[i].second, 1e-6);
    }
}

TEST(CurveSelfIntersection, ClosingPointsAreNoCrossings) {
    // A closed single span and a closed curve of many spans, neither
    // crossing itself, and a closed figure eight whose one crossing is not
    // its closing point.
    std::vector<double> k(7, 0.0);
    k.insert(k.end(), 7, 1.0);
    OwnedCurve drop(7, k, {0, 0, 0, 2, 0.5, 0, 3, 2, 0, 1.5, 3, 0, 0, 2.5, 0, -1, 1, 0, 0, 0, 0});
    drop->phy_closed = TRUE;
    OwnedCurve eight(7, k, {0, 0, 0, 3, 3, 0, 3, -3, 0, -3, 3, 0, -3, -3, 0, 0.1, 0.5, 0, 0, 0, 0});
    eight->phy_closed = TRUE;
    const SelfResult d = self_intersections(drop.get());
    EXPECT_EQ(d.rc, 0);
    EXPECT_TRUE(d.hits.empty());
    const SelfResult e = self_intersections(eight.get());
    EXPECT_EQ(e.rc, 0);
    // Three real crossings (checked by their points), none at the closing
    // point; OpenCASCADE finds one of them.
    EXPECT_EQ(e.hits.size(), 3u);
    for (const auto& h : e.hits)
        EXPECT_FALSE(h.first < 1e-6 && h.second > 1 - 1e-6);
    for (size_t i = 1; i < e.hits.size(); ++i)
        EXPECT_GT(e.hits[i].first - e.hits[i - 1].first, 1e-3);
    for (const auto& h : peer_of(eight.get()).hits)
        EXPECT_TRUE(splinemath_test::has_hit(e.hits, h, 1e-5));
}

TEST(CurveSelfIntersection, StraightCurvesRunningBackGiveOverlapsOnly) {
    // Along x: 0 -> 3 -> 1 -> 2 as a polyline and as a cubic whose
    // collinear poles turn back twice.
    OwnedCurve line(2, {0, 0, 1, 2, 3, 3}, {0, 0, 0, 3, 0, 0, 1, 0, 0, 2, 0, 0});
    const SelfResult r = self_intersections(line.get());
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.hits.empty());
    // Pieces [0, 1], [1, 2], [2, 3]: x in [1, 3] twice over, [1, 2] three
    // times over.
    const std::vector<std::array<double, 4>> want{{1.0 / 3, 1, 2, 1}, {1.0 / 3, 2.0 / 3, 2, 3}, {1.5, 2, 3, 2}};
    ASSERT_EQ(r.overs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(r.overs[i][k], want[i][k], 1e-6) << "overlap " << i << " entry " << k;

    // Poles running 0, 4, 1, 3 along x: alone (straight curves) and as the
    // start of curves that then leave the line (span by span): three
    // monotonic pieces, one overlap for each two, none with a second range
    // of a single point.
    OwnedCurve cubic(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 4, 0, 0, 1, 0, 0, 3, 0, 0});
    OwnedCurve leaving2(2, {0, 0, 1, 2, 3, 4, 4}, {0, 0, 0, 4, 0, 0, 1, 0, 0, 3, 0, 0, 3, 1, 0});
    OwnedCurve leaving3(3, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 0, 0, 4, 0, 0, 1, 0, 0, 3, 0, 0, 3, 1, 0});
    for (OwnedCurve* cv : {&cubic, &leaving2, &leaving3}) {
        SCOPED_TRACE("order " + std::to_string((*cv)->order));
        const SelfResult c = self_intersections(cv->get());
        ASSERT_EQ(c.rc, 0);
        EXPECT_TRUE(c.hits.empty());
        EXPECT_EQ(c.overs.size(), 3u);
        for (const auto& o : c.overs)
            EXPECT_GT(std::fabs(o[3] - o[2]), 0.05);
    }
}

TEST(CurveSelfIntersection, OverlapsAlongConsecutiveSpansAreJoined) {
    // A B C D E F G H: F G runs back along the x axis over B C and part of
    // C D, two consecutive spans: one overlap from B (t 1) to x = 1.5 (t
    // 2.5) against F G from x = 0 (t 5.75) to F (t 5); B's and F's touches
    // belong to it.
    OwnedCurve cv(2, {0, 0, 1, 2, 3, 4, 5, 6, 7, 7},
                  {0, 1, 0, 0, 0, 0, 1, 0, 0, 2, 0, 0, 2, 2, 0, 1.5, 0, 0, -0.5, 0, 0, -0.5, -1, 0});
    const SelfResult r = self_intersections(cv.get());
    ASSERT_EQ(r.rc, 0);
    EXPECT_TRUE(r.hits.empty());
    ASSERT_EQ(r.overs.size(), 1u);
    const std::array<double, 4> want{1, 2.5, 5.75, 5};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(r.overs[0][k], want[k], 1e-6) << "entry " << k;
}

TEST(CurveSelfIntersection, CurvesThatCannotMeetThemselvesAndEntryChecks) {
    OwnedCurve arch(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 0, 0});
    arch->weights = reinterpret_cast<double*>(16); // not rational: nulled
    const splinemath_test::CurveSnapshot before(arch.get());
    SelfResult r = self_intersections(arch.get());
    EXPECT_EQ(r.rc, 0);
    EXPECT_TRUE(r.hits.empty());
    EXPECT_EQ(arch->weights, nullptr);
    arch->weights = reinterpret_cast<double*>(16);
    before.expect_same(arch.get());
    arch->weights = nullptr;

    std::vector<double> pts, knots(17, 0.0);
    for (int i = 0; i < 17; ++i)
        pts.insert(pts.end(), {double(i), double(i % 2), 0});
    knots.insert(knots.end(), 17, 1.0);
    OwnedCurve big(17, knots, pts);
    EXPECT_EQ(self_intersections(big.get()).rc, 2);
    EXPECT_EQ(splinemath_test::trace_names().back(), "BScv_slfint");
    EXPECT_EQ(self_intersections(nullptr).rc, 3);
    // Counts that disagree with the arrays are refused before any is read.
    OwnedCurve loop(4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 1.5, 1, 0, -0.5, 1, 0, 1, 0, 0});
    loop->num_knots = 100;
    EXPECT_EQ(self_intersections(loop.get()).rc, -2);
    loop->num_knots = 8;
    loop->rational = TRUE;
    EXPECT_EQ(self_intersections(loop.get()).rc, 3);
    loop->rational = FALSE;
}

// Crossings of a dense polyline through the curve (in the xy plane), as
// parameter pairs at the crossing: an independent count.
std::vector<std::pair<double, double>> polyline_crossings(const BScurve* cv, int per_span) {
    std::vector<double> u;
    for (int i = cv->order - 1; i < cv->num_poles; ++i) {
        const double a = cv->knots[i], b = cv->knots[i + 1];
        if (b <= a) continue;
        for (int k = 0; k < per_span; ++k)
            u.push_back(a + (b - a) * k / per_span);
    }
    u.push_back(cv->knots[cv->num_poles]);
    std::vector<std::array<double, 2>> p;
    for (double t : u) {
        double q[3];
        int32_t rc = 0;
        BScveval(cv, t, 0, q, &rc);
        p.push_back({q[0], q[1]});
    }
    std::vector<std::pair<double, double>> out;
    const size_t n = p.size();
    for (size_t i = 0; i + 1 < n; ++i)
        for (size_t j = i + 2; j + 1 < n; ++j) {
            const double ax = p[i + 1][0] - p[i][0], ay = p[i + 1][1] - p[i][1];
            const double bx = p[j + 1][0] - p[j][0], by = p[j + 1][1] - p[j][1];
            const double det = ax * by - ay * bx;
            if (det == 0) continue;
            const double cx = p[j][0] - p[i][0], cy = p[j][1] - p[i][1];
            const double s = (cx * by - cy * bx) / det, t = (cx * ay - cy * ax) / det;
            if (s >= 0 && s < 1 && t >= 0 && t < 1)
                out.push_back({u[i] + s * (u[i + 1] - u[i]), u[j] + t * (u[j + 1] - u[j])});
        }
    return out;
}
TEST(CurveSelfIntersection, RandomPlanarCurvesMatchADensePolylineAndOpenCascade) {
    // Orders 2 to 6, rational or not, some with double knots: the crossings
    // of a dense polyline through the curve (exact for a non-rational
    // polyline) are our hits one for one; every crossing OpenCASCADE finds
    // is one of ours (it misses some where it reports tangent segments).
    std::mt19937 rng(7);
    for (int c = 0; c < 60; ++c) {
        const int k = 2 + c % 5, n = k + 2 + c % 6;
        const bool rational = c % 3 == 0;
        auto d = splinemath_test::random_curve_data(rng, k, n, rational, c % 4 == 0 && k > 2 ? 2 : 1);
        for (int i = 0; i < n; ++i)
            d.cartesian[3 * i + 2] = 0;
        OwnedCurve cv(k, d.knots, d.cartesian, d.weights);
        SCOPED_TRACE("case " + std::to_string(c));
        const SelfResult ours = self_intersections(cv.get());
        ASSERT_EQ(ours.rc, 0);
        EXPECT_TRUE(ours.overs.empty());
        const auto dense = polyline_crossings(cv.get(), k == 2 && !rational ? 1 : 100);
        EXPECT_EQ(ours.hits.size(), dense.size());
        // A chord crosses within a hundredth of a span of the curve's crossing.
        for (const auto& h : dense)
            EXPECT_TRUE(splinemath_test::has_hit(ours.hits, h, 1e-3)) << "polyline crossing " << h.first << ", " << h.second;
        for (const auto& h : peer_of(cv.get()).hits)
            EXPECT_TRUE(splinemath_test::has_hit(ours.hits, h, 1e-5)) << "peer hit " << h.first << ", " << h.second;
    }
}

} // namespace
