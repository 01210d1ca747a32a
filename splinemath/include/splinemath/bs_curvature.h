/* Local shape of curves and surfaces: curvature, radius and centre of
   curvature, the principal normal, extrema along a direction, parameters
   where the tangent or the in-plane normal is perpendicular to a vector,
   turning points of the control polygon, pieces without turn-over, C0 knots
   that are not cusps, cusp lines and collapsed boundaries of surfaces.

   Every routine sets *rc to 0 first and logs a non-zero code under its own
   name. A non-rational curve or surface gets a null weights pointer. Poles
   are divided by their weights before any geometric test. Output arrays are
   the caller's; each routine states the largest count it writes. u_start
   and u_end are knots[order - 1] and knots[num_poles]; kt is the curve's
   knot tolerance (BScvkttol2). */
#ifndef SPLINEMATH_BS_CURVATURE_H
#define SPLINEMATH_BS_CURVATURE_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Curvature k = |C' x C''| / |C'|^3, radius 1/k and centre of curvature
   P + r unit((C' x C'') x C') at *u, on both sides at a knot where the
   curve is not twice differentiable (*two_sided 1), else the second side
   repeats the first.
   rc: out, -6 for a degenerate curve (all poles coincide: two-sided 0,
   curvatures and radii 0, centre1 the first pole as stored, centre2 zero),
   a speed below dist_tol or a curvature not above dist_sqtol (a straight
   curve has no centre), codes of BStstcvdegn and BScveval_b; curve: in;
   u: in, by address; two_sided: out; k1, k2, r1, r2: out, by address;
   centre1, centre2: out (3 doubles). Returns TRUE on success, FALSE with
   every failure (the degenerate curve included). */
SPLINEMATH_API BSboolean BSrdcencrcv(int32_t* rc, BScurve* curve, const double* u, BSboolean* two_sided,
                                     double* k1, double* k2, double* r1, double* r2, double* centre1,
                                     double* centre2);

/* Unit principal normal (B x T with T the unit tangent and B = T x C'') at
   *u. At a knot with two one-sided values, N1 is the left and N2 the right
   normal and *two 1 when they differ (squared distance at least dist_sqtol);
   where one side is straight its normal is built in the plane of the two
   tangents.
   rc: out, -12 no principal normal (a straight segment of two poles, a
   straight curve, a corner without a plane), codes of BScveval_b; curve:
   in; u: in, by address; N1, N2: out (3 doubles; N2 written only when the
   point has two sides); two: out. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSprncp_nor(int32_t* rc, BScurve* curve, const double* u, double* N1, double* N2,
                                     BSboolean* two);

/* Extrema of the curve along direction d: parameters where the unit tangent
   is perpendicular to d (within angle_tol), the curve's ends and flat
   stretches (straight spans perpendicular to d). Entries ascend in
   parameter; each extremum is reported once.
   Codes per entry: A (the side before) and B (the side after) are 1 or -1
   by the concavity: the sign of unit(P - K) . d on that side, K the centre
   of curvature (a maximum along d has A = 1, B = -1; a minimum A = -1,
   B = 1); 2 marks the curve's own start (A) or end (B), 3 a span boundary
   inside the curve; 0 the inner side of a flat stretch (A of its end, B of
   its start). On a phy_closed curve an extremum on the seam is one entry.
   At most max(2, order) entries per span longer than kt are written.
   curve: in; d: in (3 doubles, need not be a unit vector); count: out;
   A, B: out (16-bit codes); params: out; points: out (3 doubles each).
   rc: out, -6 a zero direction, 2 an order above 16, codes of BScvkttol2,
   BSlsqptlnpl, BScveval. */
SPLINEMATH_API void BScvextrema(BScurve* curve, const double* d, int32_t* count, int16_t* A, int16_t* B,
                                double* params, double* points, int32_t* rc);

/* Parameter u near u0 where the tangent is perpendicular to vector
   (C'(u) . vector = 0, Newton iteration BSqnwt2, at most 25 iterations,
   tolerances angle_tol and kt, wrapping on a phy_closed curve), and the
   point there. The solver state lives in process-wide static storage.
   curve: in; u0: in, by value, inside the range; vector: in; found: out, 1
   when a solution was found; u: out, by address; point: out (3 doubles).
   rc: out, 4 when the solver did not converge in 25 iterations or stopped
   where the tangent is not perpendicular (found 0), codes of BScvkttol2 and
   BSqnwt2 (-2 for u0 outside the range). */
SPLINEMATH_API void BScvtnpervc(BScurve* curve, double u0, const double* vector, BSboolean* found, double* u,
                                double* point, int32_t* rc);

/* Parameter where the normal of the curve's projection onto the plane
   through origin with the given normal is perpendicular to vector, that is
   where the projected tangent is parallel to the projected vector: Newton
   iteration (BSqnwt2, at most 25 iterations, tolerances parallel_tol and kt)
   on the projection, started at the projected curve's point closest to
   origin, and the point of the given curve there.
   curve: in; origin, vector, normal: in; found: out, 1 when found (0 without
   a code when the iteration did not converge); u: out, by address; point:
   out (3 doubles); rc: out, -6 a zero normal or a vector along it, 33
   scratch, codes of BStrans2, BScvoton, BSmdstptcv and BSqnwt2. */
SPLINEMATH_API void BScvnrpervc(BScurve* curve, const double* origin, const double* vector, const double* normal,
                                BSboolean* found, double* u, double* point, int32_t* rc);

/* The interior knots of multiplicity order - 1 (within kt) at which the
   curve has no cusp (no cusp parameter of BSfndcvcsp within kt): smooth C0
   knots, with their values and the index of their first knot, in knot
   order; none for order 2. At most the number of such knots.
   curve: in; count: out; params: out; indices: out; rc: out, 33 scratch,
   codes of BScvkttol2, BSfindmkts and BSfndcvcsp. */
SPLINEMATH_API void BScvktncsp(BScurve* curve, int32_t* count, double* params, int32_t* indices, int32_t* rc);

/* Turning points of the control polygon: for each interior pole i (1 to
   num_poles - 2) where the legs into and out of it point against each
   other, the curve parameter and point where the tangent is perpendicular
   to the incoming leg (BSfndcvturn from node i), in pole order. At most
   num_poles - 2 entries.
   curve: in; count: out; points: out (3 doubles each); params: out;
   rc: out, 33 scratch, codes of BSnodevals and BSfndcvturn (the routine
   ends at the first failure; entries found before it are counted). */
SPLINEMATH_API void BSfndcvtrns(BScurve* curve, int32_t* count, double* points, double* params, int32_t* rc);

/* Pieces of the curve on which it runs one way along its control polygon,
   for self-intersection tests. Walking the legs (unweighted poles), a leg
   longer than dist_tol that points against the last long leg L ends the
   current piece where the tangent is perpendicular to L (BSfndcvturn from
   the current node, or the start of a collapse holding that node); the
   next piece starts there (at the end of that collapse when the reversing
   leg follows it). order - 1 consecutive legs not longer than dist_tol are
   a collapse: range (node of the run's first pole, node of its last pole),
   end parameters (node of the last pole twice). Without any turn-over the
   piece count is 0; otherwise the last piece ends at the last pole.
   At most num_poles - 1 pieces and num_poles - 1 collapses.
   curve: in; num_pieces: out; piece_points: out (start and end point per
   piece, 6 doubles); piece_params: out (start and end per piece);
   num_collapses: out; collapse_ranges, collapse_ends: out (2 doubles
   each); rc: out, 33 scratch, codes of BSnodevals, BSfndcvturn, BScveval. */
SPLINEMATH_API void BSfndturovr(BScurve* curve, int32_t* num_pieces, double* piece_points, double* piece_params,
                                int32_t* num_collapses, double* collapse_ranges, double* collapse_ends,
                                int32_t* rc);

/* Cusp lines of a surface: BStstsfcspd in u (0) and in v (1) with the
   surface's knot tolerance (BSsfkttol2; 0 when both directions are single
   spans). At most the number of u (v) knots of multiplicity order - 1 plus
   one entries each.
   surface: in; u_count, v_count: out; u_params, v_params: out; rc: out,
   codes of BSsfkttol2 and BStstsfcspd. */
SPLINEMATH_API void BSfndsfcsp(BSsurface* surface, int32_t* u_count, double* u_params, int32_t* v_count,
                               double* v_params, int32_t* rc);

/* Cusp lines in one direction (0 = u, 1 = v): the start parameter of a
   closed direction whose first pole line is a cusp, then each interior knot
   of multiplicity order - 1 (within tol) whose pole line is a cusp. At most
   the number of such knots plus one entries.
   surface: in; tol: in, by value; direction: in, by value; count: out;
   params: out; rc: out, -2 another direction, 33 scratch, codes of
   BSfindmkts and BStstsfcusp. */
SPLINEMATH_API void BStstsfcspd(BSsurface* surface, double tol, int32_t direction, int32_t* count,
                                double* params, int32_t* rc);

/* Whether the pole line k across direction (0 = u, 1 = v) is a cusp: in some
   row of the other direction the nearest poles before and after pole k
   (squared distance above dist_sqtol, wrapping over a closed direction) are
   not collinear with it, or turn back.
   rc: out, -2 k at an end of a direction that is not closed, k outside the
   poles or another direction, codes of BScollin; surface: in; direction, k:
   in, by value; cusp: out. */
SPLINEMATH_API void BStstsfcusp(int32_t* rc, BSsurface* surface, int32_t direction, int32_t k, BSboolean* cusp);

/* Collapsed boundaries: each flag is 1 when all poles of its boundary lie
   within dist_sqtol (squared, unweighted) of their neighbours. The column
   at u_max equals the u_min flag when u_phy_closed, the row at v_max the
   v_min flag when v_phy_closed.
   surface: in; u_min, u_max, v_min, v_max: out; rc: out, always 0. */
SPLINEMATH_API void BStstsfdegn(BSsurface* surface, BSboolean* u_min, BSboolean* u_max, BSboolean* v_min,
                                BSboolean* v_max, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
