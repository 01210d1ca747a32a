// The knot-insertion matrix reproduces SISL's knot insertion.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <sisl.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The pole count is not stored but follows as knots.size() - order: the first case, order 4 with
// 10 knots, has 6 poles and grows to 11 with its 5 new knots.
struct InsertCase {
    int16_t order;
    std::vector<double> knots;  // coarse, order + poles entries
    std::vector<double> insert; // new knots, nondecreasing
    bool rational;
};

class InsertMatrix : public testing::TestWithParam<InsertCase> {};

// SISL and the matrix both form convex combinations of unit-sized poles, so
// they agree to a few ulps.
constexpr double kTol = 1e-13;

TEST_P(InsertMatrix, TimesTheCoarsePolesGivesSislsRefinedPoles) {
    const InsertCase c = GetParam();
    const int k = c.order, n = static_cast<int>(c.knots.size()) - k;
    const int dim = c.rational ? 4 : 3;
    // Weighted poles (x w, y w, z w, w), SISL's rcoef layout for rational curves.
    std::vector<double> poles(n * dim);
    for (int i = 0; i < n; ++i) {
        // The weights cycle through 0.5, 0.75 and 1.0, since weights of 1 throughout would hide a
        // mix-up of weighted and plain poles.
        double w = c.rational ? 0.5 + 0.25 * (i % 3) : 1.0;
        poles[i * dim + 0] = std::cos(0.7 * i) * w;
        poles[i * dim + 1] = std::sin(1.3 * i) * w;
        poles[i * dim + 2] = 0.1 * i * i * w;
        if (c.rational) poles[i * dim + 3] = w;
    }
    // SISL takes mutable pointers while c is const, hence the copies. The final 1 passed to
    // newCurve makes SISL copy the arrays, so poles stays usable below and freeCurve leaves the
    // vectors alone.
    std::vector<double> et = c.knots, epar = c.insert;
    SISLCurve* coarse = newCurve(n, k, et.data(), poles.data(), c.rational ? 2 : 1, 3, 1);
    ASSERT_NE(coarse, nullptr);
    SISLCurve* fine_cv = nullptr;
    int stat = 0;
    s1018(coarse, epar.data(), static_cast<int>(epar.size()), &fine_cv, &stat);
    ASSERT_GE(stat, 0);
    ASSERT_NE(fine_cv, nullptr);
    const int m = fine_cv->in;
    ASSERT_EQ(m, n + static_cast<int>(epar.size()));
    // For a rational curve ecoef holds poles divided by their weights. The matrix acts linearly on
    // weighted poles, so the comparison needs rcoef.
    const double* want = c.rational ? fine_cv->rcoef : fine_cv->ecoef;

    // A holds m rows of n entries, one row per refined pole. The -1 fill makes an entry left
    // unwritten upset its row sum.
    std::vector<double> fine(fine_cv->et, fine_cv->et + m + k), A(m * n, -1.0);
    int32_t rc = -9;
    BSinsrt_mat(c.order, n, et.data(), m, fine.data(), A.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < m; ++i) {
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += A[i * n + j];
        // Without a row sum of 1, shifting all coarse poles by one vector would not shift the
        // refined poles by the same vector.
        EXPECT_NEAR(sum, 1.0, kTol) << "row " << i;
        for (int d = 0; d < dim; ++d) {
            double v = 0.0;
            for (int j = 0; j < n; ++j)
                v += A[i * n + j] * poles[j * dim + d];
            EXPECT_NEAR(v, want[i * dim + d], kTol) << "pole " << i << " coordinate " << d;
        }
    }
    freeCurve(coarse);
    freeCurve(fine_cv);
}

// The last case has no repeated end knots: its curve runs only from 0.5 to 1, and the new knots
// lie inside that range.
INSTANTIATE_TEST_SUITE_P(
    Linsys, InsertMatrix,
    testing::Values(InsertCase{4, {0, 0, 0, 0, 1, 2, 3, 3, 3, 3}, {0.5, 1.5, 1.5, 2.0, 2.7}, false},
                    InsertCase{3, {0, 0, 0, 0.3, 0.6, 1, 1, 1}, {0.1, 0.3, 0.9}, true},
                    InsertCase{2, {0, 0, 1, 2, 3, 3}, {0.25, 2.5, 2.75}, false},
                    InsertCase{
                        5, {0, 0, 0, 0, 0, 0.2, 0.5, 0.5, 1, 1, 1, 1, 1}, {0.2, 0.35, 0.75, 0.99}, true},
                    InsertCase{4, {-1, -0.5, 0, 0.5, 1, 1.5, 2, 2.5}, {0.6, 0.75, 0.75}, false}));

TEST(InsertMatrix, SameKnotsGiveTheIdentity) {
    double knots[] = {0, 0, 0, 1, 2, 4, 4, 4};
    double A[25];
    int32_t rc = -9;
    BSinsrt_mat(3, 5, knots, 5, knots, A, &rc);
    ASSERT_EQ(rc, 0);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_NEAR(A[i * 5 + j], i == j ? 1.0 : 0.0, 1e-15);
}

TEST(InsertMatrix, RejectsOrdersCountsAndDegenerateKnots) {
    double knots[8] = {0, 0, 0, 1, 2, 4, 4, 4}, A[25];
    int32_t rc = 0;
    BSinsrt_mat(0, 5, knots, 5, knots, A, &rc);
    EXPECT_EQ(rc, 2);
    BSinsrt_mat(17, 5, knots, 5, knots, A, &rc);
    EXPECT_EQ(rc, 2);
    BSinsrt_mat(3, 2, knots, 5, knots, A, &rc);
    EXPECT_EQ(rc, -2);
    BSinsrt_mat(3, 5, knots, 0, knots, A, &rc);
    EXPECT_EQ(rc, -2);
    // Coarse knots all equal: no span, and the recurrence would divide by 0.
    double flat_knots[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    // The calls above failed as well, so the error record is started afresh: the count of 1 and
    // entry 0 then belong to the next call.
    BSdbginit();
    BSinsrt_mat(3, 5, flat_knots, 5, knots, A, &rc);
    EXPECT_EQ(rc, -5);
    ASSERT_EQ(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[0].name, "BSinsrt_mat");
}

} // namespace
