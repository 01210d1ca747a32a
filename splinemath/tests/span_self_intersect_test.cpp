// Self-crossing polylines, the end-pole box test, the halving stack and the
// self-intersections of single spans, the latter against OpenCASCADE.
#include "support/chebyshev_curves.h"
#include "support/occt_curves.h"
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::bezier;

struct PolylineCase {
    const char* what;
    std::vector<double> pts;
    bool crosses;
};

TEST(PolylineSelfCrossing, Table) {
    const PolylineCase cases[] = {
        {"open square", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, false},
        {"closed square touches at its start", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0}, true},
        {"bow tie", {0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 1, 0}, true},
        {"crossing in space", {0, 0, 0, 2, 0, 0, 2, 1, 1, 1, -1, -1}, true},
        {"skew in space", {0, 0, 0, 2, 0, 0, 2, 1, 1, 1, -1, 0.5}, false},
        {"last segment folds back", {0, 0, 0, 2, 0, 0, 1, 0, 0}, true},
        {"fold back after a turn", {0, 0, 0, 0, 1, 0, 2, 1, 0, 1, 1, 0}, true},
        // Without dropping the repeated point the zero-length leg would put
        // the last segment within dist_tol of the first.
        {"repeated point", {0, 0, 0, 1, 0, 0, 1 + 5e-7, 0, 0, 1, 1, 0}, false},
        {"two points", {0, 0, 0, 1, 0, 0}, false},
        {"one point", {0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t n = static_cast<int32_t>(c.pts.size() / 3);
        int32_t rc = -9;
        int16_t crosses = -1;
        EXPECT_EQ(BSls_slfint(&rc, &n, c.pts.data(), &crosses), TRUE);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(crosses, c.crosses ? 1 : 0);
    }
}

TEST(PolylineSelfCrossing, LongPolylinesUseScratch) {
    // A spiral of 150 points turning outwards never crosses; closing it back
    // to its start crosses every turn.
    std::vector<double> pts;
    for (int i = 0; i < 150; ++i) {
        const double t = 0.2 * i, r = 1 + 0.05 * i;
        pts.insert(pts.end(), {r * std::cos(t), r * std::sin(t), 0});
    }
    int32_t n = 150, rc = 0;
    int16_t crosses = -1;
    EXPECT_TRUE(BSls_slfint(&rc, &n, pts.data(), &crosses));
    EXPECT_EQ(crosses, 0);
    pts.insert(pts.end(), {0, 0, 0});
    n = 151;
    EXPECT_TRUE(BSls_slfint(&rc, &n, pts.data(), &crosses));
    EXPECT_EQ(crosses, 1);
    n = -1;
    EXPECT_FALSE(BSls_slfint(&rc, &n, pts.data(), &crosses));
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(splinemath_test::trace_names().back(), "BSls_slfint");
}

TEST(EndPoleInBox, Table) {
    struct Case {
        const char* what;
        std::vector<double> pts, weights;
        int inside;
    };
    const Case cases[] = {
        {"arch", {0, 0, 0, 1, 1, 0, 2, 0, 0}, {}, 0},
        {"first pole inside", {0.5, 0.5, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {}, 1},
        {"last pole inside", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0.5, 0.5, 0}, {}, 1},
        {"first pole on the box within the widening", {0, 0, 0, 5e-7, -1, 0, 1, 1, 0}, {}, 1},
        {"first pole beyond the widening", {0, 0, 0, 1e-6, -1, 0, 1, 1, 0}, {}, 0},
        // Stored weighted, (2, 2) would be outside the unit box.
        {"weights divided out", {0.5, 0.5, 0, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {4, 1, 1, 1, 1}, 1},
        {"one pole", {1, 1, 1}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OwnedCurve cv = bezier(c.pts, 0, 1, c.weights);
        int32_t rc = -9;
        int16_t inside = -1;
        EXPECT_TRUE(BSendptinbx(&rc, cv.get(), &inside));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(inside, c.inside);
    }
}

// Hits of BSspnslfint as pairs, checked for the same point at both.
std::vector<std::pair<double, double>> span_hits(BScurve* cv, int32_t* rc_out = nullptr) {
    int32_t rc = -9, n = -1;
    double *a = reinterpret_cast<double*>(1), *b = a;
    const BSboolean ok = BSspnslfint(&rc, cv, &n, &a, &b);
    if (rc_out) *rc_out = rc;
    EXPECT_EQ(ok, rc == 0 ? TRUE : FALSE);
    std::vector<std::pair<double, double>> r;
    if (n == 0) {
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_LT(a[i], b[i]);
        double p[3], q[3];
        int32_t r2 = 0;
        BScveval(cv, a[i], 0, p, &r2);
        BScveval(cv, b[i], 0, q, &r2);
        // Each parameter is the foot of the hit point on one half, within
        // dist_tol of it: the two curve points lie within twice that.
        EXPECT_LT(std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]), 2e-6) << "hit " << i;
        r.push_back({a[i], b[i]});
    }
    if (a) BSdbgfree(a);
    if (b) BSdbgfree(b);
    std::sort(r.begin(), r.end());
    return r;
}

struct SpanCase {
    const char* what;
    std::vector<double> pts, weights;
};

// Planar spans: loops, several crossings, rational ones (whose stored
// poles at the split points are weighted), and spans that cannot meet
// themselves though their polygons cross.
const SpanCase kSpans[] = {
    {"loop cubic", {0, 0, 0, 1.5, 1, 0, -0.5, 1, 0, 1, 0, 0}, {}},
    {"rational loop cubic", {0, 0, 0, 1.5, 1, 0, -0.5, 1, 0, 1, 0, 0}, {1, 2.5, 0.4, 1.3}},
    {"rational loop with equal end weights", {0, 0, 0, 1.5, 1, 0, -0.5, 1, 0, 1, 0, 0}, {2, 3, 3, 2}},
    {"polygon crosses, curve does not", {0, 0, 0, 1, 1, 0, 0.3, 1, 0, 1, 0, 0}, {}},
    {"arch", {0, 0, 0, 1, 2, 0, 2, 2, 0, 3, 0, 0}, {}},
    {"two loops, order 7",
     {0, 0, 0, 3, 2, 0, -1, 2, 0, 1.5, -1, 0, 4, 2, 0, 0, 2, 0, 3, 0, 0},
     {}},
    {"rational Chebyshev curve (5, 7)", splinemath_test::chebyshev_poles(5, 7), {1, 1.5, 0.7, 2, 1, 0.6, 1.8, 1.1}},
    {"rational Chebyshev curve (7, 8)", splinemath_test::chebyshev_poles(7, 8),
     {1, 1.2, 0.8, 1.5, 1, 0.7, 1.3, 1.1, 1}},
};

TEST(SpanSelfIntersection, MatchesOpenCascade) {
    for (const auto& c : kSpans) {
        SCOPED_TRACE(c.what);
        OwnedCurve cv = bezier(c.pts, 0, 1, c.weights);
        const auto ours = span_hits(cv.get());
        const auto peer = splinemath_test::occt_self_intersections(cv.get());
        ASSERT_EQ(ours.size(), peer.hits.size());
        for (size_t i = 0; i < ours.size(); ++i) {
            // Both solve to 1e-6 in space; parameters of these unit-size
            // spans agree to well within 1e-5.
            EXPECT_NEAR(ours[i].first, peer.hits[i].first, 1e-5);
            EXPECT_NEAR(ours[i].second, peer.hits[i].second, 1e-5);
        }
    }
}

TEST(SpanSelfIntersection, ChebyshevCurvesCrossAsOftenAsTheirClosedForm) {
    // (T_a, T_b) crosses itself (a - 1)(b - 1) / 2 times; in a tilted plane
    // as well.
    const int pairs[][2] = {{2, 3}, {3, 4}, {3, 5}, {4, 5}, {5, 6}, {5, 7}, {6, 7}, {7, 8}, {8, 9}, {9, 10}};
    for (const auto& ab : pairs) {
        for (double tilt : {0.0, 0.7}) {
            SCOPED_TRACE("a " + std::to_string(ab[0]) + ", b " + std::to_string(ab[1]) + ", tilt " +
                         std::to_string(tilt));
            OwnedCurve cv = splinemath_test::chebyshev_span(ab[0], ab[1], {}, tilt);
            const auto ours = span_hits(cv.get());
            EXPECT_EQ(ours.size(), static_cast<size_t>((ab[0] - 1) * (ab[1] - 1) / 2));
            if (tilt == 0.0) {
                // OpenCASCADE misses some crossings of the higher pairs; each
                // one it finds must be one of ours.
                for (const auto& h : splinemath_test::occt_self_intersections(cv.get()).hits)
                    EXPECT_TRUE(splinemath_test::has_hit(ours, h, 1e-5)) << "peer hit " << h.first << ", " << h.second;
            }
        }
    }
}

TEST(SpanSelfIntersection, SplitPointsOfRationalSpansAreNoHits) {
    // Every pair of halves shares a point, stored weighted in the second
    // half's first pole: the loop has exactly one crossing.
    OwnedCurve cv = bezier(kSpans[1].pts, 0, 1, kSpans[1].weights);
    EXPECT_EQ(span_hits(cv.get()).size(), 1u);
}

TEST(SpanSelfIntersection, EntryChecks) {
    std::vector<double> pts;
    for (int i = 0; i < 17; ++i)
        pts.insert(pts.end(), {double(i), double(i % 2), 0});
    OwnedCurve big = bezier(pts);
    int32_t rc = 0;
    EXPECT_TRUE(span_hits(big.get(), &rc).empty());
    EXPECT_EQ(rc, 2);
    OwnedCurve two_spans(3, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0});
    EXPECT_TRUE(span_hits(two_spans.get(), &rc).empty());
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(splinemath_test::trace_names().back(), "BSspnslfint");
}

TEST(HalvingStack, PopsThePairAndPushesHalvesThatMayCross) {
    // Halves of the loop cubic at 0.5: each half still holds part of the
    // loop, so both come back halved; an arch's halves are not halved.
    for (bool loop : {true, false}) {
        OwnedCurve cv = bezier(loop ? kSpans[0].pts : kSpans[4].pts);
        auto** stack = static_cast<BScurve**>(BSdbgalloc(2 * sizeof(BScurve*)));
        for (int h = 0; h < 2; ++h) {
            stack[h] = static_cast<BScurve*>(BSdbgalloc(sizeof(BScurve)));
            *stack[h] = BScurve{};
        }
        int32_t rc = 0, count = 2;
        const double u = 0.5;
        const BSboolean no = FALSE;
        ASSERT_TRUE(BScvsplit(&rc, cv.get(), &u, stack[0], stack[1], &no));
        double pa[12], ka[8], pb[12], kb[8];
        BScurve a{}, b{};
        a.poles = pa;
        a.knots = ka;
        b.poles = pb;
        b.knots = kb;
        ASSERT_TRUE(BStst_stack(&rc, &count, &stack, &a, &b));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(a.knots[3], 0.0);
        EXPECT_EQ(a.knots[4], 0.5);
        EXPECT_EQ(b.knots[3], 0.5);
        EXPECT_EQ(b.knots[4], 1.0);
        if (loop) {
            ASSERT_EQ(count, 4);
            const double ends[4][2] = {{0, 0.25}, {0.25, 0.5}, {0.5, 0.75}, {0.75, 1}};
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(stack[i]->knots[3], ends[i][0]);
                EXPECT_EQ(stack[i]->knots[4], ends[i][1]);
            }
        } else {
            EXPECT_EQ(count, 0);
        }
        for (int i = 0; i < count; ++i) {
            BScurve* c = stack[i];
            BSdbgfree(c->poles);
            BSdbgfree(c->knots);
            BSdbgfree(c);
        }
        BSdbgfree(stack);
    }
}

} // namespace
