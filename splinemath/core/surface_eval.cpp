// Surface evaluation at one parameter pair: the fixed-order kernels for up to
// two derivatives, the general-order engine with one-sided values at knots,
// and the dispatcher.
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/eval.h"
#include "core/surface_eval.h"

#include <cstdint>

using namespace splinemath::detail;

namespace {

const char* const kKernelName[3] = {"BSsfeval0", "BSsfeval1", "BSsfeval2"};
const char* const kBasisName[3] = {"BSmansf0", "BSmansf1", "BSmansf2"};

// Homogeneous sums of the n = D layout: slot (D + 1) * j + i is A(i, j), with
// the weight sum in the fourth coordinate.
template <int D> using Sums = double[(D + 1) * (D + 1)][4];

template <int D, bool RAT> inline void finish(const Sums<D>& h, double* out);

// Contraction of the ku x kv poles starting at P (row stride nu poles) with
// the basis values Nu[i] / Nv[j] (derivative order i, j): first the row sums
// of every pole row of the v-span, then the sums over the rows. KU, KV > 0
// fix the orders at compile time.
template <int KU, int KV, int D, bool RAT>
inline void contract(int ku_r, int kv_r, const double* P, const double* W, int32_t nu,
                     const double* const* Nu, const double* const* Nv, double* out) {
    constexpr int C = RAT ? 4 : 3;
    const int ku = KU > 0 ? KU : ku_r;
    const int kv = KV > 0 ? KV : kv_r;
    if constexpr (D == 2) {
        // Lanes hold the u-derivative orders 0 to 2: the same products and
        // sums in the same order as slot by slot, a third of the
        // instructions. Lanes past 2 - dv are formed and dropped.
        constexpr int CAP = KU > 0 ? KU : kMaxOrder;
        v4d bu[CAP];
        SPLINEMATH_UNROLL
        for (int i = 0; i < ku; ++i)
            bu[i] = v4d{Nu[0][i], Nu[1][i], Nu[2][i], 0.0};
        v4d hv[3][C] = {};
        SPLINEMATH_UNROLL
        for (int j = 0; j < kv; ++j) {
            const double* row = P + 3 * static_cast<long>(nu) * j;
            const double* wrow = RAT ? W + static_cast<long>(nu) * j : nullptr;
            v4d r[C] = {};
            SPLINEMATH_UNROLL
            for (int i = 0; i < ku; ++i) {
                SPLINEMATH_UNROLL
                for (int c = 0; c < 3; ++c)
                    r[c] += bu[i] * row[3 * i + c];
                if constexpr (RAT) r[3] += bu[i] * wrow[i];
            }
            SPLINEMATH_UNROLL
            for (int dv = 0; dv <= 2; ++dv) {
                const double b = Nv[dv][j];
                SPLINEMATH_UNROLL
                for (int c = 0; c < C; ++c)
                    hv[dv][c] += b * r[c];
            }
        }
        Sums<2> h;
        SPLINEMATH_UNROLL
        for (int dv = 0; dv <= 2; ++dv)
            SPLINEMATH_UNROLL
        for (int du = 0; du + dv <= 2; ++du)
            SPLINEMATH_UNROLL
        for (int c = 0; c < C; ++c)
            h[3 * dv + du][c] = hv[dv][c][du];
        finish<2, RAT>(h, out);
        return;
    }
    // Local sums cleared slot by slot, so that they live in registers.
    Sums<D> h;
    SPLINEMATH_UNROLL
    for (int k = 0; k < (D + 1) * (D + 1); ++k)
        SPLINEMATH_UNROLL
    for (int c = 0; c < 4; ++c)
        h[k][c] = 0.0;
    SPLINEMATH_UNROLL
    for (int j = 0; j < kv; ++j) {
        const double* row = P + 3 * static_cast<long>(nu) * j;
        const double* wrow = RAT ? W + static_cast<long>(nu) * j : nullptr;
        double r[D + 1][C] = {};
        SPLINEMATH_UNROLL
        for (int i = 0; i < ku; ++i) {
            double q[C];
            q[0] = row[3 * i];
            q[1] = row[3 * i + 1];
            q[2] = row[3 * i + 2];
            if constexpr (RAT) q[3] = wrow[i];
            SPLINEMATH_UNROLL
            for (int du = 0; du <= D; ++du) {
                const double b = Nu[du][i];
                SPLINEMATH_UNROLL
                for (int c = 0; c < C; ++c)
                    r[du][c] += b * q[c];
            }
        }
        SPLINEMATH_UNROLL
        for (int dv = 0; dv <= D; ++dv) {
            const double b = Nv[dv][j];
            SPLINEMATH_UNROLL
            for (int du = 0; du + dv <= D; ++du)
                SPLINEMATH_UNROLL
            for (int c = 0; c < C; ++c)
                h[(D + 1) * dv + du][c] += b * r[du][c];
        }
    }
    finish<D, RAT>(h, out);
}

// Cartesian derivatives of the n = D layout from homogeneous sums (the
// quotient rule for the rational case), written to out.
template <int D, bool RAT> inline void finish(const Sums<D>& h, double* out) {
    constexpr int L = D + 1;
    if constexpr (!RAT) {
        for (int j = 0; j <= D; ++j)
            for (int i = 0; i + j <= D; ++i)
                for (int c = 0; c < 3; ++c)
                    out[3 * (L * j + i) + c] = h[L * j + i][c];
        return;
    } else {
        const double iw = 1.0 / h[0][3];
        double S[3];
        for (int c = 0; c < 3; ++c)
            out[c] = S[c] = h[0][c] * iw;
        if constexpr (D >= 1) {
            const double wu = h[1][3], wv = h[L][3];
            double Su[3], Sv[3];
            for (int c = 0; c < 3; ++c) {
                out[3 + c] = Su[c] = (h[1][c] - wu * S[c]) * iw;
                out[3 * L + c] = Sv[c] = (h[L][c] - wv * S[c]) * iw;
            }
            if constexpr (D == 2) {
                const double wuu = h[2][3], wuv = h[L + 1][3], wvv = h[2 * L][3];
                for (int c = 0; c < 3; ++c) {
                    out[6 + c] = (h[2][c] - 2.0 * wu * Su[c] - wuu * S[c]) * iw;
                    out[3 * (L + 1) + c] = (h[L + 1][c] - wu * Sv[c] - wv * Su[c] - wuv * S[c]) * iw;
                    out[3 * 2 * L + c] = (h[2 * L][c] - 2.0 * wv * Sv[c] - wvv * S[c]) * iw;
                }
            }
        }
    }
}

// Basis values (and D derivatives) of one direction of order K (the
// run-time k when K is 0). Order 2 with D = 2 has no second derivative: the
// BSmansf1 basis with a zero second row.
template <int D, int K>
inline int32_t direction_basis(int k, const double* t, int32_t s, double x,
                               double (*N)[K > 0 ? K : kMaxPointOrder]) {
    const double zt = zero_tol();
    if constexpr (K == 0) {
        return with_order(k, [&](auto KK) {
            constexpr int k2 = decltype(KK)::value;
            if constexpr (D == 0)
                return basis<k2, 0>(k, t, s, x, zt * zt, N[0], nullptr, nullptr);
            else if constexpr (D == 1)
                return basis<k2, 1>(k, t, s, x, zt, N[0], N[1], nullptr);
            else if (k == 2)
                return N[2][0] = N[2][1] = 0.0, basis<2, 1>(k, t, s, x, zt, N[0], N[1], nullptr);
            else
                return basis<k2, 2>(k, t, s, x, zt, N[0], N[1], N[2]);
        });
    } else if constexpr (D == 0) {
        return basis<K, 0>(k, t, s, x, zt * zt, N[0], nullptr, nullptr);
    } else if constexpr (D == 1 || K == 2) {
        if constexpr (D == 2) N[2][0] = N[2][1] = 0.0;
        return basis<K, 1>(k, t, s, x, zt, N[0], N[1], nullptr);
    } else {
        return basis<K, 2>(k, t, s, x, zt, N[0], N[1], N[2]);
    }
}

// Both bases and the contraction for orders ku = kv = K (K > 0), or any
// orders (K = 0).
template <int D, int K>
inline int32_t kernel_body(const BSsurface* sf, double u, double v, int32_t su, int32_t sv, double* out,
                           const char** inner) {
    constexpr int CAP = K > 0 ? K : kMaxPointOrder;
    const int ku = sf->u_order, kv = sf->v_order;
    double bu[D + 1][CAP], bv[D + 1][CAP];
    if (int32_t r = direction_basis<D, K>(ku, sf->u_knots, su, u, bu); r != 0) {
        *inner = kBasisName[D == 2 && ku == 2 ? 1 : D];
        return r;
    }
    if (int32_t r = direction_basis<D, K>(kv, sf->v_knots, sv, v, bv); r != 0) {
        *inner = kBasisName[D == 2 && kv == 2 ? 1 : D];
        return r;
    }
    const double* Nu[D + 1];
    const double* Nv[D + 1];
    for (int d = 0; d <= D; ++d)
        Nu[d] = bu[d], Nv[d] = bv[d];
    const int32_t nu = sf->u_num_poles;
    const long first = static_cast<long>(su - (ku - 1)) + static_cast<long>(sv - (kv - 1)) * nu;
    const double* P = sf->poles + 3 * first;
    if (sf->rational)
        contract<K, K, D, true>(ku, kv, P, sf->weights + first, nu, Nu, Nv, out);
    else
        contract<K, K, D, false>(ku, kv, P, nullptr, nu, Nu, Nv, out);
    return 0;
}

// The hot entry of equal orders: flattened into one function (built once
// more for AVX), so that the divisions of the two directions overlap.
template <int D, int K>
SPLINEMATH_HOT int32_t hot_kernel(const BSsurface* sf, double u, double v, int32_t su, int32_t sv,
                                  double* out, const char** inner) {
    SPLINEMATH_HOT_RETURN(kernel_body<D, K>(sf, u, v, su, sv, out, inner));
}

const char kFindSpan[] = "BSfindspn";

// The fixed-order kernel for D derivatives at the spans given, or, with
// search, at the spans of (u, v) as BSfindspn finds them (no search in a
// direction with a single span). On a failure of an inner routine *inner
// names it.
template <int D>
inline int32_t span_kernel(const BSsurface* sf, double u, double v, int32_t su, int32_t sv, bool search,
                           double* out, const char** inner) {
    if (int32_t r = check_surface(sf, D == 0 ? kMaxPointOrder : kMaxOrder)) return r;
    const int ku = sf->u_order, kv = sf->v_order;
    if (search) {
        const int32_t nu = sf->u_num_poles, nv = sf->v_num_poles;
        int32_t r = 0;
        if (nu == ku)
            su = ku - 1;
        else
            r = find_span(ku, nu, sf->u_knots, u, &su);
        if (r == 0) {
            if (nv == kv)
                sv = kv - 1;
            else
                r = find_span(kv, nv, sf->v_knots, v, &sv);
        }
        if (r != 0) {
            *inner = kFindSpan;
            return r;
        }
    } else if (!spans_valid(sf, su, sv)) {
        return -2;
    }
    if (D >= 1 && (ku == 1 || kv == 1)) {
        *inner = kBasisName[1];
        return -5;
    }
    // Equal orders up to 8 (where the fixed overhead counts) get an instance
    // of their own; the others share the run-time one.
    if (ku == kv && ku <= 8)
        return with_order(ku, [&](auto K) {
            constexpr int k = decltype(K)::value;
            if constexpr (k >= 1 && k <= 8)
                return hot_kernel<D, k>(sf, u, v, su, sv, out, inner);
            else
                return kernel_body<D, 0>(sf, u, v, su, sv, out, inner);
        });
    return kernel_body<D, 0>(sf, u, v, su, sv, out, inner);
}

int32_t kernel(int d, const BSsurface* sf, double u, double v, int32_t su, int32_t sv, bool search,
               double* out, const char** inner) {
    switch (d) {
    case 0:
        return span_kernel<0>(sf, u, v, su, sv, search, out, inner);
    case 1:
        return span_kernel<1>(sf, u, v, su, sv, search, out, inner);
    default:
        return span_kernel<2>(sf, u, v, su, sv, search, out, inner);
    }
}

// Index of the last span whose start knot is still x (the span above an
// interior knot at x); s when x is not an interior knot. The walk stays
// inside the spans.
inline int32_t upper_span(const double* t, int32_t n, int32_t s, double x) {
    if (!(x == t[s + 1] && s < n - 1)) return s;
    int32_t up = s + 1;
    while (up + 1 < n && t[up + 1] <= x)
        ++up;
    return up;
}

// Homogeneous derivatives of a patch (ku x kv poles, u fastest, weighted;
// wblock null when not rational) up to total order n, then the Cartesian
// derivatives into the derivative layout. tu, tv: knots from the span start
// minus the degree. Returns 0, or the code of the span evaluator (-6), which
// is then logged as "BSbspl".
int32_t sf_patch(int ku, const double* tu, double u, int kv, const double* tv, double v, const double* block,
                 const double* wblock, int n, double* out) {
    // First pass: row j's u-derivatives, regrouped so that row i holds the
    // i-th u-derivatives of the kv pole rows.
    double gp[kMaxDerivs + 1][3 * kMaxOrder];
    double gw[kMaxDerivs + 1][kMaxOrder];
    double rows[kMaxDerivs + 1][4];
    for (int j = 0; j < kv; ++j) {
        const int32_t r = homogeneous_derivs(ku, block + 3 * ku * j, wblock ? wblock + ku * j : nullptr, tu,
                                             ku - 1, u, n, rows);
        if (r != 0) {
            BSdbgrc(r, "BSbspl");
            return r;
        }
        for (int i = 0; i <= n; ++i) {
            gp[i][3 * j] = rows[i][0];
            gp[i][3 * j + 1] = rows[i][1];
            gp[i][3 * j + 2] = rows[i][2];
            gw[i][j] = rows[i][3];
        }
    }
    // Second pass: v-derivatives of each regrouped row give A(i, j), W(i, j).
    double A[kMaxDerivs + 1][kMaxDerivs + 1][4];
    for (int i = 0; i <= n; ++i) {
        const int32_t r = homogeneous_derivs(kv, gp[i], wblock ? gw[i] : nullptr, tv, kv - 1, v, n - i, rows);
        if (r != 0) {
            BSdbgrc(r, "BSbspl");
            return r;
        }
        for (int j = 0; i + j <= n; ++j)
            for (int c = 0; c < 4; ++c)
                A[i][j][c] = rows[j][c];
    }
    const int L = n + 1;
    if (!wblock) {
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i + j <= n; ++i)
                for (int c = 0; c < 3; ++c)
                    out[3 * (L * j + i) + c] = A[i][j][c];
        return 0;
    }
    // S(i, j) in order of increasing total order, each from the lower ones.
    double S[kMaxDerivs + 1][kMaxDerivs + 1][3];
    const double iw = 1.0 / A[0][0][3];
    for (int d = 0; d <= n; ++d) {
        for (int j = 0; j <= d; ++j) {
            const int i = d - j;
            double x[3] = {A[i][j][0], A[i][j][1], A[i][j][2]};
            for (int k = 1; k <= i; ++k) {
                const double f = binom(i, k) * A[k][0][3];
                for (int c = 0; c < 3; ++c)
                    x[c] -= f * S[i - k][j][c];
            }
            for (int l = 1; l <= j; ++l) {
                const double f = binom(j, l) * A[0][l][3];
                for (int c = 0; c < 3; ++c)
                    x[c] -= f * S[i][j - l][c];
            }
            for (int k = 1; k <= i; ++k)
                for (int l = 1; l <= j; ++l) {
                    const double f = binom(i, k) * binom(j, l) * A[k][l][3];
                    for (int c = 0; c < 3; ++c)
                        x[c] -= f * S[i - k][j - l][c];
                }
            for (int c = 0; c < 3; ++c)
                out[3 * (L * j + i) + c] = S[i][j][c] = x[c] * iw;
        }
    }
    return 0;
}

// One evaluation of the general engine at the spans (su, sv): the poles of
// the spans copied into a patch block, then the patch derivatives.
int32_t eval_patch_at(const BSsurface* sf, double u, double v, int32_t su, int32_t sv, int n, double* out) {
    const int ku = sf->u_order, kv = sf->v_order;
    const int32_t nu = sf->u_num_poles;
    double block[3 * kMaxOrder * kMaxOrder];
    double wblock[kMaxOrder * kMaxOrder];
    const bool rat = sf->rational != 0;
    for (int j = 0; j < kv; ++j) {
        const long src = static_cast<long>(su - ku + 1) + static_cast<long>(sv - kv + 1 + j) * nu;
        for (int i = 0; i < ku; ++i) {
            for (int c = 0; c < 3; ++c)
                block[3 * (ku * j + i) + c] = sf->poles[3 * (src + i) + c];
            if (rat) wblock[ku * j + i] = sf->weights[src + i];
        }
    }
    const int32_t r = sf_patch(ku, sf->u_knots + (su - ku + 1), u, kv, sf->v_knots + (sv - kv + 1), v, block,
                               rat ? wblock : nullptr, n, out);
    if (r != 0) BSdbgrc(r, "BSsf");
    return r;
}

} // namespace

namespace splinemath::detail {

int32_t sfeval_span(int d, const BSsurface* sf, double u, double v, int32_t su, int32_t sv, double* out,
                    KernelLog log) {
    const char* inner = nullptr;
    const int32_t r = kernel(d, sf, u, v, su, sv, false, out, &inner);
    if (r != 0 && log != KernelLog::none) {
        if (inner) BSdbgrc(r, inner);
        if (log == KernelLog::full) BSdbgrc(r, kKernelName[d]);
    }
    return r;
}

int32_t sf_find_span(int32_t k, int32_t n, const double* t, double x, int32_t* span) {
    if (n == k) {
        *span = k - 1;
        return 0;
    }
    const int32_t r = find_span(k, n, t, x, span);
    if (r != 0) BSdbgrc(r, "BSfindspn");
    return r;
}

int32_t sfeval_b(const BSsurface* sf, double u, double v, int32_t n, bool lower_only, BSboolean* u_two_sided,
                 BSboolean* v_two_sided, double* out_ll, double* out_hl, double* out_lh, double* out_hh) {
    if (n < 0 || n > kMaxDerivs) return -2;
    if (int32_t r = check_surface(sf, kMaxOrder)) return r;
    const int ku = sf->u_order, kv = sf->v_order;
    if (ku < 2 || kv < 2) return 2;
    const int32_t nu = sf->u_num_poles, nv = sf->v_num_poles;
    int32_t su = 0, sv = 0;
    if (int32_t r = find_span(ku, nu, sf->u_knots, u, &su)) {
        BSdbgrc(r, "BSfindspn");
        return r;
    }
    if (int32_t r = find_span(kv, nv, sf->v_knots, v, &sv)) {
        BSdbgrc(r, "BSfindspn");
        return r;
    }
    if (lower_only) return eval_patch_at(sf, u, v, su, sv, n, out_ll);
    const int32_t tu = upper_span(sf->u_knots, nu, su, u);
    const int32_t tv = upper_span(sf->v_knots, nv, sv, v);
    // A direction is smooth enough across a knot of multiplicity m when
    // degree - n >= m (the surface is C^(degree - m) there).
    const int32_t mu = tu - su, mv = tv - sv;
    const bool u_smooth = mu == 0 || ku - 1 - n >= mu;
    const bool v_smooth = mv == 0 || kv - 1 - n >= mv;
    if (int32_t r = eval_patch_at(sf, u, v, su, sv, n, out_ll)) return r;
    if (!u_smooth || !v_smooth) {
        if (u_smooth) {
            if (int32_t r = eval_patch_at(sf, u, v, su, tv, n, out_lh)) return r;
        } else if (v_smooth) {
            if (int32_t r = eval_patch_at(sf, u, v, tu, sv, n, out_hl)) return r;
        } else {
            if (int32_t r = eval_patch_at(sf, u, v, tu, sv, n, out_hl)) return r;
            if (int32_t r = eval_patch_at(sf, u, v, su, tv, n, out_lh)) return r;
            if (int32_t r = eval_patch_at(sf, u, v, tu, tv, n, out_hh)) return r;
        }
    }
    *u_two_sided = u_smooth ? FALSE : TRUE;
    *v_two_sided = v_smooth ? FALSE : TRUE;
    return 0;
}

} // namespace splinemath::detail

extern "C" {

void BSsfeval(const BSsurface* surface, double u, double v, int32_t n, double* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfeval");
    if (n < 0 || n > kMaxDerivs) {
        *rc = -2;
        return;
    }
    if (n >= 3) {
        *rc = sfeval_b(surface, u, v, n, true, nullptr, nullptr, out, nullptr, nullptr, nullptr);
        if (*rc) BSdbgrc(*rc, "BSsfeval_b");
        return;
    }
    if ((*rc = check_surface(surface, n == 0 ? kMaxPointOrder : kMaxOrder)) != 0) return;
    const char* inner = nullptr;
    if ((*rc = kernel(n, surface, u, v, 0, 0, true, out, &inner)) == 0) return;
    if (inner) BSdbgrc(*rc, inner);
    if (inner != kFindSpan) BSdbgrc(*rc, kKernelName[n]);
}

void BSsfeval0(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v, double* out,
               int32_t* rc) {
    *rc = sfeval_span(0, surface, u, v, span_u, span_v, out);
}

void BSsfeval1(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v, double* out,
               int32_t* rc) {
    *rc = sfeval_span(1, surface, u, v, span_u, span_v, out);
}

void BSsfeval2(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v, double* out,
               int32_t* rc) {
    *rc = sfeval_span(2, surface, u, v, span_u, span_v, out);
}

BSboolean BSsfeval_b(int32_t* rc, const BSsurface* surface, const double* u, const double* v,
                     const int32_t* n, BSboolean* u_two_sided, BSboolean* v_two_sided, double* out_ll,
                     double* out_hl, double* out_lh, double* out_hh) {
    *rc = 0;
    RcLog log(rc, "BSsfeval_b");
    *rc = sfeval_b(surface, *u, *v, *n, false, u_two_sided, v_two_sided, out_ll, out_hl, out_lh, out_hh);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSsf(int32_t* rc, const int16_t* u_degree, const double* u_knots_from, const double* u,
               const int16_t* v_degree, const double* v_knots_from, const double* v, const int16_t* rational,
               const double* pole_block, const double* weight_block, const int32_t* n, double* out) {
    *rc = 0;
    RcLog log(rc, "BSsf");
    if (*u_degree < 1 || *u_degree >= kMaxOrder || *v_degree < 1 || *v_degree >= kMaxOrder) {
        *rc = 2;
        return FALSE;
    }
    if (*n < 0 || *n > kMaxDerivs) {
        *rc = -2;
        return FALSE;
    }
    *rc = sf_patch(*u_degree + 1, u_knots_from, *u, *v_degree + 1, v_knots_from, *v, pole_block,
                   *rational ? weight_block : nullptr, *n, out);
    return *rc == 0 ? TRUE : FALSE;
}

} // extern "C"
