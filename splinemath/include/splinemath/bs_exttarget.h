/* Extension of open curves towards a target: to the foot of a point, and
   two curves until they meet.

   The end to work on is chosen by a selector point: its closest point
   (BSmdstptcv; BSperpa in BSlnxttpt) selects the start when its parameter
   lies below the middle of the range, else the end. The outward tangent is
   the first derivative at the end, reversed at the start. A curve whose end
   knots lack full multiplicity is worked on through a clamped copy (same
   poles, same shape).

   Results go into caller records. BSpolyxttpt, BSpolyxt0 and BSlnxttpt
   need at most num_poles + 2 order - 2 poles (and weights when rational)
   and num_poles + 3 order - 2 knots of the input; no path writes more. A
   result that was lengthened or cut has its knots on exactly [0, 1]; those
   of BSpolyxttpt and BSpolyxt0, when rational, weight 1 at the worked end
   (BSchgcvewlr, in a temporary record when the end span needs a knot
   first). An unchanged copy keeps the input's knots.

   Input curves are read only (a non-rational record gets a null weights
   pointer). Every routine sets *rc to 0 first and logs a non-zero code
   under its own name; the boolean results are FALSE whenever a code is
   set. Common codes: 3 a null record, point or array; -2 an order outside
   2 to 16, fewer poles than the order, a knot count other than order +
   num_poles, or a physically closed curve; 33 scratch memory; -13 an
   allocation; the codes of the routines called. */
#ifndef SPLINEMATH_BS_EXTTARGET_H
#define SPLINEMATH_BS_EXTTARGET_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Lengthen curve at the end chosen by selector until it reaches the foot of
   target, or cut it back when target lies behind that end.
   - target within dist_tol of the end point: a copy of the curve;
   - behind (its closest point on the curve nearer than dist_tol, or a
     negative product of target - end point with the outward tangent): the
     part from the far end to target's closest point (planar flag tested);
   - poles on one line: a line from the end pole to the foot of target on
     that line, merged on (BSmerge_cv);
   - otherwise the polynomial continuation of the end span (BSextpolcv0
     with the turn-back check) to trial parameters end + 0.1, + 0.3, + 0.7
     ... until the perpendicular foot of target on it (BSperpa) lies beyond
     the end, then the continuation to exactly that foot; a continuation
     that turns back first gives BSlnxttpt's result, 11 trials that fall
     short give BSpolyxt0's.
   rc: out; curve: in; selector, target: in; result: out (room above).
   Codes: -2 (above), also a target whose closest point is the far end (the
   part would be empty); -1 the weight guard of the continuation stops it
   short of the foot; -6 a curve whose poles all coincide; codes of
   BSlnxttpt, BSpolyxt0 and the routines called. */
SPLINEMATH_API BSboolean BSpolyxttpt(int32_t* rc, BScurve* curve, const double* selector,
                                     const double* target, BScurve* result);

/* BSpolyxttpt through the end span as a Bezier curve: it is extrapolated
   outwards (BSpoly_ext) up to 3 times, each time from the last
   extrapolation (from its outer span when a rational extrapolation came
   back in two spans), until the perpendicular foot of target on it lies
   beyond the end; then once more from the end span by the ratio of the
   curve's length to the span's (BSpolyextfc). The piece up to the foot is
   joined on (BS2cvsto1). Target within dist_sqtol (squared) of the end: a
   copy; behind: cut as BSpolyxttpt; collinear poles: as BSpolyxttpt.
   rc: out; curve: in; selector, target: in; result: out (room above).
   Codes: -2 (above, and as BSpolyxttpt for the cut); -1 no extrapolation
   reaches beyond the foot (a single-span curve after the 3 passes); codes of
   BSspn_t_bz, BSpoly_ext, BSpolyextfc, BSperpa, BSactivsplt, BS2cvsto1
   and the routines called. */
SPLINEMATH_API BSboolean BSpolyxt0(int32_t* rc, BScurve* curve, const double* selector, const double* target,
                                   BScurve* result);

/* Lengthen curve at the end chosen by selector (BSperpa) by a straight
   segment along the end tangent, from the end point P to the foot F of
   target on the tangent line, merged on (BSmerge_cv). F within dist_sqtol
   (squared) of P: a copy of the curve.
   rc: out; curve: in; selector, target: in; result: out (room above).
   Codes: -2 (above), also F behind the end (a negative product with the
   outward tangent); -1 the selector has no foot on the curve; -6 a zero
   end tangent; codes of BSperpa, BScveval, BSproj0, BSlngen, BSmerge_cv. */
SPLINEMATH_API BSboolean BSlnxttpt(int32_t* rc, BScurve* curve, const double* selector, const double* target,
                                   BScurve* result);

/* Lengthen first and second at the chosen ends until they cross, cut both
   at the crossing and make them meet there exactly.
   Each curve is extended at its end: poles on one line by a straight piece
   of its order ten times as long as its control polygon along the end leg
   (its parameter length ten times the curve's range), a single span by its
   de Casteljau extrapolation (BSpoly_ext), other curves by the
   extrapolation of their end span joined on. The extended curves are
   intersected (BScvcvint, merging by point); of the crossings the one with
   the least sum of distances to the two chosen end points is taken (the
   first on ties). With overlaps only: the first cut lies halfway (in
   parameter) between the first curve's end and the closest point of the
   second curve's end on the first extended curve, the second cut at that
   point's closest point on the second extended curve. first_result is the
   first extended curve from its far end to its cut, second_result the
   second from its cut to its far end (BSactivsplt, planar flag tested); the
   end poles at the cuts are both replaced by their mean (Cartesian,
   reweighted), so the results end at one point.
   first, second: in; ends: in, two 32-bit values, non-zero for the end
   (last pole), 0 for the start of the first and of the second curve;
   first_result, second_result: out, caller records with room for
   2 order + num_poles - 2 poles (and weights when rational) and that plus
   order knots of their input; rc: out.
   Codes: -2 (above; also a cut at a far end, which would leave nothing);
   -12 the extended curves neither cross nor overlap (a normal outcome;
   the results are not written); -1 with overlaps only, an end farther than
   10 dist_tol from the other extended curve; 33 scratch memory (extended
   curves above 100 poles); codes of BSchgcvewts, BSpoly_ext, BSextrcvspn,
   BScnvtomkt, BSactivsplt, BScomb2cvs, BScvcvint and BSmdstptcv. */
SPLINEMATH_API void BSpolyxcvcv(BScurve* first, BScurve* second, const int32_t* ends, BScurve* first_result,
                                BScurve* second_result, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
