/* The intersection result convention and the routines that merge, sort and
   hand out collected intersection results.

   Result convention (every intersection routine that refers to it): the
   caller passes capacities pt_buf_size (hits) and over_buf_size (overlaps)
   and the buffers pts_buf (pt_buf_size points), par1_buf and par2_buf
   (pt_buf_size doubles each), over_pts_buf (over_buf_size pairs of points),
   over_par1_buf and over_par2_buf (over_buf_size pairs of doubles); a buffer
   may be null when its capacity is 0. The routine returns n_int and n_over,
   the 16-bit flags pts_alloc and over_alloc and the pointers pts, par1,
   par2, over_pts, over_par1, over_par2. When the hits fit (n_int not above
   pt_buf_size) they are in the caller's buffers, pts_alloc is 0 and the
   pointers stay null; otherwise pts_alloc is 1 and pts, par1, par2 receive
   BSdbgalloc arrays of exactly n_int entries, which the caller frees with
   BSdbgfree. Overlaps likewise with over_buf_size and over_alloc. par1
   entries are parameters on the caller's first curve, par2 on its second.
   Hits are in ascending order of the first-curve parameter; each overlap
   lists its two ends in ascending first-curve parameter (the second end
   first when equal). When an allocation fails (-13) the counts are 0 and the
   arrays already allocated stay, announced by their flag and non-null
   pointers, for the caller to free. */
#ifndef SPLINEMATH_BS_INTRESULT_H
#define SPLINEMATH_BS_INTRESULT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Merge, filter, sort and hand out the hits and overlaps collected between
   curve A (curve_a) and curve B (curve_b). Overlaps that meet end to end in
   the same sense along both curves (not across B's whole range) are joined;
   hits inside an overlap, hits at a closed curve's seam next to an overlap
   end and duplicate hits are dropped (with merge_by_point non-zero by point
   distance, else by both parameters); the rest go out under the result
   convention, A parameters to par1 and B parameters to par2 (a caller whose
   curve A is its second curve, swapped 1, passes its parameter buffers and
   pointers crosswise; hits are then ordered by the B parameters).
   curve_a, curve_b: in; merge_by_point, swapped: in, by value; kt_a, kt_b:
   in, by value, the curves' knot tolerances; n_hits, n_overs: in, by value;
   hit_pts (3 n_hits), hit_par_a, hit_par_b (n_hits), over_pts (6 n_overs),
   over_par_a, over_par_b (2 n_overs): in/out working arrays (joined
   overlaps are written back); then the 18 result arguments of the
   convention; rc: out, 33 scratch memory, -13 a result array. */
SPLINEMATH_API void BScvcv_sort(const BScurve* curve_a, const BScurve* curve_b, int16_t merge_by_point,
                                int16_t swapped, double kt_a, double kt_b, int32_t n_hits, int32_t n_overs,
                                double* hit_pts, double* hit_par_a, double* hit_par_b, double* over_pts,
                                double* over_par_a, double* over_par_b, int32_t pt_buf_size, int32_t over_buf_size,
                                double* pts_buf, double* par1_buf, double* par2_buf, double* over_pts_buf,
                                double* over_par1_buf, double* over_par2_buf, int32_t* n_int, int32_t* n_over,
                                int16_t* pts_alloc, int16_t* over_alloc, double** pts, double** par1,
                                double** par2, double** over_pts_out, double** over_par1, double** over_par2,
                                int32_t* rc);

/* Merge a first list of hits (n1 entries) with a second (n2), both in
   ascending A parameter, into one list in that order: entries of the second
   list within dist_sqtol (times 1e6 when loose is non-zero) of a point of
   the first are dropped; on equal A parameters first-list entries come
   first. n1, n2: in, by value; loose: in, by value; pts1, pts2: in (3 n
   doubles); a1, b1, a2, b2: in (A and B parameters of each list); n_out:
   out; out_pts, out_a, out_b: out, room for n1 + n2 entries; rc: out, 33
   scratch memory, -2 a negative count. */
SPLINEMATH_API void BScvcv_comb(int32_t n1, int32_t n2, int16_t loose, const double* pts1, const double* pts2,
                                const double* a1, const double* b1, const double* a2, const double* b2,
                                int32_t* n_out, double* out_pts, double* out_a, double* out_b, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
