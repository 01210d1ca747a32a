// Fillets of two curves in a plane and of two 3-D curves seen along a
// direction, and the normals and offset points they rest on.
#include "splinemath/bs_fillet.h"

#include "construct/arc_support.h"
#include "construct/extend_support.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_newton.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_polylines.h"
#include "splinemath/bs_segments.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_vector.h"

#include <algorithm>
#include <cmath>

using namespace splinemath::detail;

namespace {

// The entries BSchgdeppar writes, each put back at scope exit as it was on
// entry (a later BSchgdeppar of the saved basis would recompute them all
// from it and lose a client's own dist_tol or angle_tol).
class DerivedTolerances {
  public:
    // The entries are saved before BSchgdeppar runs, and active_ is set ahead of it, so that the
    // destructor also undoes a change that failed half way.
    DerivedTolerances(int32_t* rc, double basis) : rc_(rc) {
        for (int i = 0; i < BSNUMTOLS; ++i)
            saved_[i] = BSparameters[i];
        active_ = true;
        BSchgdeppar(basis, rc);
    }
    DerivedTolerances(const DerivedTolerances&) = delete;
    DerivedTolerances& operator=(const DerivedTolerances&) = delete;
    // Restores the saved values one entry at a time. An error here is stored only when rc still
    // holds 0, so an earlier failure is kept; rc therefore has to outlive this object.
    ~DerivedTolerances() {
        if (!active_) return;
        static const int32_t changed[] = {0, 3, 4, 8, 13, 2, 5, 6, 1, 7, 12, 16, 18};
        for (int32_t i : changed) {
            int32_t rc2 = 0;
            BSchangepar(&rc2, i, saved_[i]);
            if (rc2 != 0 && *rc_ == 0) *rc_ = rc2;
        }
    }

  private:
    int32_t* rc_;
    double saved_[BSNUMTOLS];
    bool active_ = false;
};

// A curve record over scratch arrays (BSstallcvfl) released at scope exit.
class ScratchCurve {
  public:
    ScratchCurve() = default;
    ScratchCurve(const ScratchCurve&) = delete;
    ScratchCurve& operator=(const ScratchCurve&) = delete;
    ~ScratchCurve() {
        int32_t rc = 0;
        if (made_) BSstfrecvfl(&rc, &cv_);
    }
    // Room for a copy of like; false with 33 in rc on exhaustion.
    bool make(const BScurve* like, int32_t* rc) {
        // Set before the allocation, so that the destructor also releases what a failed
        // BSstallcvfl may have left in cv_.
        made_ = true;
        return BSstallcvfl(like->num_poles, like->rational, like->num_knots, &cv_, rc) != 0;
    }
    BScurve* get() { return &cv_; }

  private:
    BScurve cv_{};
    bool made_ = false;
};

void copy3(double* out, const double* in) {
    out[0] = in[0];
    out[1] = in[1];
    out[2] = in[2];
}

// p moved along the unit normal n into the plane through P.
void onto_plane(const double* p, const double* P, const double* n, double* out) {
    // d is p - P, so h is the signed height of p over the plane. With P at the origin, n = (0, 0,
    // 1) and p = (1, 2, 5), h is 5 and out is (1, 2, 0). n must have length one.
    double d[3];
    sub3(d, P, p);
    const double h = dot3(d, n);
    for (int k = 0; k < 3; ++k)
        out[k] = p[k] - h * n[k];
}

int32_t knot_tolerance(const BScurve* cv, double* tol) {
    int32_t rc = 0;
    BScvkttol2(cv->order, cv->knots, cv->num_poles, cv->poles, cv->weights, tol, &rc);
    return rc;
}

// The foot of g on cv (BSperpa), else its closest point.
int32_t foot(BScurve* cv, const double* g, double* u) {
    int32_t rc = 0, end_code = 0;
    int16_t found = 0;
    BSperpa(&rc, cv, g, g, &found, u, &end_code);
    if (rc != 0 || found) return rc;
    double p[3], d = 0.0;
    BSmdstptcv(cv, g, u, p, &d, &rc);
    return rc;
}

double residual_xy(const double* v) {
    return std::hypot(v[0], v[1]);
}

// Two straight lines (first and last poles s, e of each), in closed form.
int32_t fillet_lines(BScurve* c1, BScurve* c2, const double* g1, const double* g2, const double* ref,
                     double r, BScurve* arc, double* centre, double* params) {
    // Each line is shifted by r towards ref, and the shifted lines meet in the centre. For the x
    // and y axes with guide points on them, r = 1 and ref at (2, 3, 0), the shifted lines are y =
    // 1 and x = 1, the centre is (1, 1, 0) and the touching points are (1, 0, 0) and (0, 1, 0).
    double s1[3], e1[3], s2[3], e2[3], d1[3], d2[3], u1[3], u2[3];
    point_at(c1->poles, c1->weights, 0, s1);
    point_at(c1->poles, c1->weights, c1->num_poles - 1, e1);
    point_at(c2->poles, c2->weights, 0, s2);
    point_at(c2->poles, c2->weights, c2->num_poles - 1, e2);
    sub3(d1, s1, e1);
    sub3(d2, s2, e2);
    copy3(u1, d1);
    copy3(u2, d2);
    int32_t rc = 0;
    if (!norvec(&rc, u1) || !norvec(&rc, u2)) return rc;
    int16_t parallel = 0;
    double dist = 0.0, c0[3], cc[3];
    BSlldist(&rc, s1, s2, u1, u2, &parallel, &dist, c0, cc);
    if (rc != 0) return rc;
    double k[3];
    cross3(u1, u2, k);
    // The length of k is the sine of the angle between the unit directions, so its square is set
    // against the squared angle tolerance. Skew lines fail through dist.
    if (parallel || dist > BSparameters[BSTOLDIST] || lensq3(k) < BSparameters[BSTOLSQANGLE]) return BSFAIL;
    double m1[3], m2[3], w1[3], w2[3];
    cross3(k, u1, m1);
    cross3(k, u2, m2);
    if (!norvec(&rc, m1) || !norvec(&rc, m2)) return rc;
    sub3(w1, g1, ref);
    sub3(w2, g2, ref);
    // m1 and m2 are unit vectors across each line in the common plane. Their sense depends on the
    // order and direction of the lines, so the sign of r is taken from the side on which ref lies
    // as seen from the guide point.
    const double f1 = dot3(m1, w1) < 0.0 ? -r : r, f2 = dot3(m2, w2) < 0.0 ? -r : r;
    double a[6], b[6];
    for (int i = 0; i < 3; ++i) {
        a[i] = s1[i] + f1 * m1[i];
        a[3 + i] = e1[i] + f1 * m1[i];
        b[i] = s2[i] + f2 * m2[i];
        b[3 + i] = e2[i] + f2 * m2[i];
    }
    int32_t n = 0;
    double pts[6], fa[2], fb[2];
    BSxlnln(a, b, &n, pts, fa, fb, &rc);
    if (rc != 0) return rc;
    if (n == 0) return BSFAIL;
    double T1[3], T2[3], t1[3], t2[3], nrm[3], unit[3];
    for (int i = 0; i < 3; ++i) {
        // The shifted segment has the length and direction of the original, so the fraction fa[0]
        // at which the centre lies on it also marks the foot of the centre on the original, which
        // is the touching point.
        T1[i] = s1[i] + fa[0] * d1[i];
        T2[i] = s2[i] + fb[0] * d2[i];
    }
    sub3(t1, pts, T1);
    sub3(t2, pts, T2);
    cross3(t1, t2, nrm);
    if (!norvec(&rc, nrm)) return rc;
    if (!BSprepcarc(&rc, T1, pts, T2, nrm, arc, unit, nullptr)) return rc;
    copy3(centre, pts);
    double p1 = 0.0, p2 = 0.0;
    if ((rc = point_parameter(c1, T1, &p1)) != 0 || (rc = point_parameter(c2, T2, &p2)) != 0) return rc;
    params[0] = p1;
    params[1] = p2;
    return 0;
}

// Two curves in the plane through P with the unit normal n, solved in a
// frame of that plane.
int32_t fillet_general(BScurve* c1, BScurve* c2, const double* g1, const double* g2, const double* ref,
                       double r, const double* P, const double* n, BScurve* arc, double* centre,
                       double* params) {
    int32_t rc = 0;
    double q1 = 0.0, q2 = 0.0;
    if ((rc = knot_tolerance(c1, &q1)) != 0 || (rc = knot_tolerance(c2, &q2)) != 0) return rc;
    // The frame origin is g1 moved into the curves' plane, so that an
    // off-plane guide point leaves the offsets in the plane.
    double g1p[3], refp[3];
    onto_plane(g1, P, n, g1p);
    onto_plane(ref, P, n, refp);
    double origin[3], M[9], scale = 1.0;
    static const double zero[3] = {0, 0, 0}, zaxis[3] = {0, 0, 1};
    // Maps g1p to the origin and n to the z axis, so that the fillet becomes a problem in x and y
    // alone.
    if (!BStrans1(&rc, g1p, n, zero, zaxis, origin, M, &scale)) return rc;
    ScratchCurve l1, l2;
    if (!l1.make(c1, &rc) || !l2.make(c2, &rc)) return rc;
    BScurve *a = l1.get(), *b = l2.get();
    if (!BScvoton(&rc, origin, M, &scale, c1, a) || !BScvoton(&rc, origin, M, &scale, c2, b)) return rc;
    BScvtstclsd(a, &rc);
    if (rc == 0) BScvtstclsd(b, &rc);
    if (rc != 0) return rc;
    // The poles were found coplanar; a record's own flag may be stale.
    a->planar = b->planar = 1;
    double lref[3], lg1[3], lg2[3];
    BSptoldtnw(&rc, origin, M, &scale, refp, lref);
    BSptoldtnw(&rc, origin, M, &scale, g1p, lg1);
    BSptoldtnw(&rc, origin, M, &scale, g2, lg2);

    const int32_t grid = 4;
    double start[2];
    if (!BSgoodstart(&rc, &grid, a, b, lg1, lg2, lref, &r, start)) return rc;
    BSfilletdata data{a, b, r, {lref[0], lref[1], lref[2]}};
    double low[2] = {range_start(a), range_start(b)}, high[2] = {range_end(a), range_end(b)}, sol[2] = {0, 0};
    BSboolean closed[2] = {a->phy_closed, b->phy_closed};
    for (int i = 0; i < 2; ++i)
        start[i] = std::clamp(start[i], low[i], high[i]);
    // The unknowns are one parameter on each curve, and the two equations are the x and y gap
    // between the offset points that BSfilnwtfn computes. data points to a and b, so l1 and l2
    // must live through both solves.
    BSqnwt_problem prob{
        low, high, BSparameters[BSTOLDIST], std::min(q1, q2), 2, 25, 1, closed, &data, start, 0, sol, 0.0};
    if (!BSqnwt(&rc, &prob, BSfilnwtfn)) return rc;
    // Using up all 25 iterations counts as failure even when the call itself succeeded.
    if (prob.iterations >= 25) return BSDEGEN;
    for (int i = 0; i < 2; ++i)
        sol[i] = std::clamp(sol[i], low[i], high[i]);
    // A few more steps from there: a residual of dist_tol leaves the centre
    // off by some 1e-8, far from what the arc's tangency needs. Should they
    // fail, the first solution stands.
    {
        // The second solve has its own arrays and its own code rc2, so a failed attempt changes
        // neither sol nor the caller's rc.
        double again[2] = {sol[0], sol[1]}, polished[2] = {sol[0], sol[1]};
        BSqnwt_problem fine = prob;
        fine.fun_tol = 1e-4 * prob.fun_tol;
        fine.step_tol = 1e-4 * prob.step_tol;
        fine.start = again;
        fine.solution = polished;
        int32_t rc2 = 0;
        if (BSqnwt(&rc2, &fine, BSfilnwtfn) && fine.iterations < fine.max_iter)
            for (int i = 0; i < 2; ++i)
                sol[i] = std::clamp(polished[i], low[i], high[i]);
    }
    params[0] = sol[0];
    params[1] = sol[1];
    double P1[3], P2[3], O1[3], O2[3], Z[3];
    BScveval(a, sol[0], 0, P1, &rc);
    if (rc == 0) BScveval(b, sol[1], 0, P2, &rc);
    if (rc != 0) return rc;
    if (!BSoffsetpt(&rc, a, &sol[0], lref, &r, O1) || !BSoffsetpt(&rc, b, &sol[1], lref, &r, O2)) return rc;
    // The solver reports where it stopped; a stop short of a solution (at a
    // bound, say) is no fillet.
    double gap[3];
    sub3(gap, O1, O2);
    if (residual_xy(gap) > 10.0 * BSparameters[BSTOLDIST]) return BSDEGEN;
    for (int i = 0; i < 3; ++i)
        Z[i] = 0.5 * (O1[i] + O2[i]);
    double va[3], vb[3], ab[3];
    sub3(va, Z, P1);
    sub3(vb, Z, P2);
    cross3(va, vb, ab);
    // The quotient is the sine of the angle between the two radii. Near zero they are parallel,
    // and their cross product no longer gives a usable normal for the arc.
    if (len3(ab) / (len3(va) * len3(vb)) < BSparameters[BSTOLPARALLEL]) return BSDEGEN;
    double W1[3], W2[3], nrm[3], unit[3];
    BSptnwtold(&rc, origin, M, &scale, P1, W1);
    BSptnwtold(&rc, origin, M, &scale, P2, W2);
    BSptnwtold(&rc, origin, M, &scale, Z, centre);
    // ab is a direction, so only the rotation is undone and no origin is added. The rows of M are
    // the frame's axes in space: ab = (0, 0, 1) gives M[6..8], the plane's normal.
    for (int i = 0; i < 3; ++i)
        nrm[i] = M[i] * ab[0] + M[3 + i] * ab[1] + M[6 + i] * ab[2];
    BSprepcarc(&rc, W1, centre, W2, nrm, arc, unit, nullptr);
    return rc;
}

// Class 2 is handled as a straight line and class 3 as a plane curve with a normal; classes 1 and
// 4 fail. Two lines have a closed form, while the other pairs must prove to share a plane before
// the iterative solver gets them.
int32_t fillet(BScurve* c1, BScurve* c2, const double* g1, const double* g2, const double* ref, double r,
               BScurve* arc, double* centre, double* params) {
    int32_t rc = 0, cls1 = 0, cls2 = 0;
    double n1[3], n2[3];
    BSptlnplan(c1->num_poles, c1->rational, c1->poles, c1->weights, &cls1, n1, &rc);
    if (rc == 0) BSptlnplan(c2->num_poles, c2->rational, c2->poles, c2->weights, &cls2, n2, &rc);
    if (rc != 0) return rc;
    if (cls1 == 1 || cls1 == 4 || cls2 == 1 || cls2 == 4) return BSFAIL;
    if (cls1 == 2 && cls2 == 2) return fillet_lines(c1, c2, g1, g2, ref, r, arc, centre, params);
    double s1[3], s2[3];
    point_at(c1->poles, c1->weights, 0, s1);
    point_at(c2->poles, c2->weights, 0, s2);
    const double* P = s1;
    double n[3];
    if (cls1 == 3 && cls2 == 3) {
        double k[3];
        cross3(n1, n2, k);
        if (lensq3(k) > BSparameters[BSTOLSQANGLE]) return BSFAIL;
        // Parallel planes may still be distinct.
        const double dtol = BSparameters[BSTOLDIST];
        for (int32_t i = 0; i < c2->num_poles; ++i) {
            double p[3], d[3];
            point_at(c2->poles, c2->weights, i, p);
            sub3(d, s1, p);
            if (std::fabs(dot3(d, n1)) > dtol) return BSFAIL;
        }
        copy3(n, n1);
    } else {
        // Exactly one of the two is a line here, and the normal and P both come from the other
        // curve.
        BScurve* line = cls1 == 2 ? c1 : c2;
        copy3(n, cls1 == 3 ? n1 : n2);
        P = cls1 == 3 ? s1 : s2;
        double ls[3], le[3], d[3], e[3];
        point_at(line->poles, line->weights, 0, ls);
        point_at(line->poles, line->weights, line->num_poles - 1, le);
        sub3(d, ls, le);
        sub3(e, s1, s2);
        const double atol = BSparameters[BSTOLANGLE];
        // A line lies in the plane when its direction and the step between the two start points
        // are both perpendicular to n. The first test alone would accept a line running parallel
        // above the plane.
        if (std::fabs(dot3(d, n)) > atol || std::fabs(dot3(e, n)) > atol) return BSFAIL;
    }
    return fillet_general(c1, c2, g1, g2, ref, r, P, n, arc, centre, params);
}

} // namespace

extern "C" {

BSboolean BSget_u_nor(int32_t* rc, BScurve* curve, const double* u, const double* ref, double* normal) {
    *rc = 0;
    RcLog log(rc, "BSget_u_nor");
    // A null pointer ends the chain with rc still 0, which the next line turns into BSNULL; a code
    // from check_extend_input is kept. The other entries use the same pattern.
    if (!u || !ref || !normal || (*rc = check_extend_input(curve)) != 0) {
        if (*rc == 0) *rc = BSNULL;
        return FALSE;
    }
    // A straight curve has no plane of its own but spans one together with ref, so it is accepted
    // without the planar flag.
    if (!curve->planar) {
        int16_t collinear = 0;
        BScollinmn2(curve->num_poles, curve->poles, curve->weights, &collinear, rc);
        if (*rc != 0) return FALSE;
        if (!collinear) {
            *rc = BSINARG;
            return FALSE;
        }
    }
    double par = 0.0;
    BSboolean on = 0;
    BSprptoncv(rc, curve, ref, &par, &on);
    if (*rc != 0) return FALSE;
    if (on) {
        *rc = BSINARG;
        return FALSE;
    }
    const int32_t one = 1;
    const BSboolean unused = 0;
    BSboolean two_sided = 0;
    double left[6], right[6];
    if (!BScveval_b(rc, curve, u, &one, &unused, &two_sided, left, right)) return FALSE;
    double T[3] = {left[3], left[4], left[5]};
    // At a kink the tangent is the mean of the two one-sided derivatives. Opposite derivatives of
    // equal length cancel to zero and are refused by the next test.
    if (two_sided)
        for (int k = 0; k < 3; ++k)
            T[k] = 0.5 * (T[k] + right[3 + k]);
    if (!(lensq3(T) > 0.0)) {
        *rc = BSINARG;
        return FALSE;
    }
    double w[3], tw[3];
    sub3(w, left, ref);
    cross3(T, w, tw);
    // (T x w) x T is the part of w across T, scaled by the squared length of T. For T = (2, 0, 0)
    // and w = (3, 4, 0) it is (0, 16, 0), which becomes (0, 1, 0), the normal on the side of ref.
    cross3(tw, T, normal);
    return norvec(rc, normal) ? TRUE : FALSE;
}

// A positive dist moves the point to ref's side of the curve, a negative one away from it.
// BSget_u_nor checks curve, u and ref, so it has to run before u is dereferenced.
BSboolean BSoffsetpt(int32_t* rc, BScurve* curve, const double* u, const double* ref, const double* dist,
                     double* out) {
    *rc = 0;
    RcLog log(rc, "BSoffsetpt");
    double n[3], p[3];
    if (!dist || !out || !BSget_u_nor(rc, curve, u, ref, n)) {
        if (*rc == 0) *rc = BSNULL;
        return FALSE;
    }
    BScveval(curve, *u, 0, p, rc);
    if (*rc != 0) return FALSE;
    for (int k = 0; k < 3; ++k)
        out[k] = p[k] + *dist * n[k];
    return TRUE;
}

// Gives o2 - o1, the gap between the two curves' offset points. It vanishes where one centre
// serves both curves, the condition that the solver in fillet_general works towards.
BSboolean BSeval(int32_t* rc, BScurve* c1, BScurve* c2, const double* u1, const double* u2,
                 const double* dist, const double* ref, double* out) {
    *rc = 0;
    RcLog log(rc, "BSeval");
    double o1[3], o2[3];
    if (!out) {
        *rc = BSNULL;
        return FALSE;
    }
    if (!BSoffsetpt(rc, c2, u2, ref, dist, o2) || !BSoffsetpt(rc, c1, u1, ref, dist, o1)) return FALSE;
    sub3(out, o1, o2);
    return TRUE;
}

// Starts from the feet of the guide points and tries n by n parameter pairs around them, keeping
// the pair with the smallest gap. A failed evaluation at any sample ends the search with FALSE.
BSboolean BSgoodstart(int32_t* rc, const int32_t* n, BScurve* c1, BScurve* c2, const double* g1,
                      const double* g2, const double* ref, const double* dist, double* out) {
    *rc = 0;
    RcLog log(rc, "BSgoodstart");
    if (!n || !g1 || !g2 || !out || (*rc = check_extend_input(c1)) != 0 ||
        (*rc = check_extend_input(c2)) != 0) {
        if (*rc == 0) *rc = BSNULL;
        return FALSE;
    }
    const double a1 = range_start(c1), b1 = range_end(c1), a2 = range_start(c2), b2 = range_end(c2);
    const double step = 1.0 / (*n + 1);
    double u1 = 0.0, u2 = 0.0, v[3];
    if ((*rc = foot(c1, g1, &u1)) != 0 || (*rc = foot(c2, g2, &u2)) != 0) return FALSE;
    out[0] = u1;
    out[1] = u2;
    if (!BSeval(rc, c1, c2, &u1, &u2, dist, ref, v)) return FALSE;
    double best = residual_xy(v);
    // The window reaches a third of the way to the nearer end and a quarter of the way to the
    // farther one. On [0, 1], u = 0.2 gives (0.4 + 0) / 3 = 0.133 and (0.6 + 1) / 4 = 0.4.
    auto window = [](double u, double a, double b, double* lo, double* hi) {
        if (std::fabs(u - a) <= std::fabs(b - u)) {
            *lo = (2.0 * u + a) / 3.0;
            *hi = (3.0 * u + b) / 4.0;
        } else {
            *lo = (3.0 * u + a) / 4.0;
            *hi = (2.0 * u + b) / 3.0;
        }
    };
    double lo1 = 0, hi1 = 0, lo2 = 0, hi2 = 0;
    window(u1, a1, b1, &lo1, &hi1);
    window(u2, a2, b2, &lo2, &hi2);
    for (int32_t i = 1; i <= *n; ++i) {
        for (int32_t j = 1; j <= *n; ++j) {
            // With n = 4 the step is 0.2, and the samples lie at 0.2, 0.4, 0.6 and 0.8 of each
            // window, not at its limits.
            const double s1 = lo1 + (hi1 - lo1) * i * step, s2 = lo2 + (hi2 - lo2) * j * step;
            if (!BSeval(rc, c1, c2, &s1, &s2, dist, ref, v)) return FALSE;
            const double r = residual_xy(v);
            if (r <= best) {
                best = r;
                out[0] = s1;
                out[1] = s2;
            }
        }
    }
    return TRUE;
}

BSboolean BSfilnwtfn(int32_t* rc, double* x, double* F, void** data) {
    *rc = 0;
    RcLog log(rc, "BSfilnwtfn");
    const BSfilletdata* d = static_cast<const BSfilletdata*>(*data);
    BSadjpar(d->c1->knots, d->c1->order, d->c1->num_poles, &x[0], rc);
    BSadjpar(d->c2->knots, d->c2->order, d->c2->num_poles, &x[1], rc);
    double v[3];
    if (!BSeval(rc, d->c1, d->c2, &x[0], &x[1], &d->radius, d->ref, v)) return FALSE;
    // The third component is dropped: two unknowns need two equations, and in the solver's frame
    // both offset points lie in z = 0.
    F[0] = v[0];
    F[1] = v[1];
    return TRUE;
}

BSboolean BSfillet(int32_t* rc, BScurve* c1, BScurve* c2, const double* g1, const double* g2,
                   const double* ref, const double* radius, BScurve* arc, double* centre, double* params) {
    *rc = 0;
    RcLog log(rc, "BSfillet");
    if (!g1 || !g2 || !ref || !radius || !arc || !centre || !params || (*rc = check_extend_input(c1)) != 0 ||
        (*rc = check_extend_input(c2)) != 0) {
        if (*rc == 0) *rc = BSNULL;
        return FALSE;
    }
    const double r = *radius;
    // Written as a negation so that a NaN radius is refused along with zero and negative ones.
    if (!(r > 0.0)) {
        *rc = BSINARG;
        return FALSE;
    }
    if (r < BSparameters[BSTOLBASIS]) {
        // For a small radius the tolerances are rebuilt from a thousandth of it: radius 0.002
        // gives a basis of 0.000002. The block closes before the return, so that rc is read after
        // the destructor has restored the table and perhaps stored an error of its own.
        DerivedTolerances scaled(rc, r * 0.001);
        if (*rc == 0) *rc = fillet(c1, c2, g1, g2, ref, r, arc, centre, params);
    } else {
        *rc = fillet(c1, c2, g1, g2, ref, r, arc, centre, params);
    }
    return *rc == 0 ? TRUE : FALSE;
}

// Fillets the two curves as projected along normal, then lifts the planar arc back into space: the
// outer two poles on each side go to the tangents of the given curves, and the middle one is set
// between them.
void BSfillet3d(BScurve* c1, BScurve* c2, double radius, const double* g1, const double* g2,
                const double* ref, const double* normal, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfillet3d");
    if (!g1 || !g2 || !ref || !normal || !out || !out->poles || !out->knots || !out->weights ||
        (*rc = check_extend_input(c1)) != 0 || (*rc = check_extend_input(c2)) != 0) {
        if (*rc == 0) *rc = BSNULL;
        return;
    }
    double n[3];
    copy3(n, normal);
    if (!norvec(rc, n)) return;
    double P[3];
    point_at(c1->poles, c1->weights, 0, P);
    ScratchCurve s1, s2;
    if (!s1.make(c1, rc) || !s2.make(c2, rc)) return;
    BScurve *p1 = s1.get(), *p2 = s2.get();
    double pn[3];
    copy3(pn, n);
    if (!BSprj_cv_pl(rc, c1, P, pn, n, p1) || !BSprj_cv_pl(rc, c2, P, pn, n, p2)) return;
    double pg1[3], pg2[3], pref[3];
    onto_plane(g1, P, n, pg1);
    onto_plane(g2, P, n, pg2);
    onto_plane(ref, P, n, pref);

    double apoles[27], aweights[9], aknots[11];
    BScurve arc{};
    arc.poles = apoles;
    arc.weights = aweights;
    arc.knots = aknots;
    arc.rational = 1;
    double centre[3], params[2];
    if (!BSfillet(rc, p1, p2, pg1, pg2, pref, &radius, &arc, centre, params)) return;
    // A single segment of three poles gains two by a double knot in the middle, which makes the
    // five poles that the lifting needs. The arc's own knot tolerance is in force only within this
    // block.
    if (arc.num_poles < 5) {
        double ktol = 0.0;
        if ((*rc = knot_tolerance(&arc, &ktol)) != 0) return;
        TolGuard knot(rc, BSTOLKNOT, ktol);
        if (*rc != 0) return;
        const double mid = 0.5 * (range_start(&arc) + range_end(&arc));
        const int32_t mult = 2;
        BSadd_kt2r(rc, &arc, &mid, &mult, TRUE);
    }
    if (*rc != 0 || !BScv_copy(rc, &arc, out)) return;
    const int32_t m = out->num_poles;
    // The tables below are laid out for five poles, so another count has to stop here, before Q is
    // filled. out already holds the planar arc by then.
    if (m != 5) {
        *rc = BSFAIL;
        return;
    }
    double Q[5][3];
    for (int32_t i = 0; i < m; ++i)
        point_at(out->poles, out->weights, i, Q[i]);

    // The parameters of the arc's ends on the projected curves, which are
    // those of the given curves.
    double u[2];
    BScurve* projected[2] = {p1, p2};
    const double* ends[2] = {Q[0], Q[m - 1]};
    for (int s = 0; s < 2; ++s) {
        int16_t n_int = 0, n_min = 0;
        double *mins = nullptr, *ints = nullptr, dist = 0.0;
        BSmdistptcv(projected[s], ends[s], &n_int, &n_min, &mins, &dist, &ints, rc);
        if (*rc == 0) {
            if (n_min > 0)
                u[s] = mins[0];
            else if (n_int > 0)
                u[s] = ints[0];
            else
                *rc = BSFAIL;
            if (*rc == 0 && dist > BSparameters[BSTOLDIST]) *rc = BSFAIL;
        }
        // Both arrays are released before rc is looked at, so that a rejected distance does not
        // leak them.
        if (n_min > 0 && mins) BSdbgfree(mins);
        if (n_int > 0 && ints) BSdbgfree(ints);
        if (*rc != 0) return;
    }
    BScurve* given[2] = {c1, c2};
    // Each arc end and its neighbour lie on the planar arc's end tangent, which is also the
    // tangent of the projected curve. Lifting both to the given curve's tangent keeps the arc
    // tangent to it in space.
    const int32_t lifted[2][2] = {{0, 1}, {m - 1, m - 2}};
    double poles[5][3];
    for (int s = 0; s < 2; ++s) {
        double e[6];
        BScveval(given[s], u[s], 1, e, rc);
        if (*rc != 0) return;
        double tangent[2][3];
        copy3(tangent[0], e);
        for (int k = 0; k < 3; ++k)
            tangent[1][k] = e[k] + e[3 + k];
        // A pole is lifted to where the line through it along n meets the tangent line, each line
        // given by two points. If they miss each other by dist_tol or more the fillet fails;
        // otherwise the midpoint of the two nearest points is taken.
        for (int32_t j : lifted[s]) {
            double up[2][3], pts[2][3], pars[2], dist = 0.0;
            copy3(up[0], Q[j]);
            for (int k = 0; k < 3; ++k)
                up[1][k] = Q[j][k] + n[k];
            int32_t kase = 0;
            const int16_t rel = BSdistll(rc, tangent, up, &kase, &dist, pts, pars);
            if (*rc != 0) return;
            if (rel == 0 || rel == 4 || !(dist < BSparameters[BSTOLDIST])) {
                *rc = BSFAIL;
                return;
            }
            for (int k = 0; k < 3; ++k)
                poles[j][k] = 0.5 * (pts[0][k] + pts[1][k]);
        }
    }
    // For m = 5 there are two gaps between poles 1 and 3, and inner supplies three points, both
    // ends included. Pole 2 lands half way: (0, 0, 0) and (4, 0, 2) give (2, 0, 1).
    const int32_t gaps = m - 3;
    double inner[5 * 3];
    if (!BSeqspaces(rc, poles[1], poles[m - 2], &gaps, inner)) return;
    for (int32_t i = 1; i <= m - 2; ++i)
        copy3(poles[i], inner + 3 * (i - 1));
    for (int32_t i = 0; i < m; ++i)
        copy3(out->poles + 3 * i, poles[i]);
    // The poles copied above are plain space points; the planar arc's weights, still in out, are
    // applied to them here in place.
    BSwght_p(rc, out->poles, out->weights, &m, out->poles);
}

} // extern "C"
