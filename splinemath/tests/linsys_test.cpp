// Dense LU, knot-removal elimination, Householder and banded least squares,
// checked against Eigen's solvers on the same problems.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <vector>

namespace {

using Mat = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Entries are drawn row by row from the caller's generator, so a fixed seed gives the same
// matrices on each run. Adding or moving a call changes everything drawn after it.
Mat random_matrix(int rows, int cols, std::mt19937& gen) {
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Mat m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            m(i, j) = u(gen);
    return m;
}

// Mat is row-major, so data() already has the [row * cols + col] order the library calls use here.
// The result is a copy: a solver may overwrite it while the Eigen matrix stays intact for the
// reference solution.
std::vector<double> flat(const Mat& m) {
    return std::vector<double>(m.data(), m.data() + m.size());
}

// The random problems below have condition numbers of order 10 to 100, so
// results agree with Eigen to a few hundred ulps of their unit-sized values.
constexpr double kSolveTol = 1e-11;

TEST(Decomp, SolvesRandomSystemsLikeEigen) {
    std::mt19937 gen(7);
    for (int n : {1, 2, 3, 5, 8, 13}) {
        // The shift moves the diagonal from [-1, 1) to [1, 3), which for n = 1 keeps the only
        // pivot away from zero.
        Mat A = random_matrix(n, n, gen) + 2.0 * Mat::Identity(n, n);
        // Eigen's Random draws from std::rand, not from gen, so the seed above fixes A but not b.
        Eigen::VectorXd b = Eigen::VectorXd::Random(n);
        Eigen::VectorXd want = A.partialPivLu().solve(b);
        std::vector<double> lu = flat(A), x(b.data(), b.data() + n);
        // The start value -9 is not an expected code, so a 0 afterwards must have been written by
        // the call.
        int32_t rc = -9, nn = n;
        int16_t permute = 1;
        // With permute 1 the factorisation applies its row exchanges to x as well. BSsolve
        // receives no pivot record, so x has to pass through this call first; BSsolve then
        // replaces it by the solution.
        ASSERT_TRUE(BSdecomp(&rc, &nn, lu.data(), &permute, x.data()));
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(BSsolve(&rc, &nn, lu.data(), x.data()));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(x[i], want[i], kSolveTol) << "n " << n << " i " << i;
    }
}

TEST(Decomp, TieKeepsTheUpperRowAndFlagZeroLeavesRhs) {
    // Column 0 holds 1 and -1: row 0 stays the pivot row.
    double A[4] = {1.0, 2.0, -1.0, 3.0};
    double rhs[2] = {10.0, 20.0};
    int32_t rc = 0, n = 2;
    int16_t permute = 0;
    ASSERT_TRUE(BSdecomp(&rc, &n, A, &permute, rhs));
    EXPECT_EQ(A[0], 1.0);
    EXPECT_EQ(A[1], 2.0);
    EXPECT_EQ(A[2], -1.0); // multiplier
    EXPECT_EQ(A[3], 5.0);  // 3 - (-1)(2)
    // A strictly larger entry lower down is taken, and flag 0 keeps rhs.
    double B[4] = {1.0, 2.0, -3.0, 3.0};
    ASSERT_TRUE(BSdecomp(&rc, &n, B, &permute, rhs));
    EXPECT_EQ(B[0], -3.0);
    EXPECT_EQ(rhs[0], 10.0);
    EXPECT_EQ(rhs[1], 20.0);
}

TEST(Decomp, SingularMatrixGivesMinusOne) {
    // Row 1 is twice row 0. The pivot 2 turns row 0 into (0, 0, 0) and row 2 into (0, -2, -2), so
    // after the pivot -2 nothing is left for the third. All these steps are exact in doubles,
    // which makes the last pivot a true zero.
    double A[9] = {1, 2, 3, 2, 4, 6, 1, 0, 1};
    double rhs[3] = {0, 0, 0};
    int32_t rc = 0, n = 3;
    int16_t permute = 1;
    // The error count of 1 and entry 0 checked below hold only if no record from an earlier test
    // remains, hence the call to BSdbginit first.
    BSdbginit();
    EXPECT_FALSE(BSdecomp(&rc, &n, A, &permute, rhs));
    EXPECT_EQ(rc, -1);
    ASSERT_EQ(BSerrcount, 1);
    EXPECT_STREQ(BSfile_name[0].name, "BSdecomp");
}

// Knot-removal system as a dense matrix: unknowns x_0 .. x_(n-2), u.
struct GaussCase {
    // n counts the equations, which equals the n - 1 unknowns x plus u; d is the number of
    // right-hand-side columns.
    int n, d;
    std::vector<double> alpha; // empty: random alpha >= 0.5
};

class ModGauss : public testing::TestWithParam<GaussCase> {};

// Builds the system densely for Eigen, solves it with BSmod_gauss in both error_only modes and
// compares the rows that each mode is expected to deliver.
TEST_P(ModGauss, AgreesWithADenseSolve) {
    const GaussCase c = GetParam();
    const int n = c.n, d = c.d;
    std::mt19937 gen(11 + n + d);
    // Random alphas start at 0.6, so none falls below the 0.5 that the search for s looks for;
    // cases with a split have to list their alphas. The same range keeps beta away from zero.
    std::uniform_real_distribution<double> u(0.6, 1.5), w(-1.0, 1.0);
    std::vector<double> alpha = c.alpha, beta(n - 1), gamma(n);
    if (alpha.empty())
        for (int r = 0; r < n; ++r)
            alpha.push_back(u(gen));
    for (auto& b : beta)
        b = u(gen);
    for (auto& g : gamma)
        g = w(gen);
    Mat M = Mat::Zero(n, n), R = random_matrix(n, d, gen);
    // Equation r reads beta[r-1] x_(r-1) + alpha[r] x_r + gamma[r] u. The last one has no alpha
    // term, since there are only n - 1 unknowns x. For n = 5, row 4 holds beta[3] in column 3 and
    // gamma[4] in column 4, and alpha[4] goes unused.
    for (int r = 0; r < n; ++r) {
        if (r > 0) M(r, r - 1) = beta[r - 1];
        if (r < n - 1) M(r, r) = alpha[r];
        M(r, n - 1) = gamma[r];
    }
    Mat want = M.fullPivLu().solve(R);
    for (int16_t error_only : {0, 1}) {
        // gamma and the right-hand side are copied afresh for each mode. alpha and beta are passed
        // uncopied, so the second pass and the search for s rely on them coming back unchanged.
        std::vector<double> g = gamma, rr = flat(R);
        int32_t rc = -9;
        BSmod_gauss(alpha.data(), beta.data(), g.data(), error_only, rr.data(), n, d, &rc);
        ASSERT_EQ(rc, 0);
        // s is the first row from 1 to n - 2 whose alpha is below 0.5, or n - 1 if there is none.
        // The alphas 0.9, 0.8, 0.7, 0.3, 0.8, 1.0 give s = 3; for n = 2 the loop is empty and s =
        // 1.
        int s = n - 1;
        for (int r = 1; r <= n - 2; ++r)
            if (alpha[r] < 0.5) {
                s = r;
                break;
            }
        for (int r = 0; r < n; ++r) {
            // In error_only mode just x_(s-1) and u are compared. With n = 6 and s = 3 these are
            // rows 2 and 5; for n = 2 they are both rows.
            if (error_only && r != s - 1 && r != n - 1) continue;
            for (int k = 0; k < d; ++k)
                EXPECT_NEAR(rr[r * d + k], want(r, k), kSolveTol)
                    << "row " << r << " error_only " << error_only;
        }
    }
}

// The first two cases have no split. The others split at s = 3, at the lowest possible row s = 1,
// and at the highest one s = n - 2 = 2. The generated suite is called Linsys/ModGauss, so it does
// not clash with the plain ModGauss test below.
INSTANTIATE_TEST_SUITE_P(Linsys, ModGauss,
                         testing::Values(GaussCase{2, 3, {}}, GaussCase{5, 1, {}},
                                         GaussCase{6, 3, {0.9, 0.8, 0.7, 0.3, 0.8, 1.0}},
                                         GaussCase{7, 12, {0.9, 0.2, 0.7, 0.6, 0.8, 0.9, 1.0}},
                                         GaussCase{4, 2, {0.9, 0.8, 0.1, 1.0}}));

TEST(ModGauss, RefusesTooFewRowsAndZeroDivisors) {
    double alpha[3] = {1.0, 1.0, 1.0}, beta[2] = {1.0, 1.0}, gamma[3] = {1.0, 2.0, 3.0};
    double R[3] = {4.0, 5.0, 6.0};
    int32_t rc = 0;
    BSmod_gauss(alpha, beta, gamma, 0, R, 1, 1, &rc);
    EXPECT_EQ(rc, -2);
    BSmod_gauss(alpha, beta, gamma, 0, R, 3, 0, &rc);
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(R[0], 4.0);
    // A zero first alpha before the split: refused before anything changes.
    alpha[0] = 0.0;
    BSmod_gauss(alpha, beta, gamma, 0, R, 3, 1, &rc);
    EXPECT_EQ(rc, -5);
    EXPECT_EQ(gamma[1], 2.0);
    // A vanishing determinant of the last two equations.
    double a2[2] = {1.0, 0.0}, b2[1] = {2.0}, g2[2] = {1.0, 2.0}, r2[2] = {1.0, 1.0};
    // The equations are x_0 + u = 1 and 2 x_0 + 2 u = 1, with determinant 1 * 2 - 2 * 1 = 0.
    BSmod_gauss(a2, b2, g2, 0, r2, 2, 1, &rc);
    EXPECT_EQ(rc, -5);
}

TEST(Householder, LeastSquaresAgreeWithEigenForSeveralRightHandSides) {
    std::mt19937 gen(3);
    // Each shape is {equations, unknowns, right-hand sides}; the list includes a square system and
    // a single unknown.
    const int32_t shapes[][3] = {{12, 5, 3}, {4, 4, 2}, {7, 1, 1}, {30, 9, 4}};
    for (const auto& shape : shapes) {
        int32_t m = shape[0], n = shape[1], nrhs = shape[2];
        Mat A = random_matrix(m, n, gen), B = random_matrix(m, nrhs, gen);
        Mat want = A.colPivHouseholderQr().solve(B);
        std::vector<double> a = flat(A), b = flat(B), x(n * nrhs);
        int32_t rc = -9;
        ASSERT_TRUE(BShousehld(&rc, &m, &n, a.data(), &nrhs, b.data(), x.data()));
        EXPECT_EQ(rc, 0);
        for (int i = 0; i < n; ++i)
            for (int r = 0; r < nrhs; ++r)
                EXPECT_NEAR(x[i * nrhs + r], want(i, r), kSolveTol);
        // The triangle is Eigen's R up to the signs of its rows.
        Mat Rq = A.householderQr().matrixQR().triangularView<Eigen::Upper>();
        // BShousehld leaves its triangle in a, still with n entries to a row. Only diagonal
        // entries are compared, and by size, because the sign of each reflected row is a free
        // choice.
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(std::fabs(a[i * n + i]), std::fabs(Rq(i, i)), kSolveTol);
    }
}

TEST(Householder, WideMatrixGivesMinusTwoAndRankLossMinusOne) {
    double A[6] = {1, 2, 3, 4, 5, 6}, B[2] = {1, 1}, X[3] = {7, 7, 7};
    int32_t rc = 0, m = 2, n = 3, nrhs = 1;
    EXPECT_FALSE(BShousehld(&rc, &m, &n, A, &nrhs, B, X));
    EXPECT_EQ(rc, -2);
    EXPECT_EQ(A[5], 6.0);
    EXPECT_EQ(X[2], 7.0);
    // Zero unknowns are refused with the same code although m >= n holds.
    n = 0;
    EXPECT_FALSE(BShousehld(&rc, &m, &n, A, &nrhs, B, X));
    EXPECT_EQ(rc, -2);
    // Second column a multiple of the first.
    double C[6] = {1, 2, 2, 4, 3, 6}, D[3] = {1, 2, 3}, Y[2];
    m = 3, n = 2;
    EXPECT_FALSE(BShousehld(&rc, &m, &n, C, &nrhs, D, Y));
    EXPECT_EQ(rc, -1);
}

TEST(Householder, TransformSkipsAZeroColumnAndKeepsTheRest) {
    // Column 0 is zero: no reflection there; column 1 is still reduced.
    double A[6] = {0, 3, 0, 4, 0, 0}, B[3] = {1, 2, 3};
    int32_t rc = -9;
    // Rank loss is no error at this stage: the transform returns 0 here, whereas BShousehld
    // answers -1 for dependent columns.
    BShshldtran(3, 2, 1, A, B, &rc);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(A[0], 0.0);
    EXPECT_NEAR(std::fabs(A[3]), 4.0, 1e-15); // the norm of (4, 0) below row 0
    EXPECT_EQ(A[1], 3.0);
    // The reflection is orthogonal: the rhs keeps its norm.
    EXPECT_NEAR(B[0] * B[0] + B[1] * B[1] + B[2] * B[2], 14.0, 1e-13);
}

// A banded least-squares problem: its blocks, and the same equations dense.
struct Band {
    // Block i has rows[i] equations in the nb consecutive variables from first_col[i] on. G stores
    // those nb coefficients per equation, block after block; dense holds the same equations at
    // full width.
    int nb, nrhs;
    std::vector<int32_t> rows, first_col;
    Mat dense, rhs;
    std::vector<double> G;
    // first_col must not decrease, so the last block reaches furthest: first columns 0, 2, 3, 5
    // with nb = 4 give 9 variables.
    int N() const { return first_col.back() + nb; }
};

Band make_band(int nb, int nrhs, std::vector<int32_t> rows, std::vector<int32_t> first_col, unsigned seed,
               int extra_cols = 0) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Band b{nb, nrhs, rows, first_col, {}, {}, {}};
    int total = 0;
    for (int r : rows)
        total += r;
    // The extra variables take the columns after the N banded ones. They appear only in dense and
    // not in G, so a caller has to hand them to the library by another route.
    b.dense = Mat::Zero(total, b.N() + extra_cols);
    b.rhs = random_matrix(total, nrhs, gen);
    int row = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        for (int r = 0; r < rows[i]; ++r, ++row) {
            for (int c = 0; c < nb; ++c) {
                // Adding 2 to one entry per row, cycling through the columns (0, 1, 2, 0 for nb =
                // 3), keeps the columns of a block clearly independent.
                double v = u(gen) + (c == r % nb ? 2.0 : 0.0);
                b.G.push_back(v);
                b.dense(row, first_col[i] + c) = v;
            }
            for (int e = 0; e < extra_cols; ++e)
                b.dense(row, b.N() + e) = u(gen);
        }
    return b;
}

struct BandCase {
    const char* name;
    int nb, nrhs;
    std::vector<int32_t> rows, first_col;
};

class BandedLeastSquares : public testing::TestWithParam<BandCase> {};

TEST_P(BandedLeastSquares, AgreesWithEigen) {
    const BandCase c = GetParam();
    Band b = make_band(c.nb, c.nrhs, c.rows, c.first_col, 5);
    Mat want = b.dense.colPivHouseholderQr().solve(b.rhs);
    std::vector<double> G = b.G, rhs = flat(b.rhs);
    int32_t rc = -9;
    BSbndhshold(G.data(), static_cast<int32_t>(c.rows.size()), b.rows.data(), c.nb, b.first_col.data(),
                c.nrhs, rhs.data(), &rc);
    ASSERT_EQ(rc, 0);
    // The solution comes back in the first N rows of rhs, which on input held one row per
    // equation; hence at least N equations are needed.
    for (int j = 0; j < b.N(); ++j)
        for (int r = 0; r < c.nrhs; ++r)
            EXPECT_NEAR(rhs[j * c.nrhs + r], want(j, r), kSolveTol) << "x " << j;
}

// The cases cover as many equations as unknowns (4 of 4, and 6 one-row blocks for 6), blocks
// starting at the same variable, and a step equal to nb, where neighbouring blocks share no
// variable. The names become part of the test names, so they may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Linsys, BandedLeastSquares,
    testing::Values(BandCase{"square_single_block", 4, 2, {4}, {0}},
                    BandCase{"blocks_of_one_row", 3, 1, {1, 1, 1, 1, 1, 1}, {0, 1, 2, 3, 3, 3}},
                    BandCase{"dropped_rows", 4, 2, {9, 8, 10, 9}, {0, 2, 3, 5}},
                    BandCase{"repeated_first_columns", 4, 3, {3, 2, 4, 5, 3, 6}, {0, 0, 1, 1, 1, 4}},
                    BandCase{"step_of_a_full_band", 3, 1, {5, 5}, {0, 3}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BandedLeastSquares, RejectsBadCountsAndLayouts) {
    // Large enough for each layout below: the widest needs 8 rows of 4 coefficients, the longest 9
    // equations. Only return codes are compared, so the buffers are not refilled between cases.
    std::vector<double> G(40, 1.0), rhs(10, 1.0);
    struct Bad {
        int32_t nblocks, nb, nrhs;
        std::vector<int32_t> rows, first_col;
        int32_t code;
    } cases[] = {
        {1, 4, 1, {3}, {0}, -2},             // fewer equations than variables
        {2, 2, 1, {3, 3}, {1, 2}, -2},       // first_col[0] not 0
        {3, 2, 1, {3, 3, 3}, {0, 2, 1}, -2}, // decreasing
        {2, 2, 1, {4, -1}, {0, 1}, -2},      // negative row count
        {0, 2, 1, {3}, {0}, -2},             // no blocks
        {2, 2, 1, {4, 4}, {0, 3}, -1},       // variable 2 in no equation
        {2, 4, 1, {2, 6}, {0, 3}, -1},       // variables 0 .. 2 with two equations
    };
    for (const Bad& c : cases) {
        int32_t rc = 0;
        std::vector<int32_t> rows = c.rows, fc = c.first_col;
        BSbndhshold(G.data(), c.nblocks, rows.data(), c.nb, fc.data(), c.nrhs, rhs.data(), &rc);
        EXPECT_EQ(rc, c.code);
    }
    // Rank loss inside the band: a zero column.
    Band b = make_band(3, 1, {5}, {0}, 9);
    // Five equations for three variables pass the count checks, so the loss can show up only
    // during the elimination. b.dense is left as it was, since it is not used here.
    for (int r = 0; r < 5; ++r)
        b.G[r * 3 + 1] = 0.0;
    std::vector<double> r2 = flat(b.rhs);
    int32_t rc = 0;
    BSbndhshold(b.G.data(), 1, b.rows.data(), 3, b.first_col.data(), 1, r2.data(), &rc);
    EXPECT_EQ(rc, -1);
}

TEST(BandedLeastSquares, KeptRowsAndExtraVariablesGiveTheFullSolution) {
    // Two extra variables outside the band, carried as the first rhs columns.
    const int nb = 3, nextra = 2, nrhs = 2, width = nextra + nrhs;
    Band b = make_band(nb, nrhs, {6, 4, 5, 7}, {0, 1, 1, 3}, 13, nextra);
    const int N = b.N(), total = static_cast<int>(b.dense.rows());
    Mat want = b.dense.colPivHouseholderQr().solve(b.rhs);
    std::vector<double> G = b.G, rhs(total * width);
    // Each row of rhs holds the coefficients of the extra variables first and the true right-hand
    // sides after them, so the reduction transforms both alike.
    for (int r = 0; r < total; ++r) {
        for (int e = 0; e < nextra; ++e)
            rhs[r * width + e] = b.dense(r, N + e);
        for (int c = 0; c < nrhs; ++c)
            rhs[r * width + nextra + c] = b.rhs(r, c);
    }
    int32_t rc = -9;
    BSbndhshdtr(G.data(), 4, b.rows.data(), nb, b.first_col.data(), width, rhs.data(), &rc);
    ASSERT_EQ(rc, 0);
    // The back substitution expects the values of the extra variables in rows N and N + 1, under
    // the right-hand-side columns. They have to be stored between the two calls; Eigen's solution
    // supplies them here.
    for (int e = 0; e < nextra; ++e)
        for (int c = 0; c < nrhs; ++c)
            rhs[(N + e) * width + nextra + c] = want(N + e, c);
    BSbndhsback(G.data(), 4, nb, b.first_col.data(), width, nextra, rhs.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int j = 0; j < N; ++j)
        for (int c = 0; c < nrhs; ++c)
            EXPECT_NEAR(rhs[j * width + nextra + c], want(j, c), kSolveTol) << "x " << j;

    // One column in all cannot contain two columns of extra variables.
    BSbndhsback(G.data(), 4, nb, b.first_col.data(), 1, 2, rhs.data(), &rc);
    EXPECT_EQ(rc, -2);
    BSbndhshdtr(G.data(), 4, b.rows.data(), 0, b.first_col.data(), width, rhs.data(), &rc);
    EXPECT_EQ(rc, -2);
    // A zero triangle gives a zero divisor. The second buffer has 5 rows: 3 for the band variables
    // and 2 for the extra ones.
    std::vector<double> zero(3 * nb, 0.0), one(5 * width, 1.0);
    int32_t fc0 = 0;
    BSbndhsback(zero.data(), 1, nb, &fc0, width, nextra, one.data(), &rc);
    EXPECT_EQ(rc, -1);
}

} // namespace
