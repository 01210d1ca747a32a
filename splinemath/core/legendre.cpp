// Legendre series on [-1, 1]: the routines on the exact tables of
// legendre_tables.cpp.
#include "core/detail.h"
#include "splinemath/bs_legendre.h"

#include <cmath>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace {

// Highest degrees the tables cover.
constexpr int32_t kMaxPowerDegree = 127;
constexpr int32_t kMaxHalvingDegree = 128;
constexpr int32_t kMaxZeroDegree = 63;

// Entry (row, col), col >= row, of a triangle of 64 rows whose row r holds
// columns r..63.
inline int tri64(int row, int col) {
    return 64 * row - row * (row - 1) / 2 + (col - row);
}

constexpr int kOddTriangle = 2080;
// Blocks of BShlf_cut_lgd; Q0 rows start at 1, so its (i, m) is (i - 1, m - 1).
constexpr int kQ1 = 2080, kQ2 = 4160, kQ3 = 6240;

// Position of coefficient k of a degree-n series in the split layout.
inline int32_t split_slot(int32_t n, int32_t k) {
    return (k % 2 == 0) ? k / 2 : n / 2 + 1 + k / 2;
}

void to_split(int32_t n, const double* a, double* split) {
    for (int32_t k = 0; k <= n; ++k)
        split[split_slot(n, k)] = a[k];
}

// First node of the group of n points in BSrtlgdtab; -1 for an unsupported
// count.
int node_group(int32_t n) {
    switch (n) {
    case 2:
        return 0;
    case 4:
        return 2;
    case 10:
        return 6;
    default:
        return -1;
    }
}

// First half weight of the group of n points in BShitlgtab.
int weight_group(int32_t n) {
    return n == 2 ? 0 : n == 4 ? 1 : 3;
}

// Quotient of a series by (x - c), remainder dropped, from the top down with
// P_k = ((2k - 1) x P_k-1 - (k - 1) P_k-2) / k and, for c != 0,
// x P_k-1 = (x - c) P_k-1 + c P_k-1.
template <bool Shifted> void divide_by_linear(int32_t n, const double* a, double c, double* q) {
    if (n < 1) return;
    double e = a[n];
    for (int32_t k = 0; k < n; ++k)
        q[k] = a[k];
    for (int32_t k = n; k >= 2; --k) {
        const double t = (2.0 * k - 1.0) / k * e;
        q[k - 2] += -(k - 1.0) / k * e;
        if constexpr (Shifted) q[k - 1] += c * t;
        e = q[k - 1];
        q[k - 1] = t;
    }
    q[0] = e;
}

} // namespace

SPLINEMATH_BEGIN_DECLS

void BScantlgdp(int32_t n, const double* power_split, double* legendre_split) {
    if (n < 0 || n > kMaxPowerDegree) return;
    if (n == 0) {
        legendre_split[0] = power_split[0];
        return;
    }
    const int32_t h = n / 2, q = (n - 1) / 2;
    for (int32_t i = 0; i <= h; ++i) {
        double s = 0.0;
        for (int32_t m = i; m <= h; ++m)
            s += BScan_to_lgd[tri64(i, m)] * power_split[m];
        legendre_split[i] = s;
    }
    const double* odd = power_split + h + 1;
    for (int32_t i = 0; i <= q; ++i) {
        double s = 0.0;
        for (int32_t m = i; m <= q; ++m)
            s += BScan_to_lgd[kOddTriangle + tri64(i, m)] * odd[m];
        legendre_split[h + 1 + i] = s;
    }
}

// rc is written only on failure, so the code is logged where it is set.
void BScantlgd(int32_t n, const double* power, double* legendre, int32_t* rc) {
    if (n < 0 || n > kMaxPowerDegree) {
        *rc = BSINARG;
        BSdbgrc(*rc, "BScantlgd");
        return;
    }
    WorkArray<double, 500> work(2 * static_cast<std::size_t>(n + 1));
    if (!work.ok()) {
        *rc = BSNOSTKMEMORY;
        BSdbgrc(*rc, "BScantlgd");
        return;
    }
    double* split = work.data();
    double* out = split + n + 1;
    to_split(n, power, split);
    BScantlgdp(n, split, out);
    for (int32_t k = 0; k <= n; ++k)
        legendre[k] = out[split_slot(n, k)];
}

void BScastblgd(int32_t n, const double* a_split, double* same, double* cross) {
    if (n < 0 || n > kMaxHalvingDegree) return;
    if (n == 0) {
        same[0] = a_split[0];
        cross[0] = 0.0;
        return;
    }
    const int32_t h = n / 2, q = (n - 1) / 2;
    const double* even = a_split;        // a_2m at m
    const double* odd = a_split + h + 1; // a_2m+1 at m
    const double* t = BShlf_cut_lgd;

    same[0] = even[0];
    for (int32_t i = 1; i <= h; ++i) {
        double s = 0.0;
        for (int32_t m = i; m <= h; ++m)
            s += t[tri64(i - 1, m - 1)] * even[m];
        same[i] = s;
    }
    for (int32_t j = 0; j <= q; ++j) {
        double s = 0.0;
        for (int32_t m = j; m <= q; ++m)
            s += t[kQ1 + tri64(j, m)] * odd[m];
        same[h + 1 + j] = s;
    }

    int32_t next = 0;
    for (int32_t j = 0; j <= q; ++j) {
        double s = 0.0;
        for (int32_t m = j; m <= q; ++m)
            s += t[kQ3 + tri64(j, m)] * odd[m];
        cross[next++] = s;
    }
    if (n % 2 == 0) cross[next++] = 0.0;
    for (int32_t j = 0; j <= h - 1; ++j) {
        double s = 0.0;
        for (int32_t m = j; m <= h - 1; ++m)
            s += t[kQ2 + tri64(j, m)] * even[m + 1];
        cross[next++] = s;
    }
    if (n % 2 == 1) cross[next] = 0.0;
}

void BShlfcpolgd(int32_t n, const double* a, double* left, double* right, int32_t* rc) {
    *rc = BSSUCC;
    RcLog log(rc, "BShlfcpolgd");
    if (n < 0 || n > kMaxHalvingDegree) {
        *rc = BSINARG;
        return;
    }
    const std::size_t half = static_cast<std::size_t>(n / 2 + 1);
    WorkArray<double, 1000> work(6 * half);
    if (!work.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    double* split = work.data();
    double* same = split + 2 * half;
    double* cross = same + 2 * half;
    to_split(n, a, split);
    BScastblgd(n, split, same, cross);
    for (int32_t k = 0; k <= n; ++k) {
        const int32_t slot = split_slot(n, k);
        left[k] = same[slot] - cross[slot];
        right[k] = same[slot] + cross[slot];
    }
}

void BShlfcpocan(int32_t n, const double* c, double* left, double* right) {
    if (n < 0) return;
    double scale = 1.0;
    for (int32_t i = 0; i <= n; ++i) {
        const double v = c[i] * scale;
        right[i] = v;
        left[i] = (i % 2 == 0) ? v : -v;
        scale *= 0.5;
    }
    // Taylor shift by 1 (repeated synthetic division).
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = n - 1; j >= i; --j) {
            right[j] += right[j + 1];
            left[j] += left[j + 1];
        }
    for (int32_t i = 1; i <= n; i += 2)
        left[i] = -left[i];
}

void BScastdbez(int32_t n, const double* bezier, double* right_half) {
    if (n < 0) return;
    for (int32_t i = 0; i <= n; ++i)
        right_half[i] = bezier[i];
    for (int32_t i = 1; i <= n; ++i)
        for (int32_t j = 0; j <= n - i; ++j)
            right_half[j] = (right_half[j] + right_half[j + 1]) * 0.5;
}

void BSzerlgd1(int32_t n, const double* a, double* value) {
    if (n > kMaxZeroDegree) return;
    double s = 0.0;
    for (int32_t k = 0; k <= n; k += 2)
        s += BSlgd_to_can[k / 2] * a[k];
    *value = s;
}

void BSlgddivx0(int32_t n, const double* a, double* q) {
    divide_by_linear<false>(n, a, 0.0, q);
}

void BSlgddivxa(int32_t n, const double* a, double c, double* q) {
    divide_by_linear<true>(n, a, c, q);
}

void BStrunclgd(int32_t n, const double* a, double tol, int32_t* m) {
    if (!(tol > 0.0)) {
        *m = n + 1;
        return;
    }
    double sum = 0.0;
    for (int32_t k = n; k >= 0; --k) {
        sum += std::fabs(a[k]);
        if (sum >= tol) {
            *m = k;
            return;
        }
    }
    *m = -1;
}

void BSboxlgd1(int32_t n, const double* a, double tol, BSboolean* may_vanish) {
    double rest = 0.0;
    for (int32_t k = 1; k <= n; ++k)
        rest += std::fabs(a[k]);
    // An empty series is the zero polynomial.
    *may_vanish = (n < 0 || std::fabs(a[0]) <= tol + rest) ? TRUE : FALSE;
}

void BSextrclgs(int32_t n, double** nodes, int32_t* rc) {
    *rc = BSSUCC;
    RcLog log(rc, "BSextrclgs");
    const int g = node_group(n);
    if (g < 0) {
        *rc = BSINARG;
        return;
    }
    *nodes = const_cast<double*>(BSrtlgdtab + g);
}

void BSinteglgs(int32_t n, const double* samples, double* integral, int32_t* rc) {
    *rc = BSSUCC;
    RcLog log(rc, "BSinteglgs");
    if (node_group(n) < 0) {
        *rc = BSINARG;
        return;
    }
    const int32_t h = n / 2;
    const double* w = BShitlgtab + weight_group(n);
    double s = 0.0;
    for (int32_t i = 0; i < h; ++i)
        s += w[i] * (samples[h - 1 - i] + samples[h + i]);
    *integral = 2.0 * s;
}

void BShorncansy(int32_t n, const double* c, double x, double* at_x, double* at_minus_x) {
    if (n < 0) {
        *at_x = *at_minus_x = 0.0;
        return;
    }
    if (n == 0) {
        *at_x = *at_minus_x = c[0];
        return;
    }
    const double x2 = x * x;
    double e = 0.0, o = 0.0;
    // Each parity sees only its own coefficients, so both Horner sums in x^2
    // run in the same descending pass.
    for (int32_t k = n; k >= 0; --k) {
        if (k % 2 == 0)
            e = e * x2 + c[k];
        else
            o = o * x2 + c[k];
    }
    *at_x = e + x * o;
    *at_minus_x = e - x * o;
}

SPLINEMATH_END_DECLS
