// The walk of a compound chain in the xy frame: each element offset by its
// kind, each new piece joined to the last by the class of their corner,
// fillets rebuilt between their neighbours' offsets, the seam closed.
#include "splinemath/bs_cmpoffset.h"
#include "splinemath/bs_arclen.h"
#include "splinemath/bs_conicext.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_cvoffset.h"
#include "splinemath/bs_extdist.h"
#include "splinemath/bs_fillet.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_ofcorner.h"
#include "splinemath/bs_ofutil.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"
#include "splinemath/bs_vroffset.h"

#include "offset/chain_detail.h"
#include "offset/variable_offset.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;
using namespace splinemath::detail::offset::chain;

namespace {

// An element's kind picks its treatment in walk: 51 is offset by its own distance, 53 by a
// distance running from one neighbour's to the other's, and 52 is rebuilt between the offsets on
// either side of it. Another value stops the walk with -2.
constexpr int32_t kOrdinary = 51, kFillet = 52, kTransition = 53;

// One straight segment only: a curve of order 2 with three or more poles is a polyline and does
// not count, even if its poles happen to be in line.
bool is_line(const BScurve* cv) {
    return cv->order == 2 && cv->num_poles == 2;
}

// Point and unit tangent (z set to 0) at u.
int32_t flat_frame(const BScurve* cv, double u, double* p, double* t) {
    // One call with one derivative fills e with the point in e[0..2] and the first derivative in
    // e[3..5]. The z parts are dropped before normalising, so the tangent has unit length in the
    // xy plane.
    double e[6];
    int32_t rc = 0;
    BScveval(cv, u, 1, e, &rc);
    if (rc != 0) return rc;
    p[0] = e[0], p[1] = e[1], p[2] = 0.0;
    t[0] = e[3], t[1] = e[4], t[2] = 0.0;
    BSnorvec(&rc, t);
    return rc;
}

// The extension of a piece by the arc length len beyond its end at u: a
// line along itself, a circular arc along its circle, any other curve
// along its polynomial. Falling short of len (code 5) still extends.
int32_t extend_by_length(BScurve* cv, double len, double u, OwnedRecord& out) {
    int32_t rc = 0;
    // An exact comparison, so callers must pass start_of or end_of of this very curve; a value
    // slightly off the start is taken as the end.
    const bool at_start = u == start_of(cv);
    if (is_line(cv)) {
        if ((rc = alloc_curve(out, 2, 2, false)) != 0) return rc;
        BScurve* l = out.get();
        double p0[3], p1[3], d[3];
        cart_pole(cv, 0, p0);
        cart_pole(cv, 1, p1);
        sub3(d, p0, p1);
        if (!BSnorvec(&rc, d)) return rc;
        // Only the pole at the chosen end moves, by len; the other keeps its place. The knots
        // below are reset to 0..1, so a parameter taken on the old line must not be used on the
        // extended one.
        for (int c = 0; c < 3; ++c) {
            l->poles[c] = p0[c] - (at_start ? len * d[c] : 0.0);
            l->poles[3 + c] = p1[c] + (at_start ? 0.0 : len * d[c]);
        }
        const double k[4] = {0, 0, 1, 1};
        std::copy(k, k + 4, l->knots);
        l->periodic = cv->periodic;
        l->non_uniform = cv->non_uniform;
        return 0;
    }
    OwnedRecord arc;
    if ((rc = alloc_curve(arc, 3, 7, true)) != 0) return rc;
    int16_t kind = 0;
    double centre[3], radius = 0.0;
    BStstcvfarc(cv, &kind, centre, &radius, arc.get(), &rc);
    if (rc != 0) return rc;
    if (kind == 1) {
        // The circle extension takes order 3 only: another arc is extended
        // through the order-3 arc built from it, at the matching end.
        BScurve* a = cv->order == 3 ? cv : arc.get();
        double end = at_start ? start_of(a) : end_of(a);
        // The rebuilt arc need not share the parameters or direction of cv, so u means nothing on
        // it. The point of cv at u is compared with the arc's first and last poles, and the nearer
        // one names the end to extend.
        if (a != cv) {
            double p[3], a0[3], a1[3];
            if ((rc = [&] {
                    int32_t r = 0;
                    BScveval(cv, u, 0, p, &r);
                    return r;
                }()) != 0)
                return rc;
            cart_pole(a, 0, a0);
            cart_pole(a, a->num_poles - 1, a1);
            end = dist3(p, a0) <= dist3(p, a1) ? start_of(a) : end_of(a);
        }
        // Never round the whole circle: a closed extension has no end to
        // cut back to. Half the rest of the circle is far more than any
        // fillet beside it needs.
        double have = 0.0;
        const double a0 = start_of(a), a1 = end_of(a), am = 0.5 * (a0 + a1);
        BSboolean ok = FALSE;
        BSarclen(&rc, &ok, a, &a0, &a1, &am, &have);
        if (rc != 0) return rc;
        // For radius 2 and a quarter arc, have is about 3.14 and the circumference 12.57, so a
        // request of 10 is cut to half of the remaining 9.42, about 4.71.
        len = std::min(len, 0.5 * (2.0 * M_PI * radius - have));
        if ((rc = alloc_curve(out, 3, a->num_poles + 12, true)) != 0) return rc;
        BScncxtdst(9, a, len, end, out.get(), &rc);
    } else {
        double p[3];
        BScveval(cv, u, 0, p, &rc);
        // Room for order - 1 further poles: a curve of order 4 with 6 poles gets a record for 9.
        if (rc == 0) rc = alloc_curve(out, cv->order, cv->order + cv->num_poles - 1, cv->rational != 0);
        if (rc == 0) BSpolyxtdst(cv, p, len, out.get(), &rc);
    }
    return rc == 5 ? 0 : rc;
}

// What the walk keeps from one element to the next.
struct Walk {
    // Number of elements, and so of positions k = 0..g-1. A position is the order of the walk,
    // which differs from the caller's order when the chain begins with a fillet.
    int32_t g = 0;
    BScurve** curves = nullptr; // per position
    const int32_t* idx = nullptr;
    const int32_t* kinds = nullptr;
    const double* distances = nullptr;
    const int32_t* pos = nullptr; // position -> index into curves
    int32_t side = 1;
    const double* normal = nullptr;
    int16_t corner_mode = 0;
    // closed is what the caller asked for and decides whether the seam is joined. closes is
    // measured from the end poles and decides whether a transition at either end of the walk may
    // take its distance from across the seam.
    bool closed = false, closes = false;
    // pieces, src and dist run in parallel and are filled up to count: the curve, the index it
    // came from and its offset distance. Whatever moves or inserts a piece must do the same to all
    // three. pieces and src are the caller's arrays, dist is a work array.
    BScurve** pieces = nullptr;
    int32_t* src = nullptr;
    double* dist = nullptr;
    int32_t count = 0, capacity = 0;
    // Set by a join that leaves the start of the last piece still to be cut at pending_point. The
    // later joins receive both fields, and fillet_step makes the cut itself before it goes on.
    int16_t pending_trim = 0;
    double pending_point[3] = {0, 0, 0};
    // A rebuilt fillet ends on the next offset extended at its start: the
    // next offset is taken from that point, so the fillet keeps its shape.
    bool after_fillet = false;
    double fillet_end[3] = {0, 0, 0}, fillet_radius = 0.0;

    BScurve* element(int32_t k) const { return curves[pos[k]]; }
    // Curves are reached through pos alone, but kinds and distances through idx as well. With pos
    // = {1, 2, 0} and idx = {4, 0, 2}, position 0 is curves[1], while its kind and distance are
    // kinds[0] and distances[0].
    int32_t index(int32_t k) const { return idx[pos[k]]; }
    int32_t kind(int32_t k) const { return kinds[index(k)]; }
    double distance(int32_t k) const { return distances[index(k)]; }
    // Tells the join where it stands in the chain: 1 for the first join when more follow, 2 in the
    // middle, 3 for the last. Four elements give 1, 2, 3; two elements have a single join, which
    // counts as the last.
    int32_t join_mode(int32_t k) const {
        if (k == 1) return g > 2 ? 1 : 3;
        return k == g - 1 ? 3 : 2;
    }
    // Slot i takes c (the old curve released); null leaves it.
    void put(int32_t i, BScurve* c) {
        if (!c) return;
        if (pieces[i]) {
            int32_t r = 0;
            BSfreecv(&r, pieces[i]);
        }
        pieces[i] = c;
    }
};

int32_t offset_element(const Walk& w, int32_t k, OwnedRecord& out) {
    BScurve* cv = w.element(k);
    int32_t rc = 0;
    if (w.kind(k) == kOrdinary) {
        BSxycvoff(cv, w.distance(k), w.corner_mode, w.normal, w.side, out.slot(), &rc);
        return rc;
    }
    const int32_t last = w.g - 1;
    // A transition starts at the distance of the element before it and ends at that of the one
    // after: between neighbours of 2 and 5 it runs from 2 to 5, whatever its own entry says. At an
    // end of the walk the neighbour is taken across the seam if the chain closes there, otherwise
    // the element's own distance is used.
    const double d0 = k > 0 ? w.distance(k - 1) : w.closes ? w.distance(last) : w.distance(k);
    const double d1 = k < last ? w.distance(k + 1) : w.closes ? w.distance(0) : w.distance(k);
    // Linear in arc length from d0 to d1, over the element's own range.
    return offset_law_any_range(cv, d0, d1, 1, nullptr, 0.0, 0.0, w.corner_mode, w.normal, w.side,
                                out.slot());
}

// The next offset from the end of the fillet before it: extended at its
// start as the fillet's own construction extended it, then cut there.
int32_t from_fillet_end(BScurve* off, double d, double r, const double* end, OwnedRecord& out) {
    // The fillet may end before the start of the plain offset, so the offset is first lengthened
    // backwards to make the cut point lie on it. With d = 2 and r = 3 the request is 30.
    int32_t rc = extend_by_length(off, 10.0 * std::max(d, r), start_of(off), out);
    if (rc == 0) rc = start_trim(out, end);
    return rc;
}

// The corner in front of position k, treated by its class.
int32_t corner(Walk& w, int32_t k, BScurve* off) {
    OwnedRecord from_fillet;
    // The flag is cleared at once, so the cut applies to this one offset. From here off points
    // into from_fillet, which must live until the join below is done; the caller still owns the
    // curve it passed in.
    if (w.after_fillet) {
        w.after_fillet = false;
        int32_t rc = from_fillet_end(off, w.distance(k), w.fillet_radius, w.fillet_end, from_fillet);
        if (rc != 0) return rc;
        off = from_fillet.get();
    }
    BScurve* prev = w.element(k - 1);
    BScurve* cur = w.element(k);
    double p[3], t[3], s[3], v[3];
    int32_t rc = flat_frame(prev, end_of(prev), p, t);
    if (rc == 0) rc = flat_frame(cur, start_of(cur), s, v);
    if (rc != 0) return rc;
    // Both points are set one unit from the end of prev, so the class of the corner rests on the
    // two tangent directions and not on a small gap between prev and cur.
    const double before[3] = {p[0] - t[0], p[1] - t[1], 0.0}, after[3] = {p[0] + v[0], p[1] + v[1], 0.0};
    int32_t cls = 0;
    BSzigzag(&rc, before, p, after, w.normal, &w.side, &cls);
    // The joins change w.count, so the old count is kept to place their results. A join may fill
    // slots up to c + 1, hence the room for two more pieces.
    const int32_t c = w.count;
    if (c + 2 > w.capacity) return -2;
    BScurve* r[4] = {nullptr, nullptr, nullptr, nullptr};
    const double d = w.distance(k);
    if (cls == 1) {
        BScmpmrgoff(w.pieces[c - 1], off, w.dist[c - 1], d, w.index(k), &w.pending_trim, w.pending_point,
                    &w.count, w.src, w.dist, &r[1], &r[2], &r[3], &rc);
    } else if (cls == 2) {
        BScurve* before_last = c >= 2 ? w.pieces[c - 2] : nullptr;
        BScmpintoff(before_last, w.pieces[c - 1], off, w.join_mode(k), c >= 2 ? w.dist[c - 2] : 0.0,
                    w.dist[c - 1], d, w.index(k), &w.count, w.src, w.dist, &w.pending_trim, w.pending_point,
                    &r[0], &r[1], &r[2], &r[3], &rc);
    } else {
        BScmpextoff(prev, cur, w.pieces[c - 1], off, w.corner_mode, w.dist[c - 1], d, w.normal, w.side,
                    w.index(k), &w.pending_trim, w.pending_point, &w.count, w.src, w.dist, &r[1], &r[2],
                    &r[3], &rc);
    }
    if (rc != 0) return rc;
    // r[i] belongs in slot c - 2 + i: r[0] replaces the piece before the last, r[1] the last, and
    // r[2] and r[3] are added behind it. With c = 3 these are slots 1 to 4. With c = 1 there is no
    // piece before the last and r[0] has no slot.
    if (c >= 2) w.put(c - 2, r[0]);
    for (int i = 1; i < 4; ++i)
        w.put(c - 2 + i, r[i]);
    return 0;
}

// The corner point of two ends: the crossing of the tangent lines at a's
// end and b's start (z 0).
int32_t corner_point(const BScurve* a, const BScurve* b, double* x) {
    double p[3], t[3], q[3], u[3];
    int32_t rc = flat_frame(a, end_of(a), p, t);
    if (rc == 0) rc = flat_frame(b, start_of(b), q, u);
    if (rc != 0) return rc;
    // Each tangent line is given by two points. For a ending at (0,0) along (1,0) and b starting
    // at (3,2) along (0,1), q1 is (3,1) and the crossing is (3,0). If the lines yield no crossing
    // the result is -1.
    const double p1[3] = {p[0] + t[0], p[1] + t[1], 0.0}, q1[3] = {q[0] - u[0], q[1] - u[1], 0.0};
    return BSxln(&rc, p, p1, q, q1, x) ? 0 : -1;
}

// The fillet element rebuilt between the last piece and the next offset.
int32_t fillet_offset(Walk& w, int32_t k, BScurve* next_element, BScurve* next_off, double d_next,
                      OwnedRecord& out) {
    BScurve* fillet = w.element(k);
    BScurve* prev = w.element(k - 1);
    BScurve* last = w.pieces[w.count - 1];
    OwnedRecord arc;
    int32_t rc = alloc_curve(arc, 3, 7, true);
    int16_t kind = 0;
    double centre[3], r = 0.0;
    if (rc == 0) BStstcvfarc(fillet, &kind, centre, &r, arc.get(), &rc);
    if (rc != 0) return rc;
    // Kept for from_fillet_end, which sizes its extension by it. A fillet that is not an arc
    // stores 0, so that a radius from an earlier fillet is not used again.
    w.fillet_radius = kind == 1 ? r : 0.0;
    // Between two lines, or when the fillet is no arc, its shape is kept and only its place
    // changes. The shift comes from two corner points, that of the elements (xi) and that of their
    // offsets (xo): with xi = (5,0) and xo = (4,1), origin is (1,-1). Identity axes and unit scale
    // leave size and direction alone.
    if (kind != 1 || (is_line(prev) && is_line(next_element))) {
        double xi[3], xo[3];
        if ((rc = corner_point(prev, next_element, xi)) != 0 || (rc = corner_point(last, next_off, xo)) != 0)
            return rc;
        const double origin[3] = {xi[0] - xo[0], xi[1] - xo[1], 0.0};
        const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, one = 1.0;
        if ((rc = alloc_curve(out, fillet->order, fillet->num_poles, fillet->rational != 0)) != 0) return rc;
        BScvoton(&rc, origin, id, &one, fillet, out.get());
        return rc;
    }
    double e[3], s[3], g[3];
    cart_pole(last, last->num_poles - 1, e);
    cart_pole(next_off, 0, s);
    // g is a point to guide the fillet construction, first the middle between the two facing ends.
    // If the offsets cross, those ends overshoot and the middle falls on the wrong side, so it is
    // mirrored in the crossing: ends (6,0) and (4,-2) give (5,-1), and a crossing at (4,0) turns
    // this into (3,1).
    for (int c = 0; c < 3; ++c)
        g[c] = 0.5 * (e[c] + s[c]);
    {
        Hits h;
        if ((rc = flat_hits(last, next_off, h)) != 0) return rc;
        if (h.hits() > 0)
            for (int c = 0; c < 3; ++c)
                g[c] = 2.0 * h.point(0)[c] - g[c];
    }
    const double d_last = w.dist[w.count - 1];
    OwnedRecord ext_last, ext_next;
    if ((rc = extend_by_length(last, 10.0 * std::max(d_last, r), end_of(last), ext_last)) != 0 ||
        (rc = extend_by_length(next_off, 10.0 * std::max(d_next, r), start_of(next_off), ext_next)) != 0)
        return rc;
    // Both extensions must exist before this line. put releases the old last piece, so last is
    // dead from here on, and so is next_off when the chain has one piece so far and the seam makes
    // both the same curve.
    w.put(w.count - 1, ext_last.take());
    // With neither distance positive the fillet is taken over unchanged, but the last piece stays
    // extended; fillet_step then cuts it or moves its end onto the fillet.
    if (d_last <= 0.0 && d_next <= 0.0) return copy_curve(out, fillet);
    if ((rc = alloc_curve(out, 3, 7, true)) != 0) return rc;
    BSfillet3d(w.pieces[w.count - 1], ext_next.get(), r, e, s, g, w.normal, out.get(), &rc);
    return rc;
}

// Runs in a fixed order: finish a cut still owed to the last piece, get the offset that follows,
// rebuild the fillet, join it to the last piece, then note where it ends so that the next offset
// can start there. Position 0 is never a fillet, because the entry function refuses or rotates
// such chains, so a last piece exists.
int32_t fillet_step(Walk& w, int32_t k) {
    int32_t rc = 0;
    if (w.count + 1 > w.capacity) return -2;
    // The start must be cut before the piece is extended and joined at its other end. The work is
    // done on a copy, so a failure leaves the piece in the list as it was.
    if (w.pending_trim) {
        OwnedRecord last;
        if ((rc = copy_curve(last, w.pieces[w.count - 1])) != 0 ||
            (rc = start_trim(last, w.pending_point)) != 0)
            return rc;
        w.put(w.count - 1, last.take());
        w.pending_trim = 0;
    }
    // A temporary offset, needed only to place the fillet. walk offsets the next element again in
    // its own turn, and this one is released when the step ends.
    OwnedRecord look_ahead;
    BScurve* next_element = nullptr;
    BScurve* next_off = nullptr;
    double d_next = 0.0;
    if (k < w.g - 1) {
        next_element = w.element(k + 1);
        d_next = w.distance(k + 1);
        BSxycvoff(next_element, d_next, w.corner_mode, w.normal, w.side, look_ahead.slot(), &rc);
        if (rc != 0) return rc;
        next_off = look_ahead.get();
    } else {
        // A fillet in the last position occurs only in a closed chain, so what follows it is the
        // first piece, already made. It may have been changed by later joins, and the piece is
        // used as it stands now.
        next_element = w.element(0);
        next_off = w.pieces[0];
        d_next = w.distance(0);
    }
    OwnedRecord f;
    if ((rc = fillet_offset(w, k, next_element, next_off, d_next, f)) != 0) return rc;
    // Join the rebuilt fillet to the last piece.
    OwnedRecord l;
    if ((rc = copy_curve(l, w.pieces[w.count - 1])) != 0) return rc;
    // The ranges are noted before trimming, which shortens them; reparam puts them back
    // afterwards.
    const Range rl = Range::of(l.get()), rf = Range::of(f.get());
    Hits h;
    if ((rc = flat_hits(l.get(), f.get(), h)) != 0) return rc;
    bool trimmed = false;
    if (h.hits() > 0) {
        int32_t best = 0;
        // Of several crossings, the one furthest along the last piece is taken: of hits at 0.2 and
        // 0.9 it is the one at 0.9, and uf is the fillet's parameter at that same hit.
        for (int32_t i = 1; i < h.hits(); ++i)
            if (h.par1(i) > h.par1(best)) best = i;
        const double uf = h.par2(best);
        int32_t status = 0;
        BScvinttrmd(w.dist[w.count - 1], w.distance(k), l.get(), f.get(), w.join_mode(k), w.pending_point,
                    &w.pending_trim, &status, &rc);
        // Code -12 is not treated as a failure: the pair counts as untrimmed, the code is cleared
        // below, and the ends are joined by moving a pole instead.
        if (rc != 0 && rc != -12) return rc;
        if (rc == 0) {
            trimmed = true;
            // Trimming may have moved the start of the fillet slightly past uf, so the value is
            // brought back into the present range. The snap has to come before reparam, as ub is a
            // parameter of the fillet before its range is restored.
            const double ub = std::clamp(uf, start_of(f.get()), end_of(f.get()));
            if ((rc = end_snap(1, l.get(), f.get(), end_of(l.get()), ub)) != 0 ||
                (rc = reparam(l.get(), rl)) != 0 || (rc = reparam(f.get(), rf)) != 0)
                return rc;
        }
        rc = 0;
    }
    // Without a usable crossing the last pole of the piece is set onto the first pole of the
    // fillet. This closes the gap at the cost of bending the end of the piece a little.
    if (!trimmed) {
        double s[3];
        cart_pole(f.get(), 0, s);
        set_pole(l.get(), l.get()->num_poles - 1, s);
    }
    w.put(w.count - 1, l.take());
    // Read after trimming and snapping, so that the next offset starts where the finished fillet
    // ends. The new piece goes into slot count before append raises the count.
    cart_pole(f.get(), f.get()->num_poles - 1, w.fillet_end);
    w.pieces[w.count] = f.take();
    append(&w.count, w.src, w.dist, w.index(k), w.distance(k));
    if (k < w.g - 1) {
        w.after_fillet = true;
        return 0;
    }
    // The first piece follows the fillet at the seam.
    OwnedRecord first;
    // No later corner will start the first piece at the fillet, so it is done here. close_chain
    // still runs afterwards.
    if ((rc = from_fillet_end(w.pieces[0], w.distance(0), w.fillet_radius, w.fillet_end, first)) != 0)
        return rc;
    w.put(0, first.take());
    return 0;
}

int32_t close_chain(Walk& w) {
    const int32_t c = w.count;
    if (c + 1 > w.capacity) return -2;
    // With two pieces or fewer, the second from the end and the second from the front are the end
    // pieces themselves, so they are passed as null with distance 0 and their results are not
    // placed.
    const bool more = c > 2;
    BScurve* r[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    int32_t rc = 0;
    BScmpoffcls(w.element(w.g - 1), w.element(0), more ? w.pieces[c - 2] : nullptr, w.pieces[c - 1],
                w.pieces[0], more ? w.pieces[1] : nullptr, more ? w.dist[c - 2] : 0.0, w.dist[c - 1],
                w.dist[0], more ? w.dist[1] : 0.0, w.g, w.corner_mode, w.normal, w.side, &w.count, w.src,
                w.dist, &w.pending_trim, w.pending_point, &r[0], &r[1], &r[2], &r[3], &r[4], &rc);
    if (rc != 0) return rc;
    if (more) w.put(c - 2, r[0]);
    w.put(c - 1, r[1]);
    w.put(0, r[2]);
    if (more) w.put(1, r[3]);
    // Slot c is the one new piece the seam can add, which is why room for c + 1 pieces is checked
    // first.
    w.put(c, r[4]);
    return 0;
}

// Moves the last m pieces (with their lists) to the front.
void rotate_back(Walk& w, int32_t m) {
    std::rotate(w.pieces, w.pieces + w.count - m, w.pieces + w.count);
    std::rotate(w.src, w.src + w.count - m, w.src + w.count);
    std::rotate(w.dist, w.dist + w.count - m, w.dist + w.count);
}

// Elements are taken in position order. The first one is simply offset and stored, a fillet goes
// to fillet_step, and any other is offset and handed to corner, which joins it to the last piece.
// The seam comes last, since it needs the final state of both ends of the list.
int32_t walk(Walk& w) {
    int32_t rc = 0;
    for (int32_t k = 0; k < w.g; ++k) {
        const int32_t kind = w.kind(k);
        if (kind == kFillet) {
            if ((rc = fillet_step(w, k)) != 0) return rc;
            continue;
        }
        if (kind != kOrdinary && kind != kTransition) return -2;
        OwnedRecord off;
        if ((rc = offset_element(w, k, off)) != 0) return rc;
        if (k == 0) {
            w.pieces[0] = off.take();
            append(&w.count, w.src, w.dist, w.index(0), w.distance(0));
        } else if ((rc = corner(w, k, off.get())) != 0) {
            return rc;
        }
    }
    return w.closed ? close_chain(w) : 0;
}

} // namespace

extern "C" {

// pieces and piece_src must have room for 2 * num_elements + 1 entries, 7 for three elements. The
// input curves remain the caller's; the curves left in pieces are new and pass to the caller.
void BScmpcvoff1(int32_t num_elements, BScurve** curves, const int32_t* kinds, const int32_t* index_list,
                 int32_t side, const double* normal, const double* distances, int16_t corner_mode,
                 int16_t closed, int32_t* num_pieces, BScurve** pieces, int32_t* piece_src, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScmpcvoff1");
    if (num_pieces) *num_pieces = 0;
    const int32_t g = num_elements;
    if (g < 2 || !curves || !kinds || !index_list || !normal || !distances || !num_pieces || !pieces ||
        !piece_src || (side != 1 && side != -1)) {
        *rc = -2;
        return;
    }
    // put releases whatever non-null pointer it finds in a slot, so stale values in the caller's
    // array would be freed as curves.
    for (int32_t i = 0; i < 2 * g + 1; ++i)
        pieces[i] = nullptr;
    for (int32_t i = 0; i < g; ++i)
        if (!sound_curve(curves[i]) || index_list[i] < 0) {
            *rc = -2;
            return;
        }
    const int32_t first = kinds[index_list[0]], last = kinds[index_list[g - 1]];
    // A fillet needs a neighbour on both sides, which the end of an open chain lacks. Two fillets
    // at the front are refused because moving the first to the back would put the second at
    // position 0.
    if ((first == kFillet && !closed) || (last == kFillet && !closed) ||
        (g == 2 && first == kTransition && last == kTransition) ||
        (first == kFillet && kinds[index_list[1]] == kFillet)) {
        *rc = -6;
        return;
    }
    WorkArray<int32_t, 100> pos(g);
    WorkArray<double, 201> dist(2 * g + 1);
    if (!pos.ok() || !dist.ok()) {
        *rc = 33;
        return;
    }
    const bool rotated = first == kFillet;
    for (int32_t k = 0; k < g; ++k)
        pos[k] = rotated ? (k + 1) % g : k;
    Walk w;
    w.g = g;
    w.curves = curves;
    w.idx = index_list;
    w.kinds = kinds;
    w.distances = distances;
    w.pos = pos.data();
    w.side = side;
    w.normal = normal;
    w.corner_mode = corner_mode;
    w.closed = closed != 0;
    w.pieces = pieces;
    w.src = piece_src;
    w.dist = dist.data();
    w.capacity = 2 * g + 1;
    if (w.closed) {
        double e[3], s[3];
        BScurve* a = curves[g - 1];
        BScurve* b = curves[0];
        cart_pole(a, a->num_poles - 1, e);
        cart_pole(b, 0, s);
        w.closes = dist3(e, s) * dist3(e, s) < BSparameters[BSTOLSQDIST];
    }
    *rc = walk(w);
    // Puts the fillet's pieces back in front to match the caller's order. Element indices are not
    // negative, so a negative last source marks a piece added at the seam, which moves along with
    // the fillet: sources 1, 2, 0, -1 become 0, -1, 1, 2.
    if (*rc == 0 && rotated && w.count > 0) rotate_back(w, w.src[w.count - 1] < 0 && w.count > 1 ? 2 : 1);
    *num_pieces = w.count;
}

} // extern "C"
