// decomp_affine against the polar factors from Eigen's SVD (A = U S V^T:
// Q = U V^T, S = V S V^T), and recomposition from its own parts.
#include "groundwork_affine.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <random>

namespace {

using M3 = Eigen::Matrix3d;

M3 rotation(const double q[4]) {
    return Eigen::Quaterniond(q[3], q[0], q[1], q[2]).toRotationMatrix();
}

// A = f R(q) R(u) K R(u)^T.
M3 recompose(const AffineParts& p) {
    const M3 u = rotation(p.u);
    return p.f * rotation(p.q) * u * Eigen::Vector3d(p.k[0], p.k[1], p.k[2]).asDiagonal() * u.transpose();
}

AffineParts decompose(const M3& a, const Eigen::Vector3d& t = Eigen::Vector3d::Zero()) {
    double m[4][4] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j)
            m[i][j] = a(i, j);
        m[i][3] = t[i];
    }
    m[3][3] = 1;
    AffineParts p;
    decomp_affine(m, &p);
    return p;
}

// The iteration stops once a step changes the factor by at most 1e-6
// relative; it converges quadratically, so the factor it keeps is within
// about (1e-6)^2 / 2 of orthogonal, and what is built from it agrees with
// the input to about 1e-12 relative.
constexpr double rel = 1e-12;

void expect_unit_quaternion(const double q[4]) {
    EXPECT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0, 1e-12);
}

} // namespace

TEST(DecompAffine, AgreesWithSvdPolarFactorsAndRecomposes) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> d(-1, 1), s(0.3, 4);
    for (int trial = 0; trial < 200; ++trial) {
        // Well separated singular values, half the matrices mirrored.
        const M3 u = Eigen::Quaterniond::UnitRandom().toRotationMatrix();
        const M3 v = Eigen::Quaterniond::UnitRandom().toRotationMatrix();
        Eigen::Vector3d sv(s(rng), s(rng), s(rng));
        M3 a = u * sv.asDiagonal() * v.transpose();
        if (trial % 2) a.col(0) = -a.col(0);
        const Eigen::Vector3d t(d(rng), d(rng), d(rng));
        const AffineParts p = decompose(a, t);

        Eigen::JacobiSVD<M3> svd(a, Eigen::ComputeFullU | Eigen::ComputeFullV);
        const M3 q_svd = svd.matrixU() * svd.matrixV().transpose();
        const M3 s_svd = svd.matrixV() * svd.singularValues().asDiagonal() * svd.matrixV().transpose();
        const double f = q_svd.determinant() < 0 ? -1.0 : 1.0;
        EXPECT_EQ(p.f, f);
        // Factor errors grow by the condition number (at most 4 / 0.3).
        EXPECT_LT((p.f * rotation(p.q) - q_svd).norm(), 1e-10);
        const M3 u_k = rotation(p.u);
        const M3 s_parts = u_k * Eigen::Vector3d(p.k[0], p.k[1], p.k[2]).asDiagonal() * u_k.transpose();
        EXPECT_LT((s_parts - s_svd).norm(), 1e-10 * s_svd.norm());
        EXPECT_LT((recompose(p) - a).norm(), rel * a.norm());
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(p.t[i], t[i]);
        EXPECT_EQ(p.t[3], 0.0);
        EXPECT_EQ(p.k[3], 1.0);
        expect_unit_quaternion(p.q);
        expect_unit_quaternion(p.u);
    }
}

TEST(DecompAffine, IdentityAndMirror) {
    const AffineParts id = decompose(M3::Identity());
    const double unit[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(id.t[i], 0.0);
        EXPECT_EQ(id.q[i], unit[i]);
        EXPECT_EQ(id.u[i], unit[i]);
        EXPECT_EQ(id.k[i], 1.0);
    }
    EXPECT_EQ(id.f, 1.0);

    const AffineParts mirror = decompose(Eigen::Vector3d(1, -1, 1).asDiagonal().toDenseMatrix());
    EXPECT_EQ(mirror.f, -1.0);
    EXPECT_LT((recompose(mirror) - M3(Eigen::Vector3d(1, -1, 1).asDiagonal())).norm(), rel);
}

TEST(DecompAffine, SnuggledStretchesRecomposeWithEqualFactors) {
    // Two or three equal stretch factors take the other branch of the
    // snuggling.
    const M3 r = Eigen::AngleAxisd(0.7, Eigen::Vector3d(1, 2, 3).normalized()).toRotationMatrix();
    const M3 r2 = Eigen::AngleAxisd(-1.1, Eigen::Vector3d(-2, 1, 0.5).normalized()).toRotationMatrix();
    for (const Eigen::Vector3d& k :
         {Eigen::Vector3d(2, 2, 2), Eigen::Vector3d(2, 2, 5), Eigen::Vector3d(3, 1, 3),
          Eigen::Vector3d(0.5, 4, 4), Eigen::Vector3d(1, 2, 3)}) {
        const M3 a = r * r2 * k.asDiagonal() * r2.transpose();
        const AffineParts p = decompose(a);
        EXPECT_LT((recompose(p) - a).norm(), rel * a.norm()) << k.transpose();
        expect_unit_quaternion(p.u);
    }
}

TEST(DecompAffine, SingularMatricesGetARotationThatRecomposes) {
    const M3 r = Eigen::AngleAxisd(0.4, Eigen::Vector3d(0, 1, 1).normalized()).toRotationMatrix();
    const M3 cases[] = {
        r * Eigen::Vector3d(2, 3, 0).asDiagonal().toDenseMatrix(),  // rank 2
        r * Eigen::Vector3d(-2, 3, 0).asDiagonal().toDenseMatrix(), // rank 2, mirrored block
        (M3() << 1, 2, 3, 2, 4, 6, -1, -2, -3).finished(),          // rank 1
        (M3() << 0, 0, 0, 0, 0, 0, 0, 0, -2).finished(),            // rank 1, negative
        M3::Zero(),                                                 // rank 0
    };
    for (const M3& a : cases) {
        const AffineParts p = decompose(a);
        EXPECT_EQ(p.f, 1.0);
        expect_unit_quaternion(p.q);
        const M3 u_k = rotation(p.u);
        const M3 s = u_k * Eigen::Vector3d(p.k[0], p.k[1], p.k[2]).asDiagonal() * u_k.transpose();
        EXPECT_GE(Eigen::SelfAdjointEigenSolver<M3>(s).eigenvalues().minCoeff(), -1e-12);
        EXPECT_LT((recompose(p) - a).norm(), 1e-12 * (1 + a.norm())) << a;
    }
}
