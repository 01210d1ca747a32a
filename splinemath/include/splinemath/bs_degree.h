/* Degree raising of B-spline curves without changing their shape, and the
   table of elementary symmetric functions it is built on. */
#ifndef SPLINEMATH_BS_DEGREE_H
#define SPLINEMATH_BS_DEGREE_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Raise the degree of a curve in place to *new_degree without changing its
   shape. The curve is clamped (BScnvtomkt, periodic cleared) and every
   distinct knot value, the ends included, gains *new_degree - degree copies;
   each new pole is the polar form of the old curve at its knots. Afterwards
   order is *new_degree + 1, non_uniform 1, num_knots order + num_poles, and
   the first and last poles are those of the clamped curve; a non-rational
   curve is left with a null weights pointer. knot_tol (BSparameters[8]) is
   the curve's own knot tolerance (BScvkttol2) while the new knot vector is
   built and has its entry value again on every exit.
   The raised curve is built in scratch memory and written to the record only
   when complete: on any failure the record is left exactly as it was.
   rc: out; curve: in/out; new_degree: in, by address; mode: in, by address:
   0 replaces the knot, pole and (rational) weight arrays with BSdbgalloc
   blocks of the new sizes and releases the old ones with BSdbgfree (they must
   come from the library's allocator); non-zero writes into the arrays, whose
   room for the raised curve the caller guarantees.
   Returns TRUE on success (also for *new_degree equal to the degree: then
   nothing is touched, not even clamped).
   Codes: 2 *new_degree above 15, or an order below 1; -2 *new_degree below
   the degree or fewer poles than the order; 3 a null record, pole or knot
   array, or a rational curve without weights; 33 scratch memory; -13 no
   memory for the new arrays (mode 0); codes of BScnvtomkt, BScvkttol2,
   BSchangepar, BSnewktr, BSfindspn and BSbspl. */
SPLINEMATH_API BSboolean BSupthedegr(int32_t* rc, BScurve* curve, const int16_t* new_degree,
                                     const int16_t* mode);

/* BSupthedegr with mode 0: the arrays are replaced by blocks of the new size.
   rc: out; curve: in/out; new_degree: in, by address. Result and codes as
   BSupthedegr; a failure is logged under "BSupthedegr" and then
   "BSupthe_deg". */
SPLINEMATH_API BSboolean BSupthe_deg(int32_t* rc, BScurve* curve, const int16_t* new_degree);

/* Elementary symmetric functions of the leading values: entry (i, k) of the
   row-major (*n + 1) x (*n + 1) table is e_k(values[0], .., values[i - 1])
   (e_0 = 1). Only the entries with k <= i + 1 are written (entry (i, i + 1)
   is 0 for i < *n).
   rc: out, always 0; n: in, by address; values: in, *n doubles; table: out.
   Returns TRUE always. */
SPLINEMATH_API BSboolean BSgensym(int32_t* rc, const int16_t* n, const double* values, double* table);

SPLINEMATH_END_DECLS

#endif
