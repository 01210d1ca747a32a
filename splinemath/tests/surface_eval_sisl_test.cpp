// Surface evaluation against SISL on random non-rational and rational
// surfaces of orders 2 to 16 in each direction, with multiple interior
// knots: at random parameters and on knot lines, for every derivative count
// from 0 to 15, and on grids in both contraction orders.
#include "support/random_surface.h"

#include <gtest/gtest.h>
#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using splinemath_test::distinct_knots;
using splinemath_test::random_surface;
using splinemath_test::TestSurface;

constexpr double kUntouched = 12345.0;

// SISL orders derivatives by total order d, and within it by the v order:
// (d, 0), (d - 1, 1), ..., (0, d).
int sisl_slot(int i, int j) {
    return (i + j) * (i + j + 1) / 2 + j;
}

// SISL values and derivatives up to total order n: right-hand (s1421), or
// from the given sides (s1422, -1 below, +1 above).
std::vector<double> sisl_derivs(SISLSurf* s, int n, double u, double v, int side_u = 0, int side_v = 0) {
    std::vector<double> out(3 * (n + 1) * (n + 2) / 2);
    double par[2] = {u, v}, normal[3];
    int lu = 0, lv = 0, stat = 0;
    if (side_u == 0)
        s1421(s, n, par, &lu, &lv, out.data(), normal, &stat);
    else
        s1422(s, n, side_u, side_v, par, &lu, &lv, out.data(), normal, &stat);
    EXPECT_GE(stat, 0) << "SISL failed at " << u << ", " << v;
    return out;
}

// Right-hand values of SISL's tensor evaluator (s1424): n derivatives in
// each direction, u fastest, reduced to the slots with i + j <= n.
std::vector<double> sisl_right_tensor(SISLSurf* s, int n, double u, double v) {
    std::vector<double> full(3 * (n + 1) * (n + 1));
    double par[2] = {u, v};
    int lu = 0, lv = 0, stat = 0;
    s1424(s, n, n, par, &lu, &lv, full.data(), &stat);
    EXPECT_GE(stat, 0);
    std::vector<double> out(3 * (n + 1) * (n + 2) / 2);
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i + j <= n; ++i)
            for (int c = 0; c < 3; ++c)
                out[3 * sisl_slot(i, j) + c] = full[3 * ((n + 1) * j + i) + c];
    return out;
}

// Agreement to 1e-12 relative to the size of each derivative order (at
// least 1): both sides form the same sums of the same basis products, whose
// rounding stays near 1e-14 of the largest term; the derivatives of one total
// order share one scale, because the mixed ones are formed from the same
// products as the pure ones.
void expect_layout(const double* ours, const std::vector<double>& ref, int n, const std::string& where) {
    for (int d = 0; d <= n; ++d) {
        double scale = 1.0;
        for (int j = 0; j <= d; ++j)
            for (int c = 0; c < 3; ++c)
                scale = std::max(scale, std::fabs(ref[3 * sisl_slot(d - j, j) + c]));
        for (int j = 0; j <= d; ++j) {
            const int i = d - j;
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(ours[3 * ((n + 1) * j + i) + c], ref[3 * sisl_slot(i, j) + c], 1e-12 * scale)
                    << where << " derivative (" << i << ", " << j << ") coordinate " << c;
        }
    }
    // Slots beyond total order n keep what the caller left there.
    for (int j = 0; j <= n; ++j)
        for (int i = n - j + 1; i <= n; ++i)
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(ours[3 * ((n + 1) * j + i) + c], kUntouched) << where;
}

struct Sample {
    double u, v;
    int mu, mv; // multiplicity of an interior knot at u (v), else 0
};

class SurfaceSet : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        std::mt19937 rng(20261221);
        surfaces_ = new std::vector<std::unique_ptr<TestSurface>>;
        std::uniform_int_distribution<int> order(2, 16), extra(0, 4);
        for (int ku = 2; ku <= 16; ++ku)
            for (int kv : {ku, order(rng)})
                for (int rational = 0; rational <= 1; ++rational)
                    surfaces_->emplace_back(
                        random_surface(rng, ku, kv, ku + extra(rng), kv + extra(rng), rational != 0, 16));
    }
    static void TearDownTestSuite() {
        delete surfaces_;
        surfaces_ = nullptr;
    }

    // Random pairs, every knot line of each direction at a random parameter
    // of the other, and crossings of interior knot lines.
    static std::vector<Sample> samples(TestSurface& s, std::mt19937& rng) {
        std::uniform_real_distribution<double> pu(s.u_start(), s.u_end()), pv(s.v_start(), s.v_end());
        std::vector<Sample> out;
        for (int i = 0; i < 3; ++i)
            out.push_back({pu(rng), pv(rng), 0, 0});
        const BSsurface* sf = s.sf();
        const auto ku = distinct_knots(s.u_knots(), sf->u_order, sf->u_num_poles);
        const auto kv = distinct_knots(s.v_knots(), sf->v_order, sf->v_num_poles);
        auto interior = [](const auto& ks, std::size_t i) {
            return i > 0 && i + 1 < ks.size() ? ks[i].second : 0;
        };
        for (std::size_t i = 0; i < ku.size(); ++i)
            out.push_back({ku[i].first, pv(rng), interior(ku, i), 0});
        for (std::size_t i = 0; i < kv.size(); ++i)
            out.push_back({pu(rng), kv[i].first, 0, interior(kv, i)});
        for (std::size_t i = 1; i + 1 < ku.size() && i + 1 < kv.size(); ++i)
            out.push_back({ku[i].first, kv[i].first, ku[i].second, kv[i].second});
        return out;
    }

    static std::string describe(const BSsurface* sf, const Sample& p, int n) {
        std::ostringstream os;
        os.precision(17);
        os << "orders " << sf->u_order << "x" << sf->v_order << (sf->rational ? " rational" : "") << " at ("
           << p.u << ", " << p.v << ") n = " << n;
        return os.str();
    }

    static std::vector<std::unique_ptr<TestSurface>>* surfaces_;
};

std::vector<std::unique_ptr<TestSurface>>* SurfaceSet::surfaces_ = nullptr;

TEST_F(SurfaceSet, DerivativesAgreeWithSislFromBelowForEveryCount) {
    std::mt19937 rng(7);
    for (auto& s : *surfaces_) {
        for (const Sample& p : samples(*s, rng)) {
            for (int n = 0; n <= 15; ++n) {
                std::vector<double> out(3 * (n + 1) * (n + 1), kUntouched);
                int32_t rc = 0;
                BSsfeval(s->sf(), p.u, p.v, n, out.data(), &rc);
                ASSERT_EQ(rc, 0) << describe(s->sf(), p, n);
                // Values from the spans that end at a knot: SISL's left-hand
                // evaluation (which takes the first span at the start).
                expect_layout(out.data(), sisl_derivs(s->sisl(), n, p.u, p.v, -1, -1), n,
                              describe(s->sf(), p, n));
            }
        }
    }
}

TEST_F(SurfaceSet, GeneralEngineGivesEveryOneSidedValueWhereTheSurfaceIsNotSmoothEnough) {
    std::mt19937 rng(11);
    for (auto& s : *surfaces_) {
        const BSsurface* sf = s->sf();
        for (const Sample& p : samples(*s, rng)) {
            for (int n = 0; n <= 15; ++n) {
                const std::size_t size = 3 * (n + 1) * (n + 1);
                std::vector<double> ll(size, kUntouched), hl(size, kUntouched), lh(size, kUntouched),
                    hh(size, kUntouched);
                BSboolean two_u = -1, two_v = -1;
                int32_t rc = 0;
                const BSboolean ok = BSsfeval_b(&rc, sf, &p.u, &p.v, &n, &two_u, &two_v, ll.data(), hl.data(),
                                                lh.data(), hh.data());
                const std::string where = describe(sf, p, n);
                ASSERT_EQ(ok, TRUE) << where;
                ASSERT_EQ(rc, 0) << where;
                // Across a knot of multiplicity m a direction of degree p is
                // C^(p - m): one-sided values are needed when p - n < m.
                const bool want_u = p.mu > 0 && sf->u_order - 1 - n < p.mu;
                const bool want_v = p.mv > 0 && sf->v_order - 1 - n < p.mv;
                ASSERT_EQ(two_u, want_u ? TRUE : FALSE) << where;
                ASSERT_EQ(two_v, want_v ? TRUE : FALSE) << where;
                SISLSurf* ss = s->sisl();
                expect_layout(ll.data(), sisl_derivs(ss, n, p.u, p.v, -1, -1), n, where + " ll");
                if (want_u) expect_layout(hl.data(), sisl_derivs(ss, n, p.u, p.v, 1, -1), n, where + " hl");
                if (want_v) expect_layout(lh.data(), sisl_derivs(ss, n, p.u, p.v, -1, 1), n, where + " lh");
                if (want_u && want_v)
                    expect_layout(hh.data(), sisl_right_tensor(ss, n, p.u, p.v), n, where + " hh");
                // Sides that were not asked for are not written.
                EXPECT_TRUE(want_u || hl[0] == kUntouched) << where;
                EXPECT_TRUE(want_v || lh[0] == kUntouched) << where;
                EXPECT_TRUE((want_u && want_v) || hh[0] == kUntouched) << where;
            }
        }
    }
}

TEST_F(SurfaceSet, PatchEngineAgreesWithSislOnTheSpanItIsGiven) {
    std::mt19937 rng(13);
    for (auto& s : *surfaces_) {
        const BSsurface* sf = s->sf();
        const int n = std::uniform_int_distribution<int>(0, 15)(rng);
        const double u = std::uniform_real_distribution<double>(s->u_start(), s->u_end())(rng);
        const double v = std::uniform_real_distribution<double>(s->v_start(), s->v_end())(rng);
        int32_t su = 0, sv = 0, rc = 0;
        const int16_t du = static_cast<int16_t>(sf->u_order - 1), dv = static_cast<int16_t>(sf->v_order - 1);
        BSfindspn(&rc, &sf->u_order, &sf->u_num_poles, sf->u_knots, &u, &su);
        BSfindspn(&rc, &sf->v_order, &sf->v_num_poles, sf->v_knots, &v, &sv);
        std::vector<double> block, wblock;
        for (int j = sv - dv; j <= sv; ++j)
            for (int i = su - du; i <= su; ++i) {
                const int k = i + j * sf->u_num_poles;
                block.insert(block.end(), sf->poles + 3 * k, sf->poles + 3 * k + 3);
                wblock.push_back(sf->rational ? sf->weights[k] : 1.0);
            }
        std::vector<double> out(3 * (n + 1) * (n + 1), kUntouched);
        const BSboolean ok = BSsf(&rc, &du, sf->u_knots + su - du, &u, &dv, sf->v_knots + sv - dv, &v,
                                  &sf->rational, block.data(), wblock.data(), &n, out.data());
        ASSERT_EQ(ok, TRUE);
        ASSERT_EQ(rc, 0);
        expect_layout(out.data(), sisl_derivs(s->sisl(), n, u, v), n, describe(sf, {u, v, 0, 0}, n));
    }
}

// Grids in both contraction orders (more u poles, more v poles), rational
// and not, at ascending parameters off the knots.
TEST(SurfaceGrid, PointsAndFirstDerivativesAgreeWithSislInBothContractionOrders) {
    std::mt19937 rng(17);
    for (auto [nu_p, nv_p] : {std::pair{9, 5}, std::pair{5, 9}}) {
        for (int rational = 0; rational <= 1; ++rational) {
            std::unique_ptr<TestSurface> s(random_surface(rng, 4, 3, nu_p, nv_p, rational != 0, 2));
            auto params = [&](double a, double b, int m) {
                std::vector<double> x(m);
                for (int i = 0; i < m; ++i)
                    x[i] = a + (b - a) * (i + 0.37) / m;
                return x;
            };
            const std::vector<double> us = params(s->u_start(), s->u_end(), 7);
            const std::vector<double> vs = params(s->v_start(), s->v_end(), 4);
            const std::size_t m = us.size() * vs.size();
            std::vector<double> p0(3 * m), p1(3 * m), du(3 * m), dv(3 * m);
            int32_t rc = 0;
            BSsfarrev0(&rc, s->sf(), 7, us.data(), 4, vs.data(), p0.data());
            ASSERT_EQ(rc, 0);
            BSsfarrev1(&rc, s->sf(), 7, us.data(), 4, vs.data(), p1.data(), du.data(), dv.data());
            ASSERT_EQ(rc, 0);
            for (int b = 0; b < 4; ++b)
                for (int a = 0; a < 7; ++a) {
                    const std::vector<double> ref = sisl_derivs(s->sisl(), 1, us[a], vs[b]);
                    const std::size_t o = 3 * (b * 7 + a);
                    double scale = 1.0;
                    for (double x : ref)
                        scale = std::max(scale, std::fabs(x));
                    for (int c = 0; c < 3; ++c) {
                        // Same products summed in another order: 1e-12 of the
                        // largest value is far above their rounding.
                        EXPECT_NEAR(p0[o + c], ref[c], 1e-12 * scale);
                        EXPECT_NEAR(p1[o + c], ref[c], 1e-12 * scale);
                        EXPECT_NEAR(du[o + c], ref[3 + c], 1e-12 * scale);
                        EXPECT_NEAR(dv[o + c], ref[6 + c], 1e-12 * scale);
                    }
                }
        }
    }
}

} // namespace
