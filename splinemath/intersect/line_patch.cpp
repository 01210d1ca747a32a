// Segment against a bilinear quadrilateral or a triangle, in closed form.
#include "intersect/line_patch.h"

#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_linepatch.h"
#include "splinemath/bs_roots.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// Moves a value back into [0, 1], raising the flag when it had to.
void clamp01(double* v, int16_t* flag) {
    if (*v < 0.0) {
        *v = 0.0;
        *flag = 1;
    } else if (*v > 1.0) {
        *v = 1.0;
        *flag = 1;
    }
}

double max3abs(const double* v) {
    return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
}

// The largest component of the segment direction, or -1 when even that one
// is negligible.
int dominant_axis(const double* D) {
    int k = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(D[i]) > std::fabs(D[k])) k = i;
    const double m = std::max(std::fabs(D[k]), 1.0);
    return std::fabs(D[k]) / m >= BSparameters[BSTOLANGLE] ? k : -1;
}

void quad_point(const double* P00, const double* E1, const double* E2, const double* W, double a, double b,
                double* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = P00[i] + a * E1[i] + b * E2[i] + a * b * W[i];
}

void tri_point(const double* A, const double* E1, const double* E2, double p, double q, double* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = A[i] + p * E1[i] + p * q * E2[i];
}

void seg_point(const double* L0, const double* D, double s, double* out) {
    for (int i = 0; i < 3; ++i)
        out[i] = L0[i] + s * D[i];
}

// Relative to the larger of the two magnitudes, floored at 1.
bool rel_small(double x, double y) {
    return std::fabs(x) / std::max({std::fabs(x), std::fabs(y), 1.0}) < BSparameters[BSTOLANGLE];
}

// Of the roots in BSpoly3's order the first inside [0, 1], else the nearest.
double pick_root(const double* roots, int n) {
    for (int i = 0; i < n; ++i)
        if (roots[i] >= 0.0 && roots[i] <= 1.0) return roots[i];
    double best = roots[0], off = 1e300;
    for (int i = 0; i < n; ++i) {
        const double o = roots[i] < 0.0 ? -roots[i] : roots[i] - 1.0;
        if (o < off) {
            off = o;
            best = roots[i];
        }
    }
    return best;
}

enum class PairResult { solved, fails, no_hit, error };

// One pair (c, d) of the bilinear equations c0 + c1 a + c2 b + c3 a b = 0.
// With room for two (a2, b2 not null) the other root of the quadratic is
// solved too; n2 says whether it gave a second solution.
PairResult solve_pair(const double* c, const double* d, double ta, double tb, double* a, double* b,
                      int32_t* rc, double* a2 = nullptr, double* b2 = nullptr, bool* n2 = nullptr) {
    const double atol = BSparameters[BSTOLANGLE];
    const double m3 = std::max({std::fabs(c[3]), std::fabs(d[3]), 1.0});
    if (std::fabs(c[3]) / m3 < atol && std::fabs(d[3]) / m3 < atol) {
        const double det = c[1] * d[2] - c[2] * d[1];
        const double an = c[2] * d[0] - c[0] * d[2];
        const double bn = c[0] * d[1] - c[1] * d[0];
        const double m = std::max({std::fabs(det), std::fabs(an), std::fabs(bn), 1.0});
        if (std::fabs(det) / m < atol) return PairResult::fails;
        *a = an / det;
        *b = bn / det;
        return PairResult::solved;
    }
    const bool in_a = std::fabs(d[3] * c[1] - c[3] * d[1]) >= 1e-10;
    const bool in_b = !in_a && std::fabs(d[3] * c[2] - c[3] * d[2]) >= 1e-10;
    if (!in_a && !in_b) return PairResult::fails;
    // Eliminating b (or a) leaves a quadratic in the other parameter; i and j
    // index the coefficients of the kept and the eliminated one.
    const int i = in_a ? 1 : 2, j = in_a ? 2 : 1;
    double coef[3] = {d[j] * c[0] - c[j] * d[0], d[j] * c[i] - c[j] * d[i] - c[3] * d[0] + d[3] * c[0],
                      d[3] * c[i] - c[3] * d[i]};
    int16_t degree = 2, n = 0;
    double lo = in_a ? -ta : -tb, hi = 1.0 + (in_a ? ta : tb), roots[2];
    if (!BSpoly3(rc, &degree, coef, &lo, &hi, &n, roots)) return PairResult::error;
    if (n <= 0) return PairResult::no_hit;
    // The eliminated parameter from the kept one x, or false.
    auto other = [&](double root, double* ra, double* rb) {
        const double x = std::clamp(root, 0.0, 1.0);
        const double dc = c[3] * x + c[j], dd = d[3] * x + d[j];
        double y;
        if (!rel_small(dc, dd))
            y = -(c[i] * x + c[0]) / dc;
        else if (!rel_small(dd, dc))
            y = -(d[i] * x + d[0]) / dd;
        else
            return false;
        *ra = in_a ? x : y;
        *rb = in_a ? y : x;
        return true;
    };
    const double first = pick_root(roots, n);
    if (!other(first, a, b)) return PairResult::no_hit;
    if (n2 && n == 2) *n2 = other(first == roots[0] ? roots[1] : roots[0], a2, b2);
    return PairResult::solved;
}

// The general case's equations (Q + a E1 + b E2 + a b W) x D = 0, pairs of
// components tried in order: the solution BSquadln2 takes, and with room for
// two the other root of the same quadratic. Returns the number of solutions
// or -1 on a failure of the root finder.
int general_solutions(const double* Q, const double* E1, const double* E2, const double* W, const double* D,
                      double ta, double tb, int room, double* a, double* b, int32_t* rc) {
    double qd[3], e1d[3], e2d[3], wd[3];
    cross3(Q, D, qd);
    cross3(E1, D, e1d);
    cross3(E2, D, e2d);
    cross3(W, D, wd);
    static constexpr int pairs[3][2] = {{2, 1}, {0, 1}, {2, 0}};
    for (const auto& pr : pairs) {
        const double c[4] = {qd[pr[0]], e1d[pr[0]], e2d[pr[0]], wd[pr[0]]};
        const double d[4] = {qd[pr[1]], e1d[pr[1]], e2d[pr[1]], wd[pr[1]]};
        bool two = false;
        const PairResult r = room > 1 ? solve_pair(c, d, ta, tb, a, b, rc, a + 1, b + 1, &two)
                                      : solve_pair(c, d, ta, tb, a, b, rc);
        if (r == PairResult::error) return -1;
        if (r == PairResult::no_hit) return 0;
        if (r == PairResult::solved) return two ? 2 : 1;
    }
    return 0;
}

// A solution (a, b, s) checked and clamped into [0, 1]; a clamped one is kept
// only when its patch point lies within T of its segment point.
bool accept_hit(const double* P00, const double* E1, const double* E2, const double* W, const double* L0,
                const double* D, double T, double pa, double pb, double ps, int16_t flag, double* point,
                double* a, double* b, double* s, int16_t* clamped) {
    if (!std::isfinite(pa) || !std::isfinite(pb) || !std::isfinite(ps)) return false;
    clamp01(&pa, &flag);
    clamp01(&pb, &flag);
    clamp01(&ps, &flag);
    double P[3], L[3];
    seg_point(L0, D, ps, L);
    if (flag) {
        quad_point(P00, E1, E2, W, pa, pb, P);
        if (dist3(P, L) > T) return false;
        std::copy(P, P + 3, point);
    } else {
        std::copy(L, L + 3, point);
    }
    *a = pa;
    *b = pb;
    *s = ps;
    *clamped = flag;
    return true;
}

// A general-case solution (a, b) clamped onto the patch, its segment
// parameter taken on the dominant axis k.
bool accept_general(const double* P00, const double* E1, const double* E2, const double* W, const double* L0,
                    const double* D, const double* Q, int k, double T, double pa, double pb, double* point,
                    double* a, double* b, double* s, int16_t* clamped) {
    if (!std::isfinite(pa) || !std::isfinite(pb)) return false;
    int16_t flag = 0;
    clamp01(&pa, &flag);
    clamp01(&pb, &flag);
    const double ps = (Q[k] + pa * E1[k] + pb * E2[k] + pa * pb * W[k]) / D[k];
    return accept_hit(P00, E1, E2, W, L0, D, T, pa, pb, ps, flag, point, a, b, s, clamped);
}

// Edges E1, E2 and twist W of the patch, direction D of the segment and
// Q = L0 - P00.
void patch_vectors(const double* P00, const double* P10, const double* P01, const double* P11,
                   const double* L0, const double* L1, double* E1, double* E2, double* W, double* D,
                   double* Q) {
    sub3(E1, P00, P10);
    sub3(E2, P00, P01);
    sub3(D, L0, L1);
    sub3(Q, L0, P00);
    for (int i = 0; i < 3; ++i)
        W[i] = P11[i] - P10[i] - P01[i] + P00[i];
}

void quadln2(const double* P00, const double* P10, const double* P01, const double* P11, const double* L0,
             const double* L1, double T, int32_t* count, double* point, double* a, double* b, double* s,
             int16_t* clamped, int32_t* rc) {
    double ta = 0.0, tb = 0.0, unused = 0.0;
    int32_t rc0 = 0;
    BSquadtol(4, P00, P10, P01, P11, T, &ta, &tb, &unused, &rc0);
    if (distsq3(P00, L0) <= BSparameters[BSTOLSQDIST]) {
        *count = 1;
        *a = *b = *s = 0.0;
        std::copy(P00, P00 + 3, point);
        return;
    }
    double E1[3], E2[3], W[3], D[3], Q[3];
    patch_vectors(P00, P10, P01, P11, L0, L1, E1, E2, W, D, Q);
    bool hit = false;
    if (lensq3(W) <= 10.0 * T * T) {
        double N[3];
        cross3(E1, E2, N);
        const double nlen = len3(N), dlen = len3(D);
        // A parallelogram of zero area has no normal to cut.
        if (!(nlen > 0.0) || !(dlen > 0.0)) return;
        const double nd = dot3(N, D);
        if (std::fabs(nd) / (dlen * nlen) <= BSparameters[BSTOLANGLE]) return;
        // a E1 + b E2 - s D = -Q by Cramer's rule; the determinant is -N . D.
        double t[3];
        cross3(E2, D, t);
        const double pa = -dot3(Q, t) / nd;
        cross3(D, E1, t);
        const double pb = -dot3(Q, t) / nd;
        const double ps = dot3(Q, N) / nd;
        hit = accept_hit(P00, E1, E2, W, L0, D, T, pa, pb, ps, 0, point, a, b, s, clamped);
    } else {
        const int k = dominant_axis(D);
        if (k < 0) return;
        double pa = 0.0, pb = 0.0;
        if (general_solutions(Q, E1, E2, W, D, ta, tb, 1, &pa, &pb, rc) < 1) return;
        hit = accept_general(P00, E1, E2, W, L0, D, Q, k, T, pa, pb, point, a, b, s, clamped);
    }
    if (hit) *count = 1;
}

void trqdln2(const double* A, const double* B0, const double* B1, const double* L0, const double* L1, double T,
             int32_t* count, double* point, double* p_out, double* q_out, double* s_out, int16_t* clamped) {
    const double atol = BSparameters[BSTOLANGLE];
    double E1[3], E2[3], D[3], N[3], Q[3];
    sub3(E1, A, B0);
    sub3(E2, B0, B1);
    sub3(D, L0, L1);
    cross3(E1, E2, N);
    const double nlen = len3(N), dlen = len3(D);
    // A triangle of zero area, or a segment of zero length, has no crossing.
    if (!(nlen > 0.0) || !(dlen > 0.0)) return;
    if (std::fabs(dot3(N, D)) / (nlen * dlen) < atol) return;
    if (distsq3(A, L0) < BSparameters[BSTOLSQDIST]) {
        *count = 1;
        *p_out = 0.0;
        *q_out = 0.5;
        *s_out = 0.0;
        std::copy(L0, L0 + 3, point);
        return;
    }
    const int k = dominant_axis(D);
    if (k < 0) return;
    sub3(Q, L0, A);
    double e[3], f[3], g[3];
    cross3(E1, D, e);
    cross3(E2, D, f);
    cross3(Q, D, g);
    static constexpr int pairs[3][2] = {{2, 1}, {2, 0}, {1, 0}};
    double minors[3];
    for (int n = 0; n < 3; ++n) {
        const int i = pairs[n][0], j = pairs[n][1];
        minors[n] = e[i] * f[j] - e[j] * f[i];
    }
    const double mmax = std::max(max3abs(minors), 1.0);
    int chosen = -1;
    for (int n = 0; n < 3 && chosen < 0; ++n)
        if (std::fabs(minors[n]) / mmax >= atol) chosen = n;
    if (chosen < 0) return;
    const int i = pairs[chosen][0], j = pairs[chosen][1], other = 3 - i - j;
    double p = (g[j] * f[i] - g[i] * f[j]) / minors[chosen];
    int16_t flag = 0;
    clamp01(&p, &flag);
    double q = 0.5, s = 0.0, P[3], L[3];
    const bool at_apex = std::fabs(p) < atol;
    if (!at_apex) {
        static constexpr int order[3] = {2, 1, 0};
        const double fmax = std::max(max3abs(f), 1.0);
        int jq = -1;
        for (int n = 0; n < 3 && jq < 0; ++n)
            if (std::fabs(f[order[n]]) / fmax >= atol) jq = order[n];
        if (jq < 0) return;
        q = -(e[jq] * p + g[jq]) / (f[jq] * p);
        if (!std::isfinite(q)) return;
        // The third component checks the pair's solution before clamping
        // moves it, so that a clamped hit is left to the distance test.
        const double r = g[other] + p * e[other] + p * q * f[other];
        const double rs = std::max({std::fabs(g[other]), std::fabs(p * e[other]), std::fabs(p * q * f[other]), 1.0});
        if (std::fabs(r) / rs >= atol) return;
        clamp01(&q, &flag);
        s = (Q[k] + p * E1[k] + p * q * E2[k]) / D[k];
        clamp01(&s, &flag);
        tri_point(A, E1, E2, p, q, P);
    } else {
        p = 0.0;
        s = Q[k] / D[k];
        const double qs = std::max(len3(Q), 1.0);
        for (int n = 0; n < 3; ++n)
            if (n != k && std::fabs(Q[n] - s * D[n]) / qs >= atol) return;
        clamp01(&s, &flag);
        std::copy(A, A + 3, P);
    }
    if (!std::isfinite(s)) return;
    seg_point(L0, D, s, L);
    if (flag) {
        std::copy(P, P + 3, point);
        if (dist3(P, L) > T) return;
    } else {
        std::copy(at_apex ? P : L, (at_apex ? P : L) + 3, point);
    }
    *count = 1;
    *p_out = p;
    *q_out = q;
    *s_out = s;
    *clamped = flag;
}

// Collapsed edges in the order P00-P10, P01-P11, P00-P01, P10-P11: the apex
// edge, then the base of the triangle.
constexpr int kEdges[4][4] = {{0, 1, 2, 3}, {2, 3, 0, 1}, {0, 2, 1, 3}, {1, 3, 0, 2}};

// Shared body of BSquadln; edge receives the collapsed edge (-1 none).
void quadln(const double* quad, const double* seg, double T, int32_t* count, double* point, double* a,
            double* b, double* s, int16_t* clamped, int32_t* rc, int* edge) {
    *rc = 0;
    *count = 0;
    *edge = -1;
    *clamped = 0;
    const double sq = BSparameters[BSTOLSQDIST];
    if (distsq3(seg, seg + 3) < sq) return;
    int collapsed = 0;
    for (int e = 0; e < 4; ++e)
        if (distsq3(quad + 3 * kEdges[e][0], quad + 3 * kEdges[e][1]) < sq) {
            ++collapsed;
            *edge = e;
        }
    if (collapsed >= 2) return;
    if (collapsed == 0) {
        BSquadln2(quad, quad + 3, quad + 6, quad + 9, seg, seg + 3, T, count, point, a, b, s, clamped, rc);
        return;
    }
    const int* e = kEdges[*edge];
    double apex[3];
    for (int i = 0; i < 3; ++i)
        apex[i] = 0.5 * (quad[3 * e[0] + i] + quad[3 * e[1] + i]);
    BStrqdln2(apex, quad + 3 * e[2], quad + 3 * e[3], seg, seg + 3, T, count, point, a, b, s, clamped, rc);
}

} // namespace

namespace splinemath::detail {

void quadln_on_patch(const double* quad, const double* seg, double T, int32_t* count, double* point, double* a,
                     double* b, double* s, int16_t* clamped, int32_t* rc) {
    int edge = -1;
    quadln(quad, seg, T, count, point, a, b, s, clamped, rc, &edge);
    if (*count == 0 || edge < 0) return;
    const double p = *a, q = *b;
    switch (edge) {
    case 0: *a = q; *b = p; break;
    case 1: *a = q; *b = 1.0 - p; break;
    case 2: *a = p; *b = q; break;
    default: *a = 1.0 - p; *b = q; break;
    }
}

// The bilinear map meets a line in up to two points; BSquadln keeps one.
void patch_crossings_besides(const double* quad, const double* seg, double T, const double* first,
                             int32_t* count, double* a, double* b, double* s, int32_t* rc) {
    *count = 0;
    const double sq = BSparameters[BSTOLSQDIST];
    if (distsq3(seg, seg + 3) < sq) return;
    // With a collapsed edge the patch is planar: one crossing at most.
    for (const auto& e : kEdges)
        if (distsq3(quad + 3 * e[0], quad + 3 * e[1]) < sq) return;
    const double *P00 = quad, *P10 = quad + 3, *P01 = quad + 6, *P11 = quad + 9, *L0 = seg, *L1 = seg + 3;
    double E1[3], E2[3], W[3], D[3], Q[3];
    patch_vectors(P00, P10, P01, P11, L0, L1, E1, E2, W, D, Q);
    if (!(lensq3(W) > 0.0)) return;
    const int k = dominant_axis(D);
    if (k < 0) return;
    double ta = 0.0, tb = 0.0, ts = 0.0, unused = 0.0;
    int32_t rc0 = 0;
    BSquadtol(4, P00, P10, P01, P11, T, &ta, &tb, &unused, &rc0);
    BSquadtol(2, L0, L1, nullptr, nullptr, T, &unused, &unused, &ts, &rc0);
    double pa[2], pb[2];
    const int n = general_solutions(Q, E1, E2, W, D, ta, tb, 2, pa, pb, rc);
    auto same = [&](const double* h, double ha, double hb, double hs) {
        return std::fabs(ha - h[0]) <= ta && std::fabs(hb - h[1]) <= tb && std::fabs(hs - h[2]) <= ts;
    };
    for (int i = 0; i < n; ++i) {
        double point[3], h[3];
        int16_t clamped = 0;
        if (!accept_general(P00, E1, E2, W, L0, D, Q, k, T, pa[i], pb[i], point, &h[0], &h[1], &h[2],
                            &clamped))
            continue;
        if (first && same(first, h[0], h[1], h[2])) continue;
        if (*count == 1) {
            const double kept[3] = {a[0], b[0], s[0]};
            if (same(kept, h[0], h[1], h[2])) continue;
        }
        a[*count] = h[0];
        b[*count] = h[1];
        s[*count] = h[2];
        ++*count;
    }
}

} // namespace splinemath::detail

extern "C" {

void BSquadtol(int32_t kind, const double* p1, const double* p2, const double* p3, const double* p4, double tol,
               double* tol_1, double* tol_2, double* tol_s, int32_t* rc) {
    *rc = 0;
    auto scaled = [tol](double len) { return tol / std::max(len, 1.0); };
    if (kind == 2) {
        *tol_s = scaled(dist3(p1, p2));
    } else if (kind == 3) {
        *tol_1 = scaled(dist3(p1, p2));
        *tol_2 = scaled(0.5 * (dist3(p3, p2) + dist3(p3, p1)));
    } else if (kind == 4) {
        *tol_1 = scaled(0.5 * (dist3(p2, p1) + dist3(p4, p3)));
        *tol_2 = scaled(0.5 * (dist3(p3, p1) + dist3(p4, p2)));
    }
}

int32_t BSquadln2(const double* P00, const double* P10, const double* P01, const double* P11, const double* L0,
                  const double* L1, double T, int32_t* count, double* point, double* a, double* b, double* s,
                  int16_t* clamped, int32_t* rc) {
    *rc = 0;
    *count = 0;
    *clamped = 0;
    RcLog log(rc, "BSquadln2");
    quadln2(P00, P10, P01, P11, L0, L1, T, count, point, a, b, s, clamped, rc);
    if (*count == 0) *clamped = 0;
    return *rc;
}

void BStrqdln2(const double* A, const double* B0, const double* B1, const double* L0, const double* L1, double T,
               int32_t* count, double* point, double* p, double* q, double* s, int16_t* clamped, int32_t* rc) {
    *rc = 0;
    *count = 0;
    *clamped = 0;
    trqdln2(A, B0, B1, L0, L1, T, count, point, p, q, s, clamped);
    if (*count == 0) *clamped = 0;
}

void BSquadln(const double* quad, const double* seg, double T, int32_t* count, double* point, double* a, double* b,
              double* s, int16_t* clamped, int32_t* rc) {
    int edge = -1;
    quadln(quad, seg, T, count, point, a, b, s, clamped, rc, &edge);
}

} // extern "C"
