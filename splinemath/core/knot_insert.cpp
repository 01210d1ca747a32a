// Insertion of one knot value, several times over, into curves and into the
// u or v knots of surfaces, in place or into regrown arrays.
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_tolerance.h"

#include "core/detail.h"
#include "core/knot_checks.h"
#include "core/knot_kernels.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

using namespace splinemath::detail;

namespace {

// The three blocks of a regrown record; all or none are held.
struct Regrown {
    double* poles = nullptr;
    double* weights = nullptr;
    double* knots = nullptr;

    // Exactly the new sizes; -13 (and nothing held) when any block fails.
    int32_t allocate(int64_t num_points, bool rational, int64_t num_knots) {
        poles = alloc_doubles(3 * num_points);
        if (rational) weights = alloc_doubles(num_points);
        knots = alloc_doubles(num_knots);
        if (poles && knots && (weights || !rational)) return 0;
        release();
        return BSNOMEMORY;
    }
    void release() {
        if (poles) BSdbgfree(poles);
        if (weights) BSdbgfree(weights);
        if (knots) BSdbgfree(knots);
        poles = weights = knots = nullptr;
    }
    // The record's pointers take the new blocks; the old ones are released.
    void install(double** p, double** w, double** t) {
        BSdbgfree(*p);
        *p = poles;
        if (weights) {
            BSdbgfree(*w);
            *w = weights;
        }
        BSdbgfree(*t);
        *t = knots;
    }
};

struct Insertion {
    int32_t k;     // the new copies follow knot k (t[k] < u <= t[k + 1])
    int32_t s;     // existing multiplicity: the knots within the tolerance
    int32_t exact; // the knots equal to u itself, which the pole levels may skip
    double u;      // the value inserted: the first matching knot's when there is one
};

// The bit pattern of *d as a signed integer.
inline int64_t bits_of(const double* d) {
    int64_t b;
    std::memcpy(&b, d, sizeof b);
    return b;
}

// First index i of [lo, hi) with below(t + i) false, hi when there is none,
// for a predicate that holds on a prefix; t[hi] must be readable. A
// bisection in power-of-two steps without data-dependent branches, since
// insertion runs it once per call. Two steps at a time: both knots the
// second step may probe are read with the first one's, so the chain of
// dependent loads is half as long; the steps taken are those of one step
// at a time, for every vector.
template <class Below>
inline int32_t first_not_below_by(const double* t, int32_t lo, int32_t hi, Below below) {
    if (hi <= lo) return hi;
    const uint32_t n = static_cast<uint32_t>(hi - lo);
    const double* base = t + lo;
    uint32_t step = uint32_t{1} << (31 - std::countl_zero(n)); // the largest power of two <= n
    base += below(base + step) ? n - step : 0; // no move when step == n: t[hi] is only read
    // Every knot read lies below base + 2 step, which never passes t[hi].
    for (step >>= 1; step >= 2; step >>= 2) {
        const uint32_t half = step >> 1;
        const bool up = below(base + step), up_far = below(base + step + half), up_near = below(base + half);
        base += up ? (up_far ? step + half : step) : (up_near ? half : 0);
    }
    if (step == 1) base = below(base + 1) ? base + 1 : base;
    return static_cast<int32_t>(base - t) + (below(base) ? 1 : 0);
}

// First index i of [lo, hi) with t[i] >= x, hi when there is none, for an
// ordered t. For x > 0 the steps compare bit patterns as integers: a
// double that is no NaN is below such an x exactly when its pattern is,
// and an integer compare shortens the chain of dependent loads that the
// search is.
inline int32_t first_not_below(const double* t, int32_t lo, int32_t hi, double x) {
    if (x > 0.0) {
        const int64_t key = bits_of(&x);
        return first_not_below_by(t, lo, hi, [key](const double* d) { return bits_of(d) < key; });
    }
    return first_not_below_by(t, lo, hi, [x](const double* d) { return *d < x; });
}

// Existing multiplicity of u among the interior knots t[order] .. t[n - 1]:
// the run of knots within tol of u. The new copies take the first match's
// value and go in front of it, which keeps the vector non-decreasing even
// when the matches differ among themselves; the pole levels then count only
// the matches equal to that value, so the shape stays exact. Without a
// match k is the span of u (t[k] < u < t[k + 1]); a vector that is not
// ordered there gives -2.
int32_t locate(int16_t order, int32_t n, const double* t, double u, double tol, Insertion* ins) {
    ins->s = ins->exact = 0;
    ins->u = u;
    const int32_t first = first_not_below(t, order, n, u - tol);
    while (first + ins->s < n && std::fabs(t[first + ins->s] - u) <= tol)
        ++ins->s;
    ins->k = first - 1;
    if (ins->s == 0) return t[ins->k] < u && u < t[first] ? 0 : BSINARG;
    ins->u = t[first];
    while (ins->exact < ins->s && t[first + ins->exact] == ins->u)
        ++ins->exact;
    return 0;
}

// One copy of u into a curve with room, the call of knot-by-knot
// refinement. The knots move first, so that the next call's search need not
// wait for the poles; the level then reads the old t[i + p] at i + p + 1.
// Points k .. n - 1 move up together, which leaves the new point k + 1 a
// copy of P[k].
template <bool Rational>
void insert_once_in_place(BScurve* cv, const Insertion& ins) {
    const int32_t k = ins.k, p = cv->order - 1, lo = k - p + 1 + ins.exact;
    const int64_t moved = int64_t{cv->num_poles} - k;
    double* t = cv->knots;
    double* P = cv->poles;
    double* W = cv->weights;
    insert_knot_values(t, cv->num_knots, k, 1, ins.u);
    std::memmove(P + 3 * (int64_t{k} + 1), P + 3 * int64_t{k}, sizeof(double) * 3 * moved);
    if constexpr (Rational) std::memmove(W + k + 1, W + k, sizeof(double) * moved);
    for (int32_t i = k; i >= lo; --i) {
        const double a = (ins.u - t[i]) / (t[i + p + 1] - t[i]);
        blend<3>(P + 3 * int64_t{i}, P + 3 * int64_t{i}, 3, a);
        if constexpr (Rational) blend<1>(W + i, W + i, 1, a);
    }
}

// Curve insertion of r copies; the checks are done.
int32_t insert_into_curve(BScurve* cv, const Insertion& ins, int32_t r, bool has_room) {
    const int32_t n = cv->num_poles, nk = cv->num_knots, p = cv->order - 1;
    const bool rational = cv->rational != 0;
    double* t = cv->knots;
    if (has_room && r == 1) {
        if (rational)
            insert_once_in_place<true>(cv, ins);
        else
            insert_once_in_place<false>(cv, ins);
    } else if (has_room) {
        open_gap(cv->poles, rational ? cv->weights : nullptr, kPole, n, ins.k, r);
        insert_levels<3, 1>(cv->poles, rational ? cv->weights : nullptr, kPole, ins.k, r, ins.exact, p, t,
                            ins.u);
        insert_knot_values(t, nk, ins.k, r, ins.u);
    } else {
        Regrown g;
        if (g.allocate(int64_t{n} + r, rational, int64_t{nk} + r) != 0) return BSNOMEMORY;
        copy_with_gap(cv->poles, g.poles, 3, n, ins.k, r);
        if (rational) copy_with_gap(cv->weights, g.weights, 1, n, ins.k, r);
        insert_levels<3, 1>(g.poles, g.weights, kPole, ins.k, r, ins.exact, p, t, ins.u);
        copy_with_gap(t, g.knots, 1, nk, ins.k, r);
        for (int32_t i = 1; i <= r; ++i)
            g.knots[ins.k + i] = ins.u;
        g.install(&cv->poles, &cv->weights, &cv->knots);
    }
    cv->num_poles += r;
    cv->num_knots += r;
    cv->non_uniform = 1;
    return 0;
}

// MultIsTotal: BSadd_ktr (tolerant range, total multiplicity); otherwise
// BSadd_kt2r (strict range, a count of insertions).
template <bool MultIsTotal>
int32_t curve_insert(BScurve* cv, const double* u_in, const int32_t* want_in, bool has_room) {
    if (!u_in || !want_in) return BSNULL;
    if (const int32_t c = check_curve_record(cv); c != 0) return c;
    const double u = *u_in; // before any array moves: u may point into the curve
    const int32_t want = *want_in;
    const int32_t p = cv->order - 1, n = cv->num_poles;
    const double* t = cv->knots;
    const double ktol = BSparameters[BSTOLKNOT];
    if constexpr (MultIsTotal) {
        if (!(u - t[p] >= ktol && t[n] - u >= ktol) || want > p) return BSINARG;
    } else {
        if (!(u > t[p] && u < t[n]) || want < 1 || want > p) return BSINARG;
    }
    Insertion ins{};
    if (const int32_t c = locate(cv->order, n, t, u, ktol, &ins); c != 0) return c;
    if (!MultIsTotal && ins.s + want > p) return BSINARG;
    const int32_t r = MultIsTotal ? want - ins.s : want;
    if (r < 1) return 0;
    return insert_into_curve(cv, ins, r, has_room);
}

// One direction of a surface seen as pole rows (u) or as whole rows (v).
struct SurfaceDirection {
    int16_t order;
    int32_t* num_poles;
    int32_t* num_knots;
    double** knots;
    BSboolean* non_uniform;
    bool in_u;
};

int32_t surface_insert(BSsurface* sf, const double* u_in, const int32_t* mult_in, const BSboolean* room_in,
                       bool in_u) {
    if (!u_in || !mult_in || !room_in) return BSNULL;
    if (const int32_t c = check_surface_record(sf); c != 0) return c;
    const double u = *u_in;
    const int32_t mult = *mult_in;
    const bool has_room = *room_in != 0;
    SurfaceDirection d = in_u ? SurfaceDirection{sf->u_order,  &sf->u_num_poles,   &sf->u_num_knots,
                                                 &sf->u_knots, &sf->u_non_uniform, true}
                              : SurfaceDirection{sf->v_order,  &sf->v_num_poles,   &sf->v_num_knots,
                                                 &sf->v_knots, &sf->v_non_uniform, false};
    const int32_t p = d.order - 1, n = *d.num_poles, nk = *d.num_knots;
    const double* t = *d.knots;
    if (!(u > t[p] && u < t[n]) || mult > p) return BSINARG;
    double tol = 0.0;
    int32_t rc = surface_knot_tol(sf, &tol);
    if (rc != 0) return rc;
    Insertion ins{};
    if (const int32_t c = locate(d.order, n, t, u, tol, &ins); c != 0) return c;
    const int32_t r = mult - ins.s;
    if (r < 1) return 0;

    const bool rational = sf->rational != 0;
    const int32_t nu = sf->u_num_poles, nv = sf->v_num_poles;
    const int32_t rows = in_u ? nv : 1;       // independent insertions
    const int32_t m = in_u ? 1 : nu;          // poles per inserted point
    const int32_t old_len = in_u ? nu : nv;   // points per insertion
    const int32_t stride = in_u ? nu + r : 0; // new row length (u)
    double* P = sf->poles;
    double* W = rational ? sf->weights : nullptr;
    Regrown g;
    if (has_room) {
        if (in_u) {
            // Rows move from the last to the first so that no row is
            // overwritten before it has moved.
            for (int32_t j = nv - 1; j >= 0; --j) {
                const int64_t from = int64_t{j} * nu, to = int64_t{j} * stride;
                std::memmove(P + 3 * (to + ins.k + 1 + r), P + 3 * (from + ins.k + 1),
                             sizeof(double) * 3 * (nu - ins.k - 1));
                std::memmove(P + 3 * to, P + 3 * from, sizeof(double) * 3 * (ins.k + 1));
                if (W) {
                    std::memmove(W + to + ins.k + 1 + r, W + from + ins.k + 1,
                                 sizeof(double) * (nu - ins.k - 1));
                    std::memmove(W + to, W + from, sizeof(double) * (ins.k + 1));
                }
            }
        } else {
            open_gap(P, W, PointWidth{3 * m, m}, old_len, ins.k, r);
        }
    } else {
        const int64_t points = in_u ? int64_t{nu + r} * nv : int64_t{nu} * (nv + r);
        if (g.allocate(points, rational, int64_t{nk} + r) != 0) return BSNOMEMORY;
        for (int32_t j = 0; j < rows; ++j) {
            const int64_t from = int64_t{j} * old_len * m, to = int64_t{j} * stride;
            copy_with_gap(P + 3 * from, g.poles + 3 * to, 3 * m, old_len, ins.k, r);
            if (W) copy_with_gap(W + from, g.weights + to, m, old_len, ins.k, r);
        }
        P = g.poles;
        W = g.weights;
    }
    for (int32_t j = 0; j < rows; ++j) {
        const int64_t base = int64_t{j} * stride;
        if (in_u)
            insert_levels<3, 1>(P + 3 * base, W ? W + base : nullptr, kPole, ins.k, r, ins.exact, p, t,
                                ins.u);
        else
            insert_levels<0, 0>(P, W, PointWidth{3 * m, m}, ins.k, r, ins.exact, p, t, ins.u);
    }
    if (has_room) {
        insert_knot_values(*d.knots, nk, ins.k, r, ins.u);
    } else {
        copy_with_gap(t, g.knots, 1, nk, ins.k, r);
        for (int32_t i = 1; i <= r; ++i)
            g.knots[ins.k + i] = ins.u;
        g.install(&sf->poles, &sf->weights, d.knots);
    }
    *d.num_poles += r;
    *d.num_knots += r;
    *d.non_uniform = 1;
    return 0;
}

} // namespace

BSboolean BSadd_ktr(int32_t* rc, BScurve* curve, const double* u, const int32_t* mult,
                    const BSboolean* has_room) {
    *rc = 0;
    RcLog log(rc, "BSadd_ktr");
    if (!has_room) {
        *rc = BSNULL;
        return FALSE;
    }
    *rc = curve_insert<true>(curve, u, mult, *has_room != 0);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSadd_kt(int32_t* rc, BScurve* curve, const double* u, const int32_t* mult) {
    const BSboolean no_room = FALSE;
    const BSboolean ok = BSadd_ktr(rc, curve, u, mult, &no_room);
    if (*rc != 0) BSdbgrc(*rc, "BSadd_kt");
    return ok;
}

BSboolean BSadd_kt2r(int32_t* rc, BScurve* curve, const double* u, const int32_t* count, BSboolean has_room) {
    *rc = 0;
    RcLog log(rc, "BSadd_kt2r");
    *rc = curve_insert<false>(curve, u, count, has_room != 0);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSadd_uktr(int32_t* rc, BSsurface* surface, const double* u, const int32_t* mult,
                     const BSboolean* has_room) {
    *rc = 0;
    RcLog log(rc, "BSadd_uktr");
    *rc = surface_insert(surface, u, mult, has_room, true);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSadd_vktr(int32_t* rc, BSsurface* surface, const double* v, const int32_t* mult,
                     const BSboolean* has_room) {
    *rc = 0;
    RcLog log(rc, "BSadd_vktr");
    *rc = surface_insert(surface, v, mult, has_room, false);
    return *rc == 0 ? TRUE : FALSE;
}
