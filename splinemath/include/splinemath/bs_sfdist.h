/* Point-to-surface distance: the foot of a normal from a point (Newton
   iteration from the nearest points of a coarse stroking grid), the
   nearest point on the boundary and cusp iso-curves, and the minimum of
   both. The parameter range of the surface is u_knots[u_order - 1] to
   u_knots[u_num_poles] and likewise in v. Every routine sets *rc to 0
   first and logs a non-zero code under its own name; tolerances are read
   (dist_tol, dist_sqtol, the surface's knot tolerance), never changed. */
#ifndef SPLINEMATH_BS_SFDIST_H
#define SPLINEMATH_BS_SFDIST_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Whether point lies on surface: on is FALSE first; outside the pole box
   (widened by dist_tol) nothing else is done; otherwise BSmdistptsf gives
   u, v and on = its distance < dist_tol. rc: out, codes of BSmdistptsf;
   surface, point: in; u, v: out, by address, written only inside the box;
   on: out, by address. Returns TRUE always; callers test rc. */
SPLINEMATH_API BSboolean BSprptonsf(int32_t* rc, BSsurface* surface, const double* point, double* u, double* v,
                                    int16_t* on);

/* The closest point of the surface to point: the foot of BSptnorsf, or the
   nearer answer of the boundary and cusp curves (BSmdstbdcsp) unless the
   foot lies within dist_tol. rc: out, codes of the routines called (a -12
   of the curve search is cleared when a foot exists); u, v: out, by
   address; base: out, the point; dist: out, by address. Returns TRUE. */
SPLINEMATH_API BSboolean BSmdistptsf(int32_t* rc, BSsurface* surface, const double* point, double* u, double* v,
                                     double* base, double* dist);

/* Foot of a normal from point: Newton runs (BSptnorpch) from the nearest
   point of a stroking grid and from one more candidate, moved off collapsed
   sides and cusps first. count: out, 1 with a foot, 0 when none was found
   (u, v, base, dist then give the nearest grid point); rc: out, 33 scratch,
   codes of BSsfndpchrg, BSfndsfcsp, BSmvuvobdcs, BSptnorpch, BSsfeval. */
SPLINEMATH_API void BSptnorsf(BSsurface* surface, const double* point, int32_t* count, double* u, double* v,
                              double* base, double* dist, int32_t* rc);

/* One Newton run for the foot of a normal from start (u, v): found 1 and
   the outputs written when it converged within 50 iterations (a solution
   within 100 times the knot tolerance of a side is snapped to it when that
   changes the distance by less than dist_tol; on a closed direction the
   range end is reported as its start); found 0 and the outputs untouched
   otherwise. rc: out, codes of BSqnwt2 other than its -1, of BSsfeval. */
SPLINEMATH_API void BSptnorpch(const double* point, BSsurface* surface, const double* start, int32_t* found,
                               double* dist, double* u, double* v, double* base, int32_t* rc);

/* Nearest point of the boundary iso-curves (the range ends, the end of a
   closed direction left out) and of the cusp lines. Outputs as
   BSmdistptsf; rc: out, 33 scratch, -12 no curve, codes of BSfndsfcsp and
   BSmdstbdcsi. */
SPLINEMATH_API void BSmdstbdcsp(int32_t* rc, BSsurface* surface, const double* point, double* u, double* v,
                                double* base, double* dist);

/* Nearest point of the iso-curves at the nu u values (curves along v) and
   the nv v values (curves along u), searched in the order of their pole
   boxes' distance, stopping at the first within dist_tol and skipping
   curves whose box is farther than the best distance. nu, nv: by value;
   u_values, v_values: in; u, v, base, dist: out; rc: out, -12 when there
   is no curve, 33 scratch, codes of BSconstprcv, BSmdstptcv, BStagsort. */
SPLINEMATH_API void BSmdstbdcsi(BSsurface* surface, const double* point, int32_t nu, const double* u_values,
                                int32_t nv, const double* v_values, double* u, double* v, double* base,
                                double* dist, int32_t* rc);

/* Moves a start (u, v) off collapsed sides (by a tenth of the side's span),
   off the range ends (by a hundredth) and off cusp lines (towards the side
   nearer the point). nu, nv: by value; u_cusps, v_cusps: in; uv: in/out;
   rc: out, codes of BSsfkttol2, BSsfeval. */
SPLINEMATH_API void BSmvuvobdcs(BSsurface* surface, const double* point, int32_t nu, const double* u_cusps,
                                int32_t nv, const double* v_cusps, double* uv, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
