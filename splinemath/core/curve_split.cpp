// Parts of curves between parameters, splits at one parameter, deletion of
// a range and the break of a curve at its C0 knots.
#include "splinemath/bs_split.h"

#include "core/detail.h"
#include "core/split_support.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_memory.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// A curve record over working arrays for n poles and nk knots: local up to
// the usual capacities, scratch above them.
class WorkCurve {
  public:
    // Cuts curves apart by knot insertion: one part, two pieces at a parameter, what remains after
    // deleting a range, or all pieces between C0 knots. Two cores do the cutting. part_between
    // inserts knots into a WorkCurve and copies the wanted poles out, while split computes both
    // pieces directly in one insertion triangle. part_through and delete_range choose which
    // stretch to keep and go through normal_part or seam_part, which build on BSactivsplt and
    // normalise the knots. break_curve also uses BSactivsplt, once per piece, and hands the caller
    // an allocated list.
    WorkCurve(int32_t n, int32_t nk, bool rational)
        : poles_(3 * static_cast<std::size_t>(n)), weights_(rational ? n : 0), knots_(nk) {
        cv.poles = poles_.data();
        cv.knots = knots_.data();
        cv.weights = rational ? weights_.data() : nullptr;
        cv.rational = rational ? 1 : 0;
    }
    // Weights are asked about for rational curves only, since a polynomial curve requests none.
    bool ok() const { return poles_.ok() && knots_.ok() && (!cv.rational || weights_.ok()); }
    // Its pointers lead into the arrays of this same object, so the record must not be used after
    // the WorkCurve is gone.
    BScurve cv{};

  private:
    WorkArray<double, 300> poles_;
    WorkArray<double, 100> weights_;
    WorkArray<double, 116> knots_;
};

int32_t find_span(BScurve* cv, double u, int32_t* span) {
    int32_t rc = 0;
    BSfindspn(&rc, &cv->order, &cv->num_poles, cv->knots, &u, span);
    return rc;
}

// The parameters may come in either order; the part always runs upwards from the smaller one. Both
// cuts are raised to knots of multiplicity p in a working copy, after which the part's poles are a
// contiguous block of the working poles.
int32_t part_between(BScurve* cv, double u0, double u1, BScurve* out, bool planar_test) {
    double ktol = 0.0;
    int32_t rc = checked_knot_tol(cv, &ktol);
    if (rc != 0 || (rc = check_result(out, cv->rational != 0)) != 0) return rc;
    if (!(std::fabs(u1 - u0) >= ktol)) return -2;
    const int32_t k = cv->order, n = cv->num_poles, p = k - 1;
    const double* t = cv->knots;
    double a = std::min(u0, u1), b = std::max(u0, u1);
    const double lo = t[k - 1], hi = t[n];
    // Overshooting the range by up to ktol is tolerated and pulled back to the end just below;
    // anything further returns -1.
    if (a < lo - ktol || b > hi + ktol) return -1;
    const bool at_start = std::fabs(a - lo) < ktol, at_end = std::fabs(b - hi) < ktol;
    if (at_start) a = lo;
    if (at_end) b = hi;
    if (at_start && at_end) {
        if (!BScv_copy(&rc, cv, out)) return rc;
        BScnvtomkt(&rc, out);
        return rc;
    }
    // A parameter near an interior knot is cut there exactly.
    for (double* x : {&a, &b}) {
        // Parameters already placed on an end of the range keep that exact value.
        if ((x == &a && at_start) || (x == &b && at_end)) continue;
        for (int32_t j = k; j < n; ++j)
            if (std::fabs(t[j] - *x) < ktol) {
                *x = t[j];
                break;
            }
    }
    const int32_t inserts = (at_start ? 0 : 1) + (at_end ? 0 : 1);
    // Each cut can add up to p poles and p knots: order 4 with 7 poles and two interior cuts needs
    // 13 poles and 17 knots.
    WorkCurve work(n + p * inserts, n + k + p * inserts, cv->rational != 0);
    if (!work.ok()) return 33;
    BScurve* w = &work.cv;
    if (!BScv_copy(&rc, cv, w)) return rc;
    {
        // The knot insertion has to judge equal knots by the same ktol as the snapping above, so
        // BSTOLKNOT is set to it for the length of this block.
        TolGuard guard(&rc, BSTOLKNOT, ktol);
        if (!guard.ok()) return rc;
        const int32_t mult = p;
        const BSboolean room = TRUE;
        if (!at_end && !BSadd_ktr(&rc, w, &b, &mult, &room)) return rc;
        if (!at_start && !BSadd_ktr(&rc, w, &a, &mult, &room)) return rc;
    }
    // The guard holds the address of rc, so the code is looked at again once the guard is gone.
    if (rc != 0) return rc;
    // With one cut, the other side of the part is the curve's own end, which may not be clamped:
    // end 0 when the part begins at the start, otherwise end 1. Two cuts leave no original end in
    // the part.
    if (inserts == 1) {
        BScnvtmekt(at_start ? 0 : 1, w, &rc);
        if (rc != 0) return rc;
    }
    // find_span gives the span that ends at the parameter, so t[sa + 1] is the first copy of a and
    // pole sa lies on the curve at a. Order 4 on 0 0 0 0 1 1 1 2 2 2 3 3 3 3 with a = 1 and b = 2
    // has sa = 3 and sb = 6, hence poles 3 to 6. A part from the start begins at pole 0.
    int32_t sa = 0, sb = 0;
    if (!at_start && (rc = find_span(w, a, &sa)) != 0) return rc;
    if ((rc = find_span(w, b, &sb)) != 0) return rc;
    const int32_t m = sb - sa + 1;
    std::memmove(out->poles, w->poles + 3 * sa, sizeof(double) * 3 * m);
    if (cv->rational) std::memmove(out->weights, w->weights + sa, sizeof(double) * m);
    // Knots k-1 .. m of the part are the working knots from sa + k - 1 on.
    std::memmove(out->knots + (k - 1), w->knots + sa + k - 1, sizeof(double) * (m - k + 2));
    // The cuts have p copies in the working knots; the part needs k at each end. The outer k - 1
    // knots on both sides are therefore filled from its first and last range knots.
    for (int32_t i = 0; i < k - 1; ++i) {
        out->knots[i] = out->knots[k - 1];
        out->knots[m + 1 + i] = out->knots[m];
    }
    out->order = static_cast<int16_t>(k);
    out->num_poles = m;
    out->num_knots = m + k;
    out->periodic = 0;
    out->non_uniform = 1;
    out->phy_closed = 0;
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    out->rational = cv->rational ? 1 : 0;
    if (!out->rational) out->weights = nullptr;
    if (planar_test) return set_planar(out, true);
    out->planar = 0;
    return 0;
}

// Pieces of BScvsplit: arrays that the caller left null are allocated here
// and released again when the call fails.
class PieceArrays {
  public:
    // Runs on each early return of split. It frees just the arrays allocated here and clears their
    // pointers, so the caller's record does not keep a dangling one.
    ~PieceArrays() {
        if (!keep_)
            for (int i = 0; i < count_; ++i) {
                BSdbgfree(*slots_[i]);
                *slots_[i] = nullptr;
            }
    }
    // An array the caller brought is used as it is and must be large enough; its size cannot be
    // checked here.
    bool provide(double** slot, int64_t doubles) {
        if (*slot) return true;
        // The byte count is formed in 64 bits and compared first because the allocator takes a
        // 32-bit size.
        void* p = doubles * 8 <= 0x7FFFFFFF ? BSdbgalloc(static_cast<int32_t>(doubles * 8)) : nullptr;
        if (!p) return false;
        *slot = static_cast<double*>(p);
        slots_[count_++] = slot;
        return true;
    }
    bool piece(BScurve* cv, int32_t poles, int32_t knots, bool rational) {
        return provide(&cv->poles, 3 * int64_t{poles}) && provide(&cv->knots, knots) &&
               (!rational || provide(&cv->weights, poles));
    }
    void keep() { keep_ = true; }

  private:
    // Two pieces with poles, knots and weights make at most six slots. They hold addresses of the
    // caller's fields, not the arrays themselves.
    double** slots_[6] = {};
    int count_ = 0;
    bool keep_ = false;
};

// Zero poles mark the piece as empty, which restart_closed tests for. The array pointers stay as
// the caller set them.
void empty_piece(const BScurve* cv, BScurve* piece) {
    piece->order = cv->order;
    piece->num_poles = 0;
    piece->num_knots = 0;
    piece->periodic = 0;
    piece->non_uniform = 0;
    piece->planar = 0;
    piece->phy_closed = 0;
    piece->rational = cv->rational ? 1 : 0;
    piece->num_boundaries = 0;
    piece->boundaries = nullptr;
}

// Closure, exact when closed.
int32_t close_piece(BScurve* piece) {
    double first[3], last[3];
    cartesian_pole(piece, 0, first);
    cartesian_pole(piece, piece->num_poles - 1, last);
    int32_t rc = 0;
    piece->phy_closed = BSdistptpts(&rc, first, last) <= BSparameters[BSTOLSQDIST] ? 1 : 0;
    if (piece->phy_closed) BScvsetclsd(piece, &rc);
    return rc;
}

// Splits without changing cv, by inserting u until it has full multiplicity. The arrays of left
// and right must be separate from those of cv, which is still read after the first writes to them.
int32_t split(BScurve* cv, double u, BScurve* left, BScurve* right, bool planar_test) {
    double ktol = 0.0;
    int32_t rc = checked_knot_tol(cv, &ktol);
    if (rc != 0) return rc;
    if (!left || !right) return 3;
    const int32_t k = cv->order, n = cv->num_poles, p = k - 1, nk = cv->num_knots;
    const double* t = cv->knots;
    const bool rational = cv->rational != 0;
    double us = u;
    for (int32_t j = k - 1; j <= n; ++j)
        if (std::fabs(t[j] - u) < ktol) us = t[j];
    PieceArrays arrays;
    // A cut at an end gives the whole curve to one side and an empty piece to the other: right
    // gets it at the start, left at the end.
    if (us <= t[k - 1] + ktol || us >= t[n] - ktol) {
        BScurve* copy = us <= t[k - 1] + ktol ? right : left;
        empty_piece(cv, copy == right ? left : right);
        if (!arrays.piece(copy, n, nk, rational)) return -13;
        if (!BScv_copy(&rc, cv, copy)) return rc;
        arrays.keep();
        return 0;
    }
    int32_t s = 0;
    if ((rc = find_span(cv, us, &s)) != 0) return rc;
    int32_t mult = 0;
    for (int32_t j = k; j < n; ++j)
        if (std::fabs(t[j] - t[s + 1]) < ktol) ++mult;
    // A knot of multiplicity k or more already separates the curve there, and the insertion below
    // does not cover it.
    if (mult >= k) return -2;
    // r is the number of insertions still needed. In order 4 a cut inside a span needs 3, at a
    // double knot 1 and at a triple knot none, in which case the triangle loop does not run.
    const int32_t r = std::fabs(us - t[s + 1]) >= ktol ? p : p - mult;
    // For order 4 on 0 0 0 0 1 2 2 2 2 and u = 0.5, s is 3 and r is 3. That gives 4 poles on the
    // left and 5 on the right, one of them shared. Neither piece exceeds n, because s is at least
    // p.
    const int32_t nl = s + 1, nr = n - s + r;
    if (!arrays.piece(left, nl, nl + k, rational) || !arrays.piece(right, nr, nr + k, rational)) return -13;
    for (BScurve* piece : {left, right}) {
        piece->order = static_cast<int16_t>(k);
        piece->periodic = 0;
        piece->num_boundaries = 0;
        piece->boundaries = nullptr;
        piece->rational = rational ? 1 : 0;
        if (!rational) piece->weights = nullptr;
    }
    left->num_poles = nl;
    left->num_knots = nl + k;
    right->num_poles = nr;
    right->num_knots = nr + k;
    std::memcpy(left->knots, t, sizeof(double) * (s + 1));
    for (int32_t i = 0; i < k; ++i)
        left->knots[s + 1 + i] = us;
    // These r + 1 copies and any copies of us that follow in t add up to k, so the right piece
    // starts clamped.
    for (int32_t i = 0; i <= r; ++i)
        right->knots[i] = us;
    std::memcpy(right->knots + r + 1, t + s + 1, sizeof(double) * (nk - s - 1));
    // Poles up to s - r and from s on are unaffected by the insertion and are copied; the gaps in
    // between are filled from the triangle.
    std::memcpy(left->poles, cv->poles, sizeof(double) * 3 * (s - r + 1));
    std::memcpy(right->poles + 3 * r, cv->poles + 3 * s, sizeof(double) * 3 * (n - s));
    if (rational) {
        std::memcpy(left->weights, cv->weights, sizeof(double) * (s - r + 1));
        std::memcpy(right->weights + r, cv->weights + s, sizeof(double) * (n - s));
    }
    // Insertion triangle on the homogeneous poles s - r .. s.
    WorkArray<double, 64> q(4 * static_cast<std::size_t>(r + 1));
    if (!q.ok()) return 33;
    for (int32_t i = 0; i <= r; ++i) {
        std::memcpy(&q[4 * i], cv->poles + 3 * (s - r + i), sizeof(double) * 3);
        q[4 * i + 3] = rational ? cv->weights[s - r + i] : 1.0;
    }
    for (int32_t j = 1; j <= r; ++j) {
        // i runs downwards because q[i - 1] must still hold the value of the previous round.
        for (int32_t i = r; i >= j; --i) {
            const int32_t kk = s - r + i;
            // t[kk] is at most t[s], which lies below us, and the upper knot is at least t[s + 1],
            // so the divisor is positive. In the example above j = 1, i = 3 gives (0.5 - 0) / (2 -
            // 0) = 0.25.
            const double alpha = (us - t[kk]) / (t[kk + k - j] - t[kk]);
            for (int c = 0; c < 4; ++c)
                q[4 * i + c] = (1.0 - alpha) * q[4 * (i - 1) + c] + alpha * q[4 * i + c];
        }
        // After round j, q[j] is final for the left piece and q[r] for the right one, so the left
        // poles fill upwards and the right poles downwards. Both arrive at the point at us when j
        // = r.
        std::memcpy(left->poles + 3 * (s - r + j), &q[4 * j], sizeof(double) * 3);
        std::memcpy(right->poles + 3 * (r - j), &q[4 * r], sizeof(double) * 3);
        if (rational) {
            left->weights[s - r + j] = q[4 * j + 3];
            right->weights[r - j] = q[4 * r + 3];
        }
    }
    bool on_knot = false;
    for (int32_t j = 0; j < nk; ++j)
        if (std::fabs(t[j] - us) < ktol) on_knot = true;
    for (BScurve* piece : {left, right}) {
        if ((rc = close_piece(piece)) != 0) return rc;
        // Pieces of a uniform curve stay uniform only when cut on a knot: with knots one apart, a
        // cut at 1.5 leaves a first interval of 0.5. A piece of a non-uniform curve counts as
        // uniform when it is a single span.
        piece->non_uniform = cv->non_uniform ? (piece->order != piece->num_poles) : !on_knot;
        if (!planar_test)
            piece->planar = 0;
        else if ((rc = set_planar(piece, false)) != 0)
            return rc;
    }
    // Reached on success alone; from here the caller owns the arrays allocated above.
    arrays.keep();
    return 0;
}

// A part by BSactivsplt (planar test on), normalised to [0, 1].
int32_t normal_part(BScurve* cv, double u0, double u1, BScurve* out) {
    int32_t rc = 0;
    const BSboolean planar = TRUE;
    if (!BSactivsplt(&rc, cv, &u0, &u1, out, &planar)) return rc;
    BSnorkts(&rc, &out->order, &out->num_poles, out->knots);
    return rc;
}

// The part of a closed curve through its seam: [from, end] followed by
// [start, to], normalised to [0, 1]. The result can hold up to num_poles +
// order - 1 poles; out grows when it has less.
int32_t seam_part(BScurve* cv, double from, double to, BScurve* out) {
    const int32_t n = cv->num_poles, k = cv->order;
    const bool rational = cv->rational != 0;
    WorkCurve tail(n, n + k, rational), head(n, n + k, rational);
    if (!tail.ok() || !head.ok()) return 33;
    int32_t rc = 0;
    const BSboolean planar = TRUE;
    const double lo = cv->knots[k - 1], hi = cv->knots[n];
    // The order matters for the join below: the tail ends at the seam and the head starts there.
    if (!BSactivsplt(&rc, cv, &from, &hi, &tail.cv, &planar)) return rc;
    if (!BSactivsplt(&rc, cv, &lo, &to, &head.cv, &planar)) return rc;
    if ((rc = check_result(out, rational)) != 0) return rc;
    const int32_t poles = tail.cv.num_poles + head.cv.num_poles - 1;
    if ((rc = grow_result(out, rational, poles, poles + k, n, n + k)) != 0) return rc;
    BScomb2cvs(&tail.cv, &head.cv, out, &rc);
    if (rc != 0) return rc;
    BSnorkts(&rc, &out->order, &out->num_poles, out->knots);
    return rc;
}

// On a closed curve u_mid chooses between the two ways from u0 to u1. On [0, 10] with 2 and 6,
// u_mid = 4 gives [2, 6], while u_mid = 8 gives [6, 10] followed by [0, 2]. On an open curve u_mid
// has no influence.
int32_t part_through(BScurve* cv, double u0, double u_mid, double u1, BScurve* out) {
    double ktol = 0.0;
    int32_t rc = checked_knot_tol(cv, &ktol);
    if (rc != 0) return rc;
    const int32_t k = cv->order, n = cv->num_poles;
    const double lo = cv->knots[k - 1], hi = cv->knots[n];
    const double a = std::min(u0, u1), b = std::max(u0, u1);
    const bool same = std::fabs(u0 - u1) < ktol;
    const bool closed = cv->phy_closed != 0;
    // Equal parameters mean a single point, returned as a curve through BSptcvgen. On a closed
    // curve with u_mid elsewhere they mean a full turn and go on to the cases below.
    if (same && (!closed || (a <= u_mid && u_mid <= b))) {
        if ((rc = check_result(out, cv->rational != 0)) != 0) return rc;
        double point[3];
        BScveval(cv, 0.5 * (u0 + u1), 0, point, &rc);
        if (rc != 0) return rc;
        BSptcvgen(point, cv->order, cv->rational, out, &rc);
        return rc;
    }
    if (!closed || (a < u_mid && u_mid < b)) return normal_part(cv, u0, u1, out);
    // When the larger parameter is the end of the curve, the tail up to the seam would be empty,
    // so the rest is one plain part. The next line is the same case at the start.
    if (std::fabs(b - hi) < ktol) return normal_part(cv, lo, a, out);
    if (std::fabs(a - lo) < ktol) return normal_part(cv, b, hi, out);
    return seam_part(cv, b, a, out);
}

int32_t delete_range(BScurve* cv, double u0, double u_mid, double u1, int32_t* count, BScurve* out1,
                     BScurve* out2) {
    double ktol = 0.0;
    int32_t rc = checked_knot_tol(cv, &ktol);
    if (rc != 0) return rc;
    const int32_t k = cv->order, n = cv->num_poles;
    const double lo = cv->knots[k - 1], hi = cv->knots[n];
    auto at = [ktol](double x, double y) { return std::fabs(x - y) < ktol; };
    // An empty range and the whole curve are both refused, in either order of the parameters.
    if (at(u0, u1) || (at(u0, lo) && at(u1, hi)) || (at(u1, lo) && at(u0, hi))) return -2;
    const double a = std::min(u0, u1), b = std::max(u0, u1);
    if (cv->phy_closed) {
        // On a closed curve u_mid marks the side to delete, so it has to be clearly inside one of
        // them.
        if (at(u_mid, u0) || at(u_mid, u1)) return -2;
        // u_mid lies outside [a, b], so the stretch through the seam is deleted and [a, b]
        // remains.
        if (!(a < u_mid && u_mid < b)) return normal_part(cv, u0, u1, out1);
        // The deleted range may end at an end of the curve: what remains is
        // then the one part on the other side.
        if (at(b, hi)) return normal_part(cv, lo, a, out1);
        if (at(a, lo)) return normal_part(cv, b, hi, out1);
        return seam_part(cv, b, a, out1);
    }
    // On an open curve a range that touches an end leaves one part, and out2 is not used.
    if (at(u0, lo)) return normal_part(cv, u1, hi, out1);
    if (at(u0, hi)) return normal_part(cv, lo, u1, out1);
    if (at(u1, lo)) return normal_part(cv, u0, hi, out1);
    if (at(u1, hi)) return normal_part(cv, lo, u0, out1);
    // Deleting 3 to 6 from an open curve on [0, 10] leaves [0, 3] in out1 and [6, 10] in out2,
    // each renormalised. *count moves from 1 to 2 after both have succeeded.
    if ((rc = normal_part(cv, lo, a, out1)) != 0) return rc;
    if ((rc = normal_part(cv, b, hi, out2)) != 0) return rc;
    *count = 2;
    return 0;
}

int32_t break_curve(BScurve* cv, int32_t* count, BScurve*** pieces, const BSboolean* planar_test) {
    double ktol = 0.0;
    int32_t rc = checked_knot_tol(cv, &ktol);
    if (rc != 0) return rc;
    const int32_t k = cv->order, n = cv->num_poles;
    WorkArray<double, 100> values(cv->num_knots);
    WorkArray<int32_t, 100> indices(cv->num_knots);
    if (!values.ok() || !indices.ok()) return 33;
    int32_t breaks = 0;
    // With as many poles as the order there is no interior knot to break at.
    if (k < n) {
        BSfindmkts(&rc, &cv->order, &cv->num_poles, cv->knots, &ktol, &breaks, values.data(), indices.data());
        if (rc != 0) return rc;
    }
    // Breaks at 1 and 2 on [0, 3] give the three pieces [0, 1], [1, 2] and [2, 3].
    const int32_t total = breaks + 1;
    auto* list = static_cast<BScurve**>(BSdbgalloc(static_cast<int32_t>(sizeof(BScurve*) * total)));
    if (!list) return -13;
    int32_t made = 0;
    // Uses its own rc2 so that the error that led here is the one returned.
    auto release = [&]() {
        int32_t rc2 = 0;
        for (int32_t i = 0; i < made; ++i)
            if (list[i]) BSfreecv(&rc2, list[i]);
        BSdbgfree(list);
    };
    for (; made < total; ++made) {
        list[made] = nullptr;
        BSalloccv(cv->order, n, cv->rational, 0, &list[made], &rc);
        if (rc != 0) {
            // Counts the failed entry as well, so release also frees it if the allocation left a
            // record behind.
            ++made;
            release();
            return rc;
        }
    }
    // The unbroken curve is copied as it is, without the planar and closure tests that the pieces
    // get.
    if (breaks == 0) {
        BScv_copy(&rc, cv, list[0]);
    } else {
        const double lo = cv->knots[k - 1], hi = cv->knots[n];
        for (int32_t i = 0; i < total && rc == 0; ++i) {
            const double from = i == 0 ? lo : values[i - 1];
            const double to = i == breaks ? hi : values[i];
            // The cut clears phy_closed, so each piece is tested again: a loop between two breaks
            // can be closed by itself.
            if (BSactivsplt(&rc, cv, &from, &to, list[i], planar_test)) BScvtstclsd(list[i], &rc);
        }
    }
    if (rc != 0) {
        release();
        return rc;
    }
    *count = total;
    *pieces = list;
    // The caller now owns the list and its records and frees them as release does, records first.
    // On failure it sees the zero count and null list set by BSbreakcv.
    return 0;
}

} // namespace

BSboolean BSactivsplt(int32_t* rc, BScurve* curve, const double* u0, const double* u1, BScurve* out,
                      const BSboolean* planar_test) {
    *rc = 0;
    RcLog log(rc, "BSactivsplt");
    *rc = part_between(curve, *u0, *u1, out, *planar_test != 0);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BScvsplit(int32_t* rc, BScurve* curve, const double* u, BScurve* left, BScurve* right,
                    const BSboolean* planar_test) {
    *rc = 0;
    RcLog log(rc, "BScvsplit");
    *rc = split(curve, *u, left, right, *planar_test != 0);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSpartofcv(int32_t* rc, BScurve* curve, double u0, double u_mid, double u1, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BSpartofcv");
    *rc = part_through(curve, u0, u_mid, u1, out);
    return *rc == 0 ? TRUE : FALSE;
}

void BSpardelcv(BScurve* curve, double u0, double u_mid, double u1, int32_t* count, BScurve* out1,
                BScurve* out2, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSpardelcv");
    *count = 1;
    *rc = delete_range(curve, u0, u_mid, u1, count, out1, out2);
}

BSboolean BSbreakcv(int32_t* rc, BScurve* curve, int32_t* count, BScurve*** pieces,
                    const BSboolean* planar_test) {
    *rc = 0;
    RcLog log(rc, "BSbreakcv");
    *count = 0;
    *pieces = nullptr;
    *rc = break_curve(curve, count, pieces, planar_test);
    return *rc == 0 ? TRUE : FALSE;
}
