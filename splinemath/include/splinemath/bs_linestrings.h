/* Intersection of two-pole lines, line strings (curves of order 2) and
   curves collapsed to a point, with an optional end-point pre-pass
   (BSiparameters[2] non-zero, the default) that reports segments lying on
   each other as overlaps. Results follow the result convention of
   bs_intresult.h. Parameters of a rational segment are those of the
   rational curve at the point found (the rational map is inverted), not a
   linear map of the fraction. Every routine sets *rc to 0 first and logs a
   non-zero code under its own name. */
#ifndef SPLINEMATH_BS_LINESTRINGS_H
#define SPLINEMATH_BS_LINESTRINGS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* End-point pre-pass for segments A = a0 a1 and B = b0 b1: each end is
   projected on the other segment (b0, b1 on A, then while fewer than two
   were found a0, a1 on B); a foot within endpt_tol is a coincidence, and one
   within dist_tol sets *close. *k = 2 means the segments overlap between the
   two points, ordered along A. a0, a1, b0, b1: in; k: out; points: out (two
   points, the feet); frac_a, frac_b: out (2 doubles); close: out; rc: out,
   -6 a segment shorter than basis_tol. */
SPLINEMATH_API void BSlnendpt(const double* a0, const double* a1, const double* b0, const double* b1, int32_t* k,
                              double* points, double* frac_a, double* frac_b, int16_t* close, int32_t* rc);

/* Two straight lines: line1 and line2 are the end points (unweighted poles)
   of two-pole order-2 curves, 6 doubles each, knots1 and knots2 their four
   knots; parameters are knots[1] + (knots[2] - knots[1]) times the fraction
   (a rational line's caller maps them itself: no weights reach here). One
   crossing or touching point is one hit; two coincidences (only with the
   pre-pass) are one overlap, its ends along line 1. Results under the
   convention, the overlap buffers used from a capacity of 1, like the hits.
   rc: out, -6 a line shorter than basis_tol with the pre-pass on, -13 a
   result array, codes of BSxlnlnopt. */
SPLINEMATH_API void BSlnln_int(const double* line1, const double* line2, const double* knots1, const double* knots2,
                               int32_t pt_buf_size, int32_t over_buf_size, double* pts_buf, double* par1_buf,
                               double* par2_buf, double* over_pts_buf, double* over_par1_buf,
                               double* over_par2_buf, int32_t* n_int, int32_t* n_over, int16_t* pts_alloc,
                               int16_t* over_alloc, double** pts, double** par1, double** par2, double** over_pts,
                               double** over_par1, double** over_par2, int32_t* rc);

/* Two line strings (order-2 curves, rational or not): a range tree over the
   curve with more poles (curve 2 on equal counts), the other walked segment
   by segment; collinear runs come out as overlaps (pre-pass on), joined end
   to end; the collected results go through BScvcv_sort.
   curve1, curve2: in (a non-rational record's weights are set to null);
   merge_by_point: in, by value; then the 18 result arguments; rc: out, -2 a
   curve not of order 2 or with fewer than 2 poles, 3 a null record, 33
   scratch memory, -13 the candidate list or a result array, codes of the
   range tree, BScvkttol2 and BScvcv_sort. */
SPLINEMATH_API void BSlsls_int(BScurve* curve1, BScurve* curve2, int16_t merge_by_point, int32_t pt_buf_size,
                               int32_t over_buf_size, double* pts_buf, double* par1_buf, double* par2_buf,
                               double* over_pts_buf, double* over_par1_buf, double* over_par2_buf, int32_t* n_int,
                               int32_t* n_over, int16_t* pts_alloc, int16_t* over_alloc, double** pts,
                               double** par1, double** par2, double** over_pts, double** over_par1,
                               double** over_par2, int32_t* rc);

/* Append the k (1 or 2) entries of one segment pair to growing result
   lists: with k = 2 and the pre-pass setting on, one overlap (extending the
   last overlap when its second end lies within merge_tol, a squared
   distance, of the new first end); otherwise k hits. A list holds 100 +
   100 * its block counter entries; when full it moves to BSdbgalloc arrays
   100 entries larger, and the old arrays are freed unless the counter was 0
   (the caller's working storage). points: in (k points); par_walk,
   par_tree: in (k parameters); merge_tol: in, by value; n_hits, hit_pts,
   hit_walk, hit_tree, n_overs, over_pts (2 points each), over_walk,
   over_tree (2 each), hit_blocks, over_blocks: in/out; rc: out, -13 (the
   lists as they were). */
SPLINEMATH_API void BSlslsmem(int32_t k, const double* points, const double* par_walk, const double* par_tree,
                              double merge_tol, int32_t* n_hits, double** hit_pts, double** hit_walk,
                              double** hit_tree, int32_t* n_overs, double** over_pts, double** over_walk,
                              double** over_tree, int32_t* hit_blocks, int32_t* over_blocks, int32_t* rc);

/* A curve collapsed to a point (degenerate) against another curve of kind 1
   (also a point), 2 (a two-pole line) or 3 (any other): at most one hit.
   Touching end points are taken first; otherwise the mean of the poles is
   tested against the other curve within dist_tol. Parameters within a
   curve's knot tolerance of its range ends are snapped to them.
   degenerate, other: in; kind: in, by value; n: out (0 or 1); point: out;
   par_degenerate, par_other: out, by address; rc: out, -2 a kind outside 1
   to 3, codes of BScvkttol2, BSendpt_int, BSavgpts, BSpt_on_lne and
   BSprptoncv. */
SPLINEMATH_API void BSptcv_int(BScurve* degenerate, BScurve* other, int32_t kind, int32_t* n, double* point,
                               double* par_degenerate, double* par_other, int32_t* rc);

/* Coinciding end points of two pole arrays: the pairs (first A, first B),
   (first A, last B), (last A, first B), (last A, last B), in that order,
   closer than the tolerance (tol when use_tol is non-zero, else
   dist_sqtol; a squared distance); of pairs whose midpoints coincide only
   the closer stays. Written in pair order: the midpoint and the fractions
   (0 or 1) on A and on B; at most four entries.
   n_a, n_b: in, by value; rational_a, rational_b: in, by value; poles_a,
   poles_b: in; weights_a, weights_b: in (read when rational); use_tol: in;
   tol: in, by value; count: out; points, frac_a, frac_b: out (room for 4);
   rc: out, -2 a pole count below 1. */
SPLINEMATH_API void BSendpt_int(int32_t n_a, int32_t n_b, int16_t rational_a, int16_t rational_b,
                                const double* poles_a, const double* poles_b, const double* weights_a,
                                const double* weights_b, int16_t use_tol, double tol, int32_t* count, double* points,
                                double* frac_a, double* frac_b, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
