// Closest points of two curves, and of two polylines in one plane.
#include "splinemath/bs_cvcvmin.h"

#include "splinemath/bs_cvcvdist.h"
#include "splinemath/bs_cvcvint.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_polylines.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_vector.h"

#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"
#include "intersect/intersect_detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// One pair of curve points with their parameters and distance.
struct Pair {
    // The fields with 1 belong to the first curve of the call and those with 2 to the second,
    // whichever curve a step happened to start from.
    double u1 = 0.0, u2 = 0.0;
    double p1[3] = {0, 0, 0}, p2[3] = {0, 0, 0};
    double d = 0.0;

    // The points are copied, so P and Q may be short-lived buffers, but they must not overlap the
    // p1 and p2 of the same object, since memcpy does not allow it.
    void set(double a, double b, const double* P, const double* Q, double dist) {
        u1 = a, u2 = b, d = dist;
        std::memcpy(p1, P, sizeof p1);
        std::memcpy(p2, Q, sizeof p2);
    }
};

// The four result arrays; released unless handed to the caller, so that a
// failing call leaves the caller nothing.
class Results {
  public:
    Results() = default;
    Results(const Results&) = delete;
    Results& operator=(const Results&) = delete;
    ~Results() {
        for (double* p : a_)
            if (p) BSdbgfree(p);
    }
    // Stops at the first array that cannot be had; the ones already obtained stay in a_ and the
    // destructor releases them. Call it once per object, because a second call would overwrite
    // pointers that are still owned.
    bool allocate(int32_t n) {
        n_ = n;
        return (a_[0] = result_doubles(n)) && (a_[1] = result_doubles(n)) &&
               (a_[2] = result_doubles(3L * n)) && (a_[3] = result_doubles(3L * n));
    }
    void put(int32_t k, double u1, double u2, const double* P, const double* Q) {
        a_[0][k] = u1;
        a_[1][k] = u2;
        std::memcpy(a_[2] + 3 * k, P, 3 * sizeof(double));
        std::memcpy(a_[3] + 3 * k, Q, 3 * sizeof(double));
    }
    int32_t size() const { return n_; }
    // Ownership passes to the caller here. The pointers are cleared so that the destructor does
    // not free arrays the caller now holds.
    void hand_out(double** par1, double** par2, double** pts1, double** pts2) {
        *par1 = a_[0], *par2 = a_[1], *pts1 = a_[2], *pts2 = a_[3];
        a_[0] = a_[1] = a_[2] = a_[3] = nullptr;
    }

  private:
    double* a_[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t n_ = 0;
};

// The arrays of two projected curves: a local pool of 300 doubles while the
// running total fits, scratch memory for every piece beyond it.
class ProjectionPool {
  public:
    ProjectionPool() = default;
    ProjectionPool(const ProjectionPool&) = delete;
    ProjectionPool& operator=(const ProjectionPool&) = delete;
    ~ProjectionPool() {
        for (int k = 0; k < held_; ++k)
            BSdbgsfree(heap_[k]);
    }
    // Returns null when no memory is left, when six heap pieces are already held, or when the byte
    // count does not fit the 32-bit argument of the allocator. Six is enough for two curves with
    // poles, weights and knots each.
    double* take(long n) {
        if (used_ + n <= kSize) {
            double* p = local_ + used_;
            used_ += n;
            return p;
        }
        // Marks the local pool as full for good, so that even a small later request goes to the
        // heap. Two cubic curves of 40 poles without weights ask for 120, 44, 120 and 44 doubles:
        // the first three fill 284, the last would reach 328 and is allocated.
        used_ = kSize + 1;
        const long bytes = n * static_cast<long>(sizeof(double));
        if (held_ == 6 || bytes > 0x7FFFFFFF) return nullptr;
        double* p = static_cast<double*>(BSdbgsalloc(static_cast<int32_t>(bytes)));
        if (p) heap_[held_++] = p;
        return p;
    }

  private:
    static constexpr long kSize = 300;
    double local_[kSize];
    long used_ = 0;
    double* heap_[6] = {};
    int held_ = 0;
};

// Parallel leads to projection into one plane; coplanar lets two polylines be solved by their
// vertices; general goes to the sampled search.
enum class Relation { general, coplanar, parallel };

const double* weights_of(const BScurve* cv) {
    return cv->rational ? cv->weights : nullptr;
}

double mid_range(const BScurve* cv) {
    return (u_start(cv) + u_end(cv)) * 0.5;
}

// The limits carry the rest of the code: Piece and the span buffers have room for order 16, order
// - 1 is used as a divisor, and having at least order poles guarantees one knot span.
int32_t check_curve(const BScurve* cv) {
    if (!cv || !cv->poles || !cv->knots || (cv->rational && !cv->weights)) return BSNULL;
    if (cv->order < 2 || cv->order > 16) return BSINVORDER;
    if (cv->num_poles < cv->order) return BSINARG;
    return 0;
}

// Point curves: the average pole stands for the curve, at the middle of its
// range.
int32_t point_curves(BScurve* c1, BScurve* c2, bool deg1, bool deg2, Results& res, double* distance) {
    if (!res.allocate(1)) return BSNOMEMORY;
    int32_t rc = 0;
    Pair r;
    // The comma joins both assignments under one condition, so a curve that is not a point leaves
    // its half of r at zero until the search below fills it.
    if (deg1) BSavgpts(&rc, c1->num_poles, c1->poles, weights_of(c1), r.p1), r.u1 = mid_range(c1);
    if (deg2) BSavgpts(&rc, c2->num_poles, c2->poles, weights_of(c2), r.p2), r.u2 = mid_range(c2);
    if (deg1 && deg2) {
        r.d = BSdistptpt(&rc, r.p1, r.p2);
    } else {
        BScurve* other = deg1 ? c2 : c1;
        const double* P = deg1 ? r.p1 : r.p2;
        int16_t n_int = 0, n_min = 0;
        double *params = nullptr, *ints = nullptr, dist = 0.0;
        BSmdistptcv(other, P, &n_int, &n_min, &params, &dist, &ints, &rc);
        if (rc != 0) return rc;
        // A true minimum is preferred, and an intersection parameter is taken where there is none.
        // The value is copied out before the arrays it comes from are released.
        double u = 0.0;
        if (n_min > 0)
            u = params[0];
        else if (n_int > 0)
            u = ints[0];
        else
            rc = BSFAIL;
        if (n_min > 0) BSdbgfree(params);
        if (n_int > 0) BSdbgfree(ints);
        if (rc != 0) return rc;
        // The distance search yields only a parameter, so the point is evaluated from it and
        // stored in the half of r that belongs to the curve that is not a point.
        BScveval(other, u, 0, deg1 ? r.p2 : r.p1, &rc);
        if (rc != 0) return rc;
        (deg1 ? r.u2 : r.u1) = u;
        r.d = dist;
    }
    res.put(0, r.u1, r.u2, r.p1, r.p2);
    *distance = r.d;
    return 0;
}

struct Classified {
    // As relation_of reads it, cls 2 is a line with direction N and cls 3 a plane with normal N, F
    // being a point on either. Other values count as not flat.
    int32_t cls = 0;
    double F[3] = {0, 0, 0}, N[3] = {0, 0, 0};
};

int32_t classify(BScurve* cv, Classified* c) {
    int32_t rc = 0;
    double deviation = 0.0;
    BSlsqptlnpl(cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, 3, &c->cls, c->F, c->N,
                &deviation, &rc);
    return rc;
}

Relation relation_of(const BScurve* c1, const BScurve* c2, const Classified& k1, const Classified& k2) {
    const bool flat1 = k1.cls == 2 || k1.cls == 3, flat2 = k2.cls == 2 || k2.cls == 3;
    // Two lines also end here as general, since neither fit supplies a plane normal. min_distance
    // tests two straight polylines for a common plane later.
    if (!flat1 || !flat2 || (k1.cls == 2 && k2.cls == 2)) return Relation::general;
    const double at = tol(BSTOLANGLE);
    double d[3];
    sub3(d, k2.F, k1.F);
    if (k1.cls != k2.cls) {
        const BScurve* line = k1.cls == 2 ? c1 : c2;
        const Classified& L = k1.cls == 2 ? k1 : k2;
        const double* N = k1.cls == 2 ? k2.N : k1.N;
        // The direction of the first leg; the fitted one where the first two
        // poles coincide.
        double P0[3], P1[3], dir[3];
        point_at(line->poles, weights_of(line), 0, P0);
        point_at(line->poles, weights_of(line), 1, P1);
        sub3(dir, P0, P1);
        if (!normalize3(dir)) std::memcpy(dir, L.N, sizeof dir);
        // The direction is a unit vector, so its product with the normal is the sine of the angle
        // between line and plane. At or above the tolerance the line is not parallel to the plane
        // and no common projection is possible.
        if (std::fabs(dot3(dir, N)) >= at) return Relation::general;
        return std::fabs(dot3(d, N)) <= at ? Relation::coplanar : Relation::parallel;
    }
    // The inner absolute value makes normals that point in opposite directions count as parallel,
    // because a fitted plane has no preferred side.
    if (std::fabs(1.0 - std::fabs(dot3(k1.N, k2.N))) > at) return Relation::general;
    return std::fabs(dot3(d, k2.N)) > at ? Relation::parallel : Relation::coplanar;
}

// The projection of a curve along normal into the plane through F, its
// arrays from the pool.
int32_t project(const BScurve* cv, const double* F, const double* normal, ProjectionPool& pool,
                BScurve* out) {
    *out = BScurve{};
    // The arrays belong to the pool and not to out, so the projected curve is usable only while
    // the pool lives. Weights are requested only for a rational curve, which is why a null there
    // is an error only in that case.
    out->poles = pool.take(3L * cv->num_poles);
    out->weights = cv->rational ? pool.take(cv->num_poles) : nullptr;
    out->knots = pool.take(cv->num_knots);
    if (!out->poles || (cv->rational && !out->weights) || !out->knots) return BSNOSTKMEMORY;
    double N[3] = {normal[0], normal[1], normal[2]};
    int32_t rc = 0;
    BSprj_cv_pl(&rc, cv, F, N, normal, out);
    return rc;
}

// Extra samples per node interval of a curve (a_self, a_other: the average
// pole spacings of it and the other curve): the curve with more knot
// intervals gets 2, the other as many as balance the totals; dense poles
// need fewer, a polyline with long legs against a fine curve more.
int32_t density(const BScurve* c, int32_t m, double a_self, double a_other) {
    // m is three times the larger s of the two curves. With s of 20 and 10, m is 60: the first
    // curve gets 2 extra samples and the second 60 / 10 - 1 = 5, so that (k + 1) * s is 60 for
    // both.
    const int32_t s = c->num_poles + c->order - 1;
    int32_t k = 3 * s == m ? 2 : m / s - 1;
    // A polyline with few poles would be sampled too thinly and one against a much finer curve too
    // heavily; both cases are set to 6.
    if (c->order == 2 && ((k < 6 && c->num_poles < 10) || k > 10)) k = 6;
    const double ch = tol(BSTOLCHRDHT);
    // Replaces whatever was chosen above, the 6 for polylines included: a spacing below 100 chord
    // tolerances leaves 1 extra sample, below 10 none.
    if (a_self < 100.0 * ch) k = a_self >= 10.0 * ch ? 1 : 0;
    if (c->order == 2 && c->num_poles < 50 && a_other > 0.0) {
        const double q = a_self / a_other;
        // A ratio of 20 adds 10 samples, and from 24 on the addition stays at 12. The ratio is
        // limited before the cast because a tiny a_other could push it past the range of int32_t.
        // A ratio of 5.5 truncates to 5 and adds nothing.
        if (q > 5.0) {
            const int32_t r = q < 1e6 ? static_cast<int32_t>(q) : 1000000;
            if (r > 5) k += std::min(r / 2, 12);
        }
    }
    return k;
}

struct Samples {
    // The pointers refer to a block owned by general_case: n parameters, and n points of three
    // doubles.
    int32_t n = 0;
    double* params = nullptr;
    double* points = nullptr;
};

// The cusp of the curve nearest to the sample parameter u, or a corner at u
// itself (a cusp or an open end within the knot tolerance).
struct CuspState {
    bool corner = false, candidate = false;
    double cusp = 0.0;
};

// Expects a freshly constructed s and a buffer large enough for the cusps of the curve;
// general_case sizes one buffer for both curves. At most one of corner and candidate is set by the
// cusp search.
int32_t cusp_state(BScurve* cv, double u, double kt, double* buffer, CuspState* s) {
    int32_t rc = 0;
    // With as many poles as its order the curve is a single span without interior knots, and no
    // cusps are looked up.
    if (cv->order < cv->num_poles) {
        int32_t nc = 0;
        BSfndcvcsp(cv, &nc, buffer, &rc);
        if (rc != 0) return rc;
        double best = 0.0;
        for (int32_t k = 0; k < nc && !s->corner; ++k) {
            const double g = std::fabs(buffer[k] - u);
            if (g <= kt) {
                s->corner = true;
            } else if (!s->candidate || g < best) {
                s->candidate = true, s->cusp = buffer[k], best = g;
            }
        }
        // An earlier cusp may have been noted before the one at u was found. It is dropped, since
        // the corner itself is then tested.
        if (s->corner) s->candidate = false;
    }
    // The seam of a closed curve is not an end: the curve goes on there, so it is left out.
    if (!cv->phy_closed && (std::fabs(u - u_start(cv)) <= kt || std::fabs(u - u_end(cv)) <= kt))
        s->corner = true;
    return rc;
}

// A point of one curve against the other: replaces r when closer.
int32_t try_point(double u_on, const double* P, BScurve* other, bool on_first, Pair* r) {
    int32_t rc = 0;
    double u = 0.0, foot[3], d = 0.0;
    BSmdstptcv(other, P, &u, foot, &d, &rc);
    if (rc != 0) return rc;
    if (d < r->d) {
        if (on_first)
            r->set(u_on, u, P, foot, d);
        else
            r->set(u, u_on, foot, P, d);
    }
    return 0;
}

int32_t try_cusp(BScurve* on, double u_on, BScurve* other, bool on_first, Pair* r) {
    int32_t rc = 0;
    double P[3];
    BScveval(on, u_on, 0, P, &rc);
    if (rc != 0) return rc;
    return try_point(u_on, P, other, on_first, r);
}

// ---- Exhaustive check ------------------------------------------------------
// The sampled search is local: with a coarse sampling it settles in the
// wrong valley on curves that come close in more than one place. Every pair
// of Bezier pieces whose hulls (boxes and capsules round the poles) come
// closer than the distance found is split until both pieces are nearly
// straight, and there Newton steps bounded to the pieces settle it.

// One Bezier piece of a curve over [lo, hi]: homogeneous poles and the box
// of the Cartesian ones.
struct Piece {
    double lo = 0.0, hi = 0.0;
    int32_t order = 0;
    // Each row holds the weighted x, y, z and the weight. Subdivision works on these rows because
    // plain averaging is exact there for rational curves too; Cartesian poles are obtained by
    // dividing by the fourth entry.
    double hp[16][4];
    double bmin[3], bmax[3];
    // A capsule round the poles: the segment s0-s1 along the chord and the
    // largest distance of a pole from the chord's line.
    double s0[3], s1[3], radius;
    bool flat = false;

    // Derives box, capsule and flat from the poles, so it must run after each change to hp or
    // order. With positive weights the curve lies in the convex hull of its Cartesian poles, so
    // both shapes enclose the whole piece and not just the poles.
    void finish() {
        double P[16][3];
        for (int c = 0; c < 3; ++c)
            bmin[c] = INFINITY, bmax[c] = -INFINITY;
        for (int32_t i = 0; i < order; ++i)
            for (int c = 0; c < 3; ++c) {
                const double x = P[i][c] = hp[i][c] / hp[i][3];
                bmin[c] = std::min(bmin[c], x), bmax[c] = std::max(bmax[c], x);
            }
        double e[3];
        sub3(e, P[0], P[order - 1]);
        const double L2 = lensq3(e);
        double dev2 = 0.0, tmin = 0.0, tmax = 1.0;
        // For poles (0,0,0), (1,1,0), (2,0,0) the chord e is (2,0,0) and L2 is 4. The middle pole
        // gives a cross product of squared length 4, hence dev2 = 1, and t = 2 / 4 = 0.5. The
        // capsule is the chord with radius 1, and the piece is not flat.
        for (int32_t i = 1; i + 1 < order; ++i) {
            double v[3], x[3];
            sub3(v, P[0], P[i]);
            if (L2 > 0.0) {
                cross3(v, e, x);
                dev2 = std::max(dev2, lensq3(x) / L2);
                // Poles can project beyond the ends of the chord. Widening tmin and tmax lengthens
                // the segment so that the capsule still covers them.
                const double t = dot3(v, e) / L2;
                tmin = std::min(tmin, t), tmax = std::max(tmax, t);
            } else {
                // A piece whose ends coincide has no chord direction. Distances are taken from the
                // first pole and, as e is zero, the capsule becomes a ball round it.
                dev2 = std::max(dev2, lensq3(v));
            }
        }
        for (int c = 0; c < 3; ++c)
            s0[c] = P[0][c] + tmin * e[c], s1[c] = P[0][c] + tmax * e[c];
        // Rounded up, so that the capsule holds the poles.
        radius = std::sqrt(dev2) * (1.0 + 1e-12) + 1e-300;
        // Flat means that the poles stay within a hundredth of the chord length: for a chord of 2,
        // within 0.02. A loop with coinciding ends fails this and is split further, unless it is
        // so small that the second test accepts it.
        flat = dev2 <= 1e-4 * L2 || (dev2 <= 1e-24 && L2 <= 1e-24);
    }
    // This is the squared length, good enough for comparing which of two pieces is larger.
    double diagonal() const {
        double v[3];
        sub3(v, bmin, bmax);
        return lensq3(v);
    }
    // de Casteljau at the middle, homogeneous.
    void split(Piece* left, Piece* right) const {
        double w[16][4];
        std::memcpy(w, hp, sizeof w);
        left->order = right->order = order;
        const double mid = 0.5 * (lo + hi);
        left->lo = lo, left->hi = mid, right->lo = mid, right->hi = hi;
        for (int32_t r = 0; r < order; ++r) {
            std::memcpy(left->hp[r], w[0], sizeof w[0]);
            std::memcpy(right->hp[order - 1 - r], w[order - 1 - r], sizeof w[0]);
            // Overwriting in place works because i runs upwards: entry i + 1 still belongs to the
            // old level when it is read.
            for (int32_t i = 0; i + 1 < order - r; ++i)
                for (int c = 0; c < 4; ++c)
                    w[i][c] = 0.5 * (w[i][c] + w[i + 1][c]);
        }
        left->finish();
        right->finish();
    }
};

// Squared distance of the segments p0-p1 and q0-q1.
double segment_gap_sq(const double* p0, const double* p1, const double* q0, const double* q1) {
    double d1[3], d2[3], r[3];
    sub3(d1, p0, p1);
    sub3(d2, q0, q1);
    sub3(r, q0, p0);
    const double a = dot3(d1, d1), e = dot3(d2, d2), f = dot3(d2, r);
    double s = 0.0, t = 0.0;
    if (a <= 0.0 && e <= 0.0) return distsq3(p0, q0);
    if (a <= 0.0) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        const double c = dot3(d1, r);
        if (e <= 0.0) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            // den vanishes for parallel segments, where any s on the overlap is as good; s = 0 is
            // taken and t follows from it.
            const double b = dot3(d1, d2), den = a * e - b * b;
            s = den > 0.0 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
            // t belongs to the point of the second line nearest to s. If it has to be clamped, s
            // is found again for that end. For (0,0,0)-(1,0,0) and (3,1,0)-(3,2,0), s is clamped
            // from 3 to 1, t comes out as -1 and becomes 0, s stays 1, and the squared distance is
            // 4 + 1 = 5.
            t = (b * s + f) / e;
            if (t < 0.0)
                t = 0.0, s = std::clamp(-c / a, 0.0, 1.0);
            else if (t > 1.0)
                t = 1.0, s = std::clamp((b - c) / a, 0.0, 1.0);
        }
    }
    double x[3], y[3];
    for (int k = 0; k < 3; ++k)
        x[k] = p0[k] + s * d1[k], y[k] = q0[k] + t * d2[k];
    return distsq3(x, y);
}

// A lower bound of the squared distance of two pieces: the larger of the
// gaps of their boxes and of their capsules.
double gap_sq(const Piece& a, const Piece& b) {
    double s = 0.0;
    for (int c = 0; c < 3; ++c) {
        // At most one of the two differences is positive. For the ranges [0,1] and [3,4] they are
        // -4 and 2, which adds 4; overlapping ranges add nothing.
        const double g = std::max(a.bmin[c] - b.bmax[c], b.bmin[c] - a.bmax[c]);
        if (g > 0.0) s += g * g;
    }
    const double g = std::sqrt(segment_gap_sq(a.s0, a.s1, b.s0, b.s1)) - a.radius - b.radius;
    // The factor rounds the squared gap down a little, so that rounding in the square root and the
    // subtractions does not lift it above the true value.
    return g > 0.0 ? std::max(s, g * g * (1.0 - 1e-12)) : s;
}

// The Bezier pieces of a curve's spans longer than its knot tolerance.
int32_t curve_pieces(BScurve* cv, double kt, Piece* out, int32_t* n) {
    *n = 0;
    double poles[48], knots[32], weights[16];
    const BSboolean no = FALSE;
    for (int32_t s = cv->order - 1; s < cv->num_poles; ++s) {
        // Repeated knots give spans of zero length. Leaving them out also keeps the division by hi
        // - lo in piece_eval and descend away from zero.
        if (cv->knots[s + 1] - cv->knots[s] <= kt) continue;
        BScurve span{};
        span.poles = poles, span.knots = knots, span.weights = cv->rational ? weights : nullptr;
        int32_t rc = 0;
        if (!BSextrcvspn(&rc, &s, cv, &span, &no, &no) || !BScnvtomkt(&rc, &span)) return rc ? rc : BSFAIL;
        Piece& p = out[(*n)++];
        p.lo = cv->knots[s], p.hi = cv->knots[s + 1], p.order = cv->order;
        for (int32_t i = 0; i < cv->order; ++i) {
            const double w = cv->rational ? weights[i] : 1.0;
            // The enclosures in finish() need positive weights. Written as a negation, the test
            // also rejects NaN. exhaustive_check takes this failure as a reason to leave its check
            // out, not as an error.
            if (!(w > 0.0)) return BSFAIL;
            // The poles are not multiplied by w here: they are taken as already weighted, and
            // finish() divides them.
            p.hp[i][0] = poles[3 * i], p.hp[i][1] = poles[3 * i + 1], p.hp[i][2] = poles[3 * i + 2],
            p.hp[i][3] = w;
        }
        p.finish();
    }
    return 0;
}

// Point, first and second derivative (with respect to the curve parameter)
// of a piece at local t in [0, 1], from its homogeneous poles: no knot-side
// choice at the ends of the piece.
void piece_eval(const Piece& p, double t, double* out) {
    double q[16][4];
    std::memcpy(q, p.hp, sizeof q);
    const int32_t n = p.order - 1;
    double A[3][4] = {};
    // De Casteljau down to three points, then the quadratic's value and
    // derivatives scaled by the degree.
    int32_t m = n;
    for (; m > 2; --m)
        for (int32_t i = 0; i < m; ++i)
            for (int c = 0; c < 4; ++c)
                q[i][c] = (1.0 - t) * q[i][c] + t * q[i + 1][c];
    // After the reduction three points remain, whose differences scaled by n and n * (n - 1) are
    // the derivatives. For the quadratic 0, 0, 1 at t = 0.5, l0 is 0 and l1 is 0.5: value 0.25,
    // first derivative 1, second 2, as for t squared.
    if (n >= 2) {
        for (int c = 0; c < 4; ++c) {
            const double l0 = (1.0 - t) * q[0][c] + t * q[1][c], l1 = (1.0 - t) * q[1][c] + t * q[2][c];
            A[0][c] = (1.0 - t) * l0 + t * l1;
            A[1][c] = n * (l1 - l0);
            A[2][c] = n * (n - 1) * (q[2][c] - 2.0 * q[1][c] + q[0][c]);
        }
    } else {
        for (int c = 0; c < 4; ++c) {
            A[0][c] = (1.0 - t) * q[0][c] + t * q[1][c];
            A[1][c] = q[1][c] - q[0][c];
            A[2][c] = 0.0;
        }
    }
    // The quotient rule turns the homogeneous derivatives into those of the curve. Even a rational
    // line can therefore have a second derivative. Dividing by h and h * h changes from local t to
    // the curve parameter.
    const double h = p.hi - p.lo, w = A[0][3], w1 = A[1][3], w2 = A[2][3];
    for (int c = 0; c < 3; ++c) {
        const double C = A[0][c] / w;
        const double C1 = (A[1][c] - w1 * C) / w;
        const double C2 = (A[2][c] - 2.0 * w1 * C1 - w2 * C) / w;
        out[c] = C, out[3 + c] = C1 / h, out[6 + c] = C2 / (h * h);
    }
}

// Descent from (u, v) to a closest pair of the two pieces by Newton steps
// on the squared distance, bounds kept active where the gradient points
// out, each step halved until it descends. r takes the pair when closer.
void descend(const Piece& a, const Piece& b, double u, double v, Pair* r) {
    double e1[9], e2[9];
    auto eval = [&](double x, double y) {
        piece_eval(a, (x - a.lo) / (a.hi - a.lo), e1);
        piece_eval(b, (y - b.lo) / (b.hi - b.lo), e2);
        return distsq3(e1, e2);
    };
    double f = eval(u, v);
    for (int it = 0; it < 40; ++it) {
        double D[3];
        sub3(D, e2, e1);
        const double* d1 = e1 + 3;
        const double* d2 = e2 + 3;
        // These are halves of the gradient of the squared distance, and H11, H22, H12 halves of
        // its second derivatives. The common factor 2 cancels in the Newton step.
        const double g1 = dot3(D, d1), g2 = -dot3(D, d2);
        const double H11 = dot3(d1, d1) + dot3(D, e1 + 6), H22 = dot3(d2, d2) - dot3(D, e2 + 6);
        const double H12 = -dot3(d1, d2);
        // At the lower bound a positive gradient means that the distance falls only outside the
        // piece, so the parameter is held. When both are held, no allowed direction descends and
        // the search is finished.
        const bool fix1 = (u <= a.lo && g1 > 0.0) || (u >= a.hi && g1 < 0.0);
        const bool fix2 = (v <= b.lo && g2 > 0.0) || (v >= b.hi && g2 < 0.0);
        if (fix1 && fix2) break;
        // Where the curvature is not positive a Newton step would lead towards a maximum. The
        // squared length of the tangent replaces it, which keeps the step downhill; a vanishing
        // tangent gives no step.
        auto one_d = [](double g, double h, double dd) {
            return h > 0.0 ? -g / h : (dd > 0.0 ? -g / dd : 0.0);
        };
        double s1 = 0.0, s2 = 0.0;
        const double det = H11 * H22 - H12 * H12;
        if (fix1) {
            s2 = one_d(g2, H22, dot3(d2, d2));
        } else if (fix2) {
            s1 = one_d(g1, H11, dot3(d1, d1));
        } else if (H11 > 0.0 && det > 1e-14 * H11 * H22) {
            s1 = -(H22 * g1 - H12 * g2) / det;
            s2 = -(H11 * g2 - H12 * g1) / det;
        } else {
            s1 = one_d(g1, H11, dot3(d1, d1));
            s2 = one_d(g2, H22, dot3(d2, d2));
        }
        bool moved = false;
        for (int h = 0; h < 40 && !moved; ++h) {
            const double nu = std::clamp(u + s1, a.lo, a.hi), nv = std::clamp(v + s2, b.lo, b.hi);
            // The step has been clamped or halved away to nothing, so further halving cannot help.
            if (nu == u && nv == v) break;
            const double fn = eval(nu, nv);
            if (fn < f)
                u = nu, v = nv, f = fn, moved = true;
            else
                s1 *= 0.5, s2 *= 0.5;
        }
        if (!moved) break;
    }
    // e1 and e2 may still hold a rejected trial step. Evaluating again makes the stored points
    // match u and v.
    f = eval(u, v);
    const double d = std::sqrt(f);
    if (d < r->d) r->set(u, v, e1, e2, d);
}

// The closest pair of two nearly straight pieces: descents from the
// closest pair of poles and from the four corners, since a bent piece may
// hold a closest pair at either end as well as inside.
void settle(const Piece& a, const Piece& b, Pair* r) {
    double best = INFINITY, u = a.lo, v = b.lo;
    for (int32_t i = 0; i < a.order; ++i)
        for (int32_t j = 0; j < b.order; ++j) {
            double P[3], Q[3];
            for (int c = 0; c < 3; ++c)
                P[c] = a.hp[i][c] / a.hp[i][3], Q[c] = b.hp[j][c] / b.hp[j][3];
            const double d = distsq3(P, Q);
            if (d < best) {
                best = d;
                // A Bezier pole has its natural place at i / (order - 1) of the range: pole 2 of a
                // cubic over [0, 3] starts the descent at 2.
                u = a.lo + (a.hi - a.lo) * i / (a.order - 1);
                v = b.lo + (b.hi - b.lo) * j / (b.order - 1);
            }
        }
    descend(a, b, u, v, r);
    for (double x : {a.lo, a.hi})
        for (double y : {b.lo, b.hi})
            descend(a, b, x, y, r);
}

// Bounds the recursion. A pair that reaches this depth is settled even if its pieces are not flat.
constexpr int32_t kMaxDepth = 48;

// The best pair so far and the number of piece pairs still to visit.
struct Search {
    Pair* r;
    // Shared by all span pairs of one check. When it runs out the search stops and r keeps the
    // best pair found so far, so the effort stays bounded for curves that run side by side.
    long budget;
};

void search_pair(Search& s, const Piece& a, const Piece& b, int32_t depth) {
    // The gap test comes first, so a discarded pair costs no budget. It reads the current r->d,
    // which other branches may have lowered since this pair was queued.
    if (gap_sq(a, b) >= s.r->d * s.r->d || --s.budget < 0) return;
    if ((a.flat && b.flat) || depth >= kMaxDepth) {
        settle(a, b, s.r);
        return;
    }
    // A flat piece is left whole while the other is not flat; otherwise the larger one is halved,
    // which keeps the two of similar size and tightens the gap fastest.
    const bool split_a = !a.flat && (b.flat || a.diagonal() >= b.diagonal());
    Piece lo, hi;
    (split_a ? a : b).split(&lo, &hi);
    const Piece* kids[2] = {&lo, &hi};
    const Piece& other = split_a ? b : a;
    // The nearer half is visited first. A shorter distance found there often lets the second one
    // be dropped by its gap alone.
    if (gap_sq(hi, other) < gap_sq(lo, other)) std::swap(kids[0], kids[1]);
    for (const Piece* k : kids) {
        if (split_a)
            search_pair(s, *k, b, depth + 1);
        else
            search_pair(s, a, *k, depth + 1);
    }
}

// r must already hold a pair with its distance, as that distance is the bound for discarding. The
// result is never farther apart than the pair passed in.
int32_t exhaustive_check(BScurve* c1, BScurve* c2, double kt1, double kt2, Pair* r) {
    const int32_t m1 = c1->num_poles - c1->order + 1, m2 = c2->num_poles - c2->order + 1;
    // Span pairs nearest first, so that the bound tightens early; beyond a
    // million pairs in their natural order.
    struct Entry {
        double gap;
        int32_t i, j;
    };
    const long listed = static_cast<long>(m1) * m2 <= (1L << 20) ? static_cast<long>(m1) * m2 : 0L;
    ScratchArray<Piece> p1(m1), p2(m2);
    ScratchArray<Entry> pairs(listed);
    if (!p1.get() || !p2.get() || (listed > 0 && !pairs.get())) return BSNOSTKMEMORY;
    int32_t n1 = 0, n2 = 0, rc = 0;
    // BSFAIL means that a curve could not be cut into usable pieces. The pair found by sampling
    // then stands and the call succeeds; other codes are passed on.
    if ((rc = curve_pieces(c1, kt1, p1.get(), &n1)) != 0 || (rc = curve_pieces(c2, kt2, p2.get(), &n2)) != 0)
        return rc == BSFAIL ? 0 : rc;
    Search s{r, 20000};
    if (listed == 0) {
        for (int32_t i = 0; i < n1; ++i)
            for (int32_t j = 0; j < n2; ++j)
                search_pair(s, p1.get()[i], p2.get()[j], 0);
        return 0;
    }
    Entry* list = pairs.get();
    int32_t np = 0;
    for (int32_t i = 0; i < n1; ++i)
        for (int32_t j = 0; j < n2; ++j)
            list[np++] = {gap_sq(p1.get()[i], p2.get()[j]), i, j};
    std::sort(list, list + np, [](const Entry& x, const Entry& y) { return x.gap < y.gap; });
    for (int32_t k = 0; k < np && s.budget > 0; ++k)
        search_pair(s, p1.get()[list[k].i], p2.get()[list[k].j], 0);
    return 0;
}

// Sampling, the common normal, re-sampling near the best samples, cusps and
// open ends (two curves that do not meet, in general position).
int32_t general_case(BScurve* w1, BScurve* w2, double kt1, double kt2, Pair* r) {
    int32_t rc = 0;
    double a1 = 0.0, a2 = 0.0;
    BSavgdispts(w1->num_poles, w1->poles, weights_of(w1), &a1, &rc);
    if (rc != 0) return rc;
    BSavgdispts(w2->num_poles, w2->poles, weights_of(w2), &a2, &rc);
    if (rc != 0) return rc;
    const int32_t s1 = w1->num_poles + w1->order - 1, s2 = w2->num_poles + w2->order - 1;
    const int32_t m = 3 * std::max(s1, s2);
    const int32_t k1 = density(w1, m, a1, a2), k2 = density(w2, m, a2, a1);

    // k extra samples in each of num_poles - 1 intervals plus the last point: 10 poles with k = 2
    // need 3 * 9 + 1 = 28. A block holds the parameters first and the points, three doubles each,
    // behind them.
    const long cap1 = (k1 + 1L) * (w1->num_poles - 1) + 1, cap2 = (k2 + 1L) * (w2->num_poles - 1) + 1;
    ScratchArray<double> block1(4 * cap1), block2(4 * cap2);
    if (!block1.get() || !block2.get()) return BSNOSTKMEMORY;
    Samples S1{0, block1.get(), block1.get() + cap1}, S2{0, block2.get(), block2.get() + cap2};
    BScvnodpts(w1, k1, &S1.n, S1.params, S1.points, &rc);
    if (rc != 0) return rc;
    BScvnodpts(w2, k2, &S2.n, S2.params, S2.points, &rc);
    if (rc != 0) return rc;
    int32_t i = 0, j = 0;
    double d = 0.0;
    BSmdstptarr(S1.n, S1.points, S2.n, S2.points, &i, &j, &d, &rc);
    if (rc != 0) return rc;
    r->set(S1.params[i], S2.params[j], S1.points + 3 * i, S2.points + 3 * j, d);
    // Sampled points closer than the distance tolerance are accepted as they are, and all later
    // stages are skipped.
    if (d < tol(BSTOLDIST)) return 0;

    CuspState cs1, cs2;
    {
        const int32_t room = std::max(w1->num_poles - w1->order, w2->num_poles - w2->order) + 1;
        WorkArray<double, 100> cusps(static_cast<std::size_t>(room));
        if (!cusps.ok()) return BSNOSTKMEMORY;
        if ((rc = cusp_state(w1, r->u1, kt1, cusps.data(), &cs1)) != 0) return rc;
        if ((rc = cusp_state(w2, r->u2, kt2, cusps.data(), &cs2)) != 0) return rc;
    }

    // A copy is needed because r is overwritten below, while the sampled points are still used as
    // input and as a fallback.
    const Pair saved = *r;
    double line_poles[6], line_knots[4];
    BScurve line{};
    line.poles = line_poles;
    line.knots = line_knots;
    double n1 = 0.0, n2 = 0.0;
    const BSboolean found = BSlnn2cvs(&rc, w1, w2, saved.p1, saved.p2, &line, &n1, &n2);
    const bool failed = !found || rc != 0;
    // Finding no common normal is an ordinary outcome, for instance when the minimum lies at an
    // open end. Those two codes are cleared and the search goes on by re-sampling; others end the
    // call.
    if (failed && rc != 0 && rc != BSNOPOINT && rc != BSFAIL) return rc;
    rc = 0;
    const double dn = failed ? 0.0 : dist3(line_poles, line_poles + 3);
    // The normal may belong to a farther pair or even a maximum, so it is used only if it is
    // shorter than the sampled distance.
    if (!failed && dn < saved.d) {
        r->set(n1, n2, line_poles, line_poles + 3, dn);
    } else {
        double range1[2], range2[2];
        BSfndneighb(saved.u1, S1.n, S1.params, i, kt1, w1->phy_closed, range1, &rc);
        BSfndneighb(saved.u2, S2.n, S2.params, j, kt2, w2->phy_closed, range2, &rc);
        double u1 = saved.u1, u2 = saved.u2, P[3], Q[3], dr = 0.0;
        BSmdstccgtc(w1, w2, range1, range2, kt1, kt2, &u1, &u2, P, Q, &dr, &rc);
        if (rc != 0) return rc;
        r->set(u1, u2, P, Q, dr);
        if (cs1.candidate && (rc = try_cusp(w1, cs1.cusp, w2, true, r)) != 0) return rc;
        if (cs2.candidate && (rc = try_cusp(w2, cs2.cusp, w1, false, r)) != 0) return rc;
        if (failed && saved.d < r->d) *r = saved;
    }

    // At a corner the minimum need not be perpendicular to the curve, so the corner point itself
    // is measured against the other curve. With corners on both sides the sampled pair is already
    // the pair of corners.
    if (cs1.corner && !cs2.corner && (rc = try_point(saved.u1, saved.p1, w2, true, r)) != 0) return rc;
    if (cs2.corner && !cs1.corner && (rc = try_point(saved.u2, saved.p2, w1, false, r)) != 0) return rc;
    if (cs1.corner && cs2.corner && saved.d < r->d) *r = saved;
    if ((rc = exhaustive_check(w1, w2, kt1, kt2, r)) != 0) return rc;
    // The re-sampling reports points of its last pass with parameters of the
    // one before: the pair is made to match its parameters.
    BScveval(w1, r->u1, 0, r->p1, &rc);
    if (rc == 0) BScveval(w2, r->u2, 0, r->p2, &rc);
    r->d = dist3(r->p1, r->p2);
    return rc;
}

// The whole search; results go to res (count entries) and distance.
int32_t min_distance(BScurve* g1, BScurve* g2, Results& res, double* distance) {
    int32_t rc = 0;
    int16_t deg1 = 0, deg2 = 0;
    // Curves that shrink to a point are handled before the fits and intersections, which have no
    // direction to work with there.
    BStstcvdegn(g1, &deg1, &rc);
    if (rc != 0) return rc;
    BStstcvdegn(g2, &deg2, &rc);
    if (rc != 0) return rc;
    if (deg1 || deg2) return point_curves(g1, g2, deg1 != 0, deg2 != 0, res, distance);

    Classified k1, k2;
    if ((rc = classify(g1, &k1)) != 0 || (rc = classify(g2, &k2)) != 0) return rc;
    Relation rel = relation_of(g1, g2, k1, k2);

    // Curves in parallel planes are worked on as projections into one plane.
    ProjectionPool pool;
    BScurve q1{}, q2{};
    BScurve* w1 = g1;
    BScurve* w2 = g2;
    if (rel == Relation::parallel) {
        // In a parallel relation at least one curve is planar; if the first is a line, the plane
        // comes from the second. The offset along the normal is the same for every pair of points,
        // so the closest pair of the projections has the same parameters as the closest pair of
        // the curves.
        const Classified& plane = k1.cls == 2 ? k2 : k1;
        if ((rc = project(g1, plane.F, plane.N, pool, &q1)) != 0) return rc;
        if ((rc = project(g2, plane.F, plane.N, pool, &q2)) != 0) return rc;
        w1 = &q1, w2 = &q2;
    }
    const bool projected = rel == Relation::parallel;
    // Evaluated on the given curves when the work ran on projections.
    auto finish = [&](const Pair& r) -> int32_t {
        if (!projected) {
            res.put(0, r.u1, r.u2, r.p1, r.p2);
            *distance = r.d;
            return 0;
        }
        double P[3], Q[3];
        int32_t e = 0;
        BScveval(g1, r.u1, 0, P, &e);
        if (e == 0) BScveval(g2, r.u2, 0, Q, &e);
        if (e != 0) return e;
        res.put(0, r.u1, r.u2, P, Q);
        *distance = BSdistptpt(&e, P, Q);
        return 0;
    };

    {
        int32_t n_int = 0, n_over = 0;
        int16_t pts_alloc = 0, over_alloc = 0;
        double *pts = nullptr, *par1 = nullptr, *par2 = nullptr, *opts = nullptr, *opar1 = nullptr,
               *opar2 = nullptr;
        BScvcvint(w1, w2, 1, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &n_int, &n_over,
                  &pts_alloc, &over_alloc, &pts, &par1, &par2, &opts, &opar1, &opar2, &rc);
        // An overlap contributes two entries, its start and its end, stored behind the single
        // points. One point and one overlap give n = 3.
        const int32_t n = rc == 0 ? n_int + 2 * n_over : 0;
        if (n > 0) {
            if (!res.allocate(projected ? 1 : n)) {
                rc = BSNOMEMORY;
            } else if (projected) {
                // Projections that cross mark a closest pair of the given curves, not a meeting.
                // All such crossings have the plane offset as their distance, and the first one is
                // reported, a single point before an overlap.
                Pair r;
                if (n_int > 0)
                    r.set(par1[0], par2[0], pts, pts, 0.0);
                else
                    r.set(opar1[0], opar2[0], opts, opts, 0.0);
                rc = finish(r);
            } else {
                for (int32_t k = 0; k < n_int; ++k)
                    res.put(k, par1[k], par2[k], pts + 3 * k, pts + 3 * k);
                for (int32_t k = 0; k < 2 * n_over; ++k)
                    res.put(n_int + k, opar1[k], opar2[k], opts + 3 * k, opts + 3 * k);
                *distance = 0.0;
            }
        }
        if (pts_alloc) {
            for (double* p : {pts, par1, par2})
                if (p) BSdbgfree(p);
        }
        if (over_alloc) {
            for (double* p : {opts, opar1, opar2})
                if (p) BSdbgfree(p);
        }
        // Reached after the intersection arrays have been released. Curves that meet are finished
        // here, so everything below may assume that w1 and w2 do not meet.
        if (rc != 0 || n > 0) return rc;
    }

    if (!res.allocate(1)) return BSNOMEMORY;
    Pair r;
    if (w1->order == 2 && w1->num_poles == 2 && w2->order == 2 && w2->num_poles == 2) {
        double a0[3], a1[3], b0[3], b1[3], t1 = 0.0, t2 = 0.0;
        point_at(w1->poles, weights_of(w1), 0, a0);
        point_at(w1->poles, weights_of(w1), 1, a1);
        point_at(w2->poles, weights_of(w2), 0, b0);
        point_at(w2->poles, weights_of(w2), 1, b1);
        BSdlsegs2(a0, a1, b0, b1, &r.d, r.p1, r.p2, &t1, &t2, &rc);
        if (rc != 0) return rc;
        // The segment routine returns fractions along the segments; they are converted to curve
        // parameters, with the weights taken into account.
        r.u1 = segment_parameter(w1->knots, weights_of(w1), 0, t1);
        r.u2 = segment_parameter(w2->knots, weights_of(w2), 0, t2);
        return finish(r);
    }

    // From here on cv->weights is read directly, where the code above goes through weights_of, so
    // this has to come first.
    for (BScurve* cv : {g1, g2, w1, w2})
        null_weights(cv);
    const double kt1 = curve_ktol(w1, &rc);
    if (rc != 0) return rc;
    const double kt2 = curve_ktol(w2, &rc);
    if (rc != 0) return rc;

    if (w1->order == 2 && w2->order == 2) {
        // relation_of reports two lines as general because it has no plane to compare. The first
        // two poles of each polyline stand for its line; cls 3 means that the four points span one
        // plane.
        if (k1.cls == 2 && k2.cls == 2) {
            double four[12], normal[3];
            point_at(w1->poles, w1->weights, 0, four);
            point_at(w1->poles, w1->weights, 1, four + 3);
            point_at(w2->poles, w2->weights, 0, four + 6);
            point_at(w2->poles, w2->weights, 1, four + 9);
            int32_t cls = 0;
            BSplanar2(4, four, nullptr, &cls, normal, &rc);
            if (rc != 0) return rc;
            rel = cls == 3 ? Relation::coplanar : Relation::general;
        }
        if (rel != Relation::general) {
            // Also used for projections, which lie in one plane by construction. The intersection
            // test above is what permits it, since BSmdcvcvpl looks only at distances from
            // vertices.
            BSmdcvcvpl(w1, w2, &r.u1, &r.u2, r.p1, r.p2, &r.d, &rc);
            if (rc != 0) return rc;
            return finish(r);
        }
    }

    if ((rc = general_case(w1, w2, kt1, kt2, &r)) != 0) return rc;
    return finish(r);
}

} // namespace

// Both curves must lie in one plane and must not cross; neither is tested. Then the minimum is
// reached at a vertex of one of them. For the crossing segments (0,0)-(2,2) and (0,2)-(2,0) it
// would report the square root of 2 instead of 0. The results count only when rc is 0.
void BSmdcvcvpl(BScurve* curve1, BScurve* curve2, double* par1, double* par2, double* pt1, double* pt2,
                double* distance, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdcvcvpl");
    if (!curve1 || !curve2 || !curve1->poles || !curve2->poles || !curve1->knots || !curve2->knots) {
        *rc = BSNULL;
        return;
    }
    if (curve1->order != 2 || curve2->order != 2 || curve1->num_poles < 2 || curve2->num_poles < 2) {
        *rc = BSINARG;
        return;
    }
    // Sized for the longer curve, because the two passes use the same arrays with the roles
    // exchanged.
    const std::size_t n = static_cast<std::size_t>(std::max(curve1->num_poles, curve2->num_poles));
    WorkArray<double, 300> vertices(3 * n), feet(3 * n);
    WorkArray<double, 100> params(n), dists(n);
    if (!vertices.ok() || !feet.ok() || !params.ok() || !dists.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    bool have = false;
    for (int pass = 0; pass < 2; ++pass) {
        BScurve* from = pass == 0 ? curve1 : curve2;
        BScurve* onto = pass == 0 ? curve2 : curve1;
        const int32_t m = from->num_poles;
        for (int32_t i = 0; i < m; ++i)
            point_at(from->poles, weights_of(from), i, vertices.data() + 3 * i);
        int16_t within = 0;
        BSmdstptscv(m, vertices.data(), onto, params.data(), feet.data(), dists.data(), &within, rc);
        if (*rc != 0) return;
        for (int32_t i = 0; i < m; ++i) {
            // The first vertex is taken unconditionally, as *distance holds no value of ours
            // before that. Later ones must be strictly closer, so on a tie the earlier vertex
            // stays.
            if (have && !(dists[i] < *distance)) continue;
            have = true;
            *distance = dists[i];
            const double* V = vertices.data() + 3 * i;
            const double* G = feet.data() + 3 * i;
            // For order 2, vertex i lies at knot i + 1: with knots 0, 0, 1, 2, 2 the middle of
            // three vertices has parameter knots[2] = 1.
            const double uv = from->knots[i + 1];
            *(pass == 0 ? par1 : par2) = uv;
            *(pass == 0 ? par2 : par1) = params[i];
            std::memcpy(pass == 0 ? pt1 : pt2, V, 3 * sizeof(double));
            std::memcpy(pass == 0 ? pt2 : pt1, G, 3 * sizeof(double));
        }
    }
}

// More than one pair is returned only when the curves meet, with distance 0; otherwise count is 1.
// On success the caller owns the four arrays and releases them with BSdbgfree. On failure count is
// 0 and the arrays are null, once the output pointers have passed their test, and distance is not
// written.
void BSmdistcvcv(BScurve* curve1, BScurve* curve2, int32_t* count, double** par1, double** par2,
                 double** pts1, double** pts2, double* distance, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdistcvcv");
    if (!count || !par1 || !par2 || !pts1 || !pts2 || !distance) {
        *rc = BSNULL;
        return;
    }
    *count = 0;
    *par1 = *par2 = *pts1 = *pts2 = nullptr;
    if ((*rc = check_curve(curve1)) != 0 || (*rc = check_curve(curve2)) != 0) return;
    Results res;
    double d = 0.0;
    if ((*rc = min_distance(curve1, curve2, res, &d)) != 0) return;
    *count = res.size();
    *distance = d;
    // Comes last, after every step that can fail, so an early return leaves the arrays to the
    // destructor of res.
    res.hand_out(par1, par2, pts1, pts2);
}
