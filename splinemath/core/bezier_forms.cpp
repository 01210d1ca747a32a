// Bezier and power forms of curves and spans.
#include "splinemath/bs_bezier.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/knot_checks.h"
#include "core/knot_kernels.h"

#include <cmath>
#include <cstdint>
#include <cstring>

using namespace splinemath::detail;

namespace {

// The cap matches the 16 by 16 tables of casteljau and sizes the local arrays of span_power;
// to_bezier and the power conversions work without it.
constexpr int kMaxBezierOrder = 16;
constexpr double kBezierKnotTol = 1e-10;

// Poles are stored coordinate by coordinate, n values each, not point by point. The end knots are
// left as given, so the first and last pieces are Bezier polygons only if the knots come in
// clamped.
int32_t to_bezier(int32_t p, int32_t d, int32_t nk, const double* knots, const double* poles,
                  int32_t* num_bez, double* bez) {
    if (!knots || !poles || !num_bez || !bez) return BSNULL;
    if (p < 1 || d < 1) return BSINARG;
    const int32_t n = nk - p - 1;
    if (n < p + 1) return BSINARG;
    // Every interior knot ends with multiplicity p, so at most (n - p) p + 1
    // poles and p + 1 more knots.
    const int64_t cap = int64_t{n - p} * p + 1, kcap = cap + p + 1;
    const int64_t total = kcap + cap * d;
    // Keeps the byte count, at eight per double, within int32_t.
    if (total > INT32_MAX / 8) return BSNOSTKMEMORY;
    WorkArray<double, 200> work(static_cast<std::size_t>(total));
    if (!work.ok()) return BSNOSTKMEMORY;
    double* t = work.data();
    double* Q = t + kcap; // coordinate c at Q + c cap
    std::memcpy(t, knots, sizeof(double) * nk);
    for (int32_t c = 0; c < d; ++c)
        std::memcpy(Q + c * cap, poles + int64_t{c} * n, sizeof(double) * n);

    int32_t np = n, nkc = nk;
    // Each pass raises one distinct interior knot to multiplicity p, and np grows with the
    // insertions. With p = 3 and knots 0 0 0 0 .5 1 1 1 1, n is 5 and i starts at 4: r = 1, add =
    // 2, np becomes 7 and i becomes 7, which ends the loop with two cubics sharing a pole.
    for (int32_t i = p + 1; i < np;) {
        const double u = t[i];
        if (std::fabs(u - t[p]) <= kBezierKnotTol) return BSINARG;
        int32_t r = 1;
        while (i + r < nkc && std::fabs(t[i + r] - u) <= kBezierKnotTol)
            ++r;
        // Beyond the degree the pieces do not share their end poles; a run
        // into the end knot is an end multiplicity beyond the order.
        if (r > p || i + r > np) return BSINARG;
        // k is the last knot index before the run, so t[k] < u bounds the span being split. Poles
        // must be inserted before the knots, because insert_levels is given the old t.
        const int32_t add = p - r, k = i - 1;
        if (add > 0) {
            for (int32_t c = 0; c < d; ++c) {
                double* q = Q + c * cap;
                open_gap(q, nullptr, PointWidth{1, 0}, np, k, add);
                insert_levels<1, 0>(q, nullptr, PointWidth{1, 0}, k, add, r, p, t, u);
            }
            insert_knot_values(t, nkc, k, add, u);
            np += add;
            nkc += add;
        }
        // The knot now fills indices i to i + p - 1, so this lands on the next distinct value.
        i += p;
    }
    *num_bez = np;
    // Repacks from a stride of cap to one of np; the caller's bez needs room for d times np
    // values, which is known only after the loop.
    for (int32_t c = 0; c < d; ++c)
        std::memcpy(bez + int64_t{c} * np, Q + c * cap, sizeof(double) * np);
    return 0;
}

int32_t casteljau(BScurve* cv, const double* u, double P[16][16][3], double W[16][16]) {
    if (!cv || !u || !P) return BSNULL;
    const int32_t k = cv->order;
    // As many poles as the order means a single span, from t[k - 1] to t[k].
    if (k < 2 || k != cv->num_poles) return BSINARG;
    if (k > kMaxBezierOrder) return BSINVORDER;
    if (const int32_t c = check_curve_record(cv); c != 0) return c;
    if (cv->rational && !W) return BSNULL;
    double tol = 0.0;
    int32_t rc = curve_knot_tol(cv, &tol);
    if (rc != 0) return rc;
    const double* t = cv->knots;
    const double len = t[k] - t[k - 1];
    if (!(len >= BSparameters[BSTOLZERO])) return BSINARG;
    // A parameter outside the span is not rejected: a then leaves [0, 1] and the recurrence
    // extrapolates.
    const double a = (*u - t[k - 1]) / len, b = 1.0 - a;
    const bool rational = cv->rational != 0;
    for (int32_t j = 0; j < k; ++j) {
        for (int c = 0; c < 3; ++c)
            P[j][0][c] = cv->poles[3 * j + c];
        if (rational) W[j][0] = cv->weights[j];
    }
    // Column i holds level i and only entries with j >= i are written; the last one, P[k - 1][k -
    // 1], is the result at u. For k = 3 and a = 0.5 it is 0.25, 0.5 and 0.25 times the three
    // poles. Rational poles are not divided by their weights here.
    for (int32_t i = 1; i < k; ++i) {
        for (int32_t j = i; j < k; ++j) {
            for (int c = 0; c < 3; ++c)
                P[j][i][c] = a * P[j][i - 1][c] + b * P[j - 1][i - 1][c];
            if (rational) {
                W[j][i] = a * W[j][i - 1] + b * W[j - 1][i - 1];
                if (W[j][i] < tol) return BSFAIL;
            }
        }
    }
    return 0;
}

int32_t bezier_to_power(const int16_t* degree, const double* bez, double* power) {
    if (!degree || !bez || !power) return BSNULL;
    const int32_t n = *degree;
    if (n < 1) return BSINVORDER;
    // memmove lets power be the same array as bez.
    std::memmove(power, bez, sizeof(double) * 4 * (n + 1));
    double binom = 1.0; // C(n, i - 1)
    for (int32_t i = 1; i <= n; ++i) {
        // Running j downwards keeps the lower neighbour at the previous difference level. Entry i
        // - 1 is final after pass i - 1, so it can be scaled below. Values 1, 3, 2 of degree 2
        // become 1, 4, -3.
        for (int32_t j = n; j >= i; --j)
            for (int c = 0; c < 4; ++c)
                power[4 * j + c] -= power[4 * (j - 1) + c];
        for (int c = 0; c < 4; ++c)
            power[4 * (i - 1) + c] *= binom;
        binom = binom * (n - i + 1) / i;
    }
    return 0;
}

// Steps after the copy: alternate signs, difference table, binomial factors.
void power_in_place(int32_t n, double* c) {
    // With alternate signs the table can add instead of subtract; entry k ends as (-1)^k times the
    // k-th difference.
    for (int32_t i = 1; i <= n; i += 2)
        c[i] = -c[i];
    for (int32_t d = 1; d <= n; ++d)
        for (int32_t j = n; j >= d; --j)
            c[j] += c[j - 1];
    double g = 1.0;
    for (int32_t k = 1; k <= n; ++k) {
        // g is (-1)^k C(n, k), which cancels the sign left by the table. For 1, 3, 2 the sums give
        // 1, -2, -3 and the factors -2 and 1 give 1, 4, -3.
        g = g * (k - n - 1) / k;
        c[k] *= g;
    }
}

int32_t span_power(BScurve* cv, const int32_t* span, BSboolean* degenerate, int16_t* count, double* coefs) {
    if (!span || !degenerate || !count || !coefs) return BSNULL;
    *count = 0;
    // This changes the caller's own record, before any check has passed.
    if (cv && !cv->rational) cv->weights = nullptr;
    if (const int32_t c = check_curve_record(cv); c != 0) return c;
    const int32_t k = cv->order, s = *span;
    if (k > kMaxBezierOrder) return BSINVORDER;
    double tol = 0.0;
    int32_t rc = curve_knot_tol(cv, &tol);
    if (rc != 0) return rc;
    if (s < k - 1 || s > cv->num_poles - 1) return BSINARG;
    const double* t = cv->knots;
    if (t[s + 1] - t[s] < tol) {
        *degenerate = TRUE;
        return 0;
    }
    *degenerate = FALSE;
    // One span on its own knots, clamped in place: its poles are then the
    // span's Bezier polygon.
    double poles[3 * kMaxBezierOrder], weights[kMaxBezierOrder], knots[2 * kMaxBezierOrder];
    // Order k and span s use poles s - k + 1 to s and knots s - k + 1 to s + k. Order 4 and span 5
    // take poles 2 to 5 and knots 2 to 9, which puts the span between local knots 3 and 4.
    const int32_t first = s - k + 1;
    std::memcpy(poles, cv->poles + 3 * first, sizeof(double) * 3 * k);
    if (cv->rational) std::memcpy(weights, cv->weights + first, sizeof(double) * k);
    std::memcpy(knots, t + first, sizeof(double) * 2 * k);
    // The copy is shallow, so every array pointer has to be redirected before BScnvtomkt rewrites
    // poles and knots, or the caller's curve would change.
    BScurve one = *cv;
    one.num_poles = k;
    one.num_knots = 2 * k;
    one.poles = poles;
    one.knots = knots;
    one.weights = cv->rational ? weights : nullptr;
    one.num_boundaries = 0;
    one.boundaries = nullptr;
    if (!BScnvtomkt(&rc, &one)) return rc;
    double h[4 * kMaxBezierOrder];
    for (int32_t i = 0; i < k; ++i) {
        for (int c = 0; c < 3; ++c)
            h[4 * i + c] = poles[3 * i + c];
        // Unit weights make the fourth power column 1, 0, ..., 0 for a nonrational curve.
        h[4 * i + 3] = cv->rational ? weights[i] : 1.0;
    }
    const int16_t degree = static_cast<int16_t>(k - 1);
    // The coefficients belong to the local parameter that runs from 0 to 1 over the span, not to
    // the knot values.
    if (!BScbzpr(&rc, &degree, h, coefs)) return rc;
    *count = static_cast<int16_t>(k);
    return 0;
}

} // namespace

void BSbstobez(int32_t degree, int32_t dim, int32_t num_knots, const double* knots, const double* poles,
               int32_t* num_bez, double* bez, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSbstobez");
    *rc = to_bezier(degree, dim, num_knots, knots, poles, num_bez, bez);
}

BSboolean BSdcastelj(int32_t* rc, BScurve* curve, const double* u, double points[16][16][3],
                     double weights[16][16]) {
    *rc = 0;
    RcLog log(rc, "BSdcastelj");
    *rc = casteljau(curve, u, points, weights);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BScbzpr(int32_t* rc, const int16_t* degree, const double* bez, double* power) {
    *rc = 0;
    RcLog log(rc, "BScbzpr");
    *rc = bezier_to_power(degree, bez, power);
    return *rc == 0 ? TRUE : FALSE;
}

void BSbeztocan(int32_t degree, const double* bez, double* power) {
    // There is no return code: bad arguments leave power untouched.
    if (degree < 0 || !bez || !power) return;
    std::memmove(power, bez, sizeof(double) * (degree + 1));
    power_in_place(degree, power);
}

void BSbeztocan1(int32_t count, int32_t degree, const double* bez, double* power) {
    if (count < 1 || degree < 0 || !bez || !power) return;
    // The polynomials lie back to back, degree + 1 values each; the 64-bit product is tested
    // before the byte count is narrowed to int32_t.
    const int64_t total = int64_t{count} * (degree + 1);
    if (total > INT32_MAX / 8) return;
    BSblkmv(static_cast<int32_t>(total * 8), bez, power);
    for (int32_t i = 0; i < count; ++i)
        power_in_place(degree, power + int64_t{i} * (degree + 1));
}

// A degenerate span still returns TRUE, with count 0 and coefs unwritten, so callers must test
// degenerate too. Otherwise coefs receives four values for each of the order's coefficients.
BSboolean BSspnpow01(int32_t* rc, BScurve* curve, const int32_t* span, BSboolean* degenerate, int16_t* count,
                     double* coefs) {
    *rc = 0;
    RcLog log(rc, "BSspnpow01");
    *rc = span_power(curve, span, degenerate, count, coefs);
    return *rc == 0 ? TRUE : FALSE;
}
