// Segments against bilinear quadrilaterals and triangles.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <random>

namespace {

using V3 = std::array<double, 3>;

// The corners are stored row by row, not around the outline: q[1] is a = 1, b = 0, q[2] is a = 0,
// b = 1 and q[3] is a = b = 1. Passing them in cyclic order would fold the patch over itself.
V3 lerp_quad(const std::array<V3, 4>& q, double a, double b) {
    V3 out{};
    for (int i = 0; i < 3; ++i)
        out[i] = (1 - a) * (1 - b) * q[0][i] + a * (1 - b) * q[1][i] + (1 - a) * b * q[2][i] + a * b * q[3][i];
    return out;
}

V3 tri_point(const V3& A, const V3& B0, const V3& B1, double p, double q) {
    V3 out{};
    for (int i = 0; i < 3; ++i)
        out[i] = A[i] + p * (B0[i] - A[i]) + p * q * (B1[i] - B0[i]);
    return out;
}

double dist(const V3& a, const V3& b) {
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// The starting count of -1 and parameters of -9 lie outside the valid results, so an output the
// call leaves unwritten fails the checks instead of passing by chance.
struct Hit {
    int32_t count = -1;
    V3 point{};
    double a = -9, b = -9, s = -9;
    int16_t clamped = -1;
    int32_t rc = -99;
};

// Packs the corners in q's order, three doubles each, and the segment as L0 then L1. Each call
// starts from a fresh Hit, so nothing carries over from the call before.
Hit quadln(const std::array<V3, 4>& q, const V3& L0, const V3& L1, double T = 1e-6) {
    double quad[12], seg[6];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            quad[3 * k + i] = q[k][i];
    for (int i = 0; i < 3; ++i) {
        seg[i] = L0[i];
        seg[3 + i] = L1[i];
    }
    Hit h;
    BSquadln(quad, seg, T, &h.count, h.point.data(), &h.a, &h.b, &h.s, &h.clamped, &h.rc);
    return h;
}

V3 seg_at(const V3& L0, const V3& L1, double s) {
    return {L0[0] + s * (L1[0] - L0[0]), L0[1] + s * (L1[1] - L0[1]), L0[2] + s * (L1[2] - L0[2])};
}

// Random twisted patches over a unit square, crossed by steep segments
// through a known interior point: the one hit comes back with a patch point
// and a segment point that agree (1e-9: the closed form loses only a few
// digits on such well-conditioned crossings).
TEST(LinePatch, RandomSegmentsThroughTwistedPatchesHitTheirCrossing) {
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(-0.3, 0.3), in(0.05, 0.95), scale(0.5, 20.0);
    for (int trial = 0; trial < 500; ++trial) {
        const double sc = scale(gen);
        std::array<V3, 4> q{{{0, 0, 0}, {sc, 0, 0}, {0, sc, 0}, {sc, sc, 0}}};
        // Each coordinate moves by at most 0.3 of the patch size, so corners that differ by sc in
        // x or y stay at least 0.4 sc apart there.
        for (auto& p : q)
            for (double& c : p)
                c += sc * u(gen);
        const double a = in(gen), b = in(gen), s0 = in(gen);
        const V3 P = lerp_quad(q, a, b);
        // The z part is 0.7 to 1.3 sc against at most 0.3 sc in x and y, which keeps the segment
        // steep to the patch.
        const V3 D{sc * u(gen), sc * u(gen), sc * (1.0 + u(gen))};
        // Stepping back from P by s0 of D puts P at parameter s0, so a, b and s0 are known answers
        // without a second solver.
        const V3 L0{P[0] - s0 * D[0], P[1] - s0 * D[1], P[2] - s0 * D[2]};
        const V3 L1{L0[0] + D[0], L0[1] + D[1], L0[2] + D[2]};
        const Hit h = quadln(q, L0, L1);
        ASSERT_EQ(h.rc, 0);
        ASSERT_EQ(h.count, 1) << "trial " << trial;
        EXPECT_EQ(h.clamped, 0);
        EXPECT_NEAR(h.a, a, 1e-9 * 20);
        EXPECT_NEAR(h.b, b, 1e-9 * 20);
        EXPECT_NEAR(h.s, s0, 1e-9 * 20);
        // Parameters have no unit, so their bound stays at 2e-8; the distance bound grows with the
        // patch, from 1e-8 at sc = 0.5 to 4e-7 at sc = 20.
        EXPECT_LT(dist(h.point, P), 1e-9 * sc * 20);
    }
}

// Random triangles through BStrqdln2 directly.
TEST(LinePatch, RandomSegmentsThroughTrianglesHitTheirCrossing) {
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1.0, 1.0), in(0.05, 0.95);
    int hits = 0;
    for (int trial = 0; trial < 500; ++trial) {
        // The offset of 2 places B0 beyond A in x and B1 beyond A in y, which spreads the triangle
        // across the steep segments built below.
        const V3 A{u(gen), u(gen), u(gen)}, B0{2 + u(gen), u(gen), u(gen)}, B1{u(gen), 2 + u(gen), u(gen)};
        const double p = in(gen), qq = in(gen), s0 = in(gen);
        const V3 P = tri_point(A, B0, B1, p, qq);
        const V3 D{0.3 * u(gen), 0.3 * u(gen), 1.0 + 0.3 * u(gen)};
        const V3 L0{P[0] - s0 * D[0], P[1] - s0 * D[1], P[2] - s0 * D[2]};
        const V3 L1{L0[0] + D[0], L0[1] + D[1], L0[2] + D[2]};
        Hit h;
        BStrqdln2(A.data(), B0.data(), B1.data(), L0.data(), L1.data(), 1e-6, &h.count, h.point.data(), &h.a,
                  &h.b, &h.s, &h.clamped, &h.rc);
        ASSERT_EQ(h.rc, 0);
        ASSERT_EQ(h.count, 1) << "trial " << trial;
        hits += h.count;
        EXPECT_NEAR(h.a, p, 1e-8);
        EXPECT_NEAR(h.b, qq, 1e-8);
        EXPECT_NEAR(h.s, s0, 1e-8);
        EXPECT_LT(dist(h.point, P), 1e-8);
    }
    EXPECT_EQ(hits, 500);
}

// The flat path solves the parallelogram exactly; a segment lying in it is
// parallel and misses.
TEST(LinePatch, FlatParallelogramIsCutAsAPlane) {
    // The last corner equals q[1] + q[2] - q[0], so the a * b term vanishes and the patch is a
    // true plane piece.
    const std::array<V3, 4> q{{{0, 0, 0}, {2, 0, 0}, {1, 1, 0}, {3, 1, 0}}};
    Hit h = quadln(q, {1.5, 0.25, -1}, {1.5, 0.25, 3});
    ASSERT_EQ(h.count, 1);
    // Here y = b and x = 2a + b, so (1.5, 0.25) gives b = 0.25 and a = 0.625; z climbs from -1 to
    // 3 and passes 0 a quarter of the way.
    EXPECT_NEAR(h.a, 0.625, 1e-14);
    EXPECT_NEAR(h.b, 0.25, 1e-14);
    EXPECT_NEAR(h.s, 0.25, 1e-14);
    EXPECT_NEAR(h.point[2], 0.0, 1e-14);
    h = quadln(q, {0.5, 0.5, 0}, {2.5, 0.5, 0});
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.rc, 0);
}

// The listed degenerate inputs: each a clean miss, or the immediate hit at
// P00.
TEST(LinePatch, DegenerateInputsMissOrHitAtTheFirstCorner) {
    const std::array<V3, 4> square{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5}}};
    struct Case {
        const char* what;
        std::array<V3, 4> quad;
        V3 L0, L1;
        int32_t count;
    };
    // Some segments do pass through the collapsed shape, such as the one through (1, 1, 1), and
    // must still count as misses with rc 0.
    const Case cases[] = {
        {"segment shorter than dist_tol", square, {0.5, 0.5, 0}, {0.5, 0.5, 5e-7}, 0},
        {"two collapsed edges", {{{0, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 1, 0}}}, {0, 0.5, -1}, {0, 0.5, 1}, 0},
        {"all corners in one point", {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}}, {1, 1, 0}, {1, 1, 2}, 0},
        // Collinear corners: no normal; the cut must not let NaN through.
        {"flat patch of parallel edges", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}}, {1, 0, -1}, {1, 0, 1}, 0},
        {"segment starting at P00", square, {0, 0, 0}, {0.3, 0.2, 1}, 1},
        {"segment missing the patch", square, {3, 3, -1}, {3, 3, 1}, 0},
    };
    for (const Case& c : cases) {
        const Hit h = quadln(c.quad, c.L0, c.L1);
        EXPECT_EQ(h.rc, 0) << c.what;
        EXPECT_EQ(h.count, c.count) << c.what;
        // A hit exactly at a corner and at the segment's start needs no clamping, so the flag is 0
        // for the hit as well as for the misses.
        EXPECT_EQ(h.clamped, 0) << c.what;
        if (c.count == 1) {
            // Compared exactly, because this hit is the corner itself and not the rounded result
            // of a solve.
            EXPECT_EQ(h.a, 0.0);
            EXPECT_EQ(h.b, 0.0);
            EXPECT_EQ(h.s, 0.0);
            EXPECT_EQ(h.point, c.quad[0]);
        }
    }
}

TEST(LinePatch, ZeroAreaTriangleGivesNoHit) {
    // The three corners lie on the line x = y = z, so the edges have a zero cross product and
    // there is no plane to cut.
    const V3 A{0, 0, 0}, B0{1, 1, 1}, B1{2, 2, 2}, L0{1, 0, 1}, L1{0, 1, 1};
    Hit h;
    BStrqdln2(A.data(), B0.data(), B1.data(), L0.data(), L1.data(), 1e-6, &h.count, h.point.data(), &h.a, &h.b,
              &h.s, &h.clamped, &h.rc);
    EXPECT_EQ(h.count, 0);
    EXPECT_EQ(h.clamped, 0);
    EXPECT_EQ(h.rc, 0);
}

// A crossing just beyond the patch edge or the segment end is clamped and
// accepted only within T; the point is then the patch point.
TEST(LinePatch, ClampedHitsAreAcceptedWithinTheTolerance) {
    const std::array<V3, 4> q{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.4}}};
    // The overshoot of 1e-4 lies between the two tolerances, so the same crossing is accepted with
    // 1e-3 and refused with 1e-5.
    for (const double T : {1e-3, 1e-5}) {
        // Beyond a = 1 by 1e-4, through the edge line.
        const double a = 1.0 + 1e-4, b = 0.5;
        // P lies on the patch continued past a = 1, at z = 0.4 * 1.0001 * 0.5 = 0.20002. The
        // segment through it is vertical, so it stays 1e-4 outside the edge along its whole
        // length.
        const V3 P{a, b, 0.4 * a * b};
        const Hit h = quadln(q, {P[0], P[1], P[2] - 1}, {P[0], P[1], P[2] + 1}, T);
        ASSERT_EQ(h.rc, 0);
        if (T > 1e-4) {
            ASSERT_EQ(h.count, 1);
            EXPECT_EQ(h.clamped, 1);
            EXPECT_EQ(h.a, 1.0);
            EXPECT_LT(dist(h.point, lerp_quad(q, h.a, h.b)), 1e-12);
        } else {
            EXPECT_EQ(h.count, 0);
            EXPECT_EQ(h.clamped, 0);
        }
    }
    // The segment ends 1e-5 short of the patch.
    const Hit h = quadln(q, {0.5, 0.5, 0.1 + 1}, {0.5, 0.5, 0.1 + 1e-5}, 1e-4);
    ASSERT_EQ(h.count, 1);
    EXPECT_EQ(h.clamped, 1);
    EXPECT_EQ(h.s, 1.0);
    EXPECT_NEAR(h.point[2], 0.1, 1e-12);
}

// A steep twist crossed twice: one hit, a genuine crossing.
TEST(LinePatch, DoubleCrossingOfATwistedPatchGivesOneTrueHit) {
    const std::array<V3, 4> q{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 4}}};
    const V3 L0{0.1, 0.1, 0.5}, L1{0.9, 0.9, 0.5};
    const Hit h = quadln(q, L0, L1);
    ASSERT_EQ(h.count, 1);
    // Comparing the patch at (a, b) with the segment at s proves the crossing without fixing which
    // parameters must come back.
    EXPECT_LT(dist(lerp_quad(q, h.a, h.b), seg_at(L0, L1, h.s)), 1e-9);
}

TEST(LinePatch, ParameterTolerancesScaleWithEdgeLengths) {
    const V3 P00{0, 0, 0}, P10{4, 0, 0}, P01{0, 0.5, 0}, P11{6, 0.5, 0};
    double t1 = -1, t2 = -1, ts = -1;
    int32_t rc = 9;
    BSquadtol(4, P00.data(), P10.data(), P01.data(), P11.data(), 1e-3, &t1, &t2, &ts, &rc);
    EXPECT_EQ(rc, 0);
    // The edges along the first parameter are 4 and 6 long, mean 5. Along the second they are 0.5
    // and sqrt(4.25), mean about 1.28, which is above the floor of 1.
    EXPECT_DOUBLE_EQ(t1, 1e-3 / 5.0);
    EXPECT_DOUBLE_EQ(t2, 1e-3 / std::max(0.5 * (0.5 + std::sqrt(4.25)), 1.0));
    // The four-corner form leaves the segment tolerance alone, so ts keeps its starting value.
    EXPECT_EQ(ts, -1);
    BSquadtol(3, P00.data(), P10.data(), P11.data(), nullptr, 1e-3, &t1, &t2, &ts, &rc);
    EXPECT_DOUBLE_EQ(t1, 1e-3 / 4.0);
    // With three corners, the second divisor is the mean of P10-P11 and P00-P11, the two edges
    // that meet at the last corner.
    EXPECT_DOUBLE_EQ(t2, 1e-3 / (0.5 * (std::sqrt(4.25) + std::sqrt(36.25))));
    BSquadtol(2, P00.data(), P01.data(), nullptr, nullptr, 1e-3, &t1, &t2, &ts, &rc);
    // The segment is only 0.5 long, yet the tolerance is 1e-3 and not 2e-3: a short edge does not
    // loosen it.
    EXPECT_DOUBLE_EQ(ts, 1e-3);
}

} // namespace
