// Curvature, radius and centre of curvature, the principal normal, the
// parameter where a tangent is perpendicular to a vector, turning points of
// the control polygon and pieces without turn-over.
#include "core/detail.h"
#include "core/tangent_dot.h"
#include "core/scratch.h"
#include "core/vec.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_curvature.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_newton.h"
#include "splinemath/bs_vector.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

void copy3(double* out, const double* in) {
    out[0] = in[0], out[1] = in[1], out[2] = in[2];
}

// Curvature, radius and centre of one side from point, C' and C''; the
// code -6 for a vanishing speed or a straight stretch.
int32_t side_curvature(const double* d, double* k, double* r, double* centre) {
    // The speed divides kappa below, so a vanishing C' is rejected before any division. Both
    // failures return with k, r and centre unwritten.
    const double speed = len3(d + 3);
    if (speed < BSparameters[BSTOLDIST]) return BSDEGEN;
    double b[3], n[3];
    cross3(d + 3, d + 6, b);
    // This is |C' x C''| / |C'|^3. With C' = (0,2,0) and C'' = (-2,0,0), b is (0,0,4) and kappa is
    // 4/8 = 0.5, so the radius is 2.
    const double kappa = len3(b) / (speed * speed * speed);
    if (kappa <= BSparameters[BSTOLSQDIST]) return BSDEGEN;
    // (C' x C'') x C' is the part of C'' perpendicular to the tangent, scaled by the squared
    // speed, so it points to the inside of the bend. In the example above n becomes (-1,0,0), and
    // a point at (2,0,0) gets its centre at the origin.
    cross3(b, d + 3, n);
    if (!normalize3(n)) return BSDEGEN;
    *k = kappa;
    *r = 1.0 / kappa;
    for (int c = 0; c < 3; ++c)
        centre[c] = d[c] + *r * n[c];
    return 0;
}

// The principal normal of one side: false when the tangent vanishes or the
// side is straight. T receives the unit tangent (or the raw derivative).
bool side_normal(const double* d, double* T, double* N) {
    copy3(T, d + 3);
    if (!normalize3(T)) return false;
    double B[3];
    // T has unit length here but C'' is raw, so |B| is the length of the part of C'' across the
    // tangent. A small value means the side has no bending direction.
    cross3(T, d + 6, B);
    const double ast = BSparameters[BSTOLSQANGLE];
    if (lensq3(B) <= ast) return false;
    normalize3(B);
    // B and T are perpendicular unit vectors, so N already has length one up to rounding. Its
    // direction is the same as n in side_curvature.
    cross3(B, T, N);
    if (lensq3(N) <= ast) return false;
    normalize3(N);
    return true;
}

} // namespace

extern "C" {

BSboolean BSrdcencrcv(int32_t* rc, BScurve* curve, const double* u, BSboolean* two_sided, double* k1,
                      double* k2, double* r1, double* r2, double* centre1, double* centre2) {
    *rc = 0;
    RcLog log(rc, "BSrdcencrcv");
    // Code further down recognises a rational curve by its weights pointer, so a non-rational
    // record must carry null. This changes the caller's record.
    if (!curve->rational) curve->weights = nullptr;
    int16_t degenerate = 0;
    BStstcvdegn(curve, &degenerate, rc);
    if (*rc != 0) return FALSE;
    if (degenerate) {
        // No curvature exists: the outputs are filled for callers that read
        // them, and the failure is reported as such.
        *two_sided = FALSE;
        *k1 = *k2 = *r1 = *r2 = 0.0;
        // The first stored pole supplies a position for centre1. The other failures of this
        // routine return with the outputs untouched.
        copy3(centre1, curve->poles);
        centre2[0] = centre2[1] = centre2[2] = 0.0;
        *rc = BSDEGEN;
        return FALSE;
    }
    const int32_t nd = 2;
    BSboolean two = FALSE;
    double left[9], right[9];
    // Each side holds nine doubles: the point at 0, C' at 3 and C'' at 6. The right side is read
    // only when two is set.
    if (!BScveval_b(rc, curve, u, &nd, nullptr, &two, left, right)) return FALSE;
    // Results are collected in locals first, so a right side that fails leaves no half-written
    // outputs from the left one.
    double kk1, rr1, c1[3], kk2, rr2, c2[3];
    if ((*rc = side_curvature(left, &kk1, &rr1, c1)) != 0) return FALSE;
    if (two) {
        if ((*rc = side_curvature(right, &kk2, &rr2, c2)) != 0) return FALSE;
    } else {
        // Without a break at u both output sets describe the same side, so callers may read the
        // second set even when two_sided is FALSE.
        kk2 = kk1, rr2 = rr1;
        copy3(c2, c1);
    }
    *two_sided = two;
    *k1 = kk1, *k2 = kk2, *r1 = rr1, *r2 = rr2;
    copy3(centre1, c1);
    copy3(centre2, c2);
    return TRUE;
}

// Each side gets its own principal normal if it bends; a straight side borrows one from the
// tangent corner or from the other side. BSNOPOINT means that neither source exists. N2 is certain
// to be set only when two comes back TRUE; a one-sided point, for example, fills N1 alone.
BSboolean BSprncp_nor(int32_t* rc, BScurve* curve, const double* u, double* N1, double* N2, BSboolean* two) {
    *rc = 0;
    RcLog log(rc, "BSprncp_nor");
    if (!curve->rational) curve->weights = nullptr;
    // Two poles of order 2 form a single segment, with neither bending nor a tangent break, so the
    // answer is known without evaluating.
    if (curve->order == 2 && curve->num_poles == 2) {
        *rc = BSNOPOINT;
        return FALSE;
    }
    const int32_t nd = 2;
    BSboolean sides = FALSE;
    double left[9], right[9];
    if (!BScveval_b(rc, curve, u, &nd, nullptr, &sides, left, right)) return FALSE;
    double T1[3], T2[3], n1[3], n2[3];
    const bool has1 = side_normal(left, T1, n1);
    if (!sides) {
        if (!has1) {
            *rc = BSNOPOINT;
            return FALSE;
        }
        copy3(N1, n1);
        *two = FALSE;
        return TRUE;
    }
    const bool has2 = side_normal(right, T2, n2);
    // Both are squared tolerances because they are compared with squared lengths, which saves the
    // roots.
    const double dsq = BSparameters[BSTOLSQDIST], ast = BSparameters[BSTOLSQANGLE];
    if (has1 && has2) {
        copy3(N1, n1);
        copy3(N2, n2);
        *two = distsq3(n1, n2) >= dsq ? TRUE : FALSE;
        return TRUE;
    }
    // One side straight or both: normals in the plane of the two tangents.
    copy3(T1, left + 3);
    // side_normal has worked on T1 and T2, so the raw derivatives are fetched again; the length
    // test below has to see the real speed of each side.
    copy3(T2, right + 3);
    const bool t1 = lensq3(T1) > dsq, t2 = lensq3(T2) > dsq;
    if (!t1 && !t2) {
        *rc = BSNOPOINT;
        return FALSE;
    }
    // A vanishing tangent stays raw. X is then no longer than that tangent.
    if (t1) normalize3(T1);
    if (t2) normalize3(T2);
    double X[3];
    cross3(T1, T2, X);
    // For two unit tangents |X| is the sine of the angle between them, so bent means that the
    // curve has a corner here and that X is the normal of the corner's plane.
    const bool bent = lensq3(X) >= ast;
    if (has1) {
        copy3(N1, n1);
        *two = FALSE;
        if (!bent) return TRUE;
        normalize3(X);
        double m[3];
        // X x T2 is the outgoing tangent turned by 90 degrees in the corner's plane. For T1 =
        // (1,0,0) and T2 = (0,1,0), X is (0,0,1) and m is (-1,0,0), on the inside of the turn.
        cross3(X, T2, m);
        if (lensq3(m) >= dsq) {
            normalize3(m);
            copy3(N2, m);
            *two = TRUE;
        } else {
            copy3(N2, n1);
        }
        return TRUE;
    }
    if (has2) {
        copy3(N2, n2);
        *two = FALSE;
        if (!bent) {
            // A straight side that runs smoothly into a curved one takes over the curved side's
            // normal, so the normal does not jump at the joint.
            copy3(N1, n2);
            return TRUE;
        }
        normalize3(X);
        double m[3];
        cross3(X, T1, m);
        if (lensq3(m) < dsq) {
            copy3(N1, n2);
        } else {
            normalize3(m);
            copy3(N1, m);
            *two = TRUE;
        }
        return TRUE;
    }
    // With both sides straight, a corner is the last thing that can define a plane. Parallel
    // tangents leave the normal undefined.
    if (lensq3(X) <= ast) {
        *rc = BSNOPOINT;
        return FALSE;
    }
    normalize3(X);
    double a[3], b[3];
    cross3(X, T1, a);
    cross3(X, T2, b);
    if (lensq3(a) >= dsq) normalize3(a);
    if (lensq3(b) >= dsq) normalize3(b);
    copy3(N1, a);
    copy3(N2, b);
    *two = TRUE;
    return TRUE;
}

} // extern "C"

namespace {

// Unweighted poles and node values of a curve, local up to 100 poles.
struct PolygonNodes {
    WorkArray<double, 300> poles;
    WorkArray<double, 100> nodes;
    int32_t count = 0;
    // A constructor cannot return a code, so callers must test rc before they read the arrays. The
    // weights pointer is passed on without a look at the rational flag, so it has to be nulled for
    // non-rational curves beforehand.
    PolygonNodes(const BScurve* cv, int32_t* rc)
        : poles(3 * static_cast<size_t>(cv->num_poles)), nodes(static_cast<size_t>(cv->num_poles)) {
        if (!poles.ok() || !nodes.ok()) {
            *rc = BSNOSTKMEMORY;
            return;
        }
        for (int32_t i = 0; i < cv->num_poles; ++i)
            point_at(cv->poles, cv->weights, i, poles.data() + 3 * i);
        // nodes[i] is the parameter that belongs to pole i. It serves as the start value for
        // searches near that pole, and count bounds the valid entries.
        BSnodevals(cv->order, cv->num_knots, cv->knots, 0, &count, nodes.data(), rc);
    }
};

// The solver record and its callback data stay in static storage for the
// length of a call, as callers of this routine have always assumed.
struct PerpState {
    // The problem record points at the fields after it, so those must keep their addresses and
    // stay alive until the solve ends.
    BSqnwt_problem problem;
    TangentDot data;
    double low, high, start, solution;
    BSboolean periodic;
};
// There is one record for all calls, so calls of BScvtnpervc must not overlap, neither from
// several threads nor from inside a running solve.
PerpState perp_state;

} // namespace

extern "C" {

void BScvtnpervc(BScurve* curve, double u0, const double* vector, BSboolean* found, double* u, double* point,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvtnpervc");
    *found = FALSE;
    if (!curve->rational) curve->weights = nullptr;
    double kt = 0.0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles, curve->weights, &kt, rc);
    if (*rc != 0) return;
    PerpState& s = perp_state;
    s.data.curve = curve;
    copy3(s.data.vector, vector);
    s.low = curve->knots[curve->order - 1];
    // The valid range runs from knots[order - 1] to knots[num_poles]. For order 4 with 6 poles
    // there are 10 knots, and the range is knots[3] to knots[6].
    s.high = curve->knots[curve->num_poles];
    s.periodic = curve->phy_closed ? TRUE : FALSE;
    s.start = u0;
    s.solution = u0;
    s.problem = one_variable_problem(&s.low, &s.high, BSparameters[BSTOLANGLE], kt, &s.periodic, &s.data, &s.start,
                                     &s.solution);
    if (!BSqnwt2(rc, &s.problem, tangent_dot_residual)) return;
    // Using up 25 iterations counts as no convergence and is reported as code 4, with found still
    // FALSE.
    if (s.problem.iterations >= 25) {
        *rc = 4;
        return;
    }
    double at[6];
    double sol = s.solution;
    // On a closed curve the root may lie beyond the seam, so it is brought back into the knot
    // range before it is evaluated and returned.
    BSadjpar(curve->knots, curve->order, curve->num_poles, &sol, rc);
    BScveval(curve, sol, 1, at, rc);
    if (*rc != 0) return;
    // A solve that stalls against a range end stops with a small step but a
    // tangent that is not perpendicular: that is no solution.
    double T[3], V[3];
    copy3(T, at + 3);
    copy3(V, vector);
    // Both measures must be large for a rejection: the cosine between the directions, and the raw
    // product. A root where the curve is nearly at rest has a small raw product and is kept.
    if (normalize3(T) && normalize3(V) && std::fabs(dot3(T, V)) > 1e3 * BSparameters[BSTOLANGLE] &&
        std::fabs(dot3(at + 3, vector)) > BSparameters[BSTOLANGLE]) {
        *rc = 4;
        return;
    }
    *found = TRUE;
    *u = sol;
    copy3(point, at);
}

void BSfndcvtrns(BScurve* curve, int32_t* count, double* points, double* params, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndcvtrns");
    *count = 0;
    if (!curve->rational) curve->weights = nullptr;
    const int32_t n = curve->num_poles;
    // A turn needs two legs, hence three poles.
    if (n < 3) return;
    PolygonNodes pn(curve, rc);
    if (*rc != 0) return;
    const WorkArray<double, 300>& poles = pn.poles;
    const WorkArray<double, 100>& nodes = pn.nodes;
    const int32_t nn = pn.count;
    for (int32_t i = 1; i <= n - 2 && i < nn; ++i) {
        double L0[3], L1[3];
        // Both legs are formed in the same order, so the sign of their product depends only on the
        // angle. Poles (0,0), (2,0), (1,1) give legs (2,0) and (-1,1) with product -2, a turn.
        sub3(L0, poles.data() + 3 * (i - 1), poles.data() + 3 * i);
        sub3(L1, poles.data() + 3 * i, poles.data() + 3 * (i + 1));
        if (dot3(L0, L1) >= 0.0) continue;
        double u = 0.0, p[3];
        // The polygon only shows that a turn is near; the curve's own parameter is searched from
        // the node of the pole. At most n - 2 turns are stored, which sets the room params and
        // points need.
        BSfndcvturn(curve, L0, nodes[i], &u, p, rc);
        if (*rc != 0) return;
        params[*count] = u;
        copy3(points + 3 * *count, p);
        ++*count;
    }
}

// The walk compares each long leg with the long leg before it and closes a piece where they
// oppose. At most n - 1 pieces result, each with six coordinates and two parameters. A polygon
// without a turn reports zero pieces.
void BSfndturovr(BScurve* curve, int32_t* num_pieces, double* piece_points, double* piece_params,
                 int32_t* num_collapses, double* collapse_ranges, double* collapse_ends, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndturovr");
    *num_pieces = 0;
    *num_collapses = 0;
    if (!curve->rational) curve->weights = nullptr;
    const int32_t n = curve->num_poles, k = curve->order;
    if (n < 2) return;
    PolygonNodes pn(curve, rc);
    if (*rc != 0) return;
    const WorkArray<double, 300>& poles = pn.poles;
    const WorkArray<double, 100>& nodes = pn.nodes;
    const int32_t nn = pn.count;
    const double* P = poles.data();
    const double tol = BSparameters[BSTOLDIST];
    int32_t pieces = 0, collapses = 0;
    // The open piece: its start point and parameter.
    double start_pt[3], start_par = nodes[0];
    copy3(start_pt, P);
    double L[3];
    sub3(L, P, P + 3);
    // L is the latest long leg and cur the index of the pole where it ends. run counts the short
    // legs since then, less those already turned into a collapse.
    int32_t cur = 1, run = 0;
    bool last_leg_short = false;
    for (int32_t i = 1; i <= n - 2; ++i) {
        double Lp[3];
        sub3(Lp, P + 3 * i, P + 3 * (i + 1));
        if (len3(Lp) <= tol) {
            last_leg_short = true;
            // k - 1 short legs in a row mean k coincident poles, enough to shrink a span to a
            // point. For k = 4 and short legs 3, 4 and 5, the range is nodes[3] to nodes[6].
            if (++run == k - 1) {
                collapse_ranges[2 * collapses] = nodes[i - k + 2];
                collapse_ranges[2 * collapses + 1] = nodes[i + 1];
                collapse_ends[2 * collapses] = collapse_ends[2 * collapses + 1] = nodes[i + 1];
                ++collapses;
                run = 0;
            }
            continue;
        }
        last_leg_short = false;
        const int32_t run_before = run;
        run = 0;
        if (dot3(L, Lp) < 0.0) {
            // The piece ends where the tangent turns: inside a collapse
            // holding the current node, at the collapse's start.
            int32_t holder = -1;
            // The range is open at its end, so a node at the end of a collapse does not count as
            // inside it.
            for (int32_t c = 0; c < collapses; ++c)
                if (collapse_ranges[2 * c] <= nodes[cur] && nodes[cur] < collapse_ranges[2 * c + 1]) holder = c;
            double end_par, end_pt[3];
            if (holder >= 0) {
                end_par = collapse_ranges[2 * holder];
                BScveval(curve, end_par, 0, end_pt, rc);
            } else {
                BSfndcvturn(curve, L, nodes[cur], &end_par, end_pt, rc);
            }
            if (*rc != 0) break;
            copy3(piece_points + 6 * pieces, start_pt);
            copy3(piece_points + 6 * pieces + 3, end_pt);
            piece_params[2 * pieces] = start_par;
            piece_params[2 * pieces + 1] = end_par;
            ++pieces;
            start_par = end_par;
            copy3(start_pt, end_pt);
            // run_before is zero when no short legs are left over after the collapse. The next
            // piece then starts behind it: in the example for k = 4, one piece ends at nodes[3]
            // and the next begins at nodes[6].
            if (holder >= 0 && run_before == 0) {
                start_par = collapse_ranges[2 * holder + 1];
                BScveval(curve, start_par, 0, start_pt, rc);
                if (*rc != 0) break;
            }
        }
        copy3(L, Lp);
        cur = i + 1;
    }
    if (*rc == 0 && pieces > 0) {
        double end_par = nodes[nn - 1];
        // When the polygon ends in short legs and a collapse was recorded, the last piece stops at
        // the start of the latest collapse, not at the last node.
        if (collapses > 0 && last_leg_short) end_par = collapse_ranges[2 * (collapses - 1)];
        copy3(piece_points + 6 * pieces, start_pt);
        copy3(piece_points + 6 * pieces + 3, P + 3 * (n - 1));
        piece_params[2 * pieces] = start_par;
        piece_params[2 * pieces + 1] = end_par;
        ++pieces;
    }
    *num_pieces = *rc == 0 ? pieces : 0;
    *num_collapses = collapses;
}

} // extern "C"

namespace {

struct NormalData {
    const BScurve* curve;
    double vector[3];
};

// f = unit(C'(u) x z) . v on the projected curve, u clamped into range.
BSboolean normal_residual(int32_t* rc, double* x, double* f, void** user_data) {
    const NormalData* d = static_cast<const NormalData*>(*user_data);
    const BScurve* cv = d->curve;
    // The clamped value is written back into x, so the solver continues from the parameter that
    // was really evaluated.
    BSadjpar(cv->knots, cv->order, cv->num_poles, x, rc);
    double out[6];
    BScveval(cv, x[0], 1, out, rc);
    if (*rc != 0) return FALSE;
    const double z[3] = {0.0, 0.0, 1.0};
    double n[3];
    // The cross product with z turns the tangent clockwise by 90 degrees: (1,0,0) becomes
    // (0,-1,0). f is zero where this normal is perpendicular to the vector, that is, where the
    // tangent runs along it.
    cross3(out + 3, z, n);
    normalize3(n);
    f[0] = dot3(n, d->vector);
    return TRUE;
}

// A scratch curve record whose arrays are released at scope exit.
struct ScratchCurve {
    BScurve cv{};
    ~ScratchCurve() {
        // A private code keeps the release from overwriting the caller's result.
        int32_t rc = 0;
        if (cv.poles || cv.knots || cv.weights) BSstfrecvfl(&rc, &cv);
    }
};

} // namespace

extern "C" {

void BScvnrpervc(BScurve* curve, const double* origin, const double* vector, const double* normal,
                 BSboolean* found, double* u, double* point, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvnrpervc");
    *found = FALSE;
    if (!curve->rational) curve->weights = nullptr;
    double kt = 0.0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles, curve->weights, &kt, rc);
    if (*rc != 0) return;
    double M[9];
    BStrans2(normal, TRUE, M, rc);
    if (*rc != 0) return;
    ScratchCurve proj;
    if (!BSstallcvfl(curve->num_poles, curve->rational, curve->num_knots, &proj.cv, rc)) return;
    const double scale = 1.0;
    if (!BScvoton(rc, origin, M, &scale, curve, &proj.cv)) return;
    if (!proj.cv.rational) proj.cv.weights = nullptr;
    // Flattening z leaves a plane curve in the local frame. Zero is right for weighted poles as
    // well, since a weight does not change it.
    for (int32_t i = 0; i < proj.cv.num_poles; ++i)
        proj.cv.poles[3 * i + 2] = 0.0;
    const double zero[3] = {0.0, 0.0, 0.0};
    NormalData data{&proj.cv, {0.0, 0.0, 0.0}};
    // The vector is a direction, so it is turned into the frame with a zero origin and is not
    // shifted.
    to_local(zero, M, 1.0, vector, data.vector);
    data.vector[2] = 0.0;
    if (!norvec(rc, data.vector)) return;
    double u0 = 0.0, foot[3], dist = 0.0;
    // In the local frame the given origin is the zero point, so the solve starts at the projected
    // curve's closest point to it.
    BSmdstptcv(&proj.cv, zero, &u0, foot, &dist, rc);
    if (*rc != 0) return;
    double low = proj.cv.knots[proj.cv.order - 1], high = proj.cv.knots[proj.cv.num_poles];
    BSboolean periodic = curve->phy_closed ? TRUE : FALSE;
    double start = u0, solution = u0;
    BSqnwt_problem p = one_variable_problem(&low, &high, BSparameters[BSTOLPARALLEL], kt, &periodic, &data, &start,
                                            &solution);
    if (!BSqnwt2(rc, &p, normal_residual)) return;
    // Here a missing convergence is not an error: found stays FALSE and rc stays 0.
    if (p.iterations >= 25) return;
    BSadjpar(curve->knots, curve->order, curve->num_poles, &solution, rc);
    double at[3];
    // The projection keeps the parameters, so the root found on the flat copy is evaluated on the
    // original space curve.
    BScveval(curve, solution, 0, at, rc);
    if (*rc != 0) return;
    *found = TRUE;
    *u = solution;
    copy3(point, at);
}

void BScvktncsp(BScurve* curve, int32_t* count, double* params, int32_t* indices, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvktncsp");
    *count = 0;
    if (!curve->rational) curve->weights = nullptr;
    if (curve->order <= 2) return;
    double kt = 0.0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles, curve->weights, &kt, rc);
    if (*rc != 0) return;
    const long nk = curve->num_knots;
    ScratchArray<double> values(nk), cusps(nk + 1);
    ScratchArray<int32_t> idx(nk);
    if (!values.get() || !cusps.get() || !idx.get()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t runs = 0, nc = 0;
    BSfindmkts(rc, &curve->order, &curve->num_poles, curve->knots, &kt, &runs, values.get(), idx.get());
    if (*rc != 0 || runs == 0) return;
    BSfndcvcsp(curve, &nc, cusps.get(), rc);
    if (*rc != 0) return;
    for (int32_t i = 0; i < runs; ++i) {
        bool cusp = false;
        // A knot within kt of a cusp counts as that cusp and is left out. What remains goes into
        // params and indices at matching positions.
        for (int32_t c = 0; c < nc && !cusp; ++c)
            cusp = std::fabs(cusps.get()[c] - values.get()[i]) <= kt;
        if (cusp) continue;
        params[*count] = values.get()[i];
        indices[*count] = idx.get()[i];
        ++*count;
    }
}

} // extern "C"
