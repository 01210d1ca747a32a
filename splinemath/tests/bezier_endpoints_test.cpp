// End-point hits of two Bezier spans: shared ends, ends on the other span,
// near misses, point spans, and the tolerance table left as it was.
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::bezier;

std::vector<double> table() {
    return std::vector<double>(BSparameters, BSparameters + BSNUMTOLS);
}

struct Case {
    const char* what;
    std::vector<double> a, b;
    double b0, b1; // span 2's range (span 1 runs over [0, 1])
    int n;
    double p1[2], p2[2];
};

// Parameters exact for these polynomial spans up to the projection's 1e-9.
const Case kCases[] = {
    {"end to start", {0, 0, 0, 1, 1, 0, 2, 0, 0}, {2, 0, 0, 3, 1, 0, 4, 0, 0}, 5, 6, 1, {1}, {5}},
    {"both ends shared, ordered by span 1",
     {0, 0, 0, 1, 1, 0, 2, 0, 0},
     {2, 0, 0, 1, -1, 0, 0, 0, 0},
     0,
     2,
     2,
     {0, 1},
     {2, 0}},
    {"end of span 2 inside span 1",
     {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0},
     {1.5, 0, 0, 1.5, 1, 0},
     0,
     1,
     1,
     {0.5},
     {0}},
    {"start of span 1 inside span 2", {1, 0, 0, 1, 2, 0}, {0, 0, 0, 2, 0, 0}, 3, 5, 1, {0}, {4}},
    {"apart", {0, 0, 0, 1, 1, 0}, {0, 0, 1e-3, 1, -1, 1e-3}, 0, 1, 0, {}, {}},
};

TEST(BezierEndpoints, HitsAgainstConstruction) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        OwnedCurve a = bezier(c.a), b = bezier(c.b, c.b0, c.b1);
        const auto before = table();
        int32_t rc = -1, n = -1;
        double pts[6], p1[2], p2[2];
        BSendpoint(&rc, a.get(), b.get(), &n, pts, p1, p2);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(table(), before);
        ASSERT_EQ(n, c.n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(p1[i], c.p1[i], 1e-9);
            EXPECT_NEAR(p2[i], c.p2[i], 1e-9);
        }
    }
}

TEST(BezierEndpoints, NearMissBeyondDistTolIsDropped) {
    // Starts 5e-5 apart with endpt_tol at 1e-4: a candidate that no
    // projection confirms within dist_tol, so no hit.
    const double saved = BSparameters[BSTOLENDPT];
    int32_t rc = 0;
    BSchangepar(&rc, BSTOLENDPT, 1e-4);
    OwnedCurve a = bezier({0, 0, 0, 1, 1, 0}), b = bezier({0, 5e-5, 0, -1, 1, 0});
    int32_t n = -1;
    double pts[6], p1[2], p2[2];
    BSendpoint(&rc, a.get(), b.get(), &n, pts, p1, p2);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 0);
    BSchangepar(&rc, BSTOLENDPT, saved);
}

TEST(BezierEndpoints, PointSpansMeetOnce) {
    OwnedCurve a = bezier({1, 2, 3, 1, 2, 3}, 0, 2), b = bezier({1, 2, 3, 1, 2, 3}, 4, 8);
    OwnedCurve far = bezier({1, 2, 4, 1, 2, 4}, 4, 8);
    const auto before = table();
    int32_t rc = -1, n = -1;
    double pts[6], p1[2], p2[2];
    BSpt_pt(&rc, a.get(), b.get(), &n, pts, p1, p2);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(n, 1);
    // The start pair is found first and every later pair repeats it.
    EXPECT_EQ(p1[0], 0.0);
    EXPECT_EQ(p2[0], 4.0);
    EXPECT_NEAR(pts[2], 3.0, 1e-15);
    // Two end hits (a segment and its reverse) become one in the middle.
    OwnedCurve s = bezier({0, 0, 0, 1, 0, 0}, 0, 2), r = bezier({1, 0, 0, 0, 0, 0}, 4, 8);
    BSpt_pt(&rc, s.get(), r.get(), &n, pts, p1, p2);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(p1[0], 1.0);
    EXPECT_EQ(p2[0], 6.0);
    EXPECT_NEAR(pts[0], 0.5, 1e-15);
    BSpt_pt(&rc, a.get(), far.get(), &n, pts, p1, p2);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(table(), before);
}

TEST(BezierEndpoints, FailingCallsLeaveTheTableAsItWas) {
    OwnedCurve a = bezier({0, 0, 0, 1, 1, 0});
    OwnedCurve spline(2, {0, 0, 1, 2, 2}, {0, 0, 0, 1, 0, 0, 2, 0, 0});
    const auto before = table();
    int32_t rc = 0, n = -1;
    double pts[6], p1[2], p2[2];
    BSpt_pt(&rc, a.get(), spline.get(), &n, pts, p1, p2);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(table(), before);
    EXPECT_EQ(BSerrcount, 2) << "BSendpoint and BSpt_pt each log once";
}

} // namespace
