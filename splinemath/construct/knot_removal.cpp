// Approximate removal of interior knots: the local removal system, the
// removal vectors of all knots, their ranking, and the removal of the knots
// that can go without a change of shape.
#include "splinemath/bs_approx.h"
#include "splinemath/bs_cvcvdist.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linsys.h"
#include "splinemath/bs_memory.h"

#include "construct/removal_detail.h"
#include "core/detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace splinemath::detail {

// Removes interior knots from B-spline curves and measures what each removal costs. One routine
// sets up and solves the small system for taking out a single knot copy; its residual becomes a
// removal vector and, given an output curve, it also writes the reduced poles and knots. The
// public functions apply it to one knot or to every interior knot, sort the vectors into classes
// by size, or drop in one go the knots that cost nothing. That last path refits the curve on the
// kept knots and accepts it only if both a measured distance and a bound from the poles stay
// within tolerance.
double shape_bound(const BScurve& a, const BScurve& b) {
    const int32_t n = a.num_poles;
    if (!a.rational) {
        // Over the same knots and order both curves share one basis, whose values are non-negative
        // and sum to 1. The curves are therefore nowhere farther apart than their farthest pair of
        // matching poles.
        double worst = 0.0;
        for (int32_t i = 0; i < n; ++i)
            worst = std::max(worst, std::hypot(a.poles[3 * i] - b.poles[3 * i],
                                               a.poles[3 * i + 1] - b.poles[3 * i + 1],
                                               a.poles[3 * i + 2] - b.poles[3 * i + 2]));
        return worst;
    }
    // Rational poles are stored multiplied by their weights. Measuring from the centroid c0 keeps
    // ext small; from the origin, a tiny weight change on a distant curve would count as a large
    // move.
    double c0[3] = {0.0, 0.0, 0.0}, wmin = INFINITY, hd = 0.0, wd = 0.0, ext = 0.0;
    for (int32_t i = 0; i < n; ++i) {
        // The bound needs positive weights; an infinite result makes the caller's comparison with
        // its tolerance fail.
        if (!(a.weights[i] > 0.0) || !(b.weights[i] > 0.0)) return INFINITY;
        for (int c = 0; c < 3; ++c)
            c0[c] += a.poles[3 * i + c] / a.weights[i] / n;
    }
    for (int32_t i = 0; i < n; ++i) {
        const double wa = a.weights[i], wb = b.weights[i];
        double h[3], e[3];
        for (int c = 0; c < 3; ++c) {
            h[c] = (a.poles[3 * i + c] - wa * c0[c]) - (b.poles[3 * i + c] - wb * c0[c]);
            e[c] = b.poles[3 * i + c] / wb - c0[c];
        }
        hd = std::max(hd, std::hypot(h[0], h[1], h[2]));
        ext = std::max(ext, std::hypot(e[0], e[1], e[2]));
        wd = std::max(wd, std::fabs(wa - wb));
        wmin = std::min(wmin, wa);
    }
    // A / wa - B / wb equals ((A - B) - (B / wb) * (wa - wb)) / wa, which gives the two terms.
    // With hd = 0.01, ext = 10, wd = 0.001 and wmin = 0.5 the bound is 0.02 / 0.5 = 0.04.
    return (hd + ext * wd) / wmin;
}

// Returns 0 or an error code, and clears the weights pointer of a non-rational curve in the
// caller's own struct. The fixed arrays of the removal system and of the run window rely on the
// order limit of 16.
int32_t check_input_curve(BScurve* cv) {
    if (!cv || !cv->poles || !cv->knots) return BSNULL;
    if (!cv->rational) cv->weights = nullptr;
    if (cv->order < 2 || cv->order > 16) return BSINVORDER;
    if (cv->num_poles < cv->order || (cv->rational && !cv->weights)) return BSINARG;
    return 0;
}

bool keeps_shape(BScurve* input, BScurve* reduced, double tol, int32_t* rc) {
    double largest = 0.0, rms = 0.0, ua = 0.0, ub = 0.0, pa[3], pb[3];
    BSnrm_2_cvs(input, reduced, &largest, &rms, &ua, pa, &ub, pb, rc);
    // The negated comparison refuses a NaN distance too. A false return can also mean an error, so
    // callers look at rc first.
    if (*rc || !(largest < tol)) return false;
    const int32_t n = input->num_poles;
    const bool rational = input->rational != 0;
    WorkArray<double, 300> poles(3 * static_cast<std::size_t>(n));
    WorkArray<double, 100> weights(rational ? static_cast<std::size_t>(n) : 0);
    WorkArray<double, 116> knots(static_cast<std::size_t>(input->num_knots));
    if (!poles.ok() || !weights.ok() || !knots.ok()) {
        *rc = BSNOSTKMEMORY;
        return false;
    }
    // Inserting the removed knots again gives the reduced curve the knots and pole count of the
    // input, the condition under which shape_bound may compare pole by pole.
    BScurve back{};
    back.poles = poles.data();
    back.knots = knots.data();
    back.weights = rational ? weights.data() : nullptr;
    BSadd_kts(reduced, n, input->knots, &back, rc);
    return *rc == 0 && shape_bound(*input, back) < tol;
}

void knot_run(const double* knots, int32_t r, double tol, int32_t lo, int32_t hi, int32_t* first,
              int32_t* last) {
    // Neighbours are compared with knot r itself, not with each other, so a run cannot creep. With
    // knots 0, 0.08, 0.16 and tol 0.1, starting at 0 finds the first two, starting at 0.08 finds
    // all three. The comparison is strict: with tol 0 not even equal knots join.
    const double u = knots[r];
    int32_t f = r, l = r;
    while (f > lo && std::fabs(knots[f - 1] - u) < tol)
        --f;
    while (l < hi && std::fabs(knots[l + 1] - u) < tol)
        ++l;
    *first = f;
    *last = l;
}

// r must be the last index of its run and s the run's full length; then each denominator below
// reaches from a knot before the run to one after it. vec and out may each be null, and out may be
// the input itself, as the window of run_vectors uses it. Of out's header only the two counts are
// set.
int32_t remove_knot_copy(const BScurve* in, int32_t r, int32_t s, double* vec, BScurve* out) {
    const int32_t k = in->order, n = in->num_poles;
    const double* t = in->knots;
    const bool rat = in->rational && in->weights;
    // The m old poles r - k to r - s + 1 are to be matched by m - 1 new ones, so there is one
    // equation too many; the error term fills the last column. Order 4, s = 1 and r = 6 give m = 5
    // and old poles 2 to 6.
    const int32_t m = k - s + 2, d = rat ? 4 : 3, first = r - k;
    // m is at most 17 rows (s >= 1, order <= 16).
    double alpha[17], beta[17], gamma[17], R[17 * 4];
    const double u = t[r];
    alpha[0] = 1.0;
    // Old pole i is alpha[i] times new pole i plus 1 - alpha[i] times new pole i - 1, as in knot
    // insertion. For knots t[j] = j, order 4 and r = 6, alpha is 1, 0.75, 0.5, 0.25, 0: the
    // outermost old poles each equal one new pole.
    for (int32_t i = 1; i <= k - s; ++i) {
        const int32_t j = r - k + i;
        alpha[i] = (u - t[j]) / (t[j + k] - t[j]);
    }
    alpha[m - 1] = 0.0;
    for (int32_t i = 0; i < k - s; ++i)
        beta[i] = 1.0 - alpha[i + 1];
    beta[k - s] = 1.0;
    // The error enters with alternating sign, ending on +1, which spreads the misfit evenly over
    // the rows: five rows get 1, -1, 1, -1, 1.
    for (int32_t j = 0; j < m; ++j)
        gamma[j] = (m - 1 - j) % 2 == 0 ? 1.0 : -1.0;
    // A rational system is solved about the centroid of its poles, so that
    // the residual of the weighted coordinates means a distance there.
    double c0[3] = {0.0, 0.0, 0.0};
    if (rat) {
        for (int32_t i = 0; i < m; ++i)
            for (int c = 0; c < 3; ++c)
                c0[c] += in->poles[3 * (first + i) + c] / in->weights[first + i];
        for (double& c : c0)
            c /= m;
    }
    for (int32_t i = 0; i < m; ++i) {
        const double* p = in->poles + 3 * (first + i);
        const double w = rat ? in->weights[first + i] : 1.0;
        for (int c = 0; c < 3; ++c)
            R[d * i + c] = rat ? p[c] - w * c0[c] : p[c];
        if (rat) R[d * i + 3] = w;
    }
    int32_t rc = 0;
    BSmod_gauss(alpha, beta, gamma, out ? FALSE : TRUE, R, m, d, &rc);
    if (rc != 0) return rc;
    const double* res = R + d * (m - 1);
    if (vec) {
        if (!rat) {
            for (int c = 0; c < 3; ++c)
                vec[c] = std::fabs(res[c]);
        } else {
            double wmin = in->weights[first], ext[3] = {0.0, 0.0, 0.0};
            for (int32_t i = 0; i < m; ++i) {
                const double w = in->weights[first + i];
                wmin = std::min(wmin, w);
                for (int c = 0; c < 3; ++c)
                    ext[c] = std::max(ext[c], std::fabs(in->poles[3 * (first + i) + c] / w - c0[c]));
            }
            for (int c = 0; c < 3; ++c)
                vec[c] = wmin > 0.0 ? (std::fabs(res[c]) + ext[c] * std::fabs(res[3])) / wmin : 1e300;
        }
    }
    if (!out) return 0;
    // Poles r - s + 2 on move down by one, knots after r likewise; the
    // solved rows become poles r - k .. r - s.
    const std::size_t tail = static_cast<std::size_t>(n - (r - s + 2));
    // In place, the poles before the window and the knots before r already stand where they
    // belong.
    if (out != in) {
        std::memmove(out->poles, in->poles, sizeof(double) * 3 * static_cast<std::size_t>(first));
        if (rat) std::memmove(out->weights, in->weights, sizeof(double) * static_cast<std::size_t>(first));
        std::memmove(out->knots, in->knots, sizeof(double) * static_cast<std::size_t>(r));
    }
    // Source and target overlap when working in place, hence memmove. With n = 10, order 4, r = 6
    // and s = 1, poles 7 to 9 move to 6 to 8, and the four solved rows then fill 2 to 5. The old
    // poles were copied into R earlier, so overwriting them does no harm.
    std::memmove(out->poles + 3 * (r - s + 1), in->poles + 3 * (r - s + 2), sizeof(double) * 3 * tail);
    if (rat) std::memmove(out->weights + (r - s + 1), in->weights + (r - s + 2), sizeof(double) * tail);
    std::memmove(out->knots + r, in->knots + r + 1,
                 sizeof(double) * static_cast<std::size_t>(in->num_knots - r - 1));
    for (int32_t i = 0; i < m - 1; ++i) {
        const double* x = R + d * i;
        // Undoes the shift to the centroid, using the solved weight x[3].
        for (int c = 0; c < 3; ++c)
            out->poles[3 * (first + i) + c] = rat ? x[c] + x[3] * c0[c] : x[c];
        if (rat) out->weights[first + i] = x[3];
    }
    out->num_poles = n - 1;
    out->num_knots = in->num_knots - 1;
    return 0;
}

} // namespace splinemath::detail

namespace {

using splinemath::detail::check_input_curve;
using splinemath::detail::knot_run;
using splinemath::detail::RcLog;
using splinemath::detail::remove_knot_copy;
using splinemath::detail::TolGuard;
using splinemath::detail::WorkArray;

// The run of the knot at index r within tol: its last index and its length;
// the run's last index when r lies inside a run.
void run_of(const BScurve* cv, int32_t r, double tol, int32_t* last, int32_t* s) {
    int32_t f = 0, l = 0;
    knot_run(cv->knots, r, tol, 0, cv->num_knots - 1, &f, &l);
    *last = l;
    *s = l - f + 1;
}

// The removal vectors of the copies of one interior run (indices f .. l,
// s copies of the value in all): removing them one after another from a
// window of the curve around the run, each vector the sum of its own and
// the previous one's. Returns 0, -2 (a run of order copies or more) or the
// code of BSmod_gauss.
int32_t run_vectors(const BScurve* cv, int32_t f, int32_t l, int32_t s, double* vecs) {
    const int32_t k = cv->order, n = cv->num_poles;
    if (s >= k || l > n - 1) return BSINARG;
    // The window: poles o .. pe and their knots; the removals of the run
    // read no pole below o and no knot beyond l + 2 k.
    const int32_t o = l - s + 1 - k < 0 ? 0 : l - s + 1 - k;
    const int32_t pe = std::min(n - 1, l + k);
    const int32_t np = pe - o + 1;
    double poles[3 * 64], weights[64], knots[64 + 16];
    BScurve win{};
    win.order = cv->order;
    win.num_poles = np;
    win.num_knots = np + k;
    win.poles = poles;
    win.knots = knots;
    win.rational = cv->rational;
    win.weights = cv->rational ? weights : nullptr;
    std::memcpy(poles, cv->poles + 3 * o, sizeof(double) * 3 * static_cast<std::size_t>(np));
    if (cv->rational) std::memcpy(weights, cv->weights + o, sizeof(double) * static_cast<std::size_t>(np));
    std::memcpy(knots, cv->knots + o, sizeof(double) * static_cast<std::size_t>(np + k));
    const int32_t last = l - o;
    for (int32_t c = 0; c <= l - f; ++c) {
        double* vec = vecs + 3 * static_cast<std::ptrdiff_t>(c);
        const int32_t mult = s - c;
        const bool more = c < l - f;
        // Each removal but the last writes back into the window, so the next one sees a run
        // shorter by one copy whose last index is one lower.
        const int32_t code = remove_knot_copy(&win, last - c, mult, vec, more && mult > 1 ? &win : nullptr);
        if (code) return code;
        // Entry c thus bounds the cost of removing c + 1 copies together: own values 0.1 and 0.2
        // are stored as 0.1 and 0.3.
        if (c > 0)
            for (int d = 0; d < 3; ++d)
                vec[d] += vec[d - 3];
    }
    return 0;
}

} // namespace

extern "C" {

// Only interior knots, indices order to n - 1, are accepted, and a run that reaches into the end
// knots or has order copies or more is refused.
void BSrm_kt_app(BScurve* curve, int32_t r, BScurve* result, double* vec, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSrm_kt_app");
    if ((*rc = check_input_curve(curve)) != 0) return;
    if (!result || !vec) {
        *rc = BSNULL;
        return;
    }
    const int32_t k = curve->order, n = curve->num_poles;
    if (r < k || r > n - 1) {
        *rc = BSINARG;
        return;
    }
    // The run of the knot within knot_tol; the system removes the run's
    // last copy whichever index of it r names.
    int32_t last = 0, s = 0;
    run_of(curve, r, BSparameters[BSTOLKNOT], &last, &s);
    if (s >= k || last > n - 1) {
        *rc = BSINARG;
        return;
    }
    // For a simple knot only the vector is delivered; zero poles tell the caller that result holds
    // no curve, and its arrays need not exist.
    if (s == 1) {
        *rc = remove_knot_copy(curve, last, 1, vec, nullptr);
        result->num_poles = 0;
        return;
    }
    if (!result->poles || !result->knots || (curve->rational && !result->weights)) {
        *rc = BSNULL;
        return;
    }
    if ((*rc = remove_knot_copy(curve, last, s, vec, result)) != 0) return;
    result->order = curve->order;
    result->periodic = curve->periodic;
    result->planar = curve->planar;
    result->phy_closed = curve->phy_closed;
    result->rational = curve->rational;
    if (!curve->rational) result->weights = nullptr;
    // With n == k + 1 the removal leaves as many poles as the order, so no interior knot remains.
    result->non_uniform = n == k + 1 ? FALSE : TRUE;
    result->num_boundaries = 0;
    result->boundaries = nullptr;
}

// vecs takes three values for each of the n - order interior knots, the knot of index j at 3 * (j
// - order). Nothing is written for a curve without interior knots.
void BSrkv_f_kts(BScurve* curve, double* vecs, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSrkv_f_kts");
    if ((*rc = check_input_curve(curve)) != 0) return;
    if (!vecs) {
        *rc = BSNULL;
        return;
    }
    const int32_t k = curve->order, n = curve->num_poles;
    const double* t = curve->knots;
    const double tol = BSparameters[BSTOLKNOT];
    for (int32_t j = k; j <= n - 1;) {
        double* vec = vecs + 3 * static_cast<std::ptrdiff_t>(j - k);
        int32_t f = 0, l = 0;
        knot_run(t, j, tol, 0, curve->num_knots - 1, &f, &l);
        if (f == l) {
            if ((*rc = remove_knot_copy(curve, j, 1, vec, nullptr)) != 0) return;
            ++j;
            continue;
        }
        // The interior part of the run from j on, its copies removed one by
        // one from the last.
        const int32_t il = std::min(l, n - 1);
        // The length passed counts the whole run, including copies outside the interior range,
        // because the removal system depends on the full multiplicity.
        if ((*rc = run_vectors(curve, j, il, l - f + 1, vec)) != 0) return;
        j = il + 1;
    }
}

void BSrk_rkvecs(int32_t n, const double* vecs, double tol_x, double tol_y, double tol_z, int32_t* classes,
                 int32_t* num_classes, int32_t** counts, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSrk_rkvecs");
    if (!num_classes || !counts || (n > 0 && (!vecs || !classes))) {
        *rc = BSNULL;
        return;
    }
    *num_classes = 0;
    *counts = nullptr;
    if (n < 0) {
        *rc = BSINARG;
        return;
    }
    if (n == 0) return;
    const double tol[3] = {tol_x, tol_y, tol_z};
    // A class count is the log2 of M / t: a tolerance of 0 or below would
    // make it infinite or NaN.
    for (double t : tol)
        if (!(t > 0.0) || !std::isfinite(t)) {
            *rc = BSINARG;
            return;
        }
    double M[3] = {0.0, 0.0, 0.0};
    // A NaN would slip through the maximum unnoticed, so each value is tested before it is used.
    for (int32_t i = 0; i < 3 * n; ++i) {
        if (!std::isfinite(vecs[i])) {
            *rc = BSINARG;
            return;
        }
        M[i % 3] = std::max(M[i % 3], vecs[i]);
    }
    const double zero_tol = BSparameters[BSTOLZERO];
    int32_t kc[3], total = 1;
    for (int c = 0; c < 3; ++c) {
        // With tol 1 and M = 5, log2(5) + 2.5 is 4.82, giving four classes. A coordinate whose
        // largest value is within zero_tol gets none and has no say in the ranking.
        if (M[c] <= zero_tol)
            kc[c] = 0;
        else if (M[c] <= tol[c] / 2)
            kc[c] = 1;
        else
            kc[c] = static_cast<int32_t>(std::log2(M[c]) - std::log2(tol[c]) + 2.5); // M / t may overflow
        total = std::max(total, kc[c]);
    }
    // The count array is handed to the caller through counts; until then a failure has to release
    // it here.
    int32_t* cnt = static_cast<int32_t*>(BSdbgalloc(static_cast<int32_t>(sizeof(int32_t)) * total));
    if (!cnt) {
        *rc = BSNOMEMORY;
        return;
    }
    std::memset(cnt, 0, sizeof(int32_t) * static_cast<std::size_t>(total));
    WorkArray<double, 100> bound(static_cast<std::size_t>(3 * total));
    if (!bound.ok()) {
        BSdbgfree(cnt);
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int c = 0; c < 3; ++c) {
        // The bounds double from tol / 2, and the last is the maximum itself: tol 1 and M = 5 give
        // 0.5, 1, 2, 5, so a value of 3 falls in class 3.
        for (int32_t i = 0; i + 1 < kc[c]; ++i)
            bound[static_cast<std::size_t>(total * c + i)] = std::ldexp(tol[c], i - 1);
        if (kc[c] > 0) bound[static_cast<std::size_t>(total * c + kc[c] - 1)] = M[c];
    }
    for (int32_t i = 0; i < n; ++i) {
        int32_t cls = -1;
        for (int c = 0; c < 3; ++c) {
            if (kc[c] == 0) continue;
            int32_t j = 0;
            // The last bound is never compared, which keeps j inside the table.
            while (j < kc[c] - 1 && vecs[3 * i + c] > bound[static_cast<std::size_t>(total * c + j)])
                ++j;
            // A vector ranks by its worst coordinate.
            cls = std::max(cls, j);
        }
        classes[i] = cls < 0 ? 0 : cls;
        if (cls >= 0) ++cnt[cls];
    }
    // Reached when no coordinate has a class, so the loop above counted nothing; all vectors
    // belong to class 0, and the counts again add up to n.
    if (total == 1 && cnt[0] == 0) {
        for (int32_t i = 0; i < n; ++i)
            classes[i] = 0;
        cnt[0] = n;
    }
    *num_classes = total;
    *counts = cnt;
}

// With single set, the knots near value are tried; otherwise those with a vanishing removal
// vector. removed needs room for every interior knot, and its entries count only as far as
// num_removed says, as it is filled before the result is accepted.
void BSrmktsnchg(BScurve* curve, int16_t single, double value, BScurve* result, int32_t* num_removed,
                 double* removed, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSrmktsnchg");
    if (num_removed) *num_removed = 0;
    if ((*rc = check_input_curve(curve)) != 0) return;
    if (!result || !num_removed || !removed) {
        *rc = BSNULL;
        return;
    }
    const int32_t k = curve->order, n = curve->num_poles, interior = n - k;
    // Without interior knots result is left as it was, with num_removed at 0.
    if (interior == 0) return;
    double kt = 0.0;
    BScvkttol2(curve->order, curve->knots, n, curve->poles, curve->weights, &kt, rc);
    if (*rc) return;
    // The guard makes kt the knot tolerance, so that BSrkv_f_kts groups runs by the same value
    // used for the comparison with value below.
    TolGuard guard(rc, BSTOLKNOT, kt);
    if (*rc) return;
    const double* t = curve->knots;
    WorkArray<double, 116> kept(static_cast<std::size_t>(n + k));
    WorkArray<double, 300> vecs(single ? 0 : static_cast<std::size_t>(3 * interior));
    if (!kept.ok() || !vecs.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    if (!single) {
        BSrkv_f_kts(curve, vecs.data(), rc);
        if (*rc) return;
    }
    // The knots that go: those within kt of the value, or those whose
    // removal vector vanishes.
    int32_t count = 0, nk = 0;
    for (int32_t i = 0; i < k; ++i)
        kept[static_cast<std::size_t>(nk++)] = t[i];
    // The first and last order knots are kept in any case. In single mode vecs is empty, and the
    // conditional below never reads through v.
    for (int32_t i = k; i < n; ++i) {
        const double* v = vecs.data() + 3 * (i - k);
        const bool go =
            single ? std::fabs(t[i] - value) <= kt : v[0] <= 1e-10 && v[1] <= 1e-10 && v[2] <= 1e-10;
        if (go)
            removed[count++] = t[i];
        else
            kept[static_cast<std::size_t>(nk++)] = t[i];
    }
    for (int32_t i = n; i < n + k; ++i)
        kept[static_cast<std::size_t>(nk++)] = t[i];
    if (count == 0) {
        BScv_copy(rc, curve, result);
        return;
    }
    BScurve* in[1] = {curve};
    BScurve* out[1] = {result};
    // kept holds n - count + order knots, matching the pole count passed: order 4, n = 9 and two
    // removals leave 11 knots for 7 poles.
    BSbrapproxs(1, in, n - count, kept.data(), FALSE, FALSE, out, rc);
    if (*rc) return;
    // Accepted only when the result stays within dist_tol of the input.
    const bool same = splinemath::detail::keeps_shape(curve, result, BSparameters[BSTOLDIST], rc);
    if (*rc) return;
    // The vectors rate each run by itself, so the joint removal is known to hold only after this
    // test. It is all or nothing: on refusal the input is copied to result and num_removed stays
    // 0.
    if (same) {
        *num_removed = count;
        return;
    }
    BScv_copy(rc, curve, result);
}

} // extern "C"
