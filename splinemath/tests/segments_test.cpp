// Segment intersection in space and in the plane against exact answers.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <vector>

namespace {

// One pair of segments with its expected answer. a and b each hold two xyz end points, n is the
// number of common points, and only the first n entries of fa and fb are compared.
struct Case {
    const char* what;
    double a[6], b[6];
    int n;
    // Fractions run from 0 at a segment's first point to 1 at its second. In "collinear, partly
    // over" b goes from x = 3 back to x = 1, so a's 0.25 and 0.75 pair with b's 1 and 0.
    double fa[2], fb[2];
    double p0[3];
};

// Planar cases (z = 0), run in space and in the plane; fractions exact to
// rounding (1e-12).
const Case kCases[] = {
    {"interior crossing", {0, 0, 0, 4, 0, 0}, {1, -1, 0, 1, 3, 0}, 1, {0.25}, {0.25}, {1, 0, 0}},
    {"skew, closest outside both", {0, 0, 0, 1, 0, 0}, {2, 1, 0, 3, 5, 0}, 0, {}, {}, {}},
    {"end to end at an angle", {0, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 1, 0}, 1, {1}, {0}, {1, 0, 0}},
    {"collinear, partly over", {0, 0, 0, 4, 0, 0}, {3, 0, 0, 1, 0, 0}, 2, {0.25, 0.75}, {1, 0}, {1, 0, 0}},
    {"collinear, touching", {0, 0, 0, 1, 0, 0}, {1, 0, 0, 2, 0, 0}, 1, {1}, {0}, {1, 0, 0}},
    {"identical", {0, 0, 0, 2, 1, 0}, {0, 0, 0, 2, 1, 0}, 2, {0, 1}, {0, 1}, {0, 0, 0}},
    {"parallel apart", {0, 0, 0, 2, 0, 0}, {0, 1, 0, 2, 1, 0}, 0, {}, {}, {}},
    {"a is a point on b", {1, 1, 0, 1, 1, 0}, {0, 0, 0, 2, 2, 0}, 1, {0}, {0.5}, {1, 1, 0}},
    {"b is a point off a", {0, 0, 0, 2, 0, 0}, {1, 1e-3, 0, 1, 1e-3, 0}, 0, {}, {}, {}},
    {"crossing farther along b than a is long",
     {0, 0, 0, 1, 0, 0},
     {0.5, -3, 0, 0.5, 1, 0},
     1,
     {0.5},
     {0.75},
     {0.5, 0, 0}},
};

TEST(Segments, SpaceAndPlaneAgainstExactAnswers) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Starting at -1 makes a call that leaves its outputs unwritten fail the checks.
        int32_t n = -1, rc = -1;
        double pts[6], fa[2], fb[2];
        BSxlnln(c.a, c.b, &n, pts, fa, fb, &rc);
        EXPECT_EQ(rc, 0);
        // Must stop here on a mismatch, since n bounds the loops over the two-element arrays.
        ASSERT_EQ(n, c.n);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(fa[i], c.fa[i], 1e-12);
            EXPECT_NEAR(fb[i], c.fb[i], 1e-12);
        }
        if (n > 0) {
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(pts[k], c.p0[k], 1e-12);
        }
        int32_t n0 = -1;
        double p2[6], fa2[2], fb2[2];
        // Option 0 has to reproduce the plain call's count and, bit for bit, its fractions on a.
        BSxlnlnopt(c.a, c.b, 0, &n0, p2, fa2, fb2, &rc);
        EXPECT_EQ(n0, n);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(fa2[i], fa[i]);

        // Dropping z loses nothing because every table entry has z = 0, so the same expected
        // values apply.
        const double a2[4] = {c.a[0], c.a[1], c.a[3], c.a[4]}, b2[4] = {c.b[0], c.b[1], c.b[3], c.b[4]};
        double q[4];
        int32_t m = -1;
        BSxlnln2d(a2, b2, &m, q, fa2, fb2, &rc);
        EXPECT_EQ(rc, 0);
        ASSERT_EQ(m, c.n);
        for (int i = 0; i < m; ++i) {
            EXPECT_NEAR(fa2[i], c.fa[i], 1e-12);
            EXPECT_NEAR(fb2[i], c.fb[i], 1e-12);
        }
        if (m > 0) {
            EXPECT_NEAR(q[0], c.p0[0], 1e-12);
            EXPECT_NEAR(q[1], c.p0[1], 1e-12);
        }
    }
}

TEST(Segments, SkewLinesInSpaceMeetAtTheMidpointOfTheClosestPoints) {
    const double d = 0.4e-6; // closer than dist_tol
    // The closest points are (1, 0, 0) and (1, 0, d), each halfway along its segment, so the
    // reported z is 0.2e-6.
    const double a[6] = {0, 0, 0, 2, 0, 0}, b[6] = {1, -1, d, 1, 1, d};
    int32_t n = 0, rc = 0;
    double p[6], fa[2], fb[2];
    BSxlnln(a, b, &n, p, fa, fb, &rc);
    ASSERT_EQ(n, 1);
    EXPECT_NEAR(p[2], d / 2, 1e-15);
    EXPECT_NEAR(fa[0], 0.5, 1e-12);
    // The gap grows to 1.2e-6, which must no longer count as a meeting.
    const double far_b[6] = {1, -1, 3 * d, 1, 1, 3 * d};
    BSxlnln(a, far_b, &n, p, fa, fb, &rc);
    EXPECT_EQ(n, 0);
}

TEST(Segments, OptionOneSolvesNearlyParallelSegments) {
    // Angle about 1e-8: parallel for the test, yet the lines do cross.
    const double a[6] = {0, 0, 0, 2, 0, 0}, b[6] = {0, -1e-8, 0, 2, 1e-8, 0};
    int32_t n = 0, rc = 0;
    double p[6], fa[2], fb[2];
    // Option 0 takes the pair as overlapping and reports two points.
    BSxlnlnopt(a, b, 0, &n, p, fa, fb, &rc);
    EXPECT_EQ(n, 2);
    BSxlnlnopt(a, b, 1, &n, p, fa, fb, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(n, 1);
    // The tolerance is looser than elsewhere because a height error e shifts the crossing by about
    // e / 1e-8 along x.
    EXPECT_NEAR(fa[0], 0.5, 1e-6);
    EXPECT_NEAR(fb[0], 0.5, 1e-6);
}

} // namespace
