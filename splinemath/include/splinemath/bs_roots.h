/* Roots of real polynomials: the general solver, closed forms for degrees 2
   to 4, interval filters, a root test, Horner evaluation and the complex and
   cube-root helpers of the closed forms.

   Every polynomial is an array of doubles in ascending powers: entry i
   multiplies x^i, entry n (the degree) is the leading coefficient. Roots come
   back as two parallel arrays, real and imaginary parts, one entry per root;
   a real root has imaginary part 0. A value "counts as zero" when its
   magnitude is below 2^-97 (6.310887241768095e-30). A closed form whose
   leading coefficient is exactly zero solves the lower degree and stores the
   missing root "at infinity" as 1.7976931348623157e308 (imaginary part 0) in
   its last slot. */
#ifndef SPLINEMATH_BS_ROOTS_H
#define SPLINEMATH_BS_ROOTS_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* All roots of a polynomial of any degree. Degrees 2, 3 and 4 go to
   BSrpoly2, BSrpoly3 and BSrpoly4; degree 1 and degrees 5 and above use the
   Jenkins-Traub three-stage algorithm for real coefficients (TOMS 493).
   rc: out, by address. coef: in, degree + 1 coefficients. degree: in, by
   address (read, never changed). re, im: out, degree entries each.
   Root order: roots at the origin (a lowest coefficient that counts as zero)
   first, then each root or conjugate pair (adjacent slots) in the order found.
   Returns TRUE on success. Codes: -2 (degree below 1; degree 1 or 5 and above
   with a leading coefficient that counts as zero), -1 (no convergence after
   20 shifts: the roots found so far stay, later slots are not written), 33
   (scratch memory), the code of BSpower, or -1 from BSrpoly3 / BSrpoly4.
   Failures are logged as "BSrpoly". Working arrays above 100 entries come
   from scratch memory. A polynomial whose smallest roots or coefficient
   spread would fall below the zero threshold is solved in the variable
   scaled by a power of two (exact), so such roots are found as well. */
SPLINEMATH_API BSboolean BSrpoly(int32_t* rc, double* coef, int16_t* degree, double* re, double* im);

/* Roots of c[0] + c[1] x + c[2] x^2, the larger-magnitude real root first; a
   complex pair as re[0] + i im[0], re[1] + i im[1] with im[1] = -im[0]. c[2]
   exactly zero: re[0] is the root at infinity, re[1] = -c[0] / c[1]. A double
   root (within 1e-14 relative) is stored twice. c: in, 3 entries. re, im:
   out, 2 entries each. No status; c[1] = c[2] = 0 gives the quotients as
   computed (infinite or not-a-number parts). */
SPLINEMATH_API void BSrpoly2(double c[3], double re[2], double im[2]);

/* Roots of the cubic c[0] + c[1] x + ... + c[3] x^3 in closed form, with
   tests for triple and double roots first. c: in, 4 entries. re, im: out, 3
   entries each. c[3] exactly zero: slot 2 is the root at infinity.
   rc: out, by address, written ONLY on failure (-1 when the reversed cubic
   has three zero roots; the arrays are then not written), so the caller sets
   it to 0 first. Logs nothing. */
SPLINEMATH_API void BSrpoly3(double c[4], double re[3], double im[3], int32_t* rc);

/* Roots of the reduced cubic t^3 + p t + q = 0 given d = 4 p^3 + 27 q^2 (all
   by value). d >= 0: slot 0 the real root, slots 1 and 2 a conjugate pair;
   d < 0: three real roots. re, im: out, 3 entries each.
   p = q = 0 gives not-a-number parts. */
SPLINEMATH_API void BSrpoly3c(double p, double q, double d, double re[3], double im[3]);

/* Roots of the quartic c[0] + c[1] x + ... + c[4] x^4 in closed form
   (biquadratic, palindromic, multiple-root and Ferrari cases). c: in, 5
   entries. re, im: out, 4 entries each. c[4] exactly zero: slot 3 is the root
   at infinity. rc: out, by address, set to 0 on entry; -1 when the resolvent
   step or the choice of the root to deflate fails (arrays not written), or
   the code of BSrpoly3. Failures are logged as "BSrpoly4". */
SPLINEMATH_API void BSrpoly4(double c[5], double re[4], double im[4], int32_t* rc);

/* The real roots of a polynomial that lie in [lo, hi] (1e-12 margin), in
   BSrpoly's order, clamped to the interval, duplicates kept. A root counts as
   real when |im| < 1e-6 or |im| < 1e-7 |re|. rc: out. degree: in, by
   address. coef: in, degree + 1 entries. lo, hi: in, by address. count: out,
   by address, not written on failure. roots: out, room for degree entries.
   Returns TRUE on success. Codes: 33 (scratch memory for more than 100
   roots) or the code of BSrpoly; logged as "BSpoly2". */
SPLINEMATH_API BSboolean BSpoly2(int32_t* rc, int16_t* degree, double* coef, double* lo, double* hi,
                                 int16_t* count, double* roots);

/* As BSpoly2, after dropping leading coefficients of magnitude 1e-12 or
   less. When no coefficient above the constant term is left, count is 0 (only
   the constant is significant: no root) or -1 (no coefficient is: the
   polynomial vanishes) and the result is TRUE. Codes: those of BSpoly2;
   logged as "BSpoly3". */
SPLINEMATH_API BSboolean BSpoly3(int32_t* rc, int16_t* degree, double* coef, double* lo, double* hi,
                                 int16_t* count, double* roots);

/* Zeros of a scalar B-spline function of order *degree + 1 (coefficients
   values[0 .. *last], knots[0 .. *last + *degree + 1]), span by span for the
   spans knots[j] .. knots[j + 1], j = *degree + k, k = 0 .. *num_spans - 1.
   Only spans whose coefficients change sign or come within dist_tol of 0
   are examined; each becomes a polynomial on [0, 1] (BSspnpow01) whose real
   roots in [-fine_tol, 1 + fine_tol] (BSpoly3) are mapped to the span and
   snapped to a knot within fine_tol. A span on which the function vanishes
   is an overlap; overlaps of adjacent spans (or separated only by spans of
   zero length) are joined.
   rc: out. degree: in, by address (0 to 15). num_spans: in, by address, at
   most *last + 1 - *degree. values: in/out: entries below 1e-12 in
   magnitude are set to 0 (also on failure). last: in, by address. knots: in.
   num_roots: out, by address; roots: out, room for *degree roots per
   examined span, in span order (a root at a shared knot may appear twice).
   num_overlaps: out, by address; overlap_start, overlap_end: out, room for
   one overlap per span. Returns TRUE on success. Codes: 2 (degree outside 0
   to 15), -2 (too few coefficients for the spans), 33 (scratch memory for
   more than 100 coefficients or roots), the codes of BSspnpow01 and BSpoly3;
   logged as "BSbzeroes". Reads dist_tol and fine_tol, changes none. */
SPLINEMATH_API BSboolean BSbzeroes(int32_t* rc, int16_t* degree, int32_t* num_spans, double* values,
                                   int32_t* last, double* knots, int32_t* num_roots, double* roots,
                                   int32_t* num_overlaps, double* overlap_start, double* overlap_end);

/* Relative root test: is_root (out, by address) is TRUE when |p(x)| is below
   1e-14 times the largest of |coef[i]| |x|^i; for x exactly zero, when
   coef[0] is exactly zero. degree (32-bit) and x: in, by value. coef: in,
   degree + 1 entries. */
SPLINEMATH_API void BSnulpol(int32_t degree, double* coef, double x, int16_t* is_root);

/* value (out, by address) = the polynomial at x by Horner's rule; 0 for a
   degree below 0. degree (32-bit) and x: in, by value. coef: in. */
SPLINEMATH_API void BShorncan(int32_t degree, double* coef, double x, double* value);

/* A square root of re + i im (by value), the one at half the argument:
   root_re, root_im: out, by address. 0 gives 0. */
SPLINEMATH_API void BSdsqrtc(double re, double im, double* root_re, double* root_im);

/* 1 / (re + i im) (by value) into inv_re, inv_im (out, by address). An
   argument of 0 gives the quotients as computed (not-a-number parts). */
SPLINEMATH_API void BSinvc(double re, double im, double* inv_re, double* inv_im);

/* Real cube root of x (by value), refined by Newton steps, into root (out,
   by address). */
SPLINEMATH_API void BScbrt(double x, double* root);

SPLINEMATH_END_DECLS

#endif
