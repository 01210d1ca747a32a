/* Real roots in [-1, 1] of polynomials given as Legendre series, found by
   repeated halving of the interval. The degree and the tolerance are passed
   by value, the results by address. */
#ifndef SPLINEMATH_BS_LEGENDRE_ROOTS_H
#define SPLINEMATH_BS_LEGENDRE_ROOTS_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Roots in [-1, 1] of f = a_0 P_0 + ... + a_n P_n, ascending, a multiple root
   as often as its multiplicity was resolved.
   n: in, the degree, 0..63. a: in, n + 1 coefficients (not changed).
   tol: in, the largest |f| that counts as zero; must be positive.
   num_roots: out, the roots stored (on failure those stored so far).
   roots: out, room for n roots.
   rc: out, 0 on success; -2 for a degree outside 0..63 or a tolerance that is
   not positive; -1 when f or its series on a sub-interval is negligible
   (infinitely many roots within tol); 35 when f is too small overall to
   separate its roots, a root falls on the end of a sub-interval, or more than
   n roots turn up; -13 when working memory (BSdbgalloc) or the interval
   stack runs out. */
SPLINEMATH_API void BSfndrtlgd1(int32_t n, const double* a, double tol, int32_t* num_roots, double* roots,
                                int32_t* rc);

/* Roots in [-1, 1] of the quadratic a[0] + a[1] P_1 + a[2] P_2, with the
   ends +-1 recognised where |f(+-1)| is within tol.
   a: in, 3 coefficients, a[2] not 0. tol: in, positive.
   count: out, 0, 1 or 2. roots: out, count roots (not sorted). */
SPLINEMATH_API void BSrtlgd2(const double a[3], double tol, int32_t* count, double roots[2]);

/* Real roots of the scalar polynomial with Bezier coefficients b_0 .. b_n on
   the parameter range [range[0], range[1]], ascending.
   n: in, by value, the degree 0..63. bezier: in, n + 1 coefficients.
   range: in, the two ends u0, u1. tol: in, by value, the largest |f| that
   counts as zero; must be positive. num_roots: out. roots: out, room for n.
   rc: out, 0 on success; 33 when its arrays cannot be had; -2 for a degree
   outside 0..63 or a tolerance that is not positive; otherwise the codes of
   BSfndrtlgd1 (-1, 35, -13), with the roots stored so far mapped to the
   range. */
SPLINEMATH_API void BSbzur1pls(int32_t n, const double* bezier, const double* range, double tol,
                               int32_t* num_roots, double* roots, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
