// The refinement's form of the line/patch intersection gives quadrilateral
// parameters also when one edge has collapsed into a triangle.
#include "intersect/line_patch.h"

#include <gtest/gtest.h>

#include <array>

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

} // namespace
