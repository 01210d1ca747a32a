/* Intersection of two B-spline curves: every point where they meet and
   every stretch along which they coincide, with the routines that intersect
   one span pair and collect the results of all pairs. Results follow the
   result convention of bs_intresult.h. Every routine sets *rc to 0 first and
   logs a non-zero code with BSdbgrc under its own name.

   Rooms: the output of one span pair is a fixed area of 256 entries; a span
   pair with more hits stops the call with 44 (a fixed table full). The hit
   and overlap accumulators of a call start at 100 entries each and grow in
   steps of 100 (BSdbgalloc) as long as memory lasts. */
#ifndef SPLINEMATH_BS_CVCVINT_H
#define SPLINEMATH_BS_CVCVINT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Hits and overlaps of curve1 and curve2. Two straight two-pole lines go to
   BSlnln_int, a curve whose poles coincide to BSptcv_int (at most one hit),
   two order-2 curves to BSlsls_int; all other pairs are cut into spans, the
   span pairs whose boxes meet within dist_tol (range tree over the curve
   with more spans, curve A; the first on equal counts) are intersected by
   BSxspnspn and the collected results merged and handed out by BScvcv_sort.
   par1 entries are parameters on curve1 and hits ascend along curve1, also
   when curve2 has more spans. A rational two-pole line's parameters are
   those of the rational curve at the hit. With merge_by_point zero a hit
   found at both ends of a physically closed curve's range (its seam) is one
   hit, at the range start.
   curve1, curve2: in (a non-rational record's weights pointer is set to
   null; nothing else is written); merge_by_point: in, by value, non-zero
   merges hits that coincide in space, zero only hits whose parameters
   coincide on both curves; then the 18 result arguments of the convention;
   rc: out. Codes: 3 a null record or array, 2 an order below 1 or above 16,
   -2 fewer poles than the order or a knot count other than order +
   num_poles, -13 the range tree, the candidate list, an accumulator growth
   or a result array (result arrays already allocated stay with the caller
   as their flag announces; the counts are then 0), 33 scratch memory of the
   sort, 44 the output of one span pair or a 21st tree level, codes of the
   routines called. On a failure the counts are 0. */
SPLINEMATH_API void BScvcvint(BScurve* curve1, BScurve* curve2, int16_t merge_by_point, int32_t pt_buf_size,
                              int32_t over_buf_size, double* pts_buf, double* par1_buf, double* par2_buf,
                              double* over_pts_buf, double* over_par1_buf, double* over_par2_buf, int32_t* n_int,
                              int32_t* n_over, int16_t* pts_alloc, int16_t* over_alloc, double** pts,
                              double** par1, double** par2, double** over_pts, double** over_par1,
                              double** over_par2, int32_t* rc);

/* One span pair: BSpt_pt when both kinds are 1 (two points), else
   BSbzbz_int. span_a, span_b: in, Bezier spans (order = pole count, at most
   16; a non-rational span's weights pointer is set to null); kind_a,
   kind_b: in, by value, their curve kinds (BScvintkind); n: out; points,
   par_a, par_b: out, room for 256 entries; overlap: out, 1 when the two
   entries are the ends of one common stretch; rc: out, codes of BSpt_pt and
   BSbzbz_int. */
SPLINEMATH_API void BSxspnspn(BScurve* span_a, BScurve* span_b, int32_t kind_a, int32_t kind_b, int32_t* n,
                              double* points, double* par_a, double* par_b, int16_t* overlap, int32_t* rc);

/* Append one span pair's output to the accumulators. With overlap set, one
   overlap: points[0..5], par_a[0..1], par_b[0..1] (n not read); otherwise
   the n hits. Each accumulator holds 100 + 100 * its enlargement count
   entries; when full it moves to BSdbgalloc arrays larger by as many steps
   of 100 as the new entries need, the old arrays freed when they were
   enlarged ones (the caller's first arrays are its own working storage).
   n: in, by value; points, par_a, par_b: in; overlap: in, by value; tol: in,
   by value, not used; n_hits, hit_pts, hit_a, hit_b, n_overs, over_pts (6
   per overlap), over_a, over_b (2 per overlap), hit_grown, over_grown:
   in/out; rc: out, -2 n below 0, -13 a growth failed (the accumulator as it
   was). */
SPLINEMATH_API void BSspnspnmem(int32_t n, const double* points, const double* par_a, const double* par_b,
                                int16_t overlap, double tol, int32_t* n_hits, double** hit_pts, double** hit_a,
                                double** hit_b, int32_t* n_overs, double** over_pts, double** over_a,
                                double** over_b, int32_t* hit_grown, int32_t* over_grown, int32_t* rc);

/* Curve kind: 1 when all poles coincide within dist_tol (BStstcvdegn), 2 for
   order 2 with exactly two poles, 3 otherwise. curve: in; kind: out; rc:
   out, codes of BStstcvdegn. */
SPLINEMATH_API void BScvintkind(const BScurve* curve, int32_t* kind, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
