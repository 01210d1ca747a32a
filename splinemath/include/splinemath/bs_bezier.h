/* Bezier and power forms: a whole curve in piecewise Bezier form, de
   Casteljau subdivision of one Bezier span, Bezier to power coefficients for
   homogeneous points and scalar polynomials, and one span of a curve as a
   homogeneous polynomial on [0, 1].

   Power form of degree n: a_0 .. a_n of sum a_k t^k on [0, 1]; Bezier form:
   b_0 .. b_n of sum b_i C(n, i) t^i (1 - t)^(n - i); a_k = C(n, k) times the
   k-th forward difference of b at 0. Homogeneous points are 4 doubles
   (x w, y w, z w, w), w = 1 for a non-rational point.

   Scalars not marked "by address" are passed by value (a close call for the
   untyped counts of BSbstobez and BSbeztocan1, read like the typed degree
   next to them). */
#ifndef SPLINEMATH_BS_BEZIER_H
#define SPLINEMATH_BS_BEZIER_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Whole clamped curve to piecewise Bezier form: every distinct interior
   knot (its multiplicity counts the following knots within 1e-10 of it) is
   inserted until it has multiplicity degree; adjacent pieces share their end
   pole, so the result has (number of non-empty spans) * degree + 1 poles.
   degree, dim (coordinates per pole), num_knots: in, by value; knots: in;
   poles: in, coordinate-major: dim arrays of num_poles = num_knots - degree
   - 1 values one after the other; num_bez: out, by address, the Bezier pole
   count; bez: out, dim arrays of *num_bez values one after the other (room
   for dim * ((num_poles - degree) * degree + 1) values); rc: out.
   Codes: -2 degree or dim below 1, fewer poles than degree + 1, or a knot
   of multiplicity above the degree inside the range or beyond the order at
   an end (no Bezier form of shared end poles exists); 3 a null array;
   33 scratch memory. */
SPLINEMATH_API void BSbstobez(int32_t degree, int32_t dim, int32_t num_knots, const double* knots,
                              const double* poles, int32_t* num_bez, double* bez, int32_t* rc);

/* De Casteljau subdivision of a curve of one Bezier span (order k =
   num_poles, 2 <= k <= 16) at *u (which may lie outside the span: the span
   polynomial is extrapolated). points[j][0] is pole j, points[j][i] the
   level-i point of pole j's descendants (j >= i; other entries are not
   written); weights alike for a rational curve (weighted points then). The
   left piece [t[k - 1], u] has the poles points[i][i], the right piece
   [u, t[k]] the poles points[k - 1][k - 1 - i], i = 0 .. k - 1.
   rc: out; curve: in (its weights pointer is set to null when not
   rational); u: in, by address; points: out; weights: out, may be null for
   a non-rational curve.
   Returns TRUE on success. Codes: -2 order below 2, more than one span or
   a span shorter than zero_tol (BSparameters[16]); 2 order above 16;
   3 a null argument; -1 a weight below the curve's knot tolerance;
   codes of BScvkttol2. */
SPLINEMATH_API BSboolean BSdcastelj(int32_t* rc, BScurve* curve, const double* u, double points[16][16][3],
                                    double weights[16][16]);

/* Homogeneous Bezier points to homogeneous power coefficients:
   a_k = C(n, k) times the k-th forward difference at 0, all four coordinates.
   rc: out; degree: in, by address (16-bit); bez: in, n + 1 points of 4
   doubles; power: out, n + 1 coefficients of 4 doubles (may be bez).
   Returns TRUE on success. Codes: 2 degree below 1; 3 a null argument. */
SPLINEMATH_API BSboolean BScbzpr(int32_t* rc, const int16_t* degree, const double* bez, double* power);

/* Scalar Bezier coefficients b_0 .. b_n to power coefficients a_0 .. a_n.
   degree: in, by value (below 0: nothing); bez: in; power: out (may be
   bez). No status. */
SPLINEMATH_API void BSbeztocan(int32_t degree, const double* bez, double* power);

/* BSbeztocan for count polynomials of one degree stored one after the
   other: count, degree: in, by value; bez: in, count * (degree + 1)
   coefficients; power: out, the same count (may be bez). No status. */
SPLINEMATH_API void BSbeztocan1(int32_t count, int32_t degree, const double* bez, double* power);

/* Span *span of a curve as a homogeneous polynomial on [0, 1] (t = 0 at
   knot *span, 1 at knot *span + 1): order coefficients of 4 doubles for
   t^0 .. t^(order - 1); the span point is sum(c.xyz t^m) / sum(c.w t^m).
   A span shorter than the curve's knot tolerance is degenerate: TRUE with
   *degenerate set and no coefficients.
   rc: out; curve: in (its weights pointer is set to null when not
   rational); span: in, by address, order - 1 .. num_poles - 1;
   degenerate: out, by address; count: out, by address (16-bit), 0 or the
   order; coefs: out, room for 4 * order doubles.
   Returns TRUE on success. Codes: -2 span out of range; 2 order above 16;
   codes of BScvkttol2, BScnvtomkt and BScbzpr. */
SPLINEMATH_API BSboolean BSspnpow01(int32_t* rc, BScurve* curve, const int32_t* span, BSboolean* degenerate,
                                    int16_t* count, double* coefs);

SPLINEMATH_END_DECLS

#endif
