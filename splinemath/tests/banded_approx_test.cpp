// Banded least-squares approximation on fewer knots: a curve refined by
// SISL (s1018) comes back as itself, every result satisfies the weighted
// normal equations (the refinement matrix built independently from
// Cox-de Boor bases and Eigen), compatible curves in one call equal the
// calls one by one, held and end poles stay, and mismatched curves are
// refused.
#include "support/curve_snapshot.h"
#include "support/fit_checks.h"
#include "support/owned_curves.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

// A curve held in vectors (poles weighted when rational).
struct Curve {
    int order = 0;
    // Poles lie three doubles each, already multiplied by the weight when the curve is rational.
    // An empty weights vector is what marks a curve as polynomial.
    std::vector<double> knots, poles, weights;
    // Borrows the vectors' storage. A copied Curve keeps pointing into its source's vectors until
    // bind runs on the copy.
    BScurve cv{};
    // Rebuilds the header from the vectors, so it must run again after any vector is replaced or
    // resized. The counts follow from the sizes: 27 pole values give 9 poles.
    void bind() {
        cv = BScurve{};
        cv.order = static_cast<int16_t>(order);
        cv.num_poles = static_cast<int32_t>(poles.size() / 3);
        cv.num_knots = static_cast<int32_t>(knots.size());
        cv.poles = poles.data();
        cv.knots = knots.data();
        cv.rational = weights.empty() ? FALSE : TRUE;
        cv.weights = weights.empty() ? nullptr : weights.data();
        cv.non_uniform = TRUE;
    }
};

Curve from_data(const CurveData& d) {
    Curve c;
    c.order = d.order;
    c.knots = d.knots;
    const size_t n = d.cartesian.size() / 3;
    for (size_t i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            c.poles.push_back(d.cartesian[3 * i + k] * (d.weights.empty() ? 1.0 : d.weights[i]));
    c.weights = d.weights;
    c.bind();
    return c;
}

// The curve with extra knots inserted by SISL.
Curve sisl_refined(const Curve& in, const std::vector<double>& extra) {
    SISLCurve* s = to_sisl(&in.cv);
    SISLCurve* r = nullptr;
    int stat = 0;
    // s1018 takes a pointer to non-const doubles, so the const list is copied first.
    std::vector<double> e = extra;
    s1018(s, e.data(), static_cast<int>(e.size()), &r, &stat);
    // SISL reports errors as negative status values and warnings as positive ones, so a warning
    // passes.
    EXPECT_GE(stat, 0);
    Curve out;
    out.order = in.order;
    // A SISL curve has in poles of order ik and therefore in + ik knots.
    out.knots.assign(r->et, r->et + r->in + r->ik);
    for (int i = 0; i < r->in; ++i) {
        // For rational curves SISL keeps homogeneous poles in rcoef, four doubles each with the
        // weight last. The coordinates there are already weighted, so they go into Curve
        // unchanged.
        if (in.cv.rational) {
            for (int k = 0; k < 3; ++k)
                out.poles.push_back(r->rcoef[4 * i + k]);
            out.weights.push_back(r->rcoef[4 * i + 3]);
        } else {
            for (int k = 0; k < 3; ++k)
                out.poles.push_back(r->ecoef[3 * i + k]);
        }
    }
    // Both SISL curves belong to this function. Everything needed from them has been copied into
    // the vectors by now.
    freeCurve(s);
    freeCurve(r);
    out.bind();
    return out;
}

// Result records with room for m poles.
struct Results {
    std::vector<CurveRoom> rooms;
    std::vector<std::vector<double>> weights;
    std::vector<BScurve*> ptrs;
    // Makes n result records, each with m poles and m + k knots. Weight storage is allocated in
    // either case but attached to the header just for rational sets.
    Results(int n, int m, int k, bool rational) : weights(static_cast<size_t>(n), std::vector<double>(m)) {
        // With the capacity reserved, emplace_back never relocates a room, so the pointers
        // gathered below stay valid.
        rooms.reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) {
            rooms.emplace_back(m, m + k);
            if (rational) rooms.back().cv.weights = weights[static_cast<size_t>(c)].data();
        }
        for (CurveRoom& r : rooms)
            ptrs.push_back(&r.cv);
    }
};

// Largest absolute pole coordinate, but at least 1. Tolerances multiplied by it are relative for
// big poles and absolute for small ones: a largest coordinate of 8 turns 1e-12 into 8e-12, while
// 0.01 leaves it at 1e-12.
double pole_scale(const BScurve& cv) {
    double s = 1.0;
    for (int i = 0; i < 3 * cv.num_poles; ++i)
        s = std::max(s, std::fabs(cv.poles[i]));
    return s;
}

// Inserting knots does not change a curve's shape, so the coarse poles fit the refined curve with
// zero residual. The approximation on the coarse knots must therefore return those poles, up to
// rounding.
TEST(BandedApproximation, RefinedCurvesComeBack) {
    std::mt19937 rng(3);
    struct Case {
        // The refined curve has poles + extra poles: the first case goes from 9 to 16 and back to
        // 9.
        int order, poles, extra, curves;
        bool rational, flags;
    } cases[] = {{4, 9, 7, 1, false, false},
                 {3, 8, 9, 3, true, false},
                 {2, 6, 5, 2, false, true},
                 {5, 7, 6, 2, true, true},
                 {6, 12, 10, 1, false, false},
                 // M below order + 4: the full-row routine.
                 {4, 6, 6, 2, false, false},
                 {3, 4, 5, 1, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "order " << c.order << " poles " << c.poles << (c.rational ? " rational" : "")
                     << (c.flags ? " held tangents" : ""));
        std::uniform_real_distribution<double> where(0.0, 1.0);
        std::vector<Curve> coarse, fine;
        std::vector<double> extra;
        const CurveData d0 = random_curve_data(rng, c.order, c.poles, c.rational);
        // A curve of order k with n poles is defined from knots[k - 1] to knots[n], and the extra
        // knots are drawn from that range.
        const double a = d0.knots[static_cast<size_t>(c.order - 1)],
                     b = d0.knots[static_cast<size_t>(c.poles)];
        for (int i = 0; i < c.extra; ++i)
            extra.push_back(a + (b - a) * where(rng));
        std::sort(extra.begin(), extra.end());
        for (int j = 0; j < c.curves; ++j) {
            // Each curve gets its own poles and weights but the knots of d0, because the curves of
            // one call have to share order, pole count and knots.
            CurveData d = random_curve_data(rng, c.order, c.poles, c.rational);
            d.knots = d0.knots;
            coarse.push_back(from_data(d));
        }
        for (Curve& cv : coarse)
            cv.bind();
        for (const Curve& cv : coarse)
            fine.push_back(sisl_refined(cv, extra));
        std::vector<BScurve*> in;
        // Header addresses are collected after fine is complete. Taken during the push_back loop,
        // they would dangle as soon as the vector grew.
        for (Curve& f : fine) {
            f.bind();
            in.push_back(&f.cv);
        }
        const int M = c.poles, k = c.order;
        Results res(c.curves, M, k, c.rational);
        if (c.flags)
            for (int j = 0; j < c.curves; ++j) {
                BScurve* r = res.ptrs[static_cast<size_t>(j)];
                // Poles 1 and M - 2, next to the ends, are the held ones, and the caller has to
                // put them in the result before the call. Given their true values here, they still
                // let the coarse curve come back. In the case with M = 4 they are poles 1 and 2,
                // which leaves no pole free.
                for (int pole : {1, M - 2}) {
                    std::copy_n(coarse[static_cast<size_t>(j)].poles.begin() + 3 * pole, 3,
                                r->poles + 3 * pole);
                    if (c.rational)
                        r->weights[pole] = coarse[static_cast<size_t>(j)].weights[static_cast<size_t>(pole)];
                }
            }
        std::vector<double> tau = d0.knots;
        int32_t rc = 0;
        // The flag is passed twice, once for each end of the curve.
        BSbrapproxs(c.curves, in.data(), M, tau.data(), c.flags, c.flags, res.ptrs.data(), &rc);
        ASSERT_EQ(rc, 0);
        for (int j = 0; j < c.curves; ++j) {
            const BScurve* r = res.ptrs[static_cast<size_t>(j)];
            const Curve& want = coarse[static_cast<size_t>(j)];
            // Stops the test on a wrong count, since the loops below index M poles.
            ASSERT_EQ(r->num_poles, M);
            EXPECT_EQ(r->num_knots, M + k);
            EXPECT_EQ(r->rational, want.cv.rational);
            const double s = pole_scale(want.cv);
            for (int i = 0; i < 3 * M; ++i)
                EXPECT_NEAR(r->poles[i], want.poles[static_cast<size_t>(i)], 1e-12 * s)
                    << "curve " << j << " entry " << i;
            for (int i = 0; c.rational && i < M; ++i)
                EXPECT_NEAR(r->weights[i], want.weights[static_cast<size_t>(i)], 1e-12);
            // The new knots must be copied bit for bit, hence no tolerance.
            for (int i = 0; i < M + k; ++i)
                EXPECT_EQ(r->knots[i], tau[static_cast<size_t>(i)]);
        }
    }
}

// The refinement matrix (fine poles x new poles), independently: each new
// basis function written on the fine knots by interpolation at the fine
// Greville points.
Eigen::MatrixXd refinement_matrix(int k, const std::vector<double>& tau, const std::vector<double>& t) {
    // A knot vector of order k has k more entries than its curve has poles.
    const int M = static_cast<int>(tau.size()) - k, N = static_cast<int>(t.size()) - k;
    std::vector<double> g(static_cast<size_t>(N));
    for (int i = 0; i < N; ++i) {
        double s = 0.0;
        // A Greville point averages the k - 1 knots strictly inside the basis function's support.
        // With k = 4 and knots 0, 0, 0, 0, 1, ... the point for i = 1 is (0 + 0 + 1) / 3.
        for (int j = 1; j < k; ++j)
            s += t[static_cast<size_t>(i + j)];
        // Order 1 has no inner knots to average, so the division by k - 1 = 0 is avoided by taking
        // the knot itself.
        g[static_cast<size_t>(i)] = k > 1 ? s / (k - 1) : t[static_cast<size_t>(i)];
    }
    // B holds the fine basis functions and R the new ones, both sampled at the same N points, one
    // row per point.
    Eigen::MatrixXd B(N, N), R(N, M);
    for (int r = 0; r < N; ++r) {
        for (int i = 0; i < N; ++i)
            B(r, i) = basis(t.data(), k, N, i, g[static_cast<size_t>(r)]);
        for (int j = 0; j < M; ++j)
            R(r, j) = basis(tau.data(), k, M, j, g[static_cast<size_t>(r)]);
    }
    // Column j of the solution holds the fine coefficients of new basis function j. This is exact
    // only when the knots in tau are a subset of t, because the new functions then lie in the fine
    // spline space.
    return B.fullPivLu().solve(R);
}

// The fine poles here are random, so the fit has a real residual and the least-squares conditions
// themselves are tested.
TEST(BandedApproximation, ResultsSatisfyTheWeightedNormalEquations) {
    std::mt19937 rng(11);
    struct Case {
        // fine is the pole count N of the input and keep the pole count M of the result.
        int order, fine, keep, curves;
        bool rational, flags;
    } cases[] = {{4, 20, 10, 1, false, false}, {3, 18, 9, 2, true, true},  {2, 15, 8, 3, false, true},
                 {5, 22, 11, 1, true, false},  {4, 14, 6, 2, false, true}, {6, 16, 8, 1, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "order " << c.order << " fine " << c.fine << " keep " << c.keep);
        const int k = c.order, N = c.fine, M = c.keep;
        const CurveData d0 = random_curve_data(rng, k, N, false);
        // Every other interior knot stays (the new knots a subset of the
        // fine ones), up to M poles.
        std::vector<double> tau(d0.knots.begin(), d0.knots.begin() + k);
        // Picks M - k of the N - k interior knots by integer division. For k = 4, N = 20, M = 10
        // the offsets i * 16 / 6 are 0, 2, 5, 8, 10, 13, so knots 4, 6, 9, 12, 14 and 17 stay. As
        // M is less than N, no index repeats or reaches the end knots.
        for (int i = 0; i < M - k; ++i)
            tau.push_back(d0.knots[static_cast<size_t>(k + (i * (N - k)) / (M - k))]);
        tau.insert(tau.end(), d0.knots.end() - k, d0.knots.end());
        std::vector<Curve> curves;
        std::vector<BScurve*> in;
        for (int j = 0; j < c.curves; ++j) {
            CurveData d = random_curve_data(rng, k, N, c.rational);
            d.knots = d0.knots;
            curves.push_back(from_data(d));
        }
        for (Curve& cv : curves) {
            cv.bind();
            in.push_back(&cv.cv);
        }
        Results res(c.curves, M, k, c.rational);
        std::uniform_real_distribution<double> u(-1, 1);
        // The slots of the held poles are filled whether or not the flags are set. Without flags
        // these poles are free, and random values left in place would break the orthogonality
        // check.
        for (BScurve* r : res.ptrs)
            for (int pole : {1, M - 2}) {
                for (int q = 0; q < 3; ++q)
                    r->poles[3 * pole + q] = u(rng);
                if (c.rational) r->weights[pole] = 1.0 + 0.2 * u(rng);
            }
        // Copied before the call, because the results are overwritten in place. The copy serves
        // both the held-pole check and the single-curve calls further down.
        std::vector<std::vector<double>> held;
        for (BScurve* r : res.ptrs)
            held.emplace_back(r->poles, r->poles + 3 * M);
        int32_t rc = 0;
        BSbrapproxs(c.curves, in.data(), M, tau.data(), c.flags, c.flags, res.ptrs.data(), &rc);
        ASSERT_EQ(rc, 0);
        const Eigen::MatrixXd A = refinement_matrix(k, tau, d0.knots);
        // L and E count the fixed poles at the start and the end: the end pole alone, or the end
        // pole and its held neighbour.
        const int L = c.flags ? 2 : 1, E = c.flags ? 2 : 1;
        // Rational curves are fitted in homogeneous form, with the weight as a fourth coordinate
        // under the same equations.
        const int dim = c.rational ? 4 : 3;
        for (int j = 0; j < c.curves; ++j) {
            const BScurve* r = res.ptrs[static_cast<size_t>(j)];
            const BScurve& f = curves[static_cast<size_t>(j)].cv;
            // End poles are the input's; held poles the caller's.
            for (int q = 0; q < 3; ++q) {
                EXPECT_EQ(r->poles[q], f.poles[q]);
                EXPECT_EQ(r->poles[3 * (M - 1) + q], f.poles[3 * (N - 1) + q]);
                if (c.flags) {
                    EXPECT_EQ(r->poles[3 + q], held[static_cast<size_t>(j)][static_cast<size_t>(3 + q)]);
                    EXPECT_EQ(r->poles[3 * (M - 2) + q],
                              held[static_cast<size_t>(j)][static_cast<size_t>(3 * (M - 2) + q)]);
                }
            }
            // The residual of the rows used is orthogonal, in the weights
            // (t[i + k] - t[i]) / k, to every free column.
            auto coord = [&](const BScurve& cv, int i, int q) {
                // Coordinate 3 is requested just for rational curves, so the null weights of a
                // polynomial curve are never read.
                return q < 3 ? cv.poles[3 * i + q] : cv.weights[i];
            };
            for (int col = L; col < M - E; ++col)
                for (int q = 0; q < dim; ++q) {
                    // The tiny start value keeps the quotient below from becoming 0 / 0 when every
                    // term of a column vanishes.
                    double sum = 0.0, scale = 1e-300;
                    // The rows matching fixed poles are left out at both ends. With held tangents
                    // and N = 18, rows 2 to 15 count.
                    for (int i = L; i <= N - 1 - E; ++i) {
                        double fit = 0.0;
                        // The sum runs over all columns, fixed poles included, since their share
                        // of the curve has to be subtracted before the residual is formed.
                        for (int l = 0; l < M; ++l)
                            fit += A(i, l) * coord(*r, l, q);
                        const double w2 =
                            (d0.knots[static_cast<size_t>(i + k)] - d0.knots[static_cast<size_t>(i)]) / k;
                        sum += w2 * A(i, col) * (coord(f, i, q) - fit);
                        scale += w2 * std::fabs(A(i, col)) * std::fabs(coord(f, i, q));
                    }
                    EXPECT_LT(std::fabs(sum) / scale, 1e-10)
                        << "curve " << j << " column " << col << " coordinate " << q;
                }
        }
        // Compatible curves in one call are the calls one by one.
        for (int j = 0; j < c.curves && c.curves > 1; ++j) {
            Results one(1, M, k, c.rational);
            // Restores the poles as they were before the joint call, so the single call starts
            // from the same held values.
            std::copy(held[static_cast<size_t>(j)].begin(), held[static_cast<size_t>(j)].end(),
                      one.ptrs[0]->poles);
            if (c.rational)
                for (int pole : {1, M - 2})
                    one.ptrs[0]->weights[pole] = res.ptrs[static_cast<size_t>(j)]->weights[pole];
            BSbrapproxs(1, &in[static_cast<size_t>(j)], M, tau.data(), c.flags, c.flags, one.ptrs.data(),
                        &rc);
            ASSERT_EQ(rc, 0);
            const BScurve* r = res.ptrs[static_cast<size_t>(j)];
            // Rounding may differ between the joint and the single solve, so the poles are
            // compared within a relative tolerance.
            for (int i = 0; i < 3 * M; ++i)
                EXPECT_NEAR(one.ptrs[0]->poles[i], r->poles[i], 1e-12 * pole_scale(*r));
        }
    }
}

TEST(BandedApproximation, TrivialCountsAndRefusals) {
    std::mt19937 rng(8);
    Curve fine = from_data(random_curve_data(rng, 4, 10, true));
    fine.bind();
    BScurve* in[1] = {&fine.cv};
    // M equal to the pole count: a copy.
    Results same(1, 10, 4, true);
    int32_t rc = 0;
    BSbrapproxs(1, in, 10, fine.knots.data(), 1, 1, same.ptrs.data(), &rc);
    ASSERT_EQ(rc, 0);
    // Both flags are set, yet all 30 values must be the input's: when the pole count does not
    // change, poles 1 and 8 come from the curve as well.
    EXPECT_EQ(std::vector<double>(same.ptrs[0]->poles, same.ptrs[0]->poles + 30), fine.poles);
    // Four poles with both held: nothing to solve; end poles, held poles,
    // header and knots.
    const std::vector<double> tau = {fine.knots[0],  fine.knots[0],  fine.knots[0],  fine.knots[0],
                                     fine.knots[13], fine.knots[13], fine.knots[13], fine.knots[13]};
    // Poles 0 and 3 are the ends and poles 1 and 2 are held, so every pole is fixed before any
    // solving.
    Results four(1, 4, 4, true);
    BScurve* r = four.ptrs[0];
    const double held[6] = {1, 2, 3, 4, 5, 6};
    std::copy(held, held + 3, r->poles + 3);
    std::copy(held + 3, held + 6, r->poles + 6);
    r->weights[1] = 0.7, r->weights[2] = 1.4;
    std::vector<double> t4 = tau;
    BSbrapproxs(1, in, 4, t4.data(), 1, 1, four.ptrs.data(), &rc);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(r->num_poles, 4);
    EXPECT_EQ(r->order, 4);
    for (int q = 0; q < 3; ++q) {
        EXPECT_EQ(r->poles[q], fine.poles[static_cast<size_t>(q)]);
        EXPECT_EQ(r->poles[3 + q], held[q]);
        EXPECT_EQ(r->poles[6 + q], held[3 + q]);
        // Offset 27 is pole 9, the last of the ten input poles.
        EXPECT_EQ(r->poles[9 + q], fine.poles[static_cast<size_t>(27 + q)]);
    }
    EXPECT_EQ(r->weights[1], 0.7);
    EXPECT_EQ(r->weights[3], fine.weights[9]);
    EXPECT_EQ(std::vector<double>(r->knots, r->knots + 8), tau);
    // Curves that differ from the first in order, pole count or rational flag
    // would be read with the first one's sizes: refused, results untouched.
    Curve other_order = from_data(random_curve_data(rng, 3, 10, true));
    Curve other_count = from_data(random_curve_data(rng, 4, 9, true));
    Curve plain = from_data(random_curve_data(rng, 4, 10, false));
    // With shared knots, plain differs from fine in the rational flag alone. other_count has 9
    // poles and needs 13 knots, so it drops one of the 14.
    plain.knots = other_count.knots = fine.knots;
    other_count.knots.pop_back();
    for (Curve* c : {&other_order, &other_count, &plain}) {
        // The knot vectors were replaced after from_data had bound them, so the headers must be
        // rebuilt.
        c->bind();
        // The mismatched curve goes second, because the first one sets the sizes for the call.
        BScurve* pair[2] = {&fine.cv, &c->cv};
        Results two(2, 7, 4, true);
        const CurveSnapshot before(two.ptrs[1]);
        // Four start knots, three interior knots and four end knots make the 11 that 7 poles of
        // order 4 need.
        std::vector<double> t7(fine.knots.begin(), fine.knots.begin() + 4);
        t7.insert(t7.end(), {fine.knots[5], fine.knots[7], fine.knots[9]});
        t7.insert(t7.end(), fine.knots.end() - 4, fine.knots.end());
        BSbrapproxs(2, pair, 7, t7.data(), 0, 0, two.ptrs.data(), &rc);
        EXPECT_EQ(rc, -2);
        before.expect_same(two.ptrs[1]);
    }
}

TEST(BandedApproximation, LargeCompatibleRationalSets) {
    // Two rational curves of 2000 fine poles: 4000 poles in all, but 16000
    // right-hand-side values (four coordinates each), beyond the local 5000;
    // the band (8000 values), the row weights and the 60 column weights too.
    std::mt19937 rng(99);
    const int k = 4, M = 60;
    CurveData d0 = random_curve_data(rng, k, M, true);
    std::vector<Curve> coarse, fine;
    std::vector<double> extra;
    const double a = d0.knots[k - 1], b = d0.knots[M];
    // 1940 knots spread over the range raise the 60 poles to 2000.
    for (int i = 1; i < 1941; ++i)
        extra.push_back(a + (b - a) * i / 1941.0 + 1e-9);
    for (int j = 0; j < 2; ++j) {
        CurveData d = random_curve_data(rng, k, M, true);
        d.knots = d0.knots;
        coarse.push_back(from_data(d));
    }
    for (Curve& c : coarse) {
        c.bind();
        fine.push_back(sisl_refined(c, extra));
    }
    std::vector<BScurve*> in;
    for (Curve& f : fine) {
        f.bind();
        in.push_back(&f.cv);
    }
    // Guards the premise of the test: with fewer fine poles the sizes named above would not be
    // reached.
    ASSERT_EQ(in[0]->num_poles, 2000);
    Results res(2, M, k, true);
    int32_t rc = 0;
    BSbrapproxs(2, in.data(), M, d0.knots.data(), 0, 0, res.ptrs.data(), &rc);
    ASSERT_EQ(rc, 0);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 3 * M; ++i)
            EXPECT_NEAR(res.ptrs[static_cast<size_t>(j)]->poles[i],
                        coarse[static_cast<size_t>(j)].poles[static_cast<size_t>(i)],
                        1e-10 * pole_scale(coarse[static_cast<size_t>(j)].cv));
}

} // namespace
