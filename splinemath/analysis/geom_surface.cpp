// Property records of planes, cylinders, cones, spheres and tori given as
// B-spline surfaces, and the axis of a surface of revolution.
#include "core/detail.h"
#include "analysis/analysis_detail.h"
#include "analysis/geom_detail.h"
#include "core/vec.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_geomsf.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_vector.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

using namespace splinemath::detail;

namespace {

// Full-turn value stored where a measured sweep would come out as zero because the start and end
// points coincide.
constexpr double kTwoPi = 6.283185307179586476925286766559;

// Centre of the circular arc through the consecutive unweighted poles q0,
// q1, q2: the meeting point of the radius lines at q0 and q2.
bool arc_centre(int32_t* rc, const double* q0, const double* q1, const double* q2, double* centre) {
    // The plane normal k crossed with each tangent leg gives the in-plane radius direction at that
    // end. For q0 = (1,0,0), q1 = (1,1,0), q2 = (0,1,0), k is (0,0,-1), the radius lines run along
    // x through q0 and along y through q2, and they meet at the origin. Collinear or coincident
    // poles leave k without a direction, so norvec fails and no centre is returned.
    double l0[3], l2[3], k[3], e0[3], e2[3];
    minus(l0, q0, q1);
    minus(l2, q2, q1);
    cross3(l0, l2, k);
    if (!norvec(rc, k)) return false;
    cross3(k, l0, e0);
    cross3(k, l2, e2);
    if (!norvec(rc, e0) || !norvec(rc, e2)) return false;
    int16_t parallel = 0;
    double d = 0.0, c0[3], c2[3];
    BSlldist(rc, q0, q2, e0, e2, &parallel, &d, c0, c2);
    if (*rc != 0) return false;
    // Rounding can keep the two radius lines from meeting exactly, so the centre is the midpoint
    // of their closest points.
    for (int c = 0; c < 3; ++c)
        centre[c] = 0.5 * (c0[c] + c2[c]);
    return true;
}

// Indices are flat pole numbers, i + j * nu with u running fastest: a step of 1 walks along u and
// a step of nu walks along v.
bool arc_centre_of(int32_t* rc, const BSsurface* sf, int32_t i0, int32_t i1, int32_t i2, double* centre) {
    double q0[3], q1[3], q2[3];
    pole(sf, i0, q0), pole(sf, i1, q1), pole(sf, i2, q2);
    return arc_centre(rc, q0, q1, q2, centre);
}

// Common entry of the property routines: null checks and the first fields.
bool begin(BSgeomsf* g, int32_t* rc) {
    if (!g || !g->surf || !g->surf->poles) {
        *rc = BSNULL;
        return false;
    }
    // Cleared first and set only by property() after a complete computation, so a failed run never
    // leaves an old success flag. The cylinder and cone routines write orientation again only when
    // they reverse the description.
    g->props_done = 0;
    g->orientation = 1;
    g->uv_swapped = 0;
    return true;
}

// Works from the control net alone. The straight direction has two poles, so pole 0 and its
// partner at the other end give the height vector, and three poles along the circle give the
// centre. Type 4 is the partial case, which also fills pnt[3], ydir and dim[2].
bool cylinder(BSgeomsf* g, int32_t* rc) {
    const BSsurface* sf = g->surf;
    const int32_t nu = sf->u_num_poles, nv = sf->v_num_poles;
    const bool v_line = nv == 2;
    const bool partial = g->type == 4;
    const int32_t step = v_line ? 1 : nu;  // along the circle row
    // Last pole of the first circle. With circles in v and nu = 2, the first circle holds the even
    // indices, so for nv = 5 it ends at 8 = 2 * 5 - 2.
    const int32_t last_row = v_line ? nu - 1 : nu * nv - 2;
    // Three poles are needed for arc_centre; the comma expression sets the code and returns false.
    if ((v_line ? nu : nv) < 3) return *rc = BSINARG, false;
    pole(sf, 0, g->pnt[2]);
    if (partial) pole(sf, last_row, g->pnt[3]);
    if (!arc_centre_of(rc, sf, 0, step, 2 * step, g->pnt[0])) return false;
    g->dim[0] = dist3(g->pnt[0], g->pnt[2]);
    double p0[3], pg[3], G[3];
    pole(sf, 0, p0);
    pole(sf, v_line ? nu : 1, pg);
    minus(G, pg, p0);
    // The length must be taken here, since the axis derived from the same vector is normalised. A
    // zero height makes the unit_diff for the axis fail.
    g->dim[1] = len3(G);
    for (int c = 0; c < 3; ++c)
        g->pnt[1][c] = g->pnt[0][c] + G[c];
    if (!unit_diff(rc, g->pnt[1], g->pnt[0], g->axis)) return false;
    if (!unit_diff(rc, g->pnt[2], g->pnt[0], g->xdir)) return false;
    if (partial && !unit_diff(rc, g->pnt[3], g->pnt[0], g->ydir)) return false;
    // The cross product of the radial directions to the first two circle poles points along the
    // axis about which the poles run counter-clockwise, whatever the direction of the straight
    // lines.
    double a[3], b[3], q1[3], S[3];
    pole(sf, step, q1);
    if (!unit_diff(rc, p0, g->pnt[0], a) || !unit_diff(rc, q1, g->pnt[0], b)) return false;
    cross3(a, b, S);
    if (!norvec(rc, S)) return false;
    if (dot3(S, g->axis) < 0.0) {
        // Circles run clockwise about the line direction: describe from the
        // other end so that they run counter-clockwise about axis.
        g->orientation = 0;
        double t[3];
        copy3(t, g->pnt[0]), copy3(g->pnt[0], g->pnt[1]), copy3(g->pnt[1], t);
        // The start and end points are read again at the other end. xdir and ydir stay valid,
        // because radial directions are the same on both circles.
        pole(sf, v_line ? nu : 1, g->pnt[2]);
        if (partial) pole(sf, nu * nv - 1, g->pnt[3]);
        copy3(g->axis, S);
    }
    // Measured after any reversal, since the sweep is counted counter-clockwise about the final
    // axis; the earlier axis would give the complementary angle.
    if (partial && !angle_around(rc, g->pnt[0], g->xdir, g->axis, g->pnt[3], &g->dim[2])) return false;
    return true;
}

// Leaves a vector no longer than the distance tolerance unscaled and raises no error, unlike
// norvec.
void normalise_if_long(double* v) {
    if (len3(v) > tol(BSTOLDIST)) normalize3(v);
}

// Either circle may have collapsed to the apex, so everything radial is taken from the circle that
// has not. Type 5 is the partial case, which adds pnt[5], pnt[6], ydir and the sweep dim[5].
bool cone(BSgeomsf* g, int32_t* rc) {
    const BSsurface* sf = g->surf;
    const int32_t nu = sf->u_num_poles, nv = sf->v_num_poles;
    const bool v_line = nv == 2;
    const bool partial = g->type == 5;
    const int32_t step = v_line ? 1 : nu;
    const int32_t top0 = v_line ? nu : 1;
    if ((v_line ? nu : nv) < 3) return *rc = BSINARG, false;
    const double dtol = tol(BSTOLDIST);
    g->apex_end = 0;
    pole(sf, 0, g->pnt[2]);
    pole(sf, top0, g->pnt[3]);
    if (partial) {
        pole(sf, v_line ? nu - 1 : nu * nv - 2, g->pnt[5]);
        pole(sf, nu * nv - 1, g->pnt[6]);
    }
    // Matching triples from the two circle rows; B[k] and T[k] lie on one line of the control net.
    double B[3][3], T[3][3];
    for (int k = 0; k < 3; ++k) {
        pole(sf, k * step, B[k]);
        pole(sf, top0 + k * step, T[k]);
    }
    // Three coincident poles define no arc, so a collapsed row supplies its own position as the
    // centre. apex_end is 2 when the first row collapses, 1 when the second does, and 0 for a
    // truncated cone.
    if (dist3(B[0], B[1]) > dtol || dist3(B[2], B[1]) > dtol) {
        if (!arc_centre(rc, B[0], B[1], B[2], g->pnt[0])) return false;
    } else {
        copy3(g->pnt[0], B[0]);
        g->apex_end = 2;
    }
    if (dist3(T[0], T[1]) > dtol || dist3(T[2], T[1]) > dtol) {
        if (!arc_centre(rc, T[0], T[1], T[2], g->pnt[1])) return false;
    } else {
        copy3(g->pnt[1], T[0]);
        g->apex_end = 1;
    }
    g->dim[2] = dist3(g->pnt[0], g->pnt[1]);
    g->dim[4] = dist3(g->pnt[3], g->pnt[2]);
    // The apex is where the net lines through poles 0 and 1 meet. Pole 1 is a corner of the net
    // and need not lie on the cone, but its line to the other row still passes through the apex.
    double d0[3], d1[3], c0[3], c1[3], dd = 0.0;
    int16_t parallel = 0;
    if (!unit_diff(rc, g->pnt[3], g->pnt[2], d0) || !unit_diff(rc, T[1], B[1], d1)) return false;
    BSlldist(rc, g->pnt[2], B[1], d0, d1, &parallel, &dd, c0, c1);
    if (*rc != 0) return false;
    for (int c = 0; c < 3; ++c)
        g->pnt[4][c] = 0.5 * (c0[c] + c1[c]);
    g->dim[0] = dist3(g->pnt[0], g->pnt[2]);
    g->dim[1] = dist3(g->pnt[1], g->pnt[3]);
    if (!unit_diff(rc, g->pnt[1], g->pnt[0], g->axis)) return false;
    const bool apex_base = g->apex_end == 2;
    const double* centre = apex_base ? g->pnt[1] : g->pnt[0];
    minus(g->xdir, apex_base ? g->pnt[3] : g->pnt[2], centre);
    normalise_if_long(g->xdir);
    if (partial) {
        minus(g->ydir, apex_base ? g->pnt[6] : g->pnt[5], centre);
        normalise_if_long(g->ydir);
    }
    // Half angle from sine = radius / distance to the apex, both on the circle that has not
    // collapsed. Radius 3 and distance 5 give asin(0.6), about 0.6435. The clamp keeps rounding
    // from pushing the ratio outside the domain of asin.
    const double slant = apex_base ? dist3(g->pnt[3], g->pnt[4]) : dist3(g->pnt[2], g->pnt[4]);
    double r = slant > 0.0 ? (apex_base ? g->dim[1] : g->dim[0]) / slant : 0.0;
    r = r < -1.0 ? -1.0 : (r > 1.0 ? 1.0 : r);
    g->dim[3] = std::asin(r);
    // Sense on the circle that is not the apex.
    const double* row = apex_base ? T[0] : B[0];
    const double* row1 = apex_base ? T[1] : B[1];
    double a[3], b[3], S[3], G[3];
    minus(a, row, centre);
    minus(b, row1, centre);
    cross3(a, b, S);
    if (!norvec(rc, S) || !unit_diff(rc, T[0], B[0], G)) return false;
    // Clockwise circles are described from the other end, so every quantity tied to an end must
    // change together: centres, edge points, axis, apex_end and radii. The apex, height, slant
    // length and radial directions do not depend on the end.
    if (dot3(S, G) < 0.0) {
        g->orientation = 0;
        double t[3];
        for (int p : {0, 2, 5}) {
            // pnt[5] and pnt[6] were filled only for a partial cone.
            if (p == 5 && !partial) break;
            copy3(t, g->pnt[p]), copy3(g->pnt[p], g->pnt[p + 1]), copy3(g->pnt[p + 1], t);
        }
        for (int c = 0; c < 3; ++c)
            g->axis[c] = -g->axis[c];
        // Exchanges 1 and 2; a truncated cone keeps 0.
        if (g->apex_end) g->apex_end = static_cast<int16_t>(3 - g->apex_end);
        const double r0 = g->dim[0];
        g->dim[0] = g->dim[1], g->dim[1] = r0;
    }
    if (partial) {
        // Tested again rather than reusing apex_base, because the reversal may have moved the apex
        // to the other end.
        const bool apex0 = g->apex_end == 2;
        if (!angle_around(rc, apex0 ? g->pnt[1] : g->pnt[0], g->xdir, g->axis, apex0 ? g->pnt[6] : g->pnt[5],
                          &g->dim[5]))
            return false;
    }
    return true;
}

// BSaxsfrev tells which direction holds the circles; the centre then comes from the first three
// poles of a meridian. The axis is rebuilt from the net so that its sense follows the order of the
// circle poles. Type 8 is the partial case and replaces several of the points set for the full
// sphere.
bool sphere(BSgeomsf* g, int32_t* rc) {
    BSsurface* sf = g->surf;
    const int32_t nu = sf->u_num_poles, nv = sf->v_num_poles;
    if (nu < 3 || nv < 3) return *rc = BSINARG, false;
    // The meridians run in u (the circles in v), or in v when the circles
    // run in u: m steps along a meridian, nm poles make one.
    double ap[3], A[3], F[3], R1[3], R2[3];
    int16_t which = 0;
    BSaxsfrev(sf, ap, A, &which, rc);
    if (*rc != 0) return false;
    g->uv_swapped = which;
    const int32_t m = which ? nu : 1, nm = which ? nv : nu;
    if (!arc_centre_of(rc, sf, 0, m, 2 * m, g->pnt[0])) return false;
    double p0[3], p1[3], p2[3];
    pole(sf, 0, p0);
    // The second meridian pole is used for the radial direction, since a first pole lying on the
    // axis would have none.
    pole(sf, m, p1);
    const double r = dist3(g->pnt[0], p0);
    g->dim[0] = r;
    if (!foot_on_axis(rc, p1, g->pnt[0], A, F)) return false;
    // Index nu + 1 is the pole one step along both directions, so it is p1's neighbour on the
    // circle whichever way the meridians run.
    pole(sf, nu + 1, p2);
    if (!unit_diff(rc, p1, F, R1) || !unit_diff(rc, p2, F, R2)) return false;
    cross3(R1, R2, g->axis);
    if (!norvec(rc, g->axis)) return false;
    for (int c = 0; c < 3; ++c) {
        g->pnt[1][c] = g->pnt[0][c] + r * g->axis[c];
        g->pnt[3][c] = g->pnt[0][c] - r * g->axis[c];
    }
    // For the full sphere pnt[1] and pnt[3] are the two ends of the axis, so ydir comes out
    // opposite to axis.
    if (g->type != 8) {
        pole(sf, 2 * m, g->pnt[2]);
        return unit_diff(rc, g->pnt[1], g->pnt[0], g->axis) && unit_diff(rc, g->pnt[2], g->pnt[0], g->xdir) &&
               unit_diff(rc, g->pnt[3], g->pnt[0], g->ydir);
    }
    copy3(g->pnt[2], p0);
    pole(sf, (nm - 1) * m, g->pnt[3]);
    if (!unit_diff(rc, g->pnt[2], g->pnt[0], g->ydir) || !unit_diff(rc, g->pnt[3], g->pnt[0], g->dir3))
        return false;
    double R[3];
    copy3(R, g->dir3);
    // A half meridian ends opposite its start: take the plane from its
    // second pole.
    if (std::fabs(std::fabs(dot3(g->ydir, g->dir3)) - 1.0) < tol(BSTOLANGLE) &&
        !unit_diff(rc, p1, g->pnt[0], R))
        return false;
    // xdir is the normal of the meridian plane, oriented from the start direction ydir towards R,
    // so the meridian's sweep can be measured about it.
    cross3(g->ydir, R, g->xdir);
    if (!norvec(rc, g->xdir)) return false;
    if (!angle_around(rc, g->pnt[0], g->ydir, g->xdir, g->pnt[3], &g->dim[1])) return false;
    // A zero angle means the meridian ends where it starts, which is a full turn.
    if (g->dim[1] == 0.0) g->dim[1] = kTwoPi;
    // The middle of the meridian's range at the start and end of the rotation.
    const double* mk = which ? sf->v_knots : sf->u_knots;
    // The valid parameter range runs from knot order - 1 to knot number of poles, here for the
    // meridian direction and below for the rotation.
    const int32_t mo = which ? sf->v_order : sf->u_order;
    const double m_lo = mk[mo - 1], m_mid = m_lo + 0.5 * (mk[nm] - m_lo);
    const double r_lo = which ? sf->u_knots[sf->u_order - 1] : sf->v_knots[sf->v_order - 1];
    const double r_hi = which ? sf->u_knots[nu] : sf->v_knots[nv];
    for (int k = 0; k < 2; ++k) {
        const double rot = k ? r_hi : r_lo;
        BSsfeval(sf, which ? rot : m_mid, which ? m_mid : rot, 0, g->pnt[4 + k], rc);
        if (*rc != 0) return false;
    }
    copy3(g->dir4, R1);
    double foot[3];
    BSproj1(rc, g->pnt[5], g->axis, g->pnt[0], foot);
    if (!angle_around(rc, g->pnt[0], R1, g->axis, foot, &g->dim[2])) return false;
    if (g->dim[2] == 0.0) g->dim[2] = kTwoPi;
    return true;
}

// The tube circle comes from the first three meridian poles, and its centre dropped onto the axis
// gives the torus centre. Type 7 is the partial case and adds the sweep of the tube (dim[2]) and
// of the rotation (dim[3]).
bool torus(BSgeomsf* g, int32_t* rc) {
    BSsurface* sf = g->surf;
    const int32_t nu = sf->u_num_poles, nv = sf->v_num_poles;
    const bool partial = g->type == 7;
    double ap[3];
    int16_t which = 0;
    BSaxsfrev(sf, ap, g->axis, &which, rc);
    if (*rc != 0) return false;
    g->uv_swapped = which;
    const int32_t step = which == 0 ? 1 : nu;
    if ((which == 0 ? nu : nv) < 3) return *rc = BSINARG, false;
    pole(sf, 0, g->pnt[2]);
    if (partial) pole(sf, which == 0 ? nu - 1 : (nv - 1) * nu, g->pnt[3]);
    if (!arc_centre_of(rc, sf, 0, step, 2 * step, g->pnt[1])) return false;
    if (!foot_on_axis(rc, g->pnt[1], ap, g->axis, g->pnt[0])) return false;
    g->dim[1] = dist3(g->pnt[1], g->pnt[0]);
    // Fails when the tube centre lies on the axis, as there is then no radial direction.
    if (!unit_diff(rc, g->pnt[1], g->pnt[0], g->xdir)) return false;
    double q1[3], b[3];
    minus(g->dir3, g->pnt[2], g->pnt[1]);
    pole(sf, step, q1);
    if (!unit_diff(rc, q1, g->pnt[1], b)) return false;
    cross3(g->dir3, b, g->ydir);
    if (!norvec(rc, g->ydir)) return false;
    // The tube radius must be read before dir3 is normalised.
    g->dim[0] = len3(g->dir3);
    if (!norvec(rc, g->dir3)) return false;
    if (partial) {
        const double dtol = tol(BSTOLDIST);
        if (!unit_diff(rc, g->pnt[3], g->pnt[1], g->dir4)) return false;
        // Coincident ends are caught before measuring, so a closed tube gets a full turn instead
        // of an angle near zero; the rotation below is treated alike.
        if (dist3(g->pnt[2], g->pnt[3]) < dtol) {
            g->dim[2] = kTwoPi;
        } else if (!angle_around(rc, g->pnt[1], g->dir3, g->ydir, g->pnt[3], &g->dim[2])) {
            return false;
        }
        double Q[3], F[3], x[3];
        // The first meridian pole at the end of the rotation. Its angle is taken about F, the foot
        // of the start point, so that both lie in one plane across the axis.
        pole(sf, which == 0 ? (nv - 1) * nu : nu - 1, Q);
        if (!foot_on_axis(rc, g->pnt[2], ap, g->axis, F)) return false;
        if (dist3(g->pnt[2], Q) < dtol) {
            g->dim[3] = kTwoPi;
        } else if (!unit_diff(rc, g->pnt[2], F, x) || !angle_around(rc, F, x, g->axis, Q, &g->dim[3])) {
            return false;
        }
    }
    double n[3];
    cross3(g->xdir, g->ydir, n);
    normalize3(n);
    // 0 when xdir x ydir points along the axis, otherwise 1. With xdir along x and ydir along y,
    // an axis along +z gives 0 and one along -z gives 1 - (-1) = 2, hence 1.
    g->orientation = std::fabs(1.0 - dot3(n, g->axis)) < tol(BSTOLANGLE) ? 0 : 1;
    return true;
}

// Runs one property computation under the record's common rules.
template <class F>
void property(BSgeomsf* g, int32_t* rc, const char* name, F compute) {
    *rc = 0;
    RcLog log(rc, name);
    if (!begin(g, rc)) return;
    // A computation that fails without setting a code is reported as BSINARG, so a zero code
    // always means the record was filled.
    if (compute(g, rc)) g->props_done = 1;
    else if (*rc == 0) *rc = BSINARG;
}

// Centre and oriented normal of one triple of poles for the axis search.
struct Triple {
    // 0 is a circular arc, 1 a triple collapsed to a point, and 2 anything else, also the value
    // before classification.
    int16_t kind = 2;
    double centre[3] = {0, 0, 0};
    double normal[3] = {0, 0, 0};
};

bool classify(int32_t* rc, const BSsurface* sf, int32_t i0, int32_t step, Triple* t) {
    const double* P = sf->poles;
    const double* W = sf->weights;
    const int32_t i1 = i0 + step, i2 = i0 + 2 * step;
    BSt3polcarc(P + 3 * i0, P + 3 * i1, P + 3 * i2, W[i0], W[i1], W[i2], t->centre, t->normal, &t->kind, rc);
    if (*rc != 0) return false;
    // Turns the normal to agree with the run from the first pole to the last. If the ends are
    // opposite each other across the centre, the cross product has no direction and the normal is
    // kept.
    if (t->kind == 0) {
        double q0[3], q2[3], a[3], b[3], s[3];
        pole(sf, i0, q0), pole(sf, i2, q2);
        minus(a, q0, t->centre);
        minus(b, q2, t->centre);
        cross3(a, b, s);
        if (normalize3(s) && std::fabs(dot3(t->normal, s) + 1.0) < tol(BSTOLANGLE))
            copy3(t->normal, s);
    }
    return true;
}

// Status of one direction: 0 axis found (point, dir), 1 both points, 2 else.
int axis_status(const Triple& a, const Triple& b, double* point, double* dir) {
    // point and dir are written only when the result is 0. Two arcs, or an arc and a point, define
    // an axis when the line joining their centres follows the arc normals.
    double D[3];
    minus(D, b.centre, a.centre);
    const double L2 = lensq3(D);
    if (L2 > tol(BSTOLSQDIST)) normalize3(D);
    const double L = std::sqrt(L2);
    // Acute angle to the line of centres, ignoring sign; the guard handles a cosine rounded above
    // 1.
    auto angle = [&](const double* n) {
        const double c = std::fabs(dot3(n, D));
        return c > 1.0 ? 0.0 : std::acos(c);
    };
    // The limit applies to distance times angle, the sideways offset of one centre from the axis
    // through the other. Centres 100 apart with an angle of 1e-6 are off by 1e-4.
    const double lim = 10.0 * tol(BSTOLDIST);
    if (a.kind == 0 && b.kind == 0) {
        double x[3], A2[3];
        copy3(A2, b.normal);
        cross3(a.normal, A2, x);
        if (L2 >= tol(BSTOLSQDIST)) {
            double n[3];
            for (int c = 0; c < 3; ++c)
                n[c] = 0.5 * (a.normal[c] + A2[c]);
            // The normals must be parallel and their mean must follow the line of centres. Opposed
            // normals cancel to a zero mean, which counts as a right angle, so the sense set by
            // classify matters here.
            if (lensq3(x) < tol(BSTOLSQANGLE) && L * angle(n) < lim) {
                copy3(point, a.centre), copy3(dir, a.normal);
                return 0;
            }
            return 2;
        }
        if (lensq3(x) >= tol(BSTOLSQDIST)) return 2;
        // Concentric arcs may run in opposite senses; one normal is turned so that the average
        // below does not cancel.
        if (std::fabs(dot3(a.normal, A2) + 1.0) < tol(BSTOLANGLE))
            for (double& c : A2)
                c = -c;
        for (int c = 0; c < 3; ++c) {
            point[c] = 0.5 * (a.centre[c] + b.centre[c]);
            dir[c] = 0.5 * (a.normal[c] + A2[c]);
        }
        normalize3(dir);
        return 0;
    }
    // A collapsed row paired with an arc, as at a cone's apex: the point has to lie on the line
    // through the arc centre along its normal.
    if ((a.kind == 0 && b.kind == 1) || (a.kind == 1 && b.kind == 0)) {
        const Triple& arc = a.kind == 0 ? a : b;
        if (L * angle(arc.normal) < lim) {
            copy3(point, arc.centre), copy3(dir, arc.normal);
            return 0;
        }
        return 2;
    }
    return a.kind == 1 && b.kind == 1 ? 1 : 2;
}

} // namespace

extern "C" {

void BSrecplprop(BSgeomsf* geom, int32_t* rc) {
    property(geom, rc, "BSrecplprop", [](BSgeomsf* g, int32_t* rc) {
        const BSsurface* sf = g->surf;
        // The four poles are taken as corners, so exactly two by two are required.
        if (sf->u_num_poles != 2 || sf->v_num_poles != 2) return *rc = BSINARG, false;
        for (int k = 0; k < 4; ++k)
            copy3(g->pnt[k], sf->poles + 3 * k);
        minus(g->xdir, g->pnt[1], g->pnt[0]);
        minus(g->ydir, g->pnt[2], g->pnt[0]);
        // Side lengths are stored before the directions are normalised; a side of zero length or
        // parallel sides fail in norvec.
        g->dim[0] = len3(g->xdir);
        g->dim[1] = len3(g->ydir);
        if (!norvec(rc, g->xdir) || !norvec(rc, g->ydir)) return false;
        cross3(g->xdir, g->ydir, g->axis);
        return norvec(rc, g->axis);
    });
}

void BScyl_prop(BSgeomsf* geom, int32_t* rc) {
    property(geom, rc, "BScyl_prop", cylinder);
}

void BScone_prop(BSgeomsf* geom, int32_t* rc) {
    property(geom, rc, "BScone_prop", cone);
}

void BSsph_prop(BSgeomsf* geom, int32_t* rc) {
    property(geom, rc, "BSsph_prop", sphere);
}

void BStorus_prp(BSgeomsf* geom, int32_t* rc) {
    property(geom, rc, "BStorus_prp", torus);
}

void BSaxsfrev(BSsurface* surface, double* point, double* direction, int16_t* which, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSaxsfrev");
    if (!surface || !surface->poles) {
        *rc = BSNULL;
        return;
    }
    // classify reads the weights unconditionally, so a surface without them is refused.
    if (!surface->rational || !surface->weights) {
        *rc = BSINARG;
        return;
    }
    const int32_t nu = surface->u_num_poles, nv = surface->v_num_poles;
    double pu[3], du[3], pv[3], dv[3];
    // A direction with fewer than three poles cannot hold an arc and keeps status 2.
    int su = 2, sv = 2;
    if (nu > 2) {
        Triple a, b;
        // Compares the first row with the middle one; with nv = 9 the second triple starts at pole
        // 4 * nu. The test for v below does the same with columns.
        if (!classify(rc, surface, 0, 1, &a) || !classify(rc, surface, (nv / 2) * nu, 1, &b)) return;
        su = axis_status(a, b, pu, du);
    }
    if (nv > 2) {
        Triple a, b;
        if (!classify(rc, surface, 0, nu, &a) || !classify(rc, surface, nu / 2, nu, &b)) return;
        sv = axis_status(a, b, pv, dv);
    }
    // Exactly one direction must yield an axis. If neither or both do, the result is undecided and
    // the outputs stay unwritten.
    if ((su == 0) == (sv == 0)) {
        *rc = BSINARG;
        return;
    }
    *which = sv == 0 ? 0 : 1;
    copy3(point, sv == 0 ? pv : pu);
    copy3(direction, sv == 0 ? dv : du);
}

} // extern "C"
