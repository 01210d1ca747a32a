// Curves and surfaces between world coordinates and a local frame, and the
// fold of a curve about an axis into a plane.
#include "core/detail.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_records.h"
#include "splinemath/bs_tolerance.h"
#include "splinemath/bs_vector.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

using PointMap = void (*)(const double*, const double*, double, int32_t, BSboolean, const double*,
                          const double*, double*, int32_t*);

// The copy fills out first, then map rewrites out->poles in place, so the source curve is only
// read. The outcome is judged by rc, which the map functions reset to 0 after the copy.
BSboolean map_curve(int32_t* rc, const double* origin, const double* M, double scale, const BScurve* curve,
                    BScurve* out, PointMap map) {
    if (!BScv_copy(rc, curve, out)) return FALSE;
    map(origin, M, scale, out->num_poles, out->rational, out->poles, out->weights, out->poles, rc);
    return *rc == 0 ? TRUE : FALSE;
}

// Poles and weights are left for the caller to fill. The arrays of out must already have room for
// num_knots knots and num_poles poles.
void fill_folded_header(const BScurve* in, BScurve* out) {
    out->order = in->order;
    out->periodic = in->periodic;
    out->non_uniform = in->non_uniform;
    out->num_poles = in->num_poles;
    out->num_knots = in->num_knots;
    // An output may share the knot array of the input; copying an array onto itself with memcpy is
    // undefined.
    if (out->knots != in->knots)
        std::memcpy(out->knots, in->knots, static_cast<std::size_t>(in->num_knots) * sizeof(double));
    // Each folded pole is a point of the axis plus a multiple of one fixed direction, so the
    // result lies in one plane whatever the input was.
    out->planar = TRUE;
    out->phy_closed = in->phy_closed;
    out->rational = in->rational;
    // No boundaries: a count without an array would send readers into a
    // null pointer.
    out->num_boundaries = 0;
    out->boundaries = nullptr;
}

} // namespace

extern "C" {

BSboolean BScvoton(int32_t* rc, const double* origin, const double* M, const double* scale,
                   const BScurve* curve, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BScvoton");
    return map_curve(rc, origin, M, *scale, curve, out, BSptsoldtnw);
}

BSboolean BScvntoo(int32_t* rc, const double* origin, const double* M, const double* scale,
                   const BScurve* curve, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BScvntoo");
    return map_curve(rc, origin, M, *scale, curve, out, BSptsnwtold);
}

void BSsfoton(const double* origin, const double* M, const double* scale, const BSsurface* surface,
              BSsurface* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSsfoton");
    if (!BSsf_copy(rc, surface, out)) return;
    // The map knows nothing of rows and columns: the whole pole net goes through as one flat run
    // of u times v points, in place.
    BSptsoldtnw(origin, M, *scale, out->u_num_poles * out->v_num_poles, out->rational, out->poles,
                out->weights, out->poles, rc);
}

// Each pole is swung about the axis into the plane, keeping its foot on the axis and its distance
// from it; the two outputs take opposite sides. With the z axis and plane normal y, pole (3, 4, 5)
// has foot (0, 0, 5) and distance 5, giving (5, 0, 5) on one side and (-5, 0, 5) on the other.
void BSrot_cv_pl(const BScurve* curve, const double* plane_point, const double* plane_normal,
                 const double* axis_point, const double* axis_direction, BScurve* out_plus,
                 BScurve* out_minus, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSrot_cv_pl");
    double n[3] = {plane_normal[0], plane_normal[1], plane_normal[2]};
    double a[3] = {axis_direction[0], axis_direction[1], axis_direction[2]};
    if (!BSnorvec(rc, n) || !BSnorvec(rc, a)) return;
    int32_t rc2 = 0;
    const double offset[3] = {plane_point[0] - axis_point[0], plane_point[1] - axis_point[1],
                              plane_point[2] - axis_point[2]};
    // The plane must contain the axis: direction perpendicular to the normal, axis point on the
    // plane. The negated comparisons also reject NaN. Both outputs are still untouched here.
    if (!(std::fabs(BSdotp(&rc2, n, a)) < BSparameters[BSTOLANGLE]) ||
        !(std::fabs(BSdotp(&rc2, n, offset)) < BSparameters[BSTOLDIST])) {
        *rc = BSINARG;
        return;
    }
    // a and n are perpendicular unit vectors, so across has unit length and d * across moves a
    // point by exactly d within the plane.
    double across[3];
    BScrossp(&rc2, a, n, across);
    const double line[6] = {axis_point[0],
                            axis_point[1],
                            axis_point[2],
                            axis_point[0] + axis_direction[0],
                            axis_point[1] + axis_direction[1],
                            axis_point[2] + axis_direction[2]};

    fill_folded_header(curve, out_plus);
    fill_folded_header(curve, out_minus);
    for (int32_t i = 0; i < curve->num_poles; ++i) {
        // Rational poles are stored multiplied by their weight, so distances need the division
        // first: (6, 8, 10) with weight 2 is the point (3, 4, 5).
        const double w = curve->rational ? curve->weights[i] : 1.0;
        const double* q = curve->poles + 3 * static_cast<std::size_t>(i);
        const double p[3] = {q[0] / w, q[1] / w, q[2] / w};
        double foot[3];
        // Leaving here keeps the headers and the poles already folded, so the outputs are usable
        // only when rc is 0.
        if (!BSproj0(rc, p, line, foot)) return;
        const double d = BSdistptpt(&rc2, p, foot);
        double* plus = out_plus->poles + 3 * static_cast<std::size_t>(i);
        double* minus = out_minus->poles + 3 * static_cast<std::size_t>(i);
        for (int c = 0; c < 3; ++c) {
            plus[c] = (foot[c] + d * across[c]) * w;
            minus[c] = (foot[c] - d * across[c]) * w;
        }
        if (curve->rational) {
            out_plus->weights[i] = w;
            out_minus->weights[i] = w;
        }
    }
}

} // extern "C"
