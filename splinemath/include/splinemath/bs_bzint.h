/* Hits of two Bezier spans at their end points. A span is a BScurve whose
   order equals its pole count; its range is [knot order - 1, knot
   num_poles]. Every routine sets *rc to 0 first and logs a non-zero code
   with BSdbgrc under its own name. */
#ifndef SPLINEMATH_BS_BZINT_H
#define SPLINEMATH_BS_BZINT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* TRUE when point lies within sqtol (squared, strictly below) of one of the
   first n of points (3 doubles each). point, points: in; n, sqtol: by
   value. */
SPLINEMATH_API BSboolean BSendptnear(const double* point, int32_t n, const double* points, double sqtol);

/* End-point hits of two spans, at most two, ordered by par1: end pairs that
   coincide within endpt_tol, confirmed within dist_tol by projection, then
   ends lying on the other span inside its range (dist_tol set to endpt_tol
   and dist_sqtol to its square for that search, both restored on every
   path). A single unconfirmed hit is dropped. rc: out; span1, span2: in
   (weights of a non-rational span set to null); n: out; points (2 x 3),
   par1 (2), par2 (2): out. Codes: -2 a null span or a span whose order is
   not its pole count, 2 an order above 16, codes of BScvkttol2, BSmdstptcv,
   BSchangepar. */
SPLINEMATH_API void BSendpoint(int32_t* rc, BScurve* span1, BScurve* span2, int32_t* n, double* points,
                               double* par1, double* par2);

/* End-point hits of two spans that are both single points: BSendpoint with
   dist_sqtol set to its own square (restored on every path). Two hits give
   one at their mid point with the middle of each range as its parameters.
   Arguments and codes as BSendpoint; the outputs need room for two hits. */
SPLINEMATH_API void BSpt_pt(int32_t* rc, BScurve* span1, BScurve* span2, int32_t* n, double* points,
                            double* par1, double* par2);

SPLINEMATH_END_DECLS

#endif
