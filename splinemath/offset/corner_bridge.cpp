// Bridges of outside offset corners: extended end poles, lines, sharp
// polylines, arcs, conics and the caps of corners that turn back.
#include "splinemath/bs_circles.h"
#include "splinemath/bs_conicbuild.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_ofcorner.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "offset/offset_detail.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace {

// A failure inside the bridge; the callee has logged its own code.
constexpr int32_t kFail = -1;

// Guards the pole accesses further on: with at least 2 poles the neighbour of an end pole exists,
// and a rational curve has its weights. Null gives false.
bool valid(const BScurve* cv) {
    return cv && cv->poles && cv->knots && cv->num_poles >= 2 && cv->order >= 2 && cv->order <= 16 &&
           cv->num_poles >= cv->order && (!cv->rational || cv->weights);
}

// Whether every pole lies at the height of the first in the frame whose z
// axis is the normal (m the frame's rows, null for the xy frame).
bool flat(const BScurve* cv, const double* m) {
    double p[3];
    cart_pole(cv, 0, p);
    // The third row of m is the normal, so its product with a point is the height along the
    // normal. Comparing with the first pole's height leaves the position of the plane free.
    const double h0 = m ? dot3(m + 6, p) : p[2];
    for (int32_t k = 1; k < cv->num_poles; ++k) {
        cart_pole(cv, k, p);
        const double h = m ? dot3(m + 6, p) : p[2];
        if (std::fabs(h - h0) > BSparameters[BSTOLZERO]) return false;
    }
    return true;
}

// Whether the poles coincide in x and y within dist_tol.
bool degenerate_xy(const BScurve* cv) {
    double p0[3], p[3];
    cart_pole(cv, 0, p0);
    // Distances are taken from the first pole only, which is enough to tell a curve that has
    // shrunk to a point in plan.
    for (int32_t k = 1; k < cv->num_poles; ++k) {
        cart_pole(cv, k, p);
        if (std::hypot(p[0] - p0[0], p[1] - p0[1]) >= BSparameters[BSTOLDIST]) return false;
    }
    return true;
}

// The leg of the end pole: from the pole before (at_end) or to the pole
// after, the next one along when that leg has no length and there are more
// than 2 poles; z 0.
void end_leg(const BScurve* cv, bool at_end, double* d) {
    const int32_t n = cv->num_poles;
    double e[3], q[3];
    cart_pole(cv, at_end ? n - 1 : 0, e);
    cart_pole(cv, at_end ? n - 2 : 1, q);
    // Only one further pole is tried: at the end of a 4-pole curve, pole 2 and then pole 1. In
    // both cases the leg points in the direction of travel, into the corner on A and away from it
    // on B.
    if (!is_leg(e, q) && n > 2) cart_pole(cv, at_end ? n - 3 : 2, q);
    if (at_end)
        sub3(d, q, e);
    else
        sub3(d, e, q);
    d[2] = 0.0;
}

// The unit tangent (z 0) of a curve at its start or end; false when it has
// no length.
bool end_tangent(const BScurve* cv, bool at_end, double* t) {
    double v[6];
    int32_t rc = 0;
    // The derivative follows the position in v. Its height is dropped before normalizing, so a
    // tangent along z counts as having no length.
    BScveval(cv, at_end ? end_of(cv) : start_of(cv), 1, v, &rc);
    if (rc != 0) return false;
    t[0] = v[3];
    t[1] = v[4];
    t[2] = 0.0;
    return BSnorvec(&rc, t) != 0;
}

// Whether the offsets leave the corner parallel to their pieces: the cross
// products of the unit end tangents within parallel_tol. Unit tangents keep
// the choice free of scale and parametrisation.
int32_t runs_parallel(const BScurve* pa, const BScurve* pb, const BScurve* oa, const BScurve* ob,
                      bool* parallel) {
    double ta[3], tao[3], tb[3], tbo[3], x[3];
    if (!end_tangent(pa, true, ta) || !end_tangent(oa, true, tao) || !end_tangent(pb, false, tb) ||
        !end_tangent(ob, false, tbo))
        return kFail;
    // The cross product of two unit vectors has the sine of their angle as its length: tangents 30
    // degrees apart give 0.5. Opposite directions give 0 and so count as parallel.
    cross3(ta, tao, x);
    const double ca = len3(x);
    cross3(tb, tbo, x);
    const double cb = len3(x);
    *parallel = ca <= BSparameters[BSTOLPARALLEL] && cb <= BSparameters[BSTOLPARALLEL];
    return 0;
}

// A new order-2 polyline through n points.
int32_t polyline(OwnedRecord& rec, const double (*pts)[3], int32_t n, const double* knots, bool non_uniform,
                 bool planar) {
    // The knots array must hold n + 2 values, the knot count of an order 2 curve with n poles. The
    // record is not rational, so the points are stored without weights.
    if (alloc_curve(rec, 2, n, false) != 0) return kFail;
    BScurve* c = rec.get();
    for (int32_t k = 0; k < n; ++k)
        for (int j = 0; j < 3; ++j)
            c->poles[3 * k + j] = pts[k][j];
    std::copy(knots, knots + n + 2, c->knots);
    c->non_uniform = non_uniform ? TRUE : FALSE;
    c->planar = planar ? TRUE : FALSE;
    return 0;
}

// The routine's success is judged by its return value, and a failure is reduced to kFail.
int32_t line(OwnedRecord& rec, const double* p0, const double* p1) {
    if (alloc_curve(rec, 2, 2, false) != 0) return kFail;
    int32_t rc = 0, code = 0;
    return BSlngen(&rc, p0, p1, rec.get(), &code) ? 0 : kFail;
}

// A conic from p0 to p1. The callers pass as x the point where the two end tangents meet, and as k
// the corner point at its own height.
int32_t conic(OwnedRecord& rec, const double* p0, const double* x, const double* p1, const double* k) {
    if (alloc_curve(rec, 3, 9, true) != 0) return kFail;
    int32_t rc = 0;
    BStransconc(p0, x, p1, k, rec.get(), &rc);
    return rc == 0 ? 0 : kFail;
}

// The part of cv from u0 to u1 copied back into cv (its arrays have the
// room).
int32_t trim(BScurve* cv, double u0, double u1) {
    // The source is also the destination, so the part is built in a scratch record and copied back
    // only when the split has succeeded.
    ScratchRecord part;
    int32_t rc = part.make(cv->num_poles, cv->rational != 0, cv->num_knots);
    if (rc != 0) return kFail;
    const BSboolean no = FALSE;
    if (!BSactivsplt(&rc, cv, &u0, &u1, part.get(), &no)) return kFail;
    BScv_copy(&rc, part.get(), cv);
    return rc == 0 ? 0 : kFail;
}

// What the routine works with: the end data in the plane z = 0 and the
// heights to restore.
struct Corner {
    // oa and ob are changed in place, while pa and pb are only read. ea is the end of offset A, sb
    // the start of offset B and k the end of piece A, with their heights moved to za, zb and zk.
    // da and db are the end legs in the direction of travel, ua and ub the same legs at unit
    // length.
    BScurve *oa, *ob;
    const BScurve *pa, *pb;
    double ea[3], sb[3], k[3], da[3], db[3], ua[3], ub[3];
    double za, zb, zk;
    bool straight_a, straight_b;
    int32_t side;
    const double* normal;
};

// The height of p is ignored, so the same helper serves to flatten a point and to give it back its
// height.
void at_height(const double* p, double z, double* out) {
    out[0] = p[0];
    out[1] = p[1];
    out[2] = z;
}

// Sharp corner at X (at the height of K).
int32_t sharp_corner(Corner& c, const double* x0, int32_t* kind, OwnedRecord& bridge) {
    double x[3], ea[3], sb[3];
    at_height(x0, c.zk, x);
    at_height(c.ea, c.za, ea);
    at_height(c.sb, c.zb, sb);
    // Neither offset can be lengthened by moving a pole, so the bridge makes both legs, from A's
    // end over X to B's start.
    if (!c.straight_a && !c.straight_b) {
        const double pts[3][3] = {{ea[0], ea[1], ea[2]}, {x[0], x[1], x[2]}, {sb[0], sb[1], sb[2]}};
        const double knots[5] = {0, 0, 0.5, 1, 1};
        if (polyline(bridge, pts, 3, knots, false, true) != 0) return kFail;
        *kind = -62;
    } else if (c.straight_b && !c.straight_a) {
        // A straight B is lengthened by moving its first pole back to X, so the bridge only has to
        // cover the way from A's end to X.
        if (line(bridge, ea, x) != 0) return kFail;
        set_pole(c.ob, 0, x);
        *kind = -61;
    } else if (c.straight_a && !c.straight_b) {
        if (line(bridge, x, sb) != 0) return kFail;
        set_pole(c.oa, c.oa->num_poles - 1, x);
        *kind = -61;
    } else {
        // Both ends are lengthened to X and meet there. No bridge is made, and the kind keeps the
        // -65 set by BSofk3arc.
        set_pole(c.oa, c.oa->num_poles - 1, x);
        set_pole(c.ob, 0, x);
    }
    return 0;
}

// The cap of a corner where the path turns back on itself, at distance d.
int32_t turn_back(Corner& c, bool rounded, double d, int32_t* kind, OwnedRecord& bridge) {
    double ea[3], sb[3];
    at_height(c.ea, c.za, ea);
    at_height(c.sb, c.zb, sb);
    if (rounded) {
        bool parallel = false;
        if (runs_parallel(c.pa, c.pb, c.oa, c.ob, &parallel) != 0) return kFail;
        int32_t rc = 0;
        if (parallel) {
            double chord[3], across[3];
            // The chord crossed with the normal points across the gap, and side chooses the
            // direction. With A's end (0, -1), B's start (0, 1), normal (0, 0, 1), side 1 and d 1,
            // the chord is (0, 2) and the apex (1, 0), beyond the turning point.
            sub3(chord, c.ea, c.sb);
            cross3(chord, c.normal, across);
            across[2] = 0.0;
            if (!BSnorvec(&rc, across)) return kFail;
            const double apex[3] = {0.5 * (c.ea[0] + c.sb[0]) + c.side * d * across[0],
                                    0.5 * (c.ea[1] + c.sb[1]) + c.side * d * across[1], c.zb};
            if (alloc_curve(bridge, 3, 7, true) != 0) return kFail;
            if (!BSarc3pts(&rc, ea, apex, sb, bridge.get())) return kFail;
            *kind = -63;
            return 0;
        }
        // The offsets leave at an angle to their pieces, so the cap is a conic fitted to the
        // offsets' own end legs and not a circular arc.
        double pa[3], pb[3], wa[3], wb[3], m[3];
        cart_pole(c.oa, c.oa->num_poles - 2, pa);
        cart_pole(c.ob, 1, pb);
        sub3(wa, pa, c.ea);
        sub3(wb, c.sb, pb);
        wa[2] = wb[2] = 0.0;
        if (!BSnorvec(&rc, wa) || !BSnorvec(&rc, wb)) return kFail;
        // The difference of the two directions points outward: arriving along (1, 0) and leaving
        // along (-1, 0) gives (1, 0) once normalized. Equal directions leave no length and fail.
        sub3(m, wb, wa);
        if (!BSnorvec(&rc, m)) return kFail;
        const double shoulder[3] = {c.k[0] + d * m[0], c.k[1] + d * m[1], c.zk};
        // The end tangents are handed over as points one unit along the legs. They keep the
        // heights of their ends, so the tangents are horizontal.
        const double t0[3] = {ea[0] + wa[0], ea[1] + wa[1], ea[2]};
        const double t2[3] = {sb[0] + wb[0], sb[1] + wb[1], sb[2]};
        if (alloc_curve(bridge, 3, 9, true) != 0) return kFail;
        double work[3];
        int32_t ck = 0;
        if (!BSconic32(&rc, ea, shoulder, sb, t0, t2, bridge.get(), work, &ck)) return kFail;
        *kind = -64;
        return 0;
    }
    // The square cap runs d past both ends. ub leads away from the corner, so it is subtracted:
    // ends (0, -1) and (0, 1) with d 1 and directions (1, 0) and (-1, 0) give (1, -1) and (1, 1).
    const double x1[3] = {c.ea[0] + d * c.ua[0], c.ea[1] + d * c.ua[1], c.za};
    const double x2[3] = {c.sb[0] - d * c.ub[0], c.sb[1] - d * c.ub[1], c.zb};
    if (!c.straight_a && !c.straight_b) {
        const double pts[4][3] = {
            {ea[0], ea[1], ea[2]}, {x1[0], x1[1], x1[2]}, {x2[0], x2[1], x2[2]}, {sb[0], sb[1], sb[2]}};
        // For ends 2d apart the sides measure d, 2d and d, so the inner knots at 0.25 and 0.75
        // follow the length of the cap.
        const double knots[6] = {0, 0, 0.25, 0.75, 1, 1};
        if (polyline(bridge, pts, 4, knots, true, false) != 0) return kFail;
        *kind = -62;
    } else if (c.straight_b && !c.straight_a) {
        // B takes over the last side through its moved first pole. The sides left are d and 2d
        // long when the ends lie 2d apart, hence the knot near one third.
        const double pts[3][3] = {{ea[0], ea[1], ea[2]}, {x1[0], x1[1], x1[2]}, {x2[0], x2[1], x2[2]}};
        const double knots[5] = {0, 0, 0.33333, 1, 1};
        if (polyline(bridge, pts, 3, knots, true, false) != 0) return kFail;
        set_pole(c.ob, 0, x2);
        *kind = -62;
    } else if (c.straight_a && !c.straight_b) {
        // The mirrored case: A is lengthened to x1, and the remaining sides of 2d and d put the
        // knot near two thirds.
        const double pts[3][3] = {{x1[0], x1[1], x1[2]}, {x2[0], x2[1], x2[2]}, {sb[0], sb[1], sb[2]}};
        const double knots[5] = {0, 0, 0.66667, 1, 1};
        if (polyline(bridge, pts, 3, knots, true, false) != 0) return kFail;
        set_pole(c.oa, c.oa->num_poles - 1, x1);
        *kind = -62;
    } else {
        // Both sides are covered by the moved end poles, so only the line across the cap remains.
        if (line(bridge, x1, x2) != 0) return kFail;
        set_pole(c.oa, c.oa->num_poles - 1, x1);
        set_pole(c.ob, 0, x2);
        *kind = -61;
    }
    return 0;
}

// Equal distances: turn-back cap, sharp corner, or an arc about K or a
// conic.
int32_t equal_distances(Corner& c, bool collinear, bool rounded, double d, int32_t* kind,
                        OwnedRecord& bridge) {
    // Points in one line are handled first, because the cross product that orients the arc below
    // would vanish for them.
    if (collinear) return turn_back(c, rounded, d, kind, bridge);
    int32_t rc = 0;
    double x[3];
    if (!rounded) {
        // The corner is where the lines through the end legs meet. For A ending at (1, -1) along
        // (1, 0) and B starting at (2, 0) along (0, 1) it is (2, -1).
        const double a1[3] = {c.ea[0] + c.da[0], c.ea[1] + c.da[1], 0.0};
        const double b1[3] = {c.sb[0] - c.db[0], c.sb[1] - c.db[1], 0.0};
        if (!BSxln(&rc, c.ea, a1, c.sb, b1, x)) return kFail;
        return sharp_corner(c, x, kind, bridge);
    }
    bool parallel = false;
    if (runs_parallel(c.pa, c.pb, c.oa, c.ob, &parallel) != 0) return kFail;
    double ea[3], sb[3], k[3];
    at_height(c.ea, c.za, ea);
    at_height(c.sb, c.zb, sb);
    at_height(c.k, c.zk, k);
    if (!parallel) {
        // Here the lines run from A's first pole to its end and from B's start to its last pole,
        // not along the end legs. Their crossing becomes the apex of the conic.
        double fa[3], lb[3];
        cart_pole(c.oa, 0, fa);
        cart_pole(c.ob, c.ob->num_poles - 1, lb);
        fa[2] = lb[2] = 0.0;
        if (!BSxln(&rc, fa, c.ea, c.sb, lb, x)) return kFail;
        x[2] = c.zk;
        if (conic(bridge, ea, x, sb, k) != 0) return kFail;
        *kind = -64;
        return 0;
    }
    // The normal of the arc comes from the two radii in order, so the arc turns from A's end to
    // B's start. Radii (0, -1) and (1, 0) give a normal along +z, a counterclockwise quarter turn.
    double va[3], vb[3], nrm[3];
    sub3(va, c.k, c.ea);
    sub3(vb, c.k, c.sb);
    cross3(va, vb, nrm);
    if (alloc_curve(bridge, 3, 7, true) != 0) return kFail;
    double unit[3];
    if (!BSprepcarc(&rc, ea, k, sb, nrm, bridge.get(), unit, nullptr)) return kFail;
    *kind = -63;
    return 0;
}

// The hit of the tangent line with the largest parameter on the line
// (largest_on_first) or on the curve; false when there is none.
bool last_hit(const Hits& h, bool on_line, int32_t* which) {
    // Overlaps are not consulted, so a line that merely runs along the curve counts as no hit.
    if (h.hits() == 0) return false;
    int32_t best = 0;
    for (int32_t i = 1; i < h.hits(); ++i)
        if ((on_line ? h.par1(i) > h.par1(best) : h.par2(i) > h.par2(best))) best = i;
    *which = best;
    return true;
}

// Unequal distances: the tangent line of one offset meets the other, which
// is trimmed there; otherwise a cap or the corner of the end tangents.
int32_t unequal_distances(Corner& c, bool collinear, bool rounded, double dist_a, double dist_b,
                          int32_t* kind, OwnedRecord& bridge) {
    const double dmax = std::max(dist_a, dist_b), dmid = 0.5 * (dist_a + dist_b);
    // The crossings are sought on copies without height, and the parameters found there are then
    // used on the real offsets.
    ScratchRecord flat_a, flat_b;
    if (flat_copy(flat_a, c.oa) != 0 || flat_copy(flat_b, c.ob) != 0) return kFail;
    int32_t rc = 0;
    double k[3], ea[3], sb[3];
    at_height(c.k, c.zk, k);
    at_height(c.ea, c.za, ea);
    at_height(c.sb, c.zb, sb);

    // Tangent line of A against offset B.
    {
        OwnedRecord tan_a;
        const double far_a[3] = {c.ea[0] + 3 * dmax * c.ua[0], c.ea[1] + 3 * dmax * c.ua[1], 0.0};
        if (line(tan_a, c.ea, far_a) != 0) return kFail;
        Hits h;
        if (h.run(tan_a.get(), flat_b.get()) != 0) return kFail;
        int32_t w = 0;
        if (last_hit(h, true, &w)) {
            const double x[3] = {h.point(w)[0], h.point(w)[1], c.zk};
            const double ubp = h.par2(w), tpar = h.par1(w);
            if (!rounded) {
                // A curved A is continued by the piece of its tangent up to the crossing. A
                // straight A needs no bridge, because its last pole is moved to the crossing
                // below.
                if (!c.straight_a) {
                    if (alloc_curve(bridge, 2, 2, false) != 0) return kFail;
                    const double t0 = 0.0;
                    const BSboolean no = FALSE;
                    if (!BSactivsplt(&rc, tan_a.get(), &t0, &tpar, bridge.get(), &no)) return kFail;
                    *kind = -61;
                }
                if (trim(c.ob, ubp, end_of(c.ob)) != 0) return kFail;
                if (c.straight_a) set_pole(c.oa, c.oa->num_poles - 1, x);
                return 0;
            }
            OwnedRecord circle;
            if (alloc_curve(circle, 3, 7, true) != 0) return kFail;
            if (!BScirrdcr(&rc, &dmid, x, circle.get())) return kFail;
            Hits hc;
            if (hc.run(circle.get(), flat_b.get()) != 0) return kFail;
            // The limit is offset B's end unless the circle meets it beyond
            // the crossing.
            double limit = end_of(c.ob);
            if (hc.hits() == 1) {
                limit = hc.par2(0);
            } else if (hc.hits() > 1) {
                // Of several circle hits the nearest one beyond the crossing counts: for a
                // crossing at 0.3 and hits at 0.1, 0.5 and 0.8 it is 0.5.
                double best = INFINITY;
                for (int32_t i = 0; i < hc.hits(); ++i)
                    if (hc.par2(i) > ubp && hc.par2(i) < best) best = hc.par2(i);
                if (best < INFINITY) limit = best;
            }
            // The rounding takes at most half of what is left of B after the crossing. With B
            // ending at 1, a crossing at 0.3 and a limit of 0.5, the half-way point is 0.65 and
            // the cut falls at 0.5.
            const double cpar = std::min(0.5 * (end_of(c.ob) + ubp), limit);
            double v[6];
            BScveval(c.ob, cpar, 1, v, &rc);
            if (rc != 0) return kFail;
            // A second point one derivative back gives B's tangent at the cut. Its crossing with
            // A's tangent line is the apex, so the conic leaves A and reaches B along their
            // tangents.
            const double p[3] = {v[0], v[1], 0.0}, pm[3] = {v[0] - v[3], v[1] - v[4], 0.0};
            double x2[3];
            if (!BSxln(&rc, c.ea, far_a, p, pm, x2)) return kFail;
            x2[2] = c.zk;
            // The conic ends on B itself, at B's height there, and trimming at the same parameter
            // makes this B's new start.
            const double ph[3] = {v[0], v[1], v[2]};
            if (conic(bridge, ea, x2, ph, k) != 0) return kFail;
            *kind = -64;
            return trim(c.ob, cpar, end_of(c.ob));
        }
    }
    // Tangent line of B against offset A.
    {
        OwnedRecord tan_b;
        // The mirrored search, made only when A's tangent found nothing: the line runs backwards
        // from B's start, against the direction of travel.
        const double far_b[3] = {c.sb[0] - 3 * dmax * c.ub[0], c.sb[1] - 3 * dmax * c.ub[1], 0.0};
        if (line(tan_b, c.sb, far_b) != 0) return kFail;
        Hits h;
        if (h.run(tan_b.get(), flat_a.get()) != 0) return kFail;
        int32_t w = 0;
        // The largest parameter on offset A is chosen, not on the line, so that as little as
        // possible is cut from A's end.
        if (last_hit(h, false, &w)) {
            const double x[3] = {h.point(w)[0], h.point(w)[1], c.zk};
            const double uap = h.par2(w);
            if (!rounded) {
                // The bridge runs on from offset A's new end: from X to SB.
                if (!c.straight_b) {
                    if (line(bridge, x, sb) != 0) return kFail;
                    *kind = -61;
                }
                if (trim(c.oa, start_of(c.oa), uap) != 0) return kFail;
                if (c.straight_b) set_pole(c.ob, 0, x);
                return 0;
            }
            OwnedRecord circle;
            if (alloc_curve(circle, 3, 7, true) != 0) return kFail;
            if (!BScirrdcr(&rc, &dmid, x, circle.get())) return kFail;
            Hits hc;
            if (hc.run(circle.get(), flat_a.get()) != 0) return kFail;
            double limit = start_of(c.oa);
            // The smallest circle hit on A becomes the limit; without a hit it is A's start.
            if (hc.hits() > 0) {
                limit = hc.par2(0);
                for (int32_t i = 1; i < hc.hits(); ++i)
                    limit = std::min(limit, hc.par2(i));
            }
            // At most half of A up to the crossing is given up. With A starting at 0, a crossing
            // at 0.8 and a limit of 0.5, the half-way point is 0.4 and the cut falls at 0.5.
            const double cpar = std::max(0.5 * (start_of(c.oa) + uap), limit);
            double v[6];
            BScveval(c.oa, cpar, 1, v, &rc);
            if (rc != 0) return kFail;
            const double p[3] = {v[0], v[1], 0.0}, pp[3] = {v[0] + v[3], v[1] + v[4], 0.0};
            double x2[3];
            if (!BSxln(&rc, p, pp, c.sb, far_b, x2)) return kFail;
            x2[2] = c.zk;
            const double ph[3] = {v[0], v[1], v[2]};
            if (conic(bridge, ph, x2, sb, k) != 0) return kFail;
            *kind = -64;
            return trim(c.oa, start_of(c.oa), cpar);
        }
    }
    // Reached when neither tangent line hits the other offset. The cap uses the mean distance, and
    // both distances must differ from zero; otherwise the end legs are intersected.
    if (collinear && dist_a > BSparameters[BSTOLZERO] && dist_b > BSparameters[BSTOLZERO])
        return turn_back(c, rounded, dmid, kind, bridge);
    double x[3];
    const double a1[3] = {c.ea[0] + c.da[0], c.ea[1] + c.da[1], 0.0};
    const double b1[3] = {c.sb[0] - c.db[0], c.sb[1] - c.db[1], 0.0};
    if (!BSxln(&rc, c.ea, a1, c.sb, b1, x)) return kFail;
    if (!rounded) return sharp_corner(c, x, kind, bridge);
    x[2] = c.zk;
    if (conic(bridge, ea, x, sb, k) != 0) return kFail;
    *kind = -64;
    return 0;
}

// Collects the corner data, flattened to z = 0, and passes it to the branch for equal or unequal
// distances. Returns 0 also when no bridge is needed; the join curve is then left untouched.
int32_t bridge_corner(const BScurve* pa, const BScurve* pb, BScurve* oa, BScurve* ob, bool rounded,
                      double dist_a, double dist_b, const double* normal, int32_t side, int32_t* kind,
                      BScurve** join_curve) {
    Corner c{};
    c.oa = oa;
    c.ob = ob;
    c.pa = pa;
    c.pb = pb;
    c.side = side;
    c.normal = normal;
    int32_t rc = 0;
    // Flatness in the frame of the normal.
    const bool tilted =
        std::fabs(normal[0]) >= 1e-15 || std::fabs(normal[1]) >= 1e-15 || std::fabs(normal[2] - 1.0) >= 1e-15;
    double m[9];
    if (tilted) {
        BStrans2(normal, 1, m, &rc);
        if (rc != 0) return kFail;
    }
    // Order 2 means the curve ends in a straight segment, which can be lengthened by moving its
    // end pole. Such an offset must also lie in a plane across the normal to count as straight.
    c.straight_a = oa->order == 2 && flat(oa, tilted ? m : nullptr);
    c.straight_b = ob->order == 2 && flat(ob, tilted ? m : nullptr);

    double p[3];
    cart_pole(oa, oa->num_poles - 1, p);
    c.za = p[2];
    at_height(p, 0.0, c.ea);
    cart_pole(ob, 0, p);
    c.zb = p[2];
    at_height(p, 0.0, c.sb);
    // An offset that has shrunk to a point in plan has no leg of its own, so the direction comes
    // from the piece it was made from.
    if (degenerate_xy(oa))
        end_leg(pa, true, c.da);
    else
        end_leg(oa, true, c.da);
    end_leg(ob, false, c.db);
    std::copy(c.da, c.da + 3, c.ua);
    std::copy(c.db, c.db + 3, c.ub);
    double kv[3];
    BScveval(pa, end_of(pa), 0, kv, &rc);
    if (rc != 0) return kFail;
    c.zk = kv[2];
    at_height(kv, 0.0, c.k);
    // If both offset ends and the corner point coincide there is nothing to bridge. This must come
    // before the normalizing below, which would fail on legs without length.
    const double three[9] = {c.ea[0], c.ea[1], 0, c.k[0], c.k[1], 0, c.sb[0], c.sb[1], 0};
    const bool coincide = BScoincida(3, three, &rc) != 0;
    if (rc != 0) return kFail;
    if (coincide) return 0;
    if (!BSnorvec(&rc, c.ua) || !BSnorvec(&rc, c.ub)) return kFail;
    const bool collinear = BScollin(&rc, c.ea, c.k, c.sb) != 0;
    if (rc != 0) return kFail;

    OwnedRecord bridge;
    // Distances that differ by less than dist_tol are treated as one, using their mean.
    rc = std::fabs(dist_a - dist_b) < BSparameters[BSTOLDIST]
             ? equal_distances(c, collinear, rounded, 0.5 * (dist_a + dist_b), kind, bridge)
             : unequal_distances(c, collinear, rounded, dist_a, dist_b, kind, bridge);
    // A branch may have set the kind before its last step failed, for example in the final trim,
    // so it is reset here. The unfinished bridge stays with its local owner, but changes already
    // made to the offsets are not undone.
    if (rc != 0) {
        *kind = -65;
        return rc;
    }
    if (bridge.get()) *join_curve = bridge.take();
    return 0;
}

} // namespace

extern "C" {

// Closes the corner between two offset pieces by changing their ends, making a bridge, or both. A
// kind of -65 means that there is no bridge. join_curve is written only when there is one, so the
// caller should set it to null first; the caller owns the curve it receives.
void BSofk3arc(const BScurve* piece_a, const BScurve* piece_b, BScurve* offset_a, BScurve* offset_b,
               int32_t corner_mode, double dist_a, double dist_b, const double* normal, int32_t side,
               int32_t* join_kind, BScurve** join_curve, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSofk3arc");
    if (join_kind) *join_kind = -65;
    if (!valid(piece_a) || !valid(piece_b) || !valid(offset_a) || !valid(offset_b) || !normal || !join_kind ||
        !join_curve) {
        *rc = kFail;
        return;
    }
    // Only the low 16 bits of the mode count: 1 gives a rounded corner, while 0 and 0x10000 both
    // give a sharp one.
    const bool rounded = static_cast<int16_t>(corner_mode & 0xFFFF) != 0;
    *rc = bridge_corner(piece_a, piece_b, offset_a, offset_b, rounded, dist_a, dist_b, normal, side,
                        join_kind, join_curve);
}

} // extern "C"
