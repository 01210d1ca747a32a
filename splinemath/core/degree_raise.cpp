// Degree raising by the polar form of the old curve at the new knots.
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_degree.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"

#include <cstring>
#include <limits>

using namespace splinemath::detail;

namespace {

// The combination step holds one coefficient per derivative order.
constexpr int kMaxNewDegree = 15;

void copy_doubles(int64_t n, const double* src, double* dst) {
    if (n > 0) std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(double));
}

// A fresh BSdbgalloc block of n doubles, null when it cannot be had.
double* alloc_doubles(int64_t n) {
    const int64_t bytes = n * static_cast<int64_t>(sizeof(double));
    if (n <= 0 || bytes > std::numeric_limits<int32_t>::max()) return nullptr;
    return static_cast<double*>(BSdbgalloc(static_cast<int32_t>(bytes)));
}

// The raised curve, complete, into the caller's record. Without room all the
// new blocks are taken before any old one is released, so an exhausted
// allocator leaves the record as it was.
int32_t commit(BScurve* cv, const BScurve& raised, bool has_room) {
    const int64_t np = raised.num_poles, nk = raised.num_knots;
    const bool rational = raised.rational != 0;
    if (has_room) {
        copy_doubles(nk, raised.knots, cv->knots);
        copy_doubles(3 * np, raised.poles, cv->poles);
        if (rational) copy_doubles(np, raised.weights, cv->weights);
    } else {
        double* knots = alloc_doubles(nk);
        double* poles = alloc_doubles(3 * np);
        double* weights = rational ? alloc_doubles(np) : nullptr;
        if (!knots || !poles || (rational && !weights)) {
            if (knots) BSdbgfree(knots);
            if (poles) BSdbgfree(poles);
            if (weights) BSdbgfree(weights);
            return BSNOMEMORY;
        }
        copy_doubles(nk, raised.knots, knots);
        copy_doubles(3 * np, raised.poles, poles);
        if (rational) copy_doubles(np, raised.weights, weights);
        BSdbgfree(cv->knots);
        BSdbgfree(cv->poles);
        if (rational) BSdbgfree(cv->weights);
        cv->knots = knots;
        cv->poles = poles;
        if (rational) cv->weights = weights;
    }
    cv->order = raised.order;
    cv->num_poles = raised.num_poles;
    cv->num_knots = raised.num_knots;
    cv->non_uniform = TRUE;
    cv->periodic = FALSE;
    if (!rational) cv->weights = nullptr;
    return 0;
}

// Pole j - 1 of the raised curve (x, y, z and, with w, the weight): the polar
// form of the old curve at tau[j] .. tau[j + q - 1], from its derivatives at
// u = tau[j + q] and the symmetric functions of the knot differences.
// The derivatives of the old curve at one parameter: runs of poles share
// the parameter (every new knot value comes several times), so they are
// worked out once per run.
struct Derivatives {
    bool known = false;
    double u = 0.0;
    double rows[kMaxNewDegree + 1][4];
};

int32_t polar_pole(const BScurve& old, const double* tau, int32_t j, int16_t q, Derivatives& at, double* pole,
                   double* w) {
    int32_t rc = 0, span = 0;
    const double u = tau[j + q];
    if (!at.known || !(at.u == u)) {
        at.known = false;
        if (!BSfindspn(&rc, &old.order, &old.num_poles, old.knots, &u, &span)) return rc;
        const int32_t nder = q;
        if (!BSbspl(&rc, old.poles, old.weights, old.knots, &old.order, &old.rational, &span, &nder, &u,
                    &at.rows[0][0]))
            return rc;
        at.known = true;
        at.u = u;
    }
    const double(*rows)[4] = at.rows;
    double diff[kMaxNewDegree];
    for (int k = 0; k < q; ++k)
        diff[k] = tau[j + k] - u;
    double table[(kMaxNewDegree + 1) * (kMaxNewDegree + 1)];
    BSgensym(&rc, &q, diff, table);
    const double* e = table + q * (q + 1);
    // (q - d)! / q!, built by successive divisions.
    double f = 1.0, sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int d = 0; d <= q; ++d) {
        if (d > 0) f /= q - d + 1;
        const double c = f * e[d];
        for (int i = 0; i < 4; ++i)
            sum[i] += c * rows[d][i];
    }
    pole[0] = sum[0];
    pole[1] = sum[1];
    pole[2] = sum[2];
    if (w) *w = sum[3];
    return 0;
}

int32_t raise_degree(BScurve* cv, int16_t q, bool has_room) {
    if (!cv) return BSNULL;
    if (q > kMaxNewDegree) return BSINVORDER;
    const int32_t k = cv->order, n = cv->num_poles;
    if (k < 1) return BSINVORDER;
    const int16_t p = static_cast<int16_t>(k - 1);
    if (q == p) return 0;
    if (q < p || n < k) return BSINARG;
    if (!cv->poles || !cv->knots || (cv->rational && !cv->weights)) return BSNULL;
    const bool rational = cv->rational != 0;
    const int32_t nk = n + k;

    // The clamped old curve, in scratch: the caller's record is written only
    // once the raised curve is complete.
    WorkArray<double, 116> old_knots(nk);
    WorkArray<double, 300> old_poles(3 * static_cast<size_t>(n));
    WorkArray<double, 100> old_weights(rational ? n : 0);
    // Every distinct value gains q - p copies: never more than q - p + 1
    // times the old knot count.
    WorkArray<double, 256> tau(static_cast<size_t>(q - p + 1) * nk);
    if (!old_knots.ok() || !old_poles.ok() || !old_weights.ok() || !tau.ok()) return BSNOSTKMEMORY;
    BScurve old = *cv;
    old.num_knots = nk;
    old.knots = old_knots.data();
    old.poles = old_poles.data();
    old.weights = rational ? old_weights.data() : nullptr;
    old.num_boundaries = 0;
    old.boundaries = nullptr;
    copy_doubles(nk, cv->knots, old.knots);
    copy_doubles(3 * static_cast<int64_t>(n), cv->poles, old.poles);
    if (rational) copy_doubles(n, cv->weights, old.weights);

    int32_t rc = 0;
    if (!BScnvtomkt(&rc, &old)) return rc;
    double tol = 0.0;
    BScvkttol2(old.order, old.knots, old.num_poles, old.poles, old.weights, &tol, &rc);
    if (rc) return rc;
    copy_doubles(nk, old.knots, tau.data());
    int32_t m = 0;
    {
        TolGuard guard(&rc, BSTOLKNOT, tol);
        double* t = tau.data();
        if (guard.ok()) BSnewktr(p, n - 1, TRUE, q, &t, &m, &rc);
    }
    if (rc) return rc;

    WorkArray<double, 300> poles(3 * static_cast<size_t>(m + 1));
    WorkArray<double, 100> weights(rational ? m + 1 : 0);
    if (!poles.ok() || !weights.ok()) return BSNOSTKMEMORY;
    // The last pole is the clamped curve's own; pole 0 keeps only the weight
    // of its polar form.
    Derivatives at;
    for (int32_t j = 1; j <= m; ++j) {
        rc = polar_pole(old, tau.data(), j, q, at, &poles[3 * (j - 1)], rational ? &weights[j - 1] : nullptr);
        if (rc) return rc;
    }
    // The raised curve starts and ends exactly where the clamped one does.
    copy_doubles(3, old.poles, poles.data());
    copy_doubles(3, old.poles + 3 * (n - 1), &poles[3 * m]);
    if (rational) weights[m] = old.weights[n - 1];

    BScurve raised = old;
    raised.order = static_cast<int16_t>(q + 1);
    raised.num_poles = m + 1;
    raised.num_knots = raised.order + m + 1;
    raised.knots = tau.data();
    raised.poles = poles.data();
    raised.weights = rational ? weights.data() : nullptr;
    return commit(cv, raised, has_room);
}

} // namespace

extern "C" {

BSboolean BSgensym(int32_t* rc, const int16_t* n, const double* values, double* table) {
    *rc = 0;
    const int32_t size = *n, w = size + 1;
    for (int32_t i = 0; i <= size; ++i) {
        table[i * w] = 1.0;
        if (i < size) table[i * w + i + 1] = 0.0;
    }
    for (int32_t i = 1; i <= size; ++i)
        for (int32_t k = 1; k <= i; ++k)
            table[i * w + k] = table[(i - 1) * w + k] + values[i - 1] * table[(i - 1) * w + k - 1];
    return TRUE;
}

BSboolean BSupthedegr(int32_t* rc, BScurve* curve, const int16_t* new_degree, const int16_t* mode) {
    *rc = 0;
    RcLog log(rc, "BSupthedegr");
    *rc = raise_degree(curve, *new_degree, *mode != 0);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSupthe_deg(int32_t* rc, BScurve* curve, const int16_t* new_degree) {
    *rc = 0;
    RcLog log(rc, "BSupthe_deg");
    const int16_t mode = 0;
    return BSupthedegr(rc, curve, new_degree, &mode);
}

} // extern "C"
