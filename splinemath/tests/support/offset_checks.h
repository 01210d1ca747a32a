// Test support for the curve offsets: polylines and circles as records,
// dense samples, distances to a source curve, and the results of an offset
// entry released as the caller must release them.
#pragma once

#include "support/construct_curves.h"
#include "support/curve_snapshot.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <memory>
#include <vector>

namespace splinemath_test {

// An order-2 polyline through the points (x, y, z triples), knots 0, 1, 2,
// ... so that vertex i sits at parameter i.
inline std::unique_ptr<OwnedCurve> polyline(const std::vector<double>& cart, int room = 0) {
    const int n = static_cast<int>(cart.size() / 3);
    std::vector<double> knots{0.0};
    for (int i = 0; i < n; ++i)
        knots.push_back(i);
    knots.push_back(n - 1);
    auto cv = std::make_unique<OwnedCurve>(2, knots, cart, std::vector<double>{}, room);
    int32_t rc = 0;
    BScvtstclsd(cv->get(), &rc);
    return cv;
}

// The rational full circle of radius r about (cx, cy, 0), 7 poles.
inline std::unique_ptr<OwnedCurve> circle(double r, double cx = 0.0, double cy = 0.0) {
    auto cv = std::make_unique<OwnedCurve>(3, std::vector<double>(10, 0.0), std::vector<double>(21, 0.0),
                                           std::vector<double>(7, 1.0));
    const double c[3] = {cx, cy, 0.0};
    int32_t rc = 0;
    BScirrdcr(&rc, &r, c, cv->get());
    return cv;
}

// The closest distance from p to cv (closest-point search refined by
// Newton steps from a dense sample; see deviation()).
inline double distance_to(const BScurve* cv, const double* p) {
    constexpr int kDense = 4000;
    const double b0 = start_of(cv), b1 = end_of(cv), h = 2.0 * (b1 - b0) / kDense;
    double best = INFINITY, u = b0, q[3];
    int32_t rc = 0;
    for (int j = 0; j < kDense; ++j) {
        const double s = b0 + (b1 - b0) * j / (kDense - 1);
        BScveval(cv, s, 0, q, &rc);
        const double d = std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
        if (d < best) best = d, u = s;
    }
    return std::min(best, refine_closest(cv, p, u, std::max(b0, u - h), std::min(b1, u + h)));
}

// n samples of cv, evenly in parameter.
inline std::vector<std::vector<double>> offset_samples(const BScurve* cv, int n = 200) {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < n; ++i)
        out.push_back(point_of(cv, start_of(cv) + (end_of(cv) - start_of(cv)) * i / (n - 1)));
    return out;
}

// The largest |distance to source - d| over samples of cv.
inline double distance_error(const BScurve* cv, const BScurve* source, double d, int n = 200) {
    double worst = 0.0;
    for (const auto& p : offset_samples(cv, n))
        worst = std::max(worst, std::fabs(distance_to(source, p.data()) - d));
    return worst;
}

// Crossings left in cv (BScv_slfint), the seam of a closed curve not
// counted.
inline int crossings(BScurve* cv) {
    int32_t rc = 0, nh = 0, no = 0;
    double *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *e = nullptr, *f = nullptr;
    BScv_slfint(&rc, cv, &nh, &a, &b, &no, &c, &d, &e, &f);
    EXPECT_EQ(rc, 0);
    const double t0 = start_of(cv), t1 = end_of(cv), tol = 1e-6 * (t1 - t0);
    int n = 0;
    for (int i = 0; i < nh; ++i)
        if (!(std::fabs(a[i] - t0) < tol && std::fabs(b[i] - t1) < tol)) ++n;
    for (double* p : {a, b, c, d, e, f})
        if (p) BSdbgfree(p);
    return n;
}

// Puts the whole tolerance table back at scope exit.
struct TolScope {
    std::vector<double> saved = tolerance_table();
    ~TolScope() {
        for (size_t i = 0; i < saved.size(); ++i)
            BSparameters[i] = saved[i];
    }
};

// What an offset entry returns, released curve by curve and then the list.
struct OffsetResult {
    BScurve* out = nullptr;
    int32_t num_loops = 0;
    BScurve** loops = nullptr;
    int32_t rc = 0;
    OffsetResult() = default;
    OffsetResult(const OffsetResult&) = delete;
    OffsetResult& operator=(const OffsetResult&) = delete;
    ~OffsetResult() {
        int32_t r = 0;
        if (out) BSfreecv(&r, out);
        for (int i = 0; i < num_loops; ++i)
            BSfreecv(&r, loops[i]);
        if (loops) BSdbgfree(loops);
    }
};

} // namespace splinemath_test
