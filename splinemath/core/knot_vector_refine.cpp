// A curve written on a refined knot vector (Oslo algorithm), and the curve
// with every interior knot raised to multiplicity order - 1.
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/knot_checks.h"

#include <cstdint>
#include <cstring>

using namespace splinemath::detail;

namespace {

constexpr int kMaxRefineOrder = 16;

// New pole j of the refinement is the blossom of the old curve at
// tau[j + 1] .. tau[j + p], taken on an old span mu that meets the support
// of the new B-spline j: t[mu] <= tau[j] < t[mu + 1], knots closer than
// zero_tol counting as equal. mu stays inside the active spans, so a new
// B-spline that lies wholly outside the active range (only possible on an
// unclamped vector) takes the blossom of the nearest active span.
int32_t refine(const BScurve* in, int32_t num_poles, const double* tau, BScurve* out) {
    const int32_t k = in->order, p = k - 1, n = in->num_poles;
    const double* t = in->knots;
    const double* P = in->poles;
    const double* W = in->rational ? in->weights : nullptr;
    const int dim = W ? 4 : 3;
    const double ztol = BSparameters[BSTOLZERO];
    int32_t mu = p;
    for (int32_t j = 0; j < num_poles; ++j) {
        while (mu < n - 1 && t[mu + 1] <= tau[j] + ztol)
            ++mu;
        double c[kMaxRefineOrder][4];
        for (int32_t i = 0; i <= p; ++i) {
            const int32_t idx = mu - p + i;
            c[i][0] = P[3 * idx], c[i][1] = P[3 * idx + 1], c[i][2] = P[3 * idx + 2];
            c[i][3] = W ? W[idx] : 0.0;
        }
        for (int32_t l = 1; l <= p; ++l) {
            const double x = tau[j + l];
            for (int32_t i = p; i >= l; --i) {
                const int32_t idx = mu - p + i;
                const double den = t[idx + p + 1 - l] - t[idx];
                const double a = den > 0.0 ? (x - t[idx]) / den : 0.0;
                for (int d = 0; d < dim; ++d)
                    c[i][d] = a * c[i][d] + (1.0 - a) * c[i - 1][d];
            }
        }
        out->poles[3 * j] = c[p][0], out->poles[3 * j + 1] = c[p][1], out->poles[3 * j + 2] = c[p][2];
        if (W) out->weights[j] = c[p][3];
    }
    return 0;
}

int32_t add_knots(const BScurve* in, int32_t num_poles, const double* tau, BScurve* out) {
    if (!tau || !out || !out->poles || !out->knots) return BSNULL;
    if (const int32_t c = check_curve_record(in); c != 0) return c;
    if (in->order > kMaxRefineOrder) return BSINVORDER;
    if (in->rational && !out->weights) return BSNULL;
    if (num_poles < in->order) return BSINARG;
    refine(in, num_poles, tau, out);
    const int32_t nk = num_poles + in->order;
    BSblkmv(static_cast<int32_t>(sizeof(double) * nk), tau, out->knots);
    out->order = in->order;
    out->num_poles = num_poles;
    out->num_knots = nk;
    out->periodic = in->periodic;
    out->non_uniform = in->non_uniform;
    out->rational = in->rational;
    out->planar = in->planar;
    out->phy_closed = in->phy_closed;
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    return 0;
}

// Interior runs of knots within tol of their predecessor, from t[k] to
// t[n - 1]; calls f(first index, run length) for each.
template <class F> void for_each_run(const double* t, int32_t k, int32_t n, double tol, F&& f) {
    for (int32_t i = k; i < n;) {
        int32_t j = i + 1;
        while (j < n && t[j] - t[j - 1] <= tol)
            ++j;
        f(i, j - i);
        i = j;
    }
}

int32_t raise_interior(BScurve* in, BScurve* out) {
    if (!out) return BSNULL;
    if (const int32_t c = check_curve_record(in); c != 0) return c;
    double tol = 0.0;
    int32_t rc = curve_knot_tol(in, &tol);
    if (rc != 0) return rc;
    const int32_t k = in->order, n = in->num_poles, fill = k - 1;
    const double* t = in->knots;
    // Sized from the runs themselves: a run already longer than order - 1
    // (a knot of multiplicity order) keeps its length.
    int64_t count = 2 * int64_t{k};
    for_each_run(t, k, n, tol, [&](int32_t, int32_t len) { count += len > fill ? len : fill; });
    if (count > INT32_MAX) return BSNOSTKMEMORY;
    WorkArray<double, 120> tau(static_cast<std::size_t>(count));
    if (!tau.ok()) return BSNOSTKMEMORY;
    int32_t w = 0;
    for (int32_t i = 0; i < k; ++i)
        tau[w++] = t[i];
    for_each_run(t, k, n, tol, [&](int32_t first, int32_t len) {
        for (int32_t c = 0; c < (len > fill ? len : fill); ++c)
            tau[w++] = t[first];
    });
    for (int32_t i = n; i < n + k; ++i)
        tau[w++] = t[i];
    const int32_t new_poles = w - k;
    if (new_poles > n) {
        BSadd_kts(in, new_poles, tau.data(), out, &rc);
    } else {
        BScv_copy(&rc, in, out);
    }
    return rc;
}

} // namespace

void BSadd_kts(const BScurve* in, int32_t num_poles, const double* knots, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSadd_kts");
    *rc = add_knots(in, num_poles, knots, out);
}

void BScvincktm(BScurve* in, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvincktm");
    *rc = raise_interior(in, out);
}
