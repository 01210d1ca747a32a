// Angular comparison, angular sort and the convex hull in a coordinate
// plane, checked against an independent monotone-chain hull.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace {

using splinemath_test::trace_names;
using V3 = std::array<double, 3>;
using P2 = std::array<double, 2>;

TEST(AngularCompare, OrderOfTwoVectors) {
    struct Case {
        V3 a, b;
        int32_t ix, iy, order;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, 0, 1, -1},    {{0, 1, 0}, {1, 0, 0}, 0, 1, 1},
        {{1, 1, 0}, {2, 2, 0}, 0, 1, 0},     {{1e-11, 1e-11, 5}, {1, 0, 0}, 0, 1, 0}, // zero in the plane
        {{1, 1e-11, 0}, {1, 0, 0}, 0, 1, 0},                                          // 1e-11 counts as 0
        {{1, -1, 0}, {-1, -1, 0}, 0, 1, 1},                                           // 315 degrees after 225
        {{-1, 0, 0}, {0, -1, 0}, 0, 1, -1},                                           // 180 before 270
        {{0, 1, 0}, {0, 0, 1}, 2, 1, 1}, // plane z-y: (0,1) at 90 comes after (1,0) at 0
        {{0, 0, 1}, {0, 1, 0}, 2, 1, -1},
    };
    for (const auto& c : cases) {
        int32_t rc = 9, order = 5;
        EXPECT_TRUE(BScompare(&rc, c.a.data(), c.b.data(), &c.ix, &c.iy, &order));
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(order, c.order) << c.a[0] << " " << c.a[1] << " " << c.a[2];
    }
}

// Monotone chain: counter-clockwise hull without collinear points.
std::vector<P2> chain_hull(std::vector<P2> p) {
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3) return p;
    auto cross = [](const P2& o, const P2& a, const P2& b) {
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
    };
    std::vector<P2> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

struct Hull {
    int32_t rc = 0;
    BSboolean ok = FALSE;
    std::vector<V3> points; // closed: last == first
};

Hull graham(const std::vector<V3>& pts, int32_t ix, int32_t iy) {
    Hull h;
    const int32_t n = static_cast<int32_t>(pts.size());
    std::vector<double> flat(3 * pts.size()), out(3 * (pts.size() + 1), 0.0);
    for (size_t i = 0; i < pts.size(); ++i)
        for (int c = 0; c < 3; ++c)
            flat[3 * i + c] = pts[i][c];
    const auto before = flat;
    int32_t m = -1;
    h.ok = BSgraham(&h.rc, &ix, &iy, &n, flat.data(), &m, out.data());
    EXPECT_EQ(flat, before) << "input changed";
    if (h.ok)
        for (int32_t i = 0; i < m; ++i)
            h.points.push_back({out[3 * i], out[3 * i + 1], out[3 * i + 2]});
    return h;
}

// The hull in the plane as a counter-clockwise cycle starting at its
// smallest vertex, for comparison with the chain hull.
std::vector<P2> plane_cycle(const std::vector<V3>& closed, int32_t ix, int32_t iy) {
    std::vector<P2> c;
    for (size_t i = 0; i + 1 < closed.size(); ++i)
        c.push_back({closed[i][ix], closed[i][iy]});
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    return c;
}

void expect_true_hull(const std::vector<V3>& pts, int32_t ix, int32_t iy) {
    std::vector<P2> plane;
    for (const auto& p : pts)
        plane.push_back({p[ix], p[iy]});
    const auto want = chain_hull(plane);
    const Hull h = graham(pts, ix, iy);
    ASSERT_TRUE(h.ok) << "rc " << h.rc;
    EXPECT_EQ(h.rc, 0);
    ASSERT_EQ(h.points.front(), h.points.back());
    EXPECT_EQ(plane_cycle(h.points, ix, iy), want);
    // Every hull point is one of the input points, third coordinate included.
    for (const auto& q : h.points)
        EXPECT_NE(std::find(pts.begin(), pts.end(), q), pts.end());
}

TEST(ConvexHull, SquareWithItsCentre) {
    const std::vector<V3> pts = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5, 0.5, 0}};
    const Hull h = graham(pts, 0, 1);
    ASSERT_TRUE(h.ok);
    const std::vector<V3> want = {{1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    EXPECT_EQ(h.points, want);
}

TEST(ConvexHull, CollinearOrTooFewPointsFail) {
    const std::vector<std::vector<V3>> sets = {
        {{0, 0, 0}, {1, 1, 0}, {2, 2, 5}, {3, 3, 0}},
        {{0, 0, 0}, {1, 0, 0}},
        {{2, 2, 2}, {2, 2, 3}, {2, 2, 4}}, // one point in the plane
    };
    for (const auto& s : sets) {
        BSdbginit();
        const Hull h = graham(s, 0, 1);
        EXPECT_FALSE(h.ok);
        EXPECT_EQ(h.rc, -1);
        EXPECT_EQ(trace_names().back(), "BSgraham");
    }
}

TEST(ConvexHull, ThirdCoordinateDoesNotDecideWhichPointOfADirectionSurvives) {
    // (1.5, 1.5) lies between the centre (1, 1) and the corner (2, 2) but far
    // out in z; (1, 1, 50) sits at the centre, far out in z. Neither may
    // displace a corner.
    const std::vector<V3> pts = {{0, 0, 0},       {2, 0, 0},  {2, 2, 0},      {0, 2, 0},
                                 {1.5, 1.5, 100}, {1, 1, 50}, {0.5, 0.5, -80}};
    expect_true_hull(pts, 0, 1);
    // The same in the z-x plane, the third coordinate being y.
    std::vector<V3> zx;
    for (const auto& p : pts)
        zx.push_back({p[1], p[2], p[0]});
    expect_true_hull(zx, 2, 0);
}

TEST(ConvexHull, RandomSetsMatchTheMonotoneChainHull) {
    std::mt19937 g(2024);
    std::uniform_real_distribution<double> u(-10, 10), z(-1000, 1000);
    std::uniform_int_distribution<int> grid(-4, 4);
    const int32_t planes[3][2] = {{0, 1}, {1, 2}, {2, 0}};
    for (int trial = 0; trial < 60; ++trial) {
        const int n = 3 + trial * 5 % 160; // also above the 100 points of the local sort arrays
        const int32_t ix = planes[trial % 3][0], iy = planes[trial % 3][1];
        const int third = 3 - ix - iy;
        std::vector<V3> pts(n);
        for (auto& p : pts) {
            if (trial % 2) { // a grid: many points share a direction and a position
                p[ix] = grid(g);
                p[iy] = grid(g);
            } else {
                p[ix] = u(g);
                p[iy] = u(g);
            }
            p[third] = z(g);
        }
        std::vector<P2> plane;
        for (const auto& p : pts)
            plane.push_back({p[ix], p[iy]});
        if (chain_hull(plane).size() < 3) continue;
        SCOPED_TRACE("trial " + std::to_string(trial));
        expect_true_hull(pts, ix, iy);
    }
}

TEST(AngularSort, OnePointPerDirectionFarthestInThePlane) {
    // About the origin: two points along 45 degrees (the nearer one far out
    // in z), one at the centre, and three other directions.
    const double pts[] = {3, 3, 0, 1, 1, 90, 0, 0, 7, -2, 0, 0, 0, -1, 0, 1, 0, 0};
    const double centre[3] = {0, 0, 0};
    int32_t count = -1, rc = 5;
    double out[18];
    BSpolarsrt2(0, 1, 6, pts, centre, &count, out, &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(count, 4);
    const double want[12] = {1, 0, 0, 3, 3, 0, -2, 0, 0, 0, -1, 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(out[i], want[i]) << i;
}

TEST(AngularSort, TooFewPointsOrKeptPoints) {
    const double pts[] = {1, 0, 0, 2, 0, 0, 0, 1, 0};
    const double centre[3] = {0, 0, 0};
    int32_t count = -1, rc = 0;
    double out[9];
    BSpolarsrt2(0, 1, 1, pts, centre, &count, out, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(count, 0);
    BSpolarsrt2(0, 1, 3, pts, centre, &count, out, &rc); // (1,0) gives way to (2,0)
    EXPECT_EQ(rc, -1);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(out[0], 2.0);
    EXPECT_EQ(out[4], 1.0);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSpolarsrt2", "BSpolarsrt2"}));
}

TEST(AngularSort, IndicesOutsideTheCoordinatesAreRefused) {
    const double pts[] = {1, 0, 0, 0, 1, 0, -1, -1, 0};
    const double centre[3] = {0, 0, 0};
    int32_t count = -1, rc = 0, m = 0, n = 3, ix = 0, iy = 3;
    double out[12];
    BSpolarsrt2(0, 3, 3, pts, centre, &count, out, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_FALSE(BSgraham(&rc, &ix, &iy, &n, pts, &m, out));
    EXPECT_EQ(rc, -2);
}

} // namespace
