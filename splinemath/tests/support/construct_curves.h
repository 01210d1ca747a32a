// Test support for merging and extension: SISL results as our records,
// empty result records sized as the callers allocate them, and how far the
// samples of one curve lie from another curve.
#pragma once

#include "support/owned_curves.h"

#include <sisl.h>
#include <splinemath.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace splinemath_test {

// SISL's curve as our record (homogeneous coefficients become weighted
// poles).
inline OwnedCurve from_sisl(const SISLCurve* s) {
    const int n = s->in, k = s->ik, dim = s->idim;
    const bool rational = s->ikind == 2 || s->ikind == 4;
    std::vector<double> knots(s->et, s->et + n + k), cart, w;
    for (int i = 0; i < n; ++i) {
        const double wi = rational ? s->rcoef[i * (dim + 1) + dim] : 1.0;
        for (int c = 0; c < 3; ++c)
            cart.push_back(c < dim ? (rational ? s->rcoef[i * (dim + 1) + c] / wi : s->ecoef[i * dim + c])
                                   : 0.0);
        if (rational) w.push_back(wi);
    }
    return OwnedCurve(k, knots, cart, w);
}

// An empty caller record from BSalloccv: room for poles poles (and weights)
// and poles + order knots.
class ResultRoom {
  public:
    ResultRoom(int order, int poles, bool rational) {
        int32_t rc = 0;
        BSalloccv(static_cast<int16_t>(order), poles, rational ? TRUE : FALSE, 0, &cv_, &rc);
        cv_->num_poles = 0;
        cv_->num_knots = 0;
    }
    ResultRoom(const ResultRoom&) = delete;
    ResultRoom& operator=(const ResultRoom&) = delete;
    ~ResultRoom() {
        int32_t rc = 0;
        if (cv_->weights) cv_->rational = TRUE;
        BSfreecv(&rc, cv_);
    }
    BScurve* get() { return cv_; }
    BScurve* operator->() { return cv_; }

  private:
    BScurve* cv_ = nullptr;
};

inline double start_of(const BScurve* cv) {
    return cv->knots[cv->order - 1];
}
inline double end_of(const BScurve* cv) {
    return cv->knots[cv->num_poles];
}

inline std::vector<double> point_of(const BScurve* cv, double u) {
    std::vector<double> p(3);
    int32_t rc = 0;
    BScveval(cv, u, 0, p.data(), &rc);
    return p;
}

inline double gap(const std::vector<double>& p, const std::vector<double>& q) {
    return std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
}

// Newton steps on the squared distance from p to b, the parameter kept in
// [lo, hi]; the distance reached.
inline double refine_closest(const BScurve* b, const double* p, double par, double lo, double hi) {
    double q[9];
    int32_t rc = 0;
    for (int it = 0; it < 8; ++it) {
        BScveval(b, par, 2, q, &rc);
        double g = 0.0, h = 0.0;
        for (int c = 0; c < 3; ++c) {
            g += (q[c] - p[c]) * q[3 + c];
            h += q[3 + c] * q[3 + c] + (q[c] - p[c]) * q[6 + c];
        }
        if (h > 0.0) par = std::clamp(par - g / h, lo, hi);
    }
    BScveval(b, par, 0, q, &rc);
    return std::hypot(q[0] - p[0], q[1] - p[1], q[2] - p[2]);
}

// The largest distance from count samples of a on [a0, a1] to the curve b.
// Neither a closest-point search (which may stop short at a kink) nor the
// nearest of a dense sample (which may lie on a neighbouring branch) is
// trusted alone: both start Newton steps, and the nearer result counts.
inline double deviation(const BScurve* a, double a0, double a1, const BScurve* b, int count = 64) {
    constexpr int kDense = 2000;
    const double b0 = start_of(b), b1 = end_of(b), h = 2.0 * (b1 - b0) / kDense;
    std::vector<double> dense(3 * kDense);
    int32_t rc = 0;
    for (int i = 0; i < kDense; ++i)
        BScveval(b, b0 + (b1 - b0) * i / (kDense - 1), 0, &dense[3 * i], &rc);
    double worst = 0.0;
    for (int s = 0; s < count; ++s) {
        const std::vector<double> p = point_of(a, a0 + (a1 - a0) * s / (count - 1));
        int near = 0;
        double best = INFINITY;
        for (int j = 0; j < kDense; ++j) {
            const double dx = dense[3 * j] - p[0], dy = dense[3 * j + 1] - p[1], dz = dense[3 * j + 2] - p[2];
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 < best) best = d2, near = j;
        }
        double u = b0 + (b1 - b0) * near / (kDense - 1), foot[3], d = 0.0;
        double dist = refine_closest(b, p.data(), u, std::max(b0, u - h), std::min(b1, u + h));
        BSmdstptcv(const_cast<BScurve*>(b), p.data(), &u, foot, &d, &rc);
        if (rc == 0)
            dist = std::min(dist, refine_closest(b, p.data(), u, std::max(b0, u - h), std::min(b1, u + h)));
        worst = std::max(worst, dist);
    }
    return worst;
}

inline double deviation(const BScurve* a, const BScurve* b, int count = 64) {
    return deviation(a, start_of(a), end_of(a), b, count);
}

// The arc length between two parameters by SISL (s1712 to cut, s1240 to
// measure) to the relative accuracy eps: 1e-6 leaves lengths of size 10
// within 1e-5, far inside arclen_tol, where 1e-9 would cost 20 times as
// much. SISL measures clamped curves only.
inline double sisl_length(const BScurve* cv, double a, double b, double eps = 1e-6) {
    SISLCurve* s = to_sisl(cv);
    SISLCurve* part = nullptr;
    int stat = 0;
    double len = NAN;
    if (std::fabs(b - a) == 0.0) {
        len = 0.0;
    } else {
        s1712(s, std::min(a, b), std::max(a, b), &part, &stat);
        if (stat >= 0 && part) s1240(part, eps, &len, &stat);
    }
    if (part) freeCurve(part);
    freeCurve(s);
    return stat >= 0 ? len : NAN;
}

inline double sisl_length(const BScurve* cv, double eps = 1e-6) {
    SISLCurve* s = to_sisl(cv);
    int stat = 0;
    double len = NAN;
    s1240(s, eps, &len, &stat);
    freeCurve(s);
    return stat >= 0 ? len : NAN;
}

// Bezier poles of the planar cubic (x(t), y(t), 0) on [a, b], x and y given
// by power coefficients (constant term first).
inline std::vector<double> cubic_poles(const double* x, const double* y, double a, double b) {
    auto blossom = [](const double* c, double t1, double t2, double t3) {
        return c[0] + c[1] * (t1 + t2 + t3) / 3 + c[2] * (t1 * t2 + t1 * t3 + t2 * t3) / 3 +
               c[3] * t1 * t2 * t3;
    };
    std::vector<double> out;
    const double args[4][3] = {{a, a, a}, {a, a, b}, {a, b, b}, {b, b, b}};
    for (const auto& t : args)
        out.insert(out.end(), {blossom(x, t[0], t[1], t[2]), blossom(y, t[0], t[1], t[2]), 0.0});
    return out;
}

} // namespace splinemath_test
