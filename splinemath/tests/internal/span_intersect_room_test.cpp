// The general span intersection never writes past the hit room it is given.
#include "intersect/span_intersect.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <vector>

namespace {

using splinemath_test::OwnedCurve;

OwnedCurve zigzag(double z, double a, double b) {
    std::vector<double> c;
    for (int i = 0; i < 16; ++i)
        c.insert(c.end(), {0.1 * i, (i % 2) ? 1.0 : -1.0, z});
    std::vector<double> knots(16, a);
    knots.insert(knots.end(), 16, b);
    return OwnedCurve(16, knots, c);
}

TEST(SpanIntersectRoom, FullRoomGives44WithTheRoomWritten) {
    // Near-coincident zigzags on different ranges meet many times.
    OwnedCurve a = zigzag(0, 0, 1), b = zigzag(2e-7, 0.01, 0.99);
    // One spare entry behind the room, which must stay untouched.
    std::vector<double> pts(3 * 3, -7), p1(3, -7), p2(3, -7);
    int32_t n = 0, rc = 0;
    int16_t loose = 0;
    splinemath::detail::xbzs4(a.get(), b.get(), 2, &n, pts.data(), p1.data(), p2.data(), &loose, &rc);
    EXPECT_EQ(rc, 44);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(p1[2], -7);
    EXPECT_EQ(p2[2], -7);
    EXPECT_EQ(pts[6], -7);
    EXPECT_EQ(BSerrcount, 1) << "logged once, as BSxbzs4";
}

} // namespace
