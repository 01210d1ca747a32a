// Exhaustion in the fits: every failing allocation of BSfitratcv,
// BSdirfitcv, BSdirfitarr, BSdirfitsf and BSrefktspol gives its code (33
// or -13), leaves no block behind once the caller has released what it was
// handed, never reports success, and leaves the tolerance table as it was.
// The inputs cross the local thresholds (100 points, 100 knots, 10000
// matrix and 300 right-hand-side doubles, 200 block rows).
#include "construct/fit_detail.h"
#include "support/alloc_failures.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

using splinemath_test::each_allocation_fails;

namespace {

std::vector<double> curve_points(int n, bool flat) {
    std::vector<double> p;
    for (int i = 0; i < n; ++i) {
        const double s = 8.0 * i / (n - 1);
        p.insert(p.end(), {s, std::sin(s), flat ? 0.0 : 0.2 * std::cos(1.3 * s)});
    }
    return p;
}

TEST(FitAllocation, LeastSquaresFit) {
    // Mode 1 on 2600 points crosses every local threshold in one fit; the
    // search (mode 0) runs on a few points, since every fit of it measures
    // every point again.
    struct Case {
        const char* what;
        int n, order;
        bool periodic, flat, rational;
        double tol;
        int mode;
    } cases[] = {{"2600 points fitted once", 2600, 4, false, false, false, 0.0, 1},
                 {"periodic, 400 points fitted once", 400, 4, true, false, false, 0.0, 1},
                 {"search", 14, 4, false, false, false, 1e-3, 0},
                 {"search, planar rational, order 5", 12, 5, false, true, true, 1e-3, 0},
                 {"search, periodic", 13, 4, true, false, false, 1e-2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> pts = curve_points(c.n, c.flat), w;
        if (c.periodic) {
            pts.clear();
            for (int i = 0; i < c.n; ++i) {
                const double a = 2 * M_PI * (i == c.n - 1 ? 0 : i) / (c.n - 1);
                pts.insert(pts.end(), {3 * std::cos(a), std::sin(a), 0.1 * std::sin(3 * a)});
            }
        }
        if (c.rational)
            for (int i = 0; i < c.n; ++i) {
                w.push_back(1.0 + 0.2 * std::sin(0.05 * i));
                for (int k = 0; k < 3; ++k)
                    pts[static_cast<size_t>(3 * i + k)] *= w.back();
            }
        double v0[3] = {0, 0, 0}, v1[3] = {0, 0, 0};
        const long count = each_allocation_fails([&] {
            BScurve* cv = nullptr;
            double mean, max, nearest[3];
            int32_t worst, rc = 0;
            BSfitratcv(c.n, pts.data(), w.empty() ? nullptr : w.data(), nullptr, nullptr, static_cast<int16_t>(c.order),
                       0, nullptr, c.periodic, 2, 0, 0, v0, v1, nullptr, nullptr, 0, 0, 0, 0,
                       static_cast<int16_t>(c.mode), c.tol, &cv, &mean, &max,
                       &worst, nearest, &rc);
            int32_t rc2 = 0;
            if (cv) BSfreecv(&rc2, cv);
            return rc;
        });
        EXPECT_GT(count, 3);
    }
}

TEST(FitAllocation, DirectCurveFit) {
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "planar" : "spatial");
        const int n = 210;
        const std::vector<double> pts = curve_points(n, flat);
        std::vector<double> poles(3 * (n + 8)), knots(n + 16);
        double v0[3] = {1, 1, 0}, v1[3] = {1, 0, 0};
        const long count = each_allocation_fails([&] {
            BScurve cv{};
            cv.poles = poles.data();
            cv.knots = knots.data();
            int32_t rc = 0;
            BSdirfitcv(n, pts.data(), 6, 1, 0, 0, v0, v1, &cv, &rc);
            return rc;
        });
        EXPECT_GT(count, 3);
    }
}

struct Grid {
    std::vector<int32_t> counts;
    std::vector<double> points;
};

Grid grid(const std::vector<int32_t>& counts) {
    Grid g{counts, {}};
    for (size_t i = 0; i < counts.size(); ++i)
        for (int j = 0; j < counts[i]; ++j) {
            const double x = 4.0 * j / (counts[i] - 1);
            g.points.insert(g.points.end(), {x, 0.7 * static_cast<double>(i), 0.3 * std::sin(x + i)});
        }
    return g;
}

TEST(FitAllocation, DirectSurfaceFitAndItsRowsAndColumns) {
    // Unequal rows (the merge), equal rows above 100 points, rows above 100.
    std::vector<Grid> grids = {grid({12, 15, 11, 14}), grid(std::vector<int32_t>(4, 110)),
                               grid(std::vector<int32_t>(105, 6))};
    for (Grid& g : grids) {
        SCOPED_TRACE(g.counts.size());
        const int32_t R = static_cast<int32_t>(g.counts.size());
        EXPECT_GT(each_allocation_fails([&] {
                      BSsurface* sf = nullptr;
                      int32_t rc = 0;
                      BSdirfitsf(R, g.counts.data(), g.points.data(), 4, 3, 0, 0, &sf, &rc);
                      int32_t rc2 = 0;
                      if (sf) BSfreesf(&rc2, sf);
                      return rc;
                  }),
                  3);
        EXPECT_GT(each_allocation_fails([&] {
                      int16_t up = 0, vp = 0, un = 0, vn = 0;
                      int32_t nu = 0, nv = 0, rc = 0;
                      double *uk = nullptr, *vk = nullptr, *poles = nullptr;
                      BSdirfitarr(R, g.counts.data(), g.points.data(), 4, 4, &up, &vp, &nu, &nv, &uk, &vk, &un, &vn,
                                  &poles, &rc);
                      for (double* p : {uk, vk, poles})
                          if (p) BSdbgfree(p);
                      return rc;
                  }),
                  3);
    }
}

TEST(FitAllocation, CommonKnotVector) {
    // 102 short rational curves (bookkeeping beyond 100, more than 500
    // interior knots in all) on three knot vectors, two of them 5e-8 apart
    // at one knot (a cluster moved to its mean); then 3 curves of 60 poles
    // with such a cluster (replacement records beyond their local size).
    struct Case {
        int N, n;
    } cases[] = {{102, 9}, {3, 60}};
    for (const Case& cs : cases) {
        const int N = cs.N, n = cs.n, k = 4;
        std::vector<std::vector<double>> P(N), W(N), T(N);
        std::vector<int32_t> np(N);
        for (int c = 0; c < N; ++c) {
            np[static_cast<size_t>(c)] = n;
            T[static_cast<size_t>(c)].assign(k, 0.0);
            for (int j = 1; j <= n - k; ++j)
                T[static_cast<size_t>(c)].push_back(double(j) / (n - k + 1) + (j == 2 && c % 3 == 1 ? 5e-8 : 0.0) +
                                                    (j == 3 && c % 3 == 2 ? 0.01 : 0.0));
            T[static_cast<size_t>(c)].insert(T[static_cast<size_t>(c)].end(), k, 1.0);
            for (int j = 0; j < n; ++j) {
                const double s = 0.5 / n;
                P[static_cast<size_t>(c)].insert(P[static_cast<size_t>(c)].end(),
                                                 {s * j, s * std::sin(j + c), 0.001 * c / N});
                W[static_cast<size_t>(c)].push_back(1.0 + 0.1 * std::sin(j));
                for (int d = 1; d <= 3; ++d)
                    P[static_cast<size_t>(c)][static_cast<size_t>(3 * j + 3 - d)] *= W[static_cast<size_t>(c)].back();
            }
        }
        std::vector<double*> pp(N), ww(N), tt(N), np_out(N), nw_out(N);
        for (int c = 0; c < N; ++c) {
            pp[static_cast<size_t>(c)] = P[static_cast<size_t>(c)].data();
            ww[static_cast<size_t>(c)] = W[static_cast<size_t>(c)].data();
            tt[static_cast<size_t>(c)] = T[static_cast<size_t>(c)].data();
        }
        int32_t merged = 0;
        EXPECT_GT(each_allocation_fails([&] {
                      double* common = nullptr;
                      int32_t count = 0, rc = 0;
                      BSrefktspol(N, pp.data(), 1, ww.data(), tt.data(), k, np.data(), np_out.data(), nw_out.data(),
                                  &common, &count, &rc);
                      for (int c = 0; c < N; ++c) {
                          if (np_out[static_cast<size_t>(c)]) BSdbgfree(np_out[static_cast<size_t>(c)]);
                          if (nw_out[static_cast<size_t>(c)]) BSdbgfree(nw_out[static_cast<size_t>(c)]);
                      }
                      if (common) BSdbgfree(common);
                      merged = count;
                      return rc;
                  }),
                  3 * N);
        // The cluster became one knot: one more knot than a curve has.
        EXPECT_EQ(merged, n + 1);
    }
}

} // namespace
