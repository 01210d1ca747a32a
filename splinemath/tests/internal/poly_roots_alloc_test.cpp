// Scratch exhaustion in the polynomial solvers and the spline zeros: code 33
// and FALSE at every allocation step, every block released, and nothing but
// the origin roots written; up to 100 coefficients no scratch memory at all.
#include "core/alloc_hooks.h"

#include "support/trace.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace splinemath::detail;
using splinemath_test::trace_names;

namespace {

// Switches the injection off at the end of a test, whichever way it is left.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

// 0.5 + sum of x^i / (i + 1), with two roots at the origin.
std::vector<double> polynomial(int degree) {
    // Entry i belongs to x^i. Degree 3, for instance, gives 0, 0, 0.5, 0.25. The degree must be at
    // least 2, because three entries are overwritten below.
    std::vector<double> c(degree + 1);
    for (int i = 0; i <= degree; ++i)
        c[i] = 1.0 / (i + 1);
    c[0] = c[1] = 0.0;
    c[2] = 0.5;
    return c;
}

TEST(PolyRootsScratch, RpolyGives33AtEveryAllocationStep) {
    InjectionOff off;
    const int16_t degree = 130;
    std::vector<double> c = polynomial(degree);
    // The seven working arrays of more than 100 entries.
    for (int step = 1; step <= 7; ++step) {
        // The 5.0 marks entries that were not written. After a failure only the first two may have
        // changed, to the roots at the origin.
        std::vector<double> re(degree, 5.0), im(degree, 5.0);
        int16_t d = degree;
        int32_t rc = 0;
        BSdbginit();
        fail_allocation_at(step);
        EXPECT_EQ(BSrpoly(&rc, c.data(), &d, re.data(), im.data()), FALSE) << step;
        EXPECT_EQ(rc, 33) << step;
        EXPECT_EQ(trace_names(), std::vector<std::string>{"BSrpoly"});
        EXPECT_EQ(re[0], 0.0);
        EXPECT_EQ(re[1], 0.0);
        for (int i = 2; i < degree; ++i)
            ASSERT_EQ(re[i], 5.0) << step;
    }
    fail_allocation_at(0);
    std::vector<double> re(degree), im(degree);
    int16_t d = degree;
    int32_t rc = 0;
    EXPECT_EQ(BSrpoly(&rc, c.data(), &d, re.data(), im.data()), TRUE);
    // Seven requests in an undisturbed run confirm that the loop above has covered each of them.
    EXPECT_EQ(allocation_requests(), 7);
}

TEST(PolyRootsScratch, UpToAHundredCoefficientsNeedNoScratch) {
    InjectionOff off;
    // Degree 99 means 100 coefficients, the largest size that must do without scratch memory.
    std::vector<double> c = polynomial(99);
    std::vector<double> re(99), im(99), roots(99);
    int16_t d = 99, count = 0;
    int32_t rc = 0;
    fail_allocation_at(0);
    EXPECT_EQ(BSrpoly(&rc, c.data(), &d, re.data(), im.data()), TRUE);
    double lo = -1.0, hi = 1.0;
    EXPECT_EQ(BSpoly2(&rc, &d, c.data(), &lo, &hi, &count, roots.data()), TRUE);
    // The count is not restarted between the two calls, so the zero holds for both solvers.
    EXPECT_EQ(allocation_requests(), 0);
}

TEST(PolyRootsScratch, Poly2AndPoly3Give33AndLeaveTheCount) {
    InjectionOff off;
    // Degree 101 has 102 coefficients, just above the limit.
    std::vector<double> c = polynomial(101);
    std::vector<double> roots(101);
    for (int which = 2; which <= 3; ++which) {
        for (int step = 1; step <= 2; ++step) {
            // The count starts at an impossible -7, so that any write by a failing call would
            // show.
            int16_t d = 101, count = -7;
            double lo = -1.0, hi = 1.0;
            int32_t rc = 0;
            BSdbginit();
            fail_allocation_at(step);
            const BSboolean ok = which == 2 ? BSpoly2(&rc, &d, c.data(), &lo, &hi, &count, roots.data())
                                            : BSpoly3(&rc, &d, c.data(), &lo, &hi, &count, roots.data());
            EXPECT_EQ(ok, FALSE);
            EXPECT_EQ(rc, 33);
            EXPECT_EQ(count, -7);
            // BSpoly3 is expected second in the trace: the failure arises in BSpoly2 and is then
            // reported by BSpoly3 as well.
            std::vector<std::string> want = {"BSpoly2"};
            if (which == 3) want.push_back("BSpoly3");
            EXPECT_EQ(trace_names(), want) << which << " " << step;
        }
    }
}

TEST(PolyRootsScratch, SplineZerosGive33AboveAHundredCoefficients) {
    InjectionOff off;
    const int32_t n = 120;
    std::vector<double> knots(n + 2), roots(n), starts(n), ends(n);
    // Clamping gives 0, 0, 1, 2, ..., 118, 119, 119: a double knot at each end and 122 in all, as
    // 120 coefficients of degree 1 need.
    for (int32_t i = 0; i < n + 2; ++i)
        knots[i] = std::max(0, std::min(i - 1, n - 1));
    std::vector<double> values(n);
    // The values repeat -1, 0, 1, each shifted by 1e-13. Entry 1 is therefore tiny but not zero,
    // which lets the test see whether it gets cleared.
    for (int32_t i = 0; i < n; ++i)
        values[i] = (i % 3) - 1.0 + 1e-13;
    // Scalars go in by address. For 120 coefficients there are 119 spans, and the last coefficient
    // has index 119.
    int16_t degree = 1;
    int32_t spans = n - 1, last = n - 1, nroots = -1, nover = -1, rc = 0;
    BSdbginit();
    fail_allocation_at(1);
    EXPECT_EQ(BSbzeroes(&rc, &degree, &spans, values.data(), &last, knots.data(), &nroots, roots.data(),
                        &nover, starts.data(), ends.data()),
              FALSE);
    EXPECT_EQ(rc, 33);
    EXPECT_EQ(trace_names(), std::vector<std::string>{"BSbzeroes"});
    EXPECT_EQ(values[1], 0.0) << "small values are cleared before the working arrays";
    fail_allocation_at(0);
    // This run works on the values as the failed call left them, with the small ones already
    // cleared.
    EXPECT_EQ(BSbzeroes(&rc, &degree, &spans, values.data(), &last, knots.data(), &nroots, roots.data(),
                        &nover, starts.data(), ends.data()),
              TRUE);
    EXPECT_EQ(allocation_requests(), 1);
    EXPECT_GT(nroots, 0);
}

} // namespace
