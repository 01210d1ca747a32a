// Unbounded lines against circular cones: infinite or bounded by two end
// circles, whole or partial, case by case.
#include "core/detail.h"
#include "core/vec.h"
#include "intersect/primitive_detail.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_linecone.h"
#include "splinemath/bs_point_in.h"
#include "splinemath/bs_roots.h"

#include <cmath>
#include <utility>

using namespace splinemath::detail;

namespace {

// Angle from u to v counter-clockwise about n, in [0, 2 pi).
double turn_angle(const double* u, const double* v, const double* n) {
    const double c = dot3(u, v);
    // u and v must be unit vectors. Rounding can push their dot product just past 1 or -1, where
    // acos gives no number, and at those ends the cross product has no direction to judge the side
    // by.
    if (c >= 1.0) return 0.0;
    if (c <= -1.0) return M_PI;
    double w[3];
    cross3(u, v, w);
    const double a = std::acos(c);
    // acos cannot tell the two half turns apart, so the side of the cross product does. A quarter
    // turn clockwise gives acos 0 = pi/2, and the negative side turns it into 3 pi/2.
    return dot3(w, n) < 0.0 ? kTwoPi - a : a;
}

// The cone as the helpers see it, filled once by BSxlncone. The axis runs from P0 (circle radius
// r0) to P1 (radius r1) with unit direction A, and P4 is the apex. The pointers refer to the
// caller's points, so a Cone must not outlive that call.
struct Cone {
    const double *P0, *P1, *P4;
    // Xd and Yd are the radial directions at the start and end of the sweep. Sb-St is the
    // generator at the seam and Eb-Et the one at the end, running from the P0 side to the P1 side.
    double A[3], Xd[3], Yd[3], Sb[3], St[3], Eb[3], Et[3];
    double r0, r1, alpha, sweep, rmin, rmax;
    // Centres of the smaller and the larger circle, matching rmin and rmax. Which of P0 and P1
    // they are depends on the radii.
    const double *Cs, *Cb;
    int16_t apex, bounded, partial;
};

// Where the radial direction U at distance rho from the axis lies on a
// partial cone: 0 inside the sweep, 1 within dist_tol of the end or the seam
// generator (its ends in ga, gz), -1 outside.
int sweep_edge(const Cone& k, const double* U, double rho, const double** ga, const double** gz) {
    const double tol = BSparameters[BSTOLDIST];
    const double theta = turn_angle(k.Xd, U, k.A);
    // Angles are multiplied by rho so that the tolerance is a distance along the arc. An overshoot
    // of 0.001 at radius 5 is 0.005, but at radius 100 it is 0.1.
    if (theta > k.sweep && (theta - k.sweep) * rho < tol) {
        *ga = k.Eb;
        *gz = k.Et;
        return 1;
    }
    // A direction just short of the seam has an angle near 2 pi, not near 0, so the gap is
    // measured from the full turn.
    if ((kTwoPi - theta) * rho < tol) {
        *ga = k.Sb;
        *gz = k.St;
        return 1;
    }
    // ga and gz are left as they were for 0 and -1, so a caller may preset them with its own
    // generator.
    return theta > k.sweep ? -1 : 0;
}

// Midpoint of the closest points of the line and the line through q along
// the direction b - a.
bool meet_line(const double* p0, const double* dir, const double* q, const double* a, const double* b, double* out,
               double* dist, int32_t* rc) {
    double g[3];
    sub3(g, a, b);
    if (!norvec(rc, g)) return false;
    int16_t parallel = 0;
    double c0[3], c1[3];
    // dist receives the gap between the two lines, which the tangency test in BSxlncone reads. For
    // lines that truly cross, both closest points coincide and the midpoint is the crossing.
    BSlldist(rc, p0, q, dir, g, &parallel, dist, c0, c1);
    if (*rc != 0) return false;
    for (int i = 0; i < 3; ++i)
        out[i] = 0.5 * (c0[i] + c1[i]);
    return true;
}

// A hit just beyond an end circle, radially, is moved into its plane; -12
// when it lies beyond by more than tol.
bool end_clamp(const Cone& k, double* point, int32_t* rc) {
    const double tol = BSparameters[BSTOLDIST];
    double F[3], W[3];
    foot_on(k.P0, k.A, point, F);
    sub3(W, F, point);
    // On the cone's surface the radius fixes the height, so the distance from the axis is enough
    // to tell which end circle a point has passed.
    const double d = len3(W);
    if (d > 0.0)
        for (double& c : W)
            c /= d;
    const double* C = nullptr;
    // With radii 2 and 5 and a tolerance of 0.01, a point at 5.004 belongs to the larger circle,
    // one at 5.02 fails, and one at 3 leaves C null and is not moved.
    if (k.rmin - d >= 0.0 && k.rmin - d <= tol)
        C = k.Cs;
    else if (d - k.rmax >= 0.0 && d - k.rmax <= tol)
        C = k.Cb;
    else if (k.rmin - d > tol || d - k.rmax > tol) {
        *rc = BSNOPOINT;
        return false;
    }
    // Only the position along the axis changes; the radial distance d and its direction are kept.
    if (C)
        for (int i = 0; i < 3; ++i)
            point[i] = C[i] + d * W[i];
    return true;
}

// Signed radial error of a point: its distance from the axis less the cone's radius at that
// height. With a half-angle of 45 degrees, a foot 3 from the apex and a point 3.5 from the axis,
// it is 0.5. The height is an unsigned distance from P4, so both nappes count as the cone.
double residual(const Cone& k, const double* point) {
    double F[3];
    foot_on(k.P0, k.A, point, F);
    return dist3(point, F) - std::tan(k.alpha) * dist3(k.P4, F);
}

// The hit filter of a bounded cone; returns the number kept.
int filter_hits(const Cone& k, double (*hits)[3], int n, int32_t* rc) {
    const double tol = BSparameters[BSTOLDIST];
    int kept = 0;
    for (int h = 0; h < n; ++h) {
        double* q = hits[h];
        int32_t where = 0;
        double t = 0.0, F[3];
        foot_on(k.P0, k.A, q, F);
        BSprptonln(k.P0, k.P1, F, &where, &t, rc);
        if (*rc != 0) return -1;
        // The end circles limit the cone through this test of the hit's foot on the axis segment
        // P0-P1. The slant test further down then handles hits near the rims.
        if (where == 0) continue;
        double U[3];
        sub3(U, F, q);
        double rho = len3(U);
        if (rho <= tol) {
            // On the axis: the apex, kept when the bounded cone holds it.
            if (k.apex == 0) continue;
        } else {
            for (double& c : U)
                c /= rho;
            if (k.partial) {
                const double theta = turn_angle(k.Xd, U, k.A);
                const double* toward = nullptr;
                // The same arc tests as in sweep_edge, but here the edge's direction is needed and
                // not its end points.
                if (theta > k.sweep && (theta - k.sweep) * rho < tol)
                    toward = k.Yd;
                else if ((kTwoPi - theta) * rho < tol)
                    toward = k.Xd;
                else if (theta > k.sweep)
                    continue;
                if (toward) {
                    // The sum of two unit vectors, normalized, is their bisector, so the hit moves
                    // halfway towards the edge and keeps its radius and height.
                    for (int i = 0; i < 3; ++i)
                        U[i] += toward[i];
                    if (!norvec(rc, U)) return -1;
                    for (int i = 0; i < 3; ++i)
                        q[i] = F[i] + rho * U[i];
                }
            }
            const double s = std::sin(k.alpha);
            const double* C = nullptr;
            double r = 0.0, e = 0.0;
            if (rho < k.rmin) {
                // Dividing the radial excess by sin(alpha) gives its length along the generator:
                // at 30 degrees an excess of 0.01 is 0.02 along the slant.
                e = (k.rmin - rho) / s;
                C = k.Cs;
                r = k.rmin;
            } else if (rho > k.rmax) {
                e = (rho - k.rmax) / s;
                C = k.Cb;
                r = k.rmax;
            }
            // The hit will be moved to the midpoint between itself and the rim, half of e, so that
            // half is what must stay within tolerance.
            if (0.5 * e > tol) continue;
            if (C)
                for (int i = 0; i < 3; ++i)
                    q[i] = 0.5 * (q[i] + C[i] + r * U[i]);
        }
        // kept never exceeds h, so packing in place does not overwrite a hit still to be read.
        for (int i = 0; i < 3; ++i)
            hits[kept][i] = q[i];
        ++kept;
    }
    return kept;
}

} // namespace

extern "C" {

// Sorts the line into cases and leaves at the first that fits: parallel to the axis, along a
// generator, through the apex, parallel to a generator, tangent, and last the general quadratic.
// The order matters, as the later cases divide by or normalize quantities that vanish in the
// earlier ones. dir must have unit length, and points needs room for two points.
void BSxlncone(const double* P0, const double* P1, const double* P4, const double* X, const double* Y,
               int16_t points_mode, double r0, double r1, double alpha, double sweep, int16_t apex, int16_t bounded,
               int16_t partial, const double* p0, const double* dir, int32_t* count, double* points, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSxlncone");
    const double dtol = BSparameters[BSTOLDIST], dsq = BSparameters[BSTOLSQDIST], atol = BSparameters[BSTOLANGLE];
    Cone k{};
    k.P0 = P0;
    k.P1 = P1;
    k.P4 = P4;
    k.r0 = r0;
    k.r1 = r1;
    k.alpha = alpha;
    k.sweep = sweep;
    k.apex = apex;
    k.bounded = bounded;
    k.partial = partial;
    sub3(k.A, P0, P1);
    if (!norvec(rc, k.A)) return;
    // Equal radii: a cylinder, with no apex and a half-angle of 0.
    if (std::fabs(r0 - r1) < dtol) {
        *rc = BSINARG;
        return;
    }
    // In points mode X and Y are positions on a circle. With apex equal to 2 the circle at P0 has
    // shrunk to the apex, so they are measured from P1 instead.
    const double* base_ref = points_mode && apex == 2 ? P1 : P0;
    for (int i = 0; i < 3; ++i) {
        k.Xd[i] = points_mode ? X[i] - base_ref[i] : X[i];
        k.Yd[i] = points_mode ? Y[i] - base_ref[i] : Y[i];
    }
    // Y is normalized only for a partial cone; a whole cone has no end edge. In direction mode
    // both vectors are used as given and must already be unit length.
    if (points_mode && (!norvec(rc, k.Xd) || (partial && !norvec(rc, k.Yd)))) return;
    for (int i = 0; i < 3; ++i) {
        // With the apex at P0 the seam and end generators both start at P0 itself.
        k.Sb[i] = points_mode ? (apex == 2 ? P0[i] : X[i]) : P0[i] + r0 * k.Xd[i];
        k.Eb[i] = points_mode ? (apex == 2 ? P0[i] : Y[i]) : P0[i] + r0 * k.Yd[i];
        k.St[i] = P1[i] + r1 * k.Xd[i];
        k.Et[i] = P1[i] + r1 * k.Yd[i];
    }
    const bool top_larger = r1 > r0;
    k.rmax = top_larger ? r1 : r0;
    k.Cb = top_larger ? P1 : P0;
    k.rmin = top_larger ? r0 : r1;
    k.Cs = top_larger ? P0 : P1;
    const double c = dot3(dir, k.A);
    double F0[3];
    foot_on(P0, k.A, p0, F0);
    *count = 0;

    double hits[2][3];
    double K[3];
    // K is the point of the line nearest the apex, used by several of the cases below.
    foot_on(p0, dir, P4, K);
    if (std::fabs(1.0 - std::fabs(c)) < atol) {
        double U[3];
        sub3(U, F0, p0);
        const double rho = len3(U);
        // The line is the axis itself, which meets the cone at the apex. A bounded cone with apex
        // 0 does not contain it.
        if (rho <= dtol) {
            if (bounded && apex == 0) {
                *rc = BSNOPOINT;
                return;
            }
            // The midpoint between the apex and the line, which may run up to dist_tol beside it.
            for (int i = 0; i < 3; ++i)
                points[i] = P4[i] + 0.5 * (p0[i] - F0[i]);
            *count = 1;
            return;
        }
        for (double& v : U)
            v /= rho;
        double gb[3], gt[3], dist = 0.0;
        for (int i = 0; i < 3; ++i) {
            gb[i] = P0[i] + r0 * U[i];
            gt[i] = P1[i] + r1 * U[i];
        }
        const double* ga = gb;
        const double* gz = gt;
        // The sweep is tested only when the line passes between the radii. Outside them by more
        // than the tolerance, end_clamp below reports no point. An edge within tolerance replaces
        // the generator by that edge's own.
        if (bounded && partial && rho - k.rmin > -dtol && rho - k.rmax < dtol &&
            sweep_edge(k, U, rho, &ga, &gz) < 0) {
            *rc = BSNOPOINT;
            return;
        }
        if (!meet_line(p0, dir, ga, ga, gz, hits[0], &dist, rc)) return;
        if (bounded) {
            if (!end_clamp(k, hits[0], rc)) return;
            *count = 1;
        } else {
            // The unbounded cone is met again on the other nappe. Both hits lie equally far from
            // K, so the second mirrors the first: with K at height 0 and a hit at 3, the other is
            // at -3.
            for (int i = 0; i < 3; ++i)
                hits[1][i] = 2.0 * K[i] - hits[0][i];
            *count = 2;
        }
        for (int h = 0; h < *count; ++h)
            for (int i = 0; i < 3; ++i)
                points[3 * h + i] = hits[h][i];
        return;
    }
    double da[3];
    sub3(da, K, P4);
    const double da2 = lensq3(da);
    double beta = std::fabs(c) >= 1.0 ? 0.0 : std::acos(c);
    // A line has no sense of direction, so the angle is folded into 0 to 90 degrees: 150 becomes
    // 30.
    if (beta > M_PI / 2) beta = M_PI - beta;
    // Turns the difference in angle into a distance: how far the line would drift from a generator
    // between the apex and the larger circle.
    const double delta = std::fabs(beta - alpha) * dist3(P4, r1 >= r0 ? k.St : k.Sb);
    int n = 0;
    if (delta < dtol && da2 < dsq) {
        // The line runs along a generator: its end points, met on the line.
        double Ap[3], M[3], Q[3], K2[3], K3[3], U[3];
        for (int i = 0; i < 3; ++i) {
            Ap[i] = top_larger ? k.A[i] : -k.A[i];
            M[i] = 0.5 * (P0[i] + P1[i]);
        }
        // Finds the generator from the line itself. The perpendicular to a generator from Q meets
        // it at the height of M. With a half-angle of 45 degrees and M at 2 from the apex, t2 is
        // 2, Q lies at 4, and its foot is at height 2 and radius 2. K2 is that foot on the line,
        // and its offset from the axis gives U.
        const double t2 = std::tan(alpha) * std::tan(alpha) * dist3(M, P4);
        for (int i = 0; i < 3; ++i)
            Q[i] = M[i] + t2 * Ap[i];
        foot_on(p0, dir, Q, K2);
        foot_on(P0, k.A, K2, K3);
        sub3(U, K3, K2);
        const double rho = len3(U);
        if (!norvec(rc, U)) return;
        double ga[3], gz[3];
        for (int i = 0; i < 3; ++i) {
            ga[i] = P0[i] + r0 * U[i];
            gz[i] = P1[i] + r1 * U[i];
        }
        const double* ends[2] = {ga, gz};
        // Close to an edge of the sweep both end points are replaced by those of the edge
        // generator.
        if (partial && sweep_edge(k, U, rho, &ends[0], &ends[1]) < 0) {
            *rc = BSNOPOINT;
            return;
        }
        // The cone's generator ends are averaged with their feet on the line to share the error.
        // This case leaves with *rc 46 together with two points, unlike the ordinary two-hit
        // results, which leave it 0.
        for (int h = 0; h < 2; ++h) {
            double f[3];
            foot_on(p0, dir, ends[h], f);
            for (int i = 0; i < 3; ++i)
                points[3 * h + i] = 0.5 * (ends[h][i] + f[i]);
        }
        *count = 2;
        *rc = 46;
        return;
    }
    // A line through the apex that follows no generator has no other point in common with the
    // cone.
    if (da2 < dsq) {
        if (bounded && apex == 0) {
            *rc = BSNOPOINT;
            return;
        }
        for (int i = 0; i < 3; ++i)
            points[i] = 0.5 * (P4[i] + K[i]);
        *count = 1;
        return;
    }
    if (delta < dtol) {
        // Parallel to a generator: one hit, by secant steps along the line.
        int m = 0;
        // Parameters are read from the largest component of dir, which for a unit vector is at
        // least 0.577, so the divisions below stay well conditioned.
        for (int i = 1; i < 3; ++i)
            if (std::fabs(dir[i]) > std::fabs(dir[m])) m = i;
        double q[3], KF[3];
        foot_on(P0, k.A, K, KF);
        foot_on(p0, dir, KF, q);
        // The secant starts from the point nearest the apex and from the foot, on the line, of
        // that point's own foot on the axis.
        double t1 = (K[m] - p0[m]) / dir[m], e1 = residual(k, K);
        double t2 = (q[m] - p0[m]) / dir[m], e2 = residual(k, q);
        bool converged = false;
        for (int it = 0; it < 20 && !converged; ++it) {
            if (std::fabs(e1) < dtol && std::fabs(e2) < dtol) {
                converged = true;
                break;
            }
            const double de = e2 - e1;
            double t;
            // Nearly equal residuals would make the secant step blow up, so the parameter is
            // nudged by dist_tol to get a fresh slope.
            if (std::fabs(de) < dtol) {
                if (std::fabs(e2) < dtol) {
                    converged = true;
                    break;
                }
                t = t2 + dtol;
            } else {
                // The zero of the straight line through the last two residuals. From t 0 with
                // error 4 and t 1 with error 2, the next t is 1 - 2 * 1 / -2 = 2.
                t = t2 - e2 * (t2 - t1) / de;
            }
            for (int i = 0; i < 3; ++i)
                q[i] = p0[i] + t * dir[i];
            t1 = t2;
            e1 = e2;
            t2 = t;
            e2 = residual(k, q);
        }
        if (!converged) {
            *rc = 4;
            return;
        }
        for (int i = 0; i < 3; ++i)
            q[i] = p0[i] + t2 * dir[i];
        if (bounded) {
            double F[3];
            foot_on(P0, k.A, q, F);
            const double h = dist3(P0, P1);
            // A foot no further than the axis length from either end lies between them, so two
            // distances replace a parameter test.
            if (!(dist3(P0, F) - h < dtol && dist3(P1, F) - h < dtol)) {
                *rc = BSNOPOINT;
                return;
            }
            if (partial) {
                double U[3];
                sub3(U, F, q);
                const double rho = len3(U);
                // On the axis there is no radial direction to compare with the sweep, so the hit
                // is taken as the apex.
                if (rho <= dtol) {
                    for (int i = 0; i < 3; ++i)
                        q[i] = 0.5 * (P4[i] + q[i]);
                } else {
                    for (double& v : U)
                        v /= rho;
                    const double *ga = nullptr, *gz = nullptr;
                    const int where = sweep_edge(k, U, rho, &ga, &gz);
                    if (where < 0) {
                        *rc = BSNOPOINT;
                        return;
                    }
                    if (where > 0) {
                        double g[3], f[3];
                        sub3(g, ga, gz);
                        if (!norvec(rc, g)) return;
                        // Moves the hit halfway to the edge generator. This can carry it just past
                        // an end circle, so end_clamp runs afterwards.
                        foot_on(ga, g, q, f);
                        for (int i = 0; i < 3; ++i)
                            q[i] = 0.5 * (q[i] + f[i]);
                        if (!end_clamp(k, q, rc)) return;
                    }
                }
            }
        }
        for (int i = 0; i < 3; ++i)
            points[i] = q[i];
        *count = 1;
        return;
    }
    // A line in a tangent plane touches the cone along one generator.
    double W[3], Wd[3], nrm[3];
    // W and Wd span the plane through the apex and the line. The apex lies off the line here, so
    // their cross product has a direction.
    sub3(W, P4, p0);
    for (int i = 0; i < 3; ++i)
        Wd[i] = W[i] + dir[i];
    cross3(W, Wd, nrm);
    if (!norvec(rc, nrm)) return;
    double U[3];
    cross3(k.A, nrm, U);
    // The double product removes the axial part of the normal, leaving the radial direction of the
    // generator to be tested for contact.
    cross3(U, k.A, U);
    if (!norvec(rc, U)) return;
    double ga[3], gz[3], dist = 0.0;
    for (int i = 0; i < 3; ++i) {
        ga[i] = P0[i] + r0 * U[i];
        gz[i] = P1[i] + r1 * U[i];
    }
    if (!meet_line(p0, dir, ga, ga, gz, hits[0], &dist, rc)) return;
    // Near contact the quadratic has two almost equal roots that rounding can turn complex, so
    // such a line is settled here with one hit.
    if (dist < dtol) {
        n = 1;
    } else {
        const double wa = dot3(W, k.A), ca2 = std::cos(alpha) * std::cos(alpha);
        // Coefficients from the constant term upwards of (X . A)^2 = cos^2(alpha) |X|^2, with X
        // running along the line from the apex. For a line square to the axis at height 2 and a
        // half-angle of 45 degrees they are 2, 0 and -0.5, so t is 2 or -2. The last one would
        // vanish for a line parallel to a generator, which has been handled above.
        double coef[3] = {wa * wa - ca2 * lensq3(W), 2.0 * (wa * c - ca2 * dot3(W, dir)), c * c - ca2};
        double re[2], im[2];
        int16_t degree = 2;
        if (!BSrpoly(rc, coef, &degree, re, im)) return;
        // Complex roots mean the line misses the cone. The negated comparison also rejects a root
        // that is not a number.
        if (!(std::fabs(im[0]) < 1e-7)) {
            *rc = BSNOPOINT;
            return;
        }
        n = 2;
        for (int h = 0; h < 2; ++h)
            for (int i = 0; i < 3; ++i)
                hits[h][i] = p0[i] + re[h] * dir[i];
        if (!bounded) {
            double F[3], t = 0.0;
            int32_t where = 0;
            foot_on(P0, k.A, hits[0], F);
            BSprptonln(P0, P1, F, &where, &t, rc);
            if (*rc != 0) return;
            // For an unbounded cone both hits are returned, and a first hit whose foot fails the
            // P0-P1 test trades places with the second.
            if (where == 0)
                for (int i = 0; i < 3; ++i)
                    std::swap(hits[0][i], hits[1][i]);
        }
    }
    if (bounded) {
        n = filter_hits(k, hits, n, rc);
        // A negative count means a helper failed and has set *rc, which differs from 0 hits left.
        if (n < 0) return;
        if (n == 0) {
            *rc = BSNOPOINT;
            return;
        }
    }
    for (int h = 0; h < n; ++h)
        for (int i = 0; i < 3; ++i)
            points[3 * h + i] = hits[h][i];
    *count = n;
}

} // extern "C"
