/* Removal of the self-intersection loops of an offset curve. A curve's range
   runs from t0 = knots[order - 1] to t1 = knots[num_poles]. Self-
   intersections come as BScv_slfint gives them: hit i at parameters a[i]
   and b[i]; overlap j covering c[j] to d[j] and again e[j] to f[j] (e > f
   when the second run goes the other way), lo = min(e, f), hi = max(e, f).
   Every routine sets *rc to 0 first and logs a non-zero code with BSdbgrc
   under its own name. Scalars are passed by value unless "by address" is
   said.

   Inner loops: kind 2 is one piece of the curve, p0 to p1; kind 4 two
   pieces joined end to start, p0 to p1 and p2 to p3. */
#ifndef SPLINEMATH_BS_OFLOOPS_H
#define SPLINEMATH_BS_OFLOOPS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Removes the loops of curve. The self-intersections are found with the
   basis tolerance and every tolerance derived from it at a tenth of their
   values (BSchgdeppar); the whole tolerance table is put back exactly as it
   was on every way out. Without hits or overlaps out is a copy of curve;
   otherwise BSpartloop2 cuts the loops and out is mapped back onto t0 to
   t1. In loop mode 1 the inner loops (closed curves with knots 0 to 1) are
   appended to the caller's list: a list of *num_loops > 0 entries is grown
   with BSdbgralloc, and with *num_loops <= 0 a new list is allocated
   (BSdbgalloc, whatever *loops held) when there is at least one loop; the
   caller releases each curve with BSfreecv and the list with BSdbgfree.
   curve: in (the weights pointer of a non-rational curve may be nulled);
   loop_mode: 1 keep inner loops, 2 drop them (other values as 2); num_loops,
   loops: in/out, by address; out: out, by address, a new BSalloccv curve
   the caller releases; rc: out. Codes: -1 any failure (the failing routine
   logs its own code); then *out is null and the caller's list and count
   are as they were. */
SPLINEMATH_API void BSofrmlp3(BScurve* curve, int16_t loop_mode, int32_t* num_loops, BScurve*** loops,
                              BScurve** out, int32_t* rc);

/* Turns self-intersections into the intervals to cut out of curve and the
   inner loops to keep. Hits at the curve's ends (a within the knot
   tolerance of t0 or b of t1), hits inside an overlap (c <= a <= hi) and
   touching hits (tangents parallel within angle_sqtol, or at a tangent
   break both sides of the other branch on one side) are dropped, as are
   overlaps of no length (|P(c) - P(d)| <= dist_tol). A hit inside the loop
   of the last outermost hit (b below its b) is nested; one that starts
   inside and ends outside it crosses it and is dropped (overlaps likewise
   with c and hi). Each outermost hit cuts a to b; each outermost overlap d
   to hi, or c to hi when it runs the other way (where both runs pass the
   same point). Nested hits give inner loops: a hit with the next nested
   inside it kind 4 (a[i], a[i+1], b[i+1], b[i]), any other kind 2 (a[i],
   b[i]); nested overlaps running the same way likewise (c[j], d[j+1],
   hi[j+1], lo[j] and c[j], lo[j]); nested reversed overlaps make none. A
   cut that starts inside the cut before it is dropped. Cuts are sorted by
   their start. The input arrays are not changed.
   rc: out; curve: in; num_hits: in, by address; a, b: in; num_overlaps: in,
   by address; c, d, e, f: in; num_cuts: out; cuts: out, by address, 2
   doubles a cut; num_inner: out; inner_kinds: out, by address, room for
   num_hits + num_overlaps entries (at least 1); inner_params: out, by
   address, 4 doubles an entry; the three arrays come from BSdbgalloc and
   the caller releases them with BSdbgfree. Codes: -2 a null or unsound
   argument, a negative count; 33 scratch memory or an output array (then
   the output pointers are null and the counts 0); codes of BScvkttol2 and
   BScveval_b. */
SPLINEMATH_API void BSpreploop(int32_t* rc, BScurve* curve, const int32_t* num_hits, const double* a,
                               const double* b, const int32_t* num_overlaps, const double* c, const double* d,
                               const double* e, const double* f, int32_t* num_cuts, double** cuts,
                               int32_t* num_inner, int32_t** inner_kinds, double** inner_params);

/* Cuts the loops out of curve (BSpreploop, BSremloop) into out and, in loop
   mode 1, builds each inner loop as a closed curve with knots 0 to 1,
   exactly closed (BScvsetclsd). Without cuts out is a copy with knots 0 to
   1. out of a physically closed curve is made exactly closed.
   rc: out; curve and the self-intersection arguments: as BSpreploop;
   loop_mode: by value; out: out, by address, a new BSalloccv curve;
   num_inner: out, the loop curves made (0 unless loop mode 1); inner: out,
   by address, written only when loops were made: a BSdbgalloc array of
   BSalloccv curves, all owned by the caller. Returns TRUE on success. Codes:
   -13 the pointer array; 33 scratch records; -1 releasing a scratch record;
   codes of BSpreploop, BSremloop, BSactivsplt, BS2cvsto1. On failure *out
   is null, *num_inner 0 and nothing is left allocated. */
SPLINEMATH_API BSboolean BSpartloop2(int32_t* rc, BScurve* curve, const int32_t* num_hits, const double* a,
                                     const double* b, const int32_t* num_overlaps, const double* c,
                                     const double* d, const double* e, const double* f, int16_t loop_mode,
                                     BScurve** out, int32_t* num_inner, BScurve*** inner);

/* Removes the intervals cuts[2k] to cuts[2k + 1] (ascending, inside the
   range) from curve and joins what is left end to start, knots normalised
   to 0 to 1. Each kept part is shifted along the parameter onto the end of
   what went before, so its points are exactly the curve's. Kept parts
   shorter than the curve's knot tolerance are skipped.
   rc: out; curve: in; num_cuts: in, by address; cuts: in; out: out,
   caller-allocated with curve's order and rational flag and room for order
   x num_cuts + num_poles poles. Codes: -2 a null or unsound argument,
   cuts out of order or nothing left; -1 releasing a temporary; 33 scratch;
   codes of BSactivsplt, BScomb2cvs and BSnorkts. */
SPLINEMATH_API void BSremloop(int32_t* rc, BScurve* curve, const int32_t* num_cuts, const double* cuts,
                              BScurve* out);

SPLINEMATH_END_DECLS

#endif
