// Knot tolerances of curves and surfaces from their knot ranges and control
// polygon lengths.
#include "splinemath/bs_knots.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "core/detail.h"

#include <cmath>
#include <cstdint>

using namespace splinemath::detail;

namespace {

// Lowers tol to a tenth of each active span shorter than it (spans below
// zero_tol are empty and do not count).
double lower_to_short_spans(double tol, int32_t k, int32_t n, const double* t) {
    const double zt = BSparameters[BSTOLZERO];
    // Each span is compared with the value already lowered by the spans before it. With tol 1 and
    // spans 0.5 and 0.04, the first gives 0.05 and the second, still shorter, gives 0.004; a last
    // span of 0.06 would change nothing.
    for (int32_t s = k - 1; s < n; ++s) {
        const double d = std::fabs(t[s + 1] - t[s]);
        if (d < tol && d > zt) tol = 0.1 * d;
    }
    return tol;
}

// Control polygon lengths of the first, middle and last rows (u) and columns
// (v) of a pole net, the largest of each.
int32_t net_lengths(int32_t nu, int32_t nv, const double* poles, const double* weights, double* ulen,
                    double* vlen) {
    *ulen = *vlen = 0.0;
    int32_t rc = 0;
    // With few rows some indices coincide (nv = 2 gives 0, 1, 1). Measuring a row twice does no
    // harm, because only the largest length is kept.
    const int32_t rows[3] = {0, nv / 2, nv - 1};
    for (int32_t j : rows) {
        double len = 0.0;
        const int64_t at = static_cast<int64_t>(j) * nu;
        BScumdist(&rc, &nu, poles + 3 * at, weights ? weights + at : nullptr, &len);
        if (rc) return rc;
        if (len > *ulen) *ulen = len;
    }
    // A row lies contiguously in the net and is measured in place, but neighbours in a column are
    // nu points apart, so each column is gathered here first. With nu = 4, row 2 of column 1 is
    // point 9, its coordinates at doubles 27 to 29.
    WorkArray<double, 300> col(3 * static_cast<std::size_t>(nv));
    WorkArray<double, 100> colw(weights ? static_cast<std::size_t>(nv) : 0);
    if (!col.ok() || !colw.ok()) return BSNOSTKMEMORY;
    const int32_t cols[3] = {0, nu / 2, nu - 1};
    for (int32_t i : cols) {
        for (int32_t j = 0; j < nv; ++j) {
            const int64_t at = static_cast<int64_t>(j) * nu + i;
            for (int c = 0; c < 3; ++c)
                col[3 * j + c] = poles[3 * at + c];
            if (weights) colw[j] = weights[at];
        }
        double len = 0.0;
        BScumdist(&rc, &nv, col.data(), weights ? colw.data() : nullptr, &len);
        if (rc) return rc;
        if (len > *vlen) *vlen = len;
    }
    return 0;
}

} // namespace

extern "C" {

// Turns a tolerance in space into one in the parameter by scaling it with active range over
// polygon length: a length of 20 over a range of 2 gives a tenth of the basis tolerance. On
// failure tol is left unwritten.
void BScvkttol2(int16_t order, const double* knots, int32_t num_poles, const double* poles,
                const double* weights, double* tol, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvkttol2");
    double len = 0.0;
    if (!BScumdist(rc, &num_poles, poles, weights, &len) || *rc) return;
    // Lengths below 1 count as 1, which keeps the division defined when all poles coincide and
    // stops a tiny curve from getting a tolerance larger than the basis tolerance times its range.
    if (len < 1.0) len = 1.0;
    const double t0 = BSparameters[BSTOLBASIS] / len * (knots[num_poles] - knots[order - 1]);
    *tol = lower_to_short_spans(t0, order, num_poles, knots);
}

void BSsfpldstuv(int32_t u_num_poles, int32_t v_num_poles, const double* poles, const double* weights,
                 double* u_len, double* v_len, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfpldstuv");
    *rc = net_lengths(u_num_poles, v_num_poles, poles, weights, u_len, v_len);
}

BSboolean BSsfplsdist(int32_t* rc, const int32_t* u_num_poles, const int32_t* v_num_poles,
                      const double* poles, const double* weights, double* length) {
    *rc = 0;
    RcLog log(rc, "BSsfplsdist");
    double ul = 0.0, vl = 0.0;
    BSsfpldstuv(*u_num_poles, *v_num_poles, poles, weights, &ul, &vl, rc);
    if (*rc) return FALSE;
    *length = ul > vl ? ul : vl;
    return TRUE;
}

void BSsfkttol2(int16_t u_order, int16_t v_order, const double* u_knots, const double* v_knots,
                int32_t u_num_poles, int32_t v_num_poles, const double* poles, const double* weights,
                double* tol, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfkttol2");
    double len = 0.0;
    if (!BSsfplsdist(rc, &u_num_poles, &v_num_poles, poles, weights, &len)) return;
    if (len < 1.0) len = 1.0;
    // One tolerance serves both directions, so it is scaled by the mean of the two active ranges:
    // 1 in u and 3 in v give 2.
    const double range =
        0.5 * ((v_knots[v_num_poles] - v_knots[v_order - 1]) + (u_knots[u_num_poles] - u_knots[u_order - 1]));
    double t0 = BSparameters[BSTOLDIST] / len * range;
    // The u result is the starting value for v, so the final tolerance respects the short spans of
    // both directions.
    t0 = lower_to_short_spans(t0, u_order, u_num_poles, u_knots);
    *tol = lower_to_short_spans(t0, v_order, v_num_poles, v_knots);
}

} // extern "C"
