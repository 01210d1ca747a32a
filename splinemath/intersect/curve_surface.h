// Internal forms of the curve/surface intersection shared by the driver, the
// candidate search and the hit refinement.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// The parameter ranges that every Newton iterate and every hit stays in.
struct CvsfRanges {
    double t[2], u[2], v[2];
};

// The caller's ranges held inside the knot ranges.
inline CvsfRanges clamped_ranges(const BScurve* cv, const BSsurface* sf, const double* tr, const double* ur,
                                 const double* vr) {
    auto clamp = [](double x, double lo, double hi) { return x < lo ? lo : x > hi ? hi : x; };
    const double t0 = cv->knots[cv->order - 1], t1 = cv->knots[cv->num_poles];
    const double u0 = sf->u_knots[sf->u_order - 1], u1 = sf->u_knots[sf->u_num_poles];
    const double v0 = sf->v_knots[sf->v_order - 1], v1 = sf->v_knots[sf->v_num_poles];
    return {{clamp(tr[0], t0, t1), clamp(tr[1], t0, t1)},
            {clamp(ur[0], u0, u1), clamp(ur[1], u0, u1)},
            {clamp(vr[0], v0, v1), clamp(vr[1], v0, v1)}};
}

// Node parameters of one direction inside range: range[0], the nodes
// strictly between range[0] + tol and range[1] - tol, range[1]. count: in,
// the number of poles; out, the nodes written (at most the poles + 2, the
// room nodes must have). zero: unused, 0.
void BScvsfnodrg(int16_t order, int32_t num_knots, const double* knots, int16_t periodic, const double* range,
                 double tol, int32_t zero, int32_t* count, double* nodes, int32_t* rc);

// BSspnpchint with Newton iterates and hits held inside r. Logs nothing.
void spnpchint_in(const CvsfRanges& r, BScurve* curve, BSsurface* surface, int32_t nun, const double* cnodes,
                  const double* unodes, const double* vnodes, const double* cv_pts, const double* grid,
                  const double* mids, const double* centres, int32_t** table, int32_t block, int32_t offset,
                  double ktol_c, double ktol_s, int32_t size, double* pts_buf, double* par_buf,
                  double* uv_buf, int16_t merge_by_dist, int32_t* n_int, int16_t* alloc, double** pts,
                  double** par, double** uv, int32_t* rc);

// Refines one start (t, u, v) into a hit inside r: accepted when Newton
// converges, curve and surface points lie within dist_tol and, unless first
// is set, the hit is no repeat of (prev_t, prev_uv) (all of t within 1000
// ktol_c, u and v within 1000 ktol_s). cosine: |unit tangent . unit normal|,
// 0 where the curve's tangent vanishes.
void BSspnpchitr(BScurve* curve, BSsurface* surface, const CvsfRanges& r, double t0, double u0, double v0,
                 double ktol_c, double ktol_s, int16_t first, double prev_t, const double* prev_uv, double* t,
                 double* uv, double* point, double* cosine, int16_t* accepted, int32_t* rc);

// Sorts count hits by parameter and merges repeats (within ktol_c, 1000
// ktol_c for two tangential hits; with merge_by_dist also points within
// dist_tol of an earlier hit). count: in/out.
void BSspnpchsrt(double* par, double* uv, double* pts, double ktol_c, int16_t merge_by_dist,
                 int16_t* tangential, int32_t* count, int32_t* rc);

// Exchanges two hits, each a point, a (u, v) pair and a parameter.
void BScvsfswp1(double* pt1, double* uv1, double* t1, double* pt2, double* uv2, double* t2);

} // namespace splinemath::detail
