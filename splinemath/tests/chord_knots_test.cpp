// Chord-length knot vectors of point rows and grids, against hand-worked
// values.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <string>
#include <vector>

namespace {

using splinemath_test::trace_names;

// Each x becomes the point (x, 0, 0), so a chord length is just the difference of two neighbouring
// entries and the knots can be worked out by hand.
std::vector<double> on_x_axis(std::vector<double> xs) {
    std::vector<double> p;
    for (double x : xs)
        p.insert(p.end(), {x, 0, 0});
    return p;
}

TEST(ChordKnots, HandWorkedVectors) {
    struct Case {
        std::vector<double> xs;
        int16_t order;
        BSboolean periodic;
        std::vector<double> knots;
    };
    // Chords 1, 2, 3 of {0, 1, 3, 6} give the parameters 0, 1/6, 1/2, 1. In the periodic order 3
    // row, means of neighbouring parameters 0.05, 0.2, 0.45, 0.8 are rescaled to 0, 0.2, 4/7.5, 1,
    // and the outer knots are those shifted by one period, such as 0.2 - 1 = -0.8.
    const Case cases[] = {
        {{0, 1, 3, 6}, 2, 0, {0, 0, 1.0 / 6, 0.5, 1, 1}},
        {{0, 1, 3, 6}, 3, 0, {0, 0, 0, 1.0 / 3, 1, 1, 1}},         // mean of t(1) and t(2)
        {{0, 1, 3, 6}, 4, 0, {0, 0, 0, 0, 1, 1, 1, 1}},            // as many points as the order
        {{0, 1, 3}, 3, 1, {-2, -1, 0, 1, 2, 3}},                   // likewise, periodic
        {{0, 1, 3, 6}, 2, 1, {-0.5, 0, 1.0 / 6, 0.5, 1, 7.0 / 6}}, // ends repeat the other end
        {{0, 1, 3, 6, 10}, 3, 1, {-0.8, -3.5 / 7.5, 0, 0.2, 4 / 7.5, 1, 1.2, 11.5 / 7.5}},
        {{0, 0, 2}, 2, 0, {0, 0, 2e-6 / (2 + 2e-6), 1, 1}}, // a zero chord counts as 2 dist_tol
    };
    for (const auto& c : cases) {
        const auto pts = on_x_axis(c.xs);
        const int32_t n = static_cast<int32_t>(c.xs.size());
        // A vector takes n + order knots; the -99 fill makes an entry left unwritten fail the
        // comparison.
        std::vector<double> knots(n + c.order, -99);
        // Starts nonzero so that the check for 0 proves the call sets it.
        int32_t rc = 5;
        EXPECT_TRUE(BSchrdlkts(&rc, &n, pts.data(), &c.order, &c.periodic, knots.data()));
        EXPECT_EQ(rc, 0);
        ASSERT_EQ(knots.size(), c.knots.size());
        for (size_t i = 0; i < knots.size(); ++i) // a few divisions of small integers
            EXPECT_NEAR(knots[i], c.knots[i], 1e-15) << "order " << c.order << " knot " << i;
    }
}

TEST(ChordKnots, TooFewPointsOrOrderBelowTwo) {
    const auto pts = on_x_axis({0, 1, 3});
    const BSboolean periodic = 1;
    // Orders 1 and 0 are below two; 4 exceeds the three points, while order 3 on as many points is
    // accepted above.
    for (int16_t order : {1, 0, 4}) {
        BSdbginit();
        const int32_t n = 3;
        std::vector<double> knots(8, -99);
        int32_t rc = 0;
        EXPECT_FALSE(BSchrdlkts(&rc, &n, pts.data(), &order, &periodic, knots.data()));
        EXPECT_EQ(rc, -2);
        // The fill value survives, so the refusal comes before the first knot is written.
        EXPECT_EQ(knots[0], -99);
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSchrdlkts"});
    }
}

TEST(ChordKnots, GridKnotsAverageRowsAndColumns) {
    // Rows x = 0 1 3 and x = 0 3 4 (at z = 1), columns of two points.
    const std::vector<double> grid = {0, 0, 0, 1, 0, 0, 3, 0, 0, 0, 0, 1, 3, 0, 1, 4, 0, 1};
    std::vector<double> uk(5, -99), vk(4, -99);
    int32_t rc = 5;
    BSchrdlskts(2, 2, 3, 2, 0, 0, grid.data(), uk.data(), vk.data(), &rc);
    EXPECT_EQ(rc, 0);
    // The middle point sits at 1/3 of the first row (chords 1, 2) and 3/4 of the second (chords 3,
    // 1); their mean, 13/24, is the one interior knot at order 2.
    const std::vector<double> u_want = {0, 0, (1.0 / 3 + 0.75) / 2, 1, 1};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(uk[i], u_want[i], 1e-15) << i;
    EXPECT_EQ(vk, (std::vector<double>{0, 0, 1, 1}));

    // Periodic in u: the averaged interior, the ends from the spacings.
    BSchrdlskts(2, 2, 3, 2, 1, 0, grid.data(), uk.data(), vk.data(), &rc);
    EXPECT_EQ(rc, 0);
    const double mid = (1.0 / 3 + 0.75) / 2;
    // With mid = 13/24 the end knots are -11/24 and 37/24.
    const std::vector<double> up_want = {0 - (1 - mid), 0, mid, 1, 1 + mid};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(uk[i], up_want[i], 1e-15) << i;
}

TEST(ChordKnots, GridWithFewerPointsThanTheOrder) {
    const std::vector<double> grid = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    std::vector<double> uk(8), vk(8);
    int32_t rc = 0;
    BSchrdlskts(3, 2, 2, 2, 0, 0, grid.data(), uk.data(), vk.data(), &rc);
    EXPECT_EQ(rc, -2);
    // The row routine logs its refusal first, then the grid routine that called it adds its own
    // name.
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BSchrdlkts", "BSchrdlskts"}));
    BSchrdlskts(2, 2, 0, 2, 0, 0, grid.data(), uk.data(), vk.data(), &rc);
    EXPECT_EQ(rc, -2);
}

} // namespace
