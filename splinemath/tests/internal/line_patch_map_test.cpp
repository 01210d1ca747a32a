// The refinement's forms of the line/patch intersection: quadrilateral
// parameters also when one edge has collapsed into a triangle, and the
// second crossing of a twisted patch that the closed form leaves out.
#include "intersect/line_patch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using V3 = std::array<double, 3>;

V3 bilinear(const std::array<V3, 4>& q, double a, double b) {
    V3 out{};
    for (int i = 0; i < 3; ++i)
        out[i] = (1 - a) * (1 - b) * q[0][i] + a * (1 - b) * q[1][i] + (1 - a) * b * q[2][i] + a * b * q[3][i];
    return out;
}

// Each collapsed edge in turn (the other corners of a skewed square); the
// point at (a, b) = (0.3, 0.7) must come back as (0.3, 0.7), not as the
// triangle's mirrored or transposed (p, q). 1e-9: a closed-form cut.
TEST(LinePatchMap, CollapsedEdgeHitsMapBackOntoThePatch) {
    const V3 c00{0, 0, 0}, c10{2, 0.2, 0}, c01{0.1, 1.5, 0}, c11{2.3, 1.8, 0};
    const std::array<std::array<V3, 4>, 4> quads{{
        {c00, c00, c01, c11}, // P00-P10
        {c00, c10, c01, c01}, // P01-P11
        {c00, c10, c00, c11}, // P00-P01
        {c00, c10, c01, c10}, // P10-P11
    }};
    for (int e = 0; e < 4; ++e) {
        const auto& q = quads[e];
        const V3 P = bilinear(q, 0.3, 0.7);
        double quad[12], seg[6] = {P[0] + 0.1, P[1] - 0.05, P[2] - 1, P[0] - 0.1, P[1] + 0.05, P[2] + 1};
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 3; ++i)
                quad[3 * k + i] = q[k][i];
        int32_t count = 0, rc = 9;
        double point[3], a = -1, b = -1, s = -1;
        int16_t clamped = 9;
        splinemath::detail::quadln_on_patch(quad, seg, 1e-6, &count, point, &a, &b, &s, &clamped, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(count, 1) << "edge " << e;
        EXPECT_NEAR(a, 0.3, 1e-9) << "edge " << e;
        EXPECT_NEAR(b, 0.7, 1e-9) << "edge " << e;
        EXPECT_NEAR(s, 0.5, 1e-9);
    }
}

// The steep twist z = 4 a b over the unit square, cut across its diagonal
// from (0.1, 0.9) to (0.9, 0.1): at height 0.8 twice (a = 0.2764, 0.7236),
// rising from 0.2 to 1.5 once, below it never. Each further crossing must be
// a true one (1e-9: a closed-form cut) and not the first again.
TEST(LinePatchMap, FurtherCrossingsOfATwistedPatchAreTheOtherRoot) {
    const std::array<V3, 4> q{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 4}}};
    double quad[12];
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 3; ++i)
            quad[3 * k + i] = q[k][i];
    struct Case {
        const char* name;
        double seg[6];
        bool use_first;
        int expected;
    };
    const Case cases[] = {
        {"crossed twice, one given", {0.1, 0.9, 0.8, 0.9, 0.1, 0.8}, true, 1},
        {"crossed twice, none given", {0.1, 0.9, 0.8, 0.9, 0.1, 0.8}, false, 2},
        {"crossed once", {0.1, 0.9, 0.2, 0.9, 0.1, 1.5}, true, 0},
        {"missed", {0.1, 0.9, -1.0, 0.9, 0.1, -0.5}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t count = 0, rc = 9;
        double point[3], a = -1, b = -1, s = -1;
        int16_t clamped = 9;
        splinemath::detail::quadln_on_patch(quad, c.seg, 1e-6, &count, point, &a, &b, &s, &clamped, &rc);
        ASSERT_EQ(rc, 0);
        const double first[3] = {a, b, s};
        int32_t more = -1;
        double ma[2], mb[2], ms[2];
        splinemath::detail::patch_crossings_besides(quad, c.seg, 1e-6, c.use_first && count ? first : nullptr,
                                                    &more, ma, mb, ms, &rc);
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(more, c.expected);
        for (int k = 0; k < more; ++k) {
            const V3 P = bilinear(q, ma[k], mb[k]);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(P[i], c.seg[i] + ms[k] * (c.seg[3 + i] - c.seg[i]), 1e-9) << "crossing " << k;
            if (c.use_first) {
                EXPECT_GT(std::fabs(ma[k] - a), 0.1);
            }
        }
    }
    // A collapsed edge leaves a planar patch: nothing besides.
    double tri[12] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 4};
    const double seg[6] = {0.1, 0.9, 0.8, 0.9, 0.1, 0.8};
    int32_t more = -1, rc = 9;
    double ma[2], mb[2], ms[2];
    splinemath::detail::patch_crossings_besides(tri, seg, 1e-6, nullptr, &more, ma, mb, ms, &rc);
    EXPECT_EQ(more, 0);
}

} // namespace
