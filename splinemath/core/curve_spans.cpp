// Single spans and Bezier pieces of curves, and physical closure.
#include "splinemath/bs_split.h"

#include "core/detail.h"
#include "core/split_support.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_vector.h"

using namespace splinemath::detail;

namespace {

// Cuts single spans out of a curve, turns them into Bezier pieces, and tests or enforces that a
// curve's ends meet. BScvtobz walks the knot spans and calls BSspn_t_bz for each one that has
// length; that extracts the span through BSextrcvspn and then clamps it. BScvtstclsd sets
// phy_closed from the distance of the end points, and BScvsetclsd acts on that flag, so the test
// has to run first.
int32_t extract_span(int32_t s, BScurve* cv, BScurve* out, bool planar_test, bool closure_test) {
    int32_t rc = check_split_input(cv);
    if (rc != 0) return rc;
    const int32_t k = cv->order;
    if (s < k - 1 || s > cv->num_poles - 1) return -2;
    if ((rc = check_result(out, cv->rational != 0)) != 0) return rc;
    // Span s depends on poles s - k + 1 to s and on 2k knots. For order 4 and s = 5 these are
    // poles 2 to 5 and knots 2 to 9, and [t5, t6] lands on knots 3 and 4 of out.
    const int32_t first = s - k + 1;
    BSblkmv(static_cast<int32_t>(sizeof(double) * 2 * k), cv->knots + first, out->knots);
    BSblkmv(static_cast<int32_t>(sizeof(double) * 3 * k), cv->poles + 3 * first, out->poles);
    if (cv->rational)
        BSblkmv(static_cast<int32_t>(sizeof(double) * k), cv->weights + first, out->weights);
    else
        out->weights = nullptr;
    out->order = static_cast<int16_t>(k);
    out->num_poles = k;
    out->num_knots = 2 * k;
    out->periodic = 0;
    out->non_uniform = cv->non_uniform;
    out->rational = cv->rational ? 1 : 0;
    out->num_boundaries = 0;
    out->boundaries = nullptr;
    out->phy_closed = 0;
    // The closure step reads the counts and order set above and may clamp the span and move its
    // end poles, so it comes before the planar test.
    if (closure_test) {
        BScvtstclsd(out, &rc);
        if (rc == 0 && out->phy_closed) BScvsetclsd(out, &rc);
        if (rc != 0) return rc;
    }
    if (planar_test) return set_planar(out, true);
    out->planar = 0;
    return 0;
}

} // namespace

BSboolean BSextrcvspn(int32_t* rc, const int32_t* span, BScurve* curve, BScurve* out,
                      const BSboolean* planar_test, const BSboolean* closure_test) {
    *rc = 0;
    RcLog log(rc, "BSextrcvspn");
    *rc = extract_span(*span, curve, out, *planar_test != 0, *closure_test != 0);
    return *rc == 0 ? TRUE : FALSE;
}

BSboolean BSspn_t_bz(int32_t* rc, int32_t span, BScurve* curve, BScurve* out, BSboolean planar_test,
                     BSboolean closure_test) {
    *rc = 0;
    RcLog log(rc, "BSspn_t_bz");
    if (!BSextrcvspn(rc, &span, curve, out, &planar_test, &closure_test)) return FALSE;
    // The extracted span still has its neighbours' knots; its poles form a Bezier polygon once the
    // knots are clamped.
    return BScnvtomkt(rc, out);
}

BSboolean BScvtobz(int32_t* rc, BScurve* curve, int32_t* count, BScurve** pieces) {
    *rc = 0;
    RcLog log(rc, "BScvtobz");
    if ((*rc = check_split_input(curve)) != 0) return FALSE;
    int32_t made = 0;
    const double* t = curve->knots;
    for (int32_t s = curve->order - 1; s < curve->num_poles; ++s) {
        // Repeated knots give spans without length, which are skipped. Order 4 on 0 0 0 0 1 1 2 2
        // 2 2 yields two pieces, from s = 3 and s = 5.
        if (!(t[s + 1] > t[s])) continue;
        // The caller supplies one record, with arrays, for each span that has length. *count is
        // written on success alone, although earlier pieces are already filled when a later one
        // fails.
        if (!pieces || !pieces[made]) {
            *rc = 3;
            return FALSE;
        }
        if (!BSspn_t_bz(rc, s, curve, pieces[made], TRUE, TRUE)) return FALSE;
        ++made;
    }
    *count = made;
    return TRUE;
}

void BScvtstclsd(BScurve* curve, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvtstclsd");
    if ((*rc = check_split_input(curve)) != 0) return;
    double first[3], last[3];
    // Curve points are compared rather than poles, since the end poles of an unclamped curve do
    // not lie on its ends.
    BScveval(curve, curve->knots[curve->order - 1], 0, first, rc);
    if (*rc == 0) BScveval(curve, curve->knots[curve->num_poles], 0, last, rc);
    if (*rc != 0) return;
    curve->phy_closed = BSdistptpts(rc, first, last) < BSparameters[BSTOLSQDIST] ? 1 : 0;
}

void BScvsetclsd(BScurve* curve, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvsetclsd");
    if (!curve) {
        *rc = 3;
        return;
    }
    if (!curve->phy_closed || (*rc = check_split_input(curve)) != 0) return;
    // Clamping makes the first and last poles the curve's end points, which the averaging below
    // relies on.
    if (!BScnvtomkt(rc, curve)) return;
    const int32_t last = curve->num_poles - 1;
    double a[3], b[3];
    cartesian_pole(curve, 0, a);
    cartesian_pole(curve, last, b);
    const double w0 = curve->rational ? curve->weights[0] : 1.0;
    const double w1 = curve->rational ? curve->weights[last] : 1.0;
    for (int c = 0; c < 3; ++c) {
        const double mean = 0.5 * (a[c] + b[c]);
        // The mean is taken in Cartesian coordinates and multiplied back by each end's own weight,
        // because poles are stored weighted. Ends at 2 and 2.002 with weights 1 and 0.5 are stored
        // as 2.001 and 1.0005.
        curve->poles[c] = mean * w0;
        curve->poles[3 * last + c] = mean * w1;
    }
}
