// Elliptic arcs and full ellipses from a centre, two axis points and angles
// or limiting points, and polar and parametric angles of an ellipse.
#include "splinemath/bs_conicext.h"

#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_endweights.h"
#include "splinemath/bs_frames_compat.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_split.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
constexpr double kHalfPi = 0.5 * kPi;
// Angular tolerance in radians for snapping to quarter and full turns. It also serves for cosines
// in point_angle.
constexpr double kExact = 1e-10;

// The angle brought into [0, 2 pi), or [0, 2 pi] when the full turn is kept.
double reduce(double t, bool keep_full) {
    // Without this exception an end angle of a full turn would become 0 and coincide with the
    // start.
    if (keep_full && std::fabs(t - kTwoPi) < kExact) return kTwoPi;
    t = std::fmod(t, kTwoPi);
    // fmod keeps the sign of its argument, so -pi/2 becomes 3 pi/2 here. A tiny negative angle can
    // round up to 2 pi itself, which the next test brings back below the limit.
    if (t < 0.0) t += kTwoPi;
    if (t >= kTwoPi) t -= kTwoPi;
    return t;
}

// Angle of the direction of p from centre, measured from da towards db.
bool point_angle(int32_t* rc, const double* centre, const double* p, const double* da, const double* db,
                 double* theta) {
    double v[3];
    sub3(v, centre, p);
    // A point at the centre has no direction, so the failure of the normalisation is passed on.
    if (!norvec(rc, v)) return false;
    const double ca = dot3(v, da), cb = dot3(v, db);
    double t = 0.0;
    // First the acute angle to the da axis, then the quadrant from the two signs. For ca = -0.5
    // and cb = 0.866 the acute angle is 60 degrees and the result 180 - 60 = 120.
    if (std::fabs(ca) < kExact)
        t = kHalfPi;
    else if (std::fabs(std::fabs(ca) - 1.0) < kExact)
        t = 0.0;
    else
        t = std::acos(std::fabs(ca));
    if (ca >= 0.0 && cb < 0.0)
        t = kTwoPi - t;
    else if (ca < 0.0 && cb >= 0.0)
        t = kPi - t;
    else if (ca < 0.0 && cb < 0.0)
        t = kPi + t;
    *theta = t;
    return true;
}

// The point of the circle of radius a at angle t, exact at the quarter turns.
void circle_point(double a, double t, double* p) {
    double c = std::cos(t), s = std::sin(t);
    // The library cosine of pi/2 is about 6e-17, not 0. The table removes such residues, and its
    // fifth row lets a full turn land exactly on the start.
    for (int q = 0; q <= 4; ++q)
        if (std::fabs(t - q * kHalfPi) < kExact) {
            static const double cs[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
            c = cs[q][0];
            s = cs[q][1];
        }
    p[0] = a * c;
    p[1] = a * s;
    p[2] = 0.0;
}

} // namespace

extern "C" {

void BSphyparang(double a, double b, double angle, int32_t dir, double* out, int32_t* rc) {
    *rc = 0;
    // With dir set, a polar angle becomes the parametric one through tan(t) = a/b * tan(angle);
    // otherwise the ratio is inverted. For a = 2, b = 1, polar 45 degrees gives parametric
    // atan(2), about 63.4 degrees.
    const double r = dir ? a / b : b / a;
    // Reduced first: the quarter-turn test and the quadrants below read
    // angles in [0, 2 pi) only.
    const double t = reduce(angle, false);
    const double q = t * 2.0 / kPi;
    // Quarter turns are the same in both measures, and the tangent has its poles at two of them,
    // so they are returned without computing.
    if ((q - std::trunc(q)) * kHalfPi < kExact) {
        *out = t;
        return;
    }
    // The tangent is taken of the acute angle to the nearest part of the a axis, so atan stays in
    // its principal range and the quadrant is put back by hand.
    double x = 0.0;
    if (t < kHalfPi)
        x = std::atan(r * std::tan(t));
    else if (t < kPi)
        x = kPi - std::atan(r * std::tan(kPi - t));
    else if (t < 1.5 * kPi)
        x = kPi + std::atan(r * std::tan(t - kPi));
    else
        x = kTwoPi - std::atan(r * std::tan(kTwoPi - t));
    if (x > kTwoPi) x -= kTwoPi;
    *out = x;
}

// The caller supplies the arrays of curve. A full ellipse fills 7 poles, 7 weights and 10 knots.
void BSelarptang(const double* centre, const double* pa, const double* pb, double angle, double sweep,
                 int16_t parametric, const double* da, const double* db, const double* normal,
                 const double* startpt, const double* endpt, int16_t* circle, BScurve* curve, int32_t* rc) {
    (void)normal;
    *rc = 0;
    RcLog log(rc, "BSelarptang");
    if (!centre || !pa || !pb || !circle || !curve || !curve->poles || !curve->knots || !curve->weights) {
        *rc = BSNULL;
        return;
    }
    const double dtol = BSparameters[BSTOLDIST];
    double A[3], B[3];
    sub3(A, centre, pa);
    sub3(B, centre, pb);
    const double a = len3(A), b = len3(B);
    // Written as negated comparisons so that a length that is not a number is rejected as well.
    if (!(a >= dtol) || !(b >= dtol)) {
        *rc = BSINARG;
        return;
    }
    double ua[3], ub[3];
    for (int k = 0; k < 3; ++k) {
        ua[k] = da ? da[k] : A[k] / a;
        ub[k] = db ? db[k] : B[k] / b;
    }
    // For a very short half axis the frame is built from a point one unit out along the axis,
    // since points nearly on the centre would give a poor direction. The radii a and b are
    // unaffected.
    double X[3], Y[3];
    for (int k = 0; k < 3; ++k) {
        X[k] = a < 10.0 * dtol ? pa[k] + ua[k] : pa[k];
        Y[k] = b < 10.0 * dtol ? pb[k] + ub[k] : pb[k];
    }
    *circle = std::fabs(a - b) < dtol ? 1 : 0;
    if (!(std::fabs(dot3(ua, ub)) < BSparameters[BSTOLANGLE])) {
        *rc = BSINARG;
        return;
    }
    double M[9];
    const int16_t right = 1;
    if (!BSlocalcord(rc, centre, X, Y, &right, M)) return;

    double theta0 = angle, theta1 = angle + sweep;
    bool polar = parametric == 0;
    // A start point is measured as a polar angle, so it overrides the parametric flag.
    if (startpt) {
        polar = true;
        if (!point_angle(rc, centre, startpt, ua, ub, &theta0)) return;
    }
    if (endpt && !point_angle(rc, centre, endpt, ua, ub, &theta1)) return;
    theta0 = reduce(theta0, false);
    theta1 = reduce(theta1, true);
    if (polar) {
        BSphyparang(a, b, theta0, 1, &theta0, rc);
        BSphyparang(a, b, theta1, 1, &theta1, rc);
    }
    // The polar conversion reduces a full turn to 0, so an end angle of 2 pi has to be restored
    // here. The start goes the other way, to 0.
    if (std::fabs(theta1) < kExact) theta1 = kTwoPi;
    if (std::fabs(theta0 - kTwoPi) < kExact) theta0 = 0.0;
    double delta = theta1 - theta0;
    // An arc may run through angle zero: from 300 to 60 degrees the difference is -240, which
    // becomes 120.
    if (delta < 0.0) delta += kTwoPi;

    const double scale = 1.0;
    // The full turn is read from sweep because delta cannot show it: angle 30 with sweep 360
    // reduces both ends to 30 degrees and gives delta 0.
    if (std::fabs(sweep - kTwoPi) < kExact) {
        // The unit circle of three 120-degree segments, stored weighted.
        static const double h = 0.8660254037844386;
        // Coordinates already contain the weight. The entry (0.5, h) with weight 0.5 stands for
        // the point (1, 1.732), the corner where the tangents at 0 and 120 degrees meet.
        static const double tpl[7][2] = {{1, 0}, {0.5, h}, {-0.5, h}, {-1, 0}, {-0.5, -h}, {0.5, -h}, {1, 0}};
        static const double knots[10] = {0, 0, 0, 1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0, 1, 1, 1};
        const bool turn = theta0 >= kExact;
        const double c = std::cos(theta0), s = std::sin(theta0);
        for (int i = 0; i < 7; ++i) {
            double x = tpl[i][0], y = tpl[i][1];
            // The turn comes before the scaling by a and b, so it shifts the parametric angle and
            // the start lies on the ellipse.
            if (turn) {
                const double xr = c * x - s * y;
                y = s * x + c * y;
                x = xr;
            }
            curve->poles[3 * i] = a * x;
            curve->poles[3 * i + 1] = b * y;
            curve->poles[3 * i + 2] = 0.0;
            curve->weights[i] = i % 2 ? 0.5 : 1.0;
        }
        for (int i = 0; i < 10; ++i)
            curve->knots[i] = knots[i];
        curve->order = 3;
        curve->num_poles = 7;
        curve->num_knots = 10;
        curve->periodic = 0;
        curve->non_uniform = 1;
        curve->rational = 1;
        curve->planar = 1;
        curve->phy_closed = 1;
        curve->num_boundaries = 0;
        curve->boundaries = nullptr;
        BScvntoo(rc, centre, M, &scale, curve, curve);
        return;
    }

    if (delta >= 0.25 * kPi) {
        double start[3], end[3], unit[3];
        static const double origin[3] = {0, 0, 0}, up[3] = {0, 0, 1};
        // Both branches below make an arc of the circle of radius a. It becomes an ellipse only by
        // the scaling in y near the end.
        circle_point(a, theta0, start);
        circle_point(a, theta1, end);
        if (!BSprepcarc(rc, start, origin, end, up, curve, unit, nullptr)) return;
    } else {
        // A quarter circle from theta0, cut at the parameter of delta.
        const double c = std::cos(theta0), s = std::sin(theta0), w = 1.0 / std::sqrt(2.0);
        // The middle pole is the tangent corner (a(c - s), a(c + s)) multiplied by its weight, the
        // cosine of 45 degrees.
        double qp[9] = {a * c, a * s, 0, w * (a * c - a * s), w * (a * c + a * s), 0, -a * s, a * c, 0};
        double qw[3] = {1.0, w, 1.0}, qk[6] = {0, 0, 0, 1, 1, 1};
        BScurve quarter{};
        quarter.order = 3;
        quarter.num_poles = 3;
        quarter.num_knots = 6;
        quarter.non_uniform = 1;
        quarter.rational = 1;
        quarter.poles = qp;
        quarter.weights = qw;
        quarter.knots = qk;
        double u = 0.0;
        // A rational quarter circle is not parametrised by angle, so the cut parameter has to be
        // computed rather than taken as delta / (pi/2).
        BSangarctou(kHalfPi, delta, &u, rc);
        if (*rc != 0) return;
        double ktol = 0.0;
        BScvkttol2(3, qk, 3, qp, qw, &ktol, rc);
        if (*rc != 0) return;
        // An arc shorter than the knot tolerance has no part to cut.
        if (!(u >= ktol)) {
            *rc = BSINARG;
            return;
        }
        const double zero = 0.0;
        const BSboolean planar = 0;
        if (!BSactivsplt(rc, &quarter, &zero, &u, curve, &planar)) {
            if (*rc == 0) *rc = BSINARG;
            return;
        }
        // The cut piece ran over [0, u]. Giving it the range [0, 1] is a linear change of
        // parameter and leaves the shape alone.
        static const double knots[6] = {0, 0, 0, 1, 1, 1};
        for (int i = 0; i < 6; ++i)
            curve->knots[i] = knots[i];
        curve->planar = 1;
    }
    // Only y is scaled, while the weights stay, which is a valid affine map of weighted poles. It
    // must precede the move into space, where the axes no longer match the coordinates.
    for (int32_t i = 0; i < curve->num_poles; ++i)
        curve->poles[3 * i + 1] *= b / a;
    if (!BScvntoo(rc, centre, M, &scale, curve, curve)) return;
    BSchgcvewts(curve, curve, rc);
}

} // extern "C"
