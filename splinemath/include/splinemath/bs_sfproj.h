/* Projection of points onto a surface along a direction, and Newton
   refinement of an intersection point of a curve and a surface. */
#ifndef SPLINEMATH_BS_SFPROJ_H
#define SPLINEMATH_BS_SFPROJ_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Refines the intersection of curve and surface from (t_init, u_init,
   v_init) (by value) with Newton steps on Q(t) = S(u, v), parameters
   clamped into the ranges (snapped to an end within tol_t, tol_uv, by
   value), at most 10 steps; a step beyond a third of a range ends it
   unconverged with the parameters before that step. Where S_u or S_v
   vanishes (a collapsed side) derivatives taken a little inside the
   surface stand in. t, u, v: out, the parameters reached, converged or
   not; point: out, the midpoint of the last curve and surface points,
   written only when converged; converged: out, by address, 1 or 0 (a
   curve tangent to the surface ends unconverged; non-convergence is no
   failure). rc: out, codes of BSsfeval, BScveval, BSfindspn, BSsfeval1.
   Reads dist_tol, zero_tol, fine_tol and angle_sqtol. */
SPLINEMATH_API void BScvsf_iter(BScurve* curve, BSsurface* surface, double t_init, double u_init, double v_init,
                                double tol_t, double tol_uv, double* t, double* u, double* v, double* point,
                                int16_t* converged, int32_t* rc);

/* Every hit of the line through each point along a direction with the
   surface inside u_range x v_range (2 doubles each). num_vectors: by value,
   1 (one direction for all points) or num_points (direction k for point k;
   need not be unit); points: 3 * num_points; both_ways: by value, 0 keeps
   only hits not behind the point by more than dist_tol. counts: out,
   max(num_points, 1) entries, hits per point; the hits are grouped by point,
   repeats within dist_tol in every coordinate removed. When they fit
   (capacity, by value) they go to out_points (3 per hit) and out_params
   ((u, v) per hit) with allocated 0; otherwise allocated is 1 and
   new_points, new_params are BSdbgalloc blocks the caller frees with
   BSdbgfree. rc: out, -2 for num_vectors neither 1 nor num_points (nothing
   done); -13 when memory ran out (nothing written but counts, which hold
   the hits found so far; allocated 0, no block handed over); codes of the
   routines called. dist_tol is lowered to a tenth around each refinement
   and always put back. */
SPLINEMATH_API void BSpjmptssf(BSsurface* surface, int32_t num_points, const double* points, int32_t num_vectors,
                               const double* vectors, const double* u_range, const double* v_range,
                               int16_t both_ways, int32_t capacity, double* out_points, double* out_params,
                               int16_t* allocated, int32_t* counts, double** new_points, double** new_params,
                               int32_t* rc);

SPLINEMATH_END_DECLS

#endif
