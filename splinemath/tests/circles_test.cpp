// Full circles and arcs through three points: the pole table in closed
// form, samples on the circle, and the arcs of OpenCASCADE's
// GC_MakeArcOfCircle for the same three points.
#include "support/conic_checks.h"
#include "support/construct_curves.h"
#include "support/curve_snapshot.h"
#include "support/trace.h"

#include <GC_MakeArcOfCircle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <random>
#include <vector>

using namespace splinemath_test;

namespace {

// Samples lie at the radius from the centre to rounding: 1e-12 relative.
constexpr double kOnCircle = 1e-12;

double worst_radius_error(const BScurve* cv, const P3& c, double r) {
    double m = 0.0;
    for (const P3& p : samples(cv, 301))
        m = std::max(m, std::fabs(norm(sub(p, c)) - r) / r);
    return m;
}

// The centre of the circle through three points, in long double so that
// nearly collinear triples keep it to well inside kOnCircle.
P3 circumcentre(const double* p0, const double* p1, const double* p2) {
    using L = long double;
    L a[3], b[3];
    for (int k = 0; k < 3; ++k)
        a[k] = static_cast<L>(p0[k]) - p2[k], b[k] = static_cast<L>(p1[k]) - p2[k];
    const L n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const L aa = a[0] * a[0] + a[1] * a[1] + a[2] * a[2], bb = b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
    const L nn = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
    const L t[3] = {aa * b[0] - bb * a[0], aa * b[1] - bb * a[1], aa * b[2] - bb * a[2]};
    const L c[3] = {t[1] * n[2] - t[2] * n[1], t[2] * n[0] - t[0] * n[2], t[0] * n[1] - t[1] * n[0]};
    P3 out;
    for (int k = 0; k < 3; ++k)
        out[k] = static_cast<double>(c[k] / (2 * nn) + p2[k]);
    return out;
}

TEST(FullCircle, XyCircleHasTheTabledPolesAndRunsCounterClockwise) {
    ResultRoom out(3, 7, true);
    const double r = 2.0, c[3] = {1, 1, 0}, s3 = std::sqrt(3.0);
    int32_t rc = -1;
    ASSERT_TRUE(BScirrdcr(&rc, &r, c, out.get()));
    ASSERT_EQ(rc, 0);
    const BScurve* cv = out.get();
    EXPECT_EQ(cv->order, 3);
    EXPECT_EQ(cv->num_poles, 7);
    EXPECT_EQ(cv->num_knots, 10);
    EXPECT_EQ(cv->rational, 1);
    EXPECT_EQ(cv->periodic, 0);
    EXPECT_EQ(cv->non_uniform, 1);
    EXPECT_EQ(cv->planar, 1);
    EXPECT_EQ(cv->phy_closed, 1);
    EXPECT_EQ(cv->num_boundaries, 0);
    const double stored[7][3] = {
        {3, 1, 0},      {0.5 * 3, 0.5 * (1 + 2 * s3), 0}, {0, 1 + s3, 0}, {0.5 * -3, 0.5 * 1, 0},
        {0, 1 - s3, 0}, {0.5 * 3, 0.5 * (1 - 2 * s3), 0}, {3, 1, 0}};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(cv->weights[i], i % 2 ? 0.5 : 1.0);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(cv->poles[3 * i + k], stored[i][k], 1e-15) << i;
    }
    const double knots[10] = {0, 0, 0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3, 1, 1, 1};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(cv->knots[i], knots[i]);
    const P3 sixth = eval(cv, 1.0 / 6);
    EXPECT_NEAR(sixth[0], 2.0, 1e-14);
    EXPECT_NEAR(sixth[1], 1.0 + s3, 1e-14);
    EXPECT_LT(worst_radius_error(cv, {1, 1, 0}, 2.0), kOnCircle);
}

// Random centres, radii and normals: the poles of the table on the basis
// of BSbasisvect, the unit normal in axis, kind 9, every sample on the
// circle.
TEST(FullCircle, AnyPlaneFollowsTheBasisOfItsNormal) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> x(-10, 10), rad(0.01, 50);
    for (int trial = 0; trial < 40; ++trial) {
        const double c[3] = {x(rng), x(rng), x(rng)}, r = rad(rng);
        double nrm[3] = {x(rng), x(rng), x(rng)};
        if (trial == 0) nrm[0] = nrm[1] = 0.0, nrm[2] = -3.0; // an axis normal
        ResultRoom out(3, 7, true);
        double axis[3] = {0, 0, 0}, n[3], U[3], V[3];
        int32_t kind = 0, rc = -1;
        ASSERT_TRUE(BSprepcirc(&rc, c, &r, nrm, out.get(), axis, &kind));
        EXPECT_EQ(kind, 9);
        BSbasisvect(&rc, nrm, n, U, V);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(axis[k], n[k]);
        const double s3 = std::sqrt(3.0), h = 0.5 * s3;
        const double fu[7] = {1, 1, -0.5, -2, -0.5, 1, 1}, fv[7] = {0, s3, h, 0, -h, -s3, 0};
        for (int i = 0; i < 7; ++i) {
            const P3 p = cart_pole(out.get(), i);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(p[k], c[k] + r * (fu[i] * U[k] + fv[i] * V[k]), 1e-13 * (r + 10)) << trial;
        }
        // Counter-clockwise about n: the tangent at the start is +V.
        double d[6];
        BScveval(out.get(), 0.0, 1, d, &rc);
        EXPECT_GT(dot(unit(at(d + 3)), at(V)), 1.0 - 1e-12);
        EXPECT_LT(worst_radius_error(out.get(), at(c), r), kOnCircle) << trial;
    }
}

// Refused calls change nothing in the record (a missing array used to be
// found only after the header was written), and BScirrdcr refuses a radius
// of 0 or below before BSprepcirc runs.
TEST(FullCircle, RefusedCallsLeaveTheRecordAsItWas) {
    const double c[3] = {0, 0, 0}, up[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
    struct Case {
        const char* what;
        double r;
        const double* normal;
        bool drop_weights;
        int32_t rc;
    } cases[] = {{"radius at dist_tol", 5e-7, up, false, -2},
                 {"zero normal", 1.0, zero, false, -6},
                 {"no weights", 1.0, up, true, 3}};
    for (const Case& t : cases) {
        OwnedCurve cv(3, {0, 0, 0, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 0.5, 1});
        double* w = cv->weights;
        if (t.drop_weights) cv->weights = nullptr, cv->rational = 0;
        const CurveSnapshot before(cv.get());
        double axis[3] = {7, 7, 7};
        int32_t kind = 77, rc = 0;
        EXPECT_FALSE(BSprepcirc(&rc, c, &t.r, t.normal, cv.get(), axis, &kind)) << t.what;
        EXPECT_EQ(rc, t.rc) << t.what;
        before.expect_same(cv.get());
        EXPECT_EQ(axis[0], 7.0);
        EXPECT_EQ(kind, 77);
        cv->weights = w, cv->rational = 1;
    }
    for (double r : {0.0, -1.0}) {
        ResultRoom out(3, 7, true);
        BSdbginit();
        int32_t rc = 0;
        EXPECT_FALSE(BScirrdcr(&rc, &r, c, out.get()));
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BScirrdcr"});
    }
    const double small = 5e-7;
    ResultRoom out(3, 7, true);
    BSdbginit();
    int32_t rc = 0;
    EXPECT_FALSE(BScirrdcr(&rc, &small, c, out.get()));
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSprepcirc", "BScirrdcr"}));
}

TEST(ArcThroughThreePoints, HalfCircleAboutTheOrigin) {
    const double p0[3] = {1, 0, 0}, p1[3] = {0, 1, 0}, p2[3] = {-1, 0, 0};
    ResultRoom out(3, 7, true);
    int32_t rc = -1;
    ASSERT_TRUE(BSarc3pts(&rc, p0, p1, p2, out.get()));
    const BScurve* cv = out.get();
    EXPECT_EQ(cv->num_poles, 5);
    EXPECT_EQ(cart_pole(cv, 0), at(p0));
    EXPECT_EQ(cart_pole(cv, 4), at(p2));
    EXPECT_LT(worst_radius_error(cv, {0, 0, 0}, 1.0), kOnCircle);
    // Counter-clockwise about +z: through (0, 1, 0), not (0, -1, 0).
    const P3 mid = eval(cv, 0.5);
    EXPECT_NEAR(mid[1], 1.0, 1e-14);
}

// Random triples in space against GC_MakeArcOfCircle: the same point set
// (each curve's samples on the other, to the closest-point accuracy of the
// comparison, 1e-10 for coordinates up to 10), both ends exactly the given
// points, every sample on the circle through them.
TEST(ArcThroughThreePoints, RandomTriplesGiveOpenCascadesArc) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> x(-10, 10);
    for (int trial = 0; trial < 30; ++trial) {
        const double p0[3] = {x(rng), x(rng), x(rng)}, p1[3] = {x(rng), x(rng), x(rng)},
                     p2[3] = {x(rng), x(rng), x(rng)};
        ResultRoom out(3, 7, true);
        int32_t rc = -1;
        ASSERT_TRUE(BSarc3pts(&rc, p0, p1, p2, out.get())) << trial;
        const BScurve* cv = out.get();
        EXPECT_EQ(cart_pole(cv, 0), at(p0));
        EXPECT_EQ(cart_pole(cv, cv->num_poles - 1), at(p2));
        const P3 c = circumcentre(p0, p1, p2);
        EXPECT_LT(worst_radius_error(cv, c, dist(at(p0), c)), kOnCircle) << trial;
        GC_MakeArcOfCircle mk(gp_Pnt(p0[0], p0[1], p0[2]), gp_Pnt(p1[0], p1[1], p1[2]),
                              gp_Pnt(p2[0], p2[1], p2[2]));
        ASSERT_TRUE(mk.IsDone());
        Handle(Geom_TrimmedCurve) arc = mk.Value();
        OwnedCurve theirs = from_occt(arc);
        EXPECT_LT(deviation(cv, theirs.get()), 1e-10) << trial;
        EXPECT_LT(deviation(theirs.get(), cv), 1e-10) << trial;
    }
}

TEST(ArcThroughThreePoints, CollinearPointsAreRefusedUntouched) {
    OwnedCurve cv(3, {0, 0, 0, 1, 1, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {1, 0.5, 1});
    const CurveSnapshot before(cv.get());
    const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1}, c[3] = {3, 3, 3};
    for (const double* mid : {b, a}) {
        int32_t rc = 0;
        EXPECT_FALSE(BSarc3pts(&rc, a, mid, c, cv.get()));
        EXPECT_EQ(rc, -7);
        before.expect_same(cv.get());
    }
}

} // namespace
