// Inline kernels of span search and curve evaluation. The exported routines
// are thin wrappers around these; surface evaluation, knot insertion and
// splitting call them directly. No heap, no virtual calls: every working
// array is a fixed local array.
#pragma once

#include "splinemath/bs_tolerance.h"

#include <cmath>
#include <cstdint>
#include <utility>

// Fixed-order loops are short: unrolled, the divisions of a level issue
// together instead of waiting on the loop.
#define SPLINEMATH_UNROLL _Pragma("GCC unroll 16")

// Entry points of the hot paths: flattened so that a whole evaluation is one
// function, and built once more for AVX, whose three-operand forms save the
// register copies of the recursions (same operations, so the same results).
// An entry is marked SPLINEMATH_HOT and returns through SPLINEMATH_HOT_RETURN.
// clang multiversions neither a flattened function nor a template, so there
// the two builds are lambdas and the entry picks one by the processor.
#if defined(__clang__) && !defined(SPLINEMATH_ONE_BUILD)
#define SPLINEMATH_HOT
#define SPLINEMATH_HOT_RETURN(...)                                                                          \
    if (::splinemath::detail::kHaveAvx)                                                                     \
        return [&]() __attribute__((flatten, target("avx"))) { return __VA_ARGS__; }();                    \
    return [&]() __attribute__((flatten)) { return __VA_ARGS__; }()
// clang's flatten inlines only the calls written in the entry itself, so
// there the kernels between these two marks are inlined wherever called.
#define SPLINEMATH_KERNELS_BEGIN _Pragma("clang attribute push(__attribute__((always_inline)), apply_to = function)")
#define SPLINEMATH_KERNELS_END _Pragma("clang attribute pop")
#elif defined(__clang__)
// One plain build of each entry (the fuzz build, where compile time counts).
#define SPLINEMATH_HOT
#define SPLINEMATH_HOT_RETURN(...) return __VA_ARGS__
#define SPLINEMATH_KERNELS_BEGIN
#define SPLINEMATH_KERNELS_END
#else
#define SPLINEMATH_HOT __attribute__((flatten, target_clones("avx", "default")))
#define SPLINEMATH_HOT_RETURN(...) return __VA_ARGS__
#define SPLINEMATH_KERNELS_BEGIN
#define SPLINEMATH_KERNELS_END
#endif

SPLINEMATH_KERNELS_BEGIN

namespace splinemath::detail {

#if defined(__clang__) && !defined(SPLINEMATH_ONE_BUILD)
// Read before its initialisation (from another library's constructor), it
// is false: the plain build, with the same results.
inline const bool kHaveAvx = __builtin_cpu_supports("avx");
#endif

inline constexpr int kMaxOrder = 16;       // orders of the derivative evaluators
inline constexpr int kMaxBasisOrder = 100; // orders of the value-only basis
inline constexpr int kMaxDerivs = 15;      // derivative counts stay below 16

inline double zero_tol() {
    return BSparameters[BSTOLZERO];
}

typedef double v4d __attribute__((vector_size(32)));

// Span s of a knot vector of order k and n poles with t[s] < u <= t[s + 1];
// the first span at the start of the range, u clamped into the active range.
// Returns 0, -11 for a decreasing active range, -2 for a NaN or for knots that
// are not ordered where the bisection meets them. [lo, hi] shrinks at every
// step, so the search ends for every input.
inline int32_t find_span(int32_t k, int32_t n, const double* t, double u, int32_t* span) {
    *span = -10000;
    const double a = t[k - 1], b = t[n];
    if (std::isnan(u) || std::isnan(a) || std::isnan(b)) return -2;
    if (a > b) return -11;
    const double v = u < a ? a : (u > b ? b : u);
    if (v == a) {
        *span = k - 1;
        return 0;
    }
    // Invariant: lower = t[lo - 1] < v <= t[hi] = upper. A probed knot outside
    // [lower, upper] shows that the knots are not ordered.
    int32_t lo = k, hi = n;
    double lower = a, upper = b;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const double tm = t[mid];
        if (!(tm >= lower && tm <= upper)) return -2;
        if (v <= tm) {
            const double below = t[mid - 1];
            if (v > below) {
                *span = mid - 1;
                return 0;
            }
            hi = mid - 1;
            upper = below;
        } else {
            // tm < v <= upper, so mid < hi <= n and t[mid + 1] is active.
            const double above = t[mid + 1];
            if (v <= above) {
                *span = mid;
                return 0;
            }
            lo = mid + 1;
            lower = tm;
        }
    }
    return -2;
}

// Span walk of an ascending parameter array. The first parameter takes the
// span on the right of an interior knot (the last span at or past the end);
// the following ones move forward from there to the span that ends at or
// after them (left of an interior knot), never past the last span.
inline int32_t first_span_right(int32_t k, int32_t n, const double* t, double u) {
    if (u >= t[n]) return n - 1;
    int32_t s = k - 1;
    while (s < n - 1 && !(t[s + 1] > u))
        ++s;
    return s;
}
inline int32_t next_span_left(int32_t n, const double* t, int32_t s, double u) {
    while (s < n - 1 && t[s + 1] < u)
        ++s;
    return s;
}

// Basis functions of order k (K when K > 0, else the run-time kr, at most
// kMaxBasisOrder) of span s at u, with first (D >= 1) and second (D == 2)
// derivatives: N[r], N1[r], N2[r] belong to pole s - p + r. Each degree j is
// raised from j - 1 through tmp[r] = N_{j-1}[r] / (t[s+r+1] - t[s+r+1-j]),
// which gives both the values and the derivatives of degree j.
// CHECK: a span shorter than lim gives -2, a denominator below lim -5.
// POLAR: degree j is raised at args[j - 1] instead of u (the polar form).
// TABLE: the reciprocals of degree j are read from row j - 1 of table (as
// basis_reciprocals wrote them for span s) instead of being divided again.
template <int K> inline constexpr int kReciprocalRow = K + 3;

template <int K, int D, bool CHECK = true, bool POLAR = false, bool TABLE = false>
inline int32_t basis(int kr, const double* t, int32_t s, double u, double lim, double* N, double* N1,
                     double* N2, const double* args = nullptr, const double* table = nullptr) {
    static_assert(!TABLE || (K > 0 && !CHECK), "a reciprocal table serves fixed orders without checks");
    constexpr int CAP = K > 0 ? K : kMaxBasisOrder;
    const int k = K > 0 ? K : kr;
    const int p = k - 1;
    if constexpr (CHECK) {
        if (!(std::fabs(t[s + 1] - t[s]) >= lim)) return -2;
    }
    // Distances of u to the knots on either side, shared by every degree
    // (order 1 reads none; its two entries only keep the bounds warning quiet).
    double left[CAP > 1 ? CAP : 2], right[CAP > 1 ? CAP : 2];
    if constexpr (!POLAR) {
        SPLINEMATH_UNROLL
        for (int i = 1; i <= p; ++i) {
            left[i] = u - t[s + 1 - i];
            right[i] = t[s + i] - u;
        }
    }
    double nv[CAP];
    double d1[CAP]; // first derivatives of degree p - 1 (D == 2)
    // Denominators are tested together: nothing is written before the end,
    // so failing there is the same as failing at the first bad one.
    bool ok = true;
    nv[0] = 1.0;
    d1[0] = 0.0;
    SPLINEMATH_UNROLL
    for (int j = 1; j <= p; ++j) {
        double tmp[CAP], tmp1[CAP], own[TABLE ? 1 : CAP + 3];
        double* inv = own;
        if constexpr (TABLE) inv = const_cast<double*>(table + kReciprocalRow<K> * (j - 1));
        SPLINEMATH_UNROLL
        for (int r = 0; r < (TABLE ? 0 : j); r += 4) {
            // Four exact IEEE divisions at a time (one instruction with AVX,
            // two without); lanes past the level divide 1 by 1.
            v4d den;
            SPLINEMATH_UNROLL
            for (int l = 0; l < 4; ++l) {
                const double d = r + l < j ? t[s + r + l + 1] - t[s + r + l + 1 - j] : 1.0;
                if constexpr (CHECK) ok &= std::fabs(d) >= lim;
                den[l] = d;
            }
            const v4d q = v4d{1.0, 1.0, 1.0, 1.0} / den;
            SPLINEMATH_UNROLL
            for (int l = 0; l < 4; ++l)
                inv[r + l] = q[l];
        }
        SPLINEMATH_UNROLL
        for (int r = 0; r < j; ++r) {
            tmp[r] = nv[r] * inv[r];
            if constexpr (D == 2) tmp1[r] = d1[r] * inv[r];
        }
        if constexpr (D >= 1 && CHECK) {
            if (j == p && !ok) return -5;
        }
        if constexpr (D >= 1) {
            if (j == p) {
                N1[0] = -j * tmp[0];
                SPLINEMATH_UNROLL
                for (int r = 1; r < j; ++r)
                    N1[r] = j * (tmp[r - 1] - tmp[r]);
                N1[j] = j * tmp[j - 1];
            }
        }
        if constexpr (D == 2) {
            if (j == p) {
                N2[0] = -j * tmp1[0];
                SPLINEMATH_UNROLL
                for (int r = 1; r < j; ++r)
                    N2[r] = j * (tmp1[r - 1] - tmp1[r]);
                N2[j] = j * tmp1[j - 1];
            } else if (j == p - 1) {
                d1[0] = -j * tmp[0];
                SPLINEMATH_UNROLL
                for (int r = 1; r < j; ++r)
                    d1[r] = j * (tmp[r - 1] - tmp[r]);
                d1[j] = j * tmp[j - 1];
            }
        }
        if constexpr (POLAR) {
            const double x = args[j - 1];
            SPLINEMATH_UNROLL
            for (int i = 1; i <= j; ++i) {
                left[i] = x - t[s + 1 - i];
                right[i] = t[s + i] - x;
            }
        }
        nv[j] = left[1] * tmp[j - 1];
        SPLINEMATH_UNROLL
        for (int r = j - 1; r >= 1; --r)
            nv[r] = left[j - r + 1] * tmp[r - 1] + right[r + 1] * tmp[r];
        nv[0] = right[1] * tmp[0];
    }
    if constexpr (CHECK) {
        if (!ok) return -5;
    }
    SPLINEMATH_UNROLL
    for (int r = 0; r < k; ++r)
        N[r] = nv[r];
    if constexpr (D >= 1) {
        if (p == 0) N1[0] = 0.0;
    }
    if constexpr (D == 2) {
        if (p <= 1) {
            for (int r = 0; r < k; ++r)
                N2[r] = 0.0;
        }
    }
    return 0;
}

// The reciprocals basis divides for at every degree of span s (order K > 0):
// row j - 1 of table (kReciprocalRow<K> doubles a row) for degree j, the
// same divisions in the same lanes, so a basis that reads them gives the
// same values. They depend on the knots only, so every parameter of the
// span shares them.
template <int K> inline void basis_reciprocals(const double* t, int32_t s, double* table) {
    static_assert(K > 0);
    SPLINEMATH_UNROLL
    for (int j = 1; j < K; ++j) {
        double* inv = table + kReciprocalRow<K> * (j - 1);
        SPLINEMATH_UNROLL
        for (int r = 0; r < j; r += 4) {
            v4d den;
            SPLINEMATH_UNROLL
            for (int l = 0; l < 4; ++l)
                den[l] = r + l < j ? t[s + r + l + 1] - t[s + r + l + 1 - j] : 1.0;
            const v4d q = v4d{1.0, 1.0, 1.0, 1.0} / den;
            SPLINEMATH_UNROLL
            for (int l = 0; l < 4; ++l)
                inv[r + l] = q[l];
        }
    }
}

// Point and D derivatives (D + 1 points in out) of a curve of order k in
// span s: the weighted sums over poles s - p to s, divided by the weight sum
// for a rational curve (w non-null). Returns the code of the basis.
template <int K, int D, bool CHECK = true, bool TABLE = false>
inline int32_t eval_span(int kr, const double* poles, const double* w, const double* t, int32_t s, double u,
                         double lim, double* out, const double* table = nullptr) {
    constexpr int CAP = K > 0 ? K : kMaxBasisOrder;
    const int k = K > 0 ? K : kr;
    double N[CAP], N1[D >= 1 ? CAP : 1], N2[D == 2 ? CAP : 1];
    const int32_t rc = basis<K, D, CHECK, false, TABLE>(k, t, s, u, lim, N, N1, N2, nullptr, table);
    if (rc != 0) return rc;
    const int32_t first = s - (k - 1);
    const double* P = poles + 3 * first;
    double A[D + 1][3] = {};
    SPLINEMATH_UNROLL
    for (int r = 0; r < k; ++r) {
        const double x = P[3 * r], y = P[3 * r + 1], z = P[3 * r + 2];
        A[0][0] += N[r] * x, A[0][1] += N[r] * y, A[0][2] += N[r] * z;
        if constexpr (D >= 1) A[1][0] += N1[r] * x, A[1][1] += N1[r] * y, A[1][2] += N1[r] * z;
        if constexpr (D == 2) A[2][0] += N2[r] * x, A[2][1] += N2[r] * y, A[2][2] += N2[r] * z;
    }
    if (!w) {
        SPLINEMATH_UNROLL
        for (int d = 0; d <= D; ++d)
            SPLINEMATH_UNROLL
        for (int c = 0; c < 3; ++c)
            out[3 * d + c] = A[d][c];
        return 0;
    }
    const double* W = w + first;
    double w0 = 0.0, w1 = 0.0, w2 = 0.0;
    SPLINEMATH_UNROLL
    for (int r = 0; r < k; ++r) {
        w0 += N[r] * W[r];
        if constexpr (D >= 1) w1 += N1[r] * W[r];
        if constexpr (D == 2) w2 += N2[r] * W[r];
    }
    const double iw = 1.0 / w0;
    double X[3], X1[3];
    SPLINEMATH_UNROLL
    for (int c = 0; c < 3; ++c)
        X[c] = out[c] = A[0][c] * iw;
    if constexpr (D >= 1) SPLINEMATH_UNROLL
    for (int c = 0; c < 3; ++c)
        X1[c] = out[3 + c] = (A[1][c] - w1 * X[c]) * iw;
    if constexpr (D == 2) SPLINEMATH_UNROLL
    for (int c = 0; c < 3; ++c)
        out[6 + c] = (A[2][c] - 2.0 * w1 * X1[c] - w2 * X[c]) * iw;
    return 0;
}

// Calls f(std::integral_constant<int, K>) for 1 <= k <= 16, f(0) otherwise
// (the run-time order path).
// clang-format off
template <class F> inline decltype(auto) with_order(int k, F&& f) {
    switch (k) {
#define SPLINEMATH_ORDER_CASE(n) case n: return f(std::integral_constant<int, n>{});
    SPLINEMATH_ORDER_CASE(1) SPLINEMATH_ORDER_CASE(2) SPLINEMATH_ORDER_CASE(3) SPLINEMATH_ORDER_CASE(4)
    SPLINEMATH_ORDER_CASE(5) SPLINEMATH_ORDER_CASE(6) SPLINEMATH_ORDER_CASE(7) SPLINEMATH_ORDER_CASE(8)
    SPLINEMATH_ORDER_CASE(9) SPLINEMATH_ORDER_CASE(10) SPLINEMATH_ORDER_CASE(11) SPLINEMATH_ORDER_CASE(12)
    SPLINEMATH_ORDER_CASE(13) SPLINEMATH_ORDER_CASE(14) SPLINEMATH_ORDER_CASE(15) SPLINEMATH_ORDER_CASE(16)
#undef SPLINEMATH_ORDER_CASE
    default:
        return f(std::integral_constant<int, 0>{});
    }
}
// clang-format on

// eval_span with the order dispatched to its fixed-size instance.
template <int D, bool CHECK = true>
inline int32_t eval_span_k(int k, const double* poles, const double* w, const double* t, int32_t s, double u,
                           double lim, double* out) {
    return with_order(
        k, [&](auto K) { return eval_span<decltype(K)::value, D, CHECK>(k, poles, w, t, s, u, lim, out); });
}

// Homogeneous point and derivatives 0 to n (n <= kMaxDerivs, 2 <= k <= 16)
// of span s into rows of 4 doubles (x, y, z, w; w is 0 for a non-rational
// curve). Rows above the degree are zero. Derivative j of degree j' comes
// from derivative j - 1 of degree j' - 1 by the same difference quotients as
// the values, so the result is exact up to rounding.
// Returns 0 or -6 for a denominator below zero_tol.
inline int32_t homogeneous_derivs(int k, const double* poles, const double* w, const double* t, int32_t s,
                                  double u, int n, double (*rows)[4]) {
    const int p = k - 1;
    const int m = n < p ? n : p;
    const double lim = zero_tol();
    for (int d = 0; d <= n; ++d)
        rows[d][0] = rows[d][1] = rows[d][2] = rows[d][3] = 0.0;
    // ders[i][r]: derivative i of the basis function of pole s - j + r at degree j.
    double ders[kMaxDerivs + 1][kMaxOrder];
    ders[0][0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        double inv[kMaxOrder];
        for (int r = 0; r < j; ++r) {
            const double den = t[s + r + 1] - t[s + r + 1 - j];
            if (!(std::fabs(den) >= lim)) return -6;
            inv[r] = 1.0 / den;
        }
        const int top = j < m ? j : m; // derivative orders kept at this degree
        // Highest derivative first: each uses derivative i - 1 of degree j - 1.
        for (int i = top; i >= 1; --i) {
            double tmp[kMaxOrder];
            const int have = i - 1;
            for (int r = 0; r < j; ++r)
                tmp[r] = (have <= j - 1 ? ders[have][r] : 0.0) * inv[r];
            ders[i][0] = -j * tmp[0];
            for (int r = 1; r < j; ++r)
                ders[i][r] = j * (tmp[r - 1] - tmp[r]);
            ders[i][j] = j * tmp[j - 1];
        }
        double tmp[kMaxOrder];
        for (int r = 0; r < j; ++r)
            tmp[r] = ders[0][r] * inv[r];
        ders[0][j] = (u - t[s]) * tmp[j - 1];
        for (int r = j - 1; r >= 1; --r)
            ders[0][r] = (u - t[s - j + r]) * tmp[r - 1] + (t[s + r + 1] - u) * tmp[r];
        ders[0][0] = (t[s + 1] - u) * tmp[0];
    }
    const int32_t first = s - p;
    for (int r = 0; r <= p; ++r) {
        const double* P = poles + 3 * (first + r);
        const double wt = w ? w[first + r] : 0.0;
        for (int i = 0; i <= m; ++i) {
            const double b = ders[i][r];
            rows[i][0] += b * P[0];
            rows[i][1] += b * P[1];
            rows[i][2] += b * P[2];
            rows[i][3] += b * wt;
        }
    }
    return 0;
}

// Binomial coefficients C(n, i), rows 0 to 15.
inline constexpr double binom(int n, int i) {
    double c = 1.0;
    for (int j = 1; j <= i; ++j)
        c = c * (n - i + j) / j;
    return c;
}

// Cartesian derivatives 0 to n from homogeneous rows (x, y, z, w), in place:
// the full quotient rule for every row, so derivatives above the degree of a
// rational curve come out right (the homogeneous rows there are zero, the
// quotient's are not).
inline void rational_derivs(int n, double (*rows)[4]) {
    const double iw = 1.0 / rows[0][3];
    for (int c = 0; c < 3; ++c)
        rows[0][c] *= iw;
    for (int d = 1; d <= n; ++d) {
        double c0 = 1.0; // C(d, i), built along the row
        for (int i = 1; i <= d; ++i) {
            c0 = c0 * (d - i + 1) / i;
            const double f = c0 * rows[i][3];
            for (int c = 0; c < 3; ++c)
                rows[d][c] -= f * rows[d - i][c];
        }
        for (int c = 0; c < 3; ++c)
            rows[d][c] *= iw;
    }
}

} // namespace splinemath::detail

SPLINEMATH_KERNELS_END
