/* Utilities of the offset pieces: a common order for two curves, a new
   parameter range in place, and the join of two curves that meet. Every
   routine sets *rc to 0 first and logs a non-zero code with BSdbgrc under
   its own name. */
#ifndef SPLINEMATH_BS_OFUTIL_H
#define SPLINEMATH_BS_OFUTIL_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Raises the curve of lower order to the other's order in place
   (BSupthe_deg, its arrays regrown).
   curve_a, curve_b: in/out, arrays from the library's allocator; order:
   out, the common order; rational: out, 1 when either curve is rational;
   num_poles: out, the pole count of their merge (poles of a + poles of b -
   1, after the raise); rc: out. Codes: -2 a null argument; codes of
   BSupthe_deg. */
SPLINEMATH_API void BSofupdeg(BScurve* curve_a, BScurve* curve_b, int16_t* order, int16_t* rational,
                              int32_t* num_poles, int32_t* rc);

/* Maps the curve's parameter range linearly onto t0 to t1, in place.
   curve: in/out; t0, t1: by value; rc: out. Every failure (a null curve,
   t1 - t0 below the curve's knot tolerance, scratch memory) gives -1 and
   leaves the curve as it was. */
SPLINEMATH_API void BSofrparcv(BScurve* curve, double t0, double t1, int32_t* rc);

/* Joins curve_b to the end of curve_a (BS2cvsto1: knots normalised to 0 to
   1) when a's last and b's first Cartesian pole lie within 10 x dist_tol.
   curve_a, curve_b: in; out: out, room for the joined curve; rc: out.
   Codes: -1 the curves do not meet; -2 a null argument; codes of
   BS2cvsto1. */
SPLINEMATH_API void BSofcvjoin(const BScurve* curve_a, const BScurve* curve_b, BScurve* out, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
