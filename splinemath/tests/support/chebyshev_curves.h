// Test support: Chebyshev curves (T_a(s), T_b(s)), s = 2t - 1 for t in
// [0, 1], as single Bezier spans. For coprime a and b such a curve crosses
// itself exactly (a - 1)(b - 1) / 2 times, transversally and never at its
// ends, so the count is a closed-form truth for self-intersection.
#pragma once

#include "support/owned_curves.h"

#include <algorithm>
#include <vector>

namespace splinemath_test {

// Power coefficients in t of T_k(2t - 1).
inline std::vector<double> chebyshev_in_t(int k) {
    std::vector<double> prev{1.0}, cur{-1.0, 2.0};
    if (k == 0) return prev;
    for (int i = 1; i < k; ++i) {
        std::vector<double> next(cur.size() + 1, 0.0);
        for (size_t j = 0; j < cur.size(); ++j) {
            next[j] -= 2.0 * cur[j];
            next[j + 1] += 4.0 * cur[j];
        }
        for (size_t j = 0; j < prev.size(); ++j)
            next[j] -= prev[j];
        prev = cur;
        cur = next;
    }
    return cur;
}

// Bernstein coefficients of degree n of a polynomial given by its power
// coefficients (degree at most n): b_i = sum over j <= i of C(i,j)/C(n,j) a_j.
inline std::vector<double> power_to_bernstein(const std::vector<double>& a, int n) {
    auto binom = [](int m, int r) {
        double c = 1.0;
        for (int i = 1; i <= r; ++i)
            c = c * (m - r + i) / i;
        return c;
    };
    std::vector<double> b(n + 1, 0.0);
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= i && j < static_cast<int>(a.size()); ++j)
            b[i] += binom(i, j) / binom(n, j) * a[j];
    return b;
}

// Cartesian poles of the Chebyshev curve (T_a, T_b, z) of order
// max(a, b) + 1, z = tilt * x (a planar curve in a tilted plane).
inline std::vector<double> chebyshev_poles(int a, int b, double tilt = 0.0) {
    const int n = std::max(a, b);
    const auto x = power_to_bernstein(chebyshev_in_t(a), n), y = power_to_bernstein(chebyshev_in_t(b), n);
    std::vector<double> poles;
    for (int i = 0; i <= n; ++i)
        poles.insert(poles.end(), {x[i], y[i], tilt * x[i]});
    return poles;
}

inline OwnedCurve chebyshev_span(int a, int b, const std::vector<double>& weights = {}, double tilt = 0.0) {
    const auto poles = chebyshev_poles(a, b, tilt);
    const int k = static_cast<int>(poles.size() / 3);
    std::vector<double> knots(k, 0.0);
    knots.insert(knots.end(), k, 1.0);
    return OwnedCurve(k, knots, poles, weights);
}

} // namespace splinemath_test
