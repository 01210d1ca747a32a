// Recognition and properties of surfaces of projection and of revolution,
// and the dispatch of a typed geometric surface record to its properties.
#include "analysis/analysis_detail.h"
#include "analysis/geom_detail.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_geomsf.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_sfsplit.h"

#include <cmath>
#include <initializer_list>

using namespace splinemath::detail;

namespace {

// Decides whether a spline surface is a curve swept along a straight line or turned about an axis,
// and fills in the properties of a geometric surface record. The two test routines examine a bare
// surface: one compares the poles of its straight lines, the other has circles_qualify try the
// circles in u and then in v. The property routines do not repeat those tests; they take the shape
// as given and run inside with_surface, which guards the record's done flag. BSgmsfprop picks the
// property routine from the record's type. Poles and weights are indexed with u running fastest.
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr int16_t kAlongV = 1; // iso-curve at a constant u
constexpr int16_t kAlongU = 2; // iso-curve at a constant v

// A caller-owned iso-curve of the surface, or null with rc set. A failed
// extraction releases the new record.
BScurve* new_isocurve(const BSsurface* sf, int16_t dir, double t, int16_t planar_test, int32_t* rc) {
    // The curve takes its order and pole count from the direction it runs in, so a curve along v
    // is sized by the v data and t is then a u parameter.
    const bool along_v = dir == kAlongV;
    BScurve* cv = nullptr;
    BSalloccv(along_v ? sf->v_order : sf->u_order, along_v ? sf->v_num_poles : sf->u_num_poles,
              sf->rational, 0, &cv, rc);
    if (*rc == 0) BSconstprcv(rc, sf, &dir, &t, &planar_test, cv);
    if (*rc != 0 && cv) {
        // A separate code for the release keeps the original failure in rc for the caller.
        int32_t rc2 = 0;
        BSfreecv(&rc2, cv);
        cv = nullptr;
    }
    return cv;
}

// Weights of the library's arcs along one line of circle poles: even
// positions the first weight, odd positions the second, within 1e-12.
bool arc_weight_pattern(const BSsurface* sf, int32_t first, int32_t step, int32_t n, double even, double odd) {
    // Position k of the line sits at first + k * step, so step is 1 for a line in u and the number
    // of u poles for a line in v.
    for (int32_t k = 0; k < n; ++k)
        if (std::fabs(sf->weights[first + k * step] - (k % 2 ? odd : even)) > 1e-12) return false;
    return true;
}

// Axis direction and a point on the axis, with the rotation angle in radians. The direction is
// signed so that the sweep follows the circles' increasing parameter.
struct Revolution {
    double direction[3], point[3], sweep;
};

// One attempt of the revolution test with the circles in u (along_u) or in
// v. Returns true with the axis when the circles qualify; rc reports
// failures of the routines called.
bool circles_qualify(BSsurface* sf, bool along_u, Revolution* out, int32_t* rc) {
    const int16_t c_order = along_u ? sf->u_order : sf->v_order;
    const int32_t c_poles = along_u ? sf->u_num_poles : sf->v_num_poles;
    // Order 3 with at most 7 poles is also what the fixed arc buffers below can hold: 21
    // coordinates, 7 weights and 7 + 3 = 10 knots. Raising this limit means enlarging them.
    if (c_order != 3 || c_poles >= 8) return false;
    const int16_t p_order = along_u ? sf->v_order : sf->u_order;
    const int32_t p_poles = along_u ? sf->v_num_poles : sf->u_num_poles;
    const int32_t p_knots = along_u ? sf->v_num_knots : sf->u_num_knots;
    const double* pk = along_u ? sf->v_knots : sf->u_knots;
    const int32_t nu = sf->u_num_poles;
    // Weight pattern of the first and last lines of circle poles.
    const int32_t step = along_u ? 1 : nu;
    // Index of the first pole on the last circle line. With 3 poles in u and 4 in v it is 3 * 3 =
    // 9 for circles in u, and 2 for circles in v.
    const int32_t last = along_u ? (sf->v_num_poles - 1) * nu : nu - 1;
    // Both lines are compared with the weights of the first one, so a last line whose weights are
    // merely proportional does not pass.
    const double w0 = sf->weights[0], w1 = sf->weights[step];
    if (!arc_weight_pattern(sf, 0, step, c_poles, w0, w1) || !arc_weight_pattern(sf, last, step, c_poles, w0, w1))
        return false;

    WorkArray<double, 500> nodes(static_cast<std::size_t>(p_poles));
    WorkArray<double, 1500> centres(3 * static_cast<std::size_t>(p_poles));
    // False with rc set means a failure, while false with rc still zero only means the surface
    // does not qualify in this direction.
    if (!nodes.ok() || !centres.ok()) return *rc = BSNOSTKMEMORY, false;
    int32_t count = 0;
    BSnodevals(p_order, p_knots, pk, 0, &count, nodes.data(), rc);
    if (*rc != 0) return false;
    ScratchCurve iso(along_u ? sf->u_num_poles : sf->v_num_poles, sf->rational,
                     along_u ? sf->u_num_knots : sf->v_num_knots, rc);
    if (!iso.ok()) return false;
    double arc_poles[21], arc_weights[7], arc_knots[10];
    // The record borrows stack buffers, so it must not be freed or kept after return.
    BScurve arc{};
    arc.poles = arc_poles, arc.weights = arc_weights, arc.knots = arc_knots;
    const int16_t dir = along_u ? kAlongU : kAlongV, off = 0;
    double normal0[3] = {0, 0, 0}, sense[3] = {0, 0, 0}, sweep = 0.0;
    bool have_circle = false;
    for (int32_t i = 0; i < count; ++i) {
        BScurve* cv = iso.get();
        BSconstprcv(rc, sf, &dir, &nodes[i], &off, cv);
        if (*rc != 0) return false;
        int16_t degenerate = 0;
        BStstcvdegn(cv, &degenerate, rc);
        if (*rc != 0) return false;
        // A circle shrunk to a point, as at the tip of a cone, has no normal or sweep to compare,
        // but its position still counts as a centre in the axis fit.
        if (degenerate) {
            point_at(cv->poles, cv->weights, 0, &centres[3 * i]);
            continue;
        }
        int16_t kind = 0;
        double radius = 0.0;
        BStstcvfarc(cv, &kind, &centres[3 * i], &radius, &arc, rc);
        if (*rc != 0) return false;
        // Kind 1 is an arc whose sweep must be measured from its end pole; kind 2 keeps the full
        // turn. Anything else rules out this direction.
        if (kind != 1 && kind != 2) return false;
        double q0[3], q1[3], a[3], b[3], n[3];
        point_at(cv->poles, cv->weights, 0, q0);
        point_at(cv->poles, cv->weights, 1, q1);
        // The cross product of the first two poles, seen from the centre, gives the direction of
        // travel. For a centre at the origin and poles (1,0,0) and (1,1,0) it is (0,0,1).
        minus(a, q0, &centres[3 * i]);
        minus(b, q1, &centres[3 * i]);
        cross3(a, b, n);
        if (!norvec(rc, n) || !norvec(rc, a)) return false;
        double s = kTwoPi;
        if (kind == 1) {
            double qe[3];
            point_at(cv->poles, cv->weights, cv->num_poles - 1, qe);
            if (!angle_around(rc, &centres[3 * i], a, n, qe, &s)) return false;
        }
        int32_t cls = 0;
        double pp[3], pn[3], dev = 0.0;
        BSlsqptlnpl(cv->num_poles, cv->poles, cv->weights, 3, &cls, pp, pn, &dev, rc);
        if (*rc != 0) return false;
        if (!have_circle) {
            have_circle = true;
            sweep = s;
            copy3(normal0, pn);
        } else {
            double x[3];
            // The cross product of parallel normals vanishes whichever way they point, so the sign
            // of a fitted normal does not matter here.
            cross3(normal0, pn, x);
            if (std::fabs(s - sweep) > 1e-10 || lensq3(x) >= tol(BSTOLSQANGLE)) return false;
        }
        copy3(sense, n);
    }
    // With nothing but degenerate curves there is no sweep or normal to report.
    if (!have_circle) return false;
    int32_t cls = 0;
    double dev = 0.0;
    // Centres spread along a line give the axis directly (class 2), and it must be parallel to the
    // circles' normal. Centres falling on one point (class 1) give a point on the axis but no
    // direction, which the planar branch supplies.
    BSlsqptlnpl(count, centres.data(), nullptr, 3, &cls, out->point, out->direction, &dev, rc);
    if (*rc != 0) return false;
    if (cls == 2) {
        double x[3];
        cross3(normal0, out->direction, x);
        if (lensq3(x) >= tol(BSTOLSQANGLE)) return false;
    } else if (cls == 1 && sf->planar) {
        // Concentric circles in one plane: the axis is the plane's normal,
        // the sweep that of the circle at the middle node interval.
        int32_t c2 = 0;
        double pp[3];
        BSlsqptlnpl(sf->u_num_poles * sf->v_num_poles, sf->poles, sf->weights, 3, &c2, pp, out->direction, &dev,
                    rc);
        if (*rc != 0) return false;
        // Four nodes give m = 1 and a parameter halfway between nodes 1 and 2. A single node is
        // used as it is.
        const int32_t m = count > 1 ? (count - 2) / 2 : 0;
        const double t = count > 1 ? 0.5 * (nodes[m] + nodes[m + 1]) : nodes[0];
        BScurve* cv = iso.get();
        BSconstprcv(rc, sf, &dir, &t, &off, cv);
        if (*rc != 0) return false;
        int16_t kind = 0;
        double centre[3], radius = 0.0;
        BStstcvfarc(cv, &kind, centre, &radius, &arc, rc);
        if (*rc != 0) return false;
        if (kind != 1 && kind != 2) return false;
        if (kind == 1) {
            double q0[3], qe[3], a[3];
            point_at(cv->poles, cv->weights, 0, q0);
            point_at(cv->poles, cv->weights, cv->num_poles - 1, qe);
            if (!unit_diff(rc, q0, centre, a)) return false;
            // The angle is measured about a copy of the normal turned to the direction of travel;
            // the result's own direction is turned the same way at the end.
            double z[3];
            copy3(z, out->direction);
            if (dot3(z, sense) < 0.0)
                for (double& c : z)
                    c = -c;
            if (!angle_around(rc, centre, a, z, qe, &sweep)) return false;
        } else {
            sweep = kTwoPi;
        }
    } else {
        return false;
    }
    // The fits leave the sign of the direction open. A direction of (0,0,-1) with travel about
    // (0,0,1) has a negative dot product and is reversed.
    if (dot3(out->direction, sense) < 0.0)
        for (double& c : out->direction)
            c = -c;
    out->sweep = sweep;
    return true;
}

// Common frame of the property routines: it rejects a record without a surface or poles, then runs
// compute. The callback must return true only when every property has been set, because that alone
// marks the record as done.
template <class F>
void with_surface(BSgeomsf* g, int32_t* rc, const char* name, F compute) {
    *rc = 0;
    RcLog log(rc, name);
    if (!g || !g->surf || !g->surf->poles) {
        *rc = BSNULL;
        return;
    }
    // Cleared before the computation, so a failure cannot leave the record marked done from an
    // earlier call.
    g->props_done = 0;
    g->orientation = 1;
    if (compute(g, rc)) g->props_done = 1;
}

} // namespace

extern "C" {

void BSgmsfprop(BSgeomsf* geom, int32_t* rc) {
    *rc = 0;
    if (!geom || !geom->surf) {
        *rc = BSNULL;
        BSdbgrc(*rc, "BSgmsfprop");
        return;
    }
    // Some types share a routine, which receives the whole record. Types 97 and 98 are the
    // surfaces of projection and revolution handled below.
    switch (geom->type) {
    case 0: BSrecplprop(geom, rc); break;
    case 1:
    case 8: BSsph_prop(geom, rc); break;
    case 2:
    case 4: BScyl_prop(geom, rc); break;
    case 3:
    case 5: BScone_prop(geom, rc); break;
    case 6:
    case 7: BStorus_prp(geom, rc); break;
    case 97: BSsfprjprop(geom, rc); break;
    case 98: BSsfrevprop(geom, rc); break;
    default: *rc = 48; break;
    }
    if (*rc != 0) BSdbgrc(*rc, "BSgmsfprop");
}

// The answer is in yes, and rc reports failures only. The other outputs are written only when yes
// becomes 1, and the profile then belongs to the caller.
void BSsfprjtest(BSsurface* surface, int16_t* yes, int16_t* which, double* length, double* direction,
                 BScurve** profile, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfprjtest");
    *yes = 0;
    if (!surface || !surface->poles) {
        *rc = BSNULL;
        return;
    }
    const int32_t nu = surface->u_num_poles, nv = surface->v_num_poles;
    const bool u_line = surface->u_order == 2 && nu == 2;
    // One direction must be a single straight segment, of order 2 with two poles. When both are,
    // the lines are taken in u.
    if (!u_line && !(surface->v_order == 2 && nv == 2)) return;
    // With 2 poles in u and 3 in v, the lines start at poles 0, 2 and 4 and end one further on.
    // With 4 in u and 2 in v, they start at 0 to 3 and end four further on.
    const int32_t other = u_line ? 1 : nu;     // second pole of a line
    const int32_t lines = u_line ? nv : nu;    // number of lines
    const int32_t stride = u_line ? nu : 1;    // first pole of line k
    double P[3], Q[3], V[3];
    pole(surface, 0, P);
    pole(surface, other, Q);
    minus(V, Q, P);
    const double len = len3(V);
    // Lines of no measurable length give no direction to divide by, so the answer stays no.
    if (len <= tol(BSTOLDIST)) return;
    for (int32_t k = 1; k < lines; ++k) {
        double a[3], b[3], D[3];
        pole(surface, k * stride, a);
        pole(surface, k * stride + other, b);
        minus(D, b, a);
        double e[3];
        for (int c = 0; c < 3; ++c)
            e[c] = Q[c] - (P[c] + D[c]);
        // Each line's difference vector, applied at P, must land on Q within tolerance. This
        // demands equal length as well as equal direction: P = (0,0,0), Q = (0,0,5) and a line
        // from (1,0,0) to (1,0,5) give a zero error.
        if (lensq3(e) > tol(BSTOLSQDIST)) return;
    }
    // The profile crosses the lines at their start; the knot at index order - 1 is where the
    // parameter range begins.
    BScurve* cv = u_line ? new_isocurve(surface, kAlongV, surface->u_knots[surface->u_order - 1], 0, rc)
                         : new_isocurve(surface, kAlongU, surface->v_knots[surface->v_order - 1], 0, rc);
    if (!cv) return;
    *yes = 1;
    *which = u_line ? 1 : 0;
    *length = len;
    for (int c = 0; c < 3; ++c)
        direction[c] = V[c] / len;
    *profile = cv;
}

// Sets the start point, unit direction, length and profile of a surface of projection. That the
// lines are equal and parallel is not checked, so the surface must already be known to be one.
void BSsfprjprop(BSgeomsf* geom, int32_t* rc) {
    with_surface(geom, rc, "BSsfprjprop", [](BSgeomsf* g, int32_t* rc) {
        BSsurface* sf = g->surf;
        // Two poles in v decide for lines in v, so a surface with two poles both ways is read that
        // way here, while BSsfprjtest reports lines in u.
        const bool v_line = sf->v_num_poles == 2;
        g->uv_swapped = v_line ? 0 : 1;
        // A profile already attached is kept, so it must belong to the current surface.
        if (!g->profile) {
            g->profile = v_line ? new_isocurve(sf, kAlongU, sf->v_knots[sf->v_order - 1], 1, rc)
                                : new_isocurve(sf, kAlongV, sf->u_knots[sf->u_order - 1], 1, rc);
            if (!g->profile) return false;
        }
        BSsfeval(sf, sf->u_knots[sf->u_order - 1], sf->v_knots[sf->v_order - 1], 0, g->pnt[0], rc);
        if (*rc != 0) return false;
        double p0[3], p1[3];
        pole(sf, 0, p0);
        pole(sf, v_line ? sf->u_num_poles : 1, p1);
        minus(g->axis, p1, p0);
        // The length has to be taken before the axis is normalised: (0,0,5) gives 5 and then
        // (0,0,1).
        g->dim[0] = len3(g->axis);
        return norvec(rc, g->axis);
    });
}

void BSsfrevtest(BSsurface* surface, int16_t* yes, int16_t* which, double* direction, double* point,
                 double* sweep, BScurve** profile, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfrevtest");
    *yes = 0;
    if (!surface || !surface->poles) {
        *rc = BSNULL;
        return;
    }
    // Polynomial splines cannot represent a circle exactly, so a surface without weights is
    // answered with no.
    if (!surface->rational || !surface->weights) return;
    for (bool along_u : {true, false}) {
        Revolution r{};
        if (!circles_qualify(surface, along_u, &r, rc)) {
            // A failure ends the search, whereas a plain no moves on from circles in u to circles
            // in v.
            if (*rc != 0) return;
            continue;
        }
        // The profile runs across the circles, at the start of their parameter range.
        BScurve* cv = along_u ? new_isocurve(surface, kAlongV, surface->u_knots[surface->u_order - 1], 0, rc)
                              : new_isocurve(surface, kAlongU, surface->v_knots[surface->v_order - 1], 0, rc);
        if (!cv) return;
        *yes = 1;
        *which = along_u ? 1 : 0;
        copy3(direction, r.direction);
        copy3(point, r.point);
        *sweep = r.sweep;
        *profile = cv;
        return;
    }
}

// Sets the axis, profile, first pole and rotation angle of a surface of revolution. The angle is
// measured from two surface points, not read from the knots.
void BSsfrevprop(BSgeomsf* geom, int32_t* rc) {
    with_surface(geom, rc, "BSsfrevprop", [](BSgeomsf* g, int32_t* rc) {
        BSsurface* sf = g->surf;
        int16_t which = 0;
        BSaxsfrev(sf, g->pnt[0], g->axis, &which, rc);
        if (*rc != 0) return false;
        g->uv_swapped = which;
        // Same convention as in BSsfrevtest: 1 for circles in u, 0 for circles in v.
        const bool circles_in_v = which == 0;
        if (!g->profile) {
            g->profile = circles_in_v ? new_isocurve(sf, kAlongU, sf->v_knots[sf->v_order - 1], 1, rc)
                                      : new_isocurve(sf, kAlongV, sf->u_knots[sf->u_order - 1], 1, rc);
            if (!g->profile) return false;
        }
        pole(sf, 0, g->pnt[1]);
        // Middle of the profile's first span, at both ends of the rotation.
        const int16_t pk = circles_in_v ? sf->u_order : sf->v_order;
        const double* pkn = circles_in_v ? sf->u_knots : sf->v_knots;
        const int16_t ck = circles_in_v ? sf->v_order : sf->u_order;
        const double* ckn = circles_in_v ? sf->v_knots : sf->u_knots;
        const int32_t cn = circles_in_v ? sf->v_num_poles : sf->u_num_poles;
        // An end of the profile may lie on the axis, where no radius exists to measure an angle
        // from. Order 3 with knots 0,0,0,1,1,1 gives 0.5 * (0 + 1) = 0.5.
        const double pm = 0.5 * (pkn[pk - 1] + pkn[pk]);
        double A[3], B[3];
        if (circles_in_v) {
            // A and B share the profile parameter and differ only in the rotation: the knot at
            // order - 1 starts its range, and the knot at the pole count ends it.
            BSsfeval(sf, pm, ckn[ck - 1], 0, A, rc);
            if (*rc == 0) BSsfeval(sf, pm, ckn[cn], 0, B, rc);
        } else {
            BSsfeval(sf, ckn[ck - 1], pm, 0, A, rc);
            if (*rc == 0) BSsfeval(sf, ckn[cn], pm, 0, B, rc);
        }
        if (*rc != 0) return false;
        double F[3], R[3];
        if (!foot_on_axis(rc, A, g->pnt[0], g->axis, F)) return false;
        // A point on the axis has no radius direction, so the angle would be undefined.
        if (dist3(A, F) < tol(BSTOLDIST)) return *rc = BSINARG, false;
        if (!unit_diff(rc, A, F, R)) return false;
        if (!angle_around(rc, F, R, g->axis, B, &g->dim[0])) return false;
        // After a full turn B falls back on A and the measured angle is about zero, which stands
        // for a whole revolution.
        if (g->dim[0] <= 1e-10) g->dim[0] = kTwoPi;
        return true;
    });
}

} // extern "C"
