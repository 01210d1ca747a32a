// The 3 x 3 eigen-solver against Eigen's self-adjoint solver, and the conic
// axis against a generalised eigenproblem.
#include <gtest/gtest.h>
#include <splinemath.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using Mat3 = Eigen::Matrix<double, 3, 3, Eigen::RowMajor>;

Mat3 random_rotation(std::mt19937& gen) {
    std::normal_distribution<double> g;
    Eigen::Quaterniond q(g(gen), g(gen), g(gen), g(gen));
    return q.normalized().toRotationMatrix();
}

struct Result {
    int32_t rc = -9, count = -9;
    double values[3], vectors[9];
};

Result solve(const Mat3& m) {
    Result r;
    Mat3 copy = m;
    BSeig3x3(copy.data(), &r.count, r.values, r.vectors, &r.rc);
    return r;
}

Eigen::Vector3d vec(const Result& r, int k) {
    return Eigen::Vector3d(r.vectors + 3 * k);
}

// Values of unit-sized matrices come from the roots of a cubic and vectors
// from a pivoted elimination; with eigenvalue gaps of order 0.01 or more both
// are good to about 1e-12. 1e-9 leaves room for the worst random draw.
constexpr double kTol = 1e-9;

TEST(Eig3x3, RandomSymmetricMatricesAgreeWithEigen) {
    std::mt19937 gen(17);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    int checked = 0;
    for (int trial = 0; trial < 200; ++trial) {
        Mat3 a;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j <= i; ++j)
                a(i, j) = a(j, i) = u(gen);
        const double scale = trial % 10 == 9 ? 1e13 : 1.0; // the scaled path
        a *= scale;
        Eigen::SelfAdjointEigenSolver<Mat3> es(a);
        Eigen::Vector3d want = es.eigenvalues();
        std::array<int, 3> order = {0, 1, 2};
        std::sort(order.begin(), order.end(),
                  [&](int x, int y) { return std::fabs(want[x]) > std::fabs(want[y]); });
        double gap = 1e300;
        for (int i = 0; i < 3; ++i)
            for (int j = i + 1; j < 3; ++j)
                gap = std::min(gap, std::fabs(want[i] - want[j]) / scale);
        if (gap < 1e-2) continue; // near-double values: merged by design, tested below
        ++checked;
        Result r = solve(a);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.count, 3);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.values[k], want[order[k]], kTol * scale) << trial;
            Eigen::Vector3d v = vec(r, k);
            EXPECT_NEAR(v.norm(), 1.0, kTol);
            EXPECT_NEAR(std::fabs(v.dot(es.eigenvectors().col(order[k]))), 1.0, kTol)
                << trial << " vector " << k;
        }
        EXPECT_GT(vec(r, 0).cross(vec(r, 1)).dot(vec(r, 2)), 0.0) << "right-handed";
    }
    EXPECT_GT(checked, 150);
}

TEST(Eig3x3, DoubleAndTripleValuesGiveTheirEigenspaces) {
    std::mt19937 gen(23);
    struct Case {
        double d0, d1, d2;
    } cases[] = {{3.0, 3.0, 1.0}, {5.0, 2.0, 2.0}, {4.0, 4.0, 0.0}, {-3.0, 2.0, 2.0}};
    for (const Case& c : cases) {
        Mat3 q = random_rotation(gen);
        Mat3 a = q * Eigen::Vector3d(c.d0, c.d1, c.d2).asDiagonal() * q.transpose();
        Result r = solve(a);
        ASSERT_EQ(r.rc, 0);
        ASSERT_EQ(r.count, 3);
        const double want[3] = {c.d0, c.d1, c.d2};
        // A double root of the characteristic cubic is only found to about
        // the square root of the rounding error; the merged mean is better,
        // but not to kTol.
        const double tol = 1e-7;
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(r.values[k], want[k], tol);
            Eigen::Vector3d v = vec(r, k);
            ASSERT_GT(v.norm(), 0.1);
            // Each vector lies in its value's eigenspace; those of a double
            // value need not be unit vectors.
            EXPECT_NEAR((a * v - want[k] * v).norm() / v.norm(), 0.0, tol) << c.d0 << " " << k;
        }
        // Independent, though the pair of a double value need not be orthogonal.
        EXPECT_GT(std::fabs(vec(r, 0).normalized().cross(vec(r, 1).normalized()).dot(vec(r, 2).normalized())),
                  0.1);
    }
    Mat3 a = 2.0 * Mat3::Identity();
    Result r = solve(a);
    ASSERT_EQ(r.rc, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(r.values[k], 2.0);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(r.vectors[i], i % 4 == 0 ? 1.0 : 0.0);
}

TEST(Eig3x3, DiagonalValuesSortedByMagnitude) {
    double m[9] = {1, 0, 0, 0, -5, 0, 0, 0, 3};
    double values[3];
    int32_t count = 0, rc = -9;
    BSeigval3x3(m, &count, values, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(values[0], -5.0);
    EXPECT_EQ(values[1], 3.0);
    EXPECT_EQ(values[2], 1.0);
    double bad[9] = {NAN, 1, 0, 1, 2, 0, 0, 0, 3};
    BSeigval3x3(bad, &count, values, &rc);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(count, 0);
}

TEST(Eig3x3, VectorsOfAGivenMultiplicity) {
    double m[9] = {2, 1, 0, 1, 2, 0, 0, 0, 3}; // values 3 (double: e0+e1, e2) and 1
    double v[9];
    int32_t count = 0, rc = -9;
    BSeigvcm3x3(m, 3.0, 2, &count, v, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(count, 2);
    for (int k = 0; k < 2; ++k) {
        Eigen::Vector3d x(v + 3 * k);
        EXPECT_NEAR((Eigen::Map<const Mat3>(m) * x - 3.0 * x).norm(), 0.0, 1e-14);
    }
    BSeigvcm3x3(m, 1.0, 1, &count, v, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(count, 1);
    EXPECT_NEAR(std::fabs(v[0] - v[1]), std::sqrt(2.0), 1e-15);
    EXPECT_NEAR(v[2], 0.0, 1e-15);
    BSeigvcm3x3(m, 1.0, 4, &count, v, &rc);
    EXPECT_EQ(rc, -2);
    // Multiplicity 1 for a value that is in fact double: still a null vector.
    BSeigvcm3x3(m, 3.0, 1, &count, v, &rc);
    ASSERT_EQ(rc, 0);
    Eigen::Vector3d x(v);
    EXPECT_NEAR(x.norm(), 1.0, 1e-15);
    EXPECT_NEAR((Eigen::Map<const Mat3>(m) * x - 3.0 * x).norm(), 0.0, 1e-14);
}

TEST(EigCon, AxisIsAUnitEigenvectorOfTheConicForm) {
    std::mt19937 gen(29);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int trial = 0; trial < 50; ++trial) {
        Eigen::Vector3d A(u(gen), u(gen), u(gen)), B(u(gen), u(gen), u(gen));
        const double q = u(gen), G = u(gen);
        Eigen::Matrix2d gram, form;
        gram << A.dot(A), A.dot(B), A.dot(B), B.dot(B);
        form << 2 * q * G, (2 * q - 1) * G, (2 * q - 1) * G, 2 * q * G;
        Eigen::GeneralizedSelfAdjointEigenSolver<Eigen::Matrix2d> es(form, gram);
        for (int k = 0; k < 2; ++k) {
            const double lambda = es.eigenvalues()[k];
            double e0 = 9, e1 = 9;
            int32_t rc = -9;
            EXPECT_TRUE(BSeigcon(&rc, gram(0, 0), gram(0, 1), gram(1, 1), q, G, lambda, &e0, &e1));
            EXPECT_EQ(rc, 0);
            Eigen::Vector2d e(e0, e1);
            // Relative to the size of the data; the Gram matrices are not
            // badly conditioned for random vectors.
            EXPECT_NEAR((e0 * A + e1 * B).norm(), 1.0, 1e-12);
            EXPECT_NEAR((form * e - lambda * gram * e).norm() /
                            (form.norm() + std::fabs(lambda) * gram.norm()),
                        0.0, 1e-9)
                << trial;
        }
    }
    double e0 = 9, e1 = 9;
    int32_t rc = -9;
    EXPECT_TRUE(BSeigcon(&rc, 0.0, 0.0, 0.0, 0.5, 1.0, 2.0, &e0, &e1));
    EXPECT_EQ(e0, 0.0);
    EXPECT_EQ(e1, 0.0);
}

} // namespace
