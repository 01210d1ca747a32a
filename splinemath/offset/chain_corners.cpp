// Corners of compound chains: the join of a new offset piece to the last
// one by the class of their corner, and the building blocks the walk and
// the closing share with it.
#include "splinemath/bs_cmpoffset.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_exttarget.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_merge.h"
#include "splinemath/bs_ofcorner.h"
#include "splinemath/bs_ofutil.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"

#include "offset/chain_detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace splinemath::detail::offset::chain {

// The ends are compared exactly, so a piece that already has the range r costs no call, while a
// difference of mere rounding still has its knots mapped back.
int32_t reparam(BScurve* cv, const Range& r) {
    int32_t rc = 0;
    if (start_of(cv) != r.t0 || end_of(cv) != r.t1) BSofrparcv(cv, r.t0, r.t1, &rc);
    return rc;
}

// The closest point is sought on a flattened copy, but the cut is made on the piece itself, which
// therefore keeps its heights. The record is exchanged only when both the cut and the remapping
// have succeeded; on an error it still holds the old curve.
int32_t start_trim(OwnedRecord& piece, const double* p) {
    BScurve* cv = piece.get();
    const Range r = Range::of(cv);
    double ktol = 0.0, u = 0.0, foot[3], d = 0.0;
    int32_t rc = 0;
    // The tolerance comes from this curve's own knots and poles, so the end test further down fits
    // its parameter scale.
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, &ktol,
               &rc);
    if (rc != 0) return rc;
    {
        ScratchRecord flat;
        if ((rc = flat_copy(flat, cv)) != 0) return rc;
        const double q[3] = {p[0], p[1], 0.0};
        BSmdstptcv(flat.get(), q, &u, foot, &d, &rc);
        if (rc != 0) return rc;
    }
    OwnedRecord part;
    if ((rc = alloc_curve(part, cv->order, cv->num_poles, cv->rational != 0)) != 0) return rc;
    // A foot this close to the end leaves no part to cut. On a range of 0 to 1 with ktol 1e-9, u =
    // 1 takes this branch, while u = 0.4 goes on to cut out the part from 0.4 to 1.
    if (std::fabs(u - r.t1) < ktol) {
        BSptcvgen(p, cv->order, cv->rational, part.get(), &rc);
    } else {
        const BSboolean no = FALSE;
        BSactivsplt(&rc, cv, &u, &r.t1, part.get(), &no);
    }
    // Callers compare and pass on parameters of the whole range, so a part cut from 0.4 to 1 is
    // stretched to run over 0 to 1 again.
    if (rc == 0) rc = reparam(part.get(), r);
    if (rc == 0) piece.reset(part.take());
    return rc;
}

// The point curve is built apart and put in place only on success, so a failure leaves the old
// piece in the record.
int32_t point_curve(OwnedRecord& piece, const double* p) {
    OwnedRecord pt;
    int32_t rc = alloc_curve(pt, 2, 2, false);
    if (rc == 0) BSptcvgen(p, 2, FALSE, pt.get(), &rc);
    if (rc == 0) piece.reset(pt.take());
    return rc;
}

// The parameters serve the distance test and give the target point, but the pole that moves is an
// end pole whatever they are. On the curve being moved, the caller should therefore pass the
// parameter of that end.
int32_t end_snap(int mode, BScurve* a, BScurve* b, double ua, double ub) {
    double pa[4], pb[4];
    int32_t rc = 0;
    BScvarrev0w(a, 1, &ua, pa, &rc);
    if (rc == 0) BScvarrev0w(b, 1, &ub, pb, &rc);
    if (rc != 0) return rc;
    // The evaluated points still carry their weight as fourth coordinate. With (4, 6, 0, 2) the
    // division gives the Cartesian point (2, 3, 0); the weight itself is left as it was.
    for (int c = 0; c < 3; ++c) {
        pa[c] /= pa[3];
        pb[c] /= pb[3];
    }
    if (dist3(pa, pb) <= BSparameters[BSTOLDIST]) return 0;
    if (mode == 1)
        set_pole(a, a->num_poles - 1, pb);
    else
        set_pole(b, 0, pa);
    return 0;
}

// Flattening leaves the knots alone, so the parameters collected in h hold for a and b as well,
// even where the two cross at different heights.
int32_t flat_hits(const BScurve* a, const BScurve* b, Hits& h) {
    ScratchRecord fa, fb;
    int32_t rc = flat_copy(fa, a);
    if (rc == 0) rc = flat_copy(fb, b);
    if (rc == 0) rc = h.run(fa.get(), fb.get());
    return rc;
}

namespace {

// z of the Cartesian pole k, set on every pole of cv (weighted).
void set_height(BScurve* cv, double z) {
    // Rational poles are stored multiplied by their weight: for z = 5 a pole of weight 2 gets 10.
    for (int32_t k = 0; k < cv->num_poles; ++k)
        cv->poles[3 * k + 2] = z * (cv->rational ? cv->weights[k] : 1.0);
}

// This is the counterpart of set_height: the weight is taken out, so heights of rational and plain
// curves can be compared directly.
double height_of(const BScurve* cv, int32_t k) {
    double p[3];
    cart_pole(cv, k, p);
    return p[2];
}

// Each half gets room for order more poles than cv has, since a split adds knots at u until the
// curve can come apart there.
int32_t split(BScurve* cv, double u, OwnedRecord& left, OwnedRecord& right) {
    int32_t rc = alloc_curve(left, cv->order, cv->num_poles + cv->order, cv->rational != 0);
    if (rc == 0) rc = alloc_curve(right, cv->order, cv->num_poles + cv->order, cv->rational != 0);
    const BSboolean no = FALSE;
    if (rc == 0) BScvsplit(&rc, cv, &u, left.get(), right.get(), &no);
    return rc;
}

// The part that comes first in the parameter must be passed as a. Room is counted with a's order,
// and the result is rational as soon as one of the two is.
int32_t combine(const BScurve* a, const BScurve* b, OwnedRecord& out) {
    int32_t rc =
        alloc_curve(out, a->order, a->num_poles + b->num_poles + a->order, a->rational || b->rational);
    if (rc == 0) BScomb2cvs(a, b, out.get(), &rc);
    return rc;
}

// One side of the meeting: the piece itself cut at the meeting point, or
// the piece with the extension's added part (at the height of the piece's
// end pole) joined on. at_end: the piece meets at its end (else its start).
int32_t one_side(BScurve* cv, BScurve* ext, bool at_end, OwnedRecord& out) {
    OwnedRecord left, right;
    int32_t rc = 0;
    // The parameter ends tell which case applies, as the extension continues the piece's own
    // parameter. A piece over 0 to 1 whose extension ends at 1.3 was lengthened; one whose
    // extension ends at 0.8 is cut at 0.8 instead. At a start, an extension from -0.2 means
    // lengthened.
    const bool extended = at_end ? end_of(cv) < end_of(ext) : start_of(cv) > start_of(ext);
    if (!extended) {
        if ((rc = split(cv, at_end ? end_of(ext) : start_of(ext), left, right)) != 0) return rc;
        out.reset(at_end ? left.take() : right.take());
        return 0;
    }
    // The extension repeats the piece, so it is split at the piece's old end and just the half
    // beyond is used. The piece itself enters the result with its own poles and heights.
    if ((rc = split(ext, at_end ? end_of(cv) : start_of(cv), left, right)) != 0) return rc;
    BScurve* added = at_end ? right.get() : left.get();
    // The extension was computed on flat copies and lies at z = 0. Lifting it to the height of the
    // end pole makes it run on level from there without a step.
    set_height(added, height_of(cv, at_end ? cv->num_poles - 1 : 0));
    // An empty half means that nothing was added, so the piece stands as it is.
    if (added->num_poles == 0) return copy_curve(out, cv);
    return at_end ? combine(cv, added, out) : combine(added, cv, out);
}

} // namespace

int32_t extend_to_meet(OwnedRecord& last, OwnedRecord& next) {
    BScurve* l = last.get();
    BScurve* n = next.get();
    // This is noted before extending, because joining an added part to a line gives it a third
    // pole and the counts no longer show what it was.
    const bool l_line = l->order == 2 && l->num_poles == 2, n_line = n->order == 2 && n->num_poles == 2;
    OwnedRecord el, en;
    // Extending needs more poles than the piece has: a cubic (order 4) with 7 poles gets room for
    // 13.
    int32_t rc = alloc_curve(el, l->order, 2 * l->order + l->num_poles - 2, l->rational != 0);
    if (rc == 0) rc = alloc_curve(en, n->order, 2 * n->order + n->num_poles - 2, n->rational != 0);
    if (rc != 0) return rc;
    {
        ScratchRecord fl, fn;
        if ((rc = flat_copy(fl, l)) != 0 || (rc = flat_copy(fn, n)) != 0) return rc;
        const int32_t ends[2] = {1, 0};
        BSpolyxcvcv(fl.get(), fn.get(), ends, el.get(), en.get(), &rc);
        // A meeting point within a knot tolerance of an end cannot be cut
        // there (-2): the bridge of the corner takes over, as when the
        // extensions do not meet.
        if (rc == -2) return -12;
        if (rc != 0) return rc;
    }
    double x[3];
    // The meeting point is read once, from the extended last, and later given to both sides. Its z
    // stems from the flat copy and is not used.
    cart_pole(el.get(), el.get()->num_poles - 1, x);
    OwnedRecord nl, nn;
    if ((rc = one_side(l, el.get(), true, nl)) != 0 || (rc = one_side(n, en.get(), false, nn)) != 0)
        return rc;
    for (OwnedRecord* r : {&nl, &nn}) {
        BScurve* cv = r->get();
        if (!BSnorkts(&rc, &cv->order, &cv->num_poles, cv->knots)) return rc;
    }
    for (auto [cv, was_line] : {std::pair{nl.get(), l_line}, std::pair{nn.get(), n_line}}) {
        if (!was_line || cv->order != 2 || cv->num_poles != 3) continue;
        const double z0 = height_of(cv, 0);
        // The middle pole can go only if the line is level. A line rising from z 0 to 2 gets an
        // added part at z 2, so its heights are 0, 2, 2 and it must keep three poles; dropping the
        // middle one would change its slope.
        if (std::fabs(height_of(cv, 1) - z0) <= 1e-10 && std::fabs(height_of(cv, 2) - z0) <= 1e-10)
            back_to_two_poles(cv);
    }
    // Both ends exactly at the meeting point, each at its own height.
    double p[3] = {x[0], x[1], height_of(nl.get(), nl.get()->num_poles - 1)};
    // The two sides were cut separately and may differ by rounding, so both get the same x and y
    // here.
    set_pole(nl.get(), nl.get()->num_poles - 1, p);
    p[2] = height_of(nn.get(), 0);
    set_pole(nn.get(), 0, p);
    // The records change hands only after every step has succeeded. outside_corner relies on this
    // when it gets -12 and goes on with the same two pieces.
    last.reset(nl.take());
    next.reset(nn.take());
    return 0;
}

// The ranges are passed in and not read here, because a trim tried earlier in the corner may
// already have changed the knots of both pieces.
int32_t extend_and_trim(OwnedRecord& last, OwnedRecord& next, double d_last, double d_next,
                        int16_t* pending_trim, const double* pending_point, OwnedRecord& bridge,
                        int16_t* poly, const Range& r_last, const Range& r_next) {
    BScurve* l = last.get();
    BScurve* n = next.get();
    OwnedRecord rl, rn;
    int32_t rc = alloc_curve(rl, l->order, 2 * l->order + l->num_poles, l->rational != 0);
    if (rc == 0) rc = alloc_curve(rn, n->order, 2 * n->order + n->num_poles, n->rational != 0);
    if (rc != 0) return rc;
    BScurve* join = nullptr;
    *poly = 0;
    BSexttrmcmp(l, n, d_last, d_next, pending_trim, pending_point, &join, poly, rl.get(), rn.get(), &rc);
    // The bridge is owned before the code is tested, so one made by a call that then failed is
    // still released.
    bridge.reset(join);
    if (rc != 0) return rc;
    if ((rc = reparam(rl.get(), r_last)) != 0 || (rc = reparam(rn.get(), r_next)) != 0) return rc;
    last.reset(rl.take());
    next.reset(rn.take());
    return 0;
}

int32_t snap_to_pending(BScurve* last, BScurve* next, const double* pending_point, bool compare) {
    double u = start_of(next), q[3];
    int32_t rc = 0;
    {
        ScratchRecord flat;
        if ((rc = flat_copy(flat, next)) != 0) return rc;
        const double p[3] = {pending_point[0], pending_point[1], 0.0};
        BSboolean on = FALSE;
        // The parameter is searched in xy, where the pending point was found, and its height plays
        // no part.
        BSprptoncv(&rc, flat.get(), p, &u, &on);
        if (rc != 0) return rc;
    }
    // Evaluating the unflattened next gives the target its true height, so the pole moved onto it
    // meets next in z too.
    BScveval(next, u, 0, q, &rc);
    if (rc != 0) return rc;
    double first[3], lastp[3];
    cart_pole(last, 0, first);
    cart_pole(last, last->num_poles - 1, lastp);
    const double dl = dist3(lastp, q), df = dist3(first, q), bound = 9999999.99;
    int32_t k = -1;
    // With distances 3 to the last pole and 1 to the first, comparing picks the first pole;
    // without comparing, the last pole is taken because 3 is within the bound. On a tie the last
    // pole stays chosen.
    if (compare) {
        // The nearer pole; the first when both lie beyond the bound.
        k = dl < bound ? last->num_poles - 1 : 0;
        if (df < std::min(dl, bound)) k = 0;
    } else if (dl < bound) {
        k = last->num_poles - 1;
    } else if (df < bound) {
        k = 0;
    }
    // k is still -1 only without comparing and with both poles beyond the bound; nothing is moved
    // then.
    if (k >= 0 && dist3(k == 0 ? first : lastp, q) > BSparameters[BSTOLDIST]) set_pole(last, k, q);
    return 0;
}

} // namespace splinemath::detail::offset::chain

using namespace splinemath::detail::offset::chain;

namespace {

bool is_line(const BScurve* cv) {
    return cv->order == 2 && cv->num_poles == 2;
}

// Each corner appends one or two entries starting at *count, so the caller's arrays must have room
// for two more.
bool walk_state(const int32_t* count, const int32_t* src, const double* dist) {
    return count && src && dist && *count >= 0;
}

int32_t smooth_corner(BScurve* last, BScurve* next, double d_last, double d_next, int32_t index,
                      int16_t* pending_trim, const double* pending_point, int32_t* count, int32_t* src,
                      double* dist, BScurve** r1, BScurve** r2, BScurve** r3) {
    // All work is done on copies, so the caller's curves stay as they were and remain the caller's
    // to free.
    OwnedRecord l, n, bridge;
    int32_t rc = copy_curve(l, last);
    if (rc == 0) rc = copy_curve(n, next);
    if (rc != 0) return rc;
    // A cut left over from the corner before concerns the start of last and is made first, since
    // the join below must work on the piece in its final extent. Clearing the flag keeps it from
    // being made twice.
    if (*pending_trim && (rc = start_trim(l, pending_point)) != 0) return rc;
    *pending_trim = 0;
    double e[3], s[3];
    cart_pole(l.get(), l.get()->num_poles - 1, e);
    cart_pole(n.get(), 0, s);
    int16_t poly = 0;
    // The tolerance is a squared one, hence the product of distances.
    if (dist3(e, s) * dist3(e, s) < BSparameters[BSTOLSQDIST]) {
        // The ends meet: nothing to do.
    } else if (std::fabs(d_last - d_next) <= BSparameters[BSTOLDIST]) {
        // Moving a curved piece's end pole would bend it (an arc would stop
        // being one); a straight next piece moves along its own line instead.
        if (!is_line(l.get()) && is_line(n.get()))
            set_pole(n.get(), 0, e);
        else
            set_pole(l.get(), l.get()->num_poles - 1, s);
    } else {
        // The start trim above kept the range, so these are still the ranges the pieces came with.
        const Range rl = Range::of(l.get()), rn = Range::of(n.get());
        if ((rc = extend_and_trim(l, n, d_last, d_next, pending_trim, pending_point, bridge, &poly, rl,
                                  rn)) != 0)
            return rc;
    }
    *r1 = l.take();
    // When the polynomial extension was taken the two pieces meet by themselves, and a bridge is
    // dropped with its record instead of being output.
    if (bridge.get() && !poly) {
        *r2 = bridge.take();
        *r3 = n.take();
        append(count, src, dist, kStraightBridge, std::max(d_last, d_next));
    } else {
        *r2 = n.take();
    }
    // The entry for next follows that of a bridge, so the lists keep the order of the curves. The
    // first result replaces last, whose entry is not touched here.
    append(count, src, dist, index, d_next);
    return 0;
}

int32_t inside_corner(BScurve* before, BScurve* last, BScurve* next, int32_t join_mode, double d_before,
                      double d_last, double d_next, int32_t index, int32_t* count, int32_t* src, double* dist,
                      int16_t* pending_trim, double* pending_point, BScurve** r1, BScurve** r2, BScurve** r3,
                      BScurve** r4) {
    OwnedRecord p, l, n, bridge;
    int32_t rc = before ? copy_curve(p, before) : 0;
    if (rc == 0) rc = copy_curve(l, last);
    if (rc == 0) rc = copy_curve(n, next);
    if (rc != 0) return rc;
    // The ranges are noted before the trim attempts, which may change the knots.
    const Range rl = Range::of(l.get()), rn = Range::of(n.get());
    int32_t status = 0;
    BScvinttrmd(d_last, d_next, l.get(), n.get(), join_mode, pending_point, pending_trim, &status, &rc);
    // Only -12 goes on to the fallbacks; another failure ends the corner.
    if (rc != 0 && rc != -12) return rc;
    bool swallowed = false;
    if (rc == 0) {
        if ((rc = reparam(l.get(), rl)) != 0 || (rc = reparam(n.get(), rn)) != 0) return rc;
        if ((rc = snap_to_pending(l.get(), n.get(), pending_point, true)) != 0) return rc;
    } else {
        rc = 0;
        if (p.get()) {
            const Range rp = Range::of(p.get());
            // If last does not reach next, it may be short enough to be skipped: the piece before
            // it is trimmed against next in its place.
            BScvinttrmd(d_before, d_next, p.get(), n.get(), join_mode, pending_point, pending_trim, &status,
                        &rc);
            if (rc != 0 && rc != -12) return rc;
            if (rc == 0) {
                if ((rc = start_trim(n, pending_point)) != 0) return rc;
                // The cut asked for is made: the next corner must not cut again.
                *pending_trim = 0;
                if ((rc = reparam(p.get(), rp)) != 0 || (rc = reparam(n.get(), rn)) != 0) return rc;
                // The skipped last stays in the chain as a point curve at the meeting point, so
                // its entry in the lists still has a curve to go with it.
                if ((rc = point_curve(l, pending_point)) != 0) return rc;
                swallowed = true;
            }
            rc = 0;
        }
        int16_t poly = 0;
        // With neither trim possible, last and next are joined as at a smooth corner, with a
        // bridge where one is made.
        if (!swallowed && (rc = extend_and_trim(l, n, d_last, d_next, pending_trim, pending_point, bridge,
                                                &poly, rl, rn)) != 0)
            return rc;
    }
    // Without a piece before, the first result stays null, and last is still found in the second
    // slot.
    if (p.get()) *r1 = p.take();
    *r2 = l.take();
    if (bridge.get()) {
        *r3 = bridge.take();
        *r4 = n.take();
        append(count, src, dist, kStraightBridge, std::max(d_last, d_next));
    } else {
        *r3 = n.take();
    }
    append(count, src, dist, index, d_next);
    return 0;
}

int32_t outside_corner(BScurve* prev_element, BScurve* element, BScurve* last, BScurve* next,
                       int16_t corner_mode, double d_last, double d_next, const double* normal, int32_t side,
                       int32_t index, int16_t* pending_trim, const double* pending_point, int32_t* count,
                       int32_t* src, double* dist, BScurve** r1, BScurve** r2, BScurve** r3) {
    OwnedRecord l, n;
    int32_t rc = copy_curve(l, last);
    if (rc == 0) rc = copy_curve(n, next);
    if (rc != 0) return rc;
    if (*pending_trim && (rc = start_trim(l, pending_point)) != 0) return rc;
    *pending_trim = 0;
    if (corner_mode == 0) {
        rc = extend_to_meet(l, n);
        if (rc == 0) {
            *r1 = l.take();
            *r2 = n.take();
            append(count, src, dist, index, d_next);
            return 0;
        }
        // On -12 the copies are unchanged and the corner is closed by a join piece below, as in
        // the other corner modes.
        if (rc != -12) return rc;
    }
    int32_t kind = 0;
    BScurve* join = nullptr;
    BSofk3arc(prev_element, element, l.get(), n.get(), corner_mode, d_last, d_next, normal, side, &kind,
              &join, &rc);
    OwnedRecord bridge;
    bridge.reset(join);
    if (rc != 0) return rc;
    *r1 = l.take();
    if (bridge.get()) {
        *r2 = bridge.take();
        *r3 = n.take();
        // The entry of the join carries the kind reported for it, with the larger distance: for 2
        // and 3 it is listed with 3.
        append(count, src, dist, kind, std::max(d_last, d_next));
    } else {
        *r2 = n.take();
    }
    append(count, src, dist, index, d_next);
    return 0;
}

} // namespace

extern "C" {

void BScmpmrgoff(BScurve* last, BScurve* next, double dist_last, double dist_next, int32_t index,
                 int16_t* pending_trim, const double* pending_point, int32_t* count, int32_t* src,
                 double* dist, BScurve** result1, BScurve** result2, BScurve** result3, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScmpmrgoff");
    // Its destructor reads *rc on leaving, so an error has to be stored there before returning, or
    // results already set would not be released.
    Results results({result1, result2, result3}, rc);
    if (!sound_curve(last) || !sound_curve(next) || !pending_trim || !pending_point ||
        !walk_state(count, src, dist) || !results.all_given()) {
        *rc = -2;
        return;
    }
    *rc = smooth_corner(last, next, dist_last, dist_next, index, pending_trim, pending_point, count, src,
                        dist, result1, result2, result3);
}

void BScmpintoff(BScurve* before, BScurve* last, BScurve* next, int32_t join_mode, double dist_before,
                 double dist_last, double dist_next, int32_t index, int32_t* count, int32_t* src,
                 double* dist, int16_t* pending_trim, double* pending_point, BScurve** result1,
                 BScurve** result2, BScurve** result3, BScurve** result4, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScmpintoff");
    Results results({result1, result2, result3, result4}, rc);
    // The piece before may be missing, but one that is given must be sound like the others.
    if ((before && !sound_curve(before)) || !sound_curve(last) || !sound_curve(next) || !pending_trim ||
        !pending_point || !walk_state(count, src, dist) || !results.all_given()) {
        *rc = -2;
        return;
    }
    *rc = inside_corner(before, last, next, join_mode, dist_before, dist_last, dist_next, index, count, src,
                        dist, pending_trim, pending_point, result1, result2, result3, result4);
}

void BScmpextoff(BScurve* prev_element, BScurve* element, BScurve* last, BScurve* next, int16_t corner_mode,
                 double dist_last, double dist_next, const double* normal, int32_t side, int32_t index,
                 int16_t* pending_trim, const double* pending_point, int32_t* count, int32_t* src,
                 double* dist, BScurve** result1, BScurve** result2, BScurve** result3, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScmpextoff");
    Results results({result1, result2, result3}, rc);
    if (!sound_curve(prev_element) || !sound_curve(element) || !sound_curve(last) || !sound_curve(next) ||
        !normal || (side != 1 && side != -1) || !pending_trim || !pending_point ||
        !walk_state(count, src, dist) || !results.all_given()) {
        *rc = -2;
        return;
    }
    *rc = outside_corner(prev_element, element, last, next, corner_mode, dist_last, dist_next, normal, side,
                         index, pending_trim, pending_point, count, src, dist, result1, result2, result3);
}

} // extern "C"
