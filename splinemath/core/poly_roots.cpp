// Real roots of a polynomial inside a parameter interval.
#include "core/detail.h"
#include "splinemath/bs_roots.h"

#include <cmath>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

extern "C" {

// Finds the real roots of a polynomial in [lo, hi] by computing its complex roots and filtering
// them. Roots with a negligible imaginary part that lie within 1e-12 of the interval are kept and
// clamped to it. The second entry point first drops leading coefficients of at most 1e-12 in
// magnitude, then delegates to the first.
BSboolean BSpoly2(int32_t* rc, int16_t* degree, double* coef, double* lo, double* hi, int16_t* count,
                  double* roots) {
    *rc = BSSUCC;
    RcLog log(rc, "BSpoly2");
    // A degree below 1 is BSrpoly's to reject; it needs no room.
    const std::size_t n = *degree > 0 ? static_cast<std::size_t>(*degree) : 1;
    WorkArray<double, 100> re(n), im(n);
    if (!re.ok() || !im.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    if (!BSrpoly(rc, coef, degree, re.data(), im.data())) return FALSE;
    int16_t found = 0;
    for (int i = 0; i < *degree; ++i) {
        const double x = re[i];
        const bool real = std::fabs(im[i]) < 1e-6 || std::fabs(im[i]) < 1e-7 * std::fabs(x);
        if (!real || !(x + 1e-12 >= *lo && x - 1e-12 <= *hi)) continue;
        roots[found++] = x < *lo ? *lo : (x > *hi ? *hi : x);
    }
    *count = found;
    return TRUE;
}

BSboolean BSpoly3(int32_t* rc, int16_t* degree, double* coef, double* lo, double* hi, int16_t* count,
                  double* roots) {
    *rc = BSSUCC;
    RcLog log(rc, "BSpoly3");
    int16_t e = *degree;
    while (e >= 0 && !(std::fabs(coef[e]) > 1e-12))
        --e;
    // With no degree left, count becomes 0 for a nonzero constant and -1 when all coefficients are
    // negligible; roots is not written.
    if (e > 0) return BSpoly2(rc, &e, coef, lo, hi, count, roots);
    *count = e;
    return TRUE;
}

} // extern "C"
