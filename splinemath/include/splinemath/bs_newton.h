/* Damped Newton solvers for small square systems F(x) = 0 in bounded,
   optionally periodic variables, with a finite-difference Jacobian. */
#ifndef SPLINEMATH_BS_NEWTON_H
#define SPLINEMATH_BS_NEWTON_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* The residual callback: evaluates F at the n variables x into f (n doubles)
   and returns TRUE, or returns FALSE with *rc set to abort the solve.
   user_data is the address of the problem record's user_data field. The
   callback may change x in place (for example clamp a parameter into its
   curve's range); the solver goes on from the changed values. */
typedef BSboolean (*BSqnwt_fn)(int32_t* rc, double* x, double* f, void** user_data);

/* The problem record, filled by the caller (fields in this order). */
typedef struct BSqnwt_problem {
    double* low;         /* in: n lower bounds */
    double* high;        /* in: n upper bounds */
    double fun_tol;      /* in: residual tolerance (> 0); the solver works with fun_tol * sqrt(n) */
    double step_tol;     /* in: step tolerance (> 0); the solver works with step_tol * sqrt(n) */
    int32_t n;           /* in: variables and equations, at least 1 */
    int32_t max_iter;    /* in: iteration limit, at least 1 */
    int32_t full_step;   /* in: BSqnwt takes undamped steps when non-zero; BSqnwt2 ignores it (set 1) */
    BSboolean* periodic; /* in: n flags; TRUE wraps the variable around [low, high] */
    void* user_data;     /* in: handed to the callback by address */
    double* start;       /* in: n start values within the bounds */
    int32_t iterations;  /* out: iterations performed */
    double* solution;    /* out: n doubles, the last iterate */
    double residual;     /* out: norm of F at the last evaluated point (|F| when n = 1) */
} BSqnwt_problem;

/* Solves F(x) = 0 by Newton steps with a forward (backward at the upper
   bound) difference Jacobian, starting at problem->start. Steps are damped
   (factor 0.25 rising by 0.25 after each improving iteration up to 1) unless
   full_step is non-zero; while the factor is 0.25 a step moves x by at most
   a quarter of |x|, so a damped solve started at the origin does not move.
   A step that leaves the bounds is clamped, or wrapped by whole periods for
   a periodic variable. Ends when the iteration limit is reached, the step
   norm falls to the scaled step tolerance or the residual to the scaled
   residual tolerance; a difference evaluation with a residual below the
   scaled residual tolerance ends it at once with that point as the
   solution. The step solves the difference Jacobian against F at the point
   displaced in the last variable, and the reported residual is the one
   measured before the last step. Callers judge convergence by iterations <
   max_iter and the residual. The record's tolerances are not changed.
   rc: out. problem: in/out, by address; iterations, solution and residual
   are written. fn: in, the callback.
   Returns TRUE, or FALSE when rc was set, the callback returned FALSE (its
   rc is passed on) or the difference Jacobian was singular.
   Codes: -2 invalid record (n < 1, a tolerance not above 0, max_iter < 1, a
   start value outside its bounds), before any callback, or a periodic
   variable that became NaN; -1 a periodic variable stepped more than ten
   periods out of range, or a singular Jacobian (from BSdecomp); 33 scratch
   memory (n >= 6); the callback's codes. Logged as "BSqnwt". */
SPLINEMATH_API BSboolean BSqnwt(int32_t* rc, BSqnwt_problem* problem, BSqnwt_fn fn);

/* BSqnwt with one difference: the damping applies during the first two
   iterations only; from the third on every step is taken whole. full_step is
   not read. Same arguments and codes, logged as "BSqnwt2". */
SPLINEMATH_API BSboolean BSqnwt2(int32_t* rc, BSqnwt_problem* problem, BSqnwt_fn fn);

/* Wraps periodic variables into their ranges: out[i] = x[i], except that a
   periodic variable outside [low[i], high[i]] is moved by whole periods
   high[i] - low[i] into the range (one computation, not a loop): one below
   low lands in [low, high), one above high in (low, high].
   rc: out. n: in, by address. low, high: in, n doubles. periodic: in, n
   flags. x: in, n doubles. out: out, n doubles (may be x).
   Returns TRUE; FALSE with rc -2 when a periodic variable that lies outside
   its range (or is NaN) has high <= low or a non-finite value, bound or
   period; that variable is copied unchanged, the others are wrapped. */
SPLINEMATH_API BSboolean BSadjust(int32_t* rc, int32_t* n, double* low, double* high, int16_t* periodic,
                                  double* x, double* out);

SPLINEMATH_END_DECLS

#endif
