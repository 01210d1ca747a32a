// Joins of two curves, checked against SISL evaluations of the inputs.
#include "support/trace.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using splinemath_test::trace_names;

struct Curve {
    std::vector<double> poles, knots, weights;
    BScurve cv{};
    Curve(int16_t order, std::vector<double> p, std::vector<double> t, std::vector<double> w = {})
        : poles(std::move(p)), knots(std::move(t)), weights(std::move(w)) {
        cv.order = order;
        cv.num_poles = static_cast<int32_t>(poles.size() / 3);
        cv.num_knots = static_cast<int32_t>(knots.size());
        cv.poles = poles.data();
        cv.knots = knots.data();
        cv.rational = !weights.empty();
        cv.weights = weights.empty() ? nullptr : weights.data();
    }
    // Room for a result of n poles.
    explicit Curve(int n) : poles(3 * n, -99), knots(n + 16, -99), weights(n, -99) {
        cv.poles = poles.data();
        cv.knots = knots.data();
        cv.weights = weights.data();
    }
};

// The point at u by SISL, from the record's (weighted) poles.
std::vector<double> sisl_point(const BScurve& cv, double u) {
    std::vector<double> coef;
    for (int32_t i = 0; i < cv.num_poles; ++i) {
        coef.insert(coef.end(), cv.poles + 3 * i, cv.poles + 3 * i + 3);
        if (cv.rational) coef.push_back(cv.weights[i]);
    }
    std::vector<double> knots(cv.knots, cv.knots + cv.num_poles + cv.order);
    SISLCurve* sc = newCurve(cv.num_poles, cv.order, knots.data(), coef.data(), cv.rational ? 2 : 1, 3, 1);
    std::vector<double> p(3);
    int left = 0, stat = 0;
    s1221(sc, 0, u, &left, p.data(), &stat);
    freeCurve(sc);
    return p;
}

void expect_reproduces(const BScurve& joined, const BScurve& part, double shift) {
    const double a = part.knots[part.order - 1], b = part.knots[part.num_poles];
    for (int i = 0; i <= 20; ++i) {
        const double u = a + (b - a) * i / 20.0;
        const auto want = sisl_point(part, u), got = sisl_point(joined, u + shift);
        // Coordinates up to about 5: a few roundings of the basis sums.
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(got[c], want[c], 1e-13) << "u " << u;
    }
}

TEST(Join, TwoLines) {
    Curve a(2, {0, 0, 0, 1, 0, 0}, {0, 0, 1, 1}), b(2, {1, 0, 0, 1, 1, 0}, {0, 0, 1, 1});
    Curve out(3);
    int32_t rc = 5;
    BScomb2cvs(&a.cv, &b.cv, &out.cv, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out.cv.order, 2);
    EXPECT_EQ(out.cv.num_poles, 3);
    EXPECT_EQ(out.cv.num_knots, 5);
    EXPECT_EQ(out.cv.rational, 0);
    EXPECT_EQ(out.cv.weights, nullptr);
    EXPECT_EQ(out.cv.planar, 1);
    EXPECT_EQ(out.cv.phy_closed, 0);
    EXPECT_EQ(out.cv.non_uniform, 1);
    EXPECT_EQ(out.cv.periodic, 0);
    EXPECT_EQ(out.cv.num_boundaries, 0);
    EXPECT_EQ(out.cv.boundaries, nullptr);
    EXPECT_EQ(std::vector<double>(out.knots.begin(), out.knots.begin() + 5),
              (std::vector<double>{0, 0, 1, 2, 2}));
    EXPECT_EQ(std::vector<double>(out.poles.begin(), out.poles.begin() + 9),
              (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0}));

    BSboolean ok = BS2cvsto1(&rc, &a.cv, &b.cv, &out.cv);
    EXPECT_TRUE(ok);
    EXPECT_EQ(std::vector<double>(out.knots.begin(), out.knots.begin() + 5),
              (std::vector<double>{0, 0, 0.5, 1, 1}));
}

TEST(Join, ReproducesBothInputsWhateverIsRational) {
    const double w = std::sqrt(0.5);
    // Order 3 throughout: a plain curve with an interior knot, a quarter
    // circle, the same arc with its weights doubled and a plain Bezier piece.
    auto plain = [] { return Curve(3, {0, 0, 0, 1, 2, 0, 2, 2, 1, 3, 0, 1}, {2, 2, 2, 2.5, 3, 3, 3}); };
    auto arc = [w] { return Curve(3, {3, 0, 1, 3 * w, w, w, 2, 1, 1}, {0, 0, 0, 1, 1, 1}, {1, w, 1}); };
    auto arc2 = [w] { // the same arc with all weights doubled: another weight at its start
        return Curve(3, {6, 0, 2, 6 * w, 2 * w, 2 * w, 4, 2, 2}, {5, 5, 5, 7, 7, 7}, {2, 2 * w, 2});
    };
    auto back = [] { return Curve(3, {3, 0, 1, 4, -1, 1, 5, 0, 3}, {0, 0, 0, 4, 4, 4}); };
    struct Pair {
        Curve a, b;
        BSboolean rational;
    };
    Pair pairs[] = {{plain(), back(), 0}, {plain(), arc(), 1}, {arc(), back(), 1}, {arc(), arc2(), 1}};
    // arc ends at (2, 1, 1); back starts at (3, 0, 1): move it onto the end.
    pairs[2].b.poles[0] = 2, pairs[2].b.poles[1] = 1;
    pairs[3].b.poles[0] = 4, pairs[3].b.poles[1] = 2, pairs[3].b.poles[2] = 2; // (2,1,1) weighted by 2
    for (auto& p : pairs) {
        const int32_t n = p.a.cv.num_poles + p.b.cv.num_poles - 1;
        Curve out(n);
        int32_t rc = 5;
        BScomb2cvs(&p.a.cv, &p.b.cv, &out.cv, &rc);
        ASSERT_EQ(rc, 0);
        EXPECT_EQ(out.cv.num_poles, n);
        EXPECT_EQ(out.cv.rational, p.rational);
        EXPECT_EQ(out.cv.phy_closed, 0);
        expect_reproduces(out.cv, p.a.cv, 0.0);
        const double shift = p.a.cv.knots[p.a.cv.num_poles] - p.b.cv.knots[p.b.cv.order - 1];
        expect_reproduces(out.cv, p.b.cv, shift);
        if (p.rational) { // the weights agree at the junction
            const int32_t j = p.a.cv.num_poles - 1;
            const double wj = p.b.cv.rational ? p.b.cv.weights[0] : p.a.cv.weights[j];
            EXPECT_DOUBLE_EQ(out.weights[j], wj);
        }
    }
}

TEST(Join, EndsThatMeetCloseTheCurve) {
    // Two halves of a square loop whose ends miss each other by 1e-7.
    Curve a(2, {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 1, 2, 2}),
        b(2, {1, 1, 0, 0, 1, 0, 0, 0, 1e-7}, {0, 0, 1, 2, 2});
    Curve out(5);
    int32_t rc = 5;
    BScomb2cvs(&a.cv, &b.cv, &out.cv, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out.cv.phy_closed, 1);
    EXPECT_EQ(out.cv.planar, 1); // 5e-8 out of the plane is within dist_tol
    EXPECT_EQ(out.poles[2], 5e-8);
    EXPECT_EQ(out.poles[14], 5e-8);
}

TEST(Join, OrdersOrClosedInputsAreRefused) {
    Curve line(2, {0, 0, 0, 1, 0, 0}, {0, 0, 1, 1}), quad(3, {1, 0, 0, 2, 1, 0, 3, 0, 0}, {0, 0, 0, 1, 1, 1});
    Curve out(6);
    int32_t rc = 0;
    BScomb2cvs(&line.cv, &quad.cv, &out.cv, &rc);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(out.poles[0], -99);
    line.cv.phy_closed = 1;
    EXPECT_FALSE(BS2cvsto1(&rc, &line.cv, &line.cv, &out.cv));
    EXPECT_EQ(rc, -6);
    EXPECT_EQ(trace_names(), (std::vector<std::string>{"BScomb2cvs", "BScomb2cvs", "BS2cvsto1"}));
}

} // namespace
