// Long double evaluation of a Legendre series, the tests' reference.
#pragma once

namespace splinemath_test {

inline long double legendre_at(const double* a, int n, long double x) {
    if (n < 0) return 0.0L;
    long double p0 = 1.0L, p1 = x, s = a[0];
    if (n >= 1) s += a[1] * x;
    for (int k = 2; k <= n; ++k) {
        long double p2 = ((2.0L * k - 1.0L) * x * p1 - (k - 1.0L) * p0) / k;
        s += a[k] * p2;
        p0 = p1;
        p1 = p2;
    }
    return s;
}

} // namespace splinemath_test
