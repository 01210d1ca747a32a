// Subdivision counts of surface patches against the closed-form counts of
// circular edges, and flatness of the sub-patches the flatness counts give.
#include "support/curve_snapshot.h"
#include "support/primitives.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>

namespace {

using namespace splinemath_test;

const double kO[3] = {0, 0, 0}, kZ[3] = {0, 0, 1};

int32_t arc_count(double theta, double R) {
    return static_cast<int32_t>(1.1 * (theta / std::acos(1.0 - BSparameters[BSTOLCHRDHT] / R) + 1.0));
}

TEST(PatchCounts, QuarterCirclesAndStraightEdges) {
    const double R = 5.0;
    // Half cylinder: two 90 degree segments in u, straight in v.
    DataSurface sf(revolve(line_profile({R, 0, 0}, {R, 0, 4}), kO, kZ, M_PI, true));
    const double u[3] = {0, 0.5, 1}, v[2] = {0, 1};
    int32_t counts[4] = {7, 7, 7, 7}, mu = -1, mv = -1, rc = -99;
    BSpchnumins(sf.get(), 3, 2, u, v, 1, counts, &mu, &mv, &rc);
    ASSERT_EQ(rc, 0);
    const int32_t want = arc_count(M_PI / 4, R);
    EXPECT_GT(want, 5);
    for (int p = 0; p < 2; ++p) {
        EXPECT_EQ(counts[2 * p], want);
        EXPECT_EQ(counts[2 * p + 1], 0);
    }
    EXPECT_EQ(mu, want);
    EXPECT_EQ(mv, 0);
    // With a size limit the straight edges get about L / size pieces.
    BSpchnminsz(sf.get(), 3, 2, u, v, 1, 0.1, counts, &mu, &mv, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(counts[1], 40);
    // R theta, theta the angle of tangent and chord (half the turn).
    EXPECT_EQ(counts[0], std::max(want, static_cast<int32_t>(R * M_PI / 4 / 0.1 + 0.5)));
    BSpchnminsz(sf.get(), 3, 2, u, v, 1, 0.01, counts, &mu, &mv, &rc);
    EXPECT_EQ(counts[0], static_cast<int32_t>(R * M_PI / 4 / 0.01 + 0.5));
    BSpchnminsz(sf.get(), 3, 2, u, v, 1, 0.0, counts, &mu, &mv, &rc);
    EXPECT_EQ(rc, -2);
    // Only marked patches: none marked, nothing written.
    int32_t skip[4] = {-1, 9, -1, 9};
    BSpchnumins(sf.get(), 3, 2, u, v, 0, skip, &mu, &mv, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(skip[1], 9);
    EXPECT_EQ(mu, 0);
    EXPECT_EQ(mv, 0);
}

// Distance of d from the plane through a, b, c.
double off_plane(const double* a, const double* b, const double* c, const double* d) {
    double e1[3], e2[3], n[3];
    for (int k = 0; k < 3; ++k)
        e1[k] = b[k] - a[k], e2[k] = c[k] - a[k];
    n[0] = e1[1] * e2[2] - e1[2] * e2[1], n[1] = e1[2] * e2[0] - e1[0] * e2[2], n[2] = e1[0] * e2[1] - e1[1] * e2[0];
    const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return std::fabs(n[0] * (d[0] - a[0]) + n[1] * (d[1] - a[1]) + n[2] * (d[2] - a[2])) / len;
}

std::vector<int32_t> flat_counts(BSsurface* sf, const std::vector<double>& u, const std::vector<double>& v,
                                 int32_t* rc) {
    std::vector<int32_t> c(u.size() - 1 + v.size() - 1, -5);
    BSpchnminpl(sf, static_cast<int32_t>(u.size()), static_cast<int32_t>(v.size()), u.data(), v.data(), c.data(),
                c.data() + u.size() - 1, rc);
    return c;
}

TEST(PatchCounts, FlatnessCountsLeaveFlatSubPatches) {
    // A torus patch: doubly curved, more in the profile direction.
    const double pc[3] = {4, 0, 0}, x[3] = {1, 0, 0};
    DataSurface sf(revolve(arc_profile(pc, x, kZ, 1.0, 2 * M_PI), kO, kZ, 2 * M_PI));
    const std::vector<double> tolerances = tolerance_table();
    const std::vector<double> u = {0, 0.1, 0.3, 0.5}, v = {0, 0.2, 0.25, 0.5};
    int32_t rc = -99;
    const std::vector<int32_t> c = flat_counts(sf.get(), u, v, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(tolerance_table(), tolerances);
    for (int32_t k : c)
        EXPECT_EQ((k + 1) & k, 0) << k << " is not 2^n - 1";
    const double ch = BSparameters[BSTOLCHRDHT];
    for (size_t j = 0; j + 1 < v.size(); ++j)
        for (size_t i = 0; i + 1 < u.size(); ++i) {
            const int32_t a = c[i], b = c[u.size() - 1 + j];
            for (int32_t r = 0; r <= b; ++r)
                for (int32_t k = 0; k <= a; ++k) {
                    auto at = [&](int32_t kk, int32_t rr) {
                        return eval_point(sf.get(), u[i] + (u[i + 1] - u[i]) * kk / (a + 1),
                                          v[j] + (v[j + 1] - v[j]) * rr / (b + 1));
                    };
                    const auto p0 = at(k, r), p1 = at(k + 1, r), p2 = at(k, r + 1), p3 = at(k + 1, r + 1);
                    // Four points within ch of one plane lie within 4 ch
                    // of the plane through three of them.
                    EXPECT_LT(off_plane(p0.data(), p1.data(), p2.data(), p3.data()), 4 * ch);
                }
        }
    // The counts do not depend on earlier calls with other grids.
    const std::vector<double> fine = {0, 0.05, 0.1, 0.2, 0.3, 0.4, 0.5};
    flat_counts(sf.get(), fine, fine, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(flat_counts(sf.get(), u, v, &rc), c);

    // A plane needs nothing.
    SurfaceData pd{2, 2, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}, {}};
    DataSurface plane(pd);
    const std::vector<int32_t> none = flat_counts(plane.get(), {0, 0.5, 1}, {0, 1}, &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(none, (std::vector<int32_t>{0, 0, 0}));
}

} // namespace
