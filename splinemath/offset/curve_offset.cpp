// The single-curve offset entries: plane and side, the move into the xy
// frame and back, the restart of closed offsets and the loop removal.
#include "splinemath/bs_cvcvint.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_cvoffset.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_ofloops.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_polylines.h"
#include "splinemath/bs_slfint.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include "offset/offset_detail.h"
#include "offset/offset_side.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace {

// A clamped copy of curve.
int32_t clamped_copy(OwnedRecord& rec, const BScurve* curve) {
    int32_t rc = copy_curve(rec, curve);
    if (rc == 0) BScnvtomkt(&rc, rec.get());
    return rc;
}

// Point and unit tangent of cv at u.
int32_t point_tangent(const BScurve* cv, double u, double* p, double* t) {
    // One derivative was asked for, so the first three values are the point and the next three the
    // derivative.
    double v[6];
    int32_t rc = 0;
    BScveval(cv, u, 1, v, &rc);
    if (rc != 0) return rc;
    std::copy(v, v + 3, p);
    std::copy(v + 3, v + 6, t);
    normalize3(t);
    return 0;
}

// side_pt moved along n onto the plane through p with unit normal n.
void onto_plane(const double* side_pt, const double* p, const double* n, double* out) {
    double d[3];
    sub3(d, p, side_pt);
    // h is the signed height of side_pt above the plane, which holds only for a unit n. With p =
    // (0,0,2), n = z and side_pt = (5,1,7), h is 5 and the result is (5,1,2).
    const double h = dot3(d, n);
    for (int c = 0; c < 3; ++c)
        out[c] = side_pt[c] - h * n[c];
}

// At the seam of a closed curve the closest point may be either end: the
// other end's tangent (and direction to the side point) is taken when it
// turns less towards the side point.
int32_t seam_choice(const BScurve* cv, double u, const double* side_pt, const double* n, bool own_d,
                    double* t, double* d) {
    const double t0 = start_of(cv), t1 = end_of(cv);
    // At a smooth closest point the tangent is square to the direction of the side point. A clear
    // deviation at the seam of a closed curve means a corner there, and only then is the other end
    // worth comparing.
    if (!cv->phy_closed || (u != t0 && u != t1) || !(std::fabs(dot3(t, d)) > BSparameters[BSTOLANGLE]))
        return 0;
    double p2[3], t2[3], d2[3];
    int32_t rc = point_tangent(cv, u == t0 ? t1 : t0, p2, t2);
    if (rc != 0) return rc;
    // With own_d the direction is measured afresh from the other end's point; otherwise both
    // tangents are compared against the same direction.
    if (own_d) {
        double sp[3];
        onto_plane(side_pt, p2, n, sp);
        sub3(d2, p2, sp);
        normalize3(d2);
    } else {
        std::copy(d, d + 3, d2);
    }
    // With products of 0.7 here and -0.2 at the other end, the other end's tangent is taken.
    // Tangent and direction are replaced together, as the callers cross one with the other.
    if (dot3(t2, d2) < dot3(t, d)) {
        std::copy(t2, t2 + 3, t);
        std::copy(d2, d2 + 3, d);
    }
    return 0;
}

// Whether parameters a and b are the same within tol.
bool same_par(double a, double b, double tol) {
    return std::fabs(a - b) <= tol;
}

// Whether a closed offset starts inside a loop. reversed is set when its
// start runs against the curve's.
int32_t needs_restart(const BScurve* cv, BScurve* raw, bool* restart, bool* reversed) {
    *restart = *reversed = false;
    double p1[3], t1[3], p2[3], t2[3];
    const double r0 = start_of(raw), r1 = end_of(raw);
    int32_t rc = point_tangent(cv, start_of(cv), p1, t1);
    if (rc == 0) rc = point_tangent(raw, r0, p2, t2);
    if (rc != 0) return rc;
    // Opposite start tangents settle the matter without any intersection.
    if (dot3(t1, t2) < 0.0) {
        *restart = *reversed = true;
        return 0;
    }
    // Without a leg between the two start points there is no line to test with, and no restart is
    // asked for.
    if (!is_leg(p1, p2)) return 0;
    // A line needs two poles, four knots and two weights, so it lives on the stack and nothing has
    // to be freed.
    double lp[6], lk[4], lw[2];
    BScurve line{};
    line.poles = lp;
    line.knots = lk;
    line.weights = lw;
    int32_t code = 0;
    BSlngen(&rc, p1, p2, &line, &code);
    if (rc != 0) return rc;
    double ktol = 0.0;
    BScvkttol2(raw->order, raw->knots, raw->num_poles, raw->poles, raw->rational ? raw->weights : nullptr,
               &ktol, &rc);
    if (rc != 0) return rc;
    constexpr int32_t kBuf = 10;
    // Room for ten hits and ten overlaps. When pal or oal is set, the lists are in arrays
    // allocated by the intersection instead, and the hits must be read from those.
    double pts[3 * kBuf], pa[kBuf], pb[kBuf], opts[6 * kBuf], opa[2 * kBuf], opb[2 * kBuf];
    double *rp = nullptr, *ra = nullptr, *rb = nullptr, *rop = nullptr, *roa = nullptr, *rob = nullptr;
    int32_t n = 0, no = 0;
    int16_t pal = 0, oal = 0;
    BScvcvint(&line, raw, 0, kBuf, kBuf, pts, pa, pb, opts, opa, opb, &n, &no, &pal, &oal, &rp, &ra, &rb,
              &rop, &roa, &rob, &rc);
    const double* hp = pal ? rp : pts;
    const double* hb = pal ? rb : pb;
    if (rc == 0 && (n == 2 || n == 3)) {
        // Hits come in ascending order along the line.
        const double* h[3];
        double a[3];
        for (int32_t k = 0; k < n; ++k) {
            h[k] = hp + 3 * k;
            a[k] = hb[k];
        }
        const double tol = BSparameters[BSTOLDIST];
        // The line ends at the offset's start, which a closed offset reaches at both r0 and r1.
        // Two hits at that one point are therefore normal, while two separate points mean another
        // branch lies between. With offset range 0 to 1 and three hits at 0.4, 0 and 1, the last
        // two coincide and a restart follows. Other counts leave restart false.
        if (n == 2)
            *restart = dist3(h[0], h[1]) > tol && (!same_par(a[0], r0, ktol) || !same_par(a[1], r1, ktol));
        else
            *restart = !(dist3(h[1], h[2]) > tol && same_par(a[1], r0, ktol) && same_par(a[2], r1, ktol));
    }
    // The hits are read by now, and these releases are also reached when the intersection returned
    // an error.
    if (pal) {
        for (double* p : {rp, ra, rb})
            if (p) BSdbgfree(p);
    }
    if (oal) {
        for (double* p : {rop, roa, rob})
            if (p) BSdbgfree(p);
    }
    return rc;
}

// The closed offset restarted midway between its two smallest
// self-intersection parameters; rec stays empty when it has no crossing,
// and meets tells whether it meets itself at all (crossings or overlaps).
int32_t restart_offset(BScurve* raw, OwnedRecord& rec, bool* meets) {
    int32_t nh = 0, no = 0, rc = 0;
    double *ha = nullptr, *hb = nullptr, *oc = nullptr, *od = nullptr, *oe = nullptr, *of = nullptr;
    BScv_slfint(&rc, raw, &nh, &ha, &hb, &no, &oc, &od, &oe, &of);
    // Frees whichever of the six lists were allocated, on every return below.
    struct Release {
        double** p[6];
        ~Release() {
            for (double** q : p)
                if (*q) BSdbgfree(*q);
        }
    } release{{&ha, &hb, &oc, &od, &oe, &of}};
    *meets = nh > 0 || no > 0;
    // With overlaps alone meets is true but rec stays empty, so the caller goes on with the offset
    // as it was.
    if (rc != 0 || nh == 0) return rc;
    const int32_t count = 2 * nh;
    WorkArray<double, 100> vals(static_cast<size_t>(count));
    WorkArray<int32_t, 100> tags(static_cast<size_t>(count));
    if (!vals.ok() || !tags.ok()) return 33;
    // Each crossing has two parameters, and all go into one list. Crossings (0.1, 0.9) and (0.3,
    // 0.5) sort to 0.1, 0.3, 0.5, 0.9, so the new start is 0.2, outside the loop that runs through
    // the old seam from 0.9 to 0.1.
    for (int32_t i = 0; i < nh; ++i) {
        vals[2 * i] = ha[i];
        vals[2 * i + 1] = hb[i];
    }
    // The values stay in place and tags receives their order, hence the double indexing below.
    BStagsort(&rc, &count, vals.data(), tags.data());
    if (rc != 0) return rc;
    const double m = 0.5 * (vals[tags[0]] + vals[tags[1]]);
    const int32_t room = 2 * raw->num_poles + raw->order;
    rc = alloc_curve(rec, raw->order, room, raw->rational != 0);
    const BSboolean forward = TRUE;
    if (rc == 0) BSclcvshffl(&rc, raw, &m, &forward, rec.get());
    if (rc == 0) rec.get()->phy_closed = TRUE;
    return rc;
}

// Two poles lie in many planes, so a plain segment is flagged as not planar. For other curves the
// poles decide.
void set_planar(BScurve* cv, int32_t* rc) {
    if (cv->num_poles == 2) {
        cv->planar = FALSE;
        return;
    }
    double n[3];
    int16_t planar = 0;
    BStst_plan(cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, &planar, n, rc);
    cv->planar = planar ? TRUE : FALSE;
}

// Releases the curves and then the array, with a code of its own so that the caller's error
// survives. Clearing both outputs makes a second call harmless.
void free_list(int32_t* num_loops, BScurve*** loops) {
    if (*loops) {
        int32_t rc = 0;
        for (int32_t i = 0; i < *num_loops; ++i)
            if ((*loops)[i]) BSfreecv(&rc, (*loops)[i]);
        BSdbgfree(*loops);
    }
    *loops = nullptr;
    *num_loops = 0;
}

} // namespace

namespace splinemath::detail::offset {

// Besides testing the poles for collinearity, this sets curve->phy_closed from the distance
// between the first and last pole. It therefore changes the record; the callers here pass it
// copies.
void BSofchkln(BScurve* curve, int16_t* collinear, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSofchkln");
    if (!sound_curve(curve) || !collinear) {
        *rc = -2;
        return;
    }
    double p0[3], p1[3];
    cart_pole(curve, 0, p0);
    cart_pole(curve, curve->num_poles - 1, p1);
    curve->phy_closed = distsq3(p0, p1) < BSparameters[BSTOLSQDIST] ? TRUE : FALSE;
    BScollinmn2(curve->num_poles, curve->poles, curve->rational ? curve->weights : nullptr, collinear, rc);
}

// Returns a copy of the curve, flattened onto its mean plane if planar, and a unit normal that is
// either given or derived from the side point. The caller owns plane_curve, which stays null on
// failure.
void BSofnorm(BScurve* curve, const double* side_pt, int16_t normal_given, const double* normal_in,
              int16_t* keep_normal, BScurve** plane_curve, double* normal_out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSofnorm");
    if (!plane_curve) {
        *rc = -2;
        return;
    }
    *plane_curve = nullptr;
    if (!sound_curve(curve) || !side_pt || !keep_normal || !normal_out || (normal_given && !normal_in)) {
        *rc = -2;
        return;
    }
    OwnedRecord rec;
    *rc = copy_curve(rec, curve);
    if (*rc != 0) return;
    BScurve* pc = rec.get();
    int16_t collinear = 0;
    BSofchkln(pc, &collinear, rc);
    if (*rc != 0) return;
    // Poles on one line do not fix a plane, so the curve is handled by the straight branch below.
    if (collinear) pc->planar = FALSE;
    double n[3] = {0, 0, 0};
    if (pc->planar) {
        double avg[3];
        BScvnormal(rc, pc, n);
        if (*rc == 0) BSavgpts(rc, pc->num_poles, pc->poles, pc->rational ? pc->weights : nullptr, avg);
        if (*rc == 0) BSprj_cv_pl(rc, pc, avg, n, n, pc);
        if (*rc != 0) return;
    }
    if (normal_given) {
        // A given normal is reversed when keep_normal is 0. A derived one sets keep_normal to 1
        // instead.
        for (int c = 0; c < 3; ++c)
            normal_out[c] = *keep_normal ? normal_in[c] : -normal_in[c];
    } else {
        *keep_normal = 1;
        double u = 0.0, foot[3], d = 0.0, p[3], t[3];
        BSmdstptcv(pc, side_pt, &u, foot, &d, rc);
        if (*rc == 0) *rc = point_tangent(pc, u, p, t);
        if (*rc != 0) return;
        // Without a plane of its own, the curve takes the plane through its chord and the side
        // point. A chord along x with the side point at +y gives +z. The sign need not agree with
        // the planar branch, because BSfndoffdir works out the side relative to whichever normal
        // it receives.
        if (!pc->planar) {
            double p0[3], p1[3], l[3], s[3];
            cart_pole(pc, 0, p0);
            cart_pole(pc, pc->num_poles - 1, p1);
            sub3(l, p1, p0);
            sub3(s, p0, side_pt);
            cross3(l, s, normal_out);
        } else {
            double sp[3], dir[3];
            onto_plane(side_pt, p, n, sp);
            sub3(dir, p, sp);
            normalize3(dir);
            *rc = seam_choice(pc, u, side_pt, n, false, t, dir);
            if (*rc != 0) return;
            cross3(dir, t, normal_out);
        }
    }
    // The product vanishes when the side point lies on the chord's line or on the curve itself. No
    // side can be told then, and the code is -6.
    if (!normalize3(normal_out)) {
        *rc = -6;
        return;
    }
    *plane_curve = rec.take();
}

// Projects a copy of the curve onto the plane with this normal through its average point, and
// compares direction times tangent there with the normal. Also builds the frame that turns the
// normal's plane into xy.
void BSfndoffdir(BScurve* curve, const double* side_pt, const double* normal, int32_t* side, double* frame,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndoffdir");
    if (!sound_curve(curve) || !side_pt || !normal || !side || !frame) {
        *rc = -2;
        return;
    }
    double n[3] = {normal[0], normal[1], normal[2]}, avg[3];
    if (!normalize3(n)) {
        *rc = -6;
        return;
    }
    OwnedRecord proj;
    *rc = copy_curve(proj, curve);
    if (*rc == 0)
        BSavgpts(rc, curve->num_poles, curve->poles, curve->rational ? curve->weights : nullptr, avg);
    if (*rc == 0) BSprj_cv_pl(rc, proj.get(), avg, n, n, proj.get());
    if (*rc != 0) return;
    BScurve* pc = proj.get();
    // seam_choice reads this flag, so it is taken over from the curve explicitly.
    pc->phy_closed = curve->phy_closed;
    double sp[3], u = 0.0, foot[3], d = 0.0, p[3], t[3], dir[3];
    onto_plane(side_pt, avg, n, sp);
    BSmdstptcv(pc, side_pt, &u, foot, &d, rc);
    if (*rc == 0) *rc = point_tangent(pc, u, p, t);
    if (*rc != 0) return;
    sub3(dir, p, sp);
    normalize3(dir);
    *rc = seam_choice(pc, u, side_pt, n, true, t, dir);
    if (*rc != 0) return;
    // For a tangent along x, a side point towards +y and normal z, the product is -z and side
    // becomes -1. A product of zero also gives -1.
    double w[3];
    cross3(dir, t, w);
    normalize3(w);
    *side = dot3(w, n) > 0.0 ? 1 : -1;
    BStrans2(n, 1, frame, rc);
}

} // namespace splinemath::detail::offset

extern "C" {

// Works on a clamped copy: settles plane and side, turns the curve into xy, offsets it there,
// turns the result back and removes loops. With normal_given set, normal is not read, and side and
// frame must already be filled in. The caller owns out and the loops.
void BScvoff3d(BScurve* curve, double dist, int16_t corner_mode, int16_t loop_mode, int16_t need_plane,
               const double* side_pt, double* normal, int16_t normal_given, int32_t* side, double* frame,
               BScurve** out, int32_t* num_loops, BScurve*** loops, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvoff3d");
    if (!out || !num_loops || !loops) {
        *rc = -2;
        return;
    }
    *out = nullptr;
    *num_loops = 0;
    *loops = nullptr;
    if (!sound_curve(curve) || !side || !frame || (!normal_given && !need_plane) ||
        (!normal_given && (!side_pt || !normal))) {
        *rc = -2;
        return;
    }
    OwnedRecord copy, flat;
    *rc = clamped_copy(copy, curve);
    int16_t collinear = 0;
    if (*rc == 0) BSofchkln(copy.get(), &collinear, rc);
    if (*rc != 0) return;
    BScurve* work = copy.get();
    if (need_plane) {
        // The poles decide, whatever the record's flag says.
        int16_t planar = 0;
        double pn[3];
        BStst_plan(work->num_poles, work->poles, work->rational ? work->weights : nullptr, &planar, pn, rc);
        if (*rc != 0) return;
        // A straight curve passes although it has no plane of its own, since the side point
        // supplies one.
        if (!planar && !collinear) {
            *rc = -2;
            return;
        }
        work->planar = planar ? TRUE : FALSE;
        // From here on work is the flattened copy. Its closed flag is set again because the
        // restart test below depends on it.
        if (!normal_given) {
            int16_t keep = 1;
            BSofnorm(work, side_pt, 0, nullptr, &keep, flat.slot(), normal, rc);
            if (*rc != 0) return;
            flat.get()->phy_closed = work->phy_closed;
            work = flat.get();
        }
    }
    if (!normal_given) {
        BSfndoffdir(work, side_pt, normal, side, frame, rc);
        if (*rc != 0) return;
    }
    // A side of 0 counts as 1. A distance of -2 on side 1 becomes 2 on side -1, while the caller's
    // side is left as it was.
    int32_t use_side = *side >= 0 ? 1 : -1;
    if (dist < 0.0) {
        dist = -dist;
        use_side = -use_side;
    }
    // Zero origin and unit scale make the move a pure rotation, so dist holds unchanged in the xy
    // frame.
    const double origin[3] = {0, 0, 0}, scale = 1.0, up[3] = {0, 0, 1};
    // xy and raw start as copies only to have arrays of the right size for the transforms to write
    // into.
    OwnedRecord xy, xy_off, raw;
    *rc = copy_curve(xy, work);
    if (*rc == 0) BScvoton(rc, origin, frame, &scale, work, xy.get());
    if (*rc == 0) BSxycvoff(xy.get(), dist, corner_mode == 1 ? 1 : 0, up, use_side, xy_off.slot(), rc);
    if (*rc == 0) *rc = copy_curve(raw, xy_off.get());
    if (*rc == 0) BScvntoo(rc, origin, frame, &scale, xy_off.get(), raw.get());
    if (*rc != 0) return;
    BScurve* r = raw.get();
    int16_t degenerate = 0;
    BStstcvdegn(r, &degenerate, rc);
    if (*rc != 0) return;
    OwnedRecord result;
    // Other loop modes and offsets shrunk to a point skip the loop removal and return the offset
    // as it is.
    if ((loop_mode != 1 && loop_mode != 2) || degenerate) {
        *rc = copy_curve(result, r);
    } else {
        OwnedRecord restarted;
        BScurve* target = r;
        // A loop across the seam would otherwise be split between start and end, so a closed
        // offset is first given a start outside it.
        if (work->phy_closed && dist > BSparameters[BSTOLDIST]) {
            bool restart = false, reversed = false, meets = false;
            *rc = needs_restart(work, r, &restart, &reversed);
            if (*rc == 0 && restart) *rc = restart_offset(r, restarted, &meets);
            if (*rc != 0) return;
            if (restart && reversed && !meets) {
                // Turned inside out all along: nothing of it is a valid
                // offset.
                *rc = -1;
                return;
            }
            if (restarted.get()) target = restarted.get();
        }
        // The result takes ownership before the code is checked, so a curve made by a failing call
        // is released too.
        BScurve* made = nullptr;
        BSofrmlp3(target, loop_mode, num_loops, loops, &made, rc);
        result.reset(made);
        if (*rc != 0) {
            free_list(num_loops, loops);
            return;
        }
    }
    if (*rc == 0) set_planar(result.get(), rc);
    if (*rc != 0) {
        free_list(num_loops, loops);
        return;
    }
    *out = result.take();
}

// With a given normal, side is an input, 0 meaning -1 and anything else 1, and is left unchanged.
// Otherwise side is written on success as 1 or 0. The derived normal stays local, so the caller's
// normal is not written.
void BScvoffsetd(BScurve* curve, double dist, const double* side_pt, int16_t normal_given,
                 int32_t corner_mode, int16_t loop_mode, int16_t* side, double* normal, BScurve** out,
                 int32_t* num_loops, BScurve*** loops, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvoffsetd");
    if (!out || !num_loops || !loops) {
        *rc = -2;
        return;
    }
    *out = nullptr;
    *num_loops = 0;
    *loops = nullptr;
    if (!sound_curve(curve) || !side || (normal_given && !normal) || (!normal_given && !side_pt)) {
        *rc = -2;
        return;
    }
    OwnedRecord copy, second;
    *rc = clamped_copy(copy, curve);
    if (*rc != 0) return;
    double n[3], frame[9];
    int32_t use_side = 1;
    if (normal_given) {
        std::copy(normal, normal + 3, n);
        BStrans2(n, 1, frame, rc);
        use_side = *side ? 1 : -1;
        if (*rc == 0) *rc = copy_curve(second, copy.get());
    } else {
        int16_t keep = 1;
        BSofnorm(copy.get(), side_pt, 0, nullptr, &keep, second.slot(), n, rc);
        if (*rc == 0) BSfndoffdir(second.get(), side_pt, n, &use_side, frame, rc);
    }
    if (*rc != 0) return;
    // The flip is done here rather than left to BScvoff3d, so that the reported side includes it:
    // a distance of -3 with a derived side of 1 reports 0.
    if (dist < 0.0) {
        dist = -dist;
        use_side = -use_side;
    }
    // Normal, side and frame are ready, so the call asks for neither the plane test nor a new
    // side.
    BScvoff3d(second.get(), dist, corner_mode == 1 ? 1 : 0, loop_mode, 0, side_pt, n, 1, &use_side, frame,
              out, num_loops, loops, rc);
    if (*rc == 0 && !normal_given) *side = use_side == 1 ? 1 : 0;
}

// The short entry: plane and side come from side_pt alone, and the normal, side and frame found on
// the way are dropped. A curve that is neither planar nor straight fails with -2 in BScvoff3d.
BSboolean BScvoffset(int32_t* rc, BScurve* curve, double* dist, double* side_pt, int32_t* corner_mode,
                     int16_t* loop_mode, BScurve** out, int32_t* num_loops, BScurve*** loops) {
    *rc = 0;
    RcLog log(rc, "BScvoffset");
    if (!dist || !corner_mode || !loop_mode) {
        *rc = -2;
        return FALSE;
    }
    double normal[3], frame[9];
    int32_t side = 1;
    BScvoff3d(curve, *dist, *corner_mode == 1 ? 1 : 0, *loop_mode, 1, side_pt, normal, 0, &side, frame, out,
              num_loops, loops, rc);
    return *rc == 0 ? TRUE : FALSE;
}

} // extern "C"
