// Exported vector kernels, distances, weighting of poles and small numeric
// helpers.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_vector.h"

#include <cmath>

using namespace splinemath::detail;

namespace {
// Ten times the double machine epsilon; BSdmod uses it as an absolute threshold, not one scaled to
// its operands.
constexpr double kEps = 2.220446049250313e-15;
}

extern "C" {

double BSdotp(int32_t* rc, const double* a, const double* b) {
    *rc = 0;
    return dot3(a, b);
}

BSboolean BScrossp(int32_t* rc, const double* a, const double* b, double* out) {
    *rc = 0;
    cross3(a, b, out);
    return TRUE;
}

// A vector too short to normalise is left unchanged, with FALSE returned and -6 in rc.
BSboolean BSnorvec(int32_t* rc, double* v) {
    return norvec(rc, v) ? TRUE : FALSE;
}

double BSlenvec(int32_t* rc, const double* v) {
    *rc = 0;
    return len3(v);
}

double BSlenvecsq(int32_t* rc, const double* v) {
    *rc = 0;
    return lensq3(v);
}

BSboolean BSmkvec(int32_t* rc, double* out, const double* p0, const double* p1) {
    *rc = 0;
    sub3(out, p0, p1);
    return TRUE;
}

double BSdistptpt(int32_t* rc, const double* p, const double* q) {
    *rc = 0;
    return dist3(p, q);
}

double BSdistptpts(int32_t* rc, const double* p, const double* q) {
    *rc = 0;
    return distsq3(p, q);
}

double BSdistwpwp(int32_t* rc, const double* p, const double* wp, const double* q, const double* wq) {
    *rc = 0;
    return std::sqrt(wdistsq3(p, *wp, q, *wq));
}

double BSdistwpwps(int32_t* rc, const double* p, const double* wp, const double* q, const double* wq) {
    *rc = 0;
    return wdistsq3(p, *wp, q, *wq);
}

// Comparing squares avoids a square root. The test is strict, so points exactly at the tolerance
// count as coincident.
BSboolean BSdistnct2(int32_t* rc, const double* p, const double* q) {
    *rc = 0;
    return distsq3(p, q) > BSparameters[BSTOLSQDIST] ? TRUE : FALSE;
}

// Measures to the infinite line through p0 and p1, not to the segment, as |w x d| / |d|. For p0 =
// (0,0,0), p1 = (2,0,0) and point (5,3,0) the cross product has length 6, and 6 / 2 gives 3.
BSboolean BSdistptli(int32_t* rc, const double* point, const double* p0, const double* p1, double* dist) {
    *rc = 0;
    RcLog log(rc, "BSdistptli");
    double d[3], w[3], c[3];
    sub3(d, p0, p1);
    const double len = len3(d);
    // End points this close define no usable direction; dist is then left unwritten.
    if (len < BSparameters[BSTOLDIST]) {
        *rc = 8;
        return FALSE;
    }
    sub3(w, p0, point);
    cross3(w, d, c);
    *dist = len3(c) / len;
    return TRUE;
}

// Each coordinate is read before the same index is written, so out may be the poles array itself.
BSboolean BSwght_p(int32_t* rc, const double* poles, const double* weights, const int32_t* n, double* out) {
    for (int32_t k = 0; k < *n; ++k) {
        const double w = weights[k];
        const int64_t i = 3 * static_cast<int64_t>(k);
        for (int c = 0; c < 3; ++c)
            out[i + c] = poles[i + c] * w;
    }
    *rc = 0;
    return TRUE;
}

BSboolean BSunwght_p(int32_t* rc, const double* poles, const double* weights, const int32_t* n, double* out) {
    for (int32_t k = 0; k < *n; ++k) {
        const double w = weights[k];
        const int64_t i = 3 * static_cast<int64_t>(k);
        for (int c = 0; c < 3; ++c)
            out[i + c] = poles[i + c] / w;
    }
    *rc = 0;
    return TRUE;
}

double BSdmod(double a, double b, int32_t* rc) {
    *rc = 0;
    const double m = std::fabs(b);
    if (m <= kEps) {
        *rc = -5;
        BSdbgrc(-5, "BSdmod");
        return a;
    }
    const double q = a / m;
    double r;
    // Truncating a quotient outside the 32-bit range would be undefined;
    // fmod gives the same remainder, with the sign of a, for any size.
    if (q > -2147483649.0 && q < 2147483648.0)
        r = (q - static_cast<double>(static_cast<int32_t>(q))) * m;
    else
        r = std::fmod(a, m);
    // Rounding can put a whole multiple just below m. For 0.3 by 0.1 the quotient is slightly
    // under 3, so r comes out almost 0.1 and is set to 0 here.
    if (std::fabs(r) < kEps || std::fabs(r - m) < kEps) r = 0.0;
    return r;
}

double BSpower(int32_t* rc, double x, int32_t n) {
    *rc = 0;
    if (n == 0) return 1.0;
    // Widened first, because negating the smallest 32-bit integer would overflow.
    const int64_t an = n < 0 ? -static_cast<int64_t>(n) : n;
    if (an < 10) {
        double p = x;
        for (int64_t i = 1; i < an; ++i)
            p *= x;
        return n < 0 ? 1.0 / p : p;
    }
    // The logarithm needs a positive argument, so the sign is put back for odd exponents: -2 to
    // the 11th gives 2048, then -2048.
    const double p = std::exp2(static_cast<double>(n) * std::log2(std::fabs(x)));
    return (x < 0.0 && (an & 1) != 0) ? -p : p;
}

// A negative x with nonzero y gives NaN from log2 while rc stays 0.
double BSrpower(double x, double y, int32_t* rc) {
    *rc = 0;
    if (y == 0.0) return 1.0;
    return std::exp2(y * std::log2(x));
}

} // extern "C"
