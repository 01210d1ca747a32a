/* End weights of rational curves brought to exactly 1 without changing the
   point set: each end span gets a rational linear reparametrisation of its
   own, so its weights w_i become lambda * rho^i * w_i and every point stays on
   the same arc while the parameter at which it is reached moves. The knot
   range is not changed. Afterwards each normalised end pole holds its
   Cartesian point with weight 1.

   Work record: for the single-span routines (BSchgewts, BSchgewtlr) out when
   out is non-null and differs from in (in is first copied into it with
   BScv_copy), otherwise in itself, changed in place. The curve routines
   (BSchgcvewts, BSchgcvewlr) hand a single span (num_poles equal to order) to
   those; a curve of several spans is copied into out (out == in: in place;
   out null: code 3 from the copy), its end spans are made Bezier segments by
   inserting its first and last interior knots to multiplicity order - 1
   (BSadd_ktr without room: out's arrays are replaced by BSdbgalloc blocks and
   the old ones released with BSdbgfree, so they must come from the library's
   allocator; their size on entry need only fit in). While the knots are
   inserted knot_tol (BSparameters[8]) is the curve's own knot tolerance
   (BScvkttol2); it has its entry value again after every call.

   Every routine sets *rc to 0 first and logs a non-zero code under its own
   name (a routine that hands the work to another logs after it). Codes of
   all four:
   -2  in not rational; an end knot of a normalised end without multiplicity
       exactly order (within knot_tol); an end weight that enters the result
       at 0 or below; nothing is copied or changed. Also a single-span work
       record with order other than num_poles (the copy is already in out).
   3   a null in or a null pole or knot array of in; from BScv_copy a null out
       for a curve of several spans or a null target array (the target keeps
       what was copied).
   BScv_copy's -2 (a rational in without weights) is given before anything is
   copied. The curve routines pass on the codes of BScvkttol2 (out holds the
   copy) and of BSadd_ktr (-2, -13: out holds the copy with the knots
   inserted so far, the same curve with its old weights). */
#ifndef SPLINEMATH_BS_ENDWEIGHTS_H
#define SPLINEMATH_BS_ENDWEIGHTS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Both end weights of one Bezier span to 1: w_i becomes
   w_i / (w_0^(n - i) * w_n^i)^(1/n) for the interior weights, n the degree.
   When both end weights are within zero_tol^2 of 1 nothing is changed.
   in: in (in/out when it is the work record); out: out, or null; rc: out. */
SPLINEMATH_API void BSchgewts(BScurve* in, BScurve* out, int32_t* rc);

/* One end weight of one Bezier span to 1: side 0 the first, w_i becoming
   w_i / w_0^((n - i)/n); any other side the last, w_i / w_n^(i/n). Every pole
   is unweighted and reweighted, also when the end weight is already 1.
   in: in (in/out as the work record); out: out, or null; side: in, by value;
   rc: out. */
SPLINEMATH_API void BSchgewtlr(BScurve* in, BScurve* out, int32_t side, int32_t* rc);

/* Both end weights of a curve to 1. End weights within 1e-10 of each other:
   every weight and weighted pole is divided by their mean and the end
   weights set to exactly 1, no knot inserted. Otherwise the end spans are
   made Bezier segments and reparametrised one-sidedly (w_i of the first span
   divided by w_0^((d - i)/d), of the last by w_N^(i/d), d the degree), so the
   junction weights keep their values.
   in: in (in/out when out is in); out: out, or null for a single span;
   rc: out. */
SPLINEMATH_API void BSchgcvewts(BScurve* in, BScurve* out, int32_t* rc);

/* The chosen end weights of a curve to 1: side 0 the first, 1 the last, 2
   both. Only side 2 takes the uniform-scaling shortcut, when the end weights
   are within basis_tol (BSparameters[12]) of each other; sides 0 and 1 always
   insert the knot of their end. A single span goes to BSchgewtlr (sides 0,
   1) or BSchgewts (side 2).
   in, out: as BSchgcvewts; side: in, by value; rc: out, also -2 (nothing
   changed) for a side other than 0, 1 and 2. */
SPLINEMATH_API void BSchgcvewlr(BScurve* in, BScurve* out, int32_t side, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
