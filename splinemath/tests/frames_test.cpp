// Local frames, orthonormal bases, angles about an axis, the side of a point
// and point sequences.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::trace_names;

using V3 = std::array<double, 3>;

// A tolerance of 0 asks for equal values, while still treating 0.0 and -0.0 as the same. Callers
// use it wherever a result is set, copied or exactly representable.
void expect_vec(const double* got, V3 want, double tol, const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tol) << what << " component " << c;
}

// Unit, mutually perpendicular, w = n x u. Unit-size data: 1e-15 covers the
// few roundings of a normalisation and a cross product.
void expect_right_handed(const double* n, const double* u, const double* w) {
    // The length of w and its right angles to n and u need no checks of their own: they follow
    // once n and u are unit and perpendicular and w equals their cross product.
    int32_t rc;
    double nu[3];
    BScrossp(&rc, n, u, nu);
    EXPECT_NEAR(BSlenvec(&rc, n), 1.0, 1e-15);
    EXPECT_NEAR(BSlenvec(&rc, u), 1.0, 1e-15);
    EXPECT_NEAR(BSdotp(&rc, n, u), 0.0, 1e-15);
    expect_vec(w, {nu[0], nu[1], nu[2]}, 1e-15, "w = n x u");
}

// For a positive axis, u and w are the next two axes in the cycle x, y, z. For a negative one they
// trade places, which keeps w = n x u: for -x, u is z and w is y.
TEST(Bases, AxisDirectionsGiveAxisVectors) {
    struct Case {
        V3 v, n, u, w;
    };
    // The second entry is off the axis by 1e-16 and still has to give exactly (-1, 0, 0), so a
    // direction that close to an axis is taken as the axis itself.
    const Case cases[] = {
        {{3, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-2, 1e-16, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 7, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 2}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -5}, {0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        int32_t rc = 7;
        double n[3], u[3], w[3];
        EXPECT_TRUE(BSbasisvect(&rc, c.v.data(), n, u, w));
        EXPECT_EQ(rc, 0);
        for (int k = 0; k < 3; ++k) { // set, not computed: exact
            EXPECT_EQ(n[k], c.n[k]);
            EXPECT_EQ(u[k], c.u[k]);
            EXPECT_EQ(w[k], c.w[k]);
        }
    }
}

TEST(Bases, GeneralDirectionsPutTheZeroOfUAtTheSmallestComponent) {
    int32_t rc = 7;
    const double s = 1.0 / std::sqrt(3.0);
    double n[3] = {s, s, s}, u[3], w[3];
    // Equal magnitudes: the zero goes to y and u = (n.z, 0, -n.x)/r. n may be v.
    EXPECT_TRUE(BSbasisvect(&rc, n, n, u, w));
    EXPECT_EQ(rc, 0);
    // Computed from n as the call returned it, with the same operations, so that the exact
    // comparisons below can hold. This u is perpendicular to n because n.x * n.z - n.z * n.x = 0.
    const double r = std::sqrt(n[2] * n[2] + n[0] * n[0]);
    EXPECT_EQ(u[1], 0.0);
    EXPECT_EQ(u[0], n[2] / r);
    EXPECT_EQ(u[2], -n[0] / r);
    expect_right_handed(n, u, w);

    std::mt19937 gen(11);
    std::uniform_real_distribution<double> d(-3, 3);
    for (int trial = 0; trial < 200; ++trial) {
        const double v[3] = {d(gen), d(gen), d(gen)};
        EXPECT_TRUE(BSbasisvect(&rc, v, n, u, w));
        // The expected n is made separately by normalising a copy, because BSnorvec overwrites its
        // argument and v is still needed to find the smallest component.
        double unit[3] = {v[0], v[1], v[2]};
        BSnorvec(&rc, unit);
        expect_vec(n, {unit[0], unit[1], unit[2]}, 1e-15, "n = unit v");
        expect_right_handed(n, u, w);
        // The strict comparison keeps the lowest index on a tie. Ties do not matter for these
        // random vectors; the fixed vector above covers them, and there the zero goes to y.
        int smallest = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(v[k]) < std::fabs(v[smallest])) smallest = k;
        EXPECT_EQ(u[smallest], 0.0);
    }
}

// The inputs u and w are filled with 9 to show that a failure writes neither of them. Nothing is
// demanded of n. The trace lists the inner routine first, then the caller that passed its failure
// on.
TEST(Bases, ZeroVectorFailsWithoutWritingUAndW) {
    BSdbginit();
    int32_t rc = 0;
    const double v[3] = {0, 0, 0};
    double n[3], u[3] = {9, 9, 9}, w[3] = {9, 9, 9};
    EXPECT_FALSE(BSbasisvect(&rc, v, n, u, w));
    EXPECT_EQ(rc, -6);
    expect_vec(u, {9, 9, 9}, 0, "u");
    expect_vec(w, {9, 9, 9}, 0, "w");
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSnorvec", "BSbasisvect"}));
}

TEST(Bases, VectnuvCompletesAUnitVector) {
    std::mt19937 gen(5);
    std::normal_distribution<double> d;
    int32_t rc;
    for (int trial = 0; trial < 200; ++trial) {
        double n[3] = {d(gen), d(gen), d(gen)}, u[3], w[3];
        // The input of BSvectnuv has to be a unit vector already, so the random vector is
        // normalised first.
        BSnorvec(&rc, n);
        BSvectnuv(n, u, w);
        expect_right_handed(n, u, w);
    }
    const double z[3] = {0, 0, 1};
    double u[3], w[3];
    // Here x and y tie for the smallest component and the lower index wins, which gives u along x
    // and w = z x x = y.
    BSvectnuv(z, u, w); // smallest component index 0: u = e_x
    expect_vec(u, {1, 0, 0}, 0, "u");
    expect_vec(w, {0, 1, 0}, 0, "w");
}

// A rotated frame from a basis, an origin and a scale other than 1.
struct Frame {
    double origin[3] = {1.5, -2, 0.25};
    double m[9];
    double scale = 2.5;
    Frame() {
        int32_t rc;
        const double dir[3] = {0.3, -1.2, 0.7};
        // The three basis vectors become the rows of the matrix: unit n first, then u, then w. The
        // direction need not be unit, as the call normalises it.
        BSbasisvect(&rc, dir, m, m + 3, m + 6);
    }
};

TEST(Frames, WorldToLocalToWorldRoundTrips) {
    Frame f;
    int32_t rc = 7;
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> d(-10, 10);
    for (int trial = 0; trial < 100; ++trial) {
        const double p[3] = {d(gen), d(gen), d(gen)};
        double local[3], back[3];
        EXPECT_TRUE(BSptoldtnw(&rc, f.origin, f.m, &f.scale, p, local));
        EXPECT_EQ(rc, 0);
        // A rotation keeps lengths; the scale multiplies them. Coordinates
        // up to 35 and a few roundings: 1e-13.
        double rel[3] = {p[0] - f.origin[0], p[1] - f.origin[1], p[2] - f.origin[2]};
        // The length check is independent of the way back. Without it, two transforms that both
        // left out the scale would still make a perfect round trip.
        EXPECT_NEAR(BSlenvec(&rc, local), f.scale * BSlenvec(&rc, rel), 1e-13);
        EXPECT_TRUE(BSptnwtold(&rc, f.origin, f.m, &f.scale, local, back));
        EXPECT_EQ(rc, 0);
        expect_vec(back, {p[0], p[1], p[2]}, 1e-13, "round trip");
    }
}

TEST(Frames, LocalCoordinatesFollowTheRowsOfTheMatrix) {
    // Rows: local x along world y, local y along world -x, local z along z.
    const double origin[3] = {1, 2, 3}, m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    // World to local: p - origin = (1, 0, 0), whose products with the rows are 0, -1 and 0, and
    // doubling gives (0, -2, 0). Local to world: halving gives 0.5 of each row, summing to (-0.5,
    // 0.5, 0.5), and adding the origin gives (0.5, 2.5, 3.5). These numbers are exact in binary,
    // hence the zero tolerance.
    const double scale = 2.0, p[3] = {2, 2, 3}, local[3] = {1, 1, 1};
    double out[3];
    int32_t rc;
    BSptoldtnw(&rc, origin, m, &scale, p, out);
    expect_vec(out, {0, -2, 0}, 0, "world to local");
    BSptnwtold(&rc, origin, m, &scale, local, out);
    expect_vec(out, {0.5, 2.5, 3.5}, 0, "local to world");
}

// The single-point forms serve as the reference for both directions. Unweighted arrays must agree
// with them exactly; weighted ones get a tolerance for the extra division and multiplication.
TEST(Frames, ArrayFormsMatchTheSinglePointFormsAndKeepWeights) {
    Frame f;
    const double pts[9] = {1, 2, 3, -4, 0.5, 6, 7, -8, 9};
    const double wts[3] = {0.5, 2.0, 1.25};
    int32_t rc = 7;
    for (int to_local = 0; to_local < 2; ++to_local) {
        auto one = to_local ? BSptoldtnw : BSptnwtold;
        auto many = to_local ? BSptsoldtnw : BSptsnwtold;
        double plain[9], weighted[9], inplace[9];
        std::memcpy(inplace, pts, sizeof pts);
        // The array forms take the scale by value, while the single-point forms take a pointer to
        // it.
        many(f.origin, f.m, f.scale, 3, FALSE, pts, nullptr, plain, &rc);
        EXPECT_EQ(rc, 0);
        many(f.origin, f.m, f.scale, 3, TRUE, pts, wts, weighted, &rc);
        // Input and output are the same array here, so a point has to be read in full before its
        // first coordinate is written.
        many(f.origin, f.m, f.scale, 3, FALSE, inplace, nullptr, inplace, &rc);
        for (int k = 0; k < 3; ++k) {
            double single[3];
            one(&rc, f.origin, f.m, &f.scale, pts + 3 * k, single);
            expect_vec(plain + 3 * k, {single[0], single[1], single[2]}, 0, "plain");
            expect_vec(inplace + 3 * k, {single[0], single[1], single[2]}, 0, "in place");
            // Weighted: the unweighted pole is mapped and weighted again.
            const double u[3] = {pts[3 * k] / wts[k], pts[3 * k + 1] / wts[k], pts[3 * k + 2] / wts[k]};
            one(&rc, f.origin, f.m, &f.scale, u, single);
            expect_vec(weighted + 3 * k, {single[0] * wts[k], single[1] * wts[k], single[2] * wts[k]}, 1e-13,
                       "weighted");
        }
        // With a count of zero the call must not write to the output, so the fives have to
        // survive.
        double untouched[3] = {5, 5, 5};
        many(f.origin, f.m, f.scale, 0, FALSE, pts, nullptr, untouched, &rc);
        expect_vec(untouched, {5, 5, 5}, 0, "n = 0");
    }
}

TEST(Angles, QuadrantAndAngleAboutTheOrigin) {
    const double pi = 3.141592653589793;
    struct Case {
        V3 point;
        // A point on an axis belongs to the quadrant that starts there: angle 0 is in quadrant 1,
        // pi / 2 in 2, pi in 3 and 3 pi / 2 in 4.
        int16_t quadrant;
        // Runs from 0 up to 2 pi, counted from the local x axis towards the local y axis. The
        // point (0, 2, 0) is (1, 1) in the local frame and so gives pi / 4. The point 1e-7 off the
        // x axis would have an angle of 5e-8, but exactly 0 is expected: points that near to an
        // axis count as on it.
        double angle;
    };
    // Frame: origin (1,1,0), x axis world y, y axis world -x.
    const Case cases[] = {
        {{1, 3, 0}, 1, 0.0},        {{-1, 1, 0}, 2, pi / 2},
        {{1, -4, 0}, 3, pi},        {{3, 1, 0}, 4, 4.71238898038469},
        {{0, 2, 0}, 1, pi / 4},     {{0, 0, 0}, 2, 3 * pi / 4},
        {{2, 0, 0}, 3, 5 * pi / 4}, {{2, 2, 0}, 4, 7 * pi / 4},
        {{1 - 1e-7, 3, 0}, 1, 0.0}, {{0, 1 + std::sqrt(3.0), 0}, 1, pi / 6},
        {{1, 3, 5}, 1, 0.0}, // off the plane: only the in-plane components count
    };
    const double origin[3] = {1, 1, 0}, xa[3] = {0, 1, 0}, ya[3] = {-1, 0, 0}, za[3] = {0, 0, 1};
    // Each point is the origin plus 3 times the axis, so the call has to subtract the origin and
    // normalise to arrive at the same directions.
    const double xp[3] = {1, 4, 0}, yp[3] = {-2, 1, 0}; // the same axes as points
    for (const auto& c : cases) {
        for (BSboolean compute : {0, 1}) {
            int16_t q = 0;
            double a = -1;
            int32_t rc = 7;
            BSangqdofpt(compute, origin, compute ? xp : xa, compute ? yp : ya, za, c.point.data(), &q, &a,
                        &rc);
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(q, c.quadrant) << c.point[0] << "," << c.point[1];
            // acos and the unit vectors carry a few ulps: 1e-15 on angles
            // up to 2 pi.
            EXPECT_NEAR(a, c.angle, 2e-15) << c.point[0] << "," << c.point[1];
        }
    }
}

// A point at the origin has no angle, and an axis point at the origin has no direction. Both fail
// when a zero vector is normalised, and the outputs keep their 9. The trace is reset once, so it
// holds the pairs from both failures.
TEST(Angles, DegenerateAxesOrPointGiveMinus6) {
    const double origin[3] = {0, 0, 0}, xa[3] = {1, 0, 0}, ya[3] = {0, 1, 0}, za[3] = {0, 0, 1};
    const double pt[3] = {1, 1, 0};
    int16_t q = 9;
    double a = 9;
    int32_t rc = 0;
    BSdbginit();
    BSangqdofpt(FALSE, origin, xa, ya, za, origin, &q, &a, &rc);
    EXPECT_EQ(rc, -6);
    BSangqdofpt(TRUE, origin, origin, ya, za, pt, &q, &a, &rc); // x point at the origin
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(q, 9);
    EXPECT_EQ(a, 9.0);
    EXPECT_EQ(trace_names(),
              (std::vector<std::string>{"BSnorvec", "BSangqdofpt", "BSnorvec", "BSangqdofpt"}));
}

TEST(Sides, LeftRightAndOnTheLineInAChosenPlane) {
    struct Case {
        V3 point;
        // The indices a and b choose the two coordinates that span the plane, and their order
        // fixes its orientation. Side is 1 for left, 2 for right and 0 for on the line.
        int32_t a, b, side;
    };
    // Line from (0,0,0) to (2,0,2): in the (x, y) plane it runs along +x,
    // in the (x, z) plane along the diagonal.
    const Case cases[] = {
        {{3, 1, 0}, 0, 1, 1}, {{3, -1, 0}, 0, 1, 2}, {{5, 0, 9}, 0, 1, 0}, {{-5, 1e-9, 0}, 0, 1, 0},
        {{1, 0, 3}, 0, 2, 1}, {{3, 0, 1}, 0, 2, 2},  {{4, 7, 4}, 0, 2, 0}, {{1, 0, 3}, 2, 0, 2},
    };
    // In the (x, z) plane the line runs along (2, 2). Point (1, 3) gives 2 * 3 - 2 * 1 = 4,
    // positive and so left. With the indices swapped it becomes (3, 1), the sign turns and the
    // same point is on the right. The line is endless: (-5, 1e-9) lies behind p0 and still counts
    // as on it.
    const double p0[3] = {0, 0, 0}, p1[3] = {2, 0, 2};
    for (const auto& c : cases) {
        int32_t rc = 7, side = -1;
        EXPECT_TRUE(BSlftorrght(&rc, p0, p1, c.point.data(), &c.a, &c.b, &side));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(side, c.side) << c.point[0] << "," << c.point[1] << "," << c.point[2] << " plane " << c.a
                                << c.b;
    }
    BSdbginit();
    int32_t rc = 0, side = -1, x = 0, y = 1, z = 2, bad = 3;
    EXPECT_FALSE(BSlftorrght(&rc, p0, p1, p1, &x, &z, &side)); // point at p1
    EXPECT_EQ(rc, -6);
    const double above[3] = {0, 0, 5};
    EXPECT_FALSE(BSlftorrght(&rc, p0, above, p1, &x, &y, &side)); // line is a point in (x, y)
    EXPECT_EQ(rc, -6);
    // A coordinate index must be 0, 1 or 2. An index of 3 is a bad argument and gives -2, unlike
    // the degenerate geometry above with -6.
    EXPECT_FALSE(BSlftorrght(&rc, p0, p1, above, &x, &bad, &side));
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(side, -1);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSlftorrght", "BSlftorrght", "BSlftorrght"}));
}

TEST(Sequences, AveragesAndPolygonLengths) {
    // Polygon (0,0,0) (3,4,0) (3,4,12) (3,4,12): segments 5, 12, 0, stored
    // weighted with weights 1, 2, 0.5, 4.
    const double pts[12] = {0, 0, 0, 3, 4, 0, 3, 4, 12, 3, 4, 12};
    // The weights are powers of two, so multiplying by them and dividing again loses nothing and
    // the weighted run can be held to the same exact results.
    const double wts[4] = {1, 2, 0.5, 4};
    double wpts[12];
    for (int k = 0; k < 12; ++k)
        wpts[k] = pts[k] * wts[k / 3];
    const int32_t n = 4;
    int32_t rc = 7;
    for (int weighted = 0; weighted < 2; ++weighted) {
        const double* p = weighted ? wpts : pts;
        const double* w = weighted ? wts : nullptr;
        double avg[3], len = -1, cum[3], mean = -1;
        EXPECT_TRUE(BSavgpts(&rc, n, p, w, avg));
        EXPECT_EQ(rc, 0);
        // The mean of the points after the weights are divided out, not a weighted mean: x is (0 +
        // 3 + 3 + 3) / 4 = 2.25 in both runs.
        expect_vec(avg, {2.25, 3, 6}, 0, "average");
        BSavgdispts(n, p, w, &mean, &rc);
        EXPECT_EQ(rc, 0);
        // Divided by the number of segments, n - 1 = 3. The segment of length zero counts too.
        EXPECT_EQ(mean, 17.0 / 3.0);
        EXPECT_TRUE(BScumdist(&rc, &n, p, w, &len));
        EXPECT_EQ(len, 17.0);
        // Entry k is the length up to the end of segment k, so four points give three entries and
        // the last one equals the total.
        EXPECT_TRUE(BScumdistar(&rc, &n, p, w, cum));
        expect_vec(cum, {5, 17, 17}, 0, "cumulative");
    }
    const int32_t one = 1;
    double len = -1;
    // A single point is a valid polygon of length zero here, whereas the mean distance below
    // refuses it because there is no segment to divide by.
    EXPECT_TRUE(BScumdist(&rc, &one, pts, nullptr, &len));
    EXPECT_EQ(len, 0.0);

    BSdbginit();
    double avg[3] = {9, 9, 9}, mean = 9;
    const int32_t none = 0;
    EXPECT_FALSE(BSavgpts(&rc, 0, pts, nullptr, avg));
    EXPECT_EQ(rc, -2);
    BSavgdispts(1, pts, nullptr, &mean, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_FALSE(BScumdist(&rc, &none, pts, nullptr, &len));
    EXPECT_EQ(rc, -2);
    expect_vec(avg, {9, 9, 9}, 0, "average");
    EXPECT_EQ(mean, 9.0);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSavgpts", "BSavgdispts", "BScumdist"}));
}

TEST(Sequences, ChordOrCentripetalLengthsInAnyDimension) {
    // 2-D points in a stride of 3; chords 4 and 9, or 0.5 and 9.
    const double far[9] = {0, 0, 99, 4, 0, 99, 4, 9, 99};
    const double near[9] = {0, 0, 99, 0.5, 0, 99, 0.5, 9, 99};
    struct Case {
        const double* pts;
        // The mode is read and written. Mode 0 sums the chords and mode 1 their square roots; mode
        // 2 lets the call choose from the data and report its choice, which is 1 for chords 4 and
        // 9 and 0 for chords 0.5 and 9. The unknown mode 7 gives plain chord sums and is left as
        // it was.
        int32_t mode, mode_after;
        double c0, c1;
    };
    const Case cases[] = {
        {far, 0, 0, 4, 13},
        {far, 1, 1, 2, 5},
        {far, 2, 1, 2, 5},
        {near, 2, 0, 0.5, 9.5},
        {near, 1, 1, std::sqrt(0.5), std::sqrt(0.5) + 3},
        {far, 7, 7, 4, 13},
    };
    for (const auto& c : cases) {
        // Passed as a copy, because the call may overwrite it and the table entry is constant and
        // still needed for the messages.
        int32_t mode = c.mode, rc = 7;
        double cum[2] = {-1, -1};
        BScumdstopt(3, c.pts, nullptr, 3, 2, &mode, cum, &rc);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(mode, c.mode_after) << "mode " << c.mode;
        EXPECT_EQ(cum[0], c.c0) << "mode " << c.mode;
        EXPECT_EQ(cum[1], c.c1) << "mode " << c.mode;
    }
    // Weights divide the coordinates: chords 4 and 9 again.
    const double wts[3] = {2, 0.5, 4};
    double wfar[9];
    for (int k = 0; k < 9; ++k)
        wfar[k] = far[k] * wts[k / 3];
    int32_t mode = 2, rc = 7;
    double cum[2];
    BScumdstopt(3, wfar, wts, 3, 2, &mode, cum, &rc);
    EXPECT_EQ(mode, 1);
    // Square roots of the unweighted chords: 2 + 3 = 5. The choice made for mode 2 also has to
    // rest on the unweighted chords.
    EXPECT_EQ(cum[1], 5.0);
}

TEST(Sequences, EqualSpacingHitsBothEndsExactly) {
    const double p0[3] = {0.1, -1, 3}, p1[3] = {0.7, 2, 3};
    // The count is the number of intervals, so 3 gives four points and needs 12 doubles.
    const int32_t n = 3;
    double out[12];
    int32_t rc = 7;
    EXPECT_TRUE(BSeqspaces(&rc, p0, p1, &n, out));
    EXPECT_EQ(rc, 0);
    expect_vec(out, {0.1, -1, 3}, 0, "first");
    // The last point has to equal p1 exactly, which adding up three rounded steps would not
    // guarantee. The points in between may carry the rounding.
    expect_vec(out + 9, {0.7, 2, 3}, 0, "last");
    expect_vec(out + 3, {0.3, 0, 3}, 1e-16, "second"); // one rounded step
    expect_vec(out + 6, {0.5, 1, 3}, 1e-16, "third");

    const int32_t one = 1;
    double two[6];
    EXPECT_TRUE(BSeqspaces(&rc, p0, p1, &one, two));
    expect_vec(two, {0.1, -1, 3}, 0, "p0");
    expect_vec(two + 3, {0.7, 2, 3}, 0, "p1");

    BSdbginit();
    double untouched[6] = {9, 9, 9, 9, 9, 9};
    for (int32_t bad : {0, -4}) {
        EXPECT_FALSE(BSeqspaces(&rc, p0, p1, &bad, untouched));
        EXPECT_EQ(rc, -2);
    }
    // Coincident end points are refused with the same code as a bad count, so callers cannot use
    // this to repeat a point.
    EXPECT_FALSE(BSeqspaces(&rc, p0, p0, &n, untouched));
    EXPECT_EQ(rc, -2);
    for (double v : untouched)
        EXPECT_EQ(v, 9.0);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSeqspaces", "BSeqspaces", "BSeqspaces"}));
}

} // namespace
