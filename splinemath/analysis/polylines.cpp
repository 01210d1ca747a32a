// Polylines through points and the projection of a curve onto a plane.
#include "core/detail.h"
#include "core/scratch.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_polylines.h"

#include <cstring>

using namespace splinemath::detail;

extern "C" {

// Builds the polyline without knots when there are more than two points: num_knots is left at 0
// for the caller to fill, as BSlininter does. The curve must already own room for n poles.
void BSlinintnkt(int32_t n, const double* points, BScurve* curve, double* normal, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSlinintnkt");
    if (n < 2) {
        *rc = BSINARG;
        return;
    }
    if (n == 2) {
        int32_t code = 0;
        if (!BSlngen(rc, points, points + 3, curve, &code)) return;
        // Two points fix no plane, so normal receives the unit direction from the first to the
        // second point instead.
        sub3(normal, points, points + 3);
        normalize3(normal);
        return;
    }
    int32_t cls = 0;
    BSptlnplan(n, FALSE, points, nullptr, &cls, normal, rc);
    if (*rc != 0) return;
    // Coincident points are refused, but collinear ones are accepted; they give a curve whose
    // planar flag is FALSE, since that is set for class 3 alone.
    if (cls == 1) {
        *rc = BSINARG;
        return;
    }
    // At order 2 the curve passes through its poles, so the points serve as poles unchanged.
    curve->order = 2;
    curve->num_poles = n;
    curve->periodic = FALSE;
    curve->non_uniform = TRUE;
    curve->rational = FALSE;
    curve->weights = nullptr;
    curve->num_boundaries = 0;
    curve->boundaries = nullptr;
    curve->num_knots = 0;
    curve->planar = cls == 3 ? TRUE : FALSE;
    if (curve->poles != points) std::memmove(curve->poles, points, 3 * sizeof(double) * static_cast<size_t>(n));
    double* first = curve->poles;
    double* last = curve->poles + 3 * static_cast<long>(n - 1);
    if (dist3(first, last) < BSparameters[BSTOLDIST]) {
        curve->phy_closed = TRUE;
        // Both ends move to their midpoint, so a polyline closed within tolerance becomes closed
        // exactly. If poles and points share storage, the caller's points change too.
        for (int c = 0; c < 3; ++c)
            first[c] = last[c] = 0.5 * (first[c] + last[c]);
    } else {
        curve->phy_closed = FALSE;
    }
}

BSboolean BSlininter(int32_t* rc, const int32_t* n, const double* points, BScurve* curve, double* normal) {
    *rc = 0;
    RcLog log(rc, "BSlininter");
    const int32_t np = *n;
    if (np < 2) {
        *rc = BSINARG;
        return FALSE;
    }
    BSlinintnkt(np, points, curve, normal, rc);
    if (*rc != 0) return FALSE;
    const double tol = BSparameters[BSTOLDIST];
    // Chords are measured on the poles, not on the input, because closing the polyline may have
    // moved its ends.
    const double* p = curve->poles;
    auto chord = [p](int32_t i) { return dist3(p + 3 * static_cast<long>(i - 1), p + 3 * static_cast<long>(i)); };
    double* t = curve->knots;
    // Knots are running chord lengths with both ends doubled. Points at 0, 3 and 7 on a line give
    // 0 0 3 7 7, which is np + 2 = 5 knots, before BSnorkts processes them.
    t[0] = t[1] = 0.0;
    for (int32_t i = 1; i < np; ++i) {
        double c = chord(i);
        if (c < tol) {
            // A zero chord borrows half of a neighbour: the next one, or for
            // the last chord the one before it, so no span stays empty.
            const int32_t j = i < np - 1 ? i + 1 : i - 1;
            // Chords 4, 0, 6 become 4, 3, 6. Two zero chords in a row, or a zero chord with no
            // neighbour, leave nothing to borrow and fail.
            const double other = j >= 1 ? chord(j) : 0.0;
            if (other < tol) {
                *rc = BSINARG;
                return FALSE;
            }
            c = 0.5 * other;
        }
        t[i + 1] = t[i] + c;
    }
    t[np + 1] = t[np];
    curve->num_knots = np + 2;
    const int16_t order = 2;
    return BSnorkts(rc, &order, &np, t);
}

BSboolean BSprj_cv_pl(int32_t* rc, const BScurve* curve, const double* plane_point, double* plane_normal,
                      const double* direction, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BSprj_cv_pl");
    // The caller's plane normal is normalised in place, whereas the direction is normalised in a
    // local copy.
    if (!norvec(rc, plane_normal)) return FALSE;
    double D[3] = {direction[0], direction[1], direction[2]};
    if (!norvec(rc, D)) return FALSE;
    const double dn = dot3(D, plane_normal);
    // Both vectors have unit length, so dn is the sine of the angle between direction and plane.
    // Near zero the projection runs along the plane and the division by dn below would blow up.
    if (std::fabs(dn) < BSparameters[BSTOLANGLE]) {
        *rc = 13;
        return FALSE;
    }
    const int32_t n = curve->num_poles;
    const bool rational = curve->rational != 0;
    ScratchArray<double> unweighted(rational ? 3L * n : 0L);
    if (rational && n > 0 && !unweighted.get()) {
        *rc = BSNOSTKMEMORY;
        return FALSE;
    }
    // Cartesian poles are saved before anything is written to out, which may share its arrays with
    // the input curve.
    for (int32_t i = 0; rational && i < n; ++i)
        point_at(curve->poles, curve->weights, i, unweighted.get() + 3 * static_cast<long>(i));

    out->order = curve->order;
    out->num_poles = n;
    out->num_knots = curve->num_knots;
    out->rational = curve->rational;
    out->non_uniform = curve->non_uniform;
    out->phy_closed = curve->phy_closed;
    out->periodic = curve->periodic;
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    // A parallel projection is an affine map, so knots and weights carry over unchanged and only
    // the poles move.
    if (out->knots != curve->knots)
        std::memmove(out->knots, curve->knots, sizeof(double) * static_cast<size_t>(curve->num_knots));
    if (rational) {
        if (out->weights != curve->weights)
            std::memmove(out->weights, curve->weights, sizeof(double) * static_cast<size_t>(n));
    } else {
        out->weights = nullptr;
    }
    for (int32_t i = 0; i < n; ++i) {
        double P[3];
        if (rational)
            std::memcpy(P, unweighted.get() + 3 * static_cast<long>(i), sizeof P);
        else
            std::memcpy(P, curve->poles + 3 * static_cast<long>(i), sizeof P);
        double diff[3];
        sub3(diff, P, plane_point);
        // For the plane z = 0 with normal (0,0,1), direction (0,0,-1) and P = (1,2,5), dn is -1
        // and the product is -5, so s = 5 and the pole lands on (1,2,0). With weight 2 it is
        // stored multiplied, as (2,4,0).
        const double s = dot3(plane_normal, diff) / dn;
        const double w = rational ? out->weights[i] : 1.0;
        for (int c = 0; c < 3; ++c)
            out->poles[3 * static_cast<long>(i) + c] = (P[c] + s * D[c]) * w;
    }
    double normal[3];
    int16_t planar = 0;
    // The planar flag is tested on the new poles and not copied, as a curve that leaves its plane
    // in space becomes flat here.
    BStst_plan(n, out->poles, out->weights, &planar, normal, rc);
    if (*rc != 0) return FALSE;
    out->planar = planar;
    return TRUE;
}

} // extern "C"
