/* Dense and banded linear systems, least squares and the knot-insertion
   matrix.

   Storage used throughout:
   - A dense matrix with c columns is stored row by row: entry (i, j) is
     element i * c + j.
   - Right-hand sides of the least-squares routines form a matrix with one
     row per equation and one column per right-hand side, also row by row.
   - Band storage (BSbndhshold, BSbndhshdtr, BSbndhsback): the equations come
     in nblocks blocks; block i has rows[i] consecutive equations whose
     coefficients all lie in the nb variables first_col[i] ..
     first_col[i] + nb - 1 (first_col nondecreasing, first_col[0] = 0). Each
     equation is one row of nb doubles in G; the rows of all blocks follow
     one another, and row r of the right-hand-side matrix belongs to row r of
     G. The number of variables is N = first_col[nblocks - 1] + nb.
     After the factorisation, row r < N of G holds row r of the upper
     triangular factor with its diagonal at local column r - origin(r),
     origin(r) being the largest first_col[i] not above r; entries left of
     the diagonal are not meaningful.
   - zero_tol (BSparameters[16]) is the singularity threshold (BSdecomp
     compares with its square).
   Scalars written as plain typed values below are passed by value. */
#ifndef SPLINEMATH_BS_LINSYS_H
#define SPLINEMATH_BS_LINSYS_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* LU factorisation with partial pivoting (Doolittle, column by column) of the
   n x n matrix A in place: afterwards the unit lower factor lies strictly
   below the diagonal and the upper factor on and above it, for A with its
   rows exchanged. Ties of the pivot search go to the smaller row index.
   rc: out. n: in, by address. A: in/out, n x n. permute: in, by address;
   when *permute is 1 the row exchanges are applied to rhs too. rhs: in/out,
   n doubles (read only when *permute is 1).
   Returns TRUE; FALSE with rc -1 when a pivot's magnitude is below zero_tol
   squared (A is then partly transformed). */
SPLINEMATH_API BSboolean BSdecomp(int32_t* rc, int32_t* n, double* A, int16_t* permute, double* rhs);

/* Forward and back substitution with the factors of BSdecomp. No permutation
   is applied: b must have been permuted by BSdecomp (permute flag 1).
   rc: out, always 0. n: in, by address. LU: in, n x n from BSdecomp. b:
   in/out, n doubles, the right-hand side on entry and the solution on
   return. Always returns TRUE. */
SPLINEMATH_API BSboolean BSsolve(int32_t* rc, int32_t* n, double* LU, double* b);

/* Solves the bordered bidiagonal system of knot removal for n row vectors
   x_0 .. x_(n-2) and u of d doubles each: equation r (0 <= r < n) reads
   beta[r-1] x_(r-1) + alpha[r] x_r + gamma[r] u = R[r] (no x_(r-1) term for
   r = 0, no x_r term for r = n - 1). The system is split at the first
   r in 1 .. n - 2 with alpha[r] < 0.5 (n - 1 when none), eliminated forward
   below and backward above the split, and the two remaining equations are
   solved for x_(s-1) and u.
   alpha: in, n doubles. beta: in, n - 1 doubles. gamma: in/out, n doubles,
   overwritten. error_only: in, by value; when non-zero only rows s - 1 and
   n - 1 of the result are computed. R: in/out, n x d, the right-hand sides
   on entry; on return rows 0 .. n - 2 hold x_0 .. x_(n-2) and row n - 1 u.
   n, d: in, by value. rc: out.
   Codes: -2 n < 2 or d < 1 (nothing changed); -5 a divisor of the
   elimination is zero (gamma and R may be partly transformed); 33 scratch
   memory for the saved row (d > 10). */
SPLINEMATH_API void BSmod_gauss(double* alpha, double* beta, double* gamma, int16_t error_only, double* R,
                                int32_t n, int32_t d, int32_t* rc);

/* Householder triangularisation of the m x n matrix A for columns 0 ..
   min(m, n) - 1, each reflection applied to the m x nrhs matrix B as well. A
   column whose reflection denominator is not above zero_tol is left as it
   is. The reflection vectors stay below the diagonal of A (not cleared).
   m, n, nrhs: in, by value. A: in/out, m x n. B: in/out, m x nrhs. rc: out,
   always 0. */
SPLINEMATH_API void BShshldtran(int32_t m, int32_t n, int32_t nrhs, double* A, double* B, int32_t* rc);

/* Least-squares solution X of A X = B by Householder reflections and back
   substitution, for nrhs right-hand sides at once.
   rc: out. m, n: in, by address; rows and columns of A (m >= n >= 1). A:
   in/out, m x n, triangularised. nrhs: in, by address. B: in/out, m x nrhs,
   transformed by the reflections. X: out, n x nrhs.
   Returns TRUE; FALSE with rc -1 when a column's remaining norm is below
   zero_tol (A and B partly transformed, X not written), FALSE with rc -2
   when *m < *n, *n < 1 or *nrhs < 0 (nothing changed). */
SPLINEMATH_API BSboolean BShousehld(int32_t* rc, int32_t* m, int32_t* n, double* A, int32_t* nrhs, double* B,
                                    double* X);

/* Banded least squares: takes the equations block by block (see the band
   storage above), triangularising the working rows with each new block and
   dropping the rows beyond the first nb + nrhs of each triangularised range,
   which hold only residuals; then back substitution. The blocks' rows are
   stored one after the other; each block is moved up behind the working
   rows before it is folded in, so the cost is linear in the equations.
   G: in/out, the equations; on return the triangular factor in rows 0 ..
   N - 1. nblocks: in, by value. rows: in, nblocks equation counts. nb: in,
   by value, band width. first_col: in, nblocks first variables. nrhs: in, by
   value. rhs: in/out, one row of nrhs doubles per equation; rows 0 .. N - 1
   receive the solution. rc: out.
   Codes: -2 fewer equations than variables, or a layout that breaks the
   rules above (nblocks, nb below 1, nrhs or a row count below 0, first_col
   not nondecreasing from 0); -1 singular: a diagonal below zero_tol, a block
   that starts after more variables than the rows so far can determine, or
   first_col stepping by more than nb (variables in no equation). */
SPLINEMATH_API void BSbndhshold(double* G, int32_t nblocks, int32_t* rows, int32_t nb, int32_t* first_col,
                                int32_t nrhs, double* rhs, int32_t* rc);

/* The triangularisation of BSbndhshold without dropping rows: every row of
   every block is kept in place, for width right-hand-side columns.
   G: in/out. nblocks: in, by value. rows: in. nb: in, by value. first_col:
   in. width: in, by value. rhs: in/out, one row of width doubles per
   equation. rc: out; -2 for a layout that breaks the rules above (nblocks,
   nb below 1, width or a row count below 0, first_col not nondecreasing
   from 0), nothing changed. */
SPLINEMATH_API void BSbndhshdtr(double* G, int32_t nblocks, int32_t* rows, int32_t nb, int32_t* first_col,
                                int32_t width, double* rhs, int32_t* rc);

/* Back substitution on the triangle of BSbndhshdtr when the first nextra of
   each right-hand-side row's width entries are the coefficients of extra
   variables outside the band and the rest are right-hand sides. The values
   of the extra variables must stand in rows N .. N + nextra - 1 of rhs
   (variable e in row N + e, in each right-hand-side column).
   G: in, triangular. nblocks, nb: in, by value. first_col: in. width,
   nextra: in, by value. rhs: in/out; columns nextra .. width - 1 of rows 0
   .. N - 1 receive the solution. rc: out.
   Codes: -1 a diagonal below zero_tol (rhs partly written) or first_col
   stepping by more than nb; -2 nblocks or nb below 1, nextra below 0 or
   above width, first_col not nondecreasing from 0. */
SPLINEMATH_API void BSbndhsback(double* G, int32_t nblocks, int32_t nb, int32_t* first_col, int32_t width,
                                int32_t nextra, double* rhs, int32_t* rc);

/* Knot-insertion matrix (Oslo algorithm): the m x n matrix A whose row i
   expresses fine B-spline i of order k on the fine knots through the n
   coarse B-splines on the coarse knots, so that A times the coarse poles
   gives the poles on the fine knots. The fine knots are taken in
   nondecreasing order.
   k: in, by value, order 1 .. 16. n: in, by value, coarse pole count (n >=
   k). coarse: in, n + k knots. m: in, by value, fine pole count (m >= 1).
   fine: in, m + k knots. A: out, m x n. rc: out.
   Codes: 2 order outside 1 .. 16; -2 n < k or m < 1 (A not written); -5 a
   zero denominator of the recurrence (coarse knots not covering a span; A
   partly written); 33 scratch memory. */
SPLINEMATH_API void BSinsrt_mat(int16_t k, int32_t n, double* coarse, int32_t m, double* fine, double* A,
                                int32_t* rc);

SPLINEMATH_END_DECLS

#endif
