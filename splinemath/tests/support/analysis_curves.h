// Test support for the analysis routines: curves over test-owned arrays,
// built from Cartesian poles or as the library's circles and arcs, and
// dense samples of them.
#pragma once

#include <gtest/gtest.h>
#include <splinemath.h>

#include <array>
#include <cmath>
#include <vector>

namespace splinemath_test {

using V3 = std::array<double, 3>;

inline V3 sub(const V3& a, const V3& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline double dot(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline double norm(const V3& a) {
    return std::sqrt(dot(a, a));
}
inline double dist(const V3& a, const V3& b) {
    return norm(sub(a, b));
}
inline V3 at(const double* p) {
    return {p[0], p[1], p[2]};
}

// A curve over vectors of the test. Cartesian poles are weighted on entry.
struct Curve {
    std::vector<double> poles, knots, weights;
    BScurve cv{};

    // An empty record with room for n poles and n + 4 knots.
    explicit Curve(int n = 7) : poles(3 * n), knots(n + 4), weights(n) { bind(); }
    Curve(int order, std::vector<double> kn, const std::vector<double>& cart, std::vector<double> w = {})
        : poles(cart), knots(std::move(kn)), weights(std::move(w)) {
        const int n = static_cast<int>(cart.size() / 3);
        for (int i = 0; i < n && !weights.empty(); ++i)
            for (int c = 0; c < 3; ++c)
                poles[3 * i + c] *= weights[i];
        bind();
        cv.order = static_cast<int16_t>(order);
        cv.num_poles = n;
        cv.num_knots = n + order;
        cv.rational = weights.empty() ? FALSE : TRUE;
        cv.non_uniform = TRUE;
    }
    Curve(const Curve& o) : poles(o.poles), knots(o.knots), weights(o.weights), cv(o.cv) { bind(); }
    void bind() {
        cv.poles = poles.data();
        cv.knots = knots.data();
        cv.weights = weights.empty() ? nullptr : weights.data();
        if (!cv.rational && cv.order != 0) cv.weights = nullptr;
    }
    BScurve* get() { return &cv; }
    double start() const { return cv.knots[cv.order - 1]; }
    double end() const { return cv.knots[cv.num_poles]; }
    V3 point(double u) const {
        double p[3];
        int32_t rc = 0;
        BScveval(&cv, u, 0, p, &rc);
        return at(p);
    }
    V3 deriv(double u) const {
        double p[6];
        int32_t rc = 0;
        BScveval(&cv, u, 1, p, &rc);
        return at(p + 3);
    }
};

// Full circle of radius r about centre in the plane of normal (7 poles).
inline Curve circle(V3 centre, double r, V3 normal = {0, 0, 1}) {
    Curve c(7);
    c.cv.rational = TRUE;
    c.bind();
    V3 u = std::fabs(normal[0]) < 0.9 ? V3{1, 0, 0} : V3{0, 1, 0};
    // A point on the circle: centre + r * unit(u - (u.n) n).
    const double nn = dot(normal, normal), un = dot(u, normal) / nn;
    V3 d = {u[0] - un * normal[0], u[1] - un * normal[1], u[2] - un * normal[2]};
    const double l = norm(d);
    V3 p = {centre[0] + r * d[0] / l, centre[1] + r * d[1] / l, centre[2] + r * d[2] / l};
    int32_t rc = 0;
    EXPECT_TRUE(BSprepcircp(&rc, centre.data(), p.data(), normal.data(), c.get(), nullptr, nullptr));
    EXPECT_EQ(rc, 0);
    return c;
}

// Arc from start about centre, counter-clockwise about normal, to end.
inline Curve arc(V3 start, V3 centre, V3 end, V3 normal = {0, 0, 1}) {
    Curve c(7);
    c.cv.rational = TRUE;
    c.bind();
    int32_t rc = 0;
    double unit[3];
    EXPECT_TRUE(BSprepcarc(&rc, start.data(), centre.data(), end.data(), normal.data(), c.get(), unit, nullptr));
    EXPECT_EQ(rc, 0);
    return c;
}

// count + 1 parameters evenly over [a, b].
inline std::vector<double> even(double a, double b, int count) {
    std::vector<double> out;
    for (int i = 0; i <= count; ++i)
        out.push_back(a + (b - a) * i / count);
    return out;
}

} // namespace splinemath_test
