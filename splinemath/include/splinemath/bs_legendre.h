/* Legendre series on [-1, 1]: conversion from power form, halving, division,
   truncation, bounds and Gauss-Legendre quadrature.

   A series of degree n has n + 1 coefficients, entry k multiplying P_k (or
   x^k in power form). The split layout of a series lists the even-indexed
   coefficients a_0, a_2, ..., a_2h first and then the odd ones a_1, ...,
   a_2q+1, with h = n/2 and q = (n - 1)/2. Counts, tolerances and abscissae
   ("int n", "double tol") are passed by value; only the arguments typed as
   pointers are passed by address. */
#ifndef SPLINEMATH_BS_LEGENDRE_H
#define SPLINEMATH_BS_LEGENDRE_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Coefficients of P_l in x^p, each the double nearest the exact rational.
   Even triangle (2080 entries): row i = 0..63 holds P_2i in x^2m for
   m = i..63 and starts at 64i - i(i-1)/2; then the odd triangle (P_2i+1 in
   x^2m+1) with the same layout. */
SPLINEMATH_API extern const double BScan_to_lgd[4160];

/* Coefficients of x^l in P_k. Even triangle (528 entries): row j = 0..31
   holds x^2j in P_2k for k = j..31 and starts at 32j - j(j-1)/2 (row 0 is
   P_2k(0)); then the odd triangle (x^2j+1 in P_2k+1). */
SPLINEMATH_API extern const double BSlgd_to_can[1056];

/* With M(l, k) the coefficient of P_l in P_k((t + 1)/2), four triangles of
   2080 entries: Q0 (rows i = 1..64, columns m = i..64) = M(2i, 2m);
   Q1 (rows j = 0..63, columns m = j..63) = M(2j+1, 2m+1); Q2 = M(2j+1, 2m+2);
   Q3 = M(2j, 2m+1). */
SPLINEMATH_API extern const double BShlf_cut_lgd[8320];

/* Gauss-Legendre nodes to ten digits, ascending: 2 points at 0-1, 4 at 2-5,
   10 at 6-15. */
SPLINEMATH_API extern const double BSrtlgdtab[16];

/* Half the weight of each symmetric node pair, inner pair first: 2 points
   at 0, 4 at 1-2, 10 at 3-7. */
SPLINEMATH_API extern const double BShitlgtab[8];

/* Convert a polynomial from power form to a Legendre series.
   n: in, the degree, 0..127. power: in, n + 1 coefficients. legendre: out,
   n + 1 coefficients; may be the same array as power.
   rc: out, written only on failure, so the caller clears it first:
   -2 for a degree outside 0..127 (nothing written). */
SPLINEMATH_API void BScantlgd(int32_t n, const double* power, double* legendre, int32_t* rc);

/* The same conversion on split-layout arrays, which must not overlap.
   n: in, the degree; outside 0..127 nothing is written.
   power_split: in, n + 1 coefficients; legendre_split: out, n + 1. */
SPLINEMATH_API void BScantlgdp(int32_t n, const double* power_split, double* legendre_split);

/* Parity parts of the re-expansion of a series over the halves of [-1, 1]:
   the series of f on [0, 1] is same + cross, on [-1, 0] same - cross (each
   over [-1, 1], in split layout).
   n: in, the degree; outside 0..128 nothing is written.
   a_split: in, n + 1 coefficients in split layout; same, cross: out, n + 1
   each. */
SPLINEMATH_API void BScastblgd(int32_t n, const double* a_split, double* same, double* cross);

/* Series of f on [-1, 0] and on [0, 1], each re-expanded over [-1, 1].
   n: in, the degree, 0..128. a: in, n + 1 coefficients. left, right: out,
   n + 1 coefficients each; either may be a.
   rc: out, 0 on success; -2 for a degree outside 0..128 (nothing written);
   33 when scratch memory runs out. */
SPLINEMATH_API void BShlfcpolgd(int32_t n, const double* a, double* left, double* right, int32_t* rc);

/* Halves of a power-form polynomial c: left(x) = c((x - 1)/2) and
   right(x) = c((x + 1)/2).
   n: in, the degree (nothing is written when negative). c: in, n + 1
   coefficients. left, right: out, n + 1 coefficients each. */
SPLINEMATH_API void BShlfcpocan(int32_t n, const double* c, double* left, double* right);

/* Bezier coefficients of the half [1/2, 1] of a Bezier polynomial on [0, 1].
   n: in, the degree (nothing is written when negative). bezier: in, n + 1
   coefficients. right_half: out, n + 1 coefficients; may be bezier. */
SPLINEMATH_API void BScastdbez(int32_t n, const double* bezier, double* right_half);

/* Value of a series at 0.
   n: in, the degree, at most 63 (above that value is not written; a negative
   degree gives 0). a: in, n + 1 coefficients. value: out. */
SPLINEMATH_API void BSzerlgd1(int32_t n, const double* a, double* value);

/* Quotient (f - f(0)) / x of a series.
   n: in, the degree (nothing is written below 1). a: in, n + 1 coefficients.
   q: out, n coefficients; may be a. */
SPLINEMATH_API void BSlgddivx0(int32_t n, const double* a, double* q);

/* Quotient (f - f(c)) / (x - c) of a series.
   n: in, the degree (nothing is written below 1). a: in, n + 1 coefficients.
   c: in, the abscissa. q: out, n coefficients; may be a. */
SPLINEMATH_API void BSlgddivxa(int32_t n, const double* a, double c, double* q);

/* Degree after dropping the highest coefficients whose magnitudes sum to less
   than tol (so f changes by less than tol on [-1, 1]).
   n: in, the degree. a: in, n + 1 coefficients. tol: in.
   m: out, the new degree; -1 when all magnitudes together stay below tol;
   n + 1 when tol is 0 or less. */
SPLINEMATH_API void BStrunclgd(int32_t n, const double* a, double tol, int32_t* m);

/* Bound test: may_vanish (out) is FALSE when f certainly stays farther than
   tol from 0 on [-1, 1], that is when |a_0| > tol + sum of |a_k|, k >= 1;
   TRUE otherwise. n: in, the degree. a: in, n + 1 coefficients. tol: in. */
SPLINEMATH_API void BSboxlgd1(int32_t n, const double* a, double tol, BSboolean* may_vanish);

/* Gauss-Legendre nodes for n = 2, 4 or 10 points.
   n: in. nodes: out, set to the n ascending nodes inside BSrtlgdtab (read
   only). rc: out, 0; -2 for another n (nodes not written). */
SPLINEMATH_API void BSextrclgs(int32_t n, double** nodes, int32_t* rc);

/* Gauss-Legendre sum over [-1, 1] of n = 2, 4 or 10 samples taken at the
   nodes of BSextrclgs, in the same ascending order.
   n: in. samples: in, n values. integral: out.
   rc: out, 0; -2 for another n (integral not written). */
SPLINEMATH_API void BSinteglgs(int32_t n, const double* samples, double* integral, int32_t* rc);

/* Value of a power-form polynomial at x and at -x in one pass.
   n: in, the degree (negative: both values 0). c: in, n + 1 coefficients.
   x: in. at_x, at_minus_x: out. */
SPLINEMATH_API void BShorncansy(int32_t n, const double* c, double x, double* at_x, double* at_minus_x);

SPLINEMATH_END_DECLS

#endif
