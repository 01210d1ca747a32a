// Feet on lines, closest points of two lines, boxes, rotation about an axis
// and the frame of a rigid motion.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::trace_names;
using V3 = std::array<double, 3>;

void expect_vec(const double* got, V3 want, double tol, const char* what) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tol) << what << " component " << c;
}

double dot(const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

V3 random_vec(std::mt19937& g, double lo, double hi) {
    std::uniform_real_distribution<double> d(lo, hi);
    return {d(g), d(g), d(g)};
}

TEST(Projection, FootOnALine) {
    int32_t rc = 5;
    // A line is given by two points, here (1, 1, 0) and (3, 1, 0). The first query has parameter
    // 1.5 * 2 / 4 = 0.75 along it, which gives x = 1 + 0.75 * 2 = 2.5.
    const double line[6] = {1, 1, 0, 3, 1, 0};
    double foot[3];
    EXPECT_TRUE(BSproj0(&rc, V3{2.5, 7, -4}.data(), line, foot));
    EXPECT_EQ(rc, 0);
    expect_vec(foot, {2.5, 1, 0}, 1e-15, "foot");

    // A point on the line is its own foot, also when foot is the point.
    double p[3] = {-4, 1, 0};
    // Point and foot share one array, so the routine must have read what it needs before it
    // writes. The parameter is -2.5 here: the foot lies on the unbounded line and is not held
    // between the two points.
    EXPECT_TRUE(BSproj0(&rc, p, line, p));
    expect_vec(p, {-4, 1, 0}, 1e-15, "own foot");
}

TEST(Projection, CoincidentLinePointsGiveTheFirstPoint) {
    int32_t rc = 0;
    const double line[6] = {1, 2, 3, 1, 2, 3 + 1e-8}; // squared length 1e-16 < zero_tol
    double foot[3] = {9, 9, 9};
    EXPECT_FALSE(BSproj0(&rc, V3{5, 5, 5}.data(), line, foot));
    EXPECT_EQ(rc, -15);
    expect_vec(foot, {1, 2, 3}, 0.0, "foot");
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSproj0"});
}

TEST(LineDistance, SkewAndParallelLines) {
    // Directions need not have unit length: in the second case they are 2 and 1 long, and the
    // distance is still 1. Parallel lines have no unique closest pair, so the expected points sit
    // midway between the given ones: x = 0 and x = 3 give 1.5.
    struct Case {
        V3 p0, p1, d0, d1;
        int16_t parallel;
        V3 c0, c1;
        double dist;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {0, 1, 0}, 0, {0, 0, 0}, {0, 0, 1}, 1.0},
        {{0, 0, 0}, {3, 1, 0}, {2, 0, 0}, {1, 0, 0}, 1, {1.5, 0, 0}, {1.5, 1, 0}, 1.0},
        // Opposite directions are parallel too; both points midway.
        {{0, 0, 0}, {3, 0, 2}, {1, 0, 0}, {-4, 0, 0}, 1, {1.5, 0, 0}, {1.5, 0, 2}, 2.0},
        {{1, 1, 1}, {1, 1, 4}, {1, 1, 0}, {1, -1, 0}, 0, {1, 1, 1}, {1, 1, 4}, 3.0},
    };
    for (const auto& c : cases) {
        int32_t rc = 9;
        int16_t par = 7;
        double dist = -1, c0[3], c1[3];
        EXPECT_TRUE(BSlldist(&rc, c.p0.data(), c.p1.data(), c.d0.data(), c.d1.data(), &par, &dist, c0, c1));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(par, c.parallel);
        // Unit-size data: a few roundings of the reflections.
        expect_vec(c0, c.c0, 1e-14, "closest0");
        expect_vec(c1, c.c1, 1e-14, "closest1");
        EXPECT_NEAR(dist, c.dist, 1e-14);
    }
}

TEST(LineDistance, ConnectingSegmentIsPerpendicularToBothLines) {
    std::mt19937 g(7);
    for (int i = 0; i < 200; ++i) {
        V3 p0 = random_vec(g, -10, 10), p1 = random_vec(g, -10, 10);
        V3 d0 = random_vec(g, -1, 1), d1 = random_vec(g, -1, 1);
        int32_t rc;
        int16_t par;
        double dist, c0[3], c1[3];
        BSlldist(&rc, p0.data(), p1.data(), d0.data(), d1.data(), &par, &dist, c0, c1);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(par, 0);
        // The segment between two skew lines is shortest exactly when it is perpendicular to both.
        // Dividing by the length of the direction turns the dot product into a length, so one
        // tolerance fits short and long directions.
        const double w[3] = {c1[0] - c0[0], c1[1] - c0[1], c1[2] - c0[2]};
        // Coordinates up to about 20: 1e-11 leaves room for ill-conditioned
        // (nearly parallel) random pairs.
        EXPECT_NEAR(dot(w, d0.data()) / std::sqrt(dot(d0.data(), d0.data())), 0.0, 1e-11);
        EXPECT_NEAR(dot(w, d1.data()) / std::sqrt(dot(d1.data(), d1.data())), 0.0, 1e-11);
        EXPECT_NEAR(dist, std::sqrt(dot(w, w)), 1e-12);
        // The closest points lie on their lines.
        const double q0[3] = {c0[0] - p0[0], c0[1] - p0[1], c0[2] - p0[2]};
        double x[3];
        BScrossp(&rc, q0, d0.data(), x);
        EXPECT_NEAR(std::sqrt(dot(x, x)), 0.0, 1e-11);
    }
}

TEST(LineDistance, ZeroDirectionWritesNothing) {
    int32_t rc = 0;
    int16_t par = 7;
    double dist = -1, c0[3] = {9, 9, 9}, c1[3] = {9, 9, 9};
    // The routine returns TRUE although rc is -6, unlike BSproj0, which returns FALSE with its
    // -15. A caller has to look at rc before using the outputs, which keep their old values.
    EXPECT_TRUE(BSlldist(&rc, V3{0, 0, 0}.data(), V3{1, 1, 1}.data(), V3{1, 0, 0}.data(),
                         V3{0, 0, 1e-16}.data(), &par, &dist, c0, c1));
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(par, 7);
    EXPECT_EQ(dist, -1);
    expect_vec(c0, {9, 9, 9}, 0.0, "closest0");
    expect_vec(c1, {9, 9, 9}, 0.0, "closest1");
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSlldist"});
}

TEST(Box, WeightedAndPlainPoles) {
    int32_t rc = 4, n = 1;
    double lo[3], hi[3];
    // The pole is divided by its weight, (2, 4, 6) / 2 = (1, 2, 3), so rational poles are passed
    // in already multiplied by their weights.
    const double pole[3] = {2, 4, 6}, w = 2;
    EXPECT_TRUE(BSbx2(&rc, &n, pole, &w, lo, hi));
    EXPECT_EQ(rc, 0);
    expect_vec(lo, {1, 2, 3}, 0.0, "min");
    expect_vec(hi, {1, 2, 3}, 0.0, "max");

    const double poles[12] = {1, 5, -1, 3, -2, 0, -4, 1, 8, 0, 0, 2};
    // Powers of two make the quotients exact, so the box can be compared with tolerance 0.0. The
    // weights also change which pole sets a bound: the largest z is 8 from the third pole without
    // them, and 2 / 0.5 = 4 from the fourth with them.
    const double ws[4] = {1, 2, 4, 0.5};
    n = 4;
    EXPECT_TRUE(BSbx2(&rc, &n, poles, nullptr, lo, hi));
    expect_vec(lo, {-4, -2, -1}, 0.0, "min");
    expect_vec(hi, {3, 5, 8}, 0.0, "max");
    EXPECT_TRUE(BSbx2(&rc, &n, poles, ws, lo, hi)); // (1,5,-1) (1.5,-1,0) (-1,.25,2) (0,0,4)
    expect_vec(lo, {-1, -1, -1}, 0.0, "weighted min");
    expect_vec(hi, {1.5, 5, 4}, 0.0, "weighted max");
}

TEST(Box, NoPolesWritesNothing) {
    int32_t rc = 4, n = 0;
    double lo[3] = {7, 7, 7}, hi[3] = {7, 7, 7};
    // An empty set counts as success, and null pointers are accepted with it. lo and hi keep what
    // they held, so a caller who may pass n = 0 has to set them first.
    EXPECT_TRUE(BSbx2(&rc, &n, nullptr, nullptr, lo, hi));
    EXPECT_EQ(rc, 0);
    expect_vec(lo, {7, 7, 7}, 0.0, "min");
    expect_vec(hi, {7, 7, 7}, 0.0, "max");
}

// Rodrigues: v cos + (k x v) sin + k (k . v)(1 - cos) for the unit axis k.
V3 rodrigues(V3 p, V3 a, V3 b, double angle) {
    // The order of a and b sets the sense of the turn, and the two must differ, since l = 0 would
    // fill k with NaN.
    V3 k{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double l = std::sqrt(k[0] * k[0] + k[1] * k[1] + k[2] * k[2]);
    for (auto& c : k)
        c /= l;
    const V3 v{p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const V3 kv{k[1] * v[2] - k[2] * v[1], k[2] * v[0] - k[0] * v[2], k[0] * v[1] - k[1] * v[0]};
    const double kd = k[0] * v[0] + k[1] * v[1] + k[2] * v[2];
    const double c = std::cos(angle), s = std::sin(angle);
    V3 r;
    for (int i = 0; i < 3; ++i)
        r[i] = a[i] + v[i] * c + kv[i] * s + k[i] * kd * (1 - c);
    return r;
}

TEST(Rotation, QuarterTurnAboutTheZAxis) {
    const V3 A{0, 0, 0}, B{0, 0, 1}, p{1, 0, 0};
    const double angle = M_PI / 2;
    // With the axis from A to B pointing at the viewer, dir = 1 turns counter-clockwise, so (1, 0,
    // 0) goes to (0, 1, 0); dir = 0 turns the other way, to (0, -1, 0).
    for (int16_t dir : {1, 0}) {
        for (int rep = 0; rep < 2; ++rep) { // the second call uses the kept cosine and sine
            int32_t rc = 3;
            double out[3];
            EXPECT_TRUE(BSroto(&rc, A.data(), B.data(), &dir, &angle, p.data(), out));
            EXPECT_EQ(rc, 0);
            expect_vec(out, {0, dir ? 1.0 : -1.0, 0}, 1e-15, "rotated");
        }
    }
}

TEST(Rotation, EqualsRodriguesForAnyAxisAndAngle) {
    std::mt19937 g(11);
    std::uniform_real_distribution<double> ang(-7, 7);
    for (int i = 0; i < 100; ++i) {
        const V3 a = random_vec(g, -5, 5), b = random_vec(g, -5, 5), p = random_vec(g, -5, 5);
        const double angle = ang(g);
        for (int16_t dir : {1, 0}) {
            int32_t rc;
            double out[3];
            ASSERT_TRUE(BSroto(&rc, a.data(), b.data(), &dir, &angle, p.data(), out));
            // Turning backwards about the axis from a to b equals turning forwards about the one
            // from b to a, as both points lie on the same line.
            const V3 want = dir ? rodrigues(p, a, b, angle) : rodrigues(p, b, a, angle);
            // Coordinates up to about 15: a few roundings each.
            expect_vec(out, want, 1e-12, "rotated");
        }
        // Angles alternating with a repeated one: the kept values belong to
        // the angle of the call.
        const double other = angle + 1.0;
        int16_t dir = 1;
        int32_t rc;
        double out[3];
        BSroto(&rc, a.data(), b.data(), &dir, &other, p.data(), out);
        expect_vec(out, rodrigues(p, a, b, other), 1e-12, "other angle");
    }
}

// Exits 0 when a first rotation by 4.7e13 is right.
[[noreturn]] void rotate_once_and_exit() {
    const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1}, p[3] = {1, 0, 0};
    const double angle = 47000000000000.0;
    const int16_t dir = 1;
    int32_t rc;
    double out[3];
    BSroto(&rc, A, B, &dir, &angle, p, out);
    const bool ok =
        std::fabs(out[0] - std::cos(angle)) < 1e-15 && std::fabs(out[1] - std::sin(angle)) < 1e-15;
    // _Exit ends the process at once, without running atexit handlers or static destructors, so
    // the exit code depends on ok and nothing else.
    std::_Exit(ok ? 0 : 1);
}

TEST(Rotation, FirstCallWithAnyAngleIsRight) {
    // A fresh process: the cache has not been used yet. 4.7e13 was once the
    // "no angle yet" mark; it must rotate like any other angle.
    EXPECT_EXIT(rotate_once_and_exit(), testing::ExitedWithCode(0), "");
}

TEST(Rotation, DegenerateAxisFails) {
    int32_t rc = 0;
    const V3 A{1, 1, 1}, p{2, 0, 0};
    const double angle = 1.0;
    const int16_t dir = 1;
    double out[3] = {9, 9, 9};
    // A passed twice leaves the axis without a direction. The result is the -15 that BSproj0 gives
    // for coincident line points, and the trace lists BSproj0 before BSroto.
    EXPECT_FALSE(BSroto(&rc, A.data(), A.data(), &dir, &angle, p.data(), out));
    EXPECT_EQ(rc, -15);
    expect_vec(out, {9, 9, 9}, 0.0, "out");
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSproj0", "BSroto"}));
}

TEST(RigidMotion, ClosedFormPlacements) {
    int32_t rc = 2;
    double origin[3], M[9], scale = 0;
    const V3 P{1, 2, 3}, D{0, 0, 5};
    EXPECT_TRUE(BStrans1(&rc, P.data(), D.data(), P.data(), D.data(), origin, M, &scale));
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(scale, 1.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(M[i], i % 4 == 0 ? 1.0 : 0.0, 1e-15);
    expect_vec(origin, {0, 0, 0}, 1e-15, "origin");

    EXPECT_TRUE(BStrans1(&rc, P.data(), V3{0, 0, 1}.data(), P.data(), V3{1, 0, 0}.data(), origin, M, &scale));
    // Stored row by row. The product with (0, 0, 1) is the third column, (1, 0, 0), so z turns
    // onto x; x goes to y and y to z, which keeps it a proper rotation.
    const double want[9] = {0, 0, 1, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(M[i], want[i], 1e-15) << i;
}

TEST(RigidMotion, OrthogonalWithUnitDeterminantCarryingPointAndDirection) {
    std::mt19937 g(5);
    for (int i = 0; i < 200; ++i) {
        const V3 P = random_vec(g, -10, 10), Q = random_vec(g, -10, 10);
        const V3 D = random_vec(g, -3, 3), E = random_vec(g, -3, 3);
        int32_t rc;
        double origin[3], M[9], scale;
        ASSERT_TRUE(BStrans1(&rc, P.data(), D.data(), Q.data(), E.data(), origin, M, &scale));
        // Unit-size matrix entries: 1e-14 is a few roundings.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(dot(M + 3 * r, M + 3 * c), r == c ? 1.0 : 0.0, 1e-14);
        // Orthonormal rows alone would also allow a mirror image, whose determinant is -1; the
        // sign is what tells a rotation apart.
        const double det = M[0] * (M[4] * M[8] - M[5] * M[7]) - M[1] * (M[3] * M[8] - M[5] * M[6]) +
                           M[2] * (M[3] * M[7] - M[4] * M[6]);
        EXPECT_NEAR(det, 1.0, 1e-14);
        double local[3];
        // Origin, matrix and scale are checked together by carrying P through them, so a change of
        // convention in BStrans1 has to be matched in BSptoldtnw.
        BSptoldtnw(&rc, origin, M, &scale, P.data(), local);
        expect_vec(local, Q, 1e-13, "P lands on Q");
        // The direction D (a world vector) turns onto E.
        const double lD = std::sqrt(dot(D.data(), D.data())), lE = std::sqrt(dot(E.data(), E.data()));
        // D and E have arbitrary lengths and the matrix does not scale, so both are brought to
        // unit length before the comparison.
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(dot(M + 3 * r, D.data()) / lD, E[r] / lE, 1e-14);
    }
}

TEST(RigidMotion, ZeroDirectionGivesMinus13) {
    for (int which = 0; which < 2; ++which) {
        BSdbginit();
        int32_t rc = 0;
        double origin[3] = {9, 9, 9}, M[9], scale = 42;
        // All nine entries start at 9, so the zeros checked below must have been written by the
        // failing call. A failure here clears M and origin and leaves scale alone, whereas
        // BSlldist leaves its outputs untouched; an earlier placement in these arrays is lost.
        for (double& m : M)
            m = 9;
        const V3 P{1, 2, 3}, D{0, 0, 1}, Z{0, 0, 0};
        EXPECT_FALSE(BStrans1(&rc, P.data(), which ? D.data() : Z.data(), P.data(),
                              which ? Z.data() : D.data(), origin, M, &scale));
        EXPECT_EQ(rc, -13);
        for (double m : M)
            EXPECT_EQ(m, 0.0);
        expect_vec(origin, {0, 0, 0}, 0.0, "origin");
        EXPECT_EQ(scale, 42);
        EXPECT_EQ(trace_names().back(), "BStrans1");
    }
}

} // namespace
