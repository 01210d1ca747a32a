/* Extension of a curve at one end: the polynomial (or rational)
   continuation of its end span to a parameter, with a guard on the weights
   and an optional turn-back check, and the lengthening or shortening of a
   curve by an arc length.

   A curve whose end knots lack full multiplicity is worked on through a
   clamped copy (same poles, same shape). The end to work on is chosen by a
   point: its closest point on the curve (BSmdistptcv: the first isolated
   minimum, else the start of the first equidistant interval) selects the
   start when its parameter lies below the middle of the range, else the
   end. A distance is an arc length: positive lengthens the curve by it,
   negative shortens it by its absolute value; lengths are accurate to
   arclen_tol.

   Result records of BSpolyxtdst, BSpolxtdst0 and BSpolyxd0 are the
   caller's, with room for num_poles + order - 1 poles (and weights when the
   curve is rational) and num_poles + 2 order - 1 knots of the input; no
   path writes more. Every field is filled; the result has no boundaries. A
   rational result gets weight 1 at the worked end (BSchgcvewlr, in a
   temporary record when its end span needs a knot first, so the caller's
   arrays stay its own).

   Input curves are read only (a non-rational record gets a null weights
   pointer). Every routine sets *rc to 0 first and logs a non-zero code
   under its own name. Common codes: 3 a null record or a missing pole,
   knot or (rational) weight array; -2 an order outside 2 to 16, fewer
   poles than the order or a knot count other than order + num_poles; 33
   scratch memory; -13 an allocation; the codes of the routines called. */
#ifndef SPLINEMATH_BS_EXTDIST_H
#define SPLINEMATH_BS_EXTDIST_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Continue the end span of curve to the parameter u: below the range the
   start is continued, above it the end. The continued end span is the old
   end span's polynomial (rational: its homogeneous polynomial) carried on
   to u (BSextpolcv1); the curve is unchanged on its own range.
   Weight guard (rational curves): when a weight of the continuation falls
   below 0.002, the continuation is shortened to where the weight function
   of its end span (its order end weights read as Bezier coefficients)
   falls to 0.004, and retried; when that function stays above 0.004 the old
   end parameter is inserted as a knot up to order - 1 times until every
   weight is at least 0.002. Code 50 when the weights stay below 0.002, or
   a retry shortens by less than the knot tolerance, reaches back to the old
   end or is the 100th.
   Turn-back check (*check non-zero on entry): the plane through the new end
   point normal to the end tangent is cut with the result. Two hits closer
   than 10 chrdht_tol: the continuation curls back; it is cut at the
   turning point between them (BSfndcvturn) moved inwards by the knot
   tolerance, and when that point lies on the input's own range the input
   comes back unchanged. Any other number of hits: the result is tested for
   self-intersection (BScv_slfint, whose own failure only skips the test,
   except -13 and 33, which are passed on);
   a crossing with a parameter on the continuation (beyond the old end by
   more than the knot tolerance) refuses the continuation: the input comes
   back unchanged. Crossings within the input's own range do not count, so
   a curve that already loops can be continued.
   curve: in; u: in, by value, outside [knots[order - 1], knots[num_poles]];
   check: in/out, 0 on return when the check ran and found nothing, 1 when it
   cut or refused the continuation, unchanged when it was 0; result: out,
   null on entry, then a record allocated here (BSalloccv: order, num_poles
   and rational flag of the input), which the caller releases with BSfreecv
   also after a failure; its fields: order, rational and planar of the input,
   periodic of the clamped curve, non_uniform 1, phy_closed 0 (the input's
   own flags on a refusal, which copies the input), no boundaries;
   reached: out, the parameter the result ends (or starts) at: u, less when
   the weight guard or the check shortened it, the input's end on a refusal;
   rc: out.
   Codes: -2 u inside the range (nothing allocated) or at one of its ends
   (also logged as "BSextpolcv1"); 50 (weights); codes of BScvkttol2,
   BSalloccv, BSextpolcv1, BSbzur1pls, BSadd_kt2r, BScveval, BSpl_cv_int,
   BSfndcvturn (its -1, no turning point, lets the continuation stand) and
   BScv_copy. */
SPLINEMATH_API void BSextpolcv0(BScurve* curve, double u, int16_t* check, BScurve** result, double* reached,
                                int32_t* rc);

/* Lengthen curve by distance at the end nearer to point, or shorten it by
   -distance there (BSpolxtdst0, its reached length discarded). A distance
   of 0 gives a copy of the curve.
   curve: in; point: in; distance: in, by value; result: out (room above);
   rc: out. Codes: those of BSpolxtdst0; 5 the extension stopped short of
   the distance, the longest one found written into result. */
SPLINEMATH_API void BSpolyxtdst(BScurve* curve, const double* point, double distance, BScurve* result,
                                int32_t* rc);

/* The work of BSpolyxtdst, with the length reached.
   Poles on one line that run one way: a straight piece of the curve's
   order along the end leg, joined at the end (num_poles + order - 1 poles,
   the old end an interior knot of multiplicity order - 1, the new end at
   parameter end + distance / L with L the curve's length, start - distance /
   L at the start); shortening, or lengthening an order-2 curve, gives one
   straight line of the curve's order from the far end pole instead, the
   moved end at the parameter that keeps the kept fraction of the range.
   Collinear poles that fold back over themselves are lengthened by the
   straight piece and shortened by the general cut.
   Other curves: shortening cuts the curve at the parameter the remaining
   length is reached at (BSiarcln2, BSactivsplt); lengthening continues the
   end span (BSextpolcv0 with the turn-back check) to trial parameters
   end + 0.1, + 0.3, + 0.7 ... (at most 11 trials) until the continuation is
   long enough, then to exactly the parameter where the added length equals
   distance; a continuation that turns back short of the distance gives the
   straight piece along the end leg instead; one that the weight guard stops
   short ends there (reached set to its added length, code 0); when 11
   trials fall short, BSpolyxd0 takes over, and if it is limited too the
   longest continuation found is the result, with code 5.
   curve: in; point: in; distance: in, by value; result: out (room above);
   reached: out, set to distance, then to the arc length actually added
   when the extension stops short; rc: out.
   Codes: -2 a physically closed curve with a distance of 0 or more (only
   shortening is possible), a shortening by L - dist_tol or more, or one
   that leaves less than the knot tolerance of parameter; 5 (above); 50
   (weights, from BSextpolcv0); -6 a straight curve whose poles all
   coincide; codes of the routines called. */
SPLINEMATH_API void BSpolxtdst0(BScurve* curve, const double* point, double distance, BScurve* result,
                                double* reached, int32_t* rc);

/* Lengthen curve by distance at the end nearer to point through the
   extrapolation of its end span as a Bezier curve (BSpoly_ext: twice the
   span's parameter length, ten times for rational or order-2 spans; if
   that is too short, BSpolyextfc by max(3, L / span length), 3 for a
   single span), cut at the parameter where the added length equals
   distance and joined to the curve (num_poles + order - 1 poles). Collinear
   poles: as BSpolxtdst0, the one-way straight piece running along the
   chord from the first to the last pole. Shortening cuts the curve as
   BSpolxtdst0 does; a distance of 0 gives a clamped copy.
   curve: in; point: in; distance: in, by value; result: out (room above);
   rc: out. Codes: -2 a physically closed curve, a shortening by
   L - dist_tol or more or one that leaves less than the knot tolerance, an
   extrapolation that overlaps the curve (BScvcvint); 5 the extrapolation
   cannot reach the distance: the curve extended by the whole
   extrapolation is written into result; codes of the routines called. */
SPLINEMATH_API void BSpolyxd0(BScurve* curve, const double* point, double distance, BScurve* result,
                              int32_t* rc);

SPLINEMATH_END_DECLS

#endif
