// Curve evaluation at single parameters: basis functions, points and
// derivatives, the two-sided evaluation at knots, the polar form and
// binomial coefficients.
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_tolerance.h"

#include "core/curve_eval.h"
#include "core/detail.h"
#include "core/eval.h"

#include <cmath>
#include <cstdint>

using namespace splinemath::detail;

extern "C" {

// The table is symmetric: entry [n][i] is C(n, i) for i up to n, and beyond the diagonal it
// mirrors to C(i, n). Both [5][2] and [2][5] hold 10. A caller must therefore reject i > n itself,
// as no zero marks that case.
const double BScnp[16][16] = {
    {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
    {1.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0, 11.0, 12.0, 13.0, 14.0, 15.0},
    {1.0, 2.0, 1.0, 3.0, 6.0, 10.0, 15.0, 21.0, 28.0, 36.0, 45.0, 55.0, 66.0, 78.0, 91.0, 105.0},
    {1.0, 3.0, 3.0, 1.0, 4.0, 10.0, 20.0, 35.0, 56.0, 84.0, 120.0, 165.0, 220.0, 286.0, 364.0, 455.0},
    {1.0, 4.0, 6.0, 4.0, 1.0, 5.0, 15.0, 35.0, 70.0, 126.0, 210.0, 330.0, 495.0, 715.0, 1001.0, 1365.0},
    {1.0, 5.0, 10.0, 10.0, 5.0, 1.0, 6.0, 21.0, 56.0, 126.0, 252.0, 462.0, 792.0, 1287.0, 2002.0, 3003.0},
    {1.0, 6.0, 15.0, 20.0, 15.0, 6.0, 1.0, 7.0, 28.0, 84.0, 210.0, 462.0, 924.0, 1716.0, 3003.0, 5005.0},
    {1.0, 7.0, 21.0, 35.0, 35.0, 21.0, 7.0, 1.0, 8.0, 36.0, 120.0, 330.0, 792.0, 1716.0, 3432.0, 6435.0},
    {1.0, 8.0, 28.0, 56.0, 70.0, 56.0, 28.0, 8.0, 1.0, 9.0, 45.0, 165.0, 495.0, 1287.0, 3003.0, 6435.0},
    {1.0, 9.0, 36.0, 84.0, 126.0, 126.0, 84.0, 36.0, 9.0, 1.0, 10.0, 55.0, 220.0, 715.0, 2002.0, 5005.0},
    {1.0, 10.0, 45.0, 120.0, 210.0, 252.0, 210.0, 120.0, 45.0, 10.0, 1.0, 11.0, 66.0, 286.0, 1001.0, 3003.0},
    {1.0, 11.0, 55.0, 165.0, 330.0, 462.0, 462.0, 330.0, 165.0, 55.0, 11.0, 1.0, 12.0, 78.0, 364.0, 1365.0},
    {1.0, 12.0, 66.0, 220.0, 495.0, 792.0, 924.0, 792.0, 495.0, 220.0, 66.0, 12.0, 1.0, 13.0, 91.0, 455.0},
    {1.0, 13.0, 78.0, 286.0, 715.0, 1287.0, 1716.0, 1716.0, 1287.0, 715.0, 286.0, 78.0, 13.0, 1.0, 14.0,
     105.0},
    {1.0, 14.0, 91.0, 364.0, 1001.0, 2002.0, 3003.0, 3432.0, 3003.0, 2002.0, 1001.0, 364.0, 91.0, 14.0, 1.0,
     15.0},
    {1.0, 15.0, 105.0, 455.0, 1365.0, 3003.0, 5005.0, 6435.0, 6435.0, 5005.0, 3003.0, 1365.0, 455.0, 105.0,
     15.0, 1.0},
};

} // extern "C"

namespace {

// Rows 0 to 15 of the binomial triangle, row k at k(k + 1)/2.
struct Triangle {
    // Sixteen rows of 1 to 16 entries make 16 * 17 / 2 = 136 values. Row 3 starts at index 6.
    double v[136];
    constexpr Triangle() : v() {
        for (int k = 0; k < 16; ++k)
            for (int i = 0; i <= k; ++i)
                v[k * (k + 1) / 2 + i] = binom(k, i);
    }
};
// Being constexpr, the triangle is computed at compile time and needs no initialisation call
// before use.
constexpr Triangle kTriangle;

// Logs a failure of an inner routine and of each caller above it, innermost
// first, as the trace expects one entry per nesting level.
void log_chain(int32_t code, const char* inner, const char* outer) {
    BSdbgrc(code, inner);
    if (outer) BSdbgrc(code, outer);
}

// Indexed by the number of derivatives, 0 to 2.
const char* const kBasisName[3] = {"BSmansf0", "BSmansf1", "BSmansf2"};

} // namespace

namespace splinemath::detail {

namespace {

inline int32_t eval_in_span_body(int d, int32_t k, const double* poles, const double* w, const double* t,
                                 int32_t s, double u, double* out) {
    const double zt = zero_tol();
    // Points alone allow orders up to kMaxBasisOrder and use the squared tolerance, matching
    // BSmansf0. The derivative branches below stop at kMaxOrder and use the plain tolerance.
    if (d == 0) return (k < 1 || k > kMaxBasisOrder) ? 2 : eval_span_k<0>(k, poles, w, t, s, u, zt * zt, out);
    if (k > kMaxOrder || k < 1) return 2;
    // Order 1 has no derivative recursion, so it gets its own code, the same one basis_derivs
    // returns.
    if (k == 1) return -5;
    if (d == 1) return eval_span_k<1>(k, poles, w, t, s, u, zt, out);
    // The basis of order 2 has no second derivative; the quotient rule still
    // gives a rational curve one (-2 w' X' / w), so the full evaluation runs
    // with the zero basis term.
    if (k == 2) return eval_span<2, 2>(k, poles, w, t, s, u, zt, out);
    return eval_span_k<2>(k, poles, w, t, s, u, zt, out);
}

} // namespace

// Returns the status without logging it; cveval_in_span is the variant that writes the trace.
SPLINEMATH_HOT int32_t eval_in_span(int d, int32_t k, const double* poles, const double* w, const double* t,
                                    int32_t s, double u, double* out) {
    SPLINEMATH_HOT_RETURN(eval_in_span_body(d, k, poles, w, t, s, u, out));
}

int32_t cveval_in_span(int d, int32_t k, const double* poles, const double* w, const double* t, int32_t s,
                       double u, double* out, const char* name) {
    const int32_t r = eval_in_span(d, k, poles, w, t, s, u, out);
    // For order 2 with two derivatives the failure is logged under BSmansf1, because no
    // second-derivative basis exists there. A null name leaves the outer entry to the caller, as
    // BScveval0 to BScveval2 do.
    if (r != 0) log_chain(r, kBasisName[(d == 2 && k == 2) ? 1 : d], name);
    return r;
}

// The order is tested first, so code 2 means a bad order and -2 means fewer poles than the order.
// Knots and pointers are not examined.
int32_t check_curve(const BScurve* cv, int max_order) {
    if (cv->order < 1 || cv->order > max_order) return 2;
    if (cv->num_poles < cv->order) return -2;
    return 0;
}

// Evaluates the point and n derivatives, three doubles each, into out. At a knot where the
// requested derivatives may jump, it evaluates again from the following span into right; otherwise
// right is left untouched.
int32_t cveval_b(const BScurve* cv, double u, int32_t n, BSboolean* two_sided, double* out, double* right) {
    if (n < 0 || n > kMaxDerivs) return -2;
    if (int32_t r = check_curve(cv, kMaxOrder)) return r;
    // check_curve accepts order 1, but this evaluation needs at least order 2.
    if (cv->order < 2) return 2;
    const int k = cv->order;
    const int p = k - 1;
    const int32_t np = cv->num_poles;
    const double* t = cv->knots;
    int32_t s = 0;
    if (int32_t r = find_span(k, np, t, u, &s)) {
        BSdbgrc(r, "BSfindspn");
        return r;
    }
    int32_t d = s;
    // When u is the end of span s, the scan passes the repeated knots to find the span that starts
    // at u. With k = 4, np = 6, knots 0 0 0 0 1 1 2 2 2 2 and u = 1, s is 3, j stops at 6 and d
    // becomes 5.
    if (u == t[s + 1] && s < np - 1) {
        int32_t j = s + 2;
        while (j <= np && !(t[j] > u))
            ++j;
        // No knot up to t[np] exceeds u, so there is no non-empty span to the right.
        if (j > np) return -6;
        d = j - 1;
    }
    // Homogeneous derivatives above the degree p vanish on both sides, so they cannot cause a
    // difference and are not counted.
    const int m = n < p ? n : p;
    // The difference d - s is the knot's multiplicity, and p - (d - s) derivatives remain
    // continuous across it. For p = 3 and a double knot that is one, so the second side is
    // evaluated from n = 2 upwards.
    const bool both = d != s && p - (d - s) < m;
    if (two_sided) *two_sided = both ? TRUE : FALSE;
    const double* w = cv->rational ? cv->weights : nullptr;
    for (int side = 0; side < (both ? 2 : 1); ++side) {
        double rows[kMaxDerivs + 1][4];
        // A failure on the second side returns with out already filled from the first.
        if (int32_t r = homogeneous_derivs(k, cv->poles, w, t, side ? d : s, u, n, rows)) {
            BSdbgrc(r, "BSbspl");
            return r;
        }
        // The quotient rule works in place on the rows and is needed only with weights. Without
        // them the first three columns are already the result.
        if (w) rational_derivs(n, rows);
        double* o = side ? right : out;
        for (int i = 0; i <= n; ++i)
            for (int c = 0; c < 3; ++c)
                o[3 * i + c] = rows[i][c];
    }
    return 0;
}

} // namespace splinemath::detail

namespace {

// BSmansf1 and BSmansf2: order 1 has no derivative recursion (-5), orders
// above 16 overrun the working arrays (2).
template <int D>
int32_t basis_derivs(int32_t order, const double* knots, int32_t span, double u, double* N, double* N1,
                     double* N2) {
    if (order > kMaxOrder || order < 1) return 2;
    if (order == 1) return -5;
    const double zt = zero_tol();
    // with_order turns the runtime order into a compile-time constant for the basis template and
    // passes its status back. N2 is null when D is 1.
    return with_order(
        order, [&](auto K) { return basis<decltype(K)::value, D>(order, knots, span, u, zt, N, N1, N2); });
}

} // namespace

extern "C" {

// Nothing has to be filled in, because BScnp is a constant table with its values written out.
void BScnptab(void) {}

void BSmansf0(int32_t* rc, int32_t order, const double* knots, int32_t span, double u, double* N) {
    *rc = 0;
    RcLog log(rc, "BSmansf0");
    if (order < 1 || order > kMaxBasisOrder) {
        *rc = 2;
        return;
    }
    const double zt = zero_tol();
    *rc = with_order(order, [&](auto K) {
        // The tolerance is squared here, unlike in basis_derivs, to agree with the point
        // evaluation in eval_in_span_body.
        return basis<decltype(K)::value, 0>(order, knots, span, u, zt * zt, N, nullptr, nullptr);
    });
}

void BSmansf1(int32_t* rc, int32_t order, const double* knots, int32_t span, double u, double* N,
              double* N1) {
    *rc = 0;
    RcLog log(rc, "BSmansf1");
    *rc = basis_derivs<1>(order, knots, span, u, N, N1, nullptr);
}

void BSmansf2(int32_t* rc, int32_t order, const double* knots, int32_t span, double u, double* N, double* N1,
              double* N2) {
    *rc = 0;
    RcLog log(rc, "BSmansf2");
    *rc = basis_derivs<2>(order, knots, span, u, N, N1, N2);
}

// A null weights pointer selects the polynomial form. The basis failure is logged inside
// cveval_in_span and this routine's name afterwards, which keeps the trace innermost first.
void BScveval0(int32_t* rc, int32_t order, const double* poles, const double* weights, const double* knots,
               int32_t span, double u, double* point) {
    *rc = cveval_in_span(0, order, poles, weights, knots, span, u, point, nullptr);
    if (*rc) BSdbgrc(*rc, "BScveval0");
}

// Writes six doubles, the point followed by the first derivative.
void BScveval1(int32_t* rc, int32_t order, const double* poles, const double* weights, const double* knots,
               int32_t span, double u, double* out) {
    *rc = cveval_in_span(1, order, poles, weights, knots, span, u, out, nullptr);
    if (*rc) BSdbgrc(*rc, "BScveval1");
}

// Writes nine doubles: point, first and second derivative. Order 2 is accepted, and a rational
// curve can still have a non-zero second derivative there.
void BScveval2(int32_t* rc, int32_t order, const double* poles, const double* weights, const double* knots,
               int32_t span, double u, double* out) {
    *rc = cveval_in_span(2, order, poles, weights, knots, span, u, out, nullptr);
    if (*rc) BSdbgrc(*rc, "BScveval2");
}

void BScveval(const BScurve* curve, double u, int32_t n, double* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScveval");
    if (n < 0) {
        *rc = -2;
        return;
    }
    // Higher derivatives go through the two-sided evaluation, but only the values from span s
    // reach the caller; those in right are dropped. The buffer holds the largest n that cveval_b
    // accepts, and larger values are refused before anything is written.
    if (n >= 3) {
        BSboolean two_sided = FALSE;
        double right[3 * (kMaxDerivs + 1)];
        *rc = cveval_b(curve, u, n, &two_sided, out, right);
        if (*rc) BSdbgrc(*rc, "BScveval_b");
        return;
    }
    const int32_t k = curve->order;
    if ((*rc = check_curve(curve, kMaxBasisOrder))) return;
    int32_t s = k - 1;
    // With as many poles as the order there is a single span, k - 1, so the search is skipped,
    // along with any error it could return for u.
    if (curve->num_poles != k) {
        if ((*rc = find_span(k, curve->num_poles, curve->knots, u, &s))) {
            BSdbgrc(*rc, "BSfindspn");
            return;
        }
    }
    static const char* const kName[3] = {"BScveval0", "BScveval1", "BScveval2"};
    const int d = (n == 2 && k == 2) ? 1 : n;
    *rc = cveval_in_span(n, k, curve->poles, curve->rational ? curve->weights : nullptr, curve->knots, s, u,
                         out, kName[d]);
}

// two_sided may be null. Since right is written whenever both sides are evaluated, it needs the
// same room as out, 3 * (n + 1) doubles.
BSboolean BScveval_b(int32_t* rc, const BScurve* curve, const double* u, const int32_t* n,
                     const BSboolean* /*unused*/, BSboolean* two_sided, double* out, double* right) {
    *rc = 0;
    RcLog log(rc, "BScveval_b");
    *rc = cveval_b(curve, *u, *n, two_sided, out, right);
    return *rc == 0 ? TRUE : FALSE;
}

// Fills work with n + 1 rows of four doubles, the homogeneous derivatives x, y, z, w. For a
// rational curve BSrspl must follow on the same array to obtain the actual derivatives.
BSboolean BSbspl(int32_t* rc, const double* poles, const double* weights, const double* knots,
                 const int16_t* order, const int16_t* rational, const int32_t* span, const int32_t* n,
                 const double* u, double* work) {
    *rc = 0;
    RcLog log(rc, "BSbspl");
    if (*order < 2 || *order > kMaxOrder) {
        *rc = 2;
        return FALSE;
    }
    if (*n < 0 || *n > kMaxDerivs) {
        *rc = -2;
        return FALSE;
    }
    *rc = homogeneous_derivs(*order, poles, *rational ? weights : nullptr, knots, *span, *u, *n,
                             reinterpret_cast<double(*)[4]>(work));
    return *rc == 0 ? TRUE : FALSE;
}

// Expects work as BSbspl left it, for the same n, and overwrites it with the result of the
// quotient rule.
BSboolean BSrspl(int32_t* rc, const int32_t* n, const BScurve* /*curve*/, double* work) {
    *rc = 0;
    RcLog log(rc, "BSrspl");
    if (*n < 0 || *n > kMaxDerivs) {
        *rc = -2;
        return FALSE;
    }
    rational_derivs(*n, reinterpret_cast<double(*)[4]>(work));
    return TRUE;
}

// Computes basis values for the polar form: args takes the place of the single parameter, so the
// 0.0 passed as u is only a filler. Any basis failure is reported as -2, whatever its own code.
void BSpolarnif(int32_t order, const double* knots, int32_t span, const double* args, double* N,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpolarnif");
    if (order < 1 || order > kMaxOrder) {
        *rc = -2;
        return;
    }
    const double zt = zero_tol();
    const int32_t r = with_order(order, [&](auto K) {
        return basis<decltype(K)::value, 0, true, true>(order, knots, span, 0.0, zt, N, nullptr, nullptr,
                                                        args);
    });
    if (r) *rc = -2;
}

// Sums poles of dim components with the weights from BSpolarnif. If all arguments equal the same
// u, the result is the curve point at u.
void BScvevpgbnd(int16_t dim, int32_t order, const double* poles, const double* knots, const double* args,
                 int32_t span, double* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvevpgbnd");
    if (order < 1 || order > kMaxOrder || dim < 1) {
        *rc = -2;
        return;
    }
    double N[kMaxOrder];
    int32_t r = 0;
    BSpolarnif(order, knots, span, args, N, &r);
    if (r) {
        *rc = r;
        return;
    }
    // The first pole is span - order + 1, as in ordinary evaluation. For span 5, order 4 and dim 2
    // the sum starts at double 4. The 64-bit product avoids overflow on large arrays.
    const double* P = poles + static_cast<int64_t>(span - order + 1) * dim;
    for (int c = 0; c < dim; ++c) {
        double sum = 0.0;
        for (int i = 0; i < order; ++i)
            sum += N[i] * P[i * dim + c];
        out[c] = sum;
    }
}

BSboolean BSbinomcoef(int32_t* rc, const int32_t* k, double* out) {
    *rc = 0;
    RcLog log(rc, "BSbinomcoef");
    if (*k < 0 || *k > 15) {
        *rc = 2;
        return FALSE;
    }
    // Row k starts after 1 + 2 + ... + k entries. For k = 4 that is index 10, giving 1 4 6 4 1.
    const double* row = kTriangle.v + *k * (*k + 1) / 2;
    for (int i = 0; i <= *k; ++i)
        out[i] = row[i];
    return TRUE;
}

// Returns -1 with rc = -2 for invalid arguments or a result beyond 32 bits, and 0 when memory runs
// out.
int32_t BScomb(int32_t* rc, const int32_t* pn, const int32_t* pk) {
    *rc = 0;
    RcLog log(rc, "BScomb");
    const int32_t n = *pn, k = *pk;
    if (n < 0 || k < 0 || k > n) {
        *rc = -2;
        return -1;
    }
    if (k == 0 || k == n) return 1;
    if (n <= 15) return static_cast<int32_t>(BScnp[n][k]);
    // C(n, k) equals C(n, n - k), so the smaller index keeps the row short: n = 20, k = 17 needs
    // entries 0 to 3 only.
    const int32_t kk = k < n - k ? k : n - k;
    if (kk == 1) return n;
    // Rows 16 to n of the triangle, entries 0 to kk (the only ones the answer
    // depends on). Every kept entry is at most C(n, kk), so a row entry above
    // the 32-bit range means the answer is out of range too.
    WorkArray<double, 51> row(static_cast<std::size_t>(kk) + 1);
    if (!row.ok()) {
        *rc = BSNOSTKMEMORY;
        return 0;
    }
    for (int32_t i = 0; i <= kk; ++i)
        row[i] = i <= 15 ? BScnp[15][i] : 0.0;
    for (int32_t m = 16; m <= n; ++m) {
        const int32_t top = kk < m ? kk : m;
        // Runs downwards so that row[i - 1] still holds the previous row's value. For C(16, 2),
        // row 15 starts 1 15 105, and entry 2 becomes 105 + 15 = 120 before entry 1 becomes 16.
        for (int32_t i = top; i >= 1; --i) {
            row[i] += row[i - 1];
            // Stopping here keeps both summands within 32 bits, so the sums stay exact in double.
            // C(34, 17) = 2333606220 is refused this way.
            if (row[i] > 2147483647.0) {
                *rc = -2;
                return -1;
            }
        }
    }
    return static_cast<int32_t>(row[kk]);
}

} // extern "C"
