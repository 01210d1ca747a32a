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

// The closest distance from p to cv: the closest-point search and Newton
// steps from the nearest of a dense sample (taken span by span, so that
// the short spans of corner bridges are sampled too), the nearer result.
inline double distance_to(const BScurve* cv, const double* p) {
    double best = INFINITY, u = start_of(cv), lo = u, hi = u, q[3];
    int32_t rc = 0;
    int spans = 0;
    for (int s = cv->order - 1; s < cv->num_poles; ++s)
        spans += cv->knots[s + 1] > cv->knots[s] ? 1 : 0;
    const int per = std::max(8, 4000 / std::max(spans, 1));
    for (int s = cv->order - 1; s < cv->num_poles; ++s) {
        const double a = cv->knots[s], b = cv->knots[s + 1];
        if (!(b > a)) continue;
        for (int j = 0; j <= per; ++j) {
            const double t = a + (b - a) * j / per;
            BScveval(cv, t, 0, q, &rc);
            const double d = std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
            if (d < best)
                best = d, u = t, lo = std::max(a, t - (b - a) / per), hi = std::min(b, t + (b - a) / per);
        }
    }
    best = std::min(best, refine_closest(cv, p, u, lo, hi));
    double par = 0, foot[3], d = 0;
    BSmdstptcv(const_cast<BScurve*>(cv), p, &par, foot, &d, &rc);
    return rc == 0 ? std::min(best, d) : best;
}

// About n samples of cv, spread over its spans by their count (at least
// four a span), so that short bridge spans are sampled as well as long
// pieces.
inline std::vector<std::vector<double>> offset_samples(const BScurve* cv, int n = 200) {
    int spans = 0;
    for (int s = cv->order - 1; s < cv->num_poles; ++s)
        spans += cv->knots[s + 1] > cv->knots[s] ? 1 : 0;
    const int per = std::max(4, n / std::max(spans, 1));
    std::vector<std::vector<double>> out;
    for (int s = cv->order - 1; s < cv->num_poles; ++s) {
        const double a = cv->knots[s], b = cv->knots[s + 1];
        if (!(b > a)) continue;
        for (int j = 0; j < per; ++j)
            out.push_back(point_of(cv, a + (b - a) * j / per));
    }
    out.push_back(point_of(cv, end_of(cv)));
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
