// Corners of planar offsets: classification, the trim of crossing offsets,
// the extension of offsets that do not reach each other, and the join of
// two consecutive offset pieces.
#include "splinemath/bs_arclen.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_exttarget.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_merge.h"
#include "splinemath/bs_ofcorner.h"
#include "splinemath/bs_ofutil.h"
#include "splinemath/bs_spnoffset.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"
#include "splinemath/bs_vroffset.h"

#include "offset/offset_detail.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace {

// Checks what the indexing below relies on: num_poles + order knots, no fewer poles than the
// order, and weights for a rational curve. Since the order is at least 2, a record that passes has
// two poles, so ext_trim may read the second and the second-to-last one.
bool valid(const BScurve* cv) {
    return cv && cv->poles && cv->knots && cv->num_poles >= 1 && cv->order >= 2 && cv->order <= 16 &&
           cv->num_poles >= cv->order && cv->num_knots == cv->num_poles + cv->order &&
           (!cv->rational || cv->weights);
}

// Returns the library's code and leaves the parameter tolerance in tol. Weights go in as null for
// a polynomial curve, whatever its weights pointer holds.
int32_t knot_tol_of(const BScurve* cv, double* tol) {
    int32_t rc = 0;
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, tol,
               &rc);
    return rc;
}

// Cartesian point of cv at u.
int32_t point_on(const BScurve* cv, double u, double* p) {
    int32_t rc = 0;
    BScveval(cv, u, 0, p, &rc);
    return rc;
}

// cv becomes its part from u0 to u1, or the point curve at its point at u0
// when the two lie within its knot tolerance.
int32_t keep_part(BScurve* cv, double u0, double u1) {
    double ktol = 0.0;
    int32_t rc = knot_tol_of(cv, &ktol);
    if (rc != 0) return rc;
    // A range this short has no usable piece to split off. The point is evaluated before BSptcvgen
    // overwrites cv, and the point curve keeps cv's order and rational flag so that it still fits
    // the joins that follow.
    if (std::fabs(u1 - u0) < ktol) {
        double p[3];
        rc = point_on(cv, u0, p);
        if (rc == 0) BSptcvgen(p, cv->order, cv->rational, cv, &rc);
        return rc;
    }
    // Both ends within tolerance of the domain means the whole curve is kept, so cv stays
    // untouched and no split is made.
    if (std::fabs(u0 - start_of(cv)) < ktol && std::fabs(u1 - end_of(cv)) < ktol) return 0;
    // The split goes into a scratch record because cv is its input. Part is sized by cv's own pole
    // and knot counts, and cv is overwritten only after the split has succeeded.
    ScratchRecord part;
    rc = part.make(cv->num_poles, cv->rational != 0, cv->num_knots);
    if (rc != 0) return rc;
    const BSboolean no = FALSE;
    BSactivsplt(&rc, cv, &u0, &u1, part.get(), &no);
    if (rc == 0) BScv_copy(&rc, part.get(), cv);
    return rc;
}

// The parameter of the closest point of cv (z set to 0) to p (z 0).
int32_t closest_flat(const BScurve* cv, const double* p, double* u) {
    // Both the curve and the point are flattened, so a difference in height cannot pull the
    // closest point away from the one seen in xy.
    ScratchRecord flat;
    int32_t rc = flat_copy(flat, cv);
    if (rc != 0) return rc;
    const double q[3] = {p[0], p[1], 0.0};
    double foot[3], d = 0.0;
    BSmdstptcv(flat.get(), q, u, foot, &d, &rc);
    return rc;
}

// Cuts the start of offset A up to its closest point to the pending point;
// a cut at its end leaves the point curve at its end.
int32_t cut_pending(BScurve* oa, const double* pending_point) {
    double u = 0.0, ktol = 0.0;
    int32_t rc = knot_tol_of(oa, &ktol);
    if (rc == 0) rc = closest_flat(oa, pending_point, &u);
    if (rc != 0) return rc;
    // The end pole itself is used rather than the curve at u, which may lie up to ktol before the
    // end. It is copied to e first, because BSptcvgen writes into the same record.
    if (std::fabs(u - end_of(oa)) < ktol) {
        double e[3];
        cart_pole(oa, oa->num_poles - 1, e);
        BSptcvgen(e, oa->order, oa->rational, oa, &rc);
        return rc;
    }
    return keep_part(oa, u, end_of(oa));
}

// The degeneracy of a piece seen in the xy plane.
int32_t degenerate_flat(const BScurve* cv, int16_t* deg) {
    ScratchRecord flat;
    int32_t rc = flat_copy(flat, cv);
    if (rc == 0) BStstcvdegn(flat.get(), deg, &rc);
    return rc;
}

// Extension factor of the larger distance: the more the distances differ,
// the farther a piece may grow.
double extension_length(double dist_a, double dist_b) {
    const double dmax = std::max(std::fabs(dist_a), std::fabs(dist_b));
    const double dmin = std::min(std::fabs(dist_a), std::fabs(dist_b));
    const double r = dmax > 0.0 ? dmin / dmax : 1.0;
    // Distances 1 and 4 give r = 0.25, factor 3 and a length of 12. Distances 3 and 4 give r =
    // 0.75, factor 1.5 and a length of 6. Equal distances give factor 1, and two zero distances
    // give a length of 0.
    const double f = r <= 0.3 ? 3.0 : r <= 0.5 ? 2.0 : r <= 0.8 ? 1.5 : 1.0;
    return f * dmax;
}

// Length of cv over its whole domain. When BSarclen reports no success but leaves the code at 0,
// the result is -1, so callers do not go on with a length that was not computed.
int32_t arc_length(BScurve* cv, double* len) {
    int32_t rc = 0;
    BSboolean ok = 0;
    const double a = start_of(cv), b = end_of(cv), m = 0.5 * (a + b);
    BSarclen(&rc, &ok, cv, &a, &b, &m, len);
    return rc != 0 ? rc : (ok ? 0 : -1);
}

// Merges first and second (a tangent line and a result, either way round)
// into target, whose arrays have the room, with its end pole at q.
int32_t merge_into(BScurve* first, BScurve* second, BScurve* target, bool line_first, const double* q) {
    // Sizes the merged curve for raising the lower order to the higher one. Each raise adds at
    // most one pole per span, and (spans + 1) * diff allows for one more. A line merged with a
    // curve of order 4 and 7 poles has 1 span and diff 2, so n = 2 + 7 + 2 * 2 = 13.
    const BScurve* lower = first->order <= second->order ? first : second;
    const int16_t order = std::max(first->order, second->order);
    const int32_t diff = std::abs(first->order - second->order);
    const int32_t spans = lower->num_poles - lower->order + 1;
    const int32_t n = first->num_poles + second->num_poles + (spans + 1) * diff;
    // The merge needs its own record because both calls in ext_trim pass one of the two inputs as
    // target.
    OwnedRecord merged;
    int32_t rc = alloc_curve(merged, order, n, first->rational || second->rational);
    if (rc != 0) return rc;
    if (!BSmerge_cv(&rc, first, second, merged.get())) return rc != 0 ? rc : -1;
    BScurve* m = merged.get();
    // The tangent line was built at one constant height, so its free end can differ from q in z.
    // Setting the pole to q closes the corner in space and not only in xy.
    set_pole(m, line_first ? 0 : m->num_poles - 1, q);
    BScv_copy(&rc, m, target);
    return rc;
}

// Tries four ways to make A's end meet B's start and stops at the first that works: the extension
// by BSpolyxcvcv, A's tangent line against B, B's tangent line against A, and a straight bridge. A
// degenerate A is stretched to B's start instead of using tangents. Results go to ra and rb, while
// oa and ob stay the reference for lengths. Only the bridge sets join_curve and clears
// pending_trim.
int32_t ext_trim(BScurve* oa, BScurve* ob, double dist_a, double dist_b, int16_t* pending_trim,
                 BScurve** join_curve, int16_t* poly_extended, BScurve* ra, BScurve* rb) {
    const double L = extension_length(dist_a, dist_b);
    int32_t rc = 0;
    const int32_t ends[2] = {1, 0};
    BSpolyxcvcv(oa, ob, ends, ra, rb, &rc);
    // Code -12 means the extension found no meeting point, which leads on to the tangent lines;
    // other codes are real failures.
    if (rc != 0 && rc != -12) return rc;
    if (rc == 0) {
        double la = 0, lb = 0, lra = 0, lrb = 0;
        if ((rc = arc_length(oa, &la)) != 0 || (rc = arc_length(ob, &lb)) != 0 ||
            (rc = arc_length(ra, &lra)) != 0 || (rc = arc_length(rb, &lrb)) != 0)
            return rc;
        // An extension that meets is still refused when either piece grows by more than L. With
        // equal distances of 2, L is 2, so a piece of length 10 that grew to 12.5 is rejected and
        // the tangent lines are tried.
        if (lra - la <= L && lrb - lb <= L) {
            *poly_extended = 1;
            if (oa->order == 2 && oa->num_poles == 2) back_to_two_poles(ra);
            if (ob->order == 2 && ob->num_poles == 2) back_to_two_poles(rb);
            return 0;
        }
    }
    *poly_extended = 0;
    // The code may still be -12 here, and ra and rb may hold a refused extension, so both are
    // reset from the untouched offsets.
    rc = 0;
    BScv_copy(&rc, oa, ra);
    if (rc == 0) BScv_copy(&rc, ob, rb);
    if (rc != 0) return rc;
    double sb[3];
    cart_pole(rb, 0, sb);
    int16_t deg = 0;
    BStstcvdegn(ra, &deg, &rc);
    if (rc != 0) return rc;
    if (deg) {
        // A degenerate piece reaches the other's start as a straight piece
        // from its own start, every pole on the way (a single moved pole
        // would spike out and back).
        double s[3];
        cart_pole(ra, 0, s);
        WorkArray<double, 100> g(ra->num_poles);
        if (!g.ok()) return 33;
        for (int32_t k = 0; k < ra->num_poles; ++k) {
            // The mean of the order - 1 knots after knot k is the parameter that pole k stands
            // for. Poles placed in proportion to these values make a polynomial curve run along
            // the straight line at even speed. Order 4 with knots 0 0 0 0 1 1 1 1 gives 0, 1/3,
            // 2/3 and 1.
            double sum = 0.0;
            for (int32_t j = 1; j < ra->order; ++j)
                sum += ra->knots[k + j];
            g[k] = sum / (ra->order - 1);
        }
        const double g0 = g[0], g1 = g[ra->num_poles - 1];
        for (int32_t k = 0; k < ra->num_poles; ++k) {
            // When all means coincide there is nothing to divide by, so the first pole stays at
            // the start and the others go to B's start.
            const double t = g1 > g0 ? (g[k] - g0) / (g1 - g0) : (k == 0 ? 0.0 : 1.0);
            const double p[3] = {s[0] + t * (sb[0] - s[0]), s[1] + t * (sb[1] - s[1]),
                                 s[2] + t * (sb[2] - s[2])};
            set_pole(ra, k, p);
        }
        return 0;
    }
    double ea[3], pa[3], pb[3], da[3], db[3];
    cart_pole(ra, ra->num_poles - 1, ea);
    cart_pole(ra, ra->num_poles - 2, pa);
    cart_pole(rb, 1, pb);
    // sub3 yields its third argument minus its second, so da points out of A's end and db points
    // from B's start into B. The line tests below depend on these directions.
    sub3(da, pa, ea);
    sub3(db, sb, pb);
    BSnorvec(&rc, da);
    if (rc == 0) BSnorvec(&rc, db);
    if (rc != 0) return rc;
    ScratchRecord flat_a, flat_b;
    if ((rc = flat_copy(flat_a, ra)) != 0 || (rc = flat_copy(flat_b, rb)) != 0) return rc;

    // Tangent line of A against B.
    {
        OwnedRecord tl;
        // The line keeps the height of A's end, so only the xy part of the unit tangent is used.
        // Its xy length is L for a level tangent and shorter when the tangent also climbs.
        const double far[3] = {ea[0] + L * da[0], ea[1] + L * da[1], ea[2]};
        int32_t code = 0;
        if ((rc = alloc_curve(tl, 2, 2, false)) != 0) return rc;
        if (!BSlngen(&rc, ea, far, tl.get(), &code)) return rc;
        ScratchRecord flat_l;
        if ((rc = flat_copy(flat_l, tl.get())) != 0) return rc;
        Hits h;
        if ((rc = h.run(flat_l.get(), flat_b.get())) != 0) return rc;
        if (h.hits() > 0) {
            // Among several hits the one farthest along the line from A's end is taken, so hits at
            // 0.2 and 0.7 give 0.7.
            int32_t w = 0;
            for (int32_t i = 1; i < h.hits(); ++i)
                if (h.par1(i) > h.par1(w)) w = i;
            const double ul = h.par1(w), ubp = h.par2(w);
            double q[3], hp[3];
            if ((rc = point_on(rb, ubp, q)) != 0 || (rc = point_on(tl.get(), ul, hp)) != 0) return rc;
            const double b0 = start_of(rb), b1 = end_of(rb);
            // A polyline's last segment already lies along the tangent, so moving its end pole
            // lengthens it without changing its shape. At a higher order this would bend the last
            // span, and at a different height it would tilt the last segment, so in those cases a
            // separate line piece is merged on.
            if (std::fabs(hp[2] - q[2]) < BSparameters[BSTOLDIST] && ra->order == 2) {
                set_pole(ra, ra->num_poles - 1, q);
            } else {
                OwnedRecord part;
                if ((rc = alloc_curve(part, 2, 2, false)) != 0) return rc;
                const double z0 = 0.0;
                const BSboolean no = FALSE;
                if (!BSactivsplt(&rc, tl.get(), &z0, &ul, part.get(), &no)) return rc;
                if ((rc = merge_into(ra, part.get(), ra, false, q)) != 0) return rc;
            }
            // The old range b0 to b1 was read before the cut because keep_part changes the domain.
            // It is handed to BSofrparcv so that B keeps the parameter range it had.
            if ((rc = keep_part(rb, ubp, b1)) != 0) return rc;
            BSofrparcv(rb, b0, b1, &rc);
            return rc;
        }
    }
    // Tangent line of B against A.
    {
        OwnedRecord tl;
        // This line starts behind B and ends at B's start, so it runs the same way as B. Parameter
        // 1 is therefore B's start, and the part to keep runs from the hit to 1.
        const double far[3] = {sb[0] - L * db[0], sb[1] - L * db[1], sb[2]};
        int32_t code = 0;
        if ((rc = alloc_curve(tl, 2, 2, false)) != 0) return rc;
        if (!BSlngen(&rc, far, sb, tl.get(), &code)) return rc;
        ScratchRecord flat_l;
        if ((rc = flat_copy(flat_l, tl.get())) != 0) return rc;
        Hits h;
        if ((rc = h.run(flat_l.get(), flat_a.get())) != 0) return rc;
        if (h.hits() > 0) {
            // Here the choice goes by A's parameter, not the line's: the latest hit on A keeps the
            // most of A. Hits at 0.4 and 0.9 on A cut it at 0.9.
            int32_t w = 0;
            for (int32_t i = 1; i < h.hits(); ++i)
                if (h.par2(i) > h.par2(w)) w = i;
            const double ul = h.par1(w), uap = h.par2(w);
            double q[3], hp[3];
            if ((rc = point_on(ra, uap, q)) != 0 || (rc = point_on(tl.get(), ul, hp)) != 0) return rc;
            const double a0 = start_of(ra), a1 = end_of(ra);
            // Mirror of the case above: a polyline B is lengthened by moving its first pole.
            // Otherwise the line piece is merged in front of B, and its first pole is set to q.
            if (std::fabs(hp[2] - q[2]) < BSparameters[BSTOLDIST] && rb->order == 2) {
                set_pole(rb, 0, q);
            } else {
                OwnedRecord part;
                if ((rc = alloc_curve(part, 2, 2, false)) != 0) return rc;
                const double z1 = 1.0;
                const BSboolean no = FALSE;
                if (!BSactivsplt(&rc, tl.get(), &ul, &z1, part.get(), &no)) return rc;
                if ((rc = merge_into(part.get(), rb, rb, true, q)) != 0) return rc;
            }
            if ((rc = keep_part(ra, a0, uap)) != 0) return rc;
            BSofrparcv(ra, a0, a1, &rc);
            return rc;
        }
    }
    // Neither tangent reaches the other piece within L. Both results stay plain copies, and a
    // straight line from A's end to B's start fills the gap. The line passes to the caller through
    // join_curve, and since nothing was cut at this corner, no pending trim remains.
    OwnedRecord bridge;
    int32_t code = 0;
    if ((rc = alloc_curve(bridge, 2, 2, false)) != 0) return rc;
    if (!BSlngen(&rc, ea, sb, bridge.get(), &code)) return rc;
    *join_curve = bridge.take();
    *pending_trim = 0;
    return 0;
}

// The trim of two offsets that cross at an inside corner.
int32_t int_trim(double dist_a, double dist_b, BScurve* oa, BScurve* ob, int32_t join_mode,
                 double* pending_point, int16_t* pending_trim) {
    ScratchRecord flat_a, flat_b;
    int32_t rc = 0;
    if ((rc = flat_copy(flat_a, oa)) != 0 || (rc = flat_copy(flat_b, ob)) != 0) return rc;
    Hits h;
    if ((rc = h.run(flat_a.get(), flat_b.get())) != 0) return rc;
    bool hit = false;
    double ua = 0, ubp = 0, hp[3] = {0, 0, 0};
    const double a0 = start_of(oa), a1 = end_of(oa), b0 = start_of(ob), b1 = end_of(ob);
    // An overlap counts only when there is no single crossing. The point with index 1 of the first
    // overlap then serves as the crossing.
    if (h.hits() == 0 && h.overlaps() > 0) {
        hit = true;
        ua = h.over_par1(0, 1);
        ubp = h.over_par2(0, 1);
        std::copy(h.over_point(0, 1), h.over_point(0, 1) + 3, hp);
    } else if (h.hits() > 0) {
        // The crossing latest on A wins, which keeps the longest part of A when the offsets cross
        // more than once.
        int32_t w = 0;
        for (int32_t i = 1; i < h.hits(); ++i)
            if (h.par1(i) > h.par1(w)) w = i;
        ua = h.par1(w);
        ubp = h.par2(w);
        std::copy(h.point(w), h.point(w) + 3, hp);
        hit = true;
        // In mode 4 a lone hit of A's start on B's end is where the two pieces meet at their far
        // ends, not at this corner. It is reported as no crossing before anything is cut.
        if (join_mode == 4 && h.hits() == 1 && ua == a0 && ubp == b1) return -12;
    }
    if (hit) {
        // A hit at an end of both offsets is dropped when their other two ends also lie within the
        // larger distance of each other. The test is per coordinate: at distance 2, ends 1.5 apart
        // in x and 1.5 in y count as close. Without the second case, a hit at A's start would
        // shrink A to a point.
        const double tol = std::max(dist_a, dist_b);
        double p[3], q[3];
        if (ua == a1 && ubp == b0) {
            cart_pole(oa, 0, p);
            cart_pole(ob, ob->num_poles - 1, q);
            if (std::fabs(p[0] - q[0]) < tol && std::fabs(p[1] - q[1]) < tol) hit = false;
        } else if (ua == a0 && ubp == b1) {
            cart_pole(oa, oa->num_poles - 1, p);
            cart_pole(ob, 0, q);
            if (std::fabs(p[0] - q[0]) < tol && std::fabs(p[1] - q[1]) < tol) hit = false;
        }
    }
    double pu = 0.0;
    if (*pending_trim) {
        const double q[3] = {pending_point[0], pending_point[1], 0.0};
        double foot[3], d = 0.0;
        BSmdstptcv(flat_a.get(), q, &pu, foot, &d, &rc);
        if (rc != 0) return rc;
    }
    // Modes 3 and 4 cut B's start as well. In the other modes B keeps its start, and pending_point
    // tells the next join where to cut once that piece has become its offset A.
    const bool both = join_mode == 3 || join_mode == 4;
    // Both ends of A are cut in one step. The two parameters were measured on the uncut curve, so
    // two separate cuts would have to consider the changed domain.
    if (*pending_trim && hit) {
        if ((rc = keep_part(oa, pu, ua)) != 0) return rc;
        if (both && (rc = keep_part(ob, ubp, b1)) != 0) return rc;
    } else if (*pending_trim) {
        *pending_trim = 0;
        double ktol = 0.0;
        if ((rc = knot_tol_of(oa, &ktol)) != 0) return rc;
        // The cut at A's start is made even without a crossing, and the flag is cleared so it is
        // not made twice. If the cut falls on A's end, the point curve is placed at the pending
        // point itself.
        if (std::fabs(pu - a1) < ktol) {
            BSptcvgen(pending_point, oa->order, oa->rational, oa, &rc);
            if (rc != 0) return rc;
        } else if ((rc = keep_part(oa, pu, a1)) != 0) {
            return rc;
        }
    } else if (hit) {
        if ((rc = keep_part(oa, a0, ua)) != 0) return rc;
        if (both && (rc = keep_part(ob, ubp, b1)) != 0) return rc;
    }
    // The caller takes -12 as the signal to extend instead. By now A may already have lost its
    // start to the pending trim.
    if (!hit) return -12;
    *pending_trim = 1;
    std::copy(hp, hp + 3, pending_point);
    return 0;
}

// A caller's offset record takes the result: its arrays when the result
// has more poles, else a copy.
int32_t take_result(BScurve* offset, BScurve* result) {
    // The offset's arrays are only known to hold its present number of poles, so a larger result
    // has to bring its own. Pointers to the offset's old poles must not be kept across this call.
    if (result->num_poles > offset->num_poles) {
        std::swap(*offset, *result);
        // The result record now holds the offset's old arrays and is freed
        // with them.
        return 0;
    }
    int32_t rc = 0;
    BScv_copy(&rc, result, offset);
    return rc;
}

// How a join gets its two offsets and the distances its trims and its
// bridge work at.
struct JoinDistances {
    // Makes offset A (join modes 1 and 4) and offset B once the pieces are
    // known to have length.
    std::function<int32_t(BScurve*& oa, BScurve*& ob)> offset;
    // Both equal the constant distance in BS2cvsoffpg. In BS2cvsoffwl they are the magnitudes of
    // the law's two distances.
    double trim_a = 0.0, trim_b = 0.0;
    // The bridge takes the distance the offset actually reaches at the
    // corner, which a distance law sets, instead of trim_a and trim_b.
    bool measured_bridge = false;
};

// Offsets are made first, then the corner of the original pieces is classed. Class 1 runs straight
// on and needs at most the pending cut, class 2 is trimmed or, failing that, extended, and class 3
// is bridged. The callers free a bridge left behind by a failure.
int32_t join_pieces(const BScurve* pa, const BScurve* pb, int32_t join_mode, const JoinDistances& jd,
                    int32_t corner_mode, int32_t side, const double* normal, int16_t* pending_trim,
                    double* pending_point, int16_t* has_join, BScurve** join_curve, int32_t* degenerate) {
    int16_t da = 0, db = 0;
    int32_t rc = degenerate_flat(pa, &da);
    if (rc == 0) rc = degenerate_flat(pb, &db);
    if (rc != 0) return rc;
    *degenerate = da + 2 * db;
    // The value is 1 for a degenerate A, 2 for B and 3 for both. The return code is still 0 and no
    // offsets exist, so callers must look at this value first.
    if (*degenerate != 0) return 0;
    BScurve *oa = nullptr, *ob = nullptr;
    if ((rc = jd.offset(oa, ob)) != 0) return rc;

    double ea[6], sb[6];
    BScveval(pa, end_of(pa), 1, ea, &rc);
    if (rc == 0) BScveval(pb, start_of(pb), 1, sb, &rc);
    if (rc != 0) return rc;
    double e[3] = {ea[0], ea[1], 0.0}, ta[3] = {ea[3], ea[4], 0.0}, tb[3] = {sb[3], sb[4], 0.0};
    if (!BSnorvec(&rc, ta) || !BSnorvec(&rc, tb)) return rc;
    // Both neighbours lie one unit from A's end along the unit tangents, so the class depends
    // neither on the length of the pieces nor on a small gap between them.
    const double before[3] = {e[0] - ta[0], e[1] - ta[1], 0.0}, after[3] = {e[0] + tb[0], e[1] + tb[1], 0.0};
    const double up[3] = {0, 0, 1};
    int32_t cls = 0;
    BSzigzag(&rc, before, e, after, up, &side, &cls);
    if (cls == 1) {
        // A corner within angle_tol of straight still opens a gap of up to
        // |d| angle_tol: where the offsets' ends part, the turn decides.
        double pe[3], ps[3];
        cart_pole(oa, oa->num_poles - 1, pe);
        cart_pole(ob, 0, ps);
        if (std::hypot(pe[0] - ps[0], pe[1] - ps[1]) > BSparameters[BSTOLDIST]) {
            double x[3];
            cross3(ta, tb, x);
            // Same sign rule as in BSzigzag. Travelling along x and turning to y gives x[2] = 1,
            // so side 1 yields class 3 and side -1 yields class 2.
            cls = side * x[2] > 0.0 ? 3 : 2;
        }
    }
    if (cls == 1) {
        if (*pending_trim && (rc = cut_pending(oa, pending_point)) != 0) return rc;
        *has_join = 0;
        *pending_trim = 0;
        return 0;
    }
    if (cls == 2) {
        int32_t status = 0;
        BScvinttrmd(jd.trim_a, jd.trim_b, oa, ob, join_mode, pending_point, pending_trim, &status, &rc);
        // Only -12, no usable crossing, goes on to the extension.
        if (rc != 0 && rc != -12) return rc;
        *has_join = 0;
        if (rc == 0) return 0;
        rc = 0;
        OwnedRecord ra, rb;
        // The spare 2 * order - 2 poles are what merge_into needs to add a line: order 4 with 7
        // poles gives 13, the same count as computed there.
        if ((rc = alloc_curve(ra, oa->order, 2 * oa->order - 2 + oa->num_poles, oa->rational != 0)) != 0 ||
            (rc = alloc_curve(rb, ob->order, 2 * ob->order - 2 + ob->num_poles, ob->rational != 0)) != 0)
            return rc;
        int16_t poly = 0;
        BSexttrmcmp(oa, ob, jd.trim_a, jd.trim_b, pending_trim, pending_point, join_curve, &poly, ra.get(),
                    rb.get(), &rc);
        if (rc != 0) return rc;
        *has_join = *join_curve ? 1 : 0;
        if ((rc = take_result(oa, ra.get())) != 0) return rc;
        return take_result(ob, rb.get());
    }
    if (*pending_trim && (rc = cut_pending(oa, pending_point)) != 0) return rc;
    *join_curve = nullptr;
    double bridge_a = jd.trim_a, bridge_b = jd.trim_b;
    // Both sides of the bridge get one measured distance, from the piece's end pole to its
    // offset's end pole, even where trim_a and trim_b differ.
    if (jd.measured_bridge) {
        double p[3], q[3];
        cart_pole(pa, pa->num_poles - 1, p);
        cart_pole(oa, oa->num_poles - 1, q);
        bridge_a = bridge_b = dist3(p, q);
    }
    int32_t kind = 0;
    BSofk3arc(pa, pb, oa, ob, static_cast<int16_t>(corner_mode & 0xFFFF), bridge_a, bridge_b, normal, side, &kind,
              join_curve, &rc);
    if (rc != 0) return rc;
    *has_join = *join_curve ? 1 : 0;
    *pending_trim = 0;
    return 0;
}

// Accepts an empty slot. The local code keeps the release from overwriting the error being
// reported, and the pointer is cleared so the caller does not see a freed curve.
void drop_bridge(BScurve** join_curve) {
    if (*join_curve) {
        int32_t rc = 0;
        BSfreecv(&rc, *join_curve);
        *join_curve = nullptr;
    }
}

} // namespace

extern "C" {

// Classes the turn at corner: 1 for straight on, 3 when the turn about normal has the sign of
// side, 2 otherwise. For before (-1,0), corner (0,0), after (0,1), normal z and side 1, the cross
// product is 1 and the class is 3.
BSboolean BSzigzag(int32_t* rc, const double* before, const double* corner, const double* after,
                   const double* normal, const int32_t* side, int32_t* corner_class) {
    *rc = 0;
    // The path returns to where it came from, so the cross product has no dependable sign, and
    // class 3 is given for either side.
    if (dist3(before, after) < BSparameters[BSTOLDIST]) {
        *corner_class = 3;
        return TRUE;
    }
    double din[3], dout[3], x[3];
    sub3(din, before, corner);
    sub3(dout, corner, after);
    const double li = len3(din), lo = len3(dout);
    // A leg without length has no direction, and c = 1 makes such a corner count as straight.
    const double c = li > 0.0 && lo > 0.0 ? dot3(din, dout) / (li * lo) : 1.0;
    // The sign test is needed because a full reversal also has |c| near 1.
    if (1.0 - std::fabs(c) < BSparameters[BSTOLANGLE] && c > 0.0) {
        *corner_class = 1;
        return TRUE;
    }
    // A reversal takes the sign of its turn like any corner: its offsets lie
    // on opposite sides and must be trimmed or bridged.
    cross3(din, dout, x);
    const double s = *side * dot3(x, normal);
    *corner_class = s > 0.0 || (s == 0.0 && c < 0.0) ? 3 : 2;
    return TRUE;
}

// Cuts the offsets in place. A code of -12 means no usable crossing and -2 an unusable argument.
// status may be null.
void BScvinttrmd(double dist_a, double dist_b, BScurve* offset_a, BScurve* offset_b, int32_t join_mode,
                 double* pending_point, int16_t* pending_trim, int32_t* status, int32_t* rc) {
    *rc = 0;
    if (status) *status = 0;
    RcLog log(rc, "BScvinttrmd");
    if (!valid(offset_a) || !valid(offset_b) || !pending_point || !pending_trim) {
        *rc = -2;
        return;
    }
    *rc = int_trim(dist_a, dist_b, offset_a, offset_b, join_mode, pending_point, pending_trim);
}

// result_a and result_b must be separate records with arrays already allocated, with room for 2 *
// order - 2 poles beyond their offset, since a tangent line may be merged into them.
void BSexttrmcmp(BScurve* offset_a, BScurve* offset_b, double dist_a, double dist_b, int16_t* pending_trim,
                 const double* pending_point, BScurve** join_curve, int16_t* poly_extended, BScurve* result_a,
                 BScurve* result_b, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSexttrmcmp");
    (void)pending_point;
    if (!valid(offset_a) || !valid(offset_b) || !pending_trim || !join_curve || !poly_extended || !result_a ||
        !result_b || !result_a->poles || !result_b->poles) {
        *rc = -2;
        return;
    }
    *poly_extended = 0;
    *rc = ext_trim(offset_a, offset_b, dist_a, dist_b, pending_trim, join_curve, poly_extended, result_a,
                   result_b);
}

// Joins two pieces at a constant distance. Modes 1 and 4 make both offsets, while 2 and 3 expect
// offset_a to hold one already and make only B's. pending_trim and pending_point carry the
// unfinished cut from one call to the next.
void BS2cvsoffpg(const BScurve* piece_a, const BScurve* piece_b, int32_t join_mode, double dist,
                 int32_t corner_mode, int32_t side, const double* normal, int16_t* pending_trim,
                 double* pending_point, BScurve* offset_a, BScurve* offset_b, int16_t* has_join,
                 BScurve** join_curve, int32_t* degenerate_pieces, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BS2cvsoffpg");
    if (join_curve) *join_curve = nullptr;
    if (has_join) *has_join = 0;
    if (!valid(piece_a) || !valid(piece_b) || !offset_a || !offset_b || !normal || !pending_trim ||
        !pending_point || !has_join || !join_curve || !degenerate_pieces || join_mode < 1 || join_mode > 4 ||
        (side != 1 && side != -1) || ((join_mode == 2 || join_mode == 3) && !valid(offset_a))) {
        *rc = -1;
        return;
    }
    JoinDistances jd;
    jd.trim_a = jd.trim_b = dist;
    jd.offset = [&](BScurve*& oa, BScurve*& ob) {
        int32_t r = 0;
        if (join_mode == 1 || join_mode == 4) BSspnoffset(piece_a, dist, normal, side, offset_a, &r);
        if (r == 0) BSspnoffset(piece_b, dist, normal, side, offset_b, &r);
        oa = offset_a;
        ob = offset_b;
        return r;
    };
    const int32_t r = join_pieces(piece_a, piece_b, join_mode, jd, corner_mode, side, normal, pending_trim,
                                  pending_point, has_join, join_curve, degenerate_pieces);
    // Every failure inside the join is reported as -1. The offsets may already have been made or
    // cut by then.
    if (r != 0) {
        drop_bridge(join_curve);
        *has_join = 0;
        *rc = -1;
    }
}

// Like BS2cvsoffpg, but with a distance law: A covers t0 to t1 and B covers t1 to t2, so both take
// the same law parameter at the corner. The offsets are new curves returned through the pointers.
void BS2cvsoffwl(const BScurve* piece_a, const BScurve* piece_b, int32_t join_mode, double d0, double d1,
                 double t0, double t1, double t2, int32_t law_kind, BScurve* law_curve, double x0, double x1,
                 int32_t corner_mode, int32_t side, const double* normal, int16_t* pending_trim,
                 double* pending_point, BScurve** offset_a, BScurve** offset_b, int16_t* has_join,
                 BScurve** join_curve, int32_t* degenerate_pieces, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BS2cvsoffwl");
    if (join_curve) *join_curve = nullptr;
    if (has_join) *has_join = 0;
    if (!valid(piece_a) || !valid(piece_b) || !offset_a || !offset_b || !normal || !pending_trim ||
        !pending_point || !has_join || !join_curve || !degenerate_pieces || join_mode < 1 || join_mode > 4 ||
        (side != 1 && side != -1) || ((join_mode == 2 || join_mode == 3) && !valid(*offset_a))) {
        *rc = -1;
        return;
    }
    // A law crossing the curve has no side to offset to; a law of negative
    // distances offsets at their magnitudes on the other side, so that the
    // corners are classed for the side the offset lies on.
    if ((d0 > 0.0 && d1 < 0.0) || (d0 < 0.0 && d1 > 0.0)) {
        *rc = -2;
        return;
    }
    // With d0 = 0 and d1 = -2 the law becomes 0 and 2 on the flipped side. This has to come before
    // flag is derived from side.
    if (d0 < 0.0 || d1 < 0.0) {
        d0 = -d0;
        d1 = -d1;
        side = -side;
    }
    const int16_t flag = side == -1 ? 0 : 1;
    // New offsets are held here until the join succeeds, so a failure releases them and leaves the
    // caller's pointers as they were.
    OwnedRecord new_a, new_b;
    const bool both = join_mode == 1 || join_mode == 4;
    JoinDistances jd;
    jd.trim_a = d0;
    jd.trim_b = d1;
    jd.measured_bridge = true;
    jd.offset = [&](BScurve*& oa, BScurve*& ob) {
        int32_t r = 0;
        if (both) {
            BSvrcvofwtp(const_cast<BScurve*>(piece_a), nullptr, 1, normal, flag, d0, d1, law_kind, law_curve,
                        x0, x1, t0, t1, 1, 1, new_a.slot(), &r);
            if (r != 0) return r;
        }
        BSvrcvofwtp(const_cast<BScurve*>(piece_b), nullptr, 1, normal, flag, d0, d1, law_kind, law_curve, x0,
                    x1, t1, t2, 1, 1, new_b.slot(), &r);
        oa = both ? new_a.get() : *offset_a;
        ob = new_b.get();
        return r;
    };
    const int32_t r = join_pieces(piece_a, piece_b, join_mode, jd, corner_mode, side, normal, pending_trim,
                                  pending_point, has_join, join_curve, degenerate_pieces);
    if (r != 0) {
        drop_bridge(join_curve);
        *has_join = 0;
        *rc = -1;
        return;
    }
    // In modes 2 and 3 new_a is empty and the caller's offset_a was edited in place. With
    // degenerate pieces both are empty and neither pointer changes. What a replaced pointer
    // referred to is not freed here.
    if (new_a.get()) *offset_a = new_a.take();
    if (new_b.get()) *offset_b = new_b.take();
}

} // extern "C"
