/* Arc length of curves and its inverse: the length between two parameters
   by Gauss-Legendre integration span by span (BSarclen) or by adaptive
   Simpson quadrature (BSarclength), the parameter and the point at a given
   arc length, the arc-length midpoint and a reparametrisation of the pieces
   between C0 knots by their polygon lengths.

   arclen_tol (BSparameters[15]) is the absolute accuracy of every length;
   knot_tol ends the inverse iteration; dist_tol decides whether a distance
   reaches beyond a curve end. A routine given a non-rational curve stores
   null in its weights field first. Every routine sets *rc to 0 first and
   logs a non-zero code with BSdbgrc under its own name (BSarclg4ds under
   "BSarclgd4d"). Arguments written as pointers are passed by address, the
   tolerance of BSarclg3ds and BSarclg4ds by value. */
#ifndef SPLINEMATH_BS_ARCLEN_H
#define SPLINEMATH_BS_ARCLEN_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Length of the curve between *u0 and *u1 (either order). On a phy_closed
   curve a *u_through outside [min, max] of the two measures the arc through
   the seam instead (the curve's phy_closed is 0 during the call and 1 again
   afterwards); an open curve ignores it. Parameters closer than the knot
   tolerance give 0. rc: out, 33 scratch exhausted, -2 an invalid speed
   value, 50 a span that does not converge within 40 halvings, codes of
   BScvkttol2 and BScvsplit; ok: out, 1 on success; curve: in; u0, u1,
   u_through: in; length: out. Returns the length. */
SPLINEMATH_API double BSarclen(int32_t* rc, BSboolean* ok, BScurve* curve, const double* u0, const double* u1,
                               const double* u_through, double* length);

/* Length between *u0 and *u1 by adaptive Simpson quadrature of the speed
   (BSnquad), knot_tol set to the curve's knot tolerance for the call and
   restored on every path. rc: out, -13 the part cannot be allocated, codes
   of BSactivsplt, BScveval_b and BScumdist; curve: in; u0, u1: in; length:
   out. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSarclength(int32_t* rc, BScurve* curve, const double* u0, const double* u1,
                                     double* length);

/* Length of a non-rational clamped curve (one span or one piece) to within
   tol: collinear poles that run one way along their line give the chord, a
   point 0; otherwise each Bezier segment's speed is integrated with the 2,
   4 and 10 point Gauss-Legendre rules, halving up to 40 times.
   curve: in; tol: in; length: out; rc: out, -2 tol not above 0 or an
   invalid speed value, 33 scratch exhausted, 50 no convergence, codes of
   BSlsqptlnpl and BSbstobez. */
SPLINEMATH_API void BSarclg3ds(const BScurve* curve, double tol, double* length, int32_t* rc);

/* BSarclg3ds for a rational curve (the speed of the weighted form). Logs
   under "BSarclgd4d". */
SPLINEMATH_API void BSarclg4ds(const BScurve* curve, double tol, double* length, int32_t* rc);

/* One adaptive Simpson step of BSarclength on [*x0, *x2] with midpoint
   *x1, the speeds *f0, *f1, *f2 there and *S = f0 + 4 f1 + f2, sharing the
   error value, the minimum and current tolerances and the mode (-1, 0, 1)
   with the whole recursion. rc: out, codes of BScveval_b; ok: out; curve:
   in; the state pointers: in/out; result: out. Returns the integral. */
SPLINEMATH_API double BSnquad(int32_t* rc, BSboolean* ok, BScurve* curve, double* x0, double* x1, double* x2,
                              double* f0, double* f1, double* f2, double* S, double* error, double* min_tol,
                              double* cur_tol, int32_t* mode, double* result);

/* Parameter *u at arc length *d from *u0, toward u_end when *u_dir > *u0,
   else toward u_start (BSarclen to that end, then BSiarcln2).
   rc: out, codes of BSarclen and BSiarcln2; curve: in; u0, d, u_dir: in;
   u: out. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSiarcln(int32_t* rc, BScurve* curve, const double* u0, const double* d,
                                  const double* u_dir, double* u);

/* Inverse of BSarclen: *u with length(*u0 .. *u) = *d on the way to
   *u_end, given *L = length(*u0 .. *u_end). Polylines walk their poles; other
   curves use regula falsi to arclen_tol and knot_tol; a closed curve wraps
   round. rc: out, 9 *d longer than the available arc by more than
   arclen_tol, codes of BSarclen, BSfindspn and BScveval0; curve: in; L, u0,
   d, u_end: in; u: out. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSiarcln2(int32_t* rc, BScurve* curve, const double* L, const double* u0,
                                   const double* d, const double* u_end, double* u);

/* The point at arc length *d from *u0 in the direction of the point R: an
   open curve is extended beyond its end span by continuing its polynomial
   when *d reaches past the end, a closed curve wraps round.
   rc: out, -2 *d beyond the extension, -13 an extension record, codes of
   the routines called; curve: in; u0: in; R: in; d: in; point: out.
   Returns TRUE on success. */
SPLINEMATH_API BSboolean BSptsdlcv(int32_t* rc, BScurve* curve, const double* u0, const double* R,
                                   const double* d, double* point);

/* Arc-length midpoint of the curve, with arclen_tol halved for the call.
   curve: in; u: out; point: out; rc: out, codes of BSarclen, BSiarcln2 and
   BScveval. */
SPLINEMATH_API void BScvmidpt(BScurve* curve, double* u, double* point, int32_t* rc);

/* Reparametrise the curve in place onto [0, 1] so that the pieces between
   its knots of multiplicity order - 1 get parameter lengths proportional to
   their control polygon lengths. rc: out, 33 scratch exhausted, codes of
   BScvkttol2, BSnorkts and BScumdist; curve: in/out (its knots). */
SPLINEMATH_API void BSarclnparc(int32_t* rc, BScurve* curve);

/* Poles in a plane frame: out[i] = (P_i - O) . U and out[num_poles + i] =
   (P_i - O) . V (rational: P_i - w_i O, so they stay weighted), and a
   rational curve's weights in out[2 num_poles ...]. curve: in; origin,
   first_axis, second_axis: in; out: out (2 or 3 num_poles doubles). */
SPLINEMATH_API void BStrancurv(const BScurve* curve, const double* origin, const double* first_axis,
                               const double* second_axis, double* out);

SPLINEMATH_END_DECLS

#endif
