// Test support: everything a caller can see of a curve record, its pointers
// included, to show that a refused or failed call changed nothing.
#pragma once

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cstring>
#include <vector>

namespace splinemath_test {

struct CurveSnapshot {
    BScurve record;
    std::vector<double> knots, poles, weights;

    explicit CurveSnapshot(const BScurve* cv)
        : record(*cv), knots(cv->knots, cv->knots + cv->num_knots),
          poles(cv->poles, cv->poles + 3 * cv->num_poles),
          weights(cv->rational ? std::vector<double>(cv->weights, cv->weights + cv->num_poles)
                               : std::vector<double>()) {}

    void expect_same(const BScurve* cv) const {
        EXPECT_EQ(std::memcmp(&record, cv, sizeof(BScurve)), 0) << "record fields or pointers changed";
        EXPECT_EQ(knots, std::vector<double>(cv->knots, cv->knots + cv->num_knots));
        EXPECT_EQ(poles, std::vector<double>(cv->poles, cv->poles + 3 * cv->num_poles));
        if (cv->rational) {
            EXPECT_EQ(weights, std::vector<double>(cv->weights, cv->weights + cv->num_poles));
        }
    }
};

// b is a copy of a: counts, flags, knots, poles and weights.
inline void expect_same_curve(const BScurve* a, const BScurve* b) {
    ASSERT_EQ(a->order, b->order);
    ASSERT_EQ(a->num_poles, b->num_poles);
    ASSERT_EQ(a->num_knots, b->num_knots);
    ASSERT_EQ(a->rational, b->rational);
    EXPECT_EQ(std::vector<double>(a->knots, a->knots + a->num_knots),
              std::vector<double>(b->knots, b->knots + b->num_knots));
    EXPECT_EQ(std::vector<double>(a->poles, a->poles + 3 * a->num_poles),
              std::vector<double>(b->poles, b->poles + 3 * b->num_poles));
    if (a->rational) {
        EXPECT_EQ(std::vector<double>(a->weights, a->weights + a->num_poles),
                  std::vector<double>(b->weights, b->weights + b->num_poles));
    }
}

// The whole tolerance table, for comparing before and after a call.
inline std::vector<double> tolerance_table() {
    return {BSparameters, BSparameters + BSNUMTOLS};
}

} // namespace splinemath_test
