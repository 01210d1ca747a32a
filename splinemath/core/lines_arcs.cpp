// Straight lines, point curves, circular arcs and full circles written into
// the caller's curve records.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_vector.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

// Fills BScurve records whose pole, knot and weight arrays the caller has already attached;
// nothing here allocates. Lines and points become clamped curves over [0, 1], and BSlngen adds the
// refusal of coincident ends to BSptlngen. Arcs and circles are chains of order-3 rational pieces
// of up to about 120 degrees, neighbours sharing an end pole. BSprepcarc depends on its order: the
// end point is pulled onto the circle, a frame gives the sweep, the sweep gives the poles, and the
// weights are measured from the plain poles before these are weighted.
constexpr double kTwoPi = 6.283185307179586;
// This and k240 lie about 2e-14 above two and four thirds of pi, so a sweep of 120 or 240 degrees
// that rounding lifts slightly does not gain a segment.
constexpr double k120 = 2.0943951023932175;
constexpr double k240 = 4.188790204786413;
constexpr double kDegrees = 57.29577951308232;
constexpr double kThird = 0.3333333333333333;
constexpr double kTwoThirds = 0.6666666666666666;

inline void copy3(double* out, const double* p) {
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
}

void clear_extras(BScurve* cv) {
    cv->periodic = 0;
    cv->phy_closed = 0;
    cv->num_boundaries = 0;
    cv->boundaries = nullptr;
}

// The curve of order k over [0, 1] with k zero and k unit knots.
void bezier_header(BScurve* cv, int16_t order, BSboolean rational) {
    cv->order = order;
    cv->num_poles = order;
    cv->num_knots = 2 * order;
    cv->rational = rational;
    cv->non_uniform = 0;
    cv->planar = 0;
    clear_extras(cv);
    // Order 4 gives the knots 0 0 0 0 1 1 1 1; the knot array must hold 2 * order values.
    for (int i = 0; i < order; ++i) {
        cv->knots[i] = 0.0;
        cv->knots[order + i] = 1.0;
    }
    if (rational) {
        for (int i = 0; i < order; ++i)
            cv->weights[i] = 1.0;
    } else {
        cv->weights = nullptr;
    }
}

// The header of an order-3 rational arc; false when an array is missing.
bool arc_header(BScurve* cv) {
    // These fields are written before the arrays are tested, so the record has changed even when
    // the result is false. The planar, closed and boundary fields are left to the callers.
    cv->order = 3;
    cv->periodic = 0;
    cv->non_uniform = 1;
    cv->rational = 1;
    return cv->poles && cv->knots && cv->weights;
}

// Point of the circle at angle t (radians) from X towards Y; the quarter
// turns are exact.
void circle_point(const double* c, double r, const double* X, const double* Y, double t, double* out) {
    const double deg = t * kDegrees;
    // The tolerance is in degrees. Without these cases cos and sin at a quarter turn leave a
    // residue near 1e-16 instead of zero.
    auto near = [deg](double q) { return std::fabs(deg - q) <= 1e-10; };
    double a, b;
    if (near(0.0) || near(360.0))
        a = r, b = 0.0;
    else if (near(90.0))
        a = 0.0, b = r;
    else if (near(180.0))
        a = -r, b = 0.0;
    else if (near(270.0))
        a = 0.0, b = -r;
    else
        a = r * std::cos(t), b = r * std::sin(t);
    for (int k = 0; k < 3; ++k)
        out[k] = c[k] + a * X[k] + b * Y[k];
}

} // namespace

extern "C" {

// Coincident points are no failure here: the curve is still built, and only code tells them apart,
// 17 for distinct and 18 for coincident.
BSboolean BSptlngen(int32_t* rc, const double* p0, const double* p1, BScurve* curve, int32_t* code) {
    *rc = BSNULL;
    RcLog log(rc, "BSptlngen");
    // rc already holds BSNULL, so this return and the one for missing arrays need no assignment.
    if (!p0 || !p1 || !curve) return FALSE;
    curve->order = 2;
    curve->num_poles = 2;
    curve->num_knots = 4;
    curve->periodic = 0;
    curve->non_uniform = 0;
    curve->rational = 0;
    curve->planar = 0;
    curve->phy_closed = 0;
    curve->num_boundaries = 0;
    curve->weights = nullptr;
    curve->boundaries = nullptr;
    if (!curve->poles || !curve->knots) return FALSE;
    const BSboolean distinct = BSdistnct2(rc, p0, p1);
    if (code) *code = distinct ? 17 : 18;
    double* t = curve->knots;
    t[0] = t[1] = 0.0;
    t[2] = t[3] = 1.0;
    copy3(curve->poles, p0);
    copy3(curve->poles + 3, p1);
    return TRUE;
}

BSboolean BSlngen(int32_t* rc, const double* p0, const double* p1, BScurve* curve, int32_t* code) {
    *rc = 0;
    RcLog log(rc, "BSlngen");
    int32_t local = 0;
    if (!BSptlngen(rc, p0, p1, curve, &local)) return FALSE;
    // The curve has already been filled in at this point; the caller's code stays untouched on
    // this path.
    if (local == 18) {
        *rc = BSDEGEN;
        return FALSE;
    }
    if (code) *code = local;
    return TRUE;
}

void BSlngenord(const double* p0, const double* p1, int16_t order, BSboolean rational, BScurve* curve,
                int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSlngenord");
    // Pole order - 1 would lie before the array.
    if (order < 1) {
        *rc = BSINVORDER;
        return;
    }
    bezier_header(curve, order, rational);
    double* P = curve->poles;
    copy3(P, p0);
    double d[3];
    sub3(d, p0, p1);
    const double len = len3(d);
    double u[3] = {d[0], d[1], d[2]};
    // Coincident points have no direction: every pole then sits at p0 (the
    // plain interpolation, which would otherwise be NaN through unit(d)).
    const bool has_direction = normalize3(u);
    for (int i = 1; i < order - 1; ++i) {
        double* q = P + 3 * i;
        if (has_direction) {
            // The poles are evenly spaced, which keeps the speed constant: order 4 over a length
            // of 6 puts them at distances 0, 2, 4 and 6.
            const double f = i * (len / (order - 1));
            for (int k = 0; k < 3; ++k)
                q[k] = p0[k] + f * u[k];
        } else {
            const double f = static_cast<double>(i) / (order - 1);
            for (int k = 0; k < 3; ++k)
                q[k] = p0[k] + f * d[k];
        }
    }
    // The last pole is copied, not computed, so the curve ends exactly on p1. With order 1 this is
    // pole 0 again, and p1 replaces p0.
    copy3(P + 3 * (order - 1), p1);
}

void BSptcvgen(const double* point, int16_t order, BSboolean rational, BScurve* curve, int32_t* rc) {
    *rc = 0;
    bezier_header(curve, order, rational);
    for (int i = 0; i < order; ++i)
        copy3(curve->poles + 3 * i, point);
}

BSboolean BSprepcarc(int32_t* rc, const double* start, const double* centre, const double* end,
                     const double* normal, BScurve* curve, double* unit_normal, int32_t* kind) {
    *rc = 0;
    RcLog log(rc, "BSprepcarc");
    // These tests keep the radii r and r2, both used as divisors below, away from zero.
    if (!BSdistnct2(rc, start, centre) || !BSdistnct2(rc, centre, end) || !BSdistnct2(rc, start, end)) {
        *rc = BSINARG;
        return FALSE;
    }
    double S[3], D[3];
    sub3(S, centre, start);
    sub3(D, centre, end);
    const double r = len3(S), r2 = len3(D);
    double E[3], T[3];
    // E is the end point moved along its own radius to the distance of start, so end only sets a
    // direction.
    for (int k = 0; k < 3; ++k)
        E[k] = centre[k] + (r / r2) * D[k];
    sub3(T, centre, E);
    // Distinct points can still share a direction: with the centre at 0, start (1,0,0) and end
    // (2,0,0) give E = start, which leaves no arc.
    if (!BSdistnct2(rc, start, E)) {
        *rc = BSINARG;
        return FALSE;
    }

    if (!arc_header(curve)) {
        *rc = BSNULL;
        return FALSE;
    }

    double N[3];
    copy3(N, normal);
    if (!BSnorvec(rc, N)) return FALSE;
    // unit_normal must not be null here, while BSprepcircp accepts null for it.
    copy3(unit_normal, N);

    double X[3], Y[3];
    for (int k = 0; k < 3; ++k)
        X[k] = S[k] / r;
    // Y is the direction of travel at start, so the arc runs counter-clockwise about the normal,
    // and reversing the normal selects the complementary arc.
    BScrossp(rc, N, X, Y);
    if (!BSnorvec(rc, Y)) return FALSE;

    // From both the cosine and the sine: acos alone loses half the digits
    // near 0 and 180 degrees, and the last segment of a half circle, which
    // ends at the exact end point, then leaves the circle by about 1e-8 of
    // its radius.
    const double cs = dot3(S, T), sn = r * dot3(Y, T);
    // cs and sn both carry the factor r squared, which atan2 cancels. With E a quarter turn behind
    // start, a is 90 degrees, sn is negative and the sweep becomes 270 degrees in three segments.
    const double a = std::atan2(std::fabs(sn), cs);
    const double sweep = sn >= 0.0 ? a : kTwoPi - a;
    const int segments = sweep <= k120 ? 1 : (sweep <= k240 ? 2 : 3);
    const int np = 2 * segments + 1;
    double* P = curve->poles;

    if (segments == 1) {
        double te[3];
        cross3(T, N, te);
        if (!BSnorvec(rc, te)) return FALSE;
        int16_t parallel = 0;
        double dist = 0.0, c0[3], c1[3];
        // The middle pole is where the tangents at start and E meet. The two returned points are
        // averaged below, since rounding can keep the lines from meeting exactly.
        BSlldist(rc, start, E, Y, te, &parallel, &dist, c0, c1);
        if (*rc != 0) return FALSE;
        if (parallel) {
            *rc = BSINARG;
            return FALSE;
        }
        copy3(P, start);
        for (int k = 0; k < 3; ++k)
            P[3 + k] = 0.5 * (c0[k] + c1[k]);
        copy3(P + 6, E);
    } else {
        // Points on the circle take every second pole, hence the stride of 6 doubles; the gaps are
        // filled afterwards from their neighbours.
        for (int s = 0; s <= segments; ++s)
            circle_point(centre, r, X, Y, (static_cast<double>(s) / segments) * sweep, P + 6 * s);
        // With h half a segment's angle, the chord's midpoint lies at r cos h and the tangents
        // meet at r / cos h, so the factor is 1 / cos² h. A half circle has h = 45 degrees and a
        // factor of 2.
        const double ch = std::cos(sweep / (2.0 * segments));
        const double f = 1.0 / (ch * ch);
        for (int s = 0; s < segments; ++s) {
            double* q = P + 6 * s + 3;
            for (int k = 0; k < 3; ++k) {
                const double m = 0.5 * (q[k - 3] + q[k + 3]);
                q[k] = centre[k] + (m - centre[k]) * f;
            }
        }
    }

    // The first segment is enough, because all segments have the same angle and so the same middle
    // weight.
    double m[3];
    for (int k = 0; k < 3; ++k)
        m[k] = 0.5 * (P[k] + P[6 + k]);
    const double sag = r - dist3(m, centre);
    const double d = dist3(P + 3, m);
    if (d <= 2.220446049250313e-14) {
        *rc = BSDIVZERO;
        return FALSE;
    }
    // This yields the cosine of the half angle. For 120 degrees and r = 1 the sag is 0.5 and d is
    // 1.5, so w is 1/3 and wmid is 0.5.
    const double w = sag / d;
    const double wmid = w / (1.0 - w);
    for (int i = 0; i < np; ++i)
        curve->weights[i] = i % 2 ? wmid : 1.0;

    double* t = curve->knots;
    t[0] = t[1] = t[2] = 0.0;
    int nk = 3;
    // Each inner knot is doubled, so the curve passes through the pole shared by two segments. The
    // knot counts are 6, 8 and 10 for 3, 5 and 7 poles.
    if (segments == 2) {
        t[nk++] = 0.5, t[nk++] = 0.5;
    } else if (segments == 3) {
        t[nk++] = kThird, t[nk++] = kThird;
        t[nk++] = kTwoThirds, t[nk++] = kTwoThirds;
    }
    t[nk++] = 1.0, t[nk++] = 1.0, t[nk++] = 1.0;
    curve->num_poles = np;
    curve->num_knots = nk;

    clear_extras(curve);
    curve->planar = 1;
    if (kind) *kind = 9;
    const int32_t n = np;
    BSwght_p(rc, P, curve->weights, &n, P);
    // The end poles have weight 1, so plain coordinates are right here; copying them removes the
    // rounding left by circle_point.
    copy3(P, start);
    copy3(P + 3 * (np - 1), E);
    return TRUE;
}

BSboolean BSprepcircp(int32_t* rc, const double* centre, const double* point, const double* normal,
                      BScurve* curve, double* unit_normal, int32_t* kind) {
    *rc = 0;
    RcLog log(rc, "BSprepcircp");
    if (!centre || !point || !normal || !curve) {
        *rc = BSNULL;
        return FALSE;
    }
    double X[3];
    sub3(X, centre, point);
    const double r = len3(X), ln = len3(normal);
    const double dtol = BSparameters[BSTOLDIST];
    // Written as negated comparisons so that a NaN length is refused too.
    if (!(r > dtol) || !(ln > dtol)) {
        *rc = BSINARG;
        return FALSE;
    }
    // The sizes are fixed, and they are in the record even if a missing array then ends the call.
    curve->num_poles = 7;
    curve->num_knots = 10;
    if (!arc_header(curve)) {
        *rc = BSNULL;
        return FALSE;
    }
    double N[3] = {normal[0] / ln, normal[1] / ln, normal[2] / ln};
    for (int k = 0; k < 3; ++k)
        X[k] /= r;
    // Normalised, so that a point off the plane perpendicular to the normal
    // still gives a true circle (in the plane of X and Y) instead of an
    // ellipse.
    double Y[3];
    cross3(N, X, Y);
    if (!BSnorvec(rc, Y)) return FALSE;
    if (unit_normal) copy3(unit_normal, N);

    const double h = r * (std::sqrt(3.0) / 2.0);
    double* P = curve->poles;
    // Poles are stored already multiplied by their weights. With r = 2, pole 1 lies at 4 along the
    // 60 degree direction, (2, 3.46) in X and Y, and is stored as (1, 1.73) with weight 0.5.
    for (int k = 0; k < 3; ++k) {
        const double c = centre[k], B = r * X[k], A = h * Y[k];
        P[k] = c + B;
        P[3 + k] = 0.5 * (c + B + 2.0 * A);
        P[6 + k] = c - B / 2.0 + A;
        P[9 + k] = 0.5 * (c - 2.0 * B);
        P[12 + k] = c - B / 2.0 - A;
        P[15 + k] = 0.5 * (c + B - 2.0 * A);
        // Copying the first pole closes the circle without any rounding gap.
        P[18 + k] = P[k];
    }
    static const double knots[10] = {0.0, 0.0, 0.0, kThird, kThird, kTwoThirds, kTwoThirds, 1.0, 1.0, 1.0};
    for (int i = 0; i < 10; ++i)
        curve->knots[i] = knots[i];
    for (int i = 0; i < 7; ++i)
        curve->weights[i] = i % 2 ? 0.5 : 1.0;
    curve->planar = 1;
    curve->phy_closed = 1;
    curve->num_boundaries = 0;
    curve->boundaries = nullptr;
    if (kind) *kind = 9;
    return TRUE;
}

} // extern "C"
