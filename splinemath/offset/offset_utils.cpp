// Small utilities of the offset pieces.
#include "splinemath/bs_degree.h"
#include "splinemath/bs_knotins.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_ofutil.h"
#include "splinemath/bs_split.h"
#include "splinemath/bs_tolerance.h"

#include "offset/offset_detail.h"
#include "offset/offset_prepare.h"

#include <cmath>

using namespace splinemath::detail;
using namespace splinemath::detail::offset;

namespace splinemath::detail::offset {

void prepare_piece(const BScurve* piece, BScurve** out, int32_t* rc) {
    *rc = 0;
    if (!out) {
        *rc = -2;
        return;
    }
    *out = nullptr;
    if (!piece || !piece->poles || !piece->knots || (piece->rational && !piece->weights)) {
        *rc = -2;
        return;
    }
    OwnedRecord rec;
    bool turns_back = false;
    double t = 0.0;
    if (piece->order == 3 && piece->num_poles == 3) {
        double p[3][3], l1[3], l2[3];
        for (int k = 0; k < 3; ++k)
            cart_pole(piece, k, p[k]);
        sub3(l1, p[0], p[1]);
        sub3(l2, p[1], p[2]);
        const double a = len3(l1), b = len3(l2);
        // Both legs run along the polygon, so a straight one gives cosine 1 and a full reversal
        // -1; -0.9848 is the cosine of 170 degrees. A leg of zero length has no direction and
        // would divide by zero, so such a piece is simply copied.
        if (a > 0.0 && b > 0.0 && dot3(l1, l2) / (a * b) < -0.9848) {
            turns_back = true;
            // For legs folded straight back without weights, this is where the derivative
            // vanishes: legs of 3 and 1 give t = 0.75.
            t = a / (a + b);
        }
    }
    if (!turns_back) {
        *rc = copy_curve(rec, piece);
    } else {
        const double s = piece->knots[2], e = piece->knots[3], r = e - s;
        // Each gap is a share of the distance from t to that end, so the five values increase and
        // stay strictly inside 0 to 1. For t = 0.75 they are 0.73125, 0.7425, 0.75, 0.7525 and
        // 0.75625.
        const double rel[5] = {t - 0.025 * t, t - 0.01 * t, t, t + 0.01 * (1 - t), t + 0.025 * (1 - t)};
        double knots[11] = {s, s, s, 0, 0, 0, 0, 0, e, e, e};
        for (int i = 0; i < 5; ++i)
            knots[3 + i] = s + r * rel[i];
        *rc = alloc_curve(rec, 3, 8, piece->rational != 0);
        if (*rc == 0) BSadd_kts(piece, 8, knots, rec.get(), rc);
    }
    // Ownership passes to the caller only on success; until then *out stays null.
    if (*rc == 0) *out = rec.take();
}

} // namespace splinemath::detail::offset

extern "C" {

void BSofupdeg(BScurve* curve_a, BScurve* curve_b, int16_t* order, int16_t* rational, int32_t* num_poles,
               int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSofupdeg");
    if (!curve_a || !curve_b || !order || !rational || !num_poles) {
        *rc = -2;
        return;
    }
    // The curve of lower order is raised in place, so the caller's own record changes.
    if (curve_b->order < curve_a->order) {
        const int16_t degree = static_cast<int16_t>(curve_a->order - 1);
        BSupthe_deg(rc, curve_b, &degree);
    } else if (curve_a->order < curve_b->order) {
        const int16_t degree = static_cast<int16_t>(curve_b->order - 1);
        BSupthe_deg(rc, curve_a, &degree);
    }
    // The sizes below must be read after the raise, which adds poles. The joined curve shares one
    // pole at the junction: 4 and 5 poles make 8.
    if (*rc != 0) return;
    *order = curve_a->order;
    *num_poles = curve_a->num_poles + curve_b->num_poles - 1;
    *rational = (curve_a->rational || curve_b->rational) ? 1 : 0;
}

void BSofrparcv(BScurve* curve, double t0, double t1, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSofrparcv");
    if (!curve || !curve->poles || !curve->knots || curve->num_poles < 1) {
        *rc = -1;
        return;
    }
    // BSreparmcv writes its result into curve, so it reads from this copy instead.
    ScratchRecord copy;
    int32_t rc2 = copy.make(curve->num_poles, curve->rational != 0, curve->num_knots);
    if (rc2 == 0) BScv_copy(&rc2, curve, copy.get());
    if (rc2 == 0) BSreparmcv(copy.get(), t0, t1, curve, &rc2);
    // Every failure of the three steps is reported as -1.
    if (rc2 != 0) *rc = -1;
}

void BSofcvjoin(const BScurve* curve_a, const BScurve* curve_b, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSofcvjoin");
    if (!curve_a || !curve_b || !out || curve_a->num_poles < 1 || curve_b->num_poles < 1 || !curve_a->poles ||
        !curve_b->poles || (curve_a->rational && !curve_a->weights) ||
        (curve_b->rational && !curve_b->weights)) {
        *rc = -2;
        return;
    }
    double ea[3], sb[3];
    cart_pole(curve_a, curve_a->num_poles - 1, ea);
    cart_pole(curve_b, 0, sb);
    // The distance is squared, so the factor 100 allows a gap of ten times the linear tolerance.
    if (distsq3(ea, sb) > 100.0 * BSparameters[BSTOLSQDIST]) {
        *rc = -1;
        return;
    }
    BS2cvsto1(rc, curve_a, curve_b, out);
}

} // extern "C"
