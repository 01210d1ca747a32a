// Lines against circular cylinders: infinite or bounded, whole or partial.
#include "core/detail.h"
#include "core/vec.h"
#include "intersect/primitive_detail.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_linecyl.h"
#include "splinemath/bs_roots.h"
#include "splinemath/bs_vector.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

// The seam line S0-S1 and, for a partial cylinder, the far edge E0-E1.
struct Edges {
    // S0 and E0 lie in the plane of P0. S1 and E1 lie in the plane of P1, or one N further on when
    // the cylinder is unbounded. E0 and E1 are filled for a partial cylinder only.
    double S0[3], S1[3], E0[3], E1[3];
};

bool build_edges(const double* P0, const double* N, double r, const double* X, int16_t bounded, const double* P1,
                 int16_t partial, double sweep, Edges* e, int32_t* rc) {
    for (int i = 0; i < 3; ++i) {
        e->S0[i] = P0[i] + r * X[i];
        // snap_to treats an edge as an endless line, so for an unbounded cylinder two distinct
        // points on it are enough.
        e->S1[i] = bounded ? P1[i] + r * X[i] : e->S0[i] + N[i];
    }
    if (!partial) return true;
    double B[3];
    for (int i = 0; i < 3; ++i)
        B[i] = bounded ? P1[i] : P0[i] + N[i];
    const int16_t towards = 1;
    // The far edge starts where the seam's foot lands after turning by sweep about the axis P0-B.
    if (!BSroto(rc, P0, B, &towards, &sweep, e->S0, e->E0)) return false;
    const double h = dist3(e->S0, e->S1);
    // The far edge is as long as the seam and parallel to it, which relies on N being of unit
    // length and pointing from P0 to P1.
    for (int i = 0; i < 3; ++i)
        e->E1[i] = e->E0[i] + h * N[i];
    return true;
}

// Replaces point by its foot on the line a-b when it lies within dist_tol of
// it; true when it did.
bool snap_to(const double* a, const double* b, double* point) {
    double u[3];
    sub3(u, a, b);
    // Edge points that coincide give no direction, so nothing is snapped.
    if (!normalize3(u)) return false;
    double f[3];
    foot_on(a, u, point, f);
    // The foot may fall beyond a or b; limiting the length is left to between.
    if (dist3(f, point) >= BSparameters[BSTOLDIST]) return false;
    for (int i = 0; i < 3; ++i)
        point[i] = f[i];
    return true;
}

// Whether q lies between the planes through a and b perpendicular to u,
// within dist_tol.
bool between(const double* a, const double* u, const double* b, const double* q) {
    double w[3], v[3];
    sub3(w, a, q);
    sub3(v, q, b);
    const double tol = BSparameters[BSTOLDIST];
    // u must be a unit vector pointing from a to b. With the planes at 0 and 10 and a tolerance of
    // 0.01, positions above -0.01 and below 10.01 pass.
    return dot3(u, w) > -tol && dot3(u, v) > -tol;
}

// Angle of the unit radial direction R about N from X, in [0, 2 pi).
double radial_angle(const double* R, const double* N, const double* X) {
    const double c = dot3(R, X);
    // Near 1 and -1 acos is very sensitive to rounding and undefined beyond them, so those
    // directions are set to exactly 0 or pi.
    double theta = c > 0.9999999999 ? 0.0 : c < -0.9999999999 ? M_PI : std::acos(c);
    double NX[3];
    cross3(N, X, NX);
    // NX is the direction a quarter turn on from X, so a negative component along it means the
    // second half turn: at 270 degrees acos gives pi/2 and the result is 3 pi/2. The small
    // allowance ignores rounding noise.
    if (dot3(R, NX) < -1e-10) theta = kTwoPi - theta;
    return theta;
}

} // namespace

extern "C" {

// Solves the crossing as a quadratic along the line, then filters the roots by cylinder ends,
// segment ends and sweep. The caller supplies Dp, the part of dir across the axis, and c2, its
// squared length, which must not vanish; BSxbdcyllnt turns parallel lines away first. P1 is read
// only if bounded and p1 only if segment. scratch is overwritten.
void BSxbdcyllnh(const double* P0, const double* N, double r, const double* X, int16_t bounded, const double* P1,
                 int16_t partial, double sweep, const double* p0, const double* dir, int16_t segment,
                 const double* p1, double* scratch, double c2, const double* Dp, int32_t* count, double* points,
                 int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSxbdcyllnh");
    int16_t parallel = 0;
    double dist = 0.0, C0[3], C1[3];
    BSlldist(rc, P0, p0, N, dir, &parallel, &dist, C0, C1);
    if (*rc != 0) return;
    // The quadratic is set up from the closest point C1 and not from p0, so the roots are
    // distances from C1 and lie evenly about it.
    sub3(scratch, C0, C1);
    const double* V = scratch;
    const double vn = dot3(V, N);
    // Coefficients from the constant term upwards of the squared distance from the axis less r
    // squared. With r 5 and a line square to the axis passing it at 3, they are -16, 0 and 1, so
    // the hits lie at -4 and 4.
    double coef[3] = {lensq3(V) - r * r - vn * vn, 2.0 * dot3(V, Dp), c2}, re[2], im[2];
    int16_t degree = 2;
    if (!BSrpoly(rc, coef, &degree, re, im)) return;
    // A miss is not an error: it leaves with *count 0 and *rc 0.
    if (!(std::fabs(im[0]) < 1e-7) || !(std::fabs(im[1]) < 1e-7)) return;
    double Q[2][3];
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            Q[k][i] = C1[i] + re[k] * dir[i];
    int n = 0;
    double kept[2][3];
    for (auto& q : Q) {
        if (bounded && !between(P0, N, P1, q)) continue;
        if (segment && !between(p0, dir, p1, q)) continue;
        for (int i = 0; i < 3; ++i)
            kept[n][i] = q[i];
        ++n;
    }
    if (partial) {
        Edges e;
        if (!build_edges(P0, N, r, X, bounded, P1, partial, sweep, &e, rc)) return;
        double Y[3];
        cross3(N, X, Y);
        if (!norvec(rc, Y)) return;
        double top[3];
        for (int i = 0; i < 3; ++i)
            top[i] = bounded ? P1[i] : P0[i] + N[i];
        // The axis as two points, the form handed to BSproj0 below.
        double axis[6] = {P0[0], P0[1], P0[2], top[0], top[1], top[2]};
        int m = 0;
        for (int k = 0; k < n; ++k) {
            double* q = kept[k];
            // A hit close to an edge is moved onto it and accepted without an angle test, which
            // could fail just beyond the sweep or just before the seam. The seam is tried first.
            bool keep = snap_to(e.S0, e.S1, q) || snap_to(e.E0, e.E1, q);
            if (!keep) {
                double F[3], theta = 0.0;
                int16_t quadrant = 0;
                if (!BSproj0(rc, q, axis, F)) return;
                BSangqdofpt(FALSE, F, X, Y, N, q, &quadrant, &theta, rc);
                if (*rc != 0) return;
                keep = theta <= sweep + 1e-10;
            }
            if (!keep) continue;
            // m never passes k, so the accepted hits can be packed in place.
            for (int i = 0; i < 3; ++i)
                kept[m][i] = q[i];
            ++m;
        }
        n = m;
    }
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < 3; ++i)
            points[3 * k + i] = kept[k][i];
    *count = n;
}

// Decides between contact and crossing: if the axis and the line are within tol of r apart there
// is one hit, otherwise BSxbdcyllnh solves for up to two. Either way the hits are then snapped to
// the edges.
void BSxbdcyllnt(double tol, const double* P0, const double* N, double r, const double* X, int16_t bounded,
                 const double* P1, int16_t partial, double sweep, const double* p0, const double* dir,
                 int16_t segment, const double* p1, int32_t* count, double* points, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSxbdcyllnt");
    int16_t parallel = 0;
    double dist = 0.0, C0[3], C1[3];
    BSlldist(rc, P0, p0, N, dir, &parallel, &dist, C0, C1);
    if (*rc != 0) return;
    // The closest points of parallel lines say nothing about their crossing.
    if (parallel) {
        *rc = BSINARG;
        return;
    }
    if (std::fabs(dist - r) < tol) {
        double V[3], hit[3];
        sub3(V, C0, C1);
        if (!norvec(rc, V)) return;
        // The midpoint between the cylinder's surface and the line. With r 5 and a gap of 5.004
        // the hit lies 5.002 from the axis.
        for (int i = 0; i < 3; ++i)
            hit[i] = 0.5 * (C0[i] + r * V[i] + C1[i]);
        bool ok = (!bounded || between(P0, N, P1, hit)) && (!segment || between(p0, dir, p1, hit));
        if (ok && partial) {
            double F[3], R[3];
            foot_on(P0, N, hit, F);
            sub3(R, F, hit);
            if (!norvec(rc, R)) return;
            // R is the hit's unit radial direction, as radial_angle requires.
            ok = radial_angle(R, N, X) <= sweep;
        }
        if (ok) {
            for (int i = 0; i < 3; ++i)
                points[i] = hit[i];
            *count = 1;
        }
    } else {
        double scratch[3], Dp[3];
        const double c = dot3(dir, N);
        for (int i = 0; i < 3; ++i)
            Dp[i] = dir[i] - c * N[i];
        // For unit dir and N, 1 - c * c equals the squared length of Dp, the leading coefficient.
        BSxbdcyllnh(P0, N, r, X, bounded, P1, partial, sweep, p0, dir, segment, p1, scratch, 1.0 - c * c, Dp,
                    count, points, rc);
        if (*rc != 0) return;
    }
    if (*count == 0) return;
    Edges e;
    if (!build_edges(P0, N, r, X, bounded, P1, partial, sweep, &e, rc)) return;
    for (int k = 0; k < *count; ++k) {
        double* q = points + 3 * k;
        // A whole cylinder has a seam as well, so that snap runs for both kinds. The far edge is
        // tried only for a partial one, because E0 and E1 are unset otherwise.
        if (!snap_to(e.S0, e.S1, q) && partial) snap_to(e.E0, e.E1, q);
    }
}

// The same intersection with the library's distance tolerance deciding what counts as contact.
void BSxbdcylln(const double* P0, const double* N, double r, const double* X, int16_t bounded, const double* P1,
                int16_t partial, double sweep, const double* p0, const double* dir, int16_t segment,
                const double* p1, int32_t* count, double* points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSxbdcylln");
    BSxbdcyllnt(BSparameters[BSTOLDIST], P0, N, r, X, bounded, P1, partial, sweep, p0, dir, segment, p1, count,
                points, rc);
}

// Adds the case of a line parallel to the axis. *kind is 1 or 2 for that many points, 3 for a line
// lying on the surface, and 0 when nothing was found.
void BSxcylln(const double* P0, const double* N, double r, const double* X, int16_t bounded, const double* P1,
              int16_t partial, double sweep, const double* p0, const double* dir, int16_t* kind, int32_t* count,
              double* points, int32_t* rc) {
    *rc = 0;
    *kind = 0;
    RcLog log(rc, "BSxcylln");
    const double atol = BSparameters[BSTOLANGLE], dtol = BSparameters[BSTOLDIST];
    const double c = dot3(dir, N);
    if (std::fabs(std::fabs(c) - 1.0) >= atol) {
        // The line is treated as endless, so p1 may be null: it is read only for a segment.
        BSxbdcylln(P0, N, r, X, bounded, P1, partial, sweep, p0, dir, 0, nullptr, count, points, rc);
        if (*rc == 0 && (*count == 1 || *count == 2)) *kind = static_cast<int16_t>(*count);
        return;
    }
    // A line running against N is reversed first, so that averaging the two directions below does
    // not cancel them.
    const double sign = std::fabs(1.0 + c) < atol ? -1.0 : 1.0;
    double line[6], F[3];
    for (int i = 0; i < 3; ++i) {
        line[i] = p0[i];
        // The line through p0 gets the mean of both directions, which evens out the small angle
        // still allowed between them.
        line[3 + i] = p0[i] + 0.5 * (N[i] + sign * dir[i]);
    }
    if (!BSproj0(rc, P0, line, F)) return;
    double U[3];
    sub3(U, P0, F);
    // A parallel line touches the surface only where its distance from the axis equals r.
    if (std::fabs(len3(U) - r) >= dtol) return;
    if (partial) {
        // A line on the cylinder's surface but outside its sweep (beyond
        // dist_tol of both edge generators) does not lie on it.
        if (!norvec(rc, U)) return;
        const double theta = radial_angle(U, N, X);
        // Angles times r are arc lengths. With r 10 and a sweep of 1, an angle of 1.0005 is 0.005
        // past the end edge. The last term measures the gap to the seam from the other side.
        if (theta > sweep && (theta - sweep) * r >= dtol && (kTwoPi - theta) * r >= dtol) return;
    }
    if (!bounded) {
        // An endless overlap has no end points, so the second triple holds the line's direction,
        // not a point.
        for (int i = 0; i < 3; ++i) {
            points[i] = p0[i];
            points[3 + i] = dir[i];
        }
    } else {
        double F2[3], W[3];
        if (!BSproj0(rc, P1, line, F2)) return;
        sub3(U, P0, F);
        sub3(W, P1, F2);
        if (!norvec(rc, U) || !norvec(rc, W)) return;
        for (int i = 0; i < 3; ++i) {
            // For a bounded cylinder the two points are the ends of the shared stretch, one at
            // each end circle, halfway between the circle and the line.
            points[i] = 0.5 * (P0[i] + r * U[i] + F[i]);
            points[3 + i] = 0.5 * (P1[i] + r * W[i] + F2[i]);
        }
    }
    *kind = 3;
    *count = 2;
}

} // extern "C"
