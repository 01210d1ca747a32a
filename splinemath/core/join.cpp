// The join of two curves end to start, and the join mapped onto [0, 1].
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"

using namespace splinemath::detail;

extern "C" {

// Appends cv2 to cv1 with the joint pole stored once, matches knots and weights there, then tests
// the result for closure and planarity. The curves must meet where cv1 ends, and out must bring
// arrays for n poles, n weights when rational, and k + n knots. A failure in the later tests
// leaves out partly filled.
void BScomb2cvs(const BScurve* cv1, const BScurve* cv2, BScurve* out, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScomb2cvs");
    if (cv1->order != cv2->order) {
        *rc = BSFAIL;
        return;
    }
    if (cv1->phy_closed || cv2->phy_closed) {
        *rc = BSDEGEN;
        return;
    }
    const int16_t k = cv1->order;
    const int32_t m1 = cv1->num_poles, m2 = cv2->num_poles;
    // Fewer poles than the order is no curve; the joints below would index
    // before the arrays.
    if (k < 1 || m1 < k || m2 < k) {
        *rc = BSINARG;
        return;
    }
    const int32_t n = m1 + m2 - 1;
    const BSboolean rational = cv1->rational || cv2->rational;
    out->order = k;
    out->num_poles = n;
    out->num_knots = k + n;
    out->rational = rational;

    double* t = out->knots;
    for (int32_t i = 0; i < k + m1 - 1; ++i)
        t[i] = cv1->knots[i];
    // The shift makes cv2 start at the parameter where cv1 ends. For two curves of order 4 on
    // 0,0,0,0,1,1,1,1 it is 1, and the result is 0,0,0,0,1,1,1,2,2,2,2, with order - 1 knots at
    // the joint.
    const double shift = cv1->knots[m1] - cv2->knots[k - 1];
    for (int32_t i = k; i < k + m2; ++i)
        t[k + m1 - 1 + (i - k)] = cv2->knots[i] + shift;

    // Poles of cv1 scaled by f1, then poles 1 .. m2 - 1 of cv2 scaled by f2,
    // so that the weights agree at the joint.
    double* P = out->poles;
    double* W = rational ? out->weights : nullptr;
    double f1 = 1.0, f2 = 1.0;
    // Poles are stored multiplied by their weights, so one common factor on both leaves the shape
    // alone. End weight 2 against start weight 3 gives f1 = 1.5, and cv1 then ends with weight 3.
    if (cv1->rational && cv2->rational)
        f1 = cv2->weights[0] / cv1->weights[m1 - 1];
    else if (cv1->rational)
        f2 = cv1->weights[m1 - 1];
    else if (cv2->rational)
        f1 = cv2->weights[0];
    for (int32_t i = 0; i < m1; ++i) {
        for (int c = 0; c < 3; ++c)
            P[3L * i + c] = cv1->poles[3L * i + c] * f1;
        if (W) W[i] = (cv1->rational ? cv1->weights[i] : 1.0) * f1;
    }
    for (int32_t i = 1; i < m2; ++i) {
        const long o = 3L * (m1 - 1 + i);
        for (int c = 0; c < 3; ++c)
            P[o + c] = cv2->poles[3L * i + c] * f2;
        if (W) W[m1 - 1 + i] = cv2->rational ? cv2->weights[i] : f2;
    }
    if (!rational) out->weights = nullptr;

    int16_t degen1 = 0, degen2 = 0;
    BStstcvdegn(cv1, &degen1, rc);
    if (*rc != 0) return;
    BStstcvdegn(cv2, &degen2, rc);
    if (*rc != 0) return;
    out->phy_closed = 0;
    if (!degen1 && !degen2) {
        double a[3], b[3];
        point_at(P, W, 0, a);
        point_at(P, W, n - 1, b);
        if (dist3(a, b) < BSparameters[BSTOLDIST]) {
            out->phy_closed = 1;
            const double wa = W ? W[0] : 1.0, wb = W ? W[n - 1] : 1.0;
            for (int c = 0; c < 3; ++c) {
                // Both ends move to their midpoint, each multiplied again by its own weight: 1.0
                // and 1.2 with weights 1 and 2 are stored as 1.1 and 2.2.
                const double mean = 0.5 * (a[c] + b[c]);
                P[c] = mean * wa;
                P[3L * (n - 1) + c] = mean * wb;
            }
        }
    }

    int32_t cls = 0;
    double normal[3];
    // Runs after the ends may have moved, so the class describes the final poles.
    BSptlnplan(n, rational, P, W, &cls, normal, rc);
    if (*rc != 0) return;
    out->planar = cls == 3;
    out->non_uniform = 1;
    out->periodic = 0;
    out->num_boundaries = 0;
    out->boundaries = nullptr;
}

BSboolean BS2cvsto1(int32_t* rc, const BScurve* cv1, const BScurve* cv2, BScurve* out) {
    *rc = 0;
    RcLog log(rc, "BS2cvsto1");
    BScomb2cvs(cv1, cv2, out, rc);
    if (*rc != 0) return FALSE;
    return BSnorkts(rc, &out->order, &out->num_poles, out->knots);
}

} // extern "C"
