/* Surface normals: unit normals at a parameter pair (one-sided at knots) and
   on a grid, including degenerate points where a partial derivative
   vanishes (a pole row collapsed to a point: a cone apex, a sphere's pole)
   and points where the two tangents are parallel.

   Every normal has the direction of S_u x S_v of the parametrisation;
   pos_orient is not read. Derivative triples are 9 doubles S, S_u, S_v;
   grids use the u-fastest layout of the grid evaluators. Every routine sets
   *rc to 0 first and logs a non-zero code under its own name; u, v and the
   other scalars are by value unless a pointer is stated. Tolerances read:
   dist_tol, dist_sqtol, parallel_tol, angle_sqtol, fine_tol, basis_tol,
   zero_tol. */
#ifndef SPLINEMATH_BS_NORMALS_H
#define SPLINEMATH_BS_NORMALS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* The point and the one-sided unit normals at (u, v). side: 0 every
   one-sided normal of the spans meeting at (u, v) (count 1; 2 when only u
   or only v lies on an interior knot: lower then upper side of that
   direction; 4 on both: (lower u, lower v), (upper u, lower v), (lower u,
   upper v), (upper u, upper v)); 1 lower u, lower v; 2 upper u, lower v; 3
   lower u, upper v; 4 upper u, upper v (count 1). A planar surface gives
   its one normal (count 1) whatever the side. surface: in; u, v, side: by
   value; count: out, 0 on failure; point: out, 3 doubles; normals: out, 3 *
   count of 12 doubles; rc: out. Codes: -2 side outside 0 to 4; -15
   parallel tangents not separated within five steps, or repaired tangents
   that still vanish or are parallel; -6 a vanishing derivative that could
   not be repaired; codes of the span search and of the evaluators. */
SPLINEMATH_API void BSsfevaln(const BSsurface* surface, double u, double v, int32_t side, int32_t* count,
                              double* point, double* normals, int32_t* rc);

/* Points and unit normals on the grid us x vs (ascending; derivatives
   from BSsfarrev1, repairs in the spans of BSfindspn). rc: out; surface:
   in; nu, nv: by value; us (nu), vs (nv): in; points, normals: out, 3 * nu
   * nv doubles each. The first failure ends the call; later normals are
   not written. Codes: as BSsfevaln, 33 scratch exhausted, codes of
   BSsfarrev0 and BSsfarrev1. */
SPLINEMATH_API void BSsfarrevn(int32_t* rc, const BSsurface* surface, int32_t nu, const double* us,
                               int32_t nv, const double* vs, double* points, double* normals);

/* S, S_u, S_v at (u, v) with the spans given, a vanishing derivative
   (squared length below dist_sqtol; S_u first) replaced by a vector of
   length basis_tol in its limiting direction, taken from up to four steps
   into the surface. surface: in; u, v, span_u, span_v: by value; out: out,
   9 doubles; rc: out. Codes: -6 the derivative still vanishes after four
   steps; codes of BSsfeval1. */
SPLINEMATH_API void BSsfeval1nz(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v,
                                double* out, int32_t* rc);

/* The normal at a degenerate point from the tangents at the two ends of the
   current span: when S_u vanishes (len_u < tol) the S_v at the two ends of
   the u-interval, otherwise the S_u at the two ends of the v-interval; the
   normal is their normalised cross product. surface: in; len_u, len_v (the
   lengths of S_u and S_v at the point), u, v, span_u, span_v, tol, ptol: by
   value; undetermined: out, 1 when both derivatives vanish, an end tangent
   is not longer than tol or the cross product of the unit end tangents is
   shorter than ptol (normal then holds that short product); normal: out; rc:
   out. Codes of BSsfeval1. */
SPLINEMATH_API void BSsffndnor(const BSsurface* surface, double len_u, double len_v, double u, double v,
                               int32_t span_u, int32_t span_v, double tol, double ptol,
                               BSboolean* undetermined, double* normal, int32_t* rc);

/* S, S_u, S_v at the first of up to five points stepped diagonally into the
   surface from (u, v) where |S_u x S_v|^2 exceeds angle_sqtol. surface: in;
   u, v, span_u, span_v: by value; found: out, 1 when such a point was
   reached; out: out, 9 doubles, the values of the last point tried; rc: out.
   Codes of BSsfeval1. */
SPLINEMATH_API void BSsfncoltan(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v,
                                BSboolean* found, double* out, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
