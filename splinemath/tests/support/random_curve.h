// Random clamped B-spline curves with multiple interior knots, held both as a
// BScurve (over vectors owned here) and as the same curve in SISL.
#pragma once

#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <random>
#include <vector>

namespace splinemath_test {

class RandomCurve {
  public:
    // order k, n poles, rational or not; interior knots get multiplicities
    // from 1 to max_mult (at most k - 1, so the curve stays continuous).
    RandomCurve(std::mt19937& rng, int k, int n, bool rational, int max_mult) {
        std::uniform_real_distribution<double> coord(-5.0, 5.0), weight(0.3, 3.0), gap(0.2, 1.5);
        std::uniform_int_distribution<int> mult(1, std::max(1, std::min(max_mult, k - 1)));
        knots_.assign(k, 0.0);
        double x = 0.0;
        while (static_cast<int>(knots_.size()) < n) {
            x += gap(rng);
            const int m = std::min(mult(rng), n - static_cast<int>(knots_.size()));
            for (int i = 0; i < m; ++i)
                knots_.push_back(x);
        }
        x += gap(rng);
        for (int i = 0; i < k; ++i)
            knots_.push_back(x);
        poles_.resize(3 * n);
        for (double& c : poles_)
            c = coord(rng);
        if (rational) {
            weights_.resize(n);
            for (int i = 0; i < n; ++i) {
                weights_[i] = weight(rng);
                for (int c = 0; c < 3; ++c)
                    poles_[3 * i + c] *= weights_[i];
            }
        }
        cv_ = BScurve{};
        cv_.order = static_cast<int16_t>(k);
        cv_.num_poles = n;
        cv_.num_knots = n + k;
        cv_.poles = poles_.data();
        cv_.knots = knots_.data();
        cv_.rational = rational ? TRUE : FALSE;
        cv_.weights = rational ? weights_.data() : nullptr;
        cv_.non_uniform = TRUE;
        // SISL copies the arrays; a rational curve takes homogeneous
        // coefficients (x*w, y*w, z*w, w).
        std::vector<double> coef;
        if (rational) {
            for (int i = 0; i < n; ++i) {
                for (int c = 0; c < 3; ++c)
                    coef.push_back(poles_[3 * i + c]);
                coef.push_back(weights_[i]);
            }
        } else {
            coef = poles_;
        }
        sisl_ = newCurve(n, k, knots_.data(), coef.data(), rational ? 2 : 1, 3, 1);
    }
    RandomCurve(const RandomCurve&) = delete;
    RandomCurve& operator=(const RandomCurve&) = delete;
    ~RandomCurve() {
        if (sisl_) freeCurve(sisl_);
    }

    BScurve* curve() { return &cv_; }
    SISLCurve* sisl() { return sisl_; }
    const std::vector<double>& knots() const { return knots_; }
    double start() const { return knots_[cv_.order - 1]; }
    double end() const { return knots_[cv_.num_poles]; }
    // Each distinct knot value of the active range with its multiplicity.
    std::vector<std::pair<double, int>> distinct_knots() const {
        std::vector<std::pair<double, int>> out;
        for (int i = cv_.order - 1; i <= cv_.num_poles; ++i) {
            if (!out.empty() && out.back().first == knots_[i])
                ++out.back().second;
            else
                out.push_back({knots_[i], 1});
        }
        return out;
    }

  private:
    std::vector<double> poles_, knots_, weights_;
    BScurve cv_{};
    SISLCurve* sisl_ = nullptr;
};

} // namespace splinemath_test
