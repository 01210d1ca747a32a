// Minimum distance from a point to a surface: normal feet by Newton
// iteration from a coarse stroking grid, and the boundary and cusp
// iso-curves where no foot lies on the nearest point.
#include "analysis/analysis_detail.h"
#include "analysis/geom_detail.h"
#include "core/detail.h"
#include "core/vec.h"
#include "splinemath/bs_curvature.h"
#include "splinemath/bs_cvdist.h"
#include "splinemath/bs_geom.h"
#include "splinemath/bs_knots.h"
#include "splinemath/bs_linedist.h"
#include "splinemath/bs_newton.h"
#include "splinemath/bs_sfdist.h"
#include "splinemath/bs_sfeval.h"
#include "splinemath/bs_sfsplit.h"
#include "splinemath/bs_sort.h"
#include "splinemath/bs_surfstroke.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using namespace splinemath::detail;

namespace {

// Result code of BSmdstbdcsi when it has no iso-curve point to offer. BSmdistptsf clears it if a
// foot was found.
constexpr int32_t kNoCurve = -12;

struct Box {
    double us, ue, vs, ve;
};
// The domain runs from knot order - 1 to knot num_poles in each direction, not over the whole knot
// array.
Box range_of(const BSsurface* sf) {
    return {sf->u_knots[sf->u_order - 1], sf->u_knots[sf->u_num_poles], sf->v_knots[sf->v_order - 1],
            sf->v_knots[sf->v_num_poles]};
}

// What foot_residual needs besides the parameters, handed through the solver's user pointer. A
// derivative no longer than dtol is not normalized.
struct FootData {
    const BSsurface* sf;
    double point[3];
    double dtol;
};

// Residual for BSqnwt2: the offset from the point to the surface, projected on the directions of
// S_u and S_v. Both components vanish where the offset is normal to the surface. FALSE means that
// the evaluation failed.
BSboolean foot_residual(int32_t* rc, double* x, double* f, void** user) {
    const FootData* d = static_cast<const FootData*>(*user);
    const BSsurface* sf = d->sf;
    // The parameters are passed by address, so an adjustment reaches the solver's own x as well.
    BSadjpar(sf->u_knots, sf->u_order, sf->u_num_poles, &x[0], rc);
    BSadjpar(sf->v_knots, sf->v_order, sf->v_num_poles, &x[1], rc);
    double s[9];
    BSsfeval(sf, x[0], x[1], 1, s, rc);
    if (*rc != 0) return FALSE;
    f[0] = f[1] = 0.0;
    double w[3];
    for (int c = 0; c < 3; ++c)
        w[c] = s[c] - d->point[c];
    // So short an offset has no useful direction; the zeros already in f report the point as a
    // solution.
    if (lensq3(w) < 0.1 * tol(BSTOLSQDIST)) return TRUE;
    double* su = s + 3;
    double* sv = s + 6;
    // Unit tangents make the residuals lengths, independent of how fast the surface is
    // parametrized. Dividing by a nearly zero derivative would only magnify its rounding.
    if (len3(su) > d->dtol) normalize3(su);
    if (len3(sv) > d->dtol) normalize3(sv);
    f[0] = dot3(w, su);
    f[1] = dot3(w, sv);
    return TRUE;
}

} // namespace

extern "C" {

// Searches one foot of a normal from start. found stays 0 without an error when the solver gives
// up with code -1 or uses all 50 iterations, and u, v, dist and base are then left untouched.
void BSptnorpch(const double* point, BSsurface* surface, const double* start, int32_t* found, double* dist,
                double* u, double* v, double* base, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSptnorpch");
    *found = 0;
    const Box b = range_of(surface);
    const double k = surface_ktol(surface, rc);
    if (*rc != 0) return;
    FootData data{surface, {point[0], point[1], point[2]}, tol(BSTOLDIST)};
    double low[2] = {b.us, b.vs}, high[2] = {b.ue, b.ve};
    double x0[2] = {std::clamp(start[0], b.us, b.ue), std::clamp(start[1], b.vs, b.ve)}, sol[2] = {0, 0};
    BSboolean periodic[2] = {static_cast<BSboolean>(surface->u_phy_closed ? 1 : 0),
                             static_cast<BSboolean>(surface->v_phy_closed ? 1 : 0)};
    BSqnwt_problem pr{low, high, 0.1 * tol(BSTOLDIST), 0.25 * k, 2, 50, 1, periodic, &data, x0, 0, sol, 0.0};
    // k can be zero. The negated test also catches a NaN, so the solver gets a positive step
    // tolerance either way.
    if (!(pr.step_tol > 0.0)) pr.step_tol = 1e-12;
    if (!BSqnwt2(rc, &pr, foot_residual)) {
        if (*rc == -1) *rc = 0;
        return;
    }
    if (pr.iterations >= 50) return;
    double uu = sol[0], vv = sol[1];
    // The end of a closed direction is the same line as its start, so a foot there is reported at
    // the start value.
    if (surface->u_phy_closed && std::fabs(uu - b.ue) < 0.1 * k) uu = b.us;
    if (surface->v_phy_closed && std::fabs(vv - b.ve) < 0.1 * k) vv = b.vs;
    double P[3];
    BSsfeval(surface, uu, vv, 0, P, rc);
    if (*rc != 0) return;
    double d = dist3(P, point);
    // Snap to a side when that hardly changes the distance.
    const double K = 100.0 * k;
    // su and sv are trial values, moved to a side that lies within K. They are evaluated as a pair
    // and kept or dropped as a pair: a corner snap that changes the distance too much also gives
    // up the snap in the other parameter.
    double su = uu, sv = vv;
    if (std::fabs(uu - b.us) < K) su = b.us;
    else if (std::fabs(uu - b.ue) < K) su = surface->u_phy_closed ? b.us : b.ue;
    if (std::fabs(vv - b.vs) < K) sv = b.vs;
    else if (std::fabs(vv - b.ve) < K) sv = surface->v_phy_closed ? b.vs : b.ve;
    if (su != uu || sv != vv) {
        double Q[3];
        BSsfeval(surface, su, sv, 0, Q, rc);
        if (*rc != 0) return;
        const double dq = dist3(Q, point);
        if (std::fabs(dq - d) < tol(BSTOLDIST)) uu = su, vv = sv, d = dq, std::memcpy(P, Q, sizeof P);
    }
    *u = uu, *v = vv, *dist = d;
    std::memcpy(base, P, sizeof P);
    *found = 1;
}

// Moves a Newton start uv, in place, off spots where a tangent vanishes or jumps: collapsed sides
// first, then ordinary sides, then cusp lines. u_moved and v_moved keep a parameter shifted by one
// stage from being shifted again by a later one.
void BSmvuvobdcs(BSsurface* surface, const double* point, int32_t nu, const double* u_cusps, int32_t nv,
                 const double* v_cusps, double* uv, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmvuvobdcs");
    const BSsurface* sf = surface;
    const Box b = range_of(sf);
    const double k = surface_ktol(sf, rc);
    if (*rc != 0) return;
    const int32_t U = sf->u_num_poles, V = sf->v_num_poles, last = U * V - 1;
    // Lengths of the first and last knot spans in each direction. The shifts below are fractions
    // of these, so they follow the scale of the parametrization.
    const double du0 = sf->u_knots[sf->u_order] - b.us, duL = b.ue - sf->u_knots[U - 1];
    const double dv0 = sf->v_knots[sf->v_order] - b.vs, dvL = b.ve - sf->v_knots[V - 1];
    double& u = uv[0];
    double& v = uv[1];
    bool u_moved = false, v_moved = false;
    // Near a collapsed side the start is moved well clear of it, by a tenth of the end span. With
    // b.us = 0 and du0 = 2, a start at u = 0.01 is within 0.02 of the side and goes to 0.21.
    if (side_collapsed(sf, 0, U, V, 0) && std::fabs(u - b.us) < 0.01 * du0) u += 0.1 * du0, u_moved = true;
    if (side_collapsed(sf, U - 1, U, V, last) && std::fabs(u - b.ue) < 0.01 * duL) u -= 0.1 * duL, u_moved = true;
    if (side_collapsed(sf, 0, 1, U, 0) && std::fabs(v - b.vs) < 0.01 * dv0) {
        v += 0.1 * dv0, v_moved = true;
    } else if (side_collapsed(sf, U * (V - 1), 1, U, last) && std::fabs(v - b.ve) < 0.01 * dvL) {
        v -= 0.1 * dvL, v_moved = true;
    }
    if (!u_moved) {
        // At an ordinary side only a start within the knot tolerance is moved, and only by a
        // hundredth of the end span.
        if (std::fabs(u - b.us) < k) u += 0.01 * du0, u_moved = true;
        else if (std::fabs(u - b.ue) < k) u -= 0.01 * duL, u_moved = true;
    }
    if (!v_moved) {
        if (std::fabs(v - b.vs) < k) v += 0.01 * dv0, v_moved = true;
        else if (std::fabs(v - b.ve) < k) v -= 0.01 * dvL, v_moved = true;
    }
    // Off a cusp line, towards the side nearer the point.
    auto off_cusps = [&](bool in_u, int32_t n, const double* cusps, double lo, double hi, double d0, double dL) {
        double& x = in_u ? u : v;
        for (int32_t c = 0; c < n; ++c) {
            // x is read afresh for each cusp, so later cusps are compared with a value that may
            // already have moved.
            if (std::fabs(cusps[c] - x) >= k) continue;
            double o = 0.005 * (d0 + dL);
            // The common step is the mean of one per cent of both end spans; a step that would
            // leave the domain is replaced by one per cent of the span at that end. With d0 = 1
            // and dL = 3, o is 0.02, and next to lo the step is 0.01.
            const double om = x - o < lo ? 0.01 * d0 : o, op = x + o > hi ? 0.01 * dL : o;
            double a[3], bb[3];
            BSsfeval(sf, in_u ? x - om : u, in_u ? v : x - om, 0, a, rc);
            if (*rc != 0) return;
            BSsfeval(sf, in_u ? x + op : u, in_u ? v : x + op, 0, bb, rc);
            if (*rc != 0) return;
            x = distsq3(bb, point) <= distsq3(a, point) ? x + op : x - om;
        }
    };
    if (!u_moved) off_cusps(true, nu, u_cusps, b.us, b.ue, du0, duL);
    // Runs after u, so the two samples are taken at the u already moved.
    if (*rc == 0 && !v_moved) off_cusps(false, nv, v_cusps, b.vs, b.ve, dv0, dvL);
}

// Nearest point on the iso-curves u = u_values[c] and v = v_values[c - nu], numbered in that
// order. The curves are visited by growing distance of their pole boxes, so that most of the exact
// curve searches can be spared.
void BSmdstbdcsi(BSsurface* surface, const double* point, int32_t nu, const double* u_values, int32_t nv,
                 const double* v_values, double* u, double* v, double* base, double* dist, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSmdstbdcsi");
    const int32_t n = std::max(0, nu) + std::max(0, nv);
    if (n == 0) {
        *rc = kNoCurve;
        return;
    }
    ScratchCurve iso(std::max(surface->u_num_poles, surface->v_num_poles), surface->rational,
                     std::max(surface->u_num_knots, surface->v_num_knots), rc);
    if (!iso.ok()) return;
    WorkArray<double, 100> boxd(static_cast<size_t>(n));
    WorkArray<int32_t, 100> tags(static_cast<size_t>(n));
    if (!boxd.ok() || !tags.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    // Each extraction overwrites the one scratch curve. The first loop keeps only box distances,
    // and the second has to extract a curve again before searching it.
    auto extract = [&](int32_t c) {
        const int16_t dir = c < nu ? 1 : 2;
        const double t = c < nu ? u_values[c] : v_values[c - nu];
        const int16_t off = 0;
        BSconstprcv(rc, surface, &dir, &t, &off, iso.get());
    };
    for (int32_t c = 0; c < n; ++c) {
        extract(c);
        if (*rc != 0) return;
        BScurve* cv = iso.get();
        double mn[3], mx[3];
        BSbx2(rc, &cv->num_poles, cv->poles, cv->rational ? cv->weights : nullptr, mn, mx);
        BSbx3(rc, point, mn, mx, &boxd[c]);
        *rc = 0;
    }
    // tags receives the visiting order, while boxd is still read by curve number.
    BStagsort(rc, &n, boxd.data(), tags.data());
    if (*rc != 0) return;
    // Like with like: squared box distances against the squared best.
    double best = std::numeric_limits<double>::infinity(), bound = best;
    bool have = false;
    for (int32_t o = 0; o < n; ++o) {
        const int32_t c = tags[o];
        // The boxes come nearest first, so none after this one can hold a nearer point. A best
        // distance of 3 gives bound 9, and a box at squared distance 10 ends the search.
        if (boxd[c] > bound) break;
        extract(c);
        if (*rc != 0) return;
        double t = 0.0, foot[3], d = 0.0;
        BSmdstptcv(iso.get(), point, &t, foot, &d, rc);
        if (*rc != 0) return;
        if (d < best) {
            have = true;
            best = d, bound = d * d;
            *u = c < nu ? u_values[c] : t;
            *v = c < nu ? t : v_values[c - nu];
            std::memcpy(base, foot, sizeof foot);
            *dist = d;
        }
        // The point lies on this curve within tolerance; a smaller distance would not change that.
        if (d < tol(BSTOLDIST)) break;
    }
    if (!have) *rc = kNoCurve;
}

// Lists the sides and the cusp lines of the surface and lets BSmdstbdcsi find the nearest point on
// them.
void BSmdstbdcsp(int32_t* rc, BSsurface* surface, const double* point, double* u, double* v, double* base,
                 double* dist) {
    *rc = 0;
    RcLog log(rc, "BSmdstbdcsp");
    const BSsurface* sf = surface;
    const Box b = range_of(sf);
    // Room for each interior knot, the seam and both sides. With 7 poles of order 4 there are 3
    // interior knots, hence 6 entries.
    const int32_t cu = sf->u_num_poles - sf->u_order + 3, cv = sf->v_num_poles - sf->v_order + 3;
    WorkArray<double, 100> us(static_cast<size_t>(cu)), vs(static_cast<size_t>(cv));
    if (!us.ok() || !vs.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t nu = 0, nv = 0;
    if (sf->u_order < sf->u_num_poles || sf->v_order < sf->v_num_poles) {
        // The cusps are written from entry 1 on, since entry 0 is kept for the start side.
        BSfndsfcsp(surface, &nu, us.data() + 1, &nv, vs.data() + 1, rc);
        if (*rc != 0) return;
    }
    us[0] = b.us, vs[0] = b.vs;
    ++nu, ++nv;
    // In a closed direction the end side is the start side again, so it is not searched twice.
    if (!sf->u_phy_closed) us[nu++] = b.ue;
    if (!sf->v_phy_closed) vs[nv++] = b.ve;
    BSmdstbdcsi(surface, point, nu, us.data(), nv, vs.data(), u, v, base, dist, rc);
}

// Looks for the nearest foot by Newton from up to three starts, two of them taken from a stroked
// grid. When none converges count stays 0, but u, v, base and dist still describe a surface point
// near the best grid point, which BSmdistptsf goes on to compare.
void BSptnorsf(BSsurface* surface, const double* point, int32_t* count, double* u, double* v, double* base,
               double* dist, int32_t* rc) {
    *rc = 0;
    RcLog log(rc, "BSptnorsf");
    *count = 0;
    BSsurface* sf = surface;
    const Box b = range_of(sf);
    const double k = surface_ktol(sf, rc);
    if (*rc != 0) return;
    // Extra grid points between neighbours, fewer where there are many poles already: order 4
    // gives 5, more than 100 poles give 0 in u and 1 in v.
    auto density = [](int16_t order, int32_t np, bool is_v) -> int32_t {
        if (np > 100) return is_v ? 1 : 0;
        if (order == 2) return np > 2 ? 5 : 4;
        return 2 * order - 3;
    };
    const int32_t du = density(sf->u_order, sf->u_num_poles, false), dv = density(sf->v_order, sf->v_num_poles, true);
    // With 7 poles and density 5 this is 6 * 6 + 3 = 39 values.
    const size_t ru = static_cast<size_t>(sf->u_num_poles - 1) * (du + 1) + 3;
    const size_t rv = static_cast<size_t>(sf->v_num_poles - 1) * (dv + 1) + 3;
    WorkArray<double, 100> un(ru), vn(rv);
    WorkArray<double, 300> grid(3 * ru * rv);
    if (!un.ok() || !vn.ok() || !grid.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t mu = 0, mv = 0, cnt = 0;
    const double f = k > 0.0 ? std::min(10000.0 * k, 1.0 / 3.0) : 1.0 / 3.0;
    BSsfndpchrg(sf, du, dv, 0, 0, nullptr, nullptr, 1, f, &mu, &mv, un.data(), vn.data(), &cnt, grid.data(), rc);
    if (*rc != 0) return;
    // Nearest grid point, and the previous best when it lies apart.
    double best = dist3(grid.data(), point), best_uv[2] = {un[0], vn[0]}, second_uv[2] = {un[0], vn[0]};
    int32_t bi = 0, bj = 0;
    for (int32_t i = 0; i < mv; ++i)
        for (int32_t j = 0; j < mu; ++j) {
            const double d = dist3(grid.data() + 3 * (static_cast<size_t>(i) * mu + j), point);
            if (d < best) {
                // The former best becomes the second start only if it is more than two grid steps
                // away in one direction, since a closer one would tend to lead to the same foot. A
                // best that moves from j = 4 to 6 in the same row leaves second_uv alone; a move
                // to 7 replaces it.
                if (std::abs(j - bj) > 2 || std::abs(i - bi) > 2) second_uv[0] = best_uv[0], second_uv[1] = best_uv[1];
                best = d, bi = i, bj = j, best_uv[0] = un[j], best_uv[1] = vn[i];
            }
        }
    const int32_t nuc = sf->u_num_poles - sf->u_order + 2, nvc = sf->v_num_poles - sf->v_order + 2;
    WorkArray<double, 100> ucs(static_cast<size_t>(nuc)), vcs(static_cast<size_t>(nvc));
    if (!ucs.ok() || !vcs.ok()) {
        *rc = BSNOSTKMEMORY;
        return;
    }
    int32_t ncu = 0, ncv = 0;
    BSfndsfcsp(sf, &ncu, ucs.data(), &ncv, vcs.data(), rc);
    if (*rc != 0) return;
    BSmvuvobdcs(sf, point, ncu, ucs.data(), ncv, vcs.data(), best_uv, rc);
    if (*rc == 0) BSmvuvobdcs(sf, point, ncu, ucs.data(), ncv, vcs.data(), second_uv, rc);
    if (*rc != 0) return;
    int32_t found = 0, found2 = 0;
    BSptnorpch(point, sf, best_uv, &found, dist, u, v, base, rc);
    if (*rc != 0) return;
    double d2 = 0, u2 = 0, v2 = 0, b2[3];
    BSptnorpch(point, sf, second_uv, &found2, &d2, &u2, &v2, b2, rc);
    if (*rc != 0) return;
    // dist is read only if the first start gave a foot. The second foot must also beat the nearest
    // grid point, or it belongs to a farther part of the surface.
    if (found2 && (!found || d2 < *dist) && d2 < best) {
        *dist = d2, *u = u2, *v = v2, std::memcpy(base, b2, sizeof b2);
        found = 1;
    }
    if (!found) {
        double start[2] = {best_uv[0], best_uv[1]};
        bool extra = false;
        // Last attempt for a surface with just two poles in one direction: the start goes to the
        // middle of the other direction and keeps its remaining parameter.
        if (sf->v_num_poles == 2) start[0] = 0.5 * (b.us + b.ue), extra = true;
        else if (sf->u_num_poles == 2) start[1] = 0.5 * (b.vs + b.ve), extra = true;
        if (extra) {
            BSptnorpch(point, sf, start, &found, dist, u, v, base, rc);
            if (*rc != 0) return;
        }
    }
    if (found) {
        *count = 1;
        return;
    }
    *u = best_uv[0], *v = best_uv[1];
    // No foot was found, so the adjusted grid start is evaluated as a stand-by answer with count
    // 0.
    BSsfeval(sf, *u, *v, 0, base, rc);
    if (*rc != 0) return;
    *dist = dist3(base, point);
}

// The minimum is either a foot of a normal or a point on a side or cusp line, so both searches are
// run and the lesser distance wins. The return value is TRUE on every path; errors show only in
// rc.
BSboolean BSmdistptsf(int32_t* rc, BSsurface* surface, const double* point, double* u, double* v, double* base,
                      double* dist) {
    *rc = 0;
    RcLog log(rc, "BSmdistptsf");
    int32_t count = 0;
    BSptnorsf(surface, point, &count, u, v, base, dist, rc);
    if (*rc != 0) return TRUE;
    // A foot at zero distance cannot be improved, so the iso-curves are skipped.
    if (count > 0 && *dist < tol(BSTOLDIST)) return TRUE;
    double bu = 0, bv = 0, bb[3], bd = 0;
    BSmdstbdcsp(rc, surface, point, &bu, &bv, bb, &bd);
    if (*rc == kNoCurve && count > 0) {
        *rc = 0;
        return TRUE;
    }
    if (*rc != 0) return TRUE;
    if (bd < *dist) *u = bu, *v = bv, *dist = bd, std::memcpy(base, bb, sizeof bb);
    return TRUE;
}

// The box of the poles rejects distant points before the full distance search is paid for. In that
// case on is FALSE and u and v are not set.
BSboolean BSprptonsf(int32_t* rc, BSsurface* surface, const double* point, double* u, double* v, int16_t* on) {
    *rc = 0;
    RcLog log(rc, "BSprptonsf");
    *on = FALSE;
    const int32_t n = surface->u_num_poles * surface->v_num_poles, dim = 3;
    double mn[3], mx[3];
    BSbx2(rc, &n, surface->poles, surface->rational ? surface->weights : nullptr, mn, mx);
    if (!BSptinbx(rc, point, mn, mx, &dim)) return TRUE;
    double base[3], d = 0.0;
    BSmdistptsf(rc, surface, point, u, v, base, &d);
    if (*rc == 0) *on = d < tol(BSTOLDIST) ? TRUE : FALSE;
    return TRUE;
}

} // extern "C"
