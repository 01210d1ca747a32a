// The parameter at which a curve's tangent is perpendicular to a vector.
#include "core/detail.h"
#include "core/tangent_dot.h"
#include "core/vec.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_newton.h"

using namespace splinemath::detail;

namespace splinemath::detail {

// Callback for BSqnwt. user_data points to the pointer to the TangentDot, and x[0] goes through
// BSadjpar before the curve is evaluated there. On failure rc keeps the code of the call that
// failed.
BSboolean tangent_dot_residual(int32_t* rc, double* x, double* f, void** user_data) {
    const TangentDot* d = static_cast<const TangentDot*>(*user_data);
    const BScurve* cv = d->curve;
    BSadjpar(cv->knots, cv->order, cv->num_poles, x, rc);
    if (*rc != 0) return FALSE;
    double out[6];
    BScveval(cv, x[0], 1, out, rc);
    if (*rc != 0) return FALSE;
    // With one derivative asked for, out[0..2] is the point and out[3..5] the tangent, so the
    // residual is zero where tangent and vector are perpendicular.
    f[0] = dot3(out + 3, d->vector);
    return TRUE;
}

} // namespace splinemath::detail

extern "C" {

void BSfndcvturn(BScurve* curve, const double* vector, double u0, double* u, double* point, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSfndcvturn");
    if (!curve->rational) curve->weights = nullptr;
    double ktol = 0.0;
    BScvkttol2(curve->order, curve->knots, curve->num_poles, curve->poles, curve->weights, &ktol, rc);
    if (*rc != 0) return;

    TangentDot data{curve, {vector[0], vector[1], vector[2]}};
    // The curve is defined from knots[order - 1] to knots[num_poles]: order 4 with 6 poles gives
    // knots[3] to knots[6].
    double low = curve->knots[curve->order - 1], high = curve->knots[curve->num_poles];
    BSboolean periodic = curve->phy_closed ? TRUE : FALSE;
    double start = u0, solution = u0;
    BSqnwt_problem p = one_variable_problem(&low, &high, BSparameters[BSTOLANGLE], ktol, &periodic, &data, &start,
                                            &solution);
    BSqnwt(rc, &p, tangent_dot_residual);
    if (*rc != 0) return;
    // Reaching 25 iterations counts as failure even though BSqnwt left rc at 0.
    if (p.iterations >= 25) {
        *rc = BSFAIL;
        return;
    }
    // A local array takes the point, so u and point are written only once everything has
    // succeeded.
    double at[3];
    BScveval(curve, solution, 0, at, rc);
    if (*rc != 0) return;
    *u = solution;
    point[0] = at[0], point[1] = at[1], point[2] = at[2];
}

} // extern "C"
