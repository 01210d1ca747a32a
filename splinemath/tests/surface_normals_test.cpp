// Surface normals against closed-form geometry: a rational sphere of
// revolution (with its collapsed pole rows), cones with the apex as the
// first or the last pole row, a planar patch, creases along knots of full
// multiplicity, and tangents that are parallel at a point or everywhere.
#include "support/random_surface.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using splinemath_test::TestSurface;
using splinemath_test::trace_names;

constexpr double kUntouched = 12345.0;
const double kS = std::sqrt(0.5);

// The full rational circle of order 3 (9 poles, quarter arcs at knots 0 to
// 4) and the half circle from the south to the north pole (5 poles).
const std::vector<double> kCircleKnots = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
const double kCircle[9][3] = {{1, 0, 1},    {1, 1, kS}, {0, 1, 1},   {-1, 1, kS}, {-1, 0, 1},
                              {-1, -1, kS}, {0, -1, 1}, {1, -1, kS}, {1, 0, 1}};
const std::vector<double> kHalfKnots = {0, 0, 0, 1, 1, 2, 2, 2};
const double kHalf[5][3] = {{0, -1, 1}, {1, -1, kS}, {1, 0, 1}, {1, 1, kS}, {0, 1, 1}}; // r, z, w

const double kCentre[3] = {1.0, -2.0, 0.5};
constexpr double kRadius = 3.0;

// u runs anticlockwise about z, v from south to north, so S_u x S_v points
// outwards.
std::unique_ptr<TestSurface> sphere() {
    std::vector<double> p, w;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 9; ++i) {
            p.insert(p.end(), {kCentre[0] + kRadius * kCircle[i][0] * kHalf[j][0],
                               kCentre[1] + kRadius * kCircle[i][1] * kHalf[j][0],
                               kCentre[2] + kRadius * kHalf[j][1]});
            w.push_back(kCircle[i][2] * kHalf[j][2]);
        }
    return std::make_unique<TestSurface>(3, 3, 9, 5, kCircleKnots, kHalfKnots, p, w);
}

// Cone of revolution with its apex at the origin and the base circle of
// radius r at height h; apex_first: the apex is pole row 0 (v = 0), else
// the last row (v = 1).
std::unique_ptr<TestSurface> cone(double r, double h, bool apex_first) {
    std::vector<double> p, w;
    for (int j = 0; j < 2; ++j) {
        const bool apex = (j == 0) == apex_first;
        for (int i = 0; i < 9; ++i) {
            if (apex)
                p.insert(p.end(), {0.0, 0.0, 0.0});
            else
                p.insert(p.end(), {r * kCircle[i][0], r * kCircle[i][1], h});
            w.push_back(kCircle[i][2]);
        }
    }
    return std::make_unique<TestSurface>(3, 2, 9, 2, kCircleKnots, std::vector<double>{0, 0, 1, 1}, p, w);
}

// Bicubic of 7 x 7 poles with triple knots at 1 in u and v and poles
// (i/3, j/3, max(0, i/3 - 1) + max(0, j/3 - 1)): exactly the four planes
// z = 0, x - 1, y - 1 and x + y - 2 on the four quarters of [0, 2]^2.
std::unique_ptr<TestSurface> creased() {
    const std::vector<double> t = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2};
    std::vector<double> p;
    for (int j = 0; j < 7; ++j)
        for (int i = 0; i < 7; ++i)
            p.insert(p.end(), {i / 3.0, j / 3.0, std::max(0.0, i / 3.0 - 1) + std::max(0.0, j / 3.0 - 1)});
    return std::make_unique<TestSurface>(4, 4, 7, 7, t, t, p);
}

// Biquadratic Bezier patch S = (u + v, u^2, v^2): S_u = S_v at (0, 0) only.
std::unique_ptr<TestSurface> touching_tangents() {
    const std::vector<double> t = {0, 0, 0, 1, 1, 1};
    const double sq[3] = {0, 0, 1}; // Bernstein coefficients of x^2
    std::vector<double> p;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            p.insert(p.end(), {i / 2.0 + j / 2.0, sq[i], sq[j]});
    return std::make_unique<TestSurface>(3, 3, 3, 3, t, t, p);
}

// Bilinear S = (u + v, 0, 0): the tangents are parallel everywhere.
std::unique_ptr<TestSurface> flat_line() {
    const std::vector<double> t = {0, 0, 1, 1};
    return std::make_unique<TestSurface>(2, 2, 2, 2, t, t,
                                         std::vector<double>{0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0});
}

std::vector<double> unit(std::vector<double> v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (double& x : v)
        x /= l;
    return v;
}
std::vector<double> cross(const std::vector<double>& a, const std::vector<double>& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const std::vector<double>& a, const std::vector<double>& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void expect_vec(const double* got, const std::vector<double>& want, double tol, const std::string& where) {
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(got[c], want[c], tol) << where << " coordinate " << c;
}

// Normals from the rational sums are exact up to rounding; at the poles the
// end-tangent normal is the axis up to rounding as well. 1e-10 leaves room
// for the quotient rule of the weighted sums.
TEST(SurfaceNormals, SphereNormalIsTheRadiusDirectionEverywhereAndTheAxisAtThePoles) {
    auto s = sphere();
    for (double u : {0.0, 0.3, 1.0, 1.7, 2.0, 3.5, 4.0})
        for (double v : {0.0, 0.4, 1.0, 1.6, 2.0}) {
            int32_t count = 0, rc = 0;
            double point[3], normals[12];
            BSsfevaln(s->sf(), u, v, 0, &count, point, normals, &rc);
            const std::string where = "(" + std::to_string(u) + ", " + std::to_string(v) + ")";
            ASSERT_EQ(rc, 0) << where;
            ASSERT_GE(count, 1) << where;
            const std::vector<double> radial = {(point[0] - kCentre[0]) / kRadius,
                                                (point[1] - kCentre[1]) / kRadius,
                                                (point[2] - kCentre[2]) / kRadius};
            EXPECT_NEAR(dot(radial, radial), 1.0, 1e-12) << where;
            for (int k = 0; k < count; ++k)
                expect_vec(normals + 3 * k, radial, 1e-10, where);
            if (v == 0.0 || v == 2.0) expect_vec(normals, {0, 0, v == 0.0 ? -1.0 : 1.0}, 1e-10, where);
        }
}

TEST(SurfaceNormals, SphereGridNormalsAreTheRadiusDirectionsIncludingThePoles) {
    auto s = sphere();
    const std::vector<double> us = {0.0, 0.5, 1.0, 2.2, 3.9}, vs = {0.0, 0.7, 1.0, 1.5, 2.0};
    std::vector<double> pts(75), nrm(75);
    int32_t rc = 0;
    BSsfarrevn(&rc, s->sf(), 5, us.data(), 5, vs.data(), pts.data(), nrm.data());
    ASSERT_EQ(rc, 0);
    for (int k = 0; k < 25; ++k)
        expect_vec(&nrm[3 * k],
                   {(pts[3 * k] - kCentre[0]) / kRadius, (pts[3 * k + 1] - kCentre[1]) / kRadius,
                    (pts[3 * k + 2] - kCentre[2]) / kRadius},
                   1e-10, "grid point " + std::to_string(k));
}

// At the apex S_u vanishes. The repaired S_u points along the parallel
// circle (e_phi), so the repaired normal is e_phi x (the generator from the
// apex side); a steep cone keeps it, since the end-tangent normal of the
// u-interval is far from it. A flat cone's end-tangent normal is within
// 0.999 of it and wins, oriented to the side of the repaired one.
TEST(SurfaceNormals, ConeApexNormalFollowsTheRepairedTangentsOrTheEndTangents) {
    struct Case {
        double h;
        bool apex_first;
    };
    for (const Case& c : {Case{1.0, true}, Case{1.0, false}, Case{0.01, true}, Case{0.01, false}}) {
        auto s = cone(1.0, c.h, c.apex_first);
        const double v_apex = c.apex_first ? 0.0 : 1.0;
        for (double u : {0.5, 2.5}) {
            double base[3];
            int32_t rc = 0;
            BSsfeval(s->sf(), u, 1.0 - v_apex, 0, base, &rc);
            const double ang = std::atan2(base[1], base[0]);
            const std::vector<double> e_phi = {-std::sin(ang), std::cos(ang), 0.0};
            // S_v at the apex: towards the base when the apex comes first.
            const double sv = c.apex_first ? 1.0 : -1.0;
            const std::vector<double> gen = {sv * base[0], sv * base[1], sv * base[2]};
            const std::vector<double> repaired = unit(cross(e_phi, gen));
            // Ends of the u-interval: quarter-circle knots.
            const double a0 = std::floor(u) * M_PI / 2, a1 = a0 + M_PI / 2;
            const std::vector<double> x = {sv * std::cos(a0), sv * std::sin(a0), sv * c.h},
                                      y = {sv * std::cos(a1), sv * std::sin(a1), sv * c.h};
            std::vector<double> ends = unit(cross(unit(x), unit(y)));
            const double d = dot(ends, repaired);
            if (d < 0) ends = {-ends[0], -ends[1], -ends[2]};
            const std::vector<double>& want = std::fabs(d) < 0.999 ? repaired : ends;
            EXPECT_EQ(std::fabs(d) < 0.999, c.h == 1.0) << "the case tests the rule it means to";

            int32_t count = 0;
            double point[3], normals[12];
            BSsfevaln(s->sf(), u, v_apex, 1, &count, point, normals, &rc);
            const std::string where = "h " + std::to_string(c.h) +
                                      (c.apex_first ? " apex first" : " apex last") + " u " +
                                      std::to_string(u);
            ASSERT_EQ(rc, 0) << where;
            ASSERT_EQ(count, 1);
            expect_vec(point, {0, 0, 0}, 1e-15, where);
            // Every ingredient is exact up to rounding of the rational sums.
            expect_vec(normals, want, 1e-12, where);
        }
    }
}

TEST(SurfaceNormals, RepairedDerivativeHasLengthBasisTolAlongTheIsoCurveInside) {
    for (bool apex_first : {true, false}) {
        auto s = cone(1.0, 1.0, apex_first);
        const double v = apex_first ? 0.0 : 1.0;
        double plain[9], out[9], base[3];
        int32_t rc = 0;
        BSsfeval1(s->sf(), 0.5, v, 2, 1, plain, &rc);
        ASSERT_EQ(rc, 0);
        BSsfeval1nz(s->sf(), 0.5, v, 2, 1, out, &rc);
        ASSERT_EQ(rc, 0);
        BSsfeval(s->sf(), 0.5, 0.5, 0, base, &rc);
        const double ang = std::atan2(base[1], base[0]);
        expect_vec(out + 3, {-std::sin(ang) * 1e-6, std::cos(ang) * 1e-6, 0.0}, 1e-18, "S_u");
        for (int k : {0, 1, 2, 6, 7, 8})
            EXPECT_EQ(out[k], plain[k]) << k;
    }
    // A surface that does not move with u at all cannot be repaired.
    const std::vector<double> t = {0, 0, 1, 1};
    TestSurface still(2, 2, 2, 2, t, t, {0, 0, 0, 0, 0, 0, 1, 2, 3, 1, 2, 3});
    BSdbginit();
    double out[9];
    int32_t rc = 0;
    BSsfeval1nz(still.sf(), 0.5, 0.5, 1, 1, out, &rc);
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSsfeval1nz"});
    // Its normal fails with the repair, one trace entry a level.
    BSdbginit();
    int32_t count = 5;
    double point[3], normals[12];
    BSsfevaln(still.sf(), 0.5, 0.5, 0, &count, point, normals, &rc);
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSsfeval1nz", "BSsfevaln"}));
}

TEST(SurfaceNormals, PlanarSurfaceHasOneNormalForEverySideAndEveryGridPoint) {
    const std::vector<double> t = {0, 0, 0, 0, 1, 2, 2, 2, 2};
    std::vector<double> p;
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i) {
            const double x = i + 0.1 * std::sin(3.0 * i + j), y = j + 0.1 * std::cos(i - 2.0 * j);
            p.insert(p.end(), {x, y, 0.3 * x + 0.2 * y + 1.0});
        }
    TestSurface s(4, 4, 5, 5, t, t, p);
    s.sf()->planar = TRUE;
    const std::vector<double> plane = unit({-0.3, -0.2, 1.0});
    for (double u : {0.0, 0.6, 1.0, 2.0})
        for (double v : {0.0, 1.0, 1.3, 2.0})
            for (int side = 0; side <= 4; ++side) {
                int32_t count = 0, rc = 0;
                double point[3], normals[12], want[3];
                BSsfevaln(s.sf(), u, v, side, &count, point, normals, &rc);
                ASSERT_EQ(rc, 0);
                EXPECT_EQ(count, 1);
                // Poles in one plane: the normal is the plane's up to
                // rounding; the point is the surface's at (u, v) itself.
                expect_vec(normals, plane, 1e-12, "side " + std::to_string(side));
                BSsfeval(s.sf(), u, v, 0, want, &rc);
                expect_vec(point, {want[0], want[1], want[2]}, 1e-13, "point");
            }
    const double us[3] = {0.0, 0.5, 2.0}, vs[2] = {0.0, 1.5};
    double pts[18], nrm[18], ref[18];
    int32_t rc = 0;
    BSsfarrevn(&rc, s.sf(), 3, us, 2, vs, pts, nrm);
    ASSERT_EQ(rc, 0);
    BSsfarrev0(&rc, s.sf(), 3, us, 2, vs, ref);
    for (int k = 0; k < 6; ++k) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(nrm[3 * k + c], nrm[c]);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(pts[3 * k + c], ref[3 * k + c]);
    }
    expect_vec(nrm, plane, 1e-12, "grid");
}

TEST(SurfaceNormals, CreasesGiveTheOneSidedNormalsOfEachSide) {
    auto s = creased();
    const std::vector<double> ll = unit({0, 0, 1}), hl = unit({-1, 0, 1}), lh = unit({0, -1, 1}),
                              hh = unit({-1, -1, 1});
    struct Case {
        double u, v;
        int side;
        std::vector<std::vector<double>> want;
    };
    const Case cases[] = {
        {0.5, 0.5, 0, {ll}},
        {1.5, 1.5, 0, {hh}},
        {1.0, 0.5, 0, {ll, hl}},
        {0.5, 1.0, 0, {ll, lh}},
        {1.0, 1.0, 0, {ll, hl, lh, hh}},
        {1.0, 1.0, 1, {ll}},
        {1.0, 1.0, 2, {hl}},
        {1.0, 1.0, 3, {lh}},
        {1.0, 1.0, 4, {hh}},
        {2.5, 0.5, 1, {hl}}, // beyond the end: the last span, extended
    };
    for (const Case& c : cases) {
        int32_t count = 0, rc = 0;
        double point[3], normals[12];
        BSsfevaln(s->sf(), c.u, c.v, c.side, &count, point, normals, &rc);
        const std::string where =
            "(" + std::to_string(c.u) + ", " + std::to_string(c.v) + ") side " + std::to_string(c.side);
        ASSERT_EQ(rc, 0) << where;
        ASSERT_EQ(count, static_cast<int32_t>(c.want.size())) << where;
        // Exactly planar pieces: rounding only.
        for (int k = 0; k < count; ++k)
            expect_vec(normals + 3 * k, c.want[k], 1e-13, where);
    }
}

TEST(SurfaceNormals, ParallelTangentsAreSeparatedByTheFirstDiagonalStep) {
    auto s = touching_tangents();
    int32_t count = 0, rc = 0;
    double point[3], normals[12];
    BSsfevaln(s->sf(), 0.0, 0.0, 0, &count, point, normals, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(count, 1);
    // S_u x S_v at (d, d), d = 0.001 of the first intervals: (4d^2, -2d, -2d).
    const double d = 0.001;
    expect_vec(normals, unit({4 * d * d, -2 * d, -2 * d}), 1e-12, "normal");
}

TEST(SurfaceNormals, TangentsParallelEverywhereFailAndStopTheGrid) {
    auto s = flat_line();
    BSdbginit();
    int32_t count = 7, rc = 0;
    double point[3], normals[12];
    BSsfevaln(s->sf(), 0.5, 0.5, 0, &count, point, normals, &rc);
    EXPECT_EQ(rc, -15);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(trace_names().back(), "BSsfevaln");

    const double us[2] = {0.2, 0.8}, vs[2] = {0.1, 0.9};
    std::vector<double> pts(12), nrm(12, kUntouched);
    BSsfarrevn(&rc, s->sf(), 2, us, 2, vs, pts.data(), nrm.data());
    EXPECT_EQ(rc, -15);
    for (int k = 3; k < 12; ++k)
        EXPECT_EQ(nrm[k], kUntouched) << "normal after the failing point";
}

TEST(SurfaceNormals, RefusesASideOutsideZeroToFour) {
    auto s = creased();
    for (int side : {-1, 5}) {
        int32_t count = 9, rc = 0;
        double point[3] = {kUntouched, kUntouched, kUntouched}, normals[12];
        BSsfevaln(s->sf(), 0.5, 0.5, side, &count, point, normals, &rc);
        EXPECT_EQ(rc, -2);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(point[0], kUntouched);
    }
    s->sf()->planar = TRUE;
    int32_t count = 9, rc = 0;
    double point[3], normals[12];
    BSsfevaln(s->sf(), 0.5, 0.5, 7, &count, point, normals, &rc);
    EXPECT_EQ(rc, -2);
}

TEST(SurfaceNormals, EndTangentNormalIsUndeterminedWhenBothDerivativesVanish) {
    auto s = creased();
    BSboolean undetermined = 0;
    double normal[3] = {kUntouched, kUntouched, kUntouched};
    int32_t rc = 0;
    BSsffndnor(s->sf(), 0.0, 0.0, 0.5, 0.5, 3, 3, 1e-5, 5e-7, &undetermined, normal, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(undetermined, TRUE);
    EXPECT_EQ(normal[0], kUntouched);
}

} // namespace
