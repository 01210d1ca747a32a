// Surfaces for the evaluation tests, held as a BSsurface over vectors owned
// here and, where SISL is asked, as the same surface in SISL (weighted poles,
// u fastest, order + poles knots: the arrays are copied as they stand).
#pragma once

#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

namespace splinemath_test {

// Clamped knots of order k for n poles: interior knots at random gaps with
// multiplicities 1 to max_mult.
inline std::vector<double> random_knots(std::mt19937& rng, int k, int n, int max_mult) {
    std::uniform_real_distribution<double> gap(0.2, 1.5);
    std::uniform_int_distribution<int> mult(1, std::max(1, max_mult));
    std::vector<double> t(k, 0.0);
    double x = 0.0;
    while (static_cast<int>(t.size()) < n) {
        x += gap(rng);
        const int m = std::min(mult(rng), n - static_cast<int>(t.size()));
        t.insert(t.end(), m, x);
    }
    x += gap(rng);
    t.insert(t.end(), k, x);
    return t;
}

// n values drawn uniformly from [lo, hi].
inline std::vector<double> uniform_values(std::mt19937& rng, std::size_t n, double lo, double hi) {
    std::uniform_real_distribution<double> pick(lo, hi);
    std::vector<double> out(n);
    for (double& x : out)
        x = pick(rng);
    return out;
}

class TestSurface {
  public:
    // Cartesian poles (3 per pole, u fastest) and weights (empty: not
    // rational); the poles are stored weighted as the record expects.
    TestSurface(int ku, int kv, int nu, int nv, std::vector<double> tu, std::vector<double> tv,
                std::vector<double> cartesian, std::vector<double> weights = {})
        : tu_(std::move(tu)), tv_(std::move(tv)), poles_(std::move(cartesian)), weights_(std::move(weights)) {
        const bool rational = !weights_.empty();
        for (std::size_t i = 0; rational && i < weights_.size(); ++i)
            for (int c = 0; c < 3; ++c)
                poles_[3 * i + c] *= weights_[i];
        sf_.u_order = static_cast<int16_t>(ku);
        sf_.v_order = static_cast<int16_t>(kv);
        sf_.u_num_poles = nu;
        sf_.v_num_poles = nv;
        sf_.poles = poles_.data();
        sf_.u_num_knots = nu + ku;
        sf_.u_knots = tu_.data();
        sf_.v_num_knots = nv + kv;
        sf_.v_knots = tv_.data();
        sf_.rational = rational ? TRUE : FALSE;
        sf_.weights = rational ? weights_.data() : nullptr;
        sf_.u_non_uniform = sf_.v_non_uniform = TRUE;
    }
    TestSurface(const TestSurface&) = delete;
    TestSurface& operator=(const TestSurface&) = delete;
    ~TestSurface() {
        if (sisl_) freeSurf(sisl_);
    }

    BSsurface* sf() { return &sf_; }
    const std::vector<double>& u_knots() const { return tu_; }
    const std::vector<double>& v_knots() const { return tv_; }
    double u_start() const { return tu_[sf_.u_order - 1]; }
    double u_end() const { return tu_[sf_.u_num_poles]; }
    double v_start() const { return tv_[sf_.v_order - 1]; }
    double v_end() const { return tv_[sf_.v_num_poles]; }

    // The same surface in SISL; a rational one takes homogeneous
    // coefficients (x*w, y*w, z*w, w).
    SISLSurf* sisl() {
        if (sisl_) return sisl_;
        std::vector<double> coef;
        if (sf_.rational) {
            for (std::size_t i = 0; i < weights_.size(); ++i) {
                coef.insert(coef.end(), poles_.begin() + 3 * i, poles_.begin() + 3 * i + 3);
                coef.push_back(weights_[i]);
            }
        } else {
            coef = poles_;
        }
        sisl_ = newSurf(sf_.u_num_poles, sf_.v_num_poles, sf_.u_order, sf_.v_order, tu_.data(), tv_.data(),
                        coef.data(), sf_.rational ? 2 : 1, 3, 1);
        return sisl_;
    }

  private:
    std::vector<double> tu_, tv_, poles_, weights_;
    BSsurface sf_{};
    SISLSurf* sisl_ = nullptr;
};

// A random surface of orders ku, kv with nu, nv poles: coordinates in
// [-5, 5], weights in [0.3, 3] when rational, interior knots of
// multiplicity up to max_mult (at most the degree, so the surface stays
// continuous).
inline TestSurface* random_surface(std::mt19937& rng, int ku, int kv, int nu, int nv, bool rational,
                                   int max_mult) {
    std::vector<double> tu = random_knots(rng, ku, nu, std::min(max_mult, ku - 1));
    std::vector<double> tv = random_knots(rng, kv, nv, std::min(max_mult, kv - 1));
    std::vector<double> p = uniform_values(rng, 3 * nu * nv, -5.0, 5.0);
    std::vector<double> w = rational ? uniform_values(rng, nu * nv, 0.3, 3.0) : std::vector<double>{};
    return new TestSurface(ku, kv, nu, nv, std::move(tu), std::move(tv), std::move(p), std::move(w));
}

// Distinct knot values of an active range with their multiplicities.
inline std::vector<std::pair<double, int>> distinct_knots(const std::vector<double>& t, int k, int n) {
    std::vector<std::pair<double, int>> out;
    for (int i = k - 1; i <= n; ++i) {
        if (!out.empty() && out.back().first == t[i])
            ++out.back().second;
        else
            out.push_back({t[i], 1});
    }
    return out;
}

} // namespace splinemath_test
