/* Curves and surfaces between world coordinates and a local frame (origin,
   row-wise matrix M whose row k is local axis k, scale: local = scale M
   (world - origin)), a curve folded about an axis into a plane, compatible
   sets of curves, the exchange of u and v and the deletion of surface knots
   with their pole rows and columns. Output records passed by the caller must
   have arrays as large as the input's. Every routine sets *rc to 0 first and
   logs a non-zero code under its own name. */
#ifndef SPLINEMATH_BS_FRAMES_COMPAT_H
#define SPLINEMATH_BS_FRAMES_COMPAT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Copy curve into out (BScv_copy) and map its poles from world into the
   local frame (BSptsoldtnw; rational poles keep their weights).
   rc: out; origin (3), M (9): in; scale: in, by address; curve: in; out: out
   (may be curve). Returns TRUE on success, FALSE with the codes of
   BScv_copy. */
SPLINEMATH_API BSboolean BScvoton(int32_t* rc, const double* origin, const double* M, const double* scale,
                                  const BScurve* curve, BScurve* out);

/* BScvoton from the local frame back to world (BSptsnwtold). Arguments,
   result and codes as BScvoton. */
SPLINEMATH_API BSboolean BScvntoo(int32_t* rc, const double* origin, const double* M, const double* scale,
                                  const BScurve* curve, BScurve* out);

/* Copy surface into out (BSsf_copy) and map its poles into the local frame.
   origin (3), M (9): in; scale: in, by address; surface: in; out: out (may be
   surface); rc: out, codes of BSsf_copy. */
SPLINEMATH_API void BSsfoton(const double* origin, const double* M, const double* scale,
                             const BSsurface* surface, BSsurface* out, int32_t* rc);

/* Fold curve about an axis that lies in a plane: each pole keeps its
   position along the axis and its distance d from it, and goes to F + d V
   (out_plus) or F - d V (out_minus), F its foot on the axis and V = a x n
   the in-plane direction across the axis. Both outputs get the input's
   order, flags, counts, knots, rational and phy_closed, planar 1 and no
   boundaries (count 0, null pointer).
   curve: in; plane_point, plane_normal, axis_point, axis_direction: in (3
   doubles each; the axis line runs from axis_point to axis_point +
   axis_direction); out_plus, out_minus: out; rc: out.
   Codes: -6 a zero plane normal or axis direction; -2 an axis not in the
   plane (|n . a| not below angle_tol or axis_point farther than dist_tol
   from it); codes of BSproj0. */
SPLINEMATH_API void BSrot_cv_pl(const BScurve* curve, const double* plane_point, const double* plane_normal,
                                const double* axis_point, const double* axis_direction, BScurve* out_plus,
                                BScurve* out_minus, int32_t* rc);

/* Make n curves compatible: results[i] receives a new curve (BSalloccv) of
   the largest order, on knots normalised to [0, 1] with full-multiplicity
   ends, rational when any input is (end weights 1), phy_closed only when
   all inputs are closed, periodic 0, and one knot vector shared by all.
   Each result reproduces its input curve. Release each with BSfreecv. After
   a failure no result stays allocated and every results[i] is null.
   knot_tol is set back to its entry value.
   n: in, by value; curves: in, n curve pointers; results: out, n pointers;
   rc: out. Codes: -2 n below 2 (results untouched), or an interior knot of
   full multiplicity in some curves but not in all (no insertion below full
   multiplicity can match it); -13 caller-owned memory;
   33 scratch; codes of BSalloccv, BScv_copy, BScnvtomkt, BSnorkts,
   BSchgcvewts, BSupthe_deg, BScvkttol2, BSchangepar, BSgetmult, BStagsort,
   BSadd_kt2r, BSadd_kt. */
SPLINEMATH_API void BSmkcvscp(int32_t n, BScurve* const* curves, BScurve** results, int32_t* rc);

/* out = surface with u and v exchanged: orders, flags, counts, knot vectors
   and phy_closed swapped, planar and rational copied, poles and weights
   transposed (out pole (j, i) = pole (i, j)); weights null when not
   rational. pos_orient, on_off and boundaries of out are not touched.
   rc: out, always 0; surface: in; out: out, a different record with arrays
   as large as the input's (no size check). Returns TRUE. */
SPLINEMATH_API BSboolean BSexch_u_v(int32_t* rc, const BSsurface* surface, BSsurface* out);

/* Delete knots of surface together with pole columns (u) and rows (v): the
   listed positions (ascending, as before the call) leave the knot vectors,
   and the i-th listed u index j removes pole column j - u_order/2 - i from
   every v row (then likewise pole row j - v_order/2 - i for v). The other
   poles are not recomputed. Every index is checked before anything changes,
   so a refused call leaves the surface as it was.
   nu: in, by value; u_indices: in (nu values); nv: in, by value; v_indices:
   in (nv values); surface: in/out; rc: out.
   Codes: -1 deletion asked from a direction with two poles; -2 a negative
   count, an index outside [order/2, num_poles + order/2 - 1] of its
   direction, or a list that is not strictly ascending. */
SPLINEMATH_API void BSdelpolsf2(int32_t nu, const int32_t* u_indices, int32_t nv, const int32_t* v_indices,
                                BSsurface* surface, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
