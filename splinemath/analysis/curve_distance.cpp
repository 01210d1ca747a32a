// Perpendicular feet of points on curves, all minima of the distance from a
// point to a curve, closest points, seam correction and cusps.
#include "splinemath/bs_bezier.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_roots.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_vector.h"

#include "analysis/analysis_detail.h"
#include "analysis/span_bounds.h"
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Point of a power-form span (coefficients of 4 doubles) at t.
void span_point(int32_t order, const double* c, double t, double* out) {
    double x = 0, y = 0, z = 0, w = 0;
    for (int32_t m = order - 1; m >= 0; --m) {
        x = x * t + c[4 * m];
        y = y * t + c[4 * m + 1];
        z = z * t + c[4 * m + 2];
        w = w * t + c[4 * m + 3];
    }
    out[0] = x / w, out[1] = y / w, out[2] = z / w;
}

// Of count span parameters, the one whose span point is nearest to R.
double nearest_root(int32_t order, const double* coefs, const double* roots, int32_t count, const double* R) {
    double best = roots[0], best_d = 0.0;
    for (int32_t i = 0; i < count; ++i) {
        double p[3];
        span_point(order, coefs, roots[i], p);
        const double d = dist3(p, R);
        if (i == 0 || d < best_d) best = roots[i], best_d = d;
    }
    return best;
}

// True when f (degree deg) certainly has no root in [lo, hi] widened a
// little: its Bernstein coefficients there share one sign and stay clear of
// zero, so f does too. Cheaper than the root finder, which would find none.
bool clearly_rootless(int32_t deg, const double* f, double lo, double hi) {
    if (deg < 1 || deg > 63) return false;
    const double pad = 1e-9 * (1.0 + std::fabs(hi - lo));
    const double a = lo - pad, w = (hi + pad) - a;
    // g(s) = f(a + w s) by repeated synthetic division, then scaled by w^k.
    double g[64];
    for (int32_t i = 0; i <= deg; ++i)
        g[i] = f[i];
    for (int32_t k = 0; k < deg; ++k)
        for (int32_t i = deg - 1; i >= k; --i)
            g[i] += a * g[i + 1];
    double scale = 1.0;
    for (int32_t i = 0; i <= deg; ++i, scale *= w)
        g[i] *= scale;
    // Bernstein coefficients b_i = sum_k C(i, k) / C(deg, k) g_k: divide by
    // C(deg, k), then Pascal's rule sums the C(i, k).
    double b[64], big = 0.0, c = 1.0;
    for (int32_t k = 0; k <= deg; ++k) {
        b[k] = g[k] / c;
        c = c * (deg - k) / (k + 1);
    }
    for (int32_t j = 1; j <= deg; ++j)
        for (int32_t i = deg; i >= j; --i)
            b[i] += b[i - 1];
    for (int32_t i = 0; i <= deg; ++i)
        big = std::fmax(big, std::fabs(b[i]));
    const double clear = 1e-8 * big;
    bool pos = true, neg = true;
    for (int32_t i = 0; i <= deg; ++i) {
        pos = pos && b[i] > clear;
        neg = neg && b[i] < -clear;
    }
    return pos || neg;
}

// tags = the stable ascending order of n keys: the permutation of BStagsort,
// whose bubble passes cost O(n^2) for the span lists of long curves.
void ascending_tags(int32_t n, const double* keys, int32_t* tags) {
    for (int32_t i = 0; i < n; ++i)
        tags[i] = i;
    std::stable_sort(tags, tags + n, [keys](int32_t a, int32_t b) { return keys[a] < keys[b]; });
}

// The squared distance from R to the box of the poles of span s, with the
// arithmetic of BSbx2 and BSbx3.
// The squared distance from R to the box of the poles first .. last.
double poles_box_distsq(const BScurve* cv, int32_t first, int32_t last, const double* R) {
    double lo[3], hi[3], q[3];
    points_box(cv->poles + 3 * static_cast<long>(first), cv->rational ? cv->weights + first : nullptr,
               last - first + 1, lo, hi);
    for (int c = 0; c < 3; ++c)
        q[c] = lo[c] >= R[c] ? lo[c] : (R[c] <= hi[c] ? R[c] : hi[c]);
    return distsq3(R, q);
}

double span_box_distsq(const BScurve* cv, int32_t s, const double* R) {
    return poles_box_distsq(cv, s - cv->order + 1, s, R);
}

// The spans of a curve longer than its knot tolerance kt (the first always).
int32_t listed_spans(BScurve* cv, double kt, int32_t* spans, int32_t* count) {
    int32_t rc = 0;
    {
        TolGuard guard(&rc, BSTOLKNOT, kt);
        if (rc == 0) BScvndegspn(cv, count, spans, &rc);
    }
    return rc;
}

// The distance from R of a curve point near it, a bound the span search
// starts from: a few Newton steps on (C - R) . C' from the knot average of
// the nearest pole. The nearest point met on the way counts, so the bound
// never depends on the steps converging.
double nearby_distance(const BScurve* cv, const double* R, int32_t* rc) {
    const int32_t k = cv->order, np = cv->num_poles;
    const double* w = cv->rational ? cv->weights : nullptr;
    int32_t near = 0;
    double near_d = INFINITY;
    for (int32_t j = 0; j < np; ++j) {
        double q[3];
        point_at(cv->poles, w, j, q);
        const double d = distsq3(q, R);
        if (d < near_d) near_d = d, near = j;
    }
    double u = 0.0;
    for (int32_t j = near + 1; j < near + k; ++j)
        u += cv->knots[j];
    const double a = u_start(cv), b = u_end(cv);
    u = std::clamp(u / (k - 1), a, b);
    double best = INFINITY;
    for (int step = 0; step < 3; ++step) {
        double c[9], v[3];
        BScveval(const_cast<BScurve*>(cv), u, 2, c, rc);
        if (*rc != 0) return INFINITY;
        sub3(v, c, R);
        best = std::fmin(best, lensq3(v));
        const double f = dot3(v, c + 3), fp = dot3(v, c + 6) + lensq3(c + 3);
        if (!(fp > 0.0)) break;
        const double next = std::clamp(u - f / fp, a, b);
        if (next == u) break;
        u = next;
    }
    return std::sqrt(best);
}

// Whether the nearest point of the curve is always a foot of a listed span
// or an end: no interior knot of full multiplicity (a jump) and no span so
// short that it goes unlisted. Elsewhere a point met by nearby_distance may
// be nearer than every foot and may not bound the search.
bool feet_cover_curve(const BScurve* cv, double kt) {
    const int32_t k = cv->order, n = cv->num_poles;
    const double* t = cv->knots;
    int32_t run = 1;
    for (int32_t j = k - 1; j < n; ++j) {
        const double len = t[j + 1] - t[j];
        if (len != 0.0 && !(len > 2.0 * kt)) return false;
        run = len == 0.0 ? run + 1 : 1;
        if (run >= k) return false;
    }
    return true;
}

// The work of BSperpa (its caller logs). The caller may pass the curve's
// knot tolerance and its points at u_start and u_end when it has them.
// Spans after the first foot are passed over when no point of theirs can
// be strictly nearer to R than the best foot so far: a foot there could not
// replace it.
// With reach, the caller holds a curve point within reach of R that it
// keeps unless a foot comes nearer: spans farther than reach are never
// solved, as no foot of theirs could replace that point.
BSboolean perpa(int32_t* rc, BScurve* curve, const double* P, const double* R, const double* known_kt,
                const double* start_pt, const double* end_pt, int16_t* found, double* param,
                int32_t* end_code, double reach = INFINITY) {
    *found = 0;
    const double a = u_start(curve), b = u_end(curve), sqtol = tol(BSTOLSQDIST);
    double p[3];
    for (int side = 0; side < 2; ++side) {
        const double* q = side == 0 ? start_pt : end_pt;
        if (!q) {
            BScveval(curve, side == 0 ? a : b, 0, p, rc);
            if (*rc != 0) return FALSE;
            q = p;
        }
        if (distsq3(q, P) < sqtol) {
            *found = 1;
            *param = side == 0 ? a : b;
            *end_code = side == 0 ? 1 : -1;
            return TRUE;
        }
    }
    const double kt = known_kt ? *known_kt : curve_ktol(curve, rc);
    if (*rc != 0) return FALSE;
    const int32_t n = curve->num_poles - curve->order + 1;
    WorkArray<double, 85> box(static_cast<std::size_t>(n));
    // The visiting order and, behind it, a taken flag per span.
    WorkArray<int32_t, 170> tags(2 * static_cast<std::size_t>(n));
    WorkArray<int32_t, 85> spans(static_cast<std::size_t>(n));
    if (!box.ok() || !tags.ok() || !spans.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    int32_t* taken = tags.data() + n;
    int32_t count = 0;
    if ((*rc = listed_spans(curve, kt, spans.data(), &count)) != 0) return FALSE;
    const int16_t order = curve->order;
    double coefs[4 * 16];
    // Foot of span tags[i] mapped to the curve and clamped; 0, 1 no foot,
    // or a failure code.
    auto foot_on = [&](int32_t i, double* u, int32_t* code) -> int32_t {
        const int32_t s = spans[tags[i]];
        BSboolean degenerate = FALSE;
        int16_t nc = 0;
        int32_t r = 0;
        if (!BSspnpow01(&r, curve, &s, &degenerate, &nc, coefs)) return r;
        if (degenerate) return 1;
        int16_t got = 0;
        double t = 0.0;
        if (!BSperpr1(&r, order, coefs, P, R, &got, &t, code)) return r;
        if (!got) return 1;
        double v = curve->knots[s] + (curve->knots[s + 1] - curve->knots[s]) * t;
        if (v > b) {
            if (v >= b + kt) return BSFAIL;
            v = b;
        }
        if (v < a) {
            if (v <= a - kt) return BSFAIL;
            v = a;
        }
        *u = v;
        return 0;
    };
    if (reach < INFINITY) {
        // Only spans whose box is nearer than reach can be visited: they
        // are sorted alone, and visited in the same order as below.
        // Runs of spans whose shared box lies beyond reach hold none: their
        // members' boxes are never nearer.
        const double reach_sq = reach * reach;
        const int32_t run = 4;
        int32_t m = 0;
        for (int32_t g = 0; g < count; g += run) {
            const int32_t last = std::min(count, g + run) - 1;
            if (poles_box_distsq(curve, spans[g] - curve->order + 1, spans[last], R) >= reach_sq) continue;
            for (int32_t k = g; k <= last; ++k) {
                box[k] = span_box_distsq(curve, spans[k], R);
                if (box[k] < reach_sq) tags[m++] = k;
            }
        }
        std::stable_sort(tags.data(), tags.data() + m, [&](int32_t x, int32_t y) { return box[x] < box[y]; });
        int32_t first = -1;
        double best = INFINITY;
        for (int32_t j = 0; j < m; ++j) {
            const double bound = first < 0 || reach_sq < best ? reach_sq : best;
            if (first >= 0 && j > first + 1 && !(box[tags[j]] < bound)) break;
            if (!span_may_be_nearer(curve, spans[tags[j]], R, std::sqrt(bound))) continue;
            double u = 0.0;
            int32_t code = 0;
            const int32_t r = foot_on(j, &u, &code);
            if (r == 1) continue;
            if (r != 0) {
                *rc = r;
                return FALSE;
            }
            BScveval(curve, u, 0, p, rc);
            if (*rc != 0) return FALSE;
            const double d = distsq3(p, R);
            if (first < 0 || d < best) best = d, *param = u, *end_code = code;
            if (first < 0) first = j;
        }
        *found = first >= 0;
        return TRUE;
    }
    // The boxes of BScvspndst, which cannot fail on listed spans, are
    // needed only where they may come first or nearer than the first foot.
    // Runs of spans share the box of all their poles, which is never
    // farther than a member's: a run's boxes are worked out once that
    // shared box is not farther than a box that would otherwise be taken.
    constexpr int32_t kRuns = 16;
    const int32_t run = std::max<int32_t>(4, (count + kRuns - 1) / kRuns);
    const int32_t runs = (count + run - 1) / run;
    double run_box[kRuns];
    bool run_known[kRuns];
    auto resolve = [&](int32_t g) {
        for (int32_t k = g * run; k < std::min(count, g * run + run); ++k)
            box[k] = span_box_distsq(curve, spans[k], R);
        run_known[g] = true;
    };
    for (int32_t g = 0; g < runs; ++g) {
        const int32_t last = std::min(count, g * run + run) - 1;
        run_box[g] = poles_box_distsq(curve, spans[g * run] - curve->order + 1, spans[last], R);
        run_known[g] = false;
        if (!(run_box[g] >= 0.0)) resolve(g);
    }
    // Every run whose shared box is nearer than limit gets its boxes.
    auto resolve_below = [&](double limit) {
        for (int32_t g = 0; g < runs; ++g)
            if (!run_known[g] && run_box[g] < limit) resolve(g);
    };
    // The spans are visited in the stable ascending order of their boxes,
    // but only a short head of that order is ever visited: it is built as
    // it is needed, without sorting the whole list.
    for (int32_t k = 0; k < count; ++k)
        taken[k] = 0;
    auto take_next = [&]() {
        for (;;) {
            int32_t m = -1;
            for (int32_t g = 0; g < runs; ++g) {
                if (!run_known[g]) continue;
                for (int32_t k = g * run; k < std::min(count, g * run + run); ++k)
                    if (!taken[k] && (m < 0 || box[k] < box[m])) m = k;
            }
            // A run not yet worked out may hold an earlier or nearer span:
            // the nearest such run is worked out first.
            int32_t near = -1;
            for (int32_t g = 0; g < runs; ++g)
                if (!run_known[g] && (near < 0 || run_box[g] < run_box[near])) near = g;
            if (near >= 0 && (m < 0 || !(run_box[near] > box[m]))) {
                resolve(near);
                continue;
            }
            taken[m] = 1;
            return m;
        }
    };
    int32_t i = 0, r = 1;
    for (; i < count; ++i) {
        tags[i] = take_next();
        r = foot_on(i, param, end_code);
        if (r == 0) break;
        if (r != 1) {
            *rc = r;
            return FALSE;
        }
    }
    if (r != 0) return TRUE;
    *found = 1;
    BScveval(curve, *param, 0, p, rc);
    if (*rc != 0) return FALSE;
    double best = distsq3(p, R);
    if (i + 1 >= count) return TRUE;
    // The rest of the order that can be visited: the next span and the
    // boxes nearer than the first foot, in order (insertion keeps ties in
    // span order).
    resolve_below(best);
    int32_t m = i + 1;
    for (int32_t k = 0; k < count; ++k) {
        if (!run_known[k / run] || taken[k] || !(box[k] < best)) continue;
        int32_t at = m++;
        for (; at > i + 1 && box[tags[at - 1]] > box[k]; --at)
            tags[at] = tags[at - 1];
        tags[at] = k;
    }
    if (m == i + 1) tags[m++] = take_next();
    // A span none of whose points can be strictly nearer than the best foot
    // cannot replace it.
    for (int32_t j = i + 1; j < m; ++j) {
        if (j > i + 1 && !(box[tags[j]] < best)) break;
        if (!span_may_be_nearer(curve, spans[tags[j]], R, std::sqrt(best))) continue;
        double u = 0.0;
        int32_t code = 0;
        r = foot_on(j, &u, &code);
        if (r == 1) continue;
        if (r != 0) {
            *rc = r;
            return FALSE;
        }
        BScveval(curve, u, 0, p, rc);
        if (*rc != 0) return FALSE;
        const double d = distsq3(p, R);
        if (d < best) best = d, *param = u, *end_code = code;
    }
    return TRUE;
}

} // namespace

extern "C" {

BSboolean BSperpr(int32_t* rc, int16_t order, const double* coefs, const double* t0, const double* t1,
                  const double* Q, int16_t* count, double* roots) {
    *rc = 0;
    RcLog log(rc, "BSperpr");
    if (order < 2) {
        *rc = BSINARG;
        return FALSE;
    }
    const int32_t n = order - 1, deg = 3 * order - 4;
    WorkArray<double, 100> f(static_cast<std::size_t>(deg) + 1);
    WorkArray<double, 300> D(3 * static_cast<std::size_t>(n + 1)), E(3 * static_cast<std::size_t>(2 * n));
    if (!f.ok() || !D.ok() || !E.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    auto a = [&](int32_t m) { return coefs + 4 * m; };
    for (int32_t m = 0; m <= n; ++m)
        for (int c = 0; c < 3; ++c)
            D[3 * m + c] = a(m)[c] - a(m)[3] * Q[c];
    for (int32_t j = 0; j <= 2 * n - 1; ++j) {
        double e[3] = {0, 0, 0};
        const int32_t lo = j - n > 0 ? j - n : 0, hi = n - 1 < j ? n - 1 : j;
        for (int32_t i = lo; i <= hi; ++i)
            for (int c = 0; c < 3; ++c)
                e[c] += (i + 1) * (a(j - i)[3] * a(i + 1)[c] - a(i + 1)[3] * a(j - i)[c]);
        for (int c = 0; c < 3; ++c)
            E[3 * j + c] = e[c];
    }
    for (int32_t k = 0; k <= deg; ++k) {
        double s = 0.0;
        const int32_t lo = k - n > 0 ? k - n : 0, hi = 2 * n - 1 < k ? 2 * n - 1 : k;
        for (int32_t j = lo; j <= hi; ++j)
            s += dot3(&D[3 * (k - j)], &E[3 * j]);
        f[k] = std::fabs(s) < 1e-15 ? 0.0 : s;
    }
    int16_t d16 = static_cast<int16_t>(deg);
    double lo = *t0, hi = *t1;
    // A polynomial that does not vanish identically and keeps one sign needs
    // no root finder.
    bool moving = false;
    for (int32_t k = 1; k <= deg; ++k)
        moving = moving || std::fabs(f[k]) > 1e-12;
    if (moving && clearly_rootless(deg, f.data(), lo, hi)) {
        *count = 0;
        return TRUE;
    }
    return BSpoly3(rc, &d16, f.data(), &lo, &hi, count, roots);
}

BSboolean BSperpr1(int32_t* rc, int16_t order, const double* coefs, const double* P, const double* R,
                   int16_t* found, double* t, int32_t* end_code) {
    *rc = 0;
    RcLog log(rc, "BSperpr1");
    *found = 0;
    *end_code = 0;
    const int32_t deg = order >= 2 ? 3 * order - 4 : 1;
    WorkArray<double, 100> roots(static_cast<std::size_t>(deg));
    if (!roots.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    const double zero = 0.0, one = 1.0;
    int16_t count = 0;
    if (!BSperpr(rc, order, coefs, &zero, &one, P, &count, roots.data())) return FALSE;
    if (count == 0) return TRUE;
    if (count > 0) {
        *t = count == 1 ? roots[0] : nearest_root(order, coefs, roots.data(), count, R);
        *found = 1;
        *end_code = *t == 0.0 ? 1 : (*t == 1.0 ? -1 : 0);
        return TRUE;
    }
    // Every span point is equidistant from P: the foot of R stands in.
    if (!BSperpr(rc, order, coefs, &zero, &one, R, &count, roots.data())) return FALSE;
    if (count == -1) {
        *t = 0.5;
    } else if (count == 0) {
        double s0[3], s1[3];
        span_point(order, coefs, 0.0, s0);
        span_point(order, coefs, 1.0, s1);
        *t = dist3(s1, R) < dist3(s0, R) ? 1.0 : 0.0;
    } else {
        *t = count == 1 ? roots[0] : nearest_root(order, coefs, roots.data(), count, R);
    }
    return TRUE;
}

void BScvspndst(const BScurve* curve, const double* point, int32_t n, const int32_t* spans, double* out,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvspndst");
    const int32_t k = curve->order;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t first = spans[i] - k + 1;
        if (first < 0 || spans[i] >= curve->num_poles) {
            *rc = BSINARG;
            return;
        }
        double lo[3], hi[3];
        const int32_t count = k;
        BSbx2(rc, &count, curve->poles + 3 * first, curve->rational ? curve->weights + first : nullptr, lo, hi);
        if (*rc != 0) return;
        if (!BSbx3(rc, point, lo, hi, &out[i])) return;
    }
}

BSboolean BSperpa(int32_t* rc, BScurve* curve, const double* P, const double* R, int16_t* found,
                  double* param, int32_t* end_code) {
    *rc = 0;
    RcLog log(rc, "BSperpa");
    null_weights(curve);
    return perpa(rc, curve, P, R, nullptr, nullptr, nullptr, found, param, end_code);
}

} // extern "C"

namespace {

// The work of BSnormals. With nearest set, spans whose pole box lies farther
// from the point than the nearest span end by more than 3 dist_tol hold no
// foot or interval that an all-minima search can list (the box holds the
// span), so they are passed over as spans without feet.
BSboolean normals(int32_t* rc, BScurve* curve, const double* point, bool nearest, int16_t* num_feet,
                  double** feet, int16_t* num_intervals, double** intervals) {
    *num_feet = 0;
    *num_intervals = 0;
    const double kt = curve_ktol(curve, rc);
    if (*rc != 0) return FALSE;
    const int32_t n = curve->num_poles - curve->order + 1;
    const int16_t order = curve->order;
    if (order < 2 || order > 16 || n < 1) {
        *rc = order < 2 || order > 16 ? BSINVORDER : BSINARG;
        return FALSE;
    }
    WorkArray<int32_t, 100> spans(static_cast<std::size_t>(n));
    if (!spans.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    int32_t count = 0;
    if ((*rc = listed_spans(curve, kt, spans.data(), &count)) != 0) return FALSE;
    const int32_t per_span = 3 * order - 4;
    WorkArray<double, 100> list(static_cast<std::size_t>(count) * per_span);
    WorkArray<double, 100> ints(2 * static_cast<std::size_t>(count));
    if (!list.ok() || !ints.ok()) {
        *rc = BSNOMEMORY;
        return FALSE;
    }
    // The roots of each span: -2 not yet solved, -3 degenerate, -4 too far
    // to matter, else the count of BSperpr with the roots in the span's row
    // of solved.
    WorkArray<int16_t, 100> got(static_cast<std::size_t>(count));
    WorkArray<double, 100> solved(static_cast<std::size_t>(count) * per_span);
    if (!got.ok() || !solved.ok()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    double coefs[4 * 16];
    const double zero = 0.0, one = 1.0;
    auto solve = [&](int32_t i) {
        const int32_t s = spans[i];
        BSboolean degenerate = FALSE;
        int16_t nc = 0, nr = 0;
        if (!BSspnpow01(rc, curve, &s, &degenerate, &nc, coefs)) return false;
        if (degenerate) {
            got[i] = -3;
            return true;
        }
        if (!BSperpr(rc, order, coefs, &zero, &one, point, &nr, &solved[static_cast<std::size_t>(i) * per_span]))
            return false;
        got[i] = nr;
        return true;
    };
    for (int32_t i = 0; i < count; ++i)
        got[i] = -2;
    WorkArray<double, 100> box(nearest ? static_cast<std::size_t>(count) : 0);
    WorkArray<int32_t, 100> by_box(nearest ? static_cast<std::size_t>(count) : 0);
    double limit = 0.0;
    if (nearest) {
        WorkArray<double, 101> at(static_cast<std::size_t>(count) + 1);
        WorkArray<double, 303> pts(3 * (static_cast<std::size_t>(count) + 1));
        if (!box.ok() || !by_box.ok() || !at.ok() || !pts.ok()) {
            *rc = BSNOSTKMEMORY;
            return FALSE;
        }
        for (int32_t i = 0; i < count; ++i)
            at[i] = curve->knots[spans[i]];
        at[count] = curve->knots[curve->num_poles];
        BScvarrev0(rc, curve, at.data(), count + 1, pts.data());
        if (*rc != 0) return FALSE;
        for (int32_t i = 0; i < count; ++i)
            box[i] = span_box_distsq(curve, spans[i], point);
        ascending_tags(count, box.data(), by_box.data());
        double bound = INFINITY;
        for (int32_t i = 0; i <= count; ++i)
            bound = std::fmin(bound, dist3(&pts[3 * i], point));
        const double slack = 3.0 * tol(BSTOLDIST);
        limit = (bound + slack) * (bound + slack);
        // Nearest boxes first: every foot found is a curve point, so the
        // bound only falls, and the spans left beyond it stay unsolved.
        // A span none of whose points comes within the bound is passed over
        // as well (-4).
        for (int32_t r = 0; r < count && box[by_box[r]] <= limit; ++r) {
            const int32_t i = by_box[r];
            if (!span_may_be_nearer(curve, spans[i], point, std::sqrt(limit))) {
                got[i] = -4;
                continue;
            }
            if (!solve(i)) return FALSE;
            const int32_t s = spans[i];
            for (int16_t k = 0; k < got[i]; ++k) {
                double p[3];
                const double u = curve->knots[s] + (curve->knots[s + 1] - curve->knots[s]) *
                                                       solved[static_cast<std::size_t>(i) * per_span + k];
                BScveval(curve, u, 0, p, rc);
                if (*rc != 0) return FALSE;
                bound = std::fmin(bound, dist3(p, point));
            }
            limit = (bound + slack) * (bound + slack);
        }
    }
    int32_t nf = 0, ni = 0, state = 1;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t s = spans[i];
        if (nearest && (box[i] > limit || got[i] == -4)) {
            state = 1;
            continue;
        }
        if (got[i] == -2 && !solve(i)) return FALSE;
        if (got[i] == -3) continue;
        const int16_t nr = got[i];
        const double* roots = &solved[static_cast<std::size_t>(i) * per_span];
        const double k0 = curve->knots[s], k1 = curve->knots[s + 1];
        if (nr == -1) {
            if (state == 1 || state == 2) {
                ints[2 * ni] = k0;
                ints[2 * ni + 1] = k1;
                ++ni;
                state = state == 1 ? 3 : 4;
            } else {
                ints[2 * ni - 1] = k1;
            }
        } else if (nr == 0) {
            state = 1;
        } else {
            bool first_kept = true;
            for (int16_t r = 0; r < nr; ++r) {
                // The span start is already the previous span's end foot or
                // the open interval's end.
                if (r == 0 && state != 1 && std::fabs(roots[0]) <= kt) continue;
                const double u = k0 + (k1 - k0) * roots[r];
                if (state == 4 && first_kept && nf > 0)
                    list[nf - 1] = u;
                else
                    list[nf++] = u;
                first_kept = false;
            }
            state = std::fabs(roots[nr - 1] - 1.0) <= kt ? 2 : 1;
        }
    }
    if (state == 4 && nf > 0) --nf;
    if (nf > 32767 || ni > 32767) {
        *rc = BSINARG;
        return FALSE;
    }
    double* out_feet = nullptr;
    double* out_ints = nullptr;
    if (nf > 0 && !(out_feet = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(sizeof(double)) * nf)))) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    if (ni > 0 && !(out_ints = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(sizeof(double)) * 2 * ni)))) {
        if (out_feet) BSdbgfree(out_feet);
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    if (nf > 0) {
        std::memcpy(out_feet, list.data(), sizeof(double) * nf);
        *feet = out_feet;
    }
    if (ni > 0) {
        std::memcpy(out_ints, ints.data(), sizeof(double) * 2 * ni);
        *intervals = out_ints;
    }
    *num_feet = static_cast<int16_t>(nf);
    *num_intervals = static_cast<int16_t>(ni);
    return TRUE;
}

} // namespace

extern "C" {

BSboolean BSnormals(int32_t* rc, BScurve* curve, const double* point, int16_t* num_feet, double** feet,
                    int16_t* num_intervals, double** intervals) {
    *rc = 0;
    RcLog log(rc, "BSnormals");
    null_weights(curve);
    return normals(rc, curve, point, false, num_feet, feet, num_intervals, intervals);
}

void BSfndcvcsp(BScurve* curve, int32_t* count, double* cusps, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndcvcsp");
    null_weights(curve);
    *count = 0;
    int16_t is_cusp = 0;
    if (curve->phy_closed) {
        BStstcvcusp(rc, curve, 0, &is_cusp);
        if (*rc != 0) return;
        if (is_cusp) cusps[(*count)++] = u_start(curve);
    }
    if (curve->order >= curve->num_poles) return;
    const double kt = curve_ktol(curve, rc);
    if (*rc != 0) return;
    WorkArray<double, 100> values(static_cast<std::size_t>(curve->num_knots));
    WorkArray<int32_t, 100> index(static_cast<std::size_t>(curve->num_knots));
    if (!values.ok() || !index.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t runs = 0;
    BSfindmkts(rc, &curve->order, &curve->num_poles, curve->knots, &kt, &runs, values.data(), index.data());
    for (int32_t r = 0; r < runs && *rc == 0; ++r) {
        BStstcvcusp(rc, curve, index[r] - 1, &is_cusp);
        if (*rc == 0 && is_cusp) cusps[(*count)++] = curve->knots[index[r]];
    }
}

void BStstcvcusp(int32_t* rc, const BScurve* curve, int32_t k, int16_t* is_cusp) {
    *rc = 0;
    RcLog log(rc, "BStstcvcusp");
    *is_cusp = 0;
    const int32_t n = curve->num_poles;
    const bool closed = curve->phy_closed != 0;
    if (k < 0 || k >= n || n < 2 || (!closed && (k == 0 || k == n - 1))) {
        *rc = BSINARG;
        return;
    }
    const double* w = curve->rational ? curve->weights : nullptr;
    const double threshold = tol(BSTOLSQDIST) * 0.1;
    double Pk[3], A[3], B[3];
    point_at(curve->poles, w, k, Pk);
    for (int32_t j = k == 0 ? n - 2 : k - 1;; --j) {
        point_at(curve->poles, w, j, A);
        if (j <= 0 || distsq3(A, Pk) > threshold) break;
    }
    for (int32_t j = k == n - 1 ? 1 : k + 1;; ++j) {
        point_at(curve->poles, w, j, B);
        if (j >= n - 1 || distsq3(B, Pk) > threshold) break;
    }
    const BSboolean collinear = BScollin(rc, A, Pk, B);
    if (*rc != 0) return;
    double in[3], out[3];
    sub3(in, A, Pk);
    sub3(out, Pk, B);
    *is_cusp = !(collinear && dot3(in, out) >= 0.0);
}

void BSmdistptcv(BScurve* curve, const double* point, int16_t* n_int, int16_t* n_min, double** params,
                 double* dist, double** intervals, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdistptcv");
    null_weights(curve);
    *n_int = 0;
    *n_min = 0;
    const double kt = curve_ktol(curve, rc);
    if (*rc != 0) return;
    int16_t nf = 0, ni = 0;
    double* feet = nullptr;
    double* ints = nullptr;
    if (!normals(rc, curve, point, true, &nf, &feet, &ni, &ints)) return;
    // The arrays of BSnormals go with every return.
    struct Release {
        double*& a;
        double*& b;
        ~Release() {
            if (a) BSdbgfree(a);
            if (b) BSdbgfree(b);
        }
    } release{feet, ints};
    if (nf == 0) feet = nullptr;
    if (ni == 0) ints = nullptr;

    const int32_t ncusp_room = curve->order < curve->num_poles ? curve->num_poles - curve->order + 1 : 0;
    ScratchArray<double> cusps(ncusp_room);
    int32_t nc = 0;
    if (ncusp_room > 0) {
        if (!cusps.get()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        BSfndcvcsp(curve, &nc, cusps.get(), rc);
        if (*rc != 0) return;
    }
    ScratchArray<double> cand(2 * (static_cast<long>(nf) + nc + 2));
    if (!cand.get()) {
        *rc = BSNOMEMORY;
        return;
    }
    double* u = cand.get();
    int32_t m = 0;
    const double a = u_start(curve), b = u_end(curve), fine = tol(BSTOLFINE), dt = tol(BSTOLDIST);
    auto near_any = [&](double x, int32_t upto) {
        for (int32_t i = 0; i < upto; ++i)
            if (std::fabs(u[i] - x) <= kt) return true;
        return false;
    };
    for (int32_t i = 0; i < nf; ++i)
        u[m++] = feet[i];
    if (!near_any(a, nf)) u[m++] = a;
    if (!near_any(b, nf)) u[m++] = b;
    for (int32_t i = 0; i < nc; ++i)
        if (!near_any(cusps.get()[i], m)) u[m++] = cusps.get()[i];
    // Distances beside the parameters, ends snapped.
    double* d = u + m;
    auto distance_at = [&](double& x, double* out) {
        if (std::fabs(x - a) <= fine) x = a;
        if (std::fabs(x - b) <= fine) x = b;
        double p[3];
        BScveval(curve, x, 0, p, rc);
        *out = dist3(p, point);
        return *rc == 0;
    };
    for (int32_t i = 0; i < m; ++i)
        if (!distance_at(u[i], &d[i])) return;
    // Isolated minima: indices into u, kept at the front of a second list.
    ScratchArray<int32_t> mins(m);
    if (!mins.get()) {
        *rc = BSNOMEMORY;
        return;
    }
    int32_t nm = 1;
    double best = d[0];
    mins.get()[0] = 0;
    for (int32_t i = 1; i < m; ++i) {
        if (d[i] < best - dt) {
            best = d[i];
            mins.get()[0] = i;
            nm = 1;
        } else if (d[i] < best + dt) {
            mins.get()[nm++] = i;
        }
    }
    double* out_ints = nullptr;
    int32_t kept = 0;
    if (ni > 0) {
        out_ints = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(sizeof(double)) * 2 * ni));
        if (!out_ints) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        WorkArray<double, 100> idist(static_cast<std::size_t>(ni));
        if (!idist.ok()) {
            BSdbgfree(out_ints);
            *rc = BSNOSTKMEMORY;
            return;
        }
        int32_t far = 0;
        for (int32_t k = 0; k < ni; ++k) {
            double x = ints[2 * k];
            if (!distance_at(x, &idist[k])) {
                BSdbgfree(out_ints);
                return;
            }
        }
        for (int32_t k = 0; k < ni; ++k) {
            if (idist[k] < best - dt) {
                nm = 0;
                break;
            }
            if (idist[k] > best + dt) ++far;
        }
        if (far == ni) {
            BSdbgfree(out_ints);
            out_ints = nullptr;
            *intervals = nullptr;
        } else {
            best = idist[0];
            out_ints[0] = ints[0], out_ints[1] = ints[1];
            kept = 1;
            for (int32_t k = 1; k < ni; ++k) {
                if (idist[k] < best - dt) {
                    best = idist[k];
                    kept = 0;
                } else if (!(idist[k] < best + dt)) {
                    continue;
                }
                out_ints[2 * kept] = ints[2 * k], out_ints[2 * kept + 1] = ints[2 * k + 1];
                ++kept;
            }
        }
    }
    // Isolated minima outside every listed interval.
    int32_t np = 0;
    for (int32_t i = 0; i < nm; ++i) {
        const double x = u[mins.get()[i]];
        bool inside = false;
        for (int32_t k = 0; k < kept && !inside; ++k)
            inside = out_ints[2 * k] <= x && x <= out_ints[2 * k + 1];
        if (!inside) mins.get()[np++] = mins.get()[i];
    }
    double* out_params = nullptr;
    if (np > 0) {
        out_params = static_cast<double*>(BSdbgalloc(static_cast<int32_t>(sizeof(double)) * np));
        if (!out_params) {
            if (out_ints) BSdbgfree(out_ints);
            *rc = BSNOSTKMEMORY;
            return;
        }
        for (int32_t i = 0; i < np; ++i)
            out_params[i] = u[mins.get()[i]];
        if (np > 1) {
            const int32_t lo = 0, hi = np - 1;
            BSquicksort(rc, &lo, &hi, nullptr, out_params);
        }
        *params = out_params;
    }
    if (kept > 0) *intervals = out_ints;
    *n_min = static_cast<int16_t>(np);
    *n_int = static_cast<int16_t>(kept);
    *dist = best;
}

void BSmdstptarr(int32_t a, const double* points_a, int32_t b, const double* points_b, int32_t* i, int32_t* j,
                 double* distance, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdstptarr");
    if (a < 1 || b < 1) {
        *rc = BSINARG;
        return;
    }
    double best = distsq3(points_a, points_b);
    *i = *j = 0;
    for (int32_t p = 0; p < a; ++p)
        for (int32_t q = 0; q < b; ++q) {
            const double d = distsq3(points_a + 3 * static_cast<long>(p), points_b + 3 * static_cast<long>(q));
            if (d <= best) best = d, *i = p, *j = q;
        }
    *distance = std::sqrt(best);
}

void BSchkuvpars(int16_t uv_pairs, double u_lo, double u_hi, double v_lo, double v_hi, int16_t u_closed,
                 int16_t v_closed, double tol, int32_t n, double* params, int32_t* rc) {
    *rc = 0;
    if (n < 2) return;
    const int32_t stride = uv_pairs ? 2 : 1;
    for (int dir = 0; dir < (uv_pairs ? 2 : 1); ++dir) {
        const double lo = dir == 0 ? u_lo : v_lo, hi = dir == 0 ? u_hi : v_hi;
        const bool closed = (dir == 0 ? u_closed : v_closed) != 0;
        const double h = (hi - lo) / 2.0;
        auto at = [&](int32_t k) -> double& { return params[stride * static_cast<long>(k) + dir]; };
        auto on_seam = [&](double x) { return std::fabs(x - lo) <= tol || std::fabs(x - hi) <= tol; };
        for (int32_t k = 0; k < n; ++k) {
            double& x = at(k);
            if (!on_seam(x)) continue;
            if (uv_pairs && closed) {
                const double neighbour = k == 0 ? at(1) : at(k - 1);
                if (on_seam(neighbour)) {
                    if (k == 0) {
                        at(1) = x;
                        ++k;
                    } else {
                        x = neighbour;
                    }
                    continue;
                }
            }
            const bool to_hi = !(std::fabs(x - lo) <= tol);
            x = to_hi ? hi : lo;
            if (!closed) continue;
            bool flip;
            if (k == 0)
                flip = to_hi ? (n < 4 ? at(1) < h : at(1) < at(2)) : (n < 4 ? at(1) > h : at(2) < at(1));
            else if (k == 1)
                flip = to_hi ? at(0) < h : at(0) > h;
            else
                flip = to_hi ? at(k - 1) < at(k - 2) : at(k - 2) < at(k - 1);
            if (flip) x = to_hi ? lo : hi;
        }
    }
}

void BSmdstptscv(int32_t n, const double* points, BScurve* curve, double* params, double* feet,
                 double* distances, int16_t* within, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdstptscv");
    null_weights(curve);
    *within = 1;
    const double kt = curve_ktol(curve, rc);
    if (*rc != 0) return;
    const double dt = tol(BSTOLDIST), sqtol = tol(BSTOLSQDIST), a = u_start(curve), b = u_end(curve);
    const int32_t np = curve->num_poles, k = curve->order;
    auto take = [&](int32_t i, double u, const double* p, double d) {
        params[i] = u;
        std::memcpy(feet + 3 * static_cast<long>(i), p, sizeof(double) * 3);
        distances[i] = d;
    };
    if (k != 2) {
        double ps[3], pe[3];
        BScveval(curve, a, 0, ps, rc);
        if (*rc == 0) BScveval(curve, b, 0, pe, rc);
        if (*rc != 0) return;
        const int32_t room = np - k + 1;
        WorkArray<double, 100> kv(static_cast<std::size_t>(curve->num_knots));
        WorkArray<int32_t, 100> ki(static_cast<std::size_t>(curve->num_knots));
        WorkArray<double, 300> kp(3 * static_cast<std::size_t>(room > 0 ? room : 1));
        if (!kv.ok() || !ki.ok() || !kp.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        int32_t nk = 0;
        const bool bounded = feet_cover_curve(curve, kt);
        if (k < np) {
            BSfindmkts(rc, &curve->order, &curve->num_poles, curve->knots, &kt, &nk, kv.data(), ki.data());
            for (int32_t r = 0; r < nk && *rc == 0; ++r)
                BScveval(curve, kv[r], 0, &kp[3 * r], rc);
            if (*rc != 0) return;
        }
        for (int32_t i = 0; i < n; ++i) {
            const double* P = points + 3 * static_cast<long>(i);
            double d = dist3(ps, P);
            take(i, a, ps, d);
            if (d >= dt) {
                const double de = dist3(pe, P);
                bool looked_at_all = false;
                if (de < dt) {
                    take(i, b, pe, de);
                } else {
                    if (de < d) take(i, b, pe, de), d = de;
                    looked_at_all = true;
                    for (int32_t r = 0; r < nk; ++r) {
                        const double dk = dist3(&kp[3 * r], P);
                        if (dk < dt) {
                            take(i, kv[r], &kp[3 * r], dk);
                            looked_at_all = false;
                            break;
                        }
                        if (dk < d) take(i, kv[r], &kp[3 * r], dk), d = dk;
                    }
                }
                if (looked_at_all) {
                    int16_t found = 0;
                    double u = 0.0, p[3];
                    int32_t code = 0;
                    BSboolean ok = FALSE;
                    {
                        *rc = 0;
                        RcLog perpa_log(rc, "BSperpa");
                        // Padded for the rounding of evaluated points, so
                        // that a foot as near as the estimate is still met.
                        double reach = d;
                        if (bounded) reach = std::fmin(d, nearby_distance(curve, P, rc));
                        if (*rc != 0) return;
                        reach = reach * (1.0 + 1e-9) + 1e-9 * (1.0 + std::fabs(P[0]) + std::fabs(P[1]) +
                                                                std::fabs(P[2]));
                        ok = perpa(rc, curve, P, P, &kt, ps, pe, &found, &u, &code, reach);
                    }
                    if (!ok) return;
                    if (found) {
                        BScveval(curve, u, 0, p, rc);
                        if (*rc != 0) return;
                        const double df = dist3(p, P);
                        if (df < dt || df < d) take(i, u, p, df);
                    }
                }
            }
            if (distances[i] > 2.0 * tol(BSTOLCHRDHT)) *within = 0;
        }
    } else {
        WorkArray<double, 300> poles(3 * static_cast<std::size_t>(np));
        if (!poles.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        const double* w = curve->rational ? curve->weights : nullptr;
        for (int32_t j = 0; j < np; ++j)
            point_at(curve->poles, w, j, &poles[3 * j]);
        const double* t = curve->knots;
        const bool closed = curve->phy_closed != 0;
        for (int32_t i = 0; i < n; ++i) {
            const double* P = points + 3 * static_cast<long>(i);
            const double* last = &poles[3 * (np - 1)];
            double best = dist3(last, P);
            int32_t bpole = np - 1, remembered = -1;
            bool done = false;
            if (best < dt) {
                take(i, closed && i == 0 ? a : b, last, best);
                done = true;
            }
            for (int32_t j = 0; !done && j + 1 < np; ++j) {
                const double* p0 = &poles[3 * j];
                const double dj = dist3(p0, P);
                if (dj < best) {
                    best = dj, bpole = j;
                    if (dj < dt) {
                        take(i, t[j + 1], p0, dj);
                        done = true;
                        break;
                    }
                }
                double v[3], r[3];
                sub3(v, p0, &poles[3 * (j + 1)]);
                const double vv = lensq3(v);
                if (vv < sqtol) continue;
                sub3(r, p0, P);
                const double s = dot3(r, v) / vv;
                if (!(s > 0.0 && s < 1.0)) continue;
                double q[3];
                for (int c = 0; c < 3; ++c)
                    q[c] = p0[c] + s * v[c];
                const double dq = dist3(q, P);
                if (dq < best) {
                    best = dq;
                    if (dq < dt) {
                        take(i, segment_parameter(t, w, j, s), q, dq);
                        done = true;
                    } else {
                        remembered = j + 1;
                    }
                }
            }
            if (!done) {
                take(i, t[bpole + 1], &poles[3 * bpole], dist3(&poles[3 * bpole], P));
                int32_t refine[3] = {-1, -1, -1};
                if (bpole == 0) {
                    refine[0] = 1, refine[1] = closed ? np - 1 : -1;
                } else if (bpole == np - 1) {
                    refine[0] = np - 1, refine[1] = closed ? 1 : -1;
                } else {
                    refine[0] = bpole, refine[1] = bpole + 1;
                }
                if (remembered != refine[0] && remembered != refine[1]) refine[2] = remembered;
                for (int32_t s : refine) {
                    if (s < 1 || s > np - 1) continue;
                    double sp[6], sk[4];
                    BScurve span{};
                    span.poles = sp, span.knots = sk;
                    double sw[2];
                    if (curve->rational) span.weights = sw;
                    const BSboolean no = FALSE;
                    if (!BSextrcvspn(rc, &s, curve, &span, &no, &no)) return;
                    int16_t found = 0;
                    double u = 0.0, p[3];
                    int32_t code = 0;
                    if (!BSperpa(rc, &span, P, P, &found, &u, &code)) {
                        if (distsq3(&poles[3 * (s - 1)], &poles[3 * s]) < sqtol) {
                            *rc = 0;
                            continue;
                        }
                        return;
                    }
                    if (!found) continue;
                    BScveval(curve, u, 0, p, rc);
                    if (*rc != 0) return;
                    const double df = dist3(p, P);
                    if (df < distances[i]) take(i, u, p, df);
                }
            }
            if (distances[i] > 2.0 * tol(BSTOLCHRDHT)) *within = 0;
        }
    }
    BSchkuvpars(0, a, b, 0.0, 0.0, curve->phy_closed, 0, kt, n, params, rc);
}

void BSmdstptcv(BScurve* curve, const double* point, double* param, double* foot, double* distance,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdstptcv");
    int16_t within = 0;
    BSmdstptscv(1, point, curve, param, foot, distance, &within, rc);
}

} // extern "C"
