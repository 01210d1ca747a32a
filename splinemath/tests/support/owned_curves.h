// Test support: curves and surfaces whose arrays come from the library's
// allocator (so in-place insertion may replace them), built from Cartesian
// poles and weights, with their SISL twins and dense samples.
#pragma once

#include <sisl.h>
#include <splinemath.h>
#include <splinemath/bs_cveval.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace splinemath_test {

// A BSalloccv curve with room for `room` more poles and knots than it uses.
class OwnedCurve {
  public:
    OwnedCurve(int order, const std::vector<double>& knots, const std::vector<double>& cartesian,
               const std::vector<double>& weights = {}, int room = 0) {
        const int n = static_cast<int>(cartesian.size() / 3);
        int32_t rc = 0;
        BSalloccv(static_cast<int16_t>(order), n + room, weights.empty() ? FALSE : TRUE, 0, &cv_, &rc);
        cv_->order = static_cast<int16_t>(order);
        cv_->num_poles = n;
        cv_->num_knots = n + order;
        cv_->periodic = FALSE;
        cv_->non_uniform = FALSE;
        cv_->planar = FALSE;
        cv_->phy_closed = FALSE;
        std::copy(knots.begin(), knots.end(), cv_->knots);
        for (int i = 0; i < n; ++i) {
            const double w = weights.empty() ? 1.0 : weights[i];
            for (int c = 0; c < 3; ++c)
                cv_->poles[3 * i + c] = cartesian[3 * i + c] * w;
            if (!weights.empty()) cv_->weights[i] = w;
        }
    }
    OwnedCurve(const OwnedCurve&) = delete;
    OwnedCurve& operator=(const OwnedCurve&) = delete;
    ~OwnedCurve() {
        int32_t rc = 0;
        if (cv_) BSfreecv(&rc, cv_);
    }
    BScurve* get() { return cv_; }
    BScurve* operator->() { return cv_; }

  private:
    BScurve* cv_ = nullptr;
};

// Random clamped curve data: order k, n poles, interior knots of multiplicity
// 1 to max_mult, Cartesian poles in [-5, 5], weights in [0.3, 3] when rational.
struct CurveData {
    int order;
    std::vector<double> knots, cartesian, weights;
};

// A Bezier span on [a, b] through Cartesian poles (order = pole count).
inline OwnedCurve bezier(const std::vector<double>& cart, double a = 0, double b = 1,
                         const std::vector<double>& w = {}, int room = 0) {
    const int k = static_cast<int>(cart.size() / 3);
    std::vector<double> knots(k, a);
    knots.insert(knots.end(), k, b);
    return OwnedCurve(k, knots, cart, w, room);
}

inline CurveData random_curve_data(std::mt19937& rng, int k, int n, bool rational, int max_mult = 1) {
    std::uniform_real_distribution<double> coord(-5.0, 5.0), weight(0.3, 3.0), gap(0.2, 1.5);
    std::uniform_int_distribution<int> mult(1, std::max(1, max_mult));
    CurveData d{k, std::vector<double>(k, 0.0), {}, {}};
    double x = 0.0;
    while (static_cast<int>(d.knots.size()) < n) {
        x += gap(rng);
        const int m = std::min(mult(rng), n - static_cast<int>(d.knots.size()));
        for (int i = 0; i < m; ++i)
            d.knots.push_back(x);
    }
    x += gap(rng);
    for (int i = 0; i < k; ++i)
        d.knots.push_back(x);
    for (int i = 0; i < 3 * n; ++i)
        d.cartesian.push_back(coord(rng));
    if (rational)
        for (int i = 0; i < n; ++i)
            d.weights.push_back(weight(rng));
    return d;
}

// SISL's twin of a curve: homogeneous coefficients (x w, y w, z w, w) for a
// rational curve, kind 2; the arrays are copied.
inline SISLCurve* to_sisl(const BScurve* cv) {
    std::vector<double> coef;
    for (int i = 0; i < cv->num_poles; ++i) {
        for (int c = 0; c < 3; ++c)
            coef.push_back(cv->poles[3 * i + c]);
        if (cv->rational) coef.push_back(cv->weights[i]);
    }
    return newCurve(cv->num_poles, cv->order, cv->knots, coef.data(), cv->rational ? 2 : 1, 3, 1);
}

// 200 points on the active range (its ends included) by BScveval.
inline std::vector<double> curve_samples(const BScurve* cv, double a, double b, int count = 200) {
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const double u = a + (b - a) * i / (count - 1);
        double p[3] = {0, 0, 0};
        int32_t rc = 0;
        BScveval(cv, u, 0, p, &rc);
        out.insert(out.end(), p, p + 3);
    }
    return out;
}

inline double max_abs_diff(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return INFINITY;
    double m = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        m = std::max(m, std::fabs(a[i] - b[i]));
    return m;
}

// A BSallocsf surface with room for extra pole rows/columns and knots.
class OwnedSurface {
  public:
    OwnedSurface(std::mt19937& rng, int ku, int kv, int nu, int nv, bool rational, int room = 0) {
        int32_t rc = 0;
        BSallocsf(static_cast<int16_t>(ku), static_cast<int16_t>(kv), nu + room, nv + room,
                  rational ? TRUE : FALSE, 0, &sf_, &rc);
        const CurveData u = random_curve_data(rng, ku, nu, false);
        const CurveData v = random_curve_data(rng, kv, nv, false);
        sf_->u_order = static_cast<int16_t>(ku);
        sf_->v_order = static_cast<int16_t>(kv);
        sf_->u_num_poles = nu;
        sf_->v_num_poles = nv;
        sf_->u_num_knots = nu + ku;
        sf_->v_num_knots = nv + kv;
        sf_->u_periodic = sf_->v_periodic = FALSE;
        sf_->u_non_uniform = sf_->v_non_uniform = FALSE;
        sf_->planar = sf_->u_phy_closed = sf_->v_phy_closed = FALSE;
        std::copy(u.knots.begin(), u.knots.end(), sf_->u_knots);
        std::copy(v.knots.begin(), v.knots.end(), sf_->v_knots);
        std::uniform_real_distribution<double> coord(-5.0, 5.0), weight(0.3, 3.0);
        for (int i = 0; i < nu * nv; ++i) {
            const double w = rational ? weight(rng) : 1.0;
            for (int c = 0; c < 3; ++c)
                sf_->poles[3 * i + c] = coord(rng) * w;
            if (rational) sf_->weights[i] = w;
        }
    }
    OwnedSurface(const OwnedSurface&) = delete;
    OwnedSurface& operator=(const OwnedSurface&) = delete;
    ~OwnedSurface() {
        int32_t rc = 0;
        if (sf_) BSfreesf(&rc, sf_);
    }
    BSsurface* get() { return sf_; }
    BSsurface* operator->() { return sf_; }

  private:
    BSsurface* sf_ = nullptr;
};

inline SISLSurf* to_sisl(const BSsurface* sf) {
    std::vector<double> coef;
    for (int i = 0; i < sf->u_num_poles * sf->v_num_poles; ++i) {
        for (int c = 0; c < 3; ++c)
            coef.push_back(sf->poles[3 * i + c]);
        if (sf->rational) coef.push_back(sf->weights[i]);
    }
    return newSurf(sf->u_num_poles, sf->v_num_poles, sf->u_order, sf->v_order, sf->u_knots, sf->v_knots,
                   coef.data(), sf->rational ? 2 : 1, 3, 1);
}

// A 10 x 20 grid of points over the active ranges, evaluated by SISL.
inline std::vector<double> surface_samples(const BSsurface* sf) {
    SISLSurf* s = to_sisl(sf);
    std::vector<double> out;
    const double u0 = sf->u_knots[sf->u_order - 1], u1 = sf->u_knots[sf->u_num_poles];
    const double v0 = sf->v_knots[sf->v_order - 1], v1 = sf->v_knots[sf->v_num_poles];
    int left1 = 0, left2 = 0, stat = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 20; ++j) {
            double par[2] = {u0 + (u1 - u0) * i / 9, v0 + (v1 - v0) * j / 19}, p[3];
            s1424(s, 0, 0, par, &left1, &left2, p, &stat);
            out.insert(out.end(), p, p + 3);
        }
    }
    freeSurf(s);
    return out;
}

} // namespace splinemath_test
