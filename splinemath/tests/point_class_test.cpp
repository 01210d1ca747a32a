// Collinearity, planarity and degeneracy tests and the frames built on
// them.
#include "support/owned_curves.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::OwnedCurve;
using splinemath_test::trace_names;
using V3 = std::array<double, 3>;

TEST(Collinear, ThreeAndManyPoints) {
    struct Case {
        std::vector<double> pts;
        BSboolean collinear;
    };
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 0, 2, 0, 0}, TRUE},
        {{0, 0, 0, 1, 0, 0, 0, 1, 0}, FALSE},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, TRUE},                 // coincident
        {{0, 0, 0, 1, 1, 1, 2, 2, 2 + 1e-8, 5, 5, 5}, TRUE}, // within dist_tol
        {{0, 0, 0, 1, 1, 1, 2, 2, 2.1, 5, 5, 5}, FALSE},
    };
    for (const auto& c : cases) {
        int32_t rc = 5;
        const int32_t n = static_cast<int32_t>(c.pts.size() / 3);
        EXPECT_EQ(BScollinmny(&rc, &n, c.pts.data()), c.collinear);
        EXPECT_EQ(rc, 0);
        if (n == 3) {
            EXPECT_EQ(BScollin(&rc, c.pts.data(), c.pts.data() + 3, c.pts.data() + 6), c.collinear);
            EXPECT_EQ(rc, 0);
        }
    }
}

TEST(Planarity, ClassesAndTheirVectors) {
    int32_t rc = 5;
    int16_t planar = 7;
    double normal[3] = {9, 9, 9};
    const double line[] = {0, 0, 0, 1, 0, 0, 3, 0, 0};
    BStst_plan(3, line, nullptr, &planar, normal, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(planar, 0);
    EXPECT_NEAR(std::fabs(normal[0]), 1.0, 1e-15); // the line direction
    EXPECT_NEAR(normal[1], 0.0, 1e-15);

    const double square[] = {0, 0, 2, 1, 0, 2, 1, 1, 2, 0, 1, 2};
    BStst_plan(4, square, nullptr, &planar, normal, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(planar, 1);
    EXPECT_NEAR(std::fabs(normal[2]), 1.0, 1e-15);

    // Weighted poles of a square in the plane x = 1.
    const double wsq[] = {2, 0, 0, 4, 4, 0, 1, 1, 1, 0.5, 0, 0.5};
    const double w[] = {2, 4, 1, 0.5};
    BStst_plan(4, wsq, w, &planar, normal, &rc);
    EXPECT_EQ(planar, 1);
    EXPECT_NEAR(std::fabs(normal[0]), 1.0, 1e-15);

    const double point[] = {1, 2, 3, 1, 2, 3};
    BStst_plan(2, point, nullptr, &planar, normal, &rc);
    EXPECT_EQ(planar, 0);
    EXPECT_EQ((V3{normal[0], normal[1], normal[2]}), (V3{0, 0, 0}));

    int32_t cls = 0;
    const double cube[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    BSptlnplan(4, 0, cube, nullptr, &cls, normal, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(cls, 4);
    BSptlnplan(4, 1, wsq, w, &cls, normal, &rc);
    EXPECT_EQ(cls, 3);
    BSptlnplan(4, 0, wsq, w, &cls, normal, &rc); // the weights ignored: not a plane
    EXPECT_EQ(cls, 4);
}

TEST(Degeneracy, AllPolesAtOnePoint) {
    // Weighted poles (1,2,3), (2,4,6), (0.5,1,1.5) of weights 1, 2, 0.5.
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 1}, {1, 2, 3, 1, 2, 3, 1, 2, 3}, {1, 2, 0.5});
    int32_t rc = 5;
    int16_t degenerate = 7;
    BStstcvdegn(cv.get(), &degenerate, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(degenerate, 1);
    cv->rational = 0; // read as plain poles they are three points on a line
    BStstcvdegn(cv.get(), &degenerate, &rc);
    cv->rational = 1;
    EXPECT_EQ(degenerate, 0);
}

TEST(PointFrames, FromThreePointsAndFromANormal) {
    int32_t rc = 5;
    double M[9];
    const V3 o{0, 0, 0}, x{1, 0, 0}, y{0, 1, 0};
    for (int16_t flag : {1, 0}) {
        EXPECT_TRUE(BSlocalcord(&rc, o.data(), x.data(), y.data(), &flag, M));
        EXPECT_EQ(rc, 0);
        const double want[9] = {1, 0, 0, 0, 1, 0, 0, 0, flag ? 1.0 : -1.0};
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(M[i], want[i]) << i;
        BStrans2(V3{0, 0, 3}.data(), flag, M, &rc);
        EXPECT_EQ(rc, 0);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(M[i], want[i]) << i;
    }
    // A general normal: rows orthonormal, the last along the normal.
    const V3 n{1, -2, 2};
    BStrans2(n.data(), 1, M, &rc);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(M[6 + k], n[k] / 3, 1e-15);
    const double det = M[0] * (M[4] * M[8] - M[5] * M[7]) - M[1] * (M[3] * M[8] - M[5] * M[6]) +
                       M[2] * (M[3] * M[7] - M[4] * M[6]);
    EXPECT_NEAR(det, 1.0, 1e-15);
}

TEST(PointFrames, CollinearPointsOrZeroNormalFail) {
    int32_t rc = 0;
    double M[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
    const int16_t flag = 1;
    EXPECT_FALSE(BSlocalcord(&rc, V3{0, 0, 0}.data(), V3{1, 1, 0}.data(), V3{3, 3, 0}.data(), &flag, M));
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(M[0], 7);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSlocalcord"});
    BSdbginit();
    BStrans2(V3{0, 0, 0}.data(), 1, M, &rc);
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(M[0], 7);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSnorvec", "BSbasisvect", "BStrans2"}));
}

// A curve record over a test's arrays.
struct Arc {
    std::vector<double> poles = std::vector<double>(21), knots = std::vector<double>(10),
                        weights = std::vector<double>(7);
    BScurve cv{};
    Arc() {
        cv.poles = poles.data();
        cv.knots = knots.data();
        cv.weights = weights.data();
    }
};

TEST(CurveTurn, TangentPerpendicularOnCircularArcs) {
    // On a circle about c the tangent is perpendicular to v where the point
    // lies along v from c.
    const V3 c{1, 2, -1}, n{0, 0, 1};
    const double r = 2.0;
    for (double phi_deg : {10.0, 45.0, 80.0, 135.0, 200.0, 300.0}) {
        const double phi = phi_deg * M_PI / 180;
        const V3 v{std::cos(phi), std::sin(phi), 0};
        Arc arc;
        int32_t rc;
        double un[3];
        const V3 start{c[0] + r, c[1], c[2]};
        ASSERT_TRUE(BSprepcircp(&rc, c.data(), start.data(), n.data(), &arc.cv, un, nullptr));
        // Start from the parameter of the point at phi on the circle's three
        // 120-degree spans, off by a little.
        const double u0 = std::min(1.0, phi / (2 * M_PI) + 0.02);
        double u = -1, point[3];
        BSfndcvturn(&arc.cv, v.data(), u0, &u, point, &rc);
        ASSERT_EQ(rc, 0) << phi_deg;
        // The solve stops at a residual of angle_tol (5e-7) on C' . v with
        // |C'| about 4 pi r: the point is right to well below 1e-6.
        EXPECT_NEAR(point[0], c[0] + r * v[0], 1e-6) << phi_deg;
        EXPECT_NEAR(point[1], c[1] + r * v[1], 1e-6) << phi_deg;
        EXPECT_NEAR(point[2], c[2], 1e-15);
        EXPECT_GE(u, 0.0);
        EXPECT_LE(u, 1.0);
    }
    // A quarter arc from (1,0,0) to (0,1,0): symmetric, so the turn for
    // (1,1,0) is at u = 1/2.
    Arc q;
    int32_t rc;
    double un[3];
    ASSERT_TRUE(BSprepcarc(&rc, V3{1, 0, 0}.data(), V3{0, 0, 0}.data(), V3{0, 1, 0}.data(), n.data(), &q.cv,
                           un, nullptr));
    double u = -1, point[3];
    BSfndcvturn(&q.cv, V3{1, 1, 0}.data(), 0.3, &u, point, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_NEAR(u, 0.5, 1e-6);
    EXPECT_NEAR(point[0], std::sqrt(0.5), 1e-6);
    EXPECT_NEAR(point[1], std::sqrt(0.5), 1e-6);
}

TEST(CurveTurn, StartOutsideTheRangeIsRefused) {
    Arc q;
    int32_t rc;
    double un[3];
    ASSERT_TRUE(BSprepcarc(&rc, V3{1, 0, 0}.data(), V3{0, 0, 0}.data(), V3{0, 1, 0}.data(),
                           V3{0, 0, 1}.data(), &q.cv, un, nullptr));
    double u = -1, point[3] = {9, 9, 9};
    BSfndcvturn(&q.cv, V3{1, 1, 0}.data(), 1.5, &u, point, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(u, -1);
    EXPECT_EQ(point[0], 9);
    EXPECT_EQ(trace_names().back(), "BSfndcvturn");
}

TEST(CurveTurn, NoTurnInTheRangeGivesMinus1AndWritesNothing) {
    // x' = 2 + t: the only root, t = -2, lies outside [0, 1], so every
    // Newton step is clamped back to 0 until the 25 iterations are used.
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 0, 0, 2.5, 0, 0});
    int32_t rc = 0;
    double u = -1, point[3] = {9, 9, 9};
    BSfndcvturn(cv.get(), V3{1, 0, 0}.data(), 0.3, &u, point, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(u, -1);
    EXPECT_EQ(point[0], 9);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSfndcvturn"}); // not a solver failure
}

} // namespace
