// Newton refinement of curve/surface intersection points.
#include "analysis/analysis_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_cveval.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_sfproj.h"

#include <cmath>
#include <cstring>

using namespace splinemath::detail;

namespace {

// Clamps x into [lo, hi], snapping to an end within tolerance.
void clamp_snap(double& x, double lo, double hi, double tl) {
    const double e1 = x - lo, e2 = hi - x;
    if (std::fabs(e1) < tl || e1 < 0.0) x = lo;
    if (std::fabs(e2) < tl || e2 < 0.0) x = hi;
}

// S_u and S_v for a point where one of them vanishes: taken a little
// inside the surface, first along v, then along u (s: 9 doubles, S, S_u,
// S_v, replaced in place).
bool substitute(const BSsurface* sf, double u, double v, double* s, int32_t* rc) {
    int32_t su = 0, sv = 0;
    BSfindspn(rc, &sf->u_order, &sf->u_num_poles, sf->u_knots, &u, &su);
    if (*rc == 0) BSfindspn(rc, &sf->v_order, &sf->v_num_poles, sf->v_knots, &v, &sv);
    if (*rc != 0) return false;
    BSsfeval1(sf, u, v, su, sv, s, rc);
    if (*rc != 0) return false;
    const double zt = tol(BSTOLZERO), ft = tol(BSTOLFINE);
    auto good = [&](const double* e) {
        double a[3], b[3], x[3];
        std::memcpy(a, e + 3, sizeof a);
        std::memcpy(b, e + 6, sizeof b);
        if (len3(a) <= zt || len3(b) <= zt) return false;
        normalize3(a), normalize3(b);
        cross3(a, b, x);
        return lensq3(x) > tol(BSTOLSQANGLE);
    };
    const double* vk = sf->v_knots;
    const double* uk = sf->u_knots;
    const double vs = vk[sf->v_order - 1], us = uk[sf->u_order - 1];
    const double hv = std::fabs(v - vs) <= ft ? 0.001 * (vk[sf->v_order] - vs)
                                               : -0.001 * (vk[sf->v_num_poles] - vk[sf->v_num_poles - 1]);
    const double hu = std::fabs(u - us) <= ft ? 0.001 * (uk[sf->u_order] - us)
                                               : -0.001 * (uk[sf->u_num_poles] - uk[sf->u_num_poles - 1]);
    double e[9];
    for (int i = 1; i <= 5; ++i) {
        BSsfeval1(sf, u, v + i * hv, su, sv, e, rc);
        if (*rc != 0) return false;
        if (good(e)) {
            std::memcpy(s + 3, e + 3, 3 * sizeof(double));
            return true;
        }
    }
    for (int i = 1; i <= 5; ++i) {
        BSsfeval1(sf, u + i * hu, v, su, sv, e, rc);
        if (*rc != 0) return false;
        if (good(e)) {
            std::memcpy(s + 6, e + 6, 3 * sizeof(double));
            return true;
        }
    }
    return true;
}

} // namespace

extern "C" {

void BScvsf_iter(BScurve* curve, BSsurface* surface, double t_init, double u_init, double v_init, double tol_t,
                 double tol_uv, double* t, double* u, double* v, double* point, int16_t* converged, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BScvsf_iter");
    *converged = 0;
    *t = t_init, *u = u_init, *v = v_init;
    const BSsurface* sf = surface;
    const double cs = curve->knots[curve->order - 1], ce = curve->knots[curve->num_poles];
    const double us = sf->u_knots[sf->u_order - 1], ue = sf->u_knots[sf->u_num_poles];
    const double vs = sf->v_knots[sf->v_order - 1], ve = sf->v_knots[sf->v_num_poles];
    const double ht = (ce - cs) / 3.0, hu = (ue - us) / 3.0, hv = (ve - vs) / 3.0;
    const double zt = tol(BSTOLZERO);
    double dt = 1.0, du = 1.0, dv = 1.0, s[9], q[6];
    int count = 0;
    bool stop = false;
    for (;;) {
        if ((std::fabs(du) < 0.1 * tol_uv && std::fabs(dv) < 0.1 * tol_uv && std::fabs(dt) < 0.1 * tol_t) || stop)
            break;
        clamp_snap(*u, us, ue, tol_uv);
        clamp_snap(*v, vs, ve, tol_uv);
        BSsfeval(sf, *u, *v, 1, s, rc);
        if (*rc != 0) return;
        clamp_snap(*t, cs, ce, tol_t);
        BScveval(curve, *t, 1, q, rc);
        if (*rc != 0) return;
        double D[3];
        for (int c = 0; c < 3; ++c)
            D[c] = s[c] - q[c];
        if (len3(D) < 0.1 * tol(BSTOLDIST)) {
            dt = du = dv = 0.0;
            continue;
        }
        if ((len3(s + 3) < zt || len3(s + 6) < zt) && !substitute(sf, *u, *v, s, rc)) return;
        double N[3], E[3];
        cross3(s + 3, s + 6, N);
        const double den = dot3(q + 3, N);
        if (std::fabs(den) < zt) {
            stop = true;
            ++count;
            continue;
        }
        cross3(q + 3, D, E);
        const double st = dot3(D, N) / den, su = -dot3(s + 6, E) / den, sv = dot3(s + 3, E) / den;
        if (std::fabs(st) > ht || std::fabs(su) > hu || std::fabs(sv) > hv) return;
        dt = st, du = su, dv = sv;
        *t += dt, *u += du, *v += dv;
        if (++count >= 10) break;
    }
    if (count < 10 && !stop) {
        *converged = 1;
        for (int c = 0; c < 3; ++c)
            point[c] = 0.5 * (s[c] + q[c]);
    }
}

} // extern "C"
