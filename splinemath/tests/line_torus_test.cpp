// Lines perpendicular and parallel to the axis of whole and partial tori.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>
#include <gp_Torus.hxx>
#include <IntAna_IntLinTorus.hxx>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

namespace {

using V3 = std::array<double, 3>;

// Defaults describe a whole ring torus about the z axis. X points from the centre to the profile
// circle's centre, and Y = X x N is the normal of the profile plane, so a right-handed turn about
// Y carries the outermost point (direction X) towards the top (direction N).
struct Torus {
    V3 P0{0, 0, 0}, N{0, 0, 1};
    double R = 3.0;
    V3 X{1, 0, 0}, Y{0, -1, 0};
    double rho = 1.0;
    V3 V3dir{1, 0, 0};
    int16_t partial = 0;
    V3 V4{1, 0, 0};
    double sweep_axis = 0.0, sweep_profile = 0.0;
};

// The start values -1 and -99 differ from the counts and codes the tests expect, so a result that
// BSxlntorus left unwritten fails the checks.
struct Result {
    int32_t count = -1;
    std::vector<V3> points;
    int32_t rc = -99;
};

Result xlntorus(Torus t, const V3& p0, const V3& p1) {
    // Centre of the profile circle, derived from P0, X and R so that a test which changes R cannot
    // leave it stale; the defaults give (3, 0, 0).
    const V3 P1{t.P0[0] + t.R * t.X[0], t.P0[1] + t.R * t.X[1], t.P0[2] + t.R * t.X[2]};
    std::array<V3, 4> pts{};
    Result res;
    // The hits come back as consecutive xyz triples, and pts offers 12 contiguous doubles for
    // them, because a line meets a torus in at most four points.
    BSxlntorus(p0.data(), p1.data(), t.P0.data(), t.N.data(), t.R, t.X.data(), P1.data(), t.Y.data(), t.rho,
               t.V3dir.data(), t.partial, t.V4.data(), t.sweep_axis, t.sweep_profile, &res.count, pts[0].data(),
               &res.rc);
    // The bound of 4 keeps the copy inside pts whatever count comes back, and the starting count
    // of -1 copies nothing.
    for (int k = 0; k < res.count && k < 4; ++k)
        res.points.push_back(pts[k]);
    return res;
}

// Distance from the z axis, which is the torus axis only while P0 and N keep their defaults, as
// they do in these tests.
double radius(const V3& p) {
    return std::hypot(p[0], p[1]);
}

// Takes a copy, so the case tables stay const; sorting frees the comparisons from the order in
// which hits are returned.
std::vector<double> sorted(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Distances from the axis and heights of the hits, against closed forms
// (1e-9: circle cuts of exact data).
TEST(LineTorus, ClosedFormHitsOfRingAndSpindleTori) {
    struct Case {
        const char* what;
        double R, rho;
        V3 p0, p1;
        std::vector<double> radii, heights;
    };
    // With R = 1 and rho = 2 the axis is 1 from the profile centre, so it is hit at heights
    // +-sqrt(4 - 1). At distance 0.5 from the axis the two profile circles are 0.5 and 1.5 away,
    // giving sqrt(4 - 0.25) and sqrt(4 - 2.25).
    const double s3 = std::sqrt(3.0), s375 = std::sqrt(3.75), s175 = std::sqrt(1.75);
    // The points define an infinite line: the one from (0,0,0) to (1,0,0) still expects hits at
    // radius 4. A tangent hit counts once, so the line raised by rho has two hits and not four.
    const Case cases[] = {
        {"through the hole at the centre height", 3, 1, {-6, 0.5, 0}, {6, 0.5, 0},
         {2, 2, 4, 4}, {0, 0, 0, 0}},
        {"raised by rho", 3, 1, {-6, 0, 1}, {6, 0, 1}, {3, 3}, {1, 1}},
        {"perpendicular with p0 on the axis", 3, 1, {0, 0, 0}, {1, 0, 0}, {2, 2, 4, 4}, {0, 0, 0, 0}},
        {"parallel at R", 3, 1, {3, 0, -5}, {3, 0, 5}, {3, 3}, {-1, 1}},
        {"parallel outside", 3, 1, {4.5, 0, -5}, {4.5, 0, 5}, {}, {}},
        {"axis of a ring torus", 3, 1, {0, 0, -5}, {0, 0, 5}, {}, {}},
        {"axis of a horn torus", 1, 1, {0, 0, -5}, {0, 0, 5}, {0}, {0}},
        {"axis of a spindle torus", 1, 2, {0, 0, -5}, {0, 0, 5}, {0, 0}, {-s3, s3}},
        {"parallel inside a spindle's lemon", 1, 2, {0.5, 0, -5}, {0.5, 0, 5}, {0.5, 0.5, 0.5, 0.5},
         {-s375, -s175, s175, s375}},
    };
    for (const Case& c : cases) {
        Torus t;
        t.R = c.R;
        t.rho = c.rho;
        const Result res = xlntorus(t, c.p0, c.p1);
        ASSERT_EQ(res.rc, 0) << c.what;
        // Must stop the test on a mismatch, since the loop below indexes the expected lists by the
        // number of hits found.
        ASSERT_EQ(res.count, static_cast<int32_t>(c.radii.size())) << c.what;
        std::vector<double> radii, heights;
        for (const V3& p : res.points) {
            radii.push_back(radius(p));
            heights.push_back(p[2]);
        }
        // Radii and heights are sorted separately, so the check does not pair a radius with its
        // height.
        radii = sorted(radii);
        heights = sorted(heights);
        for (size_t k = 0; k < radii.size(); ++k) {
            EXPECT_NEAR(radii[k], sorted(c.radii)[k], 1e-9) << c.what;
            EXPECT_NEAR(heights[k], sorted(c.heights)[k], 1e-9) << c.what;
        }
    }
}

TEST(LineTorus, ObliqueAndDegenerateLinesAreRefused) {
    Torus t;
    // Rises by 1 over a run of 12, so it is neither perpendicular nor parallel to the axis.
    Result res = xlntorus(t, {-6, 0, 0}, {6, 0, 1});
    EXPECT_EQ(res.rc, 48);
    EXPECT_EQ(res.count, 0);
    EXPECT_EQ(splinemath_test::trace_names(), std::vector<std::string>{"BSxlntorus"});
    // Parallel to the axis, so only the 1e-7 spacing of the points can cause the refusal;
    // identical points have a code of their own.
    res = xlntorus(t, {1, 1, 1}, {1, 1, 1 + 1e-7});
    EXPECT_EQ(res.rc, 8);
    res = xlntorus(t, {1, 1, 1}, {1, 1, 1});
    EXPECT_EQ(res.rc, -6);
}

// A quarter torus (axis sweep pi/2) keeps only hits in the first quadrant;
// a half profile arc (the outer half, from the bottom over the outside to
// the top) keeps only hits at least R from the axis.
TEST(LineTorus, PartialTorusDropsHitsOutsideEitherSweep) {
    Torus t;
    t.partial = 1;
    t.sweep_axis = M_PI / 2;
    t.sweep_profile = 2 * M_PI;
    // At y = 0.5 the whole torus is hit at x = +-1.94 and +-3.97; the quarter keeps the two with
    // positive x.
    Result res = xlntorus(t, {-6, 0.5, 0}, {6, 0.5, 0});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 2);
    for (const V3& p : res.points)
        EXPECT_GT(p[0], 0.0);
    t.sweep_axis = 2 * M_PI - 1e-11; // not tested
    // The profile now starts at the bottom, and half a turn about Y passes the outside and ends at
    // V4, the top. Of the four hits the two at radius 2 fall away, while both at radius 4 stay.
    t.V3dir = {0, 0, -1};
    t.V4 = {0, 0, 1};
    t.sweep_profile = M_PI;
    res = xlntorus(t, {-6, 0.5, 0}, {6, 0.5, 0});
    ASSERT_EQ(res.rc, 0);
    ASSERT_EQ(res.count, 2);
    for (const V3& p : res.points)
        EXPECT_NEAR(radius(p), 4.0, 1e-9);
}

// Random whole tori and lines perpendicular or parallel to their axes
// against OpenCASCADE's line/torus intersection. 1e-7: OpenCASCADE solves a
// quartic; lines near tangency are skipped.
TEST(LineTorus, RandomAxisAlignedLinesAgreeWithOpenCascade) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int compared = 0, total = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Torus t;
        // R stays at 1 or more and rho at 0.9 or less, so only ring tori occur here.
        t.R = 2.0 + u(gen);
        t.rho = 0.3 + 0.6 * std::fabs(u(gen));
        const bool perpendicular = trial % 2 == 0;
        V3 p0, p1;
        if (perpendicular) {
            // Heights reach 1.2 rho, so some lines pass above or below the torus and must give no
            // hits.
            const double h = 1.2 * t.rho * u(gen), ang = M_PI * u(gen), off = (t.R + t.rho) * u(gen);
            p0 = {off * std::cos(ang), off * std::sin(ang), h};
            // The step is a unit vector at right angles to the radius through p0, which makes
            // |off| the line's distance from the axis.
            p1 = {p0[0] - std::sin(ang), p0[1] + std::cos(ang), h};
        } else {
            const double d = (t.R + 1.2 * t.rho) * std::fabs(u(gen)), ang = M_PI * u(gen);
            p0 = {d * std::cos(ang), d * std::sin(ang), -3};
            p1 = {p0[0], p0[1], 3};
        }
        const gp_Lin line(gp_Pnt(p0[0], p0[1], p0[2]), gp_Dir(p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]));
        const IntAna_IntLinTorus occ(line, gp_Torus(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1), gp_Dir(1, 0, 0)), t.R,
                                                    t.rho));
        ASSERT_TRUE(occ.IsDone());
        std::vector<V3> truth;
        // OpenCASCADE numbers its points from 1.
        for (int i = 1; i <= occ.NbPoints(); ++i)
            truth.push_back({occ.Value(i).X(), occ.Value(i).Y(), occ.Value(i).Z()});
        // Two hits closer than 1e-3 mean a line near tangency, where rounding may decide whether
        // one or two points are found.
        bool close_pair = false;
        for (size_t i = 0; i < truth.size(); ++i)
            for (size_t j = i + 1; j < truth.size(); ++j)
                close_pair |= std::hypot(std::hypot(truth[i][0] - truth[j][0], truth[i][1] - truth[j][1]),
                                         truth[i][2] - truth[j][2]) < 1e-3;
        if (close_pair) continue;
        const Result res = xlntorus(t, p0, p1);
        ASSERT_EQ(res.rc, 0);
        ASSERT_EQ(res.count, static_cast<int32_t>(truth.size())) << "trial " << trial;
        // The reference points are at least 1e-3 apart, so one hit cannot match two of them within
        // 1e-7; with equal counts the match is one to one.
        for (const V3& q : truth) {
            double best = 1e300;
            for (const V3& p : res.points)
                best = std::min(best, std::hypot(std::hypot(p[0] - q[0], p[1] - q[1]), p[2] - q[2]));
            EXPECT_LT(best, 1e-7) << "trial " << trial;
        }
        ++compared;
        total += res.count;
    }
    // Guards against a run that passes because nearly every trial was skipped or missed the torus.
    EXPECT_GT(compared, 300);
    EXPECT_GT(total, 400);
}

} // namespace
