/* Curve evaluation: basis functions, points and derivatives, array
   evaluators, the polar form of a span and binomial coefficients.

   Points and derivatives are 3 doubles; an output with n derivatives is
   n + 1 consecutive points (point, first derivative, ...). Rational poles are
   stored weighted; the evaluators divide by the weight function. Unless a
   pointer is stated, u is a double passed by value. Every routine sets *rc to
   0 first and logs a non-zero code under its own name; outputs already
   written stay. */
#ifndef SPLINEMATH_BS_CVEVAL_H
#define SPLINEMATH_BS_CVEVAL_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Binomial coefficients: BScnp[i][j] = C(max(i, j), min(i, j)). */
SPLINEMATH_API extern const double BScnp[16][16];

/* Kept for clients that call it; does nothing. */
SPLINEMATH_API void BScnptab(void);

/* Basis functions of span s at u: N[0..order-1] belong to poles s-order+1 to
   s. rc: out; order (1 to 100), s: by value; knots: in; u: by value; N: out.
   Codes: -2 span shorter than zero_tol^2, -5 a vanishing denominator, 2 order
   outside 1 to 100. */
SPLINEMATH_API void BSmansf0(int32_t* rc, int32_t order, const double* knots, int32_t span, double u,
                             double* N);

/* As BSmansf0 with first derivatives N1 (out); order 2 to 16, the limit is
   zero_tol. Codes: -2 short span, -5 vanishing denominator or order 1, 2 order
   above 16. */
SPLINEMATH_API void BSmansf1(int32_t* rc, int32_t order, const double* knots, int32_t span, double u,
                             double* N, double* N1);

/* As BSmansf1 with second derivatives N2 (out; zero for order 2). */
SPLINEMATH_API void BSmansf2(int32_t* rc, int32_t order, const double* knots, int32_t span, double u,
                             double* N, double* N1, double* N2);

/* Point of a curve in its known span: rc out; order (1 to 100), span: by
   value; poles, weights (null when not rational), knots: in; u: by value;
   point: out (3 doubles). Codes of BSmansf0. */
SPLINEMATH_API void BScveval0(int32_t* rc, int32_t order, const double* poles, const double* weights,
                              const double* knots, int32_t span, double u, double* point);

/* As BScveval0, writing the point and the first derivative (6 doubles);
   order 2 to 16. Codes of BSmansf1. */
SPLINEMATH_API void BScveval1(int32_t* rc, int32_t order, const double* poles, const double* weights,
                              const double* knots, int32_t span, double u, double* out);

/* As BScveval0, writing point, first and second derivative (9 doubles).
   Order 2 uses the basis of BSmansf1 with zero second derivatives: the
   second derivative is zero for a non-rational curve and -2 w' X' / w for a
   rational one. Codes of BSmansf1 (order 2) or BSmansf2. */
SPLINEMATH_API void BScveval2(int32_t* rc, int32_t order, const double* poles, const double* weights,
                              const double* knots, int32_t span, double u, double* out);

/* Point and n derivatives of a curve at u (out: n + 1 points). curve: in;
   u, n: by value; rc: out. The span is the one that ends at an interior knot
   (left-hand values there); outside the range the end span is extended.
   Derivatives above the degree are zero for a non-rational curve and follow
   the quotient rule for a rational one. Codes: -2 n < 0 or n >= 16, codes of
   BSfindspn, BScveval0/1/2 and BScveval_b. */
SPLINEMATH_API void BScveval(const BScurve* curve, double u, int32_t n, double* out, int32_t* rc);

/* Point and n (0 to 15) derivatives at *u with both one-sided values at a
   knot where the curve is not n times differentiable. rc: out; curve: in;
   u, n: in, by address; unused: not read; two_sided: out, TRUE when left
   (out) and right (right) values were both written; out: left-hand (or the
   only) values, n + 1 points; right: right-hand values, n + 1 points, written
   only when *two_sided. Returns TRUE on success. Codes: -2 n outside 0 to 15,
   -6 no knot beyond an interior knot, codes of BSfindspn, BSbspl. */
SPLINEMATH_API BSboolean BScveval_b(int32_t* rc, const BScurve* curve, const double* u, const int32_t* n,
                                    const BSboolean* unused, BSboolean* two_sided, double* out,
                                    double* right);

/* Homogeneous point and derivatives 0 to *n of span *span at *u, directly
   from the poles: rows of 4 doubles (x, y, z, w) in work, w being 0 for a
   non-rational curve, rows above the degree zero. rc: out; poles, weights
   (read only when *rational), knots: in; order, rational, span, n, u: in, by
   address; work: out, (n + 1) rows. Returns TRUE on success. Codes: 2 order
   outside 2 to 16, -2 n outside 0 to 15, -6 a denominator below zero_tol. */
SPLINEMATH_API BSboolean BSbspl(int32_t* rc, const double* poles, const double* weights, const double* knots,
                                const int16_t* order, const int16_t* rational, const int32_t* span,
                                const int32_t* n, const double* u, double* work);

/* Cartesian derivatives from the homogeneous rows of BSbspl, in place: row 0
   becomes A/w, row k X^(k) = (A^(k) - sum_i C(k, i) w^(i) X^(k-i)) / w for
   every k up to *n. rc: out; n: in, by address; curve: in (not used beyond
   the record's presence); work: in/out. Returns TRUE on success. Codes: -2 n
   outside 0 to 15. */
SPLINEMATH_API BSboolean BSrspl(int32_t* rc, const int32_t* n, const BScurve* curve, double* work);

/* Points of a curve at count ascending parameters, in one forward walk of
   the spans (left-hand values at interior knots). rc: out; curve: in;
   params: in; count: by value; points: out (count points). Codes: 2 order
   outside 1 to 100, -2 fewer poles than the order. */
SPLINEMATH_API void BScvarrev0(int32_t* rc, const BScurve* curve, const double* params, int32_t count,
                               double* points);

/* As BScvarrev0 writing homogeneous points (x*w, y*w, z*w, w; w = 1 for a
   non-rational curve). curve: in; count: by value; params: in; points: out
   (4 doubles each); rc: out, the codes of BScvarrev0. */
SPLINEMATH_API void BScvarrev0w(const BScurve* curve, int32_t count, const double* params, double* points,
                                int32_t* rc);

/* Point and nder (0, 1 or 2) derivatives at count ascending parameters:
   nder + 1 points per parameter. Spans as in BSfndspnarr (the first parameter
   on the right of a knot, later ones on the left). Stores null in the weights
   of a non-rational curve. rc: out; curve: in/out; params: in; count, nder:
   by value; out: out. Stops at the first failure. Codes: -2 bad nder, codes
   of BScveval0/1/2. */
SPLINEMATH_API void BScvarreval(int32_t* rc, BScurve* curve, const double* params, int32_t count,
                                int32_t nder, double* out);

/* Curvature display at count parameters: curvatures and radii (out, count
   doubles; -1 where undefined), point pairs (out, 2 points each: the point
   and, where the radius is defined, the point moved towards the centre by
   the radius scaled so that the longest line is at most display_length).
   curve: in/out (weights nulled when not rational); count, display_length: by
   value; params: in; rc: out. Codes: -2 order 2, 33 scratch, codes of
   BScveval2. */
SPLINEMATH_API void BScvarrevc(BScurve* curve, int32_t count, const double* params, double display_length,
                               double* curvatures, double* radii, double* pairs, int32_t* rc);

/* Tangent display at count parameters: pairs (out) of the point X and
   X + length * unit tangent (the raw derivative when its length is 2.2e-16 or
   less). curve: in/out (weights nulled when not rational); params: in;
   count, length: by value; rc: out. Codes of BScveval1. */
SPLINEMATH_API void BScvarrevt(BScurve* curve, const double* params, int32_t count, double length,
                               double* pairs, int32_t* rc);

/* Points at the node parameters of a curve (BSnodvalrg with the curve's
   periodic flag as end flag, no range) with extra values per interval.
   curve: in; extra: by value; count: out; params, points: out (room for
   the node count of BSnodvalrg). rc: out, codes of BSnodvalrg, BScvarrev0. */
SPLINEMATH_API void BScvnodpts(const BScurve* curve, int32_t extra, int32_t* count, double* params,
                               double* points, int32_t* rc);

/* Polar form (blossom) coefficients of span s: P(a_1, ..., a_p) =
   sum N[i] P[s-p+i]. order, span: by value; knots, args (order - 1 doubles):
   in; N: out (order doubles); rc: out. Codes: -2 order outside 1 to 16 or a
   span shorter than zero_tol, -5 a vanishing denominator. */
SPLINEMATH_API void BSpolarnif(int32_t order, const double* knots, int32_t span, const double* args,
                               double* N, int32_t* rc);

/* Polar form value of span s for poles of dim coordinates each: out[c] =
   sum N[i] poles[(s-p+i)*dim + c]. dim (16-bit), order, span: by value;
   poles, knots, args: in; out: out (dim doubles); rc: out. Codes of
   BSpolarnif. */
SPLINEMATH_API void BScvevpgbnd(int16_t dim, int32_t order, const double* poles, const double* knots,
                                const double* args, int32_t span, double* out, int32_t* rc);

/* Row *k (0 to 15) of the binomial triangle into out (k + 1 doubles).
   rc: out, 2 for another k. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSbinomcoef(int32_t* rc, const int32_t* k, double* out);

/* C(*n, *k) as a 32-bit integer. rc: out; n, k: in, by address. Codes: -2
   (result -1) for k > n, negative n or k, or a coefficient that does not fit
   32 bits; 33 (result 0) scratch exhausted. */
SPLINEMATH_API int32_t BScomb(int32_t* rc, const int32_t* n, const int32_t* k);

SPLINEMATH_END_DECLS

#endif
