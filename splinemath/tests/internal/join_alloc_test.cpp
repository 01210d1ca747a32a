// Scratch exhaustion in the join: the classifier's code 33 is passed on and
// no block is left behind.
#include "core/alloc_hooks.h"

#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <string>
#include <vector>

using namespace splinemath::detail;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

using splinemath_test::trace_names;

TEST(JoinScratch, ClassifierScratchFailureGives33) {
    InjectionOff off;
    // Two order-2 polylines of 20 poles: the joined 39 poles are more than
    // the classifier holds without scratch.
    std::vector<double> p1, p2, k1, k2;
    for (int i = 0; i < 20; ++i) {
        p1.insert(p1.end(), {double(i), double(i % 3), 0.0});
        p2.insert(p2.end(), {19.0 + i, double((19 + i) % 3), 0.5 * i});
    }
    for (int i = 0; i < 22; ++i) {
        k1.push_back(i < 2 ? 0.0 : (i > 19 ? 19.0 : i - 1.0));
        k2.push_back(k1.back());
    }
    auto curve = [](std::vector<double>& p, std::vector<double>& k) {
        BScurve cv{};
        cv.order = 2;
        cv.num_poles = 20;
        cv.num_knots = 22;
        cv.poles = p.data();
        cv.knots = k.data();
        return cv;
    };
    const BScurve a = curve(p1, k1), b = curve(p2, k2);
    std::vector<double> poles(3 * 39), knots(41);
    BScurve out{};
    out.poles = poles.data();
    out.knots = knots.data();
    int32_t rc = 0;
    fail_allocation_at(0);
    BScomb2cvs(&a, &b, &out, &rc);
    ASSERT_EQ(rc, 0);
    const long requests = allocation_requests();
    ASSERT_GT(requests, 0);
    for (long k = 1; k <= requests; ++k) {
        BSdbginit();
        fail_allocation_at(k);
        BScomb2cvs(&a, &b, &out, &rc);
        EXPECT_EQ(rc, 33) << k;
        EXPECT_EQ(trace_names().back(), "BScomb2cvs");
    }
}

} // namespace
