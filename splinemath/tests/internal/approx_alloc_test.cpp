// Exhaustion in shape modification, knot removal and approximation: every
// failing allocation of BSlawcvvals, BSmodshpcvg, BSbrapproxs (and
// BSr_approxs), BSrk_rkvecs, BSapproxcvs and BSdta_rducv gives its code,
// leaves no block behind, changes no input and leaves the tolerance table
// as it was. The inputs cross the local thresholds (100 law poles, 120 work
// entries, 100 rows and 50 columns, 5000 matrix and right-hand-side
// entries, 500 knot entries, 200 poles).
#include "support/alloc_failures.h"
#include "support/curve_snapshot.h"
#include "support/fit_checks.h"
#include "support/owned_curves.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace splinemath_test;

// A smooth curve of order + 4 poles (on base_knots when given) written on
// n poles (Cartesian poles and weights), the poles then moved by up to
// noise.
CurveData refined(std::mt19937& rng, int order, int n, bool rational, double noise = 0.0,
                  const std::vector<double>& base_knots = {}) {
    CurveData d = random_curve_data(rng, order, order + 4, rational);
    if (!base_knots.empty()) d.knots = base_knots;
    OwnedCurve base(order, d.knots, d.cartesian, d.weights);
    const double a = d.knots[static_cast<size_t>(order - 1)], b = d.knots[static_cast<size_t>(order + 4)];
    std::vector<double> inner(d.knots.begin() + order, d.knots.begin() + order + 4);
    for (int i = 1; i <= n - order - 4; ++i)
        inner.push_back(a + (b - a) * (i - 0.5) / (n - order - 4));
    std::sort(inner.begin(), inner.end());
    CurveData out{order, std::vector<double>(d.knots.begin(), d.knots.begin() + order), {}, {}};
    out.knots.insert(out.knots.end(), inner.begin(), inner.end());
    out.knots.insert(out.knots.end(), static_cast<size_t>(order), b);
    std::vector<double> poles(3 * static_cast<size_t>(n)), w(static_cast<size_t>(n));
    BScurve cv{};
    cv.poles = poles.data();
    cv.knots = out.knots.data();
    cv.weights = rational ? w.data() : nullptr;
    int32_t rc = 0;
    BSadd_kts(base.get(), n, out.knots.data(), &cv, &rc);
    EXPECT_EQ(rc, 0);
    std::uniform_real_distribution<double> jitter(-noise, noise);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 3; ++k)
            out.cartesian.push_back(poles[static_cast<size_t>(3 * i + k)] /
                                        (rational ? w[static_cast<size_t>(i)] : 1.0) +
                                    jitter(rng));
        if (rational) out.weights.push_back(w[static_cast<size_t>(i)]);
    }
    return out;
}

std::unique_ptr<OwnedCurve> owned(const CurveData& d) {
    return std::make_unique<OwnedCurve>(d.order, d.knots, d.cartesian, d.weights);
}

TEST(ApproxAllocation, LawValuesOfALongLaw) {
    // A graph of 120 poles: the plane cuts beyond their local room.
    std::vector<double> cart, knots(4, 0.0);
    for (int i = 0; i < 120; ++i)
        cart.insert(cart.end(), {i / 119.0, std::sin(5.0 * i / 119.0), 0.0});
    for (int i = 1; i <= 116; ++i)
        knots.push_back(i / 117.0);
    knots.insert(knots.end(), 4, 1.0);
    OwnedCurve law(4, knots, cart);
    const CurveSnapshot before(law.get());
    const double t[5] = {0, 0.13, 0.5, 0.77, 1};
    double out[5];
    EXPECT_GT(each_allocation_fails([&] {
                  int32_t rc = 0;
                  BSlawcvvals(law.get(), 0, 1, 0.1, 0.9, 5, t, 0, out, &rc);
                  before.expect_same(law.get());
                  return rc;
              }),
              0);
}

TEST(ApproxAllocation, ReshapedCurves) {
    std::mt19937 rng(4);
    // A cubic of 60 poles with a smooth double knot (taken out and put back),
    // and a rational quadratic of 50 poles.
    CurveData c = refined(rng, 4, 60, false);
    // Knot 30 made double where the curve stays C1: the new pole between the
    // two around it on their line.
    c.knots.insert(c.knots.begin() + 30, c.knots[30]);
    std::vector<double> mid(3);
    for (int i = 0; i < 3; ++i)
        mid[static_cast<size_t>(i)] = 0.5 * (c.cartesian[static_cast<size_t>(3 * 26 + i)] +
                                             c.cartesian[static_cast<size_t>(3 * 27 + i)]);
    c.cartesian.insert(c.cartesian.begin() + 3 * 27, mid.begin(), mid.end());
    auto cubic = owned(c);
    auto quad = owned(refined(rng, 3, 50, true));
    for (BScurve* cv : {cubic->get(), quad->get()}) {
        const CurveSnapshot before(cv);
        double p[3];
        int32_t rc = 0;
        BScveval(cv, 0.37 * cv->knots[cv->num_poles], 0, p, &rc);
        const double target[3] = {p[0] + 0.3, p[1] - 0.2, p[2] + 0.1};
        EXPECT_GT(each_allocation_fails([&] {
                      BScurve* out = nullptr;
                      int32_t code = 0;
                      BSmodshpcvg(cv, 0.37 * cv->knots[cv->num_poles], target, 1, 1, &out, &code);
                      int32_t rc2 = 0;
                      if (out) BSfreecv(&rc2, out);
                      EXPECT_TRUE(code == 0 || out == nullptr) << "a failure hands nothing out";
                      before.expect_same(cv);
                      return code;
                  }),
                  3);
    }
}

TEST(ApproxAllocation, BandedApproximationOfLargeSets) {
    std::mt19937 rng(6);
    struct Case {
        int curves, fine, M;
        bool rational;
    } cases[] = {{2, 1500, 60, true}, {3, 800, 7, false}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<OwnedCurve>> in;
        std::vector<BScurve*> ptrs;
        const std::vector<double> base = random_curve_data(rng, 4, 8, false).knots;
        for (int j = 0; j < c.curves; ++j) {
            in.push_back(owned(refined(rng, 4, c.fine, c.rational, 1e-3, base)));
            ptrs.push_back(in.back()->get());
        }
        std::vector<double> tau(ptrs[0]->knots, ptrs[0]->knots + 4);
        for (int i = 1; i < c.M - 3; ++i)
            tau.push_back(ptrs[0]->knots[4 + (i * (c.fine - 4)) / (c.M - 3) - 1]);
        tau.insert(tau.end(), ptrs[0]->knots + c.fine, ptrs[0]->knots + c.fine + 4);
        std::vector<CurveRoom> rooms;
        rooms.reserve(static_cast<size_t>(c.curves));
        std::vector<std::vector<double>> w(static_cast<size_t>(c.curves),
                                           std::vector<double>(static_cast<size_t>(c.M)));
        std::vector<BScurve*> res;
        for (int j = 0; j < c.curves; ++j) {
            rooms.emplace_back(c.M, c.M + 4);
            if (c.rational) rooms.back().cv.weights = w[static_cast<size_t>(j)].data();
            res.push_back(&rooms.back().cv);
        }
        EXPECT_GT(each_allocation_fails([&] {
                      int32_t rc = 0;
                      BSbrapproxs(c.curves, ptrs.data(), c.M, tau.data(), 0, 0, res.data(), &rc);
                      return rc;
                  }),
                  2);
    }
}

TEST(ApproxAllocation, RankingOfManyClasses) {
    // Largest component 1e6 at tolerance 1e-6: 42 classes, their bounds
    // beyond the local room.
    const double v[9] = {1e6, 0, 0, 3e-7, 2, 0, 0, 0, 1e-3};
    int32_t cls[3];
    EXPECT_EQ(each_allocation_fails([&] {
                  int32_t num = 0, *counts = nullptr, rc = 0;
                  BSrk_rkvecs(3, v, 1e-6, 1e-6, 1e-6, cls, &num, &counts, &rc);
                  if (counts) BSdbgfree(counts);
                  EXPECT_TRUE(rc != 0 || num == 42);
                  return rc;
              }),
              2);
}

TEST(ApproxAllocation, ApproximationAndDataReduction) {
    std::mt19937 rng(12);
    // One curve of 180 poles (removal vectors, classes and knot arrays beyond
    // 500 entries), and twelve compatible curves of 100 poles (working
    // records beyond their local store).
    struct Case {
        int curves, poles;
        double noise;
    } cases[] = {{1, 180, 1e-5}, {12, 100, 0.0}};
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<OwnedCurve>> set;
        std::vector<BScurve*> cur;
        const std::vector<double> base = random_curve_data(rng, 4, 8, false).knots;
        for (int j = 0; j < c.curves; ++j) {
            set.push_back(owned(refined(rng, 4, c.poles, false, c.noise, base)));
            cur.push_back(set.back()->get());
        }
        std::vector<CurveRoom> rooms;
        rooms.reserve(static_cast<size_t>(c.curves));
        std::vector<BScurve*> res;
        for (int j = 0; j < c.curves; ++j) {
            rooms.emplace_back(c.poles, c.poles + 4);
            res.push_back(&rooms.back().cv);
        }
        std::vector<CurveSnapshot> before;
        for (BScurve* p : cur)
            before.emplace_back(p);
        const int16_t no = 0;
        double largest, mean, ut, ua, pt[3], pa[3];
        int32_t worst;
        EXPECT_GT(each_allocation_fails([&] {
                      int32_t rc = 0;
                      BSapproxcvs(c.curves, cur.data(), cur.data(), 1, &no, &no, nullptr, nullptr, 1,
                                  &largest, &mean, &worst, &ut, pt, &ua, pa, res.data(), &rc);
                      for (size_t j = 0; j < cur.size(); ++j)
                          before[j].expect_same(cur[j]);
                      return rc;
                  }),
                  5);
    }
    // One rational curve of 210 poles with a held end tangent: the working
    // curves of the data reduction beyond their local arrays.
    auto one = owned(refined(rng, 4, 210, true, 1e-5));
    const CurveSnapshot snap(one->get());
    const double tangent[3] = {1, 0, 0};
    EXPECT_GT(each_allocation_fails([&] {
                  BScurve* out = nullptr;
                  double l, m, ui, ur, pi[3], pr[3];
                  int32_t rc = 0;
                  BSdta_rducv(one->get(), 0, 1, tangent, tangent, 1, &l, &m, &ui, pi, &ur, pr, &out, &rc);
                  int32_t rc2 = 0;
                  if (out) BSfreecv(&rc2, out);
                  EXPECT_TRUE(rc == 0 || out == nullptr);
                  snap.expect_same(one->get());
                  return rc;
              }),
              5);
}

} // namespace
