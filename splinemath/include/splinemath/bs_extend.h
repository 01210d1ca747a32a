/* Extension of curves beyond an end by continuing the polynomial (or
   rational) piece at that end; the extended curve coincides with the input
   on the input's range. Every routine sets *rc to 0 first and logs a
   non-zero code under its own name. */
#ifndef SPLINEMATH_BS_EXTEND_H
#define SPLINEMATH_BS_EXTEND_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Extend a clamped end of a B-spline given as arrays so that the curve
   reaches u: the start when u < t_start, the end when u > t_end (the
   current ends of the active range). The p = order - 1 poles of that end
   become the polar forms of the end span on the extended knots, whose
   order end knots become u; counts do not change.
   dim (1 to 4 doubles per pole; 4 for homogeneous poles with the weight
   last), order (1 to 16), num_poles (at least order): by value; poles,
   knots: in; t_start, t_end, u: by value; poles_out, knots_out: out (may be
   poles and knots; otherwise the inputs are copied there first); rc: out.
   Codes: -2 u inside [t_start, t_end], order above 16 or below 1, fewer
   poles than the order, dim outside 1 to 4 (nothing written), codes of
   BScvevpgbnd. */
SPLINEMATH_API void BSextpolcv1(int16_t dim, int32_t order, int32_t num_poles, const double* poles,
                                const double* knots, double t_start, double t_end, double u,
                                double* poles_out, double* knots_out, int32_t* rc);

/* Extend a curve of one span [a, b] at its end (*at_end non-zero) or its
   start to twice its parameter length (non-rational, order 3 or more) or ten
   times (rational, or a line of order 2), by de Casteljau extrapolation.
   The input keeps its parameters; a start extension runs over
   [a - (e - b), a] with e the extrapolated end. A rational extension whose
   weights fall below 0.05 of the largest is shortened (halved up to 8
   times, then one bisection step toward the longer length) and returned as
   two spans: the input (end weights made 1) and the extension piece.
   A span on knots that are not clamped is clamped first (in a copy).
   rc: out; in: in (one span: num_poles = order, 2 to 16, not physically
   closed); at_end: in; out: out, allocated with the input's order and
   rational flag, room for order poles and 2 * order knots (a rational input:
   2 * order - 1 poles and weights, 3 * order - 1 knots).
   Returns TRUE when out is built. Codes: -2 not a single span, an order
   outside 2 to 16 or a closed curve (out untouched), -1 rational weights
   that degenerate even after 8 halvings, codes of BScv_copy, BScnvtomkt,
   BSchgewts, BSdcastelj. */
SPLINEMATH_API BSboolean BSpoly_ext(int32_t* rc, BScurve* in, const int16_t* at_end, BScurve* out);

/* BSpoly_ext with the length factor given: the span grows to factor times
   its length. in: in; at_end, factor: by value; out: out (room as for
   BSpoly_ext); rc: out, the codes of BSpoly_ext, and -2 for a factor below
   2. */
SPLINEMATH_API void BSpolyextfc(BScurve* in, int16_t at_end, int32_t factor, BScurve* out, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
