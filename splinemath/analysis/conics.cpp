// Circles through three points, conics of rational quadratic segments, arc
// and line tests of curves, and angles and parameters on circular arcs.
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_conics.h"
#include "splinemath/bs_curvature.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_eigen.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_lines_arcs.h"
#include "splinemath/bs_pointsets.h"
#include "splinemath/bs_roots.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_vector.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Ten times the double machine epsilon, used as an absolute tolerance on angles in radians and on
// cosines, so it assumes values of moderate size.
constexpr double kEps = 2.220446049250313e-15;
// Absolute cutoff for the weight product, the middle weight, k - 1 and H in BScncprop. Only the
// circle test there scales it, by a ratio of lengths.
constexpr double kConic = 3e-10;
constexpr double kTwoPi = 6.283185307179586476925286766559;
constexpr double kPi = 3.1415926535897932384626433832795;

void copy3(double* out, const double* in) {
    out[0] = in[0], out[1] = in[1], out[2] = in[2];
}
// out = p + s v
void along(double* out, const double* p, double s, const double* v) {
    for (int c = 0; c < 3; ++c)
        out[c] = p[c] + s * v[c];
}

} // namespace

extern "C" {

// Solves for the point equally far from p0, p1 and p2 in the basis of the two legs that leave p1.
// On failure it returns FALSE with rc set, and centre and radius are not written.
BSboolean BScircprop(int32_t* rc, const double* p0, const double* p1, const double* p2, double* centre,
                     double* radius, double* normal) {
    *rc = 0;
    RcLog log(rc, "BScircprop");
    double pts[9];
    copy3(pts, p0), copy3(pts + 3, p1), copy3(pts + 6, p2);
    int32_t cls = 0;
    BSptlnplan(3, FALSE, pts, nullptr, &cls, normal, rc);
    if (*rc != 0) return FALSE;
    // Coincident or collinear points have no circle, and D below would be zero for them.
    if (cls == 1 || cls == 2) {
        *rc = BSINARG;
        return FALSE;
    }
    double A[3], B[3];
    sub3(A, p1, p0);
    // A and B run from p1 to its neighbours. For p0 = (1,0), p1 = (0,0), p2 = (0,1), AA = BB = 1
    // and AB = 0, so D = 2, sa = sb = 0.5 and the centre is (0.5, 0.5).
    sub3(B, p1, p2);
    const double AA = dot3(A, A), BB = dot3(B, B), AB = dot3(A, B);
    const double D = 2.0 * (AA * BB - AB * AB);
    const double sa = BB * (AA - AB) / D, sb = AA * (BB - AB) / D;
    for (int c = 0; c < 3; ++c)
        centre[c] = p1[c] + A[c] * sa + B[c] * sb;
    *radius = dist3(centre, p0);
    // Replaces the normal from the plane fit, so that the sense p0, p1, p2 runs counterclockwise
    // about it.
    cross3(B, A, normal);
    normalize3(normal);
    return TRUE;
}

// Classifies the conic through one rational quadratic segment and derives its measures from the
// legs at P1. The points are Euclidean, not multiplied by their weights, and normal is a unit
// normal of their plane. The outputs written depend on the type: 6 (parabola) sets vertex1 and
// focus1, 9 (circle) sets centre and a, 8 (ellipse) sets them all, 7 (hyperbola) sets centre, a,
// vertex1, focus1, minor1 and minor2.
BSboolean BScncprop(int32_t* rc, const double* normal, const double* P0, const double* P1, const double* P2,
                    const double* w0, const double* w1, const double* w2, int32_t* type, double* centre, double* a,
                    double* b, double* focus1, double* focus2, double* vertex1, double* vertex2, double* minor1,
                    double* minor2) {
    *rc = 0;
    RcLog log(rc, "BScncprop");
    const BSboolean collinear = BScollin(rc, P0, P1, P2);
    if (*rc != 0) return FALSE;
    if (collinear) {
        *rc = -7;
        return FALSE;
    }
    // End weights of opposite sign, or a zero one, are refused. After this test k is positive.
    if (*w0 * *w2 <= kConic) {
        *rc = BSINARG;
        return FALSE;
    }
    // k divides by the square of the middle weight, so a vanishing one has to stop here.
    if (std::fabs(*w1) <= kConic) {
        *rc = BSDEGEN;
        return FALSE;
    }
    double A[3], B[3];
    sub3(A, P1, P0);
    sub3(B, P1, P2);
    const double AA = dot3(A, A), AB = dot3(A, B), BB = dot3(B, B);
    const double S = AA + 2.0 * AB + BB, T = AA - 2.0 * AB + BB;
    // This ratio does not change when the curve is reparametrised, and it alone decides the type:
    // 1 is a parabola, above 1 an ellipse or circle, below 1 a hyperbola. The sign of w1 drops
    // out, since both signs describe arcs of the same conic.
    const double k = *w0 * *w2 / (*w1 * *w1);
    if (std::fabs(k - 1.0) < kConic) {
        *type = 6;
        // s0 + s1 = 1, and s1 is the parameter at which the tangent is perpendicular to the axis
        // direction A + B. For P0 = (-1,1), P1 = (0,-1), P2 = (1,1), AA = BB = 5, AB = 3 and S =
        // 16, so both are 0.5, the vertex is (0,0) and the focus (0,0.25), as for y = x².
        const double s0 = (BB + AB) / S, s1 = (AA + AB) / S;
        for (int c = 0; c < 3; ++c) {
            vertex1[c] = P1[c] + A[c] * s0 * s0 + B[c] * s1 * s1;
            focus1[c] = P1[c] + A[c] * BB / S + B[c] * AA / S;
        }
        return TRUE;
    }
    const bool ellipse = k - 1.0 > kConic;
    double C[3];
    for (int c = 0; c < 3; ++c)
        C[c] = P1[c] + (A[c] + B[c]) * k / (2.0 * (k - 1.0));
    // G is the squared area spanned by the legs. H is half the sum of the two eigenvalues and G *
    // (k - 1) their product; F divided by an eigenvalue gives a squared semi-axis.
    const double G = AA * BB - AB * AB, H = 0.25 * k * T + AB, F = G * k / (2.0 * (k - 1.0));
    // q is the squared half difference of the eigenvalues relative to H². It vanishes when both
    // axes are equal: a quarter circle with unit legs and k = 2 has G = 1, T = 2, AB = 0 and H =
    // 1, hence q = 0.
    const double q = 1.0 - G * (k - 1.0) / (H * H);
    const double d0 = dist3(P0, C);
    // Near a circle the axis directions are undetermined, so the centre comes instead from the
    // lines through P0 and P2 perpendicular to the end tangents. Averaging the closest points and
    // the two distances evens out rounding.
    if (q < kConic * d0 / std::sqrt(AA)) {
        double An[3], Bn[3], E0[3], E2[3];
        copy3(An, A), copy3(Bn, B);
        if (!norvec(rc, An) || !norvec(rc, Bn)) return FALSE;
        cross3(An, normal, E0);
        cross3(Bn, normal, E2);
        if (!norvec(rc, E0) || !norvec(rc, E2)) return FALSE;
        int16_t parallel = 0;
        double dist = 0.0, c0[3], c2[3];
        BSlldist(rc, P0, P2, E0, E2, &parallel, &dist, c0, c2);
        if (*rc != 0) return FALSE;
        *type = 9;
        for (int c = 0; c < 3; ++c)
            centre[c] = 0.5 * (c0[c] + c2[c]);
        *a = 0.5 * (dist3(centre, P0) + dist3(centre, P2));
        return TRUE;
    }
    // Eigenvalues of the quadratic form, without cancellation.
    const double g = G * (k - 1.0);
    const double t = std::sqrt(std::fabs(H * H - g));
    double l1, l2;
    // The root whose terms add up is computed first and the other follows from the product g. With
    // H = 1 and g = 1e-20, H - t would round to 0, while g / l2 keeps 5e-21. For an ellipse l1 is
    // the smaller root and so gives the major axis; for a hyperbola it is the negative one, which
    // gives the axis through the vertices.
    if (H > kConic) {
        l2 = H + t;
        l1 = g / l2;
    } else {
        l1 = H - t;
        l2 = g / l1;
    }
    const double ra = std::sqrt(std::fabs(F / l1));
    double e0 = 0.0, e1 = 0.0, U[3];
    // e0 and e1 are the components of the axis direction along A and B, not Cartesian coordinates,
    // so U has to be put together from the legs.
    BSeigcon(rc, AA, AB, BB, 0.25 * k, G, l1, &e0, &e1);
    if (*rc != 0) return FALSE;
    for (int c = 0; c < 3; ++c)
        U[c] = e0 * A[c] + e1 * B[c];
    if (ellipse) {
        const double rb = std::sqrt(std::fabs(F / l2));
        double V[3];
        BSeigcon(rc, AA, AB, BB, 0.25 * k, G, l2, &e0, &e1);
        if (*rc != 0) return FALSE;
        for (int c = 0; c < 3; ++c)
            V[c] = e0 * A[c] + e1 * B[c];
        const double cf = std::sqrt(std::fabs(ra * ra - rb * rb));
        *type = 8;
        copy3(centre, C);
        *a = ra;
        *b = rb;
        along(vertex1, C, ra, U), along(vertex2, C, -ra, U);
        along(minor1, C, rb, V), along(minor2, C, -rb, V);
        along(focus1, C, cf, U), along(focus2, C, -cf, U);
        return TRUE;
    }
    double W[3];
    // The eigenvector has an arbitrary sign. Turning it towards P2 puts vertex1 and focus1 on the
    // branch that carries the segment.
    sub3(W, C, P2);
    if (dot3(W, U) < 0.0)
        for (double& x : U)
            x = -x;
    double v1[3];
    along(v1, C, ra, U);
    // The slope of the asymptotes is found from a point of the curve away from the vertex. If P2
    // is the vertex, p would be zero and the division below would fail, so P0 takes over.
    const double* Q = distsq3(v1, P2) <= BSparameters[BSTOLSQDIST] ? P0 : P2;
    sub3(W, v1, Q);
    const double p = std::fabs(dot3(U, W));
    // r is b² / a², from the axial distance p and the offset across the axis. With a = 3 and the
    // point (5, 16/3), p = 2 and r = (256/9) / (2 * 8) = 16/9, which gives rb = 4 and cf = 5.
    const double r = (dot3(W, W) - p * p) / (p * (p + 2.0 * ra));
    const double rb = ra * std::sqrt(std::fabs(r)), cf = ra * std::sqrt(1.0 + r);
    double V[3];
    cross3(normal, U, V);
    *type = 7;
    copy3(centre, C);
    *a = ra;
    copy3(vertex1, v1);
    along(focus1, C, cf, U);
    // Unlike those of the ellipse, these two points lie beside the vertex, not beside the centre.
    along(minor1, v1, rb, V), along(minor2, v1, -rb, V);
    return TRUE;
}

// Looks for a centre equally far from both end points on the perpendiculars to the end legs. The
// poles come multiplied by their weights, which must not be zero. kind is 0 when such a centre
// exists, 1 when the three points coincide and 2 otherwise; normal is written only for kind 0.
void BSt3polcarc(const double* P0, const double* P1, const double* P2, double w0, double w1, double w2,
                 double* centre, double* normal, int16_t* kind, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSt3polcarc");
    double Q0[3], Q1[3], Q2[3];
    for (int c = 0; c < 3; ++c)
        Q0[c] = P0[c] / w0, Q1[c] = P1[c] / w1, Q2[c] = P2[c] / w2;
    *kind = 2;
    double pts[9], ws[3] = {w0, w1, w2}, nrm[3];
    copy3(pts, P0), copy3(pts + 3, P1), copy3(pts + 6, P2);
    int32_t cls = 0;
    BSptlnplan(3, TRUE, pts, ws, &cls, nrm, rc);
    if (*rc != 0) return;
    if (cls == 1) {
        *kind = 1;
        // For coincident points the mean stands in for the centre, and no normal can be given.
        for (int c = 0; c < 3; ++c)
            centre[c] = (Q0[c] + Q1[c] + Q2[c]) / 3.0;
        return;
    }
    if (cls == 2) return;
    double L0[3], L2[3], E0[3], E2[3];
    sub3(L0, Q0, Q1);
    sub3(L2, Q2, Q1);
    cross3(nrm, L0, E0);
    cross3(nrm, L2, E2);
    if (!norvec(rc, E0) || !norvec(rc, E2)) return;
    int16_t parallel = 0;
    double dist = 0.0, c0[3], c2[3];
    BSlldist(rc, Q0, Q2, E0, E2, &parallel, &dist, c0, c2);
    if (*rc != 0) return;
    // Perpendiculars that pass each other at a distance have no common centre, so kind stays 2.
    if (dist >= BSparameters[BSTOLDIST]) return;
    for (int c = 0; c < 3; ++c)
        centre[c] = 0.5 * (c0[c] + c2[c]);
    if (std::fabs(dist3(centre, Q0) - dist3(centre, Q2)) < BSparameters[BSTOLDIST]) {
        *kind = 0;
        copy3(normal, nrm);
    }
}

// Tests a curve against one circle by comparing sampled centres and radii with their means. kind
// is 0 for no arc, 1 for an open arc and 2 for a full circle, and arc is then rebuilt in storage
// that the caller supplies. Until all tests pass, centre and radius stay zero, since the work is
// done in C and R.
void BStstcvarct(BScurve* curve, double tol, int16_t* kind, double* centre, double* radius, BScurve* arc,
                 int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStstcvarct");
    *kind = 0;
    centre[0] = centre[1] = centre[2] = 0.0;
    *radius = 0.0;
    // Polynomial curves and polylines cannot trace a circular arc exactly, so they end as kind 0
    // without an error.
    if (!curve->rational || curve->order == 2) return;
    const int32_t n = curve->num_poles;
    WorkArray<double, 100> nodes(static_cast<size_t>(n)), radii(static_cast<size_t>(n));
    WorkArray<double, 300> centres(3 * static_cast<size_t>(n));
    if (!nodes.ok() || !radii.ok() || !centres.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t nn = 0;
    BSnodevals(curve->order, curve->num_knots, curve->knots, 0, &nn, nodes.data(), rc);
    if (*rc != 0) return;
    double C[3] = {0, 0, 0}, R = 0.0, start[3], end[3], D0[3], D1[3];
    int32_t nr = 0;
    if (n == 3) {
        double Q[9];
        for (int i = 0; i < 3; ++i)
            point_at(curve->poles, curve->weights, i, Q + 3 * i);
        double d0[3], d1[3], N[3], E0[3], E1[3];
        sub3(d0, Q, Q + 3);
        sub3(d1, Q + 3, Q + 6);
        // A three-pole arc is symmetric, so its legs must be equally long. This also holds for
        // other conics, which the radius at the middle parameter rules out later.
        if (std::fabs(len3(d0) - len3(d1)) > BSparameters[BSTOLDIST]) return;
        if (!normalize3(d0) || !normalize3(d1)) return;
        cross3(d1, d0, N);
        if (!normalize3(N)) return;
        cross3(d0, N, E0);
        cross3(d1, N, E1);
        if (!normalize3(E0) || !normalize3(E1)) return;
        int16_t parallel = 0;
        double dist = 0.0, c0[3], c2[3];
        BSlldist(rc, Q, Q + 6, E0, E1, &parallel, &dist, c0, c2);
        if (*rc != 0) return;
        if (parallel || dist > tol) return;
        for (int c = 0; c < 3; ++c)
            C[c] = 0.5 * (c0[c] + c2[c]);
        radii[0] = dist3(C, Q);
        radii[2] = dist3(C, Q + 6);
        R = 0.5 * (radii[0] + radii[2]);
        double mid[3];
        // Only this sample brings in the weights. For the poles (1,0), (1,1), (0,1) with equal
        // weights the middle is (0.75, 0.75), at distance 1.06 from the centre instead of 1; a
        // middle weight of 0.7071 gives 1.
        BScveval(curve, 0.5 * (curve->knots[curve->order - 1] + curve->knots[n]), 0, mid, rc);
        if (*rc != 0) return;
        radii[1] = dist3(C, mid);
        nr = 3;
        copy3(start, Q);
        copy3(end, Q + 6);
        sub3(D0, C, start);
        sub3(D1, C, end);
    } else {
        const double tol2 = tol * tol;
        for (int32_t i = 0; i < nn; ++i) {
            BSboolean two = FALSE;
            double k1, k2, r1, r2, c1[3], c2[3];
            if (!BSrdcencrcv(rc, curve, &nodes[i], &two, &k1, &k2, &r1, &r2, c1, c2)) {
                // A node without a usable centre of curvature means the curve is no arc, which is
                // an answer and not an error. Other codes are left for the caller.
                if (*rc == BSDEGEN) *rc = 0;
                return;
            }
            // Where the curvature is reported for both sides of a node, the two sides must agree,
            // or different arcs joined there would pass.
            if (two && (std::fabs(r1 - r2) > tol || distsq3(c1, c2) > tol2)) return;
            radii[i] = r1;
            copy3(centres.data() + 3 * i, c1);
            R += r1;
            for (int c = 0; c < 3; ++c)
                C[c] += c1[c];
        }
        nr = nn;
        R /= nn;
        for (double& x : C)
            x /= nn;
        point_at(curve->poles, curve->weights, 0, start);
        point_at(curve->poles, curve->weights, n - 1, end);
        double second[3];
        // The second pole lies ahead of the start along its tangent, so it gives the sense of
        // travel for long arcs too. The end point would reverse the normal beyond a half turn and
        // give none on a closed curve.
        point_at(curve->poles, curve->weights, 1, second);
        sub3(D0, C, start);
        sub3(D1, C, second);
        for (int32_t i = 0; i < nn; ++i)
            if (distsq3(centres.data() + 3 * i, C) > tol2) return;
    }
    for (int32_t i = 0; i < nr; ++i)
        if (std::fabs(radii[i] - R) > tol) return;
    double N[3];
    cross3(D0, D1, N);
    if (!norvec(rc, N)) return;
    // A curve whose ends meet is a full circle whether or not it is flagged
    // closed: an arc between equal end points does not exist.
    if (curve->phy_closed || dist3(start, end) <= BSparameters[BSTOLDIST]) {
        if (!BSprepcircp(rc, C, start, N, arc, nullptr, nullptr)) return;
        *kind = 2;
    } else {
        double unit[3];
        if (!BSprepcarc(rc, start, C, end, N, arc, unit, nullptr)) {
            // The arc builder's -7 is treated as a negative result, so rc is cleared and kind
            // stays 0.
            if (*rc == -7) *rc = 0;
            return;
        }
        *kind = 1;
    }
    copy3(centre, C);
    *radius = R;
}

// Narrower than BStstcvarct: it accepts only quadratic curves laid out as one, two or three equal
// arc segments, and drops others by cheap tests on legs and knots before the full test. The
// rebuilt arc is discarded.
void BStstcvcarc(BScurve* curve, int16_t* kind, double* centre, double* radius, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStstcvcarc");
    *kind = 0;
    const int32_t n = curve->num_poles;
    if (!curve->rational || curve->order != 3 || (n != 3 && n != 5 && n != 7)) return;
    const double dt = BSparameters[BSTOLDIST];
    const double* P = curve->poles;
    const double* w = curve->weights;
    const double first = BSdistwpwp(rc, P, w, P + 3, w + 1);
    for (int32_t i = 1; i + 1 < n; ++i)
        if (std::fabs(BSdistwpwp(rc, P + 3 * i, w + i, P + 3 * (i + 1), w + i + 1) - first) > dt) return;
    if (n > 3) {
        double kt = 0.0;
        BScvkttol2(curve->order, curve->knots, n, P, w, &kt, rc);
        if (*rc != 0) return;
        const double* t = curve->knots;
        auto near = [kt](double x, double v) { return std::fabs(x - v) <= kt; };
        // Inner knots must be double and split the range 0 to 1 evenly. The same circle
        // parametrised over 0 to 2 gets kind 0.
        if (n == 5 && !(near(t[3], 0.5) && near(t[4], 0.5))) return;
        if (n == 7 && !(near(t[3], 1.0 / 3) && near(t[4], 1.0 / 3) && near(t[5], 2.0 / 3) && near(t[6], 2.0 / 3)))
            return;
    }
    // Room for the largest arc, three quadratic segments: 7 poles of 3 coordinates, 7 weights and
    // 7 + 3 = 10 knots.
    double poles[21], weights[7], knots[10];
    BScurve arc{};
    arc.order = 3;
    arc.num_poles = 7;
    arc.rational = TRUE;
    arc.poles = poles;
    arc.weights = weights;
    arc.knots = knots;
    BStstcvarct(curve, dt, kind, centre, radius, &arc, rc);
}

void BStstcvfarc(BScurve* curve, int16_t* kind, double* centre, double* radius, BScurve* arc, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStstcvfarc");
    BStstcvarct(curve, BSparameters[BSTOLDIST], kind, centre, radius, arc, rc);
}

// Finds whether a curve is straight and how far it reaches along its line. kind is 0 for not
// straight, 1 for a line and 2 for a curve shrunk to a point; start and end are set only for 1.
// They mark the extent, which can go beyond the curve's own end points if it doubles back.
void BStstcvfln(BScurve* curve, int16_t* kind, double* start, double* end, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BStstcvfln");
    *kind = 0;
    // Changes the caller's curve: a leftover weight pointer must not make the calls below treat
    // the poles as weighted.
    if (!curve->rational) curve->weights = nullptr;
    int16_t degenerate = 0;
    BStstcvdegn(curve, &degenerate, rc);
    if (*rc != 0) return;
    if (degenerate) {
        *kind = 2;
        return;
    }
    const int32_t n = curve->num_poles;
    WorkArray<double, 1500> pts(3 * static_cast<size_t>(n));
    WorkArray<int32_t, 500> tags(static_cast<size_t>(n));
    if (!pts.ok() || !tags.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        point_at(curve->poles, curve->weights, i, pts.data() + 3 * i);
    int32_t cls = 0;
    double cpt[3], dir[3] = {0, 0, 0}, dev = 0.0;
    BSlsqptlnpl(n, curve->poles, curve->weights, 2, &cls, cpt, dir, &dev, rc);
    if (*rc != 0) return;
    if (cls != 2) return;
    *kind = 1;
    const double* P = pts.data();
    auto pole = [P](int32_t i) { return P + 3 * i; };
    if (curve->order == 2 && n == 2) {
        copy3(start, pole(0));
        copy3(end, pole(1));
        return;
    }
    // Orders the poles along the fitted direction, so the first and last tags name the outermost
    // poles.
    BSsrtptslnv(n, P, FALSE, nullptr, dir, tags.data(), rc);
    if (*rc != 0) return;
    const int32_t ef = tags[0], el = tags[n - 1];
    const double dt = BSparameters[BSTOLDIST];
    if (curve->order != 2) {
        // An outermost pole is a point of the curve if it is an end pole or coincides with one
        // next to it. Otherwise the result is -1, because the curve turns back before it reaches
        // that pole.
        auto pick = [&](int32_t e, int32_t alt_a, int32_t near_a, int32_t alt_b, int32_t near_b) {
            if (e == 0 || e == n - 1) return e;
            if (e == alt_a && dist3(pole(alt_a), pole(near_a)) <= dt) return e;
            if (e == alt_b && dist3(pole(alt_b), pole(near_b)) <= dt) return e;
            return int32_t(-1);
        };
        const int32_t s = pick(ef, 1, 0, n - 2, n - 1);
        const int32_t e = pick(el, n - 2, n - 1, 1, 0);
        if (s >= 0 && e >= 0) {
            // The sorting direction may run against the curve, in which case the extremes trade
            // places so that start is pole 0.
            const bool swap = ef == n - 1 && el == 0;
            copy3(start, pole(swap ? e : s));
            copy3(end, pole(swap ? s : e));
            return;
        }
        double D[3];
        sub3(D, pole(el), pole(ef));
        // The turning point near an extreme pole, from its node value; the
        // pole itself when the search fails.
        auto turn = [&](int32_t idx, double* out) {
            // The search starts at the mean of the order - 1 knots that follow idx. With knots 0 0
            // 0 1 1 1, pole 1 gives 0.5. For poles at 0, 3, 1 and equal weights the turn is at
            // 0.6, where the curve reaches 1.8 and not 3.
            double u0 = 0.0;
            for (int j = 1; j < curve->order; ++j)
                u0 += curve->knots[idx + j];
            u0 /= curve->order - 1;
            double u = 0.0;
            int32_t rc2 = 0;
            BSfndcvturn(curve, D, u0, &u, out, &rc2);
            if (rc2 != 0) copy3(out, pole(idx));
        };
        if (s >= 0)
            copy3(start, pole(s));
        else
            turn(ef, start);
        if (e >= 0)
            copy3(end, pole(e));
        else
            turn(el, end);
    } else {
        // A polyline passes through its poles, so the outermost ones are the extent itself.
        copy3(start, pole(ef));
        copy3(end, pole(el));
    }
    // Orientation: start at the curve's beginning.
    double D2[3], ref[3];
    // Compares start to end with the travel at whichever curve end lies on an extreme, trying the
    // first pole before the last. Poles within tolerance of that end are skipped, as they give no
    // direction. If neither end is an extreme, the sorted order stands.
    sub3(D2, start, end);
    bool have = false;
    auto from_first = [&]() {
        for (int32_t j = 1; j < n; ++j)
            if (dist3(pole(j), pole(0)) > dt) {
                sub3(ref, pole(0), pole(j));
                return true;
            }
        return false;
    };
    auto to_last = [&]() {
        for (int32_t j = n - 2; j >= 0; --j)
            if (dist3(pole(j), pole(n - 1)) > dt) {
                sub3(ref, pole(j), pole(n - 1));
                return true;
            }
        return false;
    };
    if (dist3(pole(0), start) <= dt || dist3(pole(0), end) <= dt)
        have = from_first();
    else if (dist3(pole(n - 1), start) <= dt || dist3(pole(n - 1), end) <= dt)
        have = to_last();
    if (have && dot3(D2, ref) < 0.0) {
        double tmp[3];
        copy3(tmp, start), copy3(start, end), copy3(end, tmp);
    }
}

// Converts an angle from the start of an arc to its parameter in 0 to 1. It assumes the arc
// consists of m equal rational quadratic segments with joints at i / m. An angle outside the sweep
// yields 1.
void BSangarctou(double sweep, double angle, double* u, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSangarctou");
    if (std::fabs(angle) < kEps) {
        *u = 0.0;
        return;
    }
    if (std::fabs(sweep) < kEps) {
        *rc = BSINARG;
        return;
    }
    if (std::fabs(sweep) > kTwoPi) sweep = kTwoPi;
    // Tested before the reduction, because an angle of a full turn would become 0 and land at the
    // start instead of the end.
    if (std::fabs(std::fabs(sweep) - angle) < kEps) {
        *u = 1.0;
        return;
    }
    double a = BSdmod(angle, kTwoPi, rc);
    if (*rc != 0) return;
    if (std::fabs(a) < kEps) {
        *u = 0.0;
        return;
    }
    if (a < 0.0) a += kTwoPi;
    if (std::fabs(std::fabs(sweep) - a) < kEps) {
        *u = 1.0;
        return;
    }
    double s;
    if (sweep > 0.0) {
        if (a > sweep) {
            *u = 1.0;
            return;
        }
        s = sweep;
    } else {
        if (a - kTwoPi < sweep) {
            *u = 1.0;
            return;
        }
        // For a clockwise sweep the angle is turned into a positive distance travelled from the
        // start, so the rest handles both senses alike.
        a = kTwoPi - a;
        s = std::fabs(sweep);
    }
    if (s - a < kEps) {
        *u = 1.0;
        return;
    }
    // One segment per started third of a turn. The small deduction keeps exact multiples from
    // gaining a segment: a full turn gives 3 and not 4, a half turn gives 1.5 and so 2.
    const int m = static_cast<int>(std::trunc(s * 3.0 / kTwoPi - kEps)) + 1;
    // Joints are settled first, since rounding could leave a remainder of almost a whole segment
    // and the wrong segment number.
    for (int i = 1; i < m; ++i)
        if (std::fabs(a - i * s / m) < kEps) {
            *u = static_cast<double>(i) / m;
            return;
        }
    const double theta = s / m;
    const double kseg = std::trunc(a / theta);
    const double ar = BSdmod(a, theta, rc);
    if (*rc != 0) return;
    if (ar < kEps) {
        *u = kseg / m;
        return;
    }
    const double w = std::cos(0.5 * theta), d = 1.0 - std::cos(ar);
    // Coefficients, constant term first, of the equation that the point at t has cosine cos(ar)
    // against the segment's start. For theta = 90 and ar = 45 degrees they are 0.2929, -0.1716 and
    // -0.8284, with the root t = 0.5 in range.
    double coef[3] = {d, 2.0 * d * (w - 1.0), d + std::cos(theta) - 2.0 * w * d - std::cos(ar)};
    int16_t degree = 2;
    double re[2], im[2];
    if (!BSrpoly(rc, coef, &degree, re, im)) return;
    const double t = re[0] >= 0.0 && re[0] <= 1.0 ? re[0] : re[1];
    *u = (kseg + t) / m;
}

// Measures the direction P from X counterclockwise about N, then lets BSangarctou find the
// parameter. X and P must be unit vectors, as their dot products are used as cosines, and P starts
// at the centre. When on_arc is 0, angle is still set but u is not.
void BSarcangpar(const double* N, const double* X, double sweep, const double* P, double* u, double* angle,
                 int16_t* on_arc, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSarcangpar");
    *on_arc = 1;
    double Y[3];
    cross3(N, X, Y);
    if (!norvec(rc, Y)) return;
    // The size of c1 gives an angle in the first quadrant and the signs of c1 and c2 choose the
    // real one. For c1 = -0.5 and c2 = -0.866, base is 60 degrees and the angle 180 + 60 = 240.
    const double c1 = dot3(X, P), c2 = dot3(Y, P);
    double base;
    if (std::fabs(c1) < kEps)
        base = 0.5 * kPi;
    else if (std::fabs(1.0 - std::fabs(c1)) < kEps)
        base = 0.0;
    else
        base = std::acos(std::min(1.0, std::fabs(c1))); // a direction a hair longer than 1 gives no NaN
    const double at = BSparameters[BSTOLANGLE];
    double ang;
    if (std::fabs(c2) <= at && base == 0.0)
        ang = c1 < 0.0 ? kPi : 0.0;
    else if (std::fabs(c1) <= at && base == 0.5 * kPi)
        ang = c2 < 0.0 ? 1.5 * kPi : 0.5 * kPi;
    else if (c1 >= 0.0)
        ang = c2 >= 0.0 ? base : kTwoPi - base;
    else
        ang = c2 >= 0.0 ? kPi - base : kPi + base;
    if (sweep + at < ang) {
        *on_arc = 0;
        *angle = ang;
        return;
    }
    // An angle past the end but within tolerance is pulled back to it, so the parameter becomes 1.
    if (ang > sweep) ang = sweep;
    *angle = ang;
    BSangarctou(sweep, ang, u, rc);
}

// Describes the conic that a quadratic curve lies on, using just one of its segments. The other
// segments are not compared with it, so the caller must know that the curve is a single conic.
// Circles are recognised first; the remaining types come from BScncprop, with the same rules on
// which outputs are set.
void BSconicprp(BScurve* curve, int32_t* type, double* centre, double* a, double* b, double* focus1,
                double* focus2, double* vertex1, double* vertex2, double* minor1, double* minor2, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSconicprp");
    const int32_t n = curve->num_poles;
    if (!curve->rational) curve->weights = nullptr;
    // One to four segments joined at double knots have 3, 5, 7 or 9 poles.
    if (curve->order != 3 || (n != 3 && n != 5 && n != 7 && n != 9)) {
        *rc = BSINARG;
        return;
    }
    int32_t cls = 0;
    double normal[3];
    BSplanar2(n, curve->poles, curve->weights, &cls, normal, rc);
    if (*rc != 0) return;
    if (cls == 1 || cls == 2) {
        *rc = BSFAIL;
        return;
    }
    if (!norvec(rc, normal)) return;
    double Q[9];
    auto unweighted = [&](int32_t i, double* out) { point_at(curve->poles, curve->weights, i, out); };
    int32_t first = 0;
    if (n > 3) {
        int32_t spans[9], count = 0;
        BScvndegspn(curve, &count, spans, rc);
        if (*rc != 0) return;
        double best = -1.0;
        first = -1;
        for (int32_t i = 0; i < count; ++i) {
            // On knot span i of a quadratic, poles i - 2 to i are active. The span with the
            // longest legs is kept, as short ones lose more to rounding.
            const int32_t f = spans[i] - 2;
            for (int j = 0; j < 3; ++j)
                unweighted(f + j, Q + 3 * j);
            const double legs = distsq3(Q, Q + 3) + distsq3(Q + 3, Q + 6);
            if (legs > best) best = legs, first = f;
        }
        if (first < 0) {
            *rc = BSINARG;
            return;
        }
    }
    double poles[9], weights[3], knots[6] = {0, 0, 0, 1, 1, 1};
    for (int j = 0; j < 3; ++j) {
        // A polynomial segment gets unit weights, because BStstcvcarc turns down curves that are
        // not rational. The segment keeps the poles as stored, while Q holds the Euclidean points
        // for BScncprop.
        weights[j] = curve->rational ? curve->weights[first + j] : 1.0;
        for (int c = 0; c < 3; ++c)
            poles[3 * j + c] = curve->poles[3 * (first + j) + c] * (curve->rational ? 1.0 : weights[j]);
        unweighted(first + j, Q + 3 * j);
    }
    BScurve seg{};
    seg.order = 3;
    seg.num_poles = 3;
    seg.num_knots = 6;
    seg.rational = TRUE;
    seg.poles = poles;
    seg.weights = weights;
    seg.knots = knots;
    int16_t kind = 0;
    BStstcvcarc(&seg, &kind, centre, a, rc);
    if (*rc != 0) return;
    if (kind == 1 || kind == 2) {
        *type = 9;
        return;
    }
    if (!BScncprop(rc, normal, Q, Q + 3, Q + 6, &weights[0], &weights[1], &weights[2], type, centre, a, b, focus1,
                   focus2, vertex1, vertex2, minor1, minor2))
        return;
    if (*type != 8) return;
    double F0[3];
    unweighted(0, F0);
    // The signs of the ellipse axes are arbitrary, so vertex1 is made the one nearer the curve's
    // first pole. The foci swap along with the vertices to keep each pair on the same side.
    if (distsq3(F0, vertex2) < distsq3(F0, vertex1)) {
        for (int c = 0; c < 3; ++c) {
            std::swap(vertex1[c], vertex2[c]);
            std::swap(focus1[c], focus2[c]);
        }
    }
    double e1[3], e2[3], x[3];
    sub3(e1, centre, vertex1);
    sub3(e2, centre, minor1);
    normalize3(e1);
    normalize3(e2);
    cross3(e1, e2, x);
    // Makes the turn from vertex1 to minor1 counterclockwise about normal, so the axes form a
    // right-handed frame.
    if (dot3(normal, x) < 0.0)
        for (int c = 0; c < 3; ++c)
            std::swap(minor1[c], minor2[c]);
}

} // extern "C"
