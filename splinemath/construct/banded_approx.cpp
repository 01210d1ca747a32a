// Least-squares approximation of compatible curves on a coarser knot
// vector: the knot-refined new poles come closest to the given ones, the
// end poles (and optionally the poles next to them) held.
#include "splinemath/bs_approx.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linsys.h"

#include "construct/approx_detail.h"
#include "core/detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using splinemath::detail::RcLog;
using splinemath::detail::WorkArray;

namespace splinemath::detail {

namespace {

// The span of tau (m poles) that holds x, searched from span j on: the first
// s >= j with tau[s] <= x < tau[s + 1]; -1 when none up to m - 1.
int32_t span_from(const double* tau, int32_t m, double x, int32_t j) {
    for (int32_t s = j; s <= m - 1; ++s)
        if (tau[s] <= x && x < tau[s + 1]) return s;
    return -1;
}

// The k discrete B-spline values of the new basis mu - k + 1 .. mu at fine
// pole i: the blossoms at t[i + 1] .. t[i + k - 1].
void discrete_row(int32_t k, const double* tau, const double* t, int32_t i, int32_t mu, double* b) {
    b[0] = 1.0;
    for (int32_t l = 1; l < k; ++l) {
        const double x = t[i + l];
        // b holds the order-l values of p = mu - l + 1 .. mu; the order-(l + 1)
        // values of p = mu - l .. mu follow.
        double next[16];
        for (int32_t r = 0; r <= l; ++r) {
            const int32_t p = mu - l + r;
            double v = 0.0;
            if (r >= 1) {
                const double den = tau[p + l] - tau[p];
                if (den > 0.0) v += (x - tau[p]) / den * b[r - 1];
            }
            if (r < l) {
                const double den = tau[p + l + 1] - tau[p + 1];
                if (den > 0.0) v += (tau[p + l + 1] - x) / den * b[r];
            }
            next[r] = v;
        }
        std::memcpy(b, next, sizeof(double) * static_cast<std::size_t>(l + 1));
    }
}

} // namespace

void BSbrapprxm(int16_t order, int32_t M, const double* tau, int32_t N, const double* t, double* matrix,
                int32_t* rc) {
    *rc = 0;
    const int32_t k = order;
    int32_t mu = k - 1;
    for (int32_t i = 0; i < N; ++i) {
        const int32_t s = span_from(tau, M, t[i], mu);
        if (s >= 0) mu = s;
        discrete_row(k, tau, t, i, mu, matrix + static_cast<std::ptrdiff_t>(i) * k);
    }
}

} // namespace splinemath::detail

namespace {

using splinemath::detail::BSbrapprxm;

constexpr std::size_t kLocalMatrix = 5000;

// One call of either routine after the entry checks.
struct Approx {
    int32_t n, M, N, k, d;
    const double* tau;
    bool sflag, eflag;
    BScurve** curves;
    BScurve** results;
};

// The held (fixed) new pole j of curve c in homogeneous coordinates.
void fixed_pole(const Approx& a, int32_t c, int32_t j, double* q) {
    const BScurve* in = a.curves[c];
    const BScurve* out = a.results[c];
    const BScurve* src = in;
    int32_t idx = 0;
    if (j == 0) {
        idx = 0;
    } else if (j == a.M - 1) {
        idx = a.N - 1;
    } else {
        src = out;
        idx = j;
    }
    for (int d = 0; d < 3; ++d)
        q[d] = src->poles[3 * idx + d];
    if (a.d == 4) q[3] = src->weights[idx];
}

// Writes every result: header, new knots, end poles from the input, the
// held poles kept, free poles j = L .. M - E - 1 from sol (row j - L, column
// c d + coordinate; null: none).
void write_results(const Approx& a, int32_t L, int32_t E, const double* sol, int32_t nrhs) {
    for (int32_t c = 0; c < a.n; ++c) {
        const BScurve* in = a.curves[c];
        BScurve* out = a.results[c];
        if (sol)
            for (int32_t j = L; j < a.M - E; ++j)
                for (int32_t d = 0; d < a.d; ++d) {
                    const double v = sol[static_cast<std::ptrdiff_t>(j - L) * nrhs + c * a.d + d];
                    if (d < 3)
                        out->poles[3 * j + d] = v;
                    else
                        out->weights[j] = v;
                }
        for (int d = 0; d < 3; ++d) {
            out->poles[d] = in->poles[d];
            out->poles[3 * (a.M - 1) + d] = in->poles[3 * (a.N - 1) + d];
        }
        if (a.d == 4) {
            out->weights[0] = in->weights[0];
            out->weights[a.M - 1] = in->weights[a.N - 1];
        } else {
            out->weights = nullptr;
        }
        std::memmove(out->knots, a.tau, sizeof(double) * static_cast<std::size_t>(a.M + a.k));
        out->order = static_cast<int16_t>(a.k);
        out->num_poles = a.M;
        out->num_knots = a.M + a.k;
        out->non_uniform = TRUE;
        out->rational = in->rational;
        out->periodic = in->periodic;
        out->planar = in->planar;
        out->phy_closed = in->phy_closed;
        out->num_boundaries = 0;
        out->boundaries = nullptr;
    }
}

// Entry checks shared by both routines; 0 when the call can go on.
int32_t check(int32_t n, BScurve** curves, int32_t M, const double* tau, BScurve** results) {
    if (n < 1) return BSINARG;
    if (!curves || !tau || !results) return BSNULL;
    for (int32_t c = 0; c < n; ++c) {
        const BScurve* in = curves[c];
        const BScurve* out = results[c];
        if (!in || !out || !in->poles || !in->knots || !out->poles || !out->knots) return BSNULL;
        if (in->rational && !out->weights) return BSNULL;
    }
    const BScurve* first = curves[0];
    if (first->order < 2 || first->order > 16) return BSINVORDER;
    const int32_t k = first->order, N = first->num_poles;
    if (N < k || M < k || M > N) return BSINARG;
    // One set of sizes and one rational flag for all: each is read with the
    // first curve's.
    for (int32_t c = 0; c < n; ++c) {
        const BScurve* in = curves[c];
        if (in->order != k || in->num_poles != N || (in->rational != 0) != (first->rational != 0) ||
            (in->rational && !in->weights))
            return BSINARG;
    }
    for (int32_t j = 0; j + 1 < M + k; ++j)
        if (!(tau[j] <= tau[j + 1])) return BSINARG;
    for (int32_t j = 0; j < M; ++j)
        if (!(tau[j + k] > tau[j])) return BSINARG;
    return 0;
}

void approximate(int32_t n, BScurve** curves, int32_t M, const double* tau, int16_t sflag, int16_t eflag,
                 BScurve** results, bool banded, int32_t* rc) {
    using namespace splinemath::detail;
    if ((*rc = check(n, curves, M, tau, results)) != 0) return;
    for (int32_t c = 0; c < n; ++c)
        if (!curves[c]->rational) curves[c]->weights = nullptr;
    const BScurve* first = curves[0];
    const int32_t k = first->order, N = first->num_poles;
    if (banded && M < k + 4) {
        BSr_approxs(n, curves, M, const_cast<double*>(tau), sflag, eflag, results, rc);
        return;
    }
    if (M == N) {
        for (int32_t c = 0; c < n && *rc == 0; ++c)
            BScv_copy(rc, curves[c], results[c]);
        return;
    }
    Approx a{n, M, N, k, first->rational ? 4 : 3, tau, sflag != 0, eflag != 0, curves, results};
    const int32_t L = sflag ? 2 : 1, E = eflag ? 2 : 1;
    if (M <= L + E) {
        write_results(a, L, E, nullptr, 0);
        return;
    }
    const int32_t F = M - L - E;          // free poles
    const int32_t nb = std::min(k, F);    // band width
    const int32_t r0 = L, r1 = N - 1 - E; // rows used
    const int32_t rows = r1 - r0 + 1;
    const int32_t nrhs = a.d * n;
    const double* t = first->knots;
    // The matrix of every fine pole (band rows, or full rows for the small
    // systems).
    const std::size_t width = banded ? static_cast<std::size_t>(k) : static_cast<std::size_t>(M);
    WorkArray<double, kLocalMatrix> A(static_cast<std::size_t>(N) * width);
    WorkArray<double, 100> w(static_cast<std::size_t>(N));
    WorkArray<double, 50> v(static_cast<std::size_t>(M));
    WorkArray<int32_t, 100> span(static_cast<std::size_t>(N)), block_rows(static_cast<std::size_t>(N)),
        block_col(static_cast<std::size_t>(N));
    WorkArray<double, kLocalMatrix> G(static_cast<std::size_t>(std::max(rows, 1)) *
                                      static_cast<std::size_t>(nb));
    // One right-hand side of a.d coordinates per curve for every row.
    WorkArray<double, kLocalMatrix> R(static_cast<std::size_t>(std::max(rows, 1)) *
                                      static_cast<std::size_t>(nrhs));
    if (!A.ok() || !w.ok() || !v.ok() || !span.ok() || !block_rows.ok() || !block_col.ok() || !G.ok() ||
        !R.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    if (banded) {
        BSbrapprxm(first->order, M, tau, N, t, A.data(), rc);
    } else {
        BSinsrt_mat(first->order, M, const_cast<double*>(tau), N, const_cast<double*>(first->knots), A.data(),
                    rc);
    }
    if (*rc) return;
    // Row i belongs to the span of tau that holds t[i] (row 0 to the first);
    // a knot that no span holds ends the rows in blocks. The spans are those
    // of the band rows: new knots taken from the fine ones leave no span
    // shorter than the fine curve's knot tolerance (BScvkttol2 lowers it
    // below every short knot interval), so no span needs to be skipped.
    span[0] = k - 1;
    int32_t last_row = N - 1;
    for (int32_t i = 1; i < N; ++i) {
        const int32_t s = span_from(tau, M, t[i], span[static_cast<std::size_t>(i - 1)]);
        if (s < 0) {
            last_row = i - 1;
            break;
        }
        span[static_cast<std::size_t>(i)] = s;
    }
    const int32_t used_end = std::min(r1, last_row);
    const int32_t used = used_end - r0 + 1;
    for (int32_t i = 0; i < N; ++i)
        w[static_cast<std::size_t>(i)] = std::sqrt((t[i + k] - t[i]) / k);
    for (int32_t j = 0; j < M; ++j)
        v[static_cast<std::size_t>(j)] = 1.0 / std::sqrt((tau[j + k] - tau[j]) / k);
    // Held poles, homogeneous, per curve.
    WorkArray<double, 400> held(static_cast<std::size_t>(4 * n * 4));
    if (!held.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    const int32_t fixed_cols[4] = {0, 1, M - 2, M - 1};
    const bool is_fixed[4] = {true, sflag != 0, eflag != 0, true};
    for (int32_t c = 0; c < n; ++c)
        for (int f = 0; f < 4; ++f)
            if (is_fixed[f]) fixed_pole(a, c, fixed_cols[f], held.data() + 16 * c + 4 * f);
    int32_t nblocks = 0;
    for (int32_t r = 0; r < used; ++r) {
        const int32_t i = r0 + r;
        const int32_t mu = span[static_cast<std::size_t>(i)];
        const int32_t s = mu - k + 1; // first column of the row's coefficients
        const int32_t ns = std::max(0, std::min(s, M - E - nb) - L);
        if (nblocks == 0 || block_col[static_cast<std::size_t>(nblocks - 1)] != ns) {
            block_col[static_cast<std::size_t>(nblocks)] = ns;
            block_rows[static_cast<std::size_t>(nblocks)] = 0;
            ++nblocks;
        }
        ++block_rows[static_cast<std::size_t>(nblocks - 1)];
        // The coefficient of new pole j in row i.
        auto coef = [&](int32_t j) -> double {
            if (!banded) return A[static_cast<std::size_t>(i) * width + static_cast<std::size_t>(j)];
            return j >= s && j < s + k
                       ? A[static_cast<std::size_t>(i) * width + static_cast<std::size_t>(j - s)]
                       : 0.0;
        };
        const double wi = w[static_cast<std::size_t>(i)];
        double* g = G.data() + static_cast<std::ptrdiff_t>(r) * nb;
        for (int32_t b = 0; b < nb; ++b) {
            const int32_t j = ns + L + b;
            g[b] = j < M - E ? wi * coef(j) * v[static_cast<std::size_t>(j)] : 0.0;
        }
        double* rhs = R.data() + static_cast<std::ptrdiff_t>(r) * nrhs;
        for (int32_t c = 0; c < n; ++c) {
            const BScurve* in = curves[c];
            double p[4];
            for (int d = 0; d < 3; ++d)
                p[d] = in->poles[3 * i + d];
            if (a.d == 4) p[3] = in->weights[i];
            for (int f = 0; f < 4; ++f) {
                if (!is_fixed[f]) continue;
                const double alpha = coef(fixed_cols[f]);
                if (alpha == 0.0) continue;
                const double* q = held.data() + 16 * c + 4 * f;
                for (int d = 0; d < a.d; ++d)
                    p[d] -= alpha * q[d];
            }
            for (int d = 0; d < a.d; ++d)
                rhs[c * a.d + d] = wi * p[d];
        }
    }
    if (used < 1) {
        *rc = BSINARG;
        return;
    }
    BSbndhshold(G.data(), nblocks, block_rows.data(), nb, block_col.data(), nrhs, R.data(), rc);
    if (*rc) return;
    for (int32_t j = 0; j < F; ++j)
        for (int32_t c = 0; c < nrhs; ++c)
            R[static_cast<std::size_t>(j) * static_cast<std::size_t>(nrhs) + static_cast<std::size_t>(c)] *=
                v[static_cast<std::size_t>(j + L)];
    write_results(a, L, E, R.data(), nrhs);
}

} // namespace

extern "C" {

void BSbrapproxs(int32_t n, BScurve** curves, int32_t M, double* new_knots, int16_t start_flag,
                 int16_t end_flag, BScurve** results, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSbrapproxs");
    approximate(n, curves, M, new_knots, start_flag, end_flag, results, true, rc);
}

void BSr_approxs(int32_t n, BScurve** curves, int32_t M, double* new_knots, int16_t start_flag,
                 int16_t end_flag, BScurve** results, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSr_approxs");
    approximate(n, curves, M, new_knots, start_flag, end_flag, results, false, rc);
}

} // extern "C"
