/* Chord-height stroking of surfaces: a grid of u parameters, v parameters
   and the surface points at every pair (point (i, j) at index j nu + i),
   whose grid lines stay within chrdht_tol of the surface. Parameters
   increase strictly; the first and last of each direction are the ends of
   the surface or of the range. Result arrays come from BSdbgalloc and are
   the caller's to release with BSdbgfree; after a failure other than the
   warning 55 they are null and the counts 0. Code 55: the results are
   complete, but for some grid line halving reached intervals shorter than
   the knot tolerance while chrdht_tol was still missed (logged like a
   failure). Every routine sets *rc to 0 first and logs a non-zero code
   under its own name. Densities (by value, at least 0) are the extra
   values put between node values; mode (by value) 0 keeps all node values,
   any other value thins them where the grid lines stay straight, never
   across an interior knot of multiplicity order - 1; range_given (by
   value) with range_start (u, v) and range_end (u, v) limit the grid (a
   range beyond the surface is clamped to it); add_ends (by value) with
   end_fraction f (by value, strictly between 0 and 1) adds in each
   direction a parameter at the fraction f of the first and of the last
   node interval (one only in a direction whose phy_closed flag is set). */
#ifndef SPLINEMATH_BS_SURFSTROKE_H
#define SPLINEMATH_BS_SURFSTROKE_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* BSchtptstso with densities 0, mode 1, no range and no added ends.
   surface: in; nu, u_params, nv, v_params, points: out; rc: out, as
   BSchtptsfsz. */
SPLINEMATH_API void BSchtptstsf(BSsurface* surface, int32_t* nu, double** u_params, int32_t* nv,
                                double** v_params, double** points, int32_t* rc);

/* BSchtptsfsz with size -1 (chord-height counts only). */
SPLINEMATH_API void BSchtptstso(BSsurface* surface, int32_t u_density, int32_t v_density, int16_t mode,
                                int16_t range_given, double* range_start, double* range_end, int16_t add_ends,
                                double end_fraction, int32_t* nu, double** u_params, int32_t* nv,
                                double** v_params, double** points, int32_t* rc);

/* Stroke the surface: node parameters of BSsfndpchrg, the interval counts
   (the largest of each column and row of the patch counts of BSpchnumins
   for a negative size, of BSpchnminsz for a positive one; for mode -1 the
   flatness counts of BSpchnminpl, the nodes then thinned as mode 1) spread
   evenly inside each node interval, then for each direction of order
   above 2 every grid line whose chord midpoint misses the surface by more
   than chrdht_tol refined by halving. size: in, by value. rc: out, 33
   scratch, -13 result memory, -2 bad arguments or a size of 0, 3 a null
   surface, 55 the warning, codes of the routines called. */
SPLINEMATH_API void BSchtptsfsz(BSsurface* surface, int32_t u_density, int32_t v_density, int16_t mode,
                                int16_t range_given, double* range_start, double* range_end, int16_t add_ends,
                                double end_fraction, double size, int32_t* nu, double** u_params, int32_t* nv,
                                double** v_params, double** points, int32_t* rc);

/* Node parameters of both directions (BSnodvalrg with the surface's knot
   tolerance), thinned unless mode is 0, with the end parameters added.
   u_params, v_params: out, caller's arrays of (num_poles - 1)(density + 1)
   + 1 doubles per direction (+ 2 with added ends); nu, nv: out; count: out,
   nu nv; points: out, nu nv points, or null when not wanted. rc: out, -2
   an end fraction outside (0, 1), a negative density or too few poles, 3 a
   null surface or array, 33 scratch, codes of BSsfkttol2, BSnodvalrg,
   BSfindmkts, BSsfarrev0, BSsfeval. */
SPLINEMATH_API void BSsfndpchrg(BSsurface* surface, int32_t u_density, int32_t v_density, int16_t mode,
                                int16_t range_given, double* range_start, double* range_end, int16_t add_ends,
                                double end_fraction, int32_t* nu, int32_t* nv, double* u_params, double* v_params,
                                int32_t* count, double* points, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
