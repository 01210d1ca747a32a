// Distances and relations of points, lines, segments, planes and boxes.
#include "splinemath/bs_geom.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_vector.h"

#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

void copy3(const double* from, double* to) {
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

// out = p + s v.
void along(const double* p, double s, const double* v, double* out) {
    for (int c = 0; c < 3; ++c)
        out[c] = p[c] + s * v[c];
}

// Parameter of x on the line s0 + t (s1 - s0); 0 for a degenerate segment.
double parameter_on(const double* x, const double* s0, const double* s1) {
    // The offset of x is projected on the segment direction and divided by the squared length, so
    // the result is a fraction of the segment and is not clamped. With s0 = (0,0,0), s1 = (4,0,0)
    // and x = (6,1,0) it is 24 / 16 = 1.5, beyond s1.
    double v[3], d[3];
    sub3(v, s0, s1);
    sub3(d, s0, x);
    const double vv = lensq3(v);
    return vv > 0.0 ? dot3(d, v) / vv : 0.0;
}

} // namespace

extern "C" {

// Projects the point on an infinite line. The direction is used as given, so t is a length along
// the line only while the caller passes a unit vector. From (1,0,0) along (0,0,1), the point
// (3,4,5) gives t = 5 and the foot (1,0,5).
BSboolean BSproj1(int32_t* rc, const double* line_point, const double* unit_direction, const double* point,
                  double* foot) {
    const double t = (point[2] - line_point[2]) * unit_direction[2] +
                     (point[1] - line_point[1]) * unit_direction[1] +
                     (point[0] - line_point[0]) * unit_direction[0];
    along(line_point, t, unit_direction, foot);
    *rc = 0;
    return TRUE;
}

// The offset from the plane is measured along the normal and its sign dropped, so the side of the
// plane is lost. A normal of length 2 would double the result, since nothing here normalizes it.
BSboolean BSdistptpl(int32_t* rc, const double* point, const double* plane_point, const double* unit_normal,
                     double* distance) {
    *rc = 0;
    double d[3];
    sub3(d, plane_point, point);
    *distance = std::fabs(dot3(unit_normal, d));
    return TRUE;
}

// Nearest point of a bounded segment, with the parameter as a fraction from 0 to 1. For s0 =
// (0,0,0), s1 = (10,0,0) and the point (3,4,0), t is 3, the foot (3,0,0), the parameter 0.3 and
// the distance 4.
void BSdptseg2(const double* point, const double* s0, const double* s1, double* foot, double* parameter,
               double* distance, int32_t* rc) {
    *rc = 0;
    *distance = 0.0;
    double D[3], r[3];
    sub3(D, s0, s1);
    double L = len3(D);
    // A segment with no usable length is divided by 1 instead, which leaves U close to zero and
    // avoids a division by zero.
    if (L < tol(BSTOLZERO) * tol(BSTOLZERO)) L = 1.0;
    const double U[3] = {D[0] / L, D[1] / L, D[2] / L};
    sub3(r, s0, point);
    const double t = dot3(r, U), fine = tol(BSTOLFINE);
    // A projection before an end, or within the fine tolerance of it, takes that end's exact
    // coordinates and an exact 0 or 1. The start is tested first, so a zero-length segment, where
    // t is 0, resolves to s0.
    if (t < fine) {
        copy3(s0, foot);
        *parameter = 0.0;
    } else if (t > L - fine) {
        copy3(s1, foot);
        *parameter = 1.0;
    } else {
        along(s0, t, U, foot);
        *parameter = t / L;
    }
    *distance = dist3(point, foot);
}

// Both segments are reduced to intervals along a's direction and the common part is mapped back on
// a's line. With a from 0 to 10 on the x axis and b running from 12 down to 5, b is reordered to
// 5..12 and the overlap is 5..10. The return value is TRUE even for disjoint input, so callers
// must establish the overlap first, as BSdlsegs2 does with boxes.
BSboolean BSoverlap(int32_t* rc, const double* a0, const double* a1, const double* b0, const double* b1,
                    double* overlap_start, double* overlap_end) {
    *rc = 0;
    double D[3], r0[3], r1[3];
    sub3(D, a0, a1);
    const double L = len3(D);
    // A degenerate a has no direction: both ends stay at a0.
    const double U[3] = {L > 0.0 ? D[0] / L : 0.0, L > 0.0 ? D[1] / L : 0.0, L > 0.0 ? D[2] / L : 0.0};
    sub3(r0, a0, b0);
    sub3(r1, a0, b1);
    const double tb0 = dot3(r0, U), tb1 = dot3(r1, U), eps = tol(BSTOLFINE);
    const double a_lo = L > eps ? 0.0 : L, a_hi = L > eps ? L : 0.0;
    const double b_lo = tb1 - tb0 > eps ? tb0 : tb1, b_hi = tb1 - tb0 > eps ? tb1 : tb0;
    // Within eps the start stays at a's own end, while the upper limit below keeps b's value and
    // so may pass a's end by up to eps. For disjoint intervals such as 0..10 and 12..15, lo is 12
    // and hi is 10, so the two ends come out reversed.
    const double lo = b_lo > a_lo + eps ? b_lo : a_lo;
    const double hi = b_hi > a_hi + eps ? a_hi : b_hi;
    along(a0, lo, U, overlap_start);
    along(a0, hi, U, overlap_end);
    return TRUE;
}

// Tries three cases in turn: a common perpendicular that meets both segments between their ends,
// parallel segments that lie side by side, and last the four end points. The first case that
// applies fills the outputs. Parameters are fractions of each segment.
void BSdlsegs2(const double* a0, const double* a1, const double* b0, const double* b1, double* distance,
               double* point_a, double* point_b, double* parameter_a, double* parameter_b, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSdlsegs2");
    double Da[3], Db[3], w[3];
    sub3(Da, a0, a1);
    sub3(Db, b0, b1);
    sub3(w, b0, a0);
    double La = len3(Da), Lb = len3(Db);
    // Keeps the divisions below defined. A segment of exactly zero length has a zero direction, so
    // ns or nt becomes 0, the strict test for the first case fails and the end point search
    // decides.
    if (La < 1e-24) La = 1.0;
    if (Lb < 1e-24) Lb = 1.0;
    const double Ua[3] = {Da[0] / La, Da[1] / La, Da[2] / La};
    const double Ub[3] = {Db[0] / Lb, Db[1] / Lb, Db[2] / Lb};
    // The closest points of the two lines are at s = ns / den along a and t = nt / den along b,
    // where den is the squared sine of the angle. For a from (0,0,0) to (4,0,0) and b from
    // (1,-1,2) to (1,3,2), c = 0, ea = -1 and eb = 1, so s = t = 1 and the points are (1,0,0) and
    // (1,0,2).
    const double c = dot3(Ua, Ub), den = 1.0 - c * c;
    const double ea = dot3(w, Ua), eb = dot3(w, Ub);
    const double ns = c * eb - ea, nt = eb - c * ea;

    // The limits are multiplied by den so that nothing is divided before den is known to be
    // usable. The comparisons are strict, so a solution exactly at an end is left to the end point
    // search.
    if (std::fabs(den) > 1e-12 && ns > 0.0 && ns < den * La && nt > 0.0 && nt < den * Lb) {
        const double s = ns / den, t = nt / den;
        double N[3];
        cross3(Ua, Ub, N);
        if (!norvec(rc, N)) return;
        *distance = std::fabs(dot3(w, N));
        along(a0, s, Ua, point_a);
        along(b0, t, Ub, point_b);
        *parameter_a = s / La;
        *parameter_b = t / Lb;
        return;
    }
    // For nearly parallel segments a is projected on b's line: P0 is the foot of a0 and P1 the
    // foot of a1. The factor c is close to 1 or -1 and carries the relative direction.
    if (std::fabs(den) < tol(BSTOLFINE)) {
        double P0[3], P1[3];
        along(b0, eb, Ub, P0);
        along(P0, c * La, Ub, P1);
        double bmin[3], bmax[3], pmin[3], pmax[3];
        const double bb[6] = {b0[0], b0[1], b0[2], b1[0], b1[1], b1[2]};
        const double pp[6] = {P0[0], P0[1], P0[2], P1[0], P1[1], P1[2]};
        const int32_t two = 2;
        BSbx2(rc, &two, bb, nullptr, bmin, bmax);
        BSbx2(rc, &two, pp, nullptr, pmin, pmax);
        // Both boxes belong to pieces of the same line, so the pieces share a stretch exactly when
        // the boxes meet on each axis. The small margin accepts pieces that only touch.
        bool overlap = true;
        for (int k = 0; k < 3; ++k)
            overlap = overlap && bmax[k] + 1e-12 >= pmin[k] && pmax[k] + 1e-12 >= bmin[k];
        if (overlap) {
            double O0[3], O1[3];
            BSoverlap(rc, b0, b1, P0, P1, O0, O1);
            *distance = dist3(a0, P0);
            // Every point of the shared stretch is equally near, so its middle is reported, and
            // a's point is the same point moved by a0 - P0. With a from (0,1,0) to (4,1,0) and b
            // from (2,0,0) to (8,0,0), the stretch is x = 2..4, the points are (3,1,0) and
            // (3,0,0), and the parameters 0.75 and 1/6.
            for (int k = 0; k < 3; ++k) {
                point_b[k] = 0.5 * (O0[k] + O1[k]);
                point_a[k] = point_b[k] - P0[k] + a0[k];
            }
            *parameter_a = dist3(a0, point_a) / La;
            *parameter_b = dist3(b0, point_b) / Lb;
            return;
        }
    }
    // End points against the other segment; only a strictly nearer one
    // replaces the best so far.
    struct End {
        const double* p;
        const double* s0;
        const double* s1;
        bool on_a; // the end point belongs to a
        // Parameter of p on its own segment, 0 or 1, reported as it stands if this end wins.
        double param;
    } ends[4] = {{a0, b0, b1, true, 0.0}, {a1, b0, b1, true, 1.0}, {b0, a0, a1, false, 0.0},
                 {b1, a0, a1, false, 1.0}};
    for (int i = 0; i < 4; ++i) {
        double foot[3], t = 0.0, d = 0.0;
        BSdptseg2(ends[i].p, ends[i].s0, ends[i].s1, foot, &t, &d, rc);
        // The first candidate must be accepted unconditionally because distance holds no result of
        // this call yet. On a tie the earlier entry stays, so ends of a win over ends of b.
        if (i > 0 && !(d < *distance)) continue;
        *distance = d;
        copy3(ends[i].p, ends[i].on_a ? point_a : point_b);
        copy3(foot, ends[i].on_a ? point_b : point_a);
        *(ends[i].on_a ? parameter_a : parameter_b) = ends[i].param;
        *(ends[i].on_a ? parameter_b : parameter_a) = t;
    }
}

// Classifies the infinite lines through the two segments: 2 skew, 3 parallel, 4 coincident, 5
// crossing, and 0 for an error with the reason in rc. A 5 says nothing about whether the segments
// themselves reach the crossing.
int16_t BSrelplnln(int32_t* rc, const double* a0, const double* a1, const double* b0, const double* b1) {
    *rc = 0;
    RcLog log(rc, "BSrelplnln");
    // Squared because it is compared with squared distances.
    const double zt = tol(BSTOLZERO) * tol(BSTOLZERO);
    if (distsq3(b0, b1) < zt || distsq3(a0, a1) < zt) {
        *rc = BSDEGEN;
        return 0;
    }
    if (!BSpoint3(rc, a0, a1, b0, b1)) {
        // FALSE can be an answer or a failure; only rc tells them apart.
        if (*rc != 0) return 0;
        // Four points on one line are coincident lines, not skew ones.
        int16_t collinear = 0;
        const double pts[12] = {a0[0], a0[1], a0[2], a1[0], a1[1], a1[2],
                                b0[0], b0[1], b0[2], b1[0], b1[1], b1[2]};
        BScollinmn2(4, pts, nullptr, &collinear, rc);
        if (*rc != 0) return 0;
        if (!collinear) return 2;
    }
    double Ua[3], Ub[3], Uc[3], x[3];
    sub3(Ua, a1, a0);
    sub3(Ub, b1, b0);
    sub3(Uc, b1, a1);
    if (!norvec(rc, Ua) || !norvec(rc, Ub)) return 0;
    // a1 and b1 may be the same point, so Uc can have no length. Unlike the two line directions,
    // that must not end the call.
    normalize3(Uc);
    const double sqtol = tol(BSTOLSQDIST);
    cross3(Ua, Ub, x);
    // The cross product of unit vectors has the sine of their angle as its length, so a squared
    // sine is compared with the tolerance here.
    if (lensq3(x) > sqtol) return 5;
    // The directions agree by now. If the link from a1 to b1 also runs along a, both lines are the
    // same one.
    cross3(Uc, Ua, x);
    return lensq3(x) > sqtol ? 3 : 4;
}

// Meeting point of two infinite lines. It is written only on TRUE; otherwise rc is 43 for lines
// that pass each other, 45 for parallel lines a distance apart and 46 for parallel lines that
// coincide.
BSboolean BSxln(int32_t* rc, const double* a0, const double* a1, const double* b0, const double* b1,
                double* point) {
    *rc = 0;
    RcLog log(rc, "BSxln");
    double Da[3], Db[3];
    sub3(Da, a0, a1);
    sub3(Db, b0, b1);
    if (!norvec(rc, Da) || !norvec(rc, Db)) return FALSE;
    int16_t parallel = 0;
    double d = 0.0, c0[3], c1[3];
    BSlldist(rc, a0, b0, Da, Db, &parallel, &d, c0, c1);
    if (*rc != 0) return FALSE;
    const double dt = tol(BSTOLDIST);
    if (parallel) {
        *rc = d >= dt ? 45 : 46;
        return FALSE;
    }
    if (d >= dt) {
        *rc = 43;
        return FALSE;
    }
    // The closest points may still differ by less than the distance tolerance, so neither line is
    // preferred.
    for (int c = 0; c < 3; ++c)
        point[c] = 0.5 * (c0[c] + c1[c]);
    return TRUE;
}

// Works on the infinite lines, so parameters may lie outside 0 to 1. The return value and kase go
// together: 2 with kase 0 for skew, 3 with 1 for parallel, 4 with 2 for coincident, and 1 with
// kase 3 for crossing lines or with -1 when a segment is a point.
int16_t BSdistll(int32_t* rc, const double segment_a[2][3], const double segment_b[2][3], int32_t* kase,
                 double* distance, double points[2][3], double parameters[2]) {
    *rc = 0;
    RcLog log(rc, "BSdistll");
    *distance = 0.0;
    *kase = -1;
    const double *a0 = segment_a[0], *a1 = segment_a[1], *b0 = segment_b[0], *b1 = segment_b[1];
    const int16_t r = BSrelplnln(rc, a0, a1, b0, b1);
    switch (r) {
    case 0: {
        // A degenerate segment is handled here and its code cleared; another code is passed on
        // with a return of 0.
        if (*rc != BSDEGEN) return 0;
        *rc = 0;
        // The point of a degenerate segment and its foot on the other line
        // (both points when both are degenerate).
        const double zt = tol(BSTOLZERO) * tol(BSTOLZERO);
        const bool a_point = distsq3(a0, a1) < zt, b_point = distsq3(b0, b1) < zt;
        parameters[0] = a_point ? 0.0 : parameter_on(b0, a0, a1);
        parameters[1] = b_point ? 0.0 : parameter_on(a0, b0, b1);
        for (int c = 0; c < 3; ++c) {
            points[0][c] = a0[c] + parameters[0] * (a1[c] - a0[c]);
            points[1][c] = b0[c] + parameters[1] * (b1[c] - b0[c]);
        }
        *distance = dist3(points[0], points[1]);
        return 1;
    }
    case 2: {
        double Da[3], Db[3], W[3];
        sub3(Da, a0, a1);
        sub3(Db, b0, b1);
        sub3(W, b1, a1);
        // Solves for the closest points a1 + s Da and b1 + t Db, measured from the second ends.
        // For a from (0,0,0) to (4,0,0) and b from (1,-1,2) to (1,3,2), wa = 12, wb = -12 and den
        // = -256, so s = t = -0.75 and the points are (1,0,0) and (1,0,2).
        const double kaa = dot3(Da, Da), kab = dot3(Da, Db), kbb = dot3(Db, Db);
        const double wb = dot3(W, Db), wa = dot3(W, Da), den = kab * kab - kaa * kbb;
        // If the system cannot be solved, the return value is still 2 but kase stays -1 and points
        // and parameters are not written, so callers should look at kase.
        if (std::fabs(den) >= tol(BSTOLZERO)) {
            const double s = (wa * kbb - kab * wb) / den, t = (kab * wa - wb * kaa) / den;
            along(a1, s, Da, points[0]);
            along(b1, t, Db, points[1]);
            *distance = dist3(points[0], points[1]);
            // Adding 1 moves the origin from the second end to the first: s = -0.75 becomes the
            // parameter 0.25.
            parameters[0] = s + 1.0;
            parameters[1] = t + 1.0;
            *kase = 0;
        }
        return 2;
    }
    case 3: {
        // Parallel lines have the same gap everywhere, so a1 and its foot on b's line can stand
        // for it.
        copy3(a1, points[0]);
        parameters[0] = 1.0;
        double Db[3], r[3];
        sub3(Db, b0, b1);
        const double dd = lensq3(Db);
        if (dd >= tol(BSTOLZERO)) {
            sub3(r, b1, a1);
            along(b1, dot3(r, Db) / dd, Db, points[1]);
            *distance = dist3(points[0], points[1]);
            parameters[1] = parameter_on(points[1], b0, b1);
            *kase = 1;
        }
        return 3;
    }
    // Coincident lines have no single closest pair; the distance stays 0 and points and parameters
    // are left unwritten.
    case 4:
        *kase = 2;
        return 4;
    case 5:
        // The specific code of BSxln is replaced by the general failure code.
        if (!BSxln(rc, a0, a1, b0, b1, points[0])) {
            *rc = BSFAIL;
            return 0;
        }
        copy3(points[0], points[1]);
        parameters[0] = parameter_on(points[0], a0, a1);
        parameters[1] = parameter_on(points[1], b0, b1);
        *kase = 3;
        return 1;
    default:
        return r;
    }
}

// Clamps the point to the box on each axis and measures to the clamped point, so a point inside
// gives 0. For the box 0..1 on each axis and the point (3,0.5,-2) the clamped point is (1,0.5,0)
// and the result 4 + 4 = 8. A reversed box sets rc to 1 and returns FALSE, but a distance is still
// written.
BSboolean BSbx3(int32_t* rc, const double* point, const double* min, const double* max,
                double* distance_squared) {
    *rc = 0;
    RcLog log(rc, "BSbx3");
    BSboolean ok = TRUE;
    double q[3];
    for (int c = 0; c < 3; ++c) {
        if (max[c] < min[c]) {
            *rc = 1;
            ok = FALSE;
        }
        q[c] = min[c] >= point[c] ? min[c] : (point[c] <= max[c] ? point[c] : max[c]);
    }
    *distance_squared = distsq3(point, q);
    return ok;
}

// Boxes that touch, or are apart by no more than the distance tolerance on each axis, count as
// meeting.
BSboolean BSbxint(int32_t* rc, const double* min1, const double* max1, const double* min2,
                  const double* max2) {
    *rc = 0;
    const double dt = tol(BSTOLDIST);
    for (int c = 0; c < 3; ++c)
        if (!(max1[c] + dt >= min2[c] && max2[c] + dt >= min1[c])) return FALSE;
    return TRUE;
}

BSboolean BSptinbx(int32_t* rc, const double* point, const double* min, const double* max,
                   const int32_t* dimension) {
    *rc = 0;
    RcLog log(rc, "BSptinbx");
    if (*dimension < 1 || *dimension > 3) {
        *rc = BSINARG;
        return FALSE;
    }
    // The slack is shared among three axes: a point off by h on each of them is off by sqrt(3) h,
    // which is the distance tolerance.
    const double h = tol(BSTOLDIST) / std::sqrt(3.0);
    for (int c = 0; c < *dimension; ++c)
        if (!(min[c] - h <= point[c] && point[c] <= max[c] + h)) return FALSE;
    return TRUE;
}

// Fills a line the caller has already allocated, with room for two poles of three values and four
// knots; nothing is allocated here.
void BSmklnintbx(const double* base_point, const double* direction, const double* p, const double* q,
                 BSboolean extend, BScurve* line, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmklnintbx");
    if (!line || !line->poles || !line->knots) {
        *rc = BSNULL;
        return;
    }
    const double d = dist3(p, q);
    double U[3] = {direction[0], direction[1], direction[2]};
    if (!norvec(rc, U)) return;
    double axis[6], Fp[3], Fq[3];
    // The axis is handed over as two points, six values in a row.
    copy3(base_point, axis);
    along(base_point, 1.0, U, axis + 3);
    if (!BSproj0(rc, p, axis, Fp) || !BSproj0(rc, q, axis, Fq)) return;
    // The line runs from 2d behind the foot of q to 2d past the foot of p. With feet at 1 and 5 on
    // the axis and d = 4 it spans -7 to 13. The feet are at most d apart, so it keeps the sense of
    // U even when p lies behind q.
    if (extend) {
        along(Fq, -2.0 * d, U, line->poles);
        along(Fp, 2.0 * d, U, line->poles + 3);
    } else {
        copy3(base_point, line->poles);
        along(Fp, d, U, line->poles + 3);
    }
    line->order = 2;
    line->num_poles = 2;
    line->num_knots = 4;
    // Doubled end knots make a line of order 2 start at its first pole for parameter 0 and end at
    // its second for parameter 1.
    line->knots[0] = line->knots[1] = 0.0;
    line->knots[2] = line->knots[3] = 1.0;
    line->rational = FALSE;
    line->weights = nullptr;
    line->periodic = FALSE;
    line->non_uniform = FALSE;
    line->planar = FALSE;
    line->phy_closed = FALSE;
    line->num_boundaries = 0;
}

} // extern "C"
