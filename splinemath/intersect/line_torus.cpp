// Lines perpendicular or parallel to the axis of a torus, cut through its
// circles.
#include "core/detail.h"
#include "core/vec.h"
#include "intersect/primitive_detail.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_linecone.h"
#include "splinemath/bs_lineprims.h"
#include "splinemath/bs_vector.h"

#include <cmath>

using namespace splinemath::detail;

namespace {

// Up to 8 candidate points before the sweep filter.
struct Candidates {
    double pts[8][3];
    int n = 0;
    void add(const double* p) {
        if (n >= 8) return;
        for (int i = 0; i < 3; ++i)
            pts[n][i] = p[i];
        ++n;
    }
};

// The unbounded line p0-p1 against the full circle of centre c, radius rad
// in the plane of normal nrm through c; the start point lies at c + rad u.
bool cut_circle(const double* p0, const double* p1, const double* c, const double* u, double rad,
                const double* nrm, Candidates* out, int32_t* rc) {
    const double tol = BSparameters[BSTOLDIST];
    if (rad <= tol) {
        // A circle shrunk to its centre: met only where the line passes it.
        double d[3], f[3];
        sub3(d, p0, p1);
        if (!norvec(rc, d)) return false;
        foot_on(p0, d, c, f);
        if (dist3(f, c) < tol) out->add(c);
        return true;
    }
    double start[3];
    for (int i = 0; i < 3; ++i)
        start[i] = c[i] + rad * u[i];
    int32_t n = 0;
    double pts[6];
    BSxlnarc(p0, p1, 1, c, start, start, nrm, rad, 0, nullptr, nullptr, &n, pts, rc);
    if (*rc != 0) return false;
    for (int k = 0; k < n && k < 2; ++k)
        out->add(pts + 3 * k);
    return true;
}

} // namespace

extern "C" {

void BSxlntorus(const double* p0, const double* p1, const double* P0, const double* N, double R, const double* X,
                const double* P1, const double* Y, double rho, const double* V3, int16_t partial, double* V4,
                double sweep_axis, double sweep_profile, int32_t* count, double* points, int32_t* rc) {
    *rc = 0;
    *count = 0;
    RcLog log(rc, "BSxlntorus");
    const double dtol = BSparameters[BSTOLDIST], atol = BSparameters[BSTOLANGLE];
    double D[3];
    if (!line_unit(p0, p1, D, rc)) return;
    double Yp[3];
    cross3(N, X, Yp);
    if (!norvec(rc, Yp)) return;
    if (!partial) {
        for (int i = 0; i < 3; ++i)
            V4[i] = V3[i];
        sweep_axis = sweep_profile = kTwoPi;
    }
    const double a = std::fabs(dot3(D, N));
    const bool perpendicular = a < atol;
    if (!perpendicular && !(std::fabs(a - 1.0) < atol)) {
        *rc = 48;
        return;
    }
    int16_t parallel = 0;
    double dist = 0.0, C0[3], C1[3];
    BSlldist(rc, p0, P0, D, N, &parallel, &dist, C0, C1);
    if (*rc != 0) return;
    if (dist > R + rho + dtol) return;

    Candidates cand;
    if (perpendicular) {
        double F[3], H[3];
        foot_on(P0, N, p0, F);
        sub3(H, F, p0);
        // p0 on the axis: the line itself is a radial direction.
        if (!normalize3(H))
            for (int i = 0; i < 3; ++i)
                H[i] = D[i];
        double M[3], nrm[3], F1[3];
        for (int i = 0; i < 3; ++i) {
            M[i] = P0[i] + R * H[i];
            F1[i] = F[i] + H[i];
        }
        cross3(H, N, nrm);
        if (!norvec(rc, nrm)) return;
        Candidates radial;
        if (!cut_circle(F, F1, M, H, rho, nrm, &radial, rc)) return;
        for (int k = 0; k < radial.n; ++k) {
            const double* h = radial.pts[k];
            double G[3], U[3];
            foot_on(P0, N, h, G);
            sub3(U, G, h);
            const double rad = len3(U);
            if (rad > 0.0)
                for (double& c : U)
                    c /= rad;
            if (!cut_circle(p0, p1, G, U, rad, N, &cand, rc)) return;
        }
    } else {
        double K[3], W[3];
        foot_on(p0, D, P0, K);
        sub3(W, P0, K);
        const double d = len3(W);
        if (d * d < BSparameters[BSTOLSQDIST]) {
            // The line is the axis: it meets a horn torus at its centre and
            // a spindle torus at the two tips of its inner lemon.
            const double gap = std::fabs(R - rho);
            if (gap < dtol) {
                cand.add(P0);
            } else if (gap == dtol) {
                *rc = 48;
                return;
            } else if (rho > R) {
                const double h = std::sqrt(rho * rho - R * R);
                double q[3];
                for (int s = -1; s <= 1; s += 2) {
                    for (int i = 0; i < 3; ++i)
                        q[i] = P0[i] + s * h * N[i];
                    cand.add(q);
                }
            }
        } else {
            for (double& c : W)
                c /= d;
            double nrm[3];
            cross3(N, W, nrm);
            if (!norvec(rc, nrm)) return;
            // The profile circle on the line's side, and for a spindle torus
            // the far one too where it reaches across the axis to the line.
            for (int side = 1; side >= -1; side -= 2) {
                if (side < 0 && !(rho > R && d < rho - R + dtol)) break;
                double c[3], u[3];
                for (int i = 0; i < 3; ++i) {
                    u[i] = side * W[i];
                    c[i] = P0[i] + R * u[i];
                }
                if (!cut_circle(p0, p1, c, u, rho, nrm, &cand, rc)) return;
            }
        }
    }

    const bool test_axis = partial && std::fabs(sweep_axis - kTwoPi) > 1e-10;
    const bool test_profile = partial && std::fabs(sweep_profile - kTwoPi) > 1e-10;
    double Z3[3];
    cross3(Y, V3, Z3);
    if ((test_profile) && !norvec(rc, Z3)) return;
    int kept = 0;
    for (int k = 0; k < cand.n && kept < 4; ++k) {
        const double* q = cand.pts[k];
        double Fa[3], U[3];
        foot_on(P0, N, q, Fa);
        sub3(U, Fa, q);
        const double r = len3(U);
        int16_t quadrant = 0;
        double angle = 0.0;
        // A point on the axis lies in every meridian.
        if (test_axis && r > dtol) {
            BSangqdofpt(FALSE, Fa, X, Yp, N, q, &quadrant, &angle, rc);
            if (*rc != 0) return;
            if (angle > sweep_axis) continue;
        }
        if (test_profile) {
            double Cp[3];
            for (int i = 0; i < 3; ++i)
                Cp[i] = r <= dtol ? q[i] : Fa[i] + r * X[i];
            BSangqdofpt(FALSE, P1, V3, Z3, Y, Cp, &quadrant, &angle, rc);
            if (*rc != 0) return;
            if (angle > sweep_profile) continue;
        }
        for (int i = 0; i < 3; ++i)
            points[3 * kept + i] = q[i];
        ++kept;
    }
    *count = kept;
}

} // extern "C"
