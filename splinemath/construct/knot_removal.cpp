// Approximate removal of interior knots: the local removal system.
#include "splinemath/bs_linsys.h"

#include "construct/removal_detail.h"
#include "core/detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace splinemath::detail {

void knot_run(const double* knots, int32_t r, double tol, int32_t lo, int32_t hi, int32_t* first,
              int32_t* last) {
    const double u = knots[r];
    int32_t f = r, l = r;
    while (f > lo && std::fabs(knots[f - 1] - u) < tol)
        --f;
    while (l < hi && std::fabs(knots[l + 1] - u) < tol)
        ++l;
    *first = f;
    *last = l;
}

int32_t remove_knot_copy(const BScurve* in, int32_t r, int32_t s, double* vec, BScurve* out) {
    const int32_t k = in->order, n = in->num_poles;
    const double* t = in->knots;
    const bool rat = in->rational && in->weights;
    const int32_t m = k - s + 2, d = rat ? 4 : 3, first = r - k;
    // m is at most 17 rows (s >= 1, order <= 16).
    double alpha[17], beta[17], gamma[17], R[17 * 4];
    const double u = t[r];
    alpha[0] = 1.0;
    for (int32_t i = 1; i <= k - s; ++i) {
        const int32_t j = r - k + i;
        alpha[i] = (u - t[j]) / (t[j + k] - t[j]);
    }
    alpha[m - 1] = 0.0;
    for (int32_t i = 0; i < k - s; ++i)
        beta[i] = 1.0 - alpha[i + 1];
    beta[k - s] = 1.0;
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
    if (out != in) {
        std::memmove(out->poles, in->poles, sizeof(double) * 3 * static_cast<std::size_t>(first));
        if (rat) std::memmove(out->weights, in->weights, sizeof(double) * static_cast<std::size_t>(first));
        std::memmove(out->knots, in->knots, sizeof(double) * static_cast<std::size_t>(r));
    }
    std::memmove(out->poles + 3 * (r - s + 1), in->poles + 3 * (r - s + 2), sizeof(double) * 3 * tail);
    if (rat) std::memmove(out->weights + (r - s + 1), in->weights + (r - s + 2), sizeof(double) * tail);
    std::memmove(out->knots + r, in->knots + r + 1,
                 sizeof(double) * static_cast<std::size_t>(in->num_knots - r - 1));
    for (int32_t i = 0; i < m - 1; ++i) {
        const double* x = R + d * i;
        for (int c = 0; c < 3; ++c)
            out->poles[3 * (first + i) + c] = rat ? x[c] + x[3] * c0[c] : x[c];
        if (rat) out->weights[first + i] = x[3];
    }
    out->num_poles = n - 1;
    out->num_knots = in->num_knots - 1;
    return 0;
}

} // namespace splinemath::detail
