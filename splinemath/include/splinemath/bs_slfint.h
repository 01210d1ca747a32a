/* Where a curve meets itself: hits (two parameters a <= b with the same
   point) and overlaps (ranges [a0, a1] on an earlier piece and [b0, b1] on
   a later one lying on top of each other, b0 meeting a0 and b1 meeting a1,
   so b0 > b1 when the later piece runs back). Hit parameters come as two
   double arrays, overlaps as four (a0, a1, b0, b1), entry k of each
   belonging together. Result arrays come from BSdbgalloc and belong to the
   caller, who frees every non-null one with BSdbgfree; a list whose count is
   0 on return has null arrays. On failure the results stored before it stay
   in the arrays with their counts (a failed enlargement keeps the old arrays
   and count), so the caller frees whatever is non-null. Every routine sets
   *rc to 0 first and logs a non-zero code with BSdbgrc under its own name.
   Parameters are compared with the curve's knot tolerance (BScvkttol2). */
#ifndef SPLINEMATH_BS_SLFINT_H
#define SPLINEMATH_BS_SLFINT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Whether a polyline crosses itself: after repeated points (closer than
   dist_tol) are dropped, two segments that are not neighbours meet
   (BSxlnln), or the last point lies on the last segment but one
   (BSpt_on_lne: the polyline folds back). Two points or fewer never cross.
   rc: out, 33 scratch memory (more than 100 points), -2 a negative count or
   null points, codes of BSxlnln; n: in, the point count; points: in (3 n
   doubles); crosses: out. Returns TRUE, FALSE on failure. */
SPLINEMATH_API BSboolean BSls_slfint(int32_t* rc, const int32_t* n, const double* points, int16_t* crosses);

/* Whether an end pole of the curve lies in the box of its other poles
   widened by dist_tol / sqrt(3) (BSbx2, BSptinbx; weights divided out):
   the first pole is tested first, then the last. A curve of fewer than two
   poles has neither inside. A curve whose polygon does not cross itself and
   whose end poles are outside these boxes cannot meet itself.
   rc: out, 3 a null curve or pole array; curve: in (the weights pointer of
   a non-rational curve is set to null); inside: out. Returns TRUE, FALSE on
   failure. */
SPLINEMATH_API BSboolean BSendptinbx(int32_t* rc, BScurve* curve, int16_t* inside);

/* One step of the halving of BSspnslfint. The stack is an array of curve
   pointers from BSdbgalloc holding pairs of halves of one piece (first half
   below second half); each record and its arrays come from BSdbgalloc. The
   top pair is popped into a and b (BScv_copy) and freed, and *count drops by
   2. Then each of a and b whose polygon crosses itself (BSls_slfint) or has
   an end pole inside (BSendptinbx) is halved at the middle of its range
   (BScvsplit, no planarity test) and its halves pushed, a's first, when its
   polygon is long enough (a: at least dist_tol, b: above it). The stack
   grows by two entries (BSdbgralloc) when both are pushed.
   rc: out, -13 an allocation, -2 fewer than two entries, codes of
   BScv_copy, BScvsplit and the tests; count: in/out; stack: in/out, the
   address of the array pointer (it may move when it grows); a, b: out,
   records whose arrays hold a span (order poles, 2 order knots, order
   weights). Returns TRUE, FALSE on failure; the stack then still holds
   every piece not yet popped (its count says how many), for the caller to
   free. */
SPLINEMATH_API BSboolean BStst_stack(int32_t* rc, int32_t* count, BScurve*** stack, BScurve* a, BScurve* b);

/* Self-intersections inside one span (order equal to the pole count, at
   most 16): unless the polygon test and the end-pole test show that the
   span cannot meet itself, it is halved at its middle (BScvsplit) and every
   pair of halves on the stack (BStst_stack) is intersected with BSxbzs4;
   points within dist_tol of the second half's first pole (weights divided
   out) are the point the halves share and are skipped. Parameters of each
   hit come from BSprptoncv on each half (BSxbzs4's own where the point is
   outside a half's box), the earlier parameter first. The hit arrays start
   with room for 8 order^2 entries and grow as needed; one BSxbzs4 pass
   holds at most 2048 hits, more stop the routine with 44.
   rc: out, 2 an order above 16, -2 an order below 2, a pole count other
   than the order or a knot count other than twice the order, 3 a null
   span or array (weights of a rational span included), -13 an allocation of the results or the
   stack, 44 a full BSxbzs4 pass, codes of BScvsplit, BStst_stack, BSxbzs4,
   BSprptoncv; span: in (weights pointer nulled when not rational); n: out,
   the hit count; par1, par2: out, the hit arrays (null when *n is 0).
   Returns TRUE, FALSE on failure (hits found before it stay). */
SPLINEMATH_API BSboolean BSspnslfint(int32_t* rc, BScurve* span, int32_t* n, double** par1, double** par2);

/* Every self-intersection of a curve. A curve whose poles are collinear can
   only run back over itself: its pieces between turning points
   (BSfndturovr) give overlaps, the stationary stretches first, and no hits.
   Otherwise, on a copy in which turning parameters of straight spans are
   inserted as knots, each span is tested with itself (BSspnslfint) and with
   the rest of the curve after it (BScvcvint, merging by point); hits at the
   point that neighbouring pieces share and, for a closed curve (phy_closed),
   the closing point are dropped, hits on an overlap's ends are dropped and
   overlaps that continue each other on both ranges (within endpt_tol) are
   joined. Spans shorter than the knot tolerance are skipped. The result
   lists start with room for 20 hits and 10 overlaps and are reallocated to
   exactly their new count when they outgrow it.
   rc: out, 2 an order above 16, -2 an order below 2, fewer poles than the
   order or a knot count other than order + num_poles, 3 a null curve or
   array (weights of a rational curve included), 33 scratch memory, -13 an allocation of the copy
   or of the results, codes of the routines called; curve: in (the weights
   pointer of a non-rational curve is set to null; nothing else changes);
   n_hits: out; hit_a, hit_b: out, the hit arrays (a <= b); n_overs: out;
   a0, a1, b0, b1: out, the overlap arrays. All six pointers are null and
   both counts 0 on entry. Returns TRUE, FALSE on failure. */
SPLINEMATH_API BSboolean BScv_slfint(int32_t* rc, BScurve* curve, int32_t* n_hits, double** hit_a,
                                     double** hit_b, int32_t* n_overs, double** a0, double** a1, double** b0,
                                     double** b1);

SPLINEMATH_END_DECLS

#endif
