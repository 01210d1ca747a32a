// Scratch exhaustion in the linear-system and Newton kernels: code 33, no
// block left behind.
#include "core/alloc_hooks.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <vector>

using splinemath::detail::fail_allocation_at;

namespace {

// Each test holds one of these so that the injection is switched off on the way out, even when a
// failed ASSERT returns early; otherwise an armed failure would hit the next test.
struct InjectionOff {
    ~InjectionOff() { fail_allocation_at(0); }
};

TEST(LinsysScratch, ModGaussWithWideRowsGives33) {
    InjectionOff off;
    const int n = 3, d = 11;
    double alpha[3] = {1, 1, 1}, beta[2] = {1, 1}, gamma[3] = {1, 2, 3};
    std::vector<double> R(n * d, 1.0);
    int32_t before = BSlist_al.count, rc = 0;
    fail_allocation_at(1);
    BSmod_gauss(alpha, beta, gamma, 0, R.data(), n, d, &rc);
    EXPECT_EQ(rc, 33);
    EXPECT_EQ(gamma[1], 2.0); // nothing eliminated yet
    EXPECT_EQ(BSlist_al.count, before);
}

TEST(LinsysScratch, InsertMatrixGives33) {
    InjectionOff off;
    // Eight knots fit order 3 with 5 coefficients (3 + 5). The same vector serves as both knot
    // sets, and A has room for 5 x 5 entries.
    double knots[8] = {0, 0, 0, 1, 2, 3, 3, 3}, A[25];
    int32_t rc = 0;
    fail_allocation_at(1);
    BSinsrt_mat(3, 5, knots, 5, knots, A, &rc);
    EXPECT_EQ(rc, 33);
}

// The residual x - 0.5 vanishes at 0.5 in each variable, inside the bounds 0 and 1 used below. The
// count of 6 is fixed here and must match the problem's.
BSboolean linear(int32_t*, double* x, double* f, void**) {
    for (int i = 0; i < 6; ++i)
        f[i] = x[i] - 0.5;
    return TRUE;
}

TEST(LinsysScratch, NewtonWithSixVariablesGives33AtEveryArray) {
    InjectionOff off;
    for (int step = 1; step <= 5; ++step) {
        // Fresh vectors for each step, so that no run starts from what an earlier one wrote.
        std::vector<double> low(6, 0.0), high(6, 1.0), start(6, 0.25), sol(6, 0.0);
        std::vector<BSboolean> per(6, FALSE);
        BSqnwt_problem p{low.data(), high.data(), 1e-10,        1e-10, 6,          10, 1,
                         per.data(), nullptr,     start.data(), 0,     sol.data(), 0.0};
        int32_t before = BSlist_al.count, rc = 0;
        fail_allocation_at(step);
        EXPECT_FALSE(BSqnwt(&rc, &p, linear));
        EXPECT_EQ(rc, 33) << "array " << step;
        EXPECT_EQ(BSlist_al.count, before);
    }
    // The same problem with the injection off must converge, which ties the 33 above to the failed
    // arrays and not to the problem itself.
    fail_allocation_at(0);
    std::vector<double> low(6, 0.0), high(6, 1.0), start(6, 0.25), sol(6, 0.0);
    std::vector<BSboolean> per(6, FALSE);
    BSqnwt_problem p{low.data(), high.data(), 1e-10,        1e-10, 6,          10, 1,
                     per.data(), nullptr,     start.data(), 0,     sol.data(), 0.0};
    int32_t rc = 0;
    EXPECT_TRUE(BSqnwt2(&rc, &p, linear));
    for (double v : sol)
        EXPECT_NEAR(v, 0.5, 1e-9);
}

TEST(LinsysScratch, PointSetAbove33PointsGives33WithTheCentroid) {
    InjectionOff off;
    std::vector<double> pts;
    // The points (i, 2i, 0) lie on one line. Their mean x is (0 + 33) / 2 = 16.5, the value
    // expected even when the scratch array fails.
    for (int i = 0; i < 34; ++i)
        pts.insert(pts.end(), {double(i), 2.0 * i, 0.0});
    int32_t cls = -9, rc = 0;
    double point[3], vector[3] = {7, 7, 7}, deviation = -1;
    fail_allocation_at(1);
    BSlsqptlnpl(34, pts.data(), nullptr, 3, &cls, point, vector, &deviation, &rc);
    EXPECT_EQ(rc, 33);
    EXPECT_EQ(cls, 0);
    EXPECT_DOUBLE_EQ(point[0], 16.5);
    // Still the 7 set beforehand: the failing call writes the centroid but no direction.
    EXPECT_EQ(vector[0], 7.0);
    fail_allocation_at(0);
    BSlsqptlnpl(34, pts.data(), nullptr, 3, &cls, point, vector, &deviation, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(cls, 2);
}

} // namespace
