// Ruled surfaces, surfaces of projection and surfaces of revolution swept
// from curves.
#include "splinemath/bs_sweep.h"

#include "construct/arc_support.h"
#include "construct/extend_support.h"
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_vector.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

// The caller supplies the arrays and their sizes cannot be checked here: the swept surfaces write
// 2 rows of the curve's pole count, a surface of revolution up to 7. Weights are demanded only for
// a rational result.
int32_t check_result(const BSsurface* sf, bool rational) {
    if (!sf || !sf->poles || !sf->u_knots || !sf->v_knots || (rational && !sf->weights)) return BSNULL;
    return 0;
}

// The u direction of a swept surface from its curve, and a v direction of
// two rows on 0 0 1 1.
void linear_sweep_fields(const BScurve* cv, BSsurface* sf) {
    // Leaves planar, rational, u_periodic and u_phy_closed to the caller, as these depend on the
    // kind of sweep.
    sf->u_order = cv->order;
    sf->v_order = 2;
    sf->u_num_poles = cv->num_poles;
    sf->v_num_poles = 2;
    sf->u_num_knots = cv->num_knots;
    sf->v_num_knots = 4;
    for (int32_t i = 0; i < cv->num_knots; ++i)
        sf->u_knots[i] = cv->knots[i];
    sf->v_knots[0] = sf->v_knots[1] = 0.0;
    sf->v_knots[2] = sf->v_knots[3] = 1.0;
    sf->u_non_uniform = cv->non_uniform;
    sf->v_non_uniform = 0;
    sf->v_periodic = 0;
    sf->v_phy_closed = 0;
    sf->pos_orient = 1;
    sf->on_off = 1;
    sf->num_boundaries = 0;
    sf->boundaries = nullptr;
}

// planar from the poles; a failing test leaves the complete surface
// non-planar, its code not reported.
void planar_flag(BSsurface* sf) {
    // A local code keeps a failure of the test out of the caller's rc.
    int32_t rc = 0;
    int16_t planar = 0;
    double normal[3];
    BStst_plan(sf->u_num_poles * sf->v_num_poles, sf->poles, sf->rational ? sf->weights : nullptr, &planar,
               normal, &rc);
    sf->planar = rc == 0 ? planar : 0;
}

constexpr double kDegree = 0.017453292519943295;
// In degrees, like the angles that turn compares with it.
constexpr double kAngleTol = 0.001;

// X turned about the axis through M along the unit a by t degrees; exact at
// the quarter turns.
void turn(const double* X, const double* M, const double* a, double t, double* out) {
    // M has to be the foot of the perpendicular from X. Then v is at right angles to a, and av is
    // v after a quarter turn, so c v + s av is the whole rotation. With M at the origin, a along z
    // and X = (1, 0, 0), 90 degrees gives (0, 1, 0).
    double v[3], av[3];
    sub3(v, M, X);
    cross3(a, v, av);
    // The special cases avoid cos and sin, whose rounding would leave tiny non-zero coordinates at
    // quarter turns. An angle outside 0 to 360, such as 450, takes the general branch.
    if (std::fabs(t) < kAngleTol || std::fabs(t - 360.0) < kAngleTol) {
        for (int k = 0; k < 3; ++k)
            out[k] = X[k];
    } else if (std::fabs(t - 90.0) < kAngleTol) {
        for (int k = 0; k < 3; ++k)
            out[k] = M[k] + av[k];
    } else if (std::fabs(t - 180.0) < kAngleTol) {
        for (int k = 0; k < 3; ++k)
            out[k] = 2.0 * M[k] - X[k];
    } else if (std::fabs(t - 270.0) < kAngleTol) {
        for (int k = 0; k < 3; ++k)
            out[k] = M[k] - av[k];
    } else {
        const double c = std::cos(t * kDegree), s = std::sin(t * kDegree);
        for (int k = 0; k < 3; ++k)
            out[k] = M[k] + c * v[k] + s * av[k];
    }
}

// The arc of BSprepcarc from S about M to the ray of E, on segs segments:
// poles on the circle at equal angles, the inner ones pushed out by
// 1 / cos^2 of half a segment's angle, with that cosine as their weight.
void arc_on_segments(const double* S, const double* M, const double* E, const double* a, int segs,
                     LocalArc& arc) {
    double X[3], D[3], Y[3];
    sub3(X, M, S);
    sub3(D, M, E);
    const double r = len3(X), rd = len3(D);
    for (int k = 0; k < 3; ++k) {
        X[k] /= r;
        // D is rescaled to the radius of S, so E only supplies a direction.
        D[k] *= r / rd;
    }
    cross3(a, X, Y);
    normalize3(Y);
    // atan2 with |sn| gives the angle between the rays, 0 to 180 degrees; the sign of sn tells
    // which side of S the end lies on. For an end three quarters round, a0 is 90 degrees, sn is
    // negative and the sweep becomes 270.
    const double sn = dot3(Y, D), a0 = std::atan2(std::fabs(sn), dot3(X, D));
    const double sweep = sn >= 0.0 ? a0 : 2.0 * 3.14159265358979323846 - a0;
    const double half = sweep / (2.0 * segs), ch = std::cos(half);
    const int np = 2 * segs + 1;
    // Even poles lie on the circle with weight 1, odd ones at r / ch with weight ch. For 240
    // degrees on 2 segments, half is 60 degrees, ch is 0.5, and the five poles alternate between r
    // and 2r.
    for (int i = 0; i < np; ++i) {
        const double t = i * half;
        const double f = i % 2 ? r / ch : r;
        for (int k = 0; k < 3; ++k)
            arc.poles[3 * i + k] = M[k] + f * (std::cos(t) * X[k] + std::sin(t) * Y[k]);
        arc.weights[i] = i % 2 ? ch : 1.0;
    }
    // The end poles are set from S and D directly, free of the rounding of cos and sin. This comes
    // before the multiplication by the weights, which are 1 at both ends.
    for (int k = 0; k < 3; ++k) {
        arc.poles[k] = S[k];
        arc.poles[3 * (np - 1) + k] = M[k] + D[k];
    }
    for (int i = 0; i < np; ++i)
        for (int k = 0; k < 3; ++k)
            arc.poles[3 * i + k] *= arc.weights[i];
    int nk = 0;
    for (int i = 0; i < 3; ++i)
        arc.knots[nk++] = 0.0;
    // Double inner knots separate the segments of this order 3 curve. Three segments give 0 0 0,
    // 1/3 1/3, 2/3 2/3, 1 1 1: ten knots for seven poles.
    for (int s = 1; s < segs; ++s) {
        arc.knots[nk++] = static_cast<double>(s) / segs;
        arc.knots[nk++] = static_cast<double>(s) / segs;
    }
    for (int i = 0; i < 3; ++i)
        arc.knots[nk++] = 1.0;
    arc.cv.order = 3;
    arc.cv.num_poles = np;
    arc.cv.num_knots = nk;
}

} // namespace

extern "C" {

// Joins points of equal parameter on two curves by straight lines. The curves must already agree
// in order, pole count and knots; nothing is raised or inserted here to make them compatible.
BSboolean BSruled_sf1(int32_t* rc, BScurve* first, BScurve* second, BSsurface* result) {
    *rc = 0;
    RcLog log(rc, "BSruled_sf1");
    if ((*rc = check_extend_input(first)) != 0 || (*rc = check_extend_input(second)) != 0) return FALSE;
    const bool rational = first->rational || second->rational;
    if ((*rc = check_result(result, rational)) != 0) return FALSE;
    // Row 1 fills the room of the first curve's poles, on its knots.
    const int32_t n = first->num_poles;
    if (first->order != second->order || n != second->num_poles) {
        *rc = BSINARG;
        return FALSE;
    }
    double ktol = 0.0;
    BScvkttol2(first->order, first->knots, n, first->poles, first->weights, &ktol, rc);
    if (*rc != 0) return FALSE;
    // Compared within the tolerance of the first curve, whose knots the surface then takes for
    // both rows.
    for (int32_t i = 0; i < n + first->order; ++i)
        if (std::fabs(first->knots[i] - second->knots[i]) > ktol) {
            *rc = BSINARG;
            return FALSE;
        }
    linear_sweep_fields(first, result);
    result->planar = 0;
    // The surface counts as periodic or closed in u only when both curves do.
    result->u_periodic = first->periodic && second->periodic ? 1 : 0;
    result->u_phy_closed = first->phy_closed && second->phy_closed ? 1 : 0;
    result->rational = rational ? 1 : 0;
    const BScurve* rows[2] = {first, second};
    for (int j = 0; j < 2; ++j) {
        const BScurve* cv = rows[j];
        for (int32_t i = 0; i < 3 * n; ++i)
            result->poles[3 * n * j + i] = cv->poles[i];
        // When only one curve is rational, the other gets weights 1. Its plain poles then already
        // equal its weighted poles and need no change.
        if (rational)
            for (int32_t i = 0; i < n; ++i)
                result->weights[n * j + i] = cv->rational ? cv->weights[i] : 1.0;
    }
    planar_flag(result);
    return TRUE;
}

// Sweeps the curve along the vector from p to q: row 0 is the curve, row 1 the curve shifted by d.
BSboolean BSsf_proj(int32_t* rc, BScurve* curve, const double* p, const double* q, BSsurface* result) {
    *rc = 0;
    RcLog log(rc, "BSsf_proj");
    if (!p || !q || (*rc = check_extend_input(curve)) != 0) {
        // When a null p or q ends the condition early, the curve check never ran and rc is still
        // 0, so the code is set here.
        if (*rc == 0) *rc = BSNULL;
        return FALSE;
    }
    if ((*rc = check_result(result, curve->rational != 0)) != 0) return FALSE;
    double d[3];
    sub3(d, p, q);
    const double ld = len3(d);
    if (!(ld > BSparameters[BSTOLDIST])) {
        *rc = BSINARG;
        return FALSE;
    }
    const int32_t n = curve->num_poles;
    // A straight leg along d would sweep out no area. The cross product's length is ld * ll * sin
    // of the angle, so the test compares that sine with ptol. Legs of zero length have no
    // direction and are skipped.
    if (curve->order == 2) {
        // Relative to the lengths, so that the test does not depend on the
        // scale of the curve.
        const double ptol = BSparameters[BSTOLPARALLEL];
        for (int32_t i = 1; i < n; ++i) {
            double a[3], b[3], leg[3], x[3];
            point_at(curve->poles, curve->weights, i - 1, a);
            point_at(curve->poles, curve->weights, i, b);
            sub3(leg, a, b);
            const double ll = len3(leg);
            if (ll == 0.0) continue;
            cross3(d, leg, x);
            if (len3(x) < ptol * ld * ll) {
                *rc = BSINARG;
                return FALSE;
            }
        }
    }
    linear_sweep_fields(curve, result);
    result->planar = 0;
    result->u_periodic = curve->periodic;
    result->u_phy_closed = curve->phy_closed;
    result->rational = curve->rational ? 1 : 0;
    for (int32_t i = 0; i < n; ++i) {
        const double w = curve->rational ? curve->weights[i] : 1.0;
        for (int k = 0; k < 3; ++k) {
            result->poles[3 * i + k] = curve->poles[3 * i + k];
            // Poles are stored weighted, so the shift is weighted too: (wP + wd) / w = P + d. With
            // w = 0.5 and d = (2, 0, 0) the stored pole grows by (1, 0, 0).
            result->poles[3 * (n + i) + k] = curve->poles[3 * i + k] + w * d[k];
        }
        if (curve->rational) result->weights[i] = result->weights[n + i] = w;
    }
    planar_flag(result);
    return TRUE;
}

// Each curve pole becomes one column of rows, its arc about the axis from p0 to p1; the curve
// gives the u direction. Angles are in degrees, and start has no effect on a full turn.
BSboolean BSsf_rev(int32_t* rc, const double* p0, const double* p1, BScurve* curve, const int16_t* full,
                   const double* start, const double* sweep, BSsurface* result) {
    *rc = 0;
    RcLog log(rc, "BSsf_rev");
    if (!p0 || !p1 || !full || !start || !sweep || (*rc = check_extend_input(curve)) != 0) {
        if (*rc == 0) *rc = BSNULL;
        return FALSE;
    }
    if ((*rc = check_result(result, true)) != 0) return FALSE;
    if (BSdistptpt(rc, p0, p1) < BSparameters[BSTOLDIST]) {
        *rc = BSINARG;
        return FALSE;
    }
    const bool whole = *full != 0 || std::fabs(*sweep - 360.0) < 0.001;
    const double t0 = *start, t1 = *start + *sweep;
    // Converts the caller's own curve record, not a copy; the pole count and knots read below are
    // those after the conversion.
    if (!BScnvtomkt(rc, curve)) return FALSE;

    const int32_t n = curve->num_poles;
    // One block for two uses: 3n numbers for the feet of the poles on the axis, then n for their
    // distances from it.
    ScratchArray<double> centres(4L * n);
    ScratchArray<int16_t> on_axis(n);
    if (!centres.get() || !on_axis.get()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    double* radius = centres.get() + 3L * n;
    const double line[6] = {p0[0], p0[1], p0[2], p1[0], p1[1], p1[2]};
    const double dtol = BSparameters[BSTOLDIST];
    bool any_off = false;
    for (int32_t i = 0; i < n; ++i) {
        double X[3], *M = centres.get() + 3L * i;
        point_at(curve->poles, curve->weights, i, X);
        if (!BSproj0(rc, X, line, M)) return FALSE;
        radius[i] = dist3(X, M);
        on_axis.get()[i] = radius[i] > dtol ? 0 : 1;
        any_off = any_off || !on_axis.get()[i];
    }
    double a[3];
    BSmkvec(rc, a, p0, p1);
    if (!BSnorvec(rc, a)) return FALSE;
    // With every pole on the axis there is no surface, and no arc would ever be built to give the
    // row weights and v knots used further down.
    if (!any_off) {
        *rc = BSINARG;
        return FALSE;
    }
    // One segment count for every column, from the sweep as given: the arcs
    // of single poles near 120 or 240 degrees would otherwise round to
    // different counts.
    double nominal = std::fmod(*sweep, 360.0);
    // A sweep of 200 gives 2 segments and 5 rows; -90 becomes 270 and gives 3 segments and 7 rows,
    // as does a full turn.
    if (nominal < 0.0) nominal += 360.0;
    const int segs = whole ? 3 : (nominal <= 120.0 ? 1 : (nominal <= 240.0 ? 2 : 3));
    const int32_t rows = 2 * segs + 1;
    LocalArc arc;
    for (int32_t i = 0; i < n; ++i) {
        // Poles on the axis wait for the second loop, because they have no radius to draw an arc
        // with and need the weights that this loop leaves in arc.
        if (on_axis.get()[i]) continue;
        double X[3], unit[3];
        const double* M = centres.get() + 3L * i;
        point_at(curve->poles, curve->weights, i, X);
        if (whole) {
            if (!BSprepcircp(rc, M, X, a, &arc.cv, unit, nullptr)) return FALSE;
        } else {
            double S[3], E[3];
            turn(X, M, a, t0, S);
            turn(X, M, a, t1, E);
            if (!BSprepcarc(rc, S, M, E, a, &arc.cv, unit, nullptr)) return FALSE;
            // A column whose arc came back with a different number of poles is rebuilt on the
            // common count, since all columns must share rows and v knots.
            if (arc.cv.num_poles != rows) arc_on_segments(S, M, E, a, segs, arc);
        }
        if (arc.cv.num_poles != rows) {
            *rc = 35;
            return FALSE;
        }
        const double wi = curve->rational ? curve->weights[i] : 1.0;
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t at = i + n * j;
            // The surface weight is the curve weight times the arc weight. The arc poles already
            // carry their own weight, so only wi is multiplied in.
            result->weights[at] = wi * arc.weights[j];
            for (int k = 0; k < 3; ++k)
                result->poles[3 * at + k] = wi * arc.poles[3 * j + k];
        }
    }
    for (int32_t i = 0; i < n; ++i) {
        if (!on_axis.get()[i]) continue;
        const double wi = curve->rational ? curve->weights[i] : 1.0;
        const double* M = centres.get() + 3L * i;
        for (int32_t j = 0; j < rows; ++j) {
            const int32_t at = i + n * j;
            // The whole column sits at the foot M, but keeps the row weights of the last arc
            // built, so that its weights follow the same product rule as the other columns.
            const double w = wi * arc.weights[j];
            result->weights[at] = w;
            for (int k = 0; k < 3; ++k)
                result->poles[3 * at + k] = M[k] * w;
        }
    }
    result->u_order = curve->order;
    result->u_num_poles = n;
    result->u_num_knots = curve->num_knots;
    result->u_non_uniform = curve->non_uniform;
    result->u_periodic = curve->periodic;
    result->u_phy_closed = curve->phy_closed;
    result->v_order = 3;
    result->v_num_poles = rows;
    result->v_num_knots = arc.cv.num_knots;
    result->v_periodic = 0;
    result->v_non_uniform = 1;
    result->rational = 1;
    result->v_phy_closed = whole ? 1 : 0;
    result->num_boundaries = 0;
    result->boundaries = nullptr;
    int16_t planar = 0;
    double normal[3];
    // Here a failing planarity test fails the call, before the knots are copied, whereas
    // planar_flag only clears the flag.
    BStst_plan(n * rows, result->poles, result->weights, &planar, normal, rc);
    if (*rc != 0) return FALSE;
    result->planar = planar;
    for (int32_t i = 0; i < curve->num_knots; ++i)
        result->u_knots[i] = curve->knots[i];
    // The knots left by the last arc serve all columns, which the common segment count makes
    // possible.
    for (int32_t i = 0; i < arc.cv.num_knots; ++i)
        result->v_knots[i] = arc.knots[i];
    return TRUE;
}

} // extern "C"
