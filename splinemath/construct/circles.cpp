// Exact full circles and the circular arc through three points.
#include "splinemath/bs_circles.h"

#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_vector.h"

using namespace splinemath::detail;

extern "C" {

// Builds the full circle from a centre, a start point and an axis, which BSprepcircp turns into
// the curve. The caller supplies the pole, knot and weight storage in curve; axis and kind are
// optional outputs.
BSboolean BSprepcirc(int32_t* rc, const double* centre, const double* radius, const double* normal,
                     BScurve* curve, double* axis, int32_t* kind) {
    *rc = 0;
    RcLog log(rc, "BSprepcirc");
    if (!centre || !radius || !normal || !curve) {
        *rc = BSNULL;
        return FALSE;
    }
    const double r = *radius;
    // Written as a negated comparison so that a NaN radius is refused as well as one at or below
    // the distance tolerance.
    if (!(r > BSparameters[BSTOLDIST])) {
        *rc = BSINARG;
        return FALSE;
    }
    // Everything that can fail is settled before the record is touched.
    if (!curve->poles || !curve->knots || !curve->weights) {
        *rc = BSNULL;
        return FALSE;
    }
    double n[3], U[3], V[3];
    if (!BSbasisvect(rc, normal, n, U, V)) return FALSE;

    // The circle through centre + r U about n: the table on the basis U,
    // V = n x U.
    double start[3];
    for (int k = 0; k < 3; ++k)
        start[k] = centre[k] + r * U[k];
    if (!BSprepcircp(rc, centre, start, n, curve, nullptr, nullptr)) return FALSE;
    if (axis)
        for (int k = 0; k < 3; ++k)
            axis[k] = n[k];
    if (kind) *kind = 9;
    return TRUE;
}

BSboolean BScirrdcr(int32_t* rc, const double* radius, const double* centre, BScurve* curve) {
    *rc = 0;
    RcLog log(rc, "BScirrdcr");
    if (!radius) {
        *rc = BSNULL;
        return FALSE;
    }
    // Weaker than the test in BSprepcirc, which still refuses a positive radius that lies within
    // the distance tolerance.
    if (!(*radius > 0.0)) {
        *rc = BSINARG;
        return FALSE;
    }
    static const double up[3] = {0.0, 0.0, 1.0};
    double axis[3];
    int32_t kind = 0;
    return BSprepcirc(rc, centre, radius, up, curve, axis, &kind);
}

BSboolean BSarc3pts(int32_t* rc, const double* p0, const double* p1, const double* p2, BScurve* curve) {
    *rc = 0;
    RcLog log(rc, "BSarc3pts");
    const BSboolean collinear = BScollin(rc, p0, p1, p2);
    if (*rc != 0) return FALSE;
    if (collinear) {
        *rc = -7;
        return FALSE;
    }
    double a[3], b[3], n[3];
    sub3(a, p1, p0);
    sub3(b, p1, p2);
    // The order of the factors fixes the sense of the arc: p0 = (1,0,0), p1 = (0,1,0), p2 =
    // (-1,0,0) give n along +z, so the arc runs counterclockwise about n from p0 through p1 to p2.
    cross3(b, a, n);
    if (!norvec(rc, n)) return FALSE;
    // The chord bisectors in the plane of the points.
    double m0[3], m1[3], d0[3], d1[3];
    for (int k = 0; k < 3; ++k) {
        m0[k] = 0.5 * (p0[k] + p1[k]);
        m1[k] = 0.5 * (p1[k] + p2[k]);
    }
    cross3(a, n, d0);
    cross3(b, n, d1);
    if (!norvec(rc, d0) || !norvec(rc, d1)) return FALSE;
    int16_t parallel = 0;
    double dist = 0.0, c0[3], c1[3], centre[3];
    BSlldist(rc, m0, m1, d0, d1, &parallel, &dist, c0, c1);
    if (*rc != 0) return FALSE;
    // Both bisectors lie in the plane of the points, so c0 and c1 differ only by rounding and
    // their mean serves as the centre.
    for (int k = 0; k < 3; ++k)
        centre[k] = 0.5 * (c0[k] + c1[k]);
    double unit[3];
    if (!BSprepcarc(rc, p0, centre, p2, n, curve, unit, nullptr)) return FALSE;
    double* P = curve->poles;
    const int32_t last = curve->num_poles - 1;
    // The end poles take the given points exactly, without the rounding of the construction. This
    // relies on end weights of 1.
    for (int k = 0; k < 3; ++k) {
        P[k] = p0[k];
        P[3 * last + k] = p2[k];
    }
    return TRUE;
}

} // extern "C"
