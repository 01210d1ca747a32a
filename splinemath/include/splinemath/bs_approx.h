/* Knot removal, banded least-squares approximation on fewer knots, and the
   approximation and data reduction of curves within chrdht_tol.

   Removal vector: three doubles, the absolute residual in x, y and z that
   removing one copy of a knot leaves (BSmod_gauss on the local system of
   the order - s + 2 poles the knot of multiplicity s influences); zero when
   the removal is exact. A rational curve is solved in four coordinates
   (weighted poles and weights, about the centroid of the poles involved)
   and its vector is (|r_c| + e_c |r_w|) / w_min, r the residual, e_c the
   extent of those poles from the centroid and w_min their smallest weight,
   so that a weight that does not allow the removal shows.

   The deviations reported here are those of BSnrm_2_cvs: the largest and
   the root mean square of the distances it samples.

   Every routine sets *rc to 0 first and logs a non-zero code under its own
   name. Scalars are passed by value unless "by address" is said. */
#ifndef SPLINEMATH_BS_APPROX_H
#define SPLINEMATH_BS_APPROX_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* ---- Knot removal ------------------------------------------------------ */

/* Removes one copy of the interior knot of index r (knots within knot_tol
   are one knot of multiplicity s; the copy is the last of them, whichever
   index of them r names). For s = 1 only the removal vector is computed and
   result's num_poles is set to 0; for s > 1 result gets the curve with one
   pole and one knot fewer: poles r' - order .. r' - s (r' the last copy's
   index) from the system, the others the input's, the flags order,
   periodic, planar, phy_closed copied, non_uniform 1 (0 when the input had
   order + 1 poles), no boundaries; a rational curve's result is rational
   with its solved weights.
   curve: in (a non-rational record gets its weights set to null); r: in;
   result: out, room for num_poles - 1 poles (and weights) and num_knots - 1
   knots; vec: out, 3 doubles; rc: out.
   Codes: -2 r outside order to num_poles - 1, a knot of multiplicity order
   or more, fewer poles than the order, a rational curve without weights; 2
   an order outside 2 to 16; 3 null arguments; codes of BSmod_gauss. */
SPLINEMATH_API void BSrm_kt_app(BScurve* curve, int32_t r, BScurve* result, double* vec, int32_t* rc);

/* The removal vectors of the interior knots order .. num_poles - 1, in
   order: a simple knot's from the curve; the copies of a multiple knot
   (within knot_tol) removed one after another from the last, each vector
   the sum of its own and the one before, so the vectors of a run grow.
   curve: in; vecs: out, (num_poles - order) x 3 doubles; rc: out.
   Codes: those of BSrm_kt_app (-2 a knot of multiplicity order or more). */
SPLINEMATH_API void BSrkv_f_kts(BScurve* curve, double* vecs, int32_t* rc);

/* Ranks n removal vectors into classes of powers of two of the tolerances:
   coordinate c with largest value M_c has 0 classes when M_c <= zero_tol, 1
   when M_c <= t_c / 2, else trunc(log2(M_c / t_c) + 2.5), bounded by t_c/2,
   t_c, 2 t_c, ... and M_c last; a vector's class is the largest over its
   coordinates of the first class whose bound holds it. All vectors are in
   class 0 when no coordinate has more than one class and none was counted.
   n: in; vecs: in, n x 3 doubles; tol_x, tol_y, tol_z: in; classes: out, n
   values; num_classes: out, by address (at least 1; 0 for n = 0); counts:
   out, by address, a new array of num_classes counts (BSdbgalloc; the caller
   frees it with BSdbgfree; null for n = 0); rc: out.
   Codes: -2 n below 0, a tolerance not above 0 (or not finite), a vector
   that is not finite; 3 null arrays; -13 the counts; 33 scratch. */
SPLINEMATH_API void BSrk_rkvecs(int32_t n, const double* vecs, double tol_x, double tol_y, double tol_z,
                                int32_t* classes, int32_t* num_classes, int32_t** counts, int32_t* rc);

/* Removes interior knots without changing the curve's shape: with single
   set the interior knots within the curve's knot tolerance (BScvkttol2) of
   value, else every knot whose removal vector (BSrkv_f_kts, knot_tol set to
   that tolerance for the call) has all components at most 1e-10. The curve
   is approximated on the knots left (BSbrapproxs) and the result accepted
   only when it stays within dist_tol of the input (BSnrm_2_cvs); otherwise
   nothing is removed and the result is a copy of the input. A curve without
   interior knots leaves the result unwritten.
   curve: in; single, value: in; result: out, room for the input's poles
   (and weights) and knots; num_removed: out, by address (0 first); removed:
   out, the removed knot values, room for num_poles - order; rc: out.
   Codes: 2, -2, 3 as BSrm_kt_app; codes of BScvkttol2, BSrkv_f_kts,
   BSbrapproxs, BSnrm_2_cvs and BSchangepar; 33 scratch. */
SPLINEMATH_API void BSrmktsnchg(BScurve* curve, int16_t single, double value, BScurve* result,
                                int32_t* num_removed, double* removed, int32_t* rc);

/* ---- Banded least-squares approximation -------------------------------- */

/* Approximates n compatible curves (one order, pole count N, rational flag;
   the first curve's knots t are used for all) by curves of the same order
   on the new knots tau (M poles, a subset of t with the same end knots): the
   poles Q whose refinement onto t comes closest to the given poles in the
   least squares weighted by sqrt((t[i + order] - t[i]) / order) per fine
   pole (columns scaled by the inverse square roots of the new supports),
   rational curves in four coordinates (weighted poles and weights). The
   first and last poles are the input's; start_flag holds the second pole
   and end_flag the last-but-one at the value the caller put in the result
   record. All curves are solved at once by BSbndhshold with one band of
   order values per fine pole; M below order + 4 goes to BSr_approxs. M equal
   to N copies the curves; M not above the number of held poles writes the
   results without a solve.
   n: in; curves: in, n records (non-rational ones get their weights set to
   null); M: in; new_knots: in, M + order doubles; start_flag, end_flag:
   in; results: in/out, n records with room for M poles (and weights) and
   M + order knots (held poles read, all else written: header, knots,
   non_uniform 1, periodic, planar and phy_closed of the input, no
   boundaries); rc: out.
   Codes: -2 n below 1, curves that differ from the first in order, pole
   count or rational flag, a rational curve without weights, M below the
   order or above N, new knots that decrease or leave a pole no support,
   fewer rows than free poles (BSbndhshold); 2 an order outside 2 to 16; 3
   null arrays; 33 scratch; -1 a singular system; codes of BScv_copy. The
   results are not written when the solve fails. */
SPLINEMATH_API void BSbrapproxs(int32_t n, BScurve** curves, int32_t M, double* new_knots, int16_t start_flag,
                                int16_t end_flag, BScurve** results, int32_t* rc);

/* BSbrapproxs with the knot-insertion matrix in full rows (BSinsrt_mat) and
   the band gathered from them; the band is narrower than the order when
   fewer poles are free. Same arguments and codes. */
SPLINEMATH_API void BSr_approxs(int32_t n, BScurve** curves, int32_t M, double* new_knots, int16_t start_flag,
                                int16_t end_flag, BScurve** results, int32_t* rc);

/* ---- Curve approximation and data reduction ----------------------------- */

/* Reduces compatible current curves (one order, pole count, rational flag
   and knot vector) by removing interior knots while each result stays
   within chrdht_tol of its target (targets whose knots refine the current
   curves', as when the current curves are reductions of them). The knots
   of a reference curve (the last whose control polygon measures more than
   the first's) are ranked by their removal vectors (BSrkv_f_kts,
   BSrk_rkvecs with chrdht_tol); a single curve first loses its knots of
   exact removal when the reduction stays within dist_tol of it (the
   current curve itself is not changed). Then the number k of knots to
   remove (BSknot_rem2) is searched from half the interior knots, downwards
   while passes fail and upwards while they succeed, each pass approximating
   every non-degenerate curve (BSbrapproxs) and measuring it against its
   target (BSnrm_2_cvs, which samples one node per twelfth of the poles;
   where the pole differences of the result written on the target's knots
   exceed chrdht_tol, also at 2 order + 2 points of every target span, each
   point against the other curve near the same parameter; a pass fails when
   either finds more than chrdht_tol). A held end tangent (flag set) puts the second
   (last-but-one) pole on the end point plus (minus) the unit tangent times
   1.1 times the distance to the current curve's point at the mean of the
   new end knot and first interior knot, or times the current end leg when
   that knot stays. Degenerate curves (BStstcvdegn) are rebuilt as point
   curves on the final knots. With no interior knot, or both flags and fewer
   than 5 poles, or one flag and fewer than 4, or when no single knot can
   go, every result is a copy of its current curve.
   n: in; targets, currents: in, n records; shared: in, non-zero: the flag
   arguments point to one flag each, zero: to n flags each; start_flags,
   end_flags: in; start_tangents, end_tangents: in, n x 3 doubles (unit
   vectors; read where a flag is set); report: in; largest, mean: out, by
   address, the largest and the mean (over the curves) of BSnrm_2_cvs's
   deviations; worst: out, by address, the index of the curve of the
   largest; u_target, p_target, u_approx, p_approx: out, the parameter (by
   address) and point (3 doubles) of the largest on the target and on the
   result (all written only with report: 0 and the first current curve's
   start when nothing is measured); results: out, n records with room for
   the current curves' poles (and weights) and knots; rc: out.
   Codes: 44 chrdht_tol not above 0; -2 n below 1, curves that are not
   compatible, a target of another order or whose knots do not refine its
   current curve's, fewer poles than the order; 2 an order outside 2 to 16;
   3 null arrays; 33 scratch; codes of BSrkv_f_kts, BSrk_rkvecs,
   BSknot_rem2, BSbrapproxs, BSnrm_2_cvs, BStstcvdegn and BSchangepar.
   knot_tol has its entry value again on every path. */
SPLINEMATH_API void BSapproxcvs(int32_t n, BScurve** targets, BScurve** currents, int16_t shared,
                                const int16_t* start_flags, const int16_t* end_flags,
                                const double* start_tangents, const double* end_tangents, int16_t report,
                                double* largest, double* mean, int32_t* worst, double* u_target,
                                double* p_target, double* u_approx, double* p_approx, BScurve** results,
                                int32_t* rc);

/* A new curve with fewer poles within chrdht_tol of curve: a single span,
   or fewer than 4 poles with both tangent modes set (3 with one), is
   copied; a straight curve (BStstcvfln) whose poles run one way becomes the
   line of its order between its ends (a degenerate one a point); otherwise
   the curve is clamped, its knots mapped onto [0, 1] (chord lengths for
   order 2), and BSapproxcvs runs with it as target, up to max(3, num_poles
   / 200) times, each pass on the last result, while a pass removes at least
   four poles. A rational result has its end weights brought to 1
   (BSchgcvewts) after it was measured.
   Tangent modes: 0 free, 1 the curve's own end tangent, any other value the
   given vector (normalised inside); a periodic curve keeps both (0 read as
   1).
   curve: in; start_mode, end_mode: in; start_tangent, end_tangent: in, 3
   doubles (read with modes other than 0 and 1); report: in; largest, mean:
   out, by address, the largest deviation of the passes and the largest of
   their mean deviations (0 unless measured); u_input, p_input: out, the
   parameter on curve (by address) and point where the largest lies;
   u_result, p_result: out, likewise on the curve handed out (in its own
   parametrisation, after the end weights); (all written only with report;
   before any measure the start parameter and first point); result: out, by
   address, a new curve (BSalloccv; the caller frees it with BSfreecv), null
   on failure; rc: out.
   Codes: 44 chrdht_tol not above 0; -2 fewer poles than the order, a
   rational curve without weights; 2 an order outside 2 to 16; 3 null
   arguments; -6 a zero end tangent; -13 the result; 33 scratch (curves of
   more than 200 poles); codes of the routines called. */
SPLINEMATH_API void BSdta_rducv(BScurve* curve, int32_t start_mode, int32_t end_mode,
                                const double* start_tangent, const double* end_tangent, int16_t report,
                                double* largest, double* mean, double* u_input, double* p_input,
                                double* u_result, double* p_result, BScurve** result, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
