/* Newton refinement of an intersection point of a curve and a surface. */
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

SPLINEMATH_END_DECLS

#endif
