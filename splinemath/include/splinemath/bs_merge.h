/* Merging curves that meet end to end into one curve: two curves, turned
   round as needed and brought to a common order, or a whole array of
   curves in order.

   Ends are compared through the points at the ends of each curve's range
   (its end poles when the knots are clamped), with dist_tol. The join itself
   is BScomb2cvs: the second curve's first pole is dropped, so the result
   starts exactly where the first (oriented) curve starts and passes
   through its end; its knots continue the first curve's, the junction
   keeping that curve's end value with multiplicity order - 1. The result is
   rational when either input is (a non-rational result gets a null weights
   pointer), periodic 0, non_uniform 1, without boundaries; planar from the
   coplanarity of its poles; phy_closed when its two ends meet within
   dist_tol (they are then made to coincide).

   Input curves are read only (a non-rational record gets a null weights
   pointer). Every routine sets *rc to 0 first and logs a non-zero code
   under its own name. Common codes: 3 a null record or a missing pole, knot
   or (rational) weight array; -2 an order outside 2 to 16, fewer poles than
   the order or a knot count other than order + num_poles. */
#ifndef SPLINEMATH_BS_MERGE_H
#define SPLINEMATH_BS_MERGE_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Join first and second into result, the knots continuing first's. The
   orientation is decided in this order: first's end within dist_tol of
   second's start (a distance equal to dist_tol still counts): both as they
   are; second's end closer than dist_tol to first's start: both reversed,
   so that first still comes first and the result runs from first's end;
   the two ends closer than dist_tol: second reversed; the two starts
   closer than dist_tol: first reversed. The curve of lower order is raised
   to the other's (BSupthe_deg), the ends that meet are clamped
   (BScnvtmekt).
   first, second: in; result: out, a record whose pole, knot and (when
   either input is rational) weight arrays hold the joined curve: n1 + n2 -
   1 poles for equal orders, where the raised curve of n poles and order o
   counts n + (s - 1) (O - o) poles, s the number of distinct knot values of
   its range and O the higher order; rc: out.
   Codes: -2 either curve physically closed (phy_closed); -1 no pair of ends
   within dist_tol; -13 a copy could not be allocated; codes of BScv_copy,
   BSupthe_deg, BScnvtmekt, BScomb2cvs and BSfreecv. On a failure the
   result is not a curve. */
SPLINEMATH_API void BSmergecvnn(BScurve* first, BScurve* second, BScurve* result, int32_t* rc);

/* BSmergecvnn, then the result's knots mapped onto exactly [0, 1]
   (BSnorkts). rc: out; first, second: in; result: out, as BSmergecvnn.
   Returns TRUE when the curves were joined and the knots normalised.
   Codes: -2 either curve physically closed (nothing written), codes of
   BSmergecvnn and BSnorkts. */
SPLINEMATH_API BSboolean BSmerge_cv(int32_t* rc, BScurve* first, BScurve* second, BScurve* result);

/* Join count curves left to right into one new curve: the result so far
   and the next curve are merged as BSmergecvnn does (either may be turned
   round; physical closure of the pieces is ignored), then the knots are
   mapped onto exactly [0, 1]. The result has the highest order of the
   curves, is rational when any curve is, and is allocated here (BSalloccv)
   with room for every order raise; the caller releases it with BSfreecv,
   also after a failure (the record then holds no curve).
   count: in, by value; curves: in, count curve pointers; result: out, null
   on entry, the new record once it is allocated; rc: out.
   Codes: -2 fewer than two curves (nothing allocated) or more poles than a
   record can hold; 3 a null curve pointer; -13 the result or a working
   curve could not be allocated; codes of BScv_copy, BSmergecvnn, BSnorkts
   and BSfreecv (a failure to release reported only when no other code was
   set). */
SPLINEMATH_API void BSmergarrcv(int32_t count, BScurve* curves[], BScurve** result, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
