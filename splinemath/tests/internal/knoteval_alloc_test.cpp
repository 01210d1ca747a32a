// Scratch exhaustion in the knot and evaluation routines: code 33 (or -13
// for a caller's array), no block left behind, the caller's array unchanged.
#include "core/alloc_hooks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <vector>

using namespace splinemath::detail;

namespace {

struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

TEST(KnotEvalExhaustion, ScratchFailuresGive33AndLeaveNothingAllocated) {
    InjectionOff off;
    const int32_t before = BSlist_al.count;
    // Nodes of a vector of more than 100 knots.
    std::vector<double> t(130);
    for (int i = 0; i < 130; ++i)
        t[i] = i < 4 ? 0 : (i > 125 ? 122 : i - 3);
    std::vector<double> values(200);
    int32_t count = 0, rc = 0;
    for (int step = 1; step <= 3; ++step) {
        fail_allocation_at(step);
        BSnodevals(4, 130, t.data(), 0, &count, values.data(), &rc);
        EXPECT_EQ(rc, 33) << "step " << step;
        EXPECT_EQ(BSlist_al.count, before);
    }
    // Columns of more than 100 poles.
    std::vector<double> poles(3 * 2 * 150, 1.0);
    double ul = 0, vl = 0;
    fail_allocation_at(1);
    BSsfpldstuv(2, 150, poles.data(), nullptr, &ul, &vl, &rc);
    EXPECT_EQ(rc, 33);
    // The two working arrays of the curvature display.
    std::vector<double> k = {0, 0, 0, 1, 1, 1}, p = {0, 0, 0, 1, 1, 0, 2, 0, 0};
    BScurve cv{};
    cv.order = 3;
    cv.num_poles = 3;
    cv.num_knots = 6;
    cv.knots = k.data();
    cv.poles = p.data();
    const double u[2] = {0, 1};
    double curv[2], radii[2], pairs[12];
    for (int step = 1; step <= 2; ++step) {
        fail_allocation_at(step);
        BScvarrevc(&cv, 2, u, 1.0, curv, radii, pairs, &rc);
        EXPECT_EQ(rc, 33) << "step " << step;
    }
    // A binomial row too long for the local array.
    const int32_t n = 200, kk = 100;
    fail_allocation_at(1);
    EXPECT_EQ(BScomb(&rc, &n, &kk), 0);
    EXPECT_EQ(rc, 33);
    fail_allocation_at(0);
    EXPECT_EQ(BScomb(&rc, &n, &kk), -1); // and without the failure: too large for 32 bits
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(BSlist_al.count, before);
}

TEST(KnotEvalExhaustion, NewktrKeepsTheKnotArrayWhenItCannotGrow) {
    InjectionOff off;
    const int32_t before = BSlist_al.count;
    const std::vector<double> t = {0, 0, 0, 1, 2, 2, 2};
    double* knots = static_cast<double*>(BSdbgalloc(7 * sizeof(double)));
    std::copy(t.begin(), t.end(), knots);
    int32_t last = -1, rc = 0;
    fail_allocation_at(1);
    BSnewktr(2, 3, FALSE, 3, &knots, &last, &rc);
    EXPECT_EQ(rc, -13);
    EXPECT_EQ(std::vector<double>(knots, knots + 7), t);
    BSdbgfree(knots);
    // More than 34 knots: the working arrays come from scratch.
    std::vector<double> big(40);
    for (int i = 0; i < 40; ++i)
        big[i] = i < 3 ? 0 : (i > 36 ? 34 : i - 2);
    double* bk = static_cast<double*>(BSdbgalloc(40 * sizeof(double)));
    std::copy(big.begin(), big.end(), bk);
    fail_allocation_at(1);
    BSnewktr(2, 36, FALSE, 3, &bk, &last, &rc);
    EXPECT_EQ(rc, 33);
    EXPECT_EQ(std::vector<double>(bk, bk + 40), big);
    BSdbgfree(bk);
    EXPECT_EQ(BSlist_al.count, before);
}

} // namespace
