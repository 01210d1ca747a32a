// Feet on lines, point to plane and segment, closest points of segments and
// lines, line relations and intersections, overlaps, boxes and box lines.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using V3 = std::array<double, 3>;

// Compares component by component with an absolute tolerance, so a tolerance of 0 asks for exact
// equality. The pointer must reach at least three doubles.
void expect_vec(const double* got, V3 want, double tol, const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tol) << what << " component " << c;
}

TEST(LineDistances, FootPlaneAndSegment) {
    int32_t rc = 5;
    double foot[3], d = 0, t = 0;
    // Each V3 temporary lives until the end of the full expression, so its data() pointer is valid
    // during the call but must not be kept afterwards.
    EXPECT_TRUE(BSproj1(&rc, V3{1, 1, 1}.data(), V3{0, 0, 1}.data(), V3{4, 5, 9}.data(), foot));
    EXPECT_EQ(rc, 0);
    // The line passes through (1, 1, 1) along z, so the foot of (4, 5, 9) keeps the line's x and y
    // and takes z = 9 from the point.
    expect_vec(foot, {1, 1, 9}, 0, "foot");
    EXPECT_TRUE(BSdistptpl(&rc, V3{4, 5, -9}.data(), V3{1, 1, 1}.data(), V3{0, 0, 1}.data(), &d));
    // The point lies below the plane z = 1, at z = -9, yet 10 is expected and not -10: the
    // distance carries no sign.
    EXPECT_EQ(d, 10.0);
    // t is the fraction along the segment from (0, 0, 0) to (2, 0, 0), so the foot (1, 0, 0) of
    // (1, 4, 0) has t = 0.5. The point at x = -1 projects before the start and is clamped to t =
    // 0.
    struct Case {
        V3 p, foot;
        double t, d;
    } cases[] = {{{3, 1, 0}, {2, 0, 0}, 1.0, std::sqrt(2.0)},
                 {{1, 4, 0}, {1, 0, 0}, 0.5, 4.0},
                 {{-1, 0, 0}, {0, 0, 0}, 0.0, 1.0},
                 {{2 - 1e-10, 1, 0}, {2, 0, 0}, 1.0, 1.0}};
    for (const Case& c : cases) {
        BSdptseg2(c.p.data(), V3{0, 0, 0}.data(), V3{2, 0, 0}.data(), foot, &t, &d, &rc);
        expect_vec(foot, c.foot, 1e-15, "segment foot");
        // In the last case plain projection would give t = 1 - 5e-11, which this comparison would
        // reject: a foot that close to an end has to land on the end itself.
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_NEAR(d, c.d, 1e-15);
    }
}

TEST(LineDistances, ClosestPointsOfSegments) {
    // sa and sb are fractions of each segment. For the parallel pair the shared stretch is x from
    // 1 to 2 with middle 1.5, giving sa = 1.5 / 2 = 0.75 and sb = (1.5 - 1) / 2 = 0.25.
    struct Case {
        V3 a0, a1, b0, b1, pa, pb;
        double d, sa, sb;
    } cases[] = {
        // Crossing at right angles one apart.
        {{0, 0, 0}, {1, 0, 0}, {0.5, -1, 1}, {0.5, 1, 1}, {0.5, 0, 0}, {0.5, 0, 1}, 1, 0.5, 0.5},
        // Parallel and overlapping: the middle of the overlap.
        {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}, {1.5, 0, 0}, {1.5, 1, 0}, 1, 0.75, 0.25},
        // Parallel, apart along the line: end to end.
        {{0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {4, 1, 0}, {1, 0, 0}, {3, 1, 0}, std::sqrt(5.0), 1, 0},
        // Skew with the perpendicular outside b: b's end against a.
        {{0, 0, 0}, {4, 0, 0}, {1, 2, 1}, {1, 1, 1}, {1, 0, 0}, {1, 1, 1}, std::sqrt(2.0), 0.25, 1},
    };
    for (const Case& c : cases) {
        // Starts nonzero so that the 0 expected below proves the call wrote it.
        int32_t rc = 7;
        double d, pa[3], pb[3], sa, sb;
        BSdlsegs2(c.a0.data(), c.a1.data(), c.b0.data(), c.b1.data(), &d, pa, pb, &sa, &sb, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_NEAR(d, c.d, 1e-14);
        expect_vec(pa, c.pa, 1e-14, "point_a");
        expect_vec(pb, c.pb, 1e-14, "point_b");
        EXPECT_NEAR(sa, c.sa, 1e-14);
        EXPECT_NEAR(sb, c.sb, 1e-14);
    }
}

TEST(LineDistances, RelationIntersectionAndClosestPointsOfLines) {
    struct Case {
        V3 a0, a1, b0, b1;
        // The two codes agree for skew (2), parallel (3) and coincident (4) lines, but an
        // intersection is 5 from BSrelplnln and 1 from BSdistll.
        int16_t relation, result;
        int32_t kase, xln_rc;
        V3 p0, p1;
        double d;
    } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 5, 1, 3, 0, {0, 0, 0}, {0, 0, 0}, 0},
        {{0, 0, 0}, {1, 0, 0}, {5, 1, 1}, {5, 2, 1}, 2, 2, 0, 43, {5, 0, 0}, {5, 0, 1}, 1},
        {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 1, 0}, 3, 3, 1, 45, {1, 0, 0}, {1, 1, 0}, 1},
        // Four points on one line: coincident lines.
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}, 4, 4, 2, 46, {9, 9, 9}, {9, 9, 9}, 0},
    };
    for (const Case& c : cases) {
        int32_t rc = 7, kase = 9;
        EXPECT_EQ(BSrelplnln(&rc, c.a0.data(), c.a1.data(), c.b0.data(), c.b1.data()), c.relation);
        EXPECT_EQ(rc, 0);
        double x[3];
        // The return value is nonzero exactly when rc is 0; skew, parallel and coincident lines
        // each fail with their own code.
        EXPECT_EQ(BSxln(&rc, c.a0.data(), c.a1.data(), c.b0.data(), c.b1.data(), x) != 0, c.xln_rc == 0);
        EXPECT_EQ(rc, c.xln_rc);
        const double sa[2][3] = {{c.a0[0], c.a0[1], c.a0[2]}, {c.a1[0], c.a1[1], c.a1[2]}};
        const double sb[2][3] = {{c.b0[0], c.b0[1], c.b0[2]}, {c.b1[0], c.b1[1], c.b1[2]}};
        // The 9s reveal what was left unwritten: for coincident lines the points are expected to
        // stay at (9, 9, 9).
        double pts[2][3] = {{9, 9, 9}, {9, 9, 9}}, par[2] = {9, 9}, d = -1;
        EXPECT_EQ(BSdistll(&rc, sa, sb, &kase, &d, pts, par), c.result);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(kase, c.kase);
        EXPECT_NEAR(d, c.d, 1e-14);
        expect_vec(pts[0], c.p0, 1e-14, "points[0]");
        expect_vec(pts[1], c.p1, 1e-14, "points[1]");
        // Coincident lines have no single closest pair to place. Elsewhere parameters may leave 0
        // to 1, since the lines are unbounded: the skew pair meets its perpendicular at 5 on a and
        // -1 on b.
        if (c.kase != 2) {
            // The parameters place the points on their segments.
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(pts[0][k], c.a0[k] + par[0] * (c.a1[k] - c.a0[k]), 1e-14);
                EXPECT_NEAR(pts[1][k], c.b0[k] + par[1] * (c.b1[k] - c.b0[k]), 1e-14);
            }
        }
    }
}

TEST(LineDistances, LineParametersUseTheDirectionNotItsComponentSum) {
    // b runs along (1, -1, 0): its components sum to zero.
    const double sa[2][3] = {{0, 0, 0}, {0, 0, 2}};
    // The direction is (2, -2, 0), so dividing by its component sum would divide by zero. The
    // crossing (0, 0, 1) is halfway along both segments.
    const double sb[2][3] = {{-1, 1, 1}, {1, -1, 1}};
    int32_t rc = 0, kase = 0;
    double pts[2][3], par[2], d;
    EXPECT_EQ(BSdistll(&rc, sa, sb, &kase, &d, pts, par), 1);
    EXPECT_EQ(kase, 3);
    expect_vec(pts[0], {0, 0, 1}, 1e-15, "intersection");
    EXPECT_DOUBLE_EQ(par[0], 0.5);
    EXPECT_DOUBLE_EQ(par[1], 0.5);
    // And a random pair of intersecting lines.
    std::mt19937 g(7);
    std::uniform_real_distribution<double> u(-3, 3);
    for (int i = 0; i < 20; ++i) {
        // x is the common point. Braced initialisers are evaluated left to right, so the random
        // draws are taken in a fixed order.
        const V3 x{u(g), u(g), u(g)}, da{u(g), u(g), u(g)}, db{u(g), u(g), u(g)};
        const double s = u(g), t = u(g);
        double A[2][3], B[2][3];
        for (int k = 0; k < 3; ++k) {
            // Starting s directions before x makes x = A[0] + s * da, so s is the parameter to be
            // recovered, often outside 0 to 1.
            A[0][k] = x[k] - s * da[k], A[1][k] = A[0][k] + da[k];
            B[0][k] = x[k] - t * db[k], B[1][k] = B[0][k] + db[k];
        }
        ASSERT_EQ(BSdistll(&rc, A, B, &kase, &d, pts, par), 1);
        EXPECT_NEAR(par[0], s, 1e-9);
        EXPECT_NEAR(par[1], t, 1e-9);
    }
}

TEST(LineDistances, DegenerateSegmentStillWritesBothPoints) {
    const double sa[2][3] = {{1, 2, 3}, {1, 2, 3}};
    const double sb[2][3] = {{0, 0, 0}, {4, 0, 0}};
    int32_t rc = 9, kase = 9;
    double pts[2][3] = {{9, 9, 9}, {9, 9, 9}}, par[2] = {9, 9}, d = -1;
    EXPECT_EQ(BSdistll(&rc, sa, sb, &kase, &d, pts, par), 1);
    EXPECT_EQ(rc, 0);
    // The result 1 is also that of an intersection; only kase -1 tells this case apart.
    EXPECT_EQ(kase, -1);
    expect_vec(pts[0], {1, 2, 3}, 0, "degenerate point");
    expect_vec(pts[1], {1, 0, 0}, 1e-15, "its foot");
    EXPECT_DOUBLE_EQ(par[1], 0.25);
    // From (1, 2, 3) to (1, 0, 0) the squared distance is 4 + 9 = 13.
    EXPECT_NEAR(d, std::sqrt(13.0), 1e-15);
    // BSrelplnln, unlike BSdistll, refuses the same zero-length input.
    EXPECT_EQ(BSrelplnln(&rc, sa[0], sa[1], sb[0], sb[1]), 0);
    EXPECT_EQ(rc, -6);
}

TEST(LineDistances, OverlapOfCollinearSegments) {
    int32_t rc = 0;
    double s[3], e[3];
    // The second segment is given backwards, from 5 to 2, but the overlap is expected in the
    // direction of the first.
    BSoverlap(&rc, V3{0, 0, 0}.data(), V3{4, 0, 0}.data(), V3{5, 0, 0}.data(), V3{2, 0, 0}.data(), s, e);
    expect_vec(s, {2, 0, 0}, 1e-15, "start");
    expect_vec(e, {4, 0, 0}, 1e-15, "end");
    BSoverlap(&rc, V3{0, 0, 0}.data(), V3{4, 0, 0}.data(), V3{6, 0, 0}.data(), V3{7, 0, 0}.data(), s, e);
    EXPECT_GT(s[0], e[0]); // disjoint: start beyond end
}

TEST(LineDistances, Boxes) {
    const V3 lo{0, 0, 0}, hi{1, 1, 1};
    int32_t rc = 0;
    double d2 = 0;
    EXPECT_TRUE(BSbx3(&rc, V3{2, 2, 2}.data(), lo.data(), hi.data(), &d2));
    // The result is a squared distance: one unit outside on each axis gives 1 + 1 + 1 = 3.
    EXPECT_EQ(d2, 3.0);
    EXPECT_TRUE(BSbx3(&rc, V3{0.5, -2, 0.5}.data(), lo.data(), hi.data(), &d2));
    EXPECT_EQ(d2, 4.0);
    // Swapped corners make an inverted box, which is refused with rc 1.
    EXPECT_FALSE(BSbx3(&rc, V3{2, 2, 2}.data(), hi.data(), lo.data(), &d2));
    EXPECT_EQ(rc, 1);
    // Boxes 5e-7 apart still count as meeting, while a gap of 2e-6 separates them.
    EXPECT_TRUE(BSbxint(&rc, lo.data(), hi.data(), V3{1 + 5e-7, 0, 0}.data(), V3{2, 1, 1}.data()));
    EXPECT_FALSE(BSbxint(&rc, lo.data(), hi.data(), V3{1 + 2e-6, 0, 0}.data(), V3{2, 1, 1}.data()));
    const int32_t three = 3, one = 1, four = 4;
    EXPECT_TRUE(BSptinbx(&rc, V3{1 + 5e-7, 0.5, 0.5}.data(), lo.data(), hi.data(), &three));
    EXPECT_FALSE(BSptinbx(&rc, V3{1 + 6e-7, 0.5, 0.5}.data(), lo.data(), hi.data(), &three));
    // With dimension one only x is tested, so the 7s are ignored.
    EXPECT_TRUE(BSptinbx(&rc, V3{0.5, 7, 7}.data(), lo.data(), hi.data(), &one));
    EXPECT_FALSE(BSptinbx(&rc, V3{0.5, 0.5, 0.5}.data(), lo.data(), hi.data(), &four));
    EXPECT_EQ(rc, -2);
}

TEST(LineDistances, LineAcrossABox) {
    BScurve* line = nullptr;
    int32_t rc = 0;
    BSalloccv(2, 2, FALSE, 0, &line, &rc);
    const V3 base{0, 0, 0}, dir{0, 0, 2}, p{1, 1, 3}, q{1, 1, 0};
    BSmklnintbx(base.data(), dir.data(), p.data(), q.data(), TRUE, line, &rc);
    EXPECT_EQ(rc, 0);
    // The box corners project onto the axis at z = 3 and z = 0, and the extended line passes both
    // by 6.
    expect_vec(line->poles, {0, 0, -6}, 1e-15, "extended start");
    expect_vec(line->poles + 3, {0, 0, 9}, 1e-15, "extended end");
    EXPECT_EQ(line->order, 2);
    EXPECT_EQ(line->knots[2], 1.0);
    BSmklnintbx(base.data(), dir.data(), p.data(), q.data(), FALSE, line, &rc);
    // Without extension the line starts exactly at the base point and runs only forward.
    expect_vec(line->poles, {0, 0, 0}, 0, "base");
    expect_vec(line->poles + 3, {0, 0, 6}, 1e-15, "end");
    // A zero direction defines no line and yields -6; the curve still has to be freed by the
    // caller.
    BSmklnintbx(base.data(), V3{0, 0, 0}.data(), p.data(), q.data(), FALSE, line, &rc);
    EXPECT_EQ(rc, -6);
    BSfreecv(&rc, line);
}

} // namespace
