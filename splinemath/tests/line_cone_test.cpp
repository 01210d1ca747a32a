// Lines against infinite, bounded and partial cones.
#include "support/sisl_intersections.h"
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

// OpenCASCADE's quadric header needs the gp types declared first.
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <IntAna_IntConicQuad.hxx>
#include <IntAna_Quadric.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using V3 = std::array<double, 3>;

double dist(const V3& a, const V3& b) {
    return std::hypot(std::hypot(a[0] - b[0], a[1] - b[1]), a[2] - b[2]);
}

// Base radius 2 at z = 0, top radius 1 at z = 2, apex at z = 4.
struct Cone {
    V3 P0{0, 0, 0}, P1{0, 0, 2}, P4{0, 0, 4}, X{1, 0, 0}, Y{0, 1, 0};
    double r0 = 2, r1 = 1, alpha = std::atan(0.5), sweep = 0;
    int16_t apex = 0, bounded = 0, partial = 0;
};

struct Result {
    int32_t count = -1;
    std::array<V3, 2> points{};
    int32_t rc = -99;
};

Result xlncone(const Cone& k, const V3& p0, V3 dir) {
    const double l = std::hypot(std::hypot(dir[0], dir[1]), dir[2]);
    for (double& c : dir)
        c /= l;
    Result res;
    BSxlncone(k.P0.data(), k.P1.data(), k.P4.data(), k.X.data(), k.Y.data(), 0, k.r0, k.r1, k.alpha, k.sweep,
              k.apex, k.bounded, k.partial, p0.data(), dir.data(), &res.count, res.points[0].data(), &res.rc);
    return res;
}

// On the cone's surface: radius (4 - z) / 2 (1e-9: closed-form data).
double off_cone(const V3& p) {
    return std::hypot(p[0], p[1]) - std::fabs(4 - p[2]) / 2;
}

TEST(LineCone, ClosedFormCases) {
    Cone k;
    // Along the axis: the apex; a bounded cone without its apex: -12.
    Result res = xlncone(k, {0, 0, -1}, {0, 0, 1});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 1);
    EXPECT_LT(dist(res.points[0], k.P4), 1e-12);
    k.bounded = 1;
    res = xlncone(k, {0, 0, -1}, {0, 0, 1});
    EXPECT_EQ(res.rc, BSNOPOINT);
    // Parallel to the axis at 1.5: z = 1 and, on the other nappe, z = 7.
    k.bounded = 0;
    res = xlncone(k, {1.5, 0, -3}, {0, 0, 1});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 2);
    EXPECT_LT(dist(res.points[0], {1.5, 0, 1}), 1e-9);
    EXPECT_LT(dist(res.points[1], {1.5, 0, 7}), 1e-9);
    k.bounded = 1;
    res = xlncone(k, {1.5, 0, -3}, {0, 0, 1});
    ASSERT_EQ(res.count, 1);
    EXPECT_LT(dist(res.points[0], {1.5, 0, 1}), 1e-9);
    // Along a generator: 46 with the generator's ends on both circles.
    res = xlncone(k, {0, 2, 0}, {0, -2, 4});
    EXPECT_EQ(res.rc, 46);
    ASSERT_EQ(res.count, 2);
    EXPECT_LT(dist(res.points[0], {0, 2, 0}), 1e-9);
    EXPECT_LT(dist(res.points[1], {0, 1, 2}), 1e-9);
    // Through the apex, steeper than the half-angle: the apex alone.
    k.bounded = 0;
    res = xlncone(k, {-1, 0, 3.9}, {1, 0, 0.1});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 1);
    EXPECT_LT(dist(res.points[0], k.P4), 1e-9);
    // Parallel to a generator, offset: one hit after secant steps.
    res = xlncone(k, {0, 2.5, 0}, {0, -2, 4});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 1);
    EXPECT_LT(dist(res.points[0], {0, 0.25, 4.5}), 1e-6);
    // In a tangent plane, parallel to the generator: it never meets the cone.
    res = xlncone(k, {0.5, 2, 0}, {0, -2, 4});
    EXPECT_EQ(res.rc, 4);
    EXPECT_EQ(res.count, 0);
    // A general crossing of the frustum.
    k.bounded = 1;
    res = xlncone(k, {-3, 0.2, 1}, {1, 0, 0});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 2);
    for (const V3& p : res.points)
        EXPECT_LT(std::fabs(off_cone(p)), 1e-9);
    // Above the top circle of the bounded cone: -12.
    res = xlncone(k, {-3, 0.2, 3}, {1, 0, 0});
    EXPECT_EQ(res.rc, BSNOPOINT);
    EXPECT_EQ(res.count, 0);
}

// Equal radii have no apex and a half-angle of 0: refused, not divided by.
TEST(LineCone, EqualRadiiAreRefused) {
    Cone k;
    k.r1 = 2.0 + 1e-7;
    k.alpha = 0.0;
    const Result res = xlncone(k, {-3, 0.2, 1}, {1, 0, 0});
    EXPECT_EQ(res.rc, BSINARG);
    EXPECT_EQ(res.count, -1);
    EXPECT_EQ(splinemath_test::trace_names(), std::vector<std::string>{"BSxlncone"});
}

// A quarter cone keeps only the crossing in its sweep.
TEST(LineCone, PartialConeDropsHitsOutsideItsSweep) {
    Cone k;
    k.bounded = 1;
    k.partial = 1;
    k.sweep = M_PI / 2;
    const Result res = xlncone(k, {-3, 0.5, 1}, {1, 0, 0});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 1);
    EXPECT_GT(res.points[0][0], 0.0);
    EXPECT_LT(std::fabs(off_cone(res.points[0])), 1e-9);
}

// Whether a point on the double cone lies on k, by height and sweep.
bool in_bounds(const Cone& k, const V3& q) {
    if (!k.bounded) return true;
    if (q[2] < k.P0[2] || q[2] > k.P1[2]) return false;
    double theta = std::atan2(q[1], q[0]);
    if (theta < 0) theta += 2 * M_PI;
    return !(k.partial && theta > k.sweep);
}

// How many of the points a have none of b within tol.
int unmatched(const std::vector<V3>& a, const std::vector<V3>& b, double tol) {
    return static_cast<int>(std::count_if(a.begin(), a.end(), [&](const V3& p) {
        return std::none_of(b.begin(), b.end(), [&](const V3& q) { return dist(p, q) < tol; });
    }));
}

// Random oblique lines against infinite, bounded and partial cones: the
// double cone of OpenCASCADE's line/quadric intersection (1e-8: both closed
// forms) and SISL's curve/cone intersection on the line as a segment of
// half-length kReach (1e-6: SISL iterates to its own resolution), both
// filtered by our bounds. Skipped: near-tangent lines, hits within 1e-4 of
// an end circle or edge generator (the tolerance decides there) and hits
// beyond the segment.
TEST(LineCone, RandomLinesAgreeWithOpenCascadeAndSisl) {
    std::mt19937 gen(9);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    constexpr double kReach = 100.0;
    // Radius 2 at the origin, growing away from the apex (along -z).
    const gp_Cone occ_cone(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, -1), gp_Dir(1, 0, 0)), Cone{}.alpha, Cone{}.r0);
    int compared = 0, hits = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Cone k;
        k.bounded = trial % 3 != 0;
        k.partial = trial % 3 == 2;
        k.sweep = 0.5 + 2.5 * std::fabs(u(gen));
        const V3 p0{3 * u(gen), 3 * u(gen), 4 * u(gen)};
        const V3 dir{u(gen), u(gen), u(gen)};
        const double l = std::hypot(std::hypot(dir[0], dir[1]), dir[2]);
        const V3 ud{dir[0] / l, dir[1] / l, dir[2] / l};
        IntAna_IntConicQuad occ(gp_Lin(gp_Pnt(p0[0], p0[1], p0[2]), gp_Dir(dir[0], dir[1], dir[2])),
                                IntAna_Quadric(occ_cone));
        if (!occ.IsDone() || occ.IsInQuadric() || occ.IsParallel()) continue;
        std::vector<V3> all, truth;
        bool near_edge = false;
        for (int i = 1; i <= occ.NbPoints(); ++i) {
            const V3 q{occ.Point(i).X(), occ.Point(i).Y(), occ.Point(i).Z()};
            all.push_back(q);
            if (in_bounds(k, q)) truth.push_back(q);
            double theta = std::atan2(q[1], q[0]);
            if (theta < 0) theta += 2 * M_PI;
            near_edge |= std::fabs(occ.ParamOnConic(i)) > 0.9 * kReach ||
                         (k.bounded && (std::fabs(q[2]) < 1e-4 || std::fabs(q[2] - k.P1[2]) < 1e-4)) ||
                         (k.partial && (theta < 1e-4 || std::fabs(theta - k.sweep) < 1e-4 || 2 * M_PI - theta < 1e-4));
        }
        if (near_edge || (all.size() == 2 && dist(all[0], all[1]) < 1e-3)) continue;
        const Result res = xlncone(k, p0, dir);
        const V3 base_point{k.r0, 0, 0};
        const auto found =
            splinemath_test::sisl_line_cone(p0.data(), ud.data(), kReach, k.P4.data(), k.P0.data(), base_point.data());
        EXPECT_GE(found.stat, 0);
        EXPECT_EQ(found.stretches, 0);
        std::vector<V3> sisl;
        for (const auto& q : found.points)
            if (in_bounds(k, q)) sisl.push_back(q);
        const struct {
            const char* name;
            const std::vector<V3>& hits;
            double tol;
        } oracles[] = {{"OpenCASCADE", truth, 1e-8}, {"SISL", sisl, 1e-6}};
        for (const auto& o : oracles) {
            if (o.hits.empty()) {
                EXPECT_EQ(res.rc, BSNOPOINT) << o.name << " trial " << trial;
                continue;
            }
            ASSERT_EQ(res.rc, 0) << o.name << " trial " << trial;
            ASSERT_EQ(res.count, static_cast<int32_t>(o.hits.size())) << o.name << " trial " << trial;
            const std::vector<V3> ours(res.points.begin(), res.points.begin() + res.count);
            EXPECT_EQ(unmatched(o.hits, ours, o.tol), 0) << o.name << " trial " << trial;
            EXPECT_EQ(unmatched(ours, o.hits, o.tol), 0) << o.name << " trial " << trial;
        }
        ++compared;
        hits += static_cast<int>(truth.size());
    }
    EXPECT_GT(compared, 200);
    EXPECT_GT(hits, 200);
}

} // namespace
