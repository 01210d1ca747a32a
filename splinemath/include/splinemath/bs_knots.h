/* Knot vectors and spans: span search, multiple knots, node values,
   normalisation, knot vectors for degree raising and refinement, knot
   tolerances of curves and surfaces.

   Notation: order k, num_poles n, knots t[0] to t[n + k - 1], active range
   [t[k - 1], t[n]], span s = [t[s], t[s + 1]] for s = k - 1 to n - 1. Every
   routine sets *rc to 0 first and logs a non-zero code under its own name.
   Output arrays are the caller's and must have room for the largest result.
   Scalars marked "by address" are pointers; the others are passed by value
   (a close call for the unmarked counts of BSnodvalrg, BScvkttol2,
   BSsfkttol2, BSsfpldstuv and BSfndspnarr, read as values like the typed
   ones next to them). */
#ifndef SPLINEMATH_BS_KNOTS_H
#define SPLINEMATH_BS_KNOTS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Span s with t[s] < u <= t[s + 1] (the span that ends at an interior knot;
   the first span at the start), u clamped into the active range. rc: out;
   order, num_poles, u: in, by address; knots: in; span: out (-10000 on
   failure). Returns TRUE when found. Codes: -11 decreasing active range, -2 a
   NaN parameter or knot, knots that are not non-decreasing where the search
   meets them, order below 1 or fewer poles than the order. */
SPLINEMATH_API BSboolean BSfindspn(int32_t* rc, const int16_t* order, const int32_t* num_poles,
                                   const double* knots, const double* u, int32_t* span);

/* Clamp *u into the active range [t[k - 1], t[n]]. knots: in; order,
   num_poles: by value; u: in/out; rc: out, always 0. */
SPLINEMATH_API void BSadjpar(const double* knots, int16_t order, int32_t num_poles, double* u, int32_t* rc);

/* Interior knots of multiplicity exactly order - 1 (within *tol of each
   other). rc: out; order, num_poles, tol: in, by address; knots: in; count:
   out; values: out (the knot values); indices: out (index of the first knot
   of each run). Returns TRUE. */
SPLINEMATH_API BSboolean BSfindmkts(int32_t* rc, const int16_t* order, const int32_t* num_poles,
                                    const double* knots, const double* tol, int32_t* count, double* values,
                                    int32_t* indices);

/* Distinct knot values (within knot_tol of their predecessor) and their
   multiplicities, which add up to order + last_pole + 1. rc: out; order,
   last_pole (num_poles - 1): in, by address; knots: in; num_distinct: out;
   values, mults: out. Returns TRUE. */
SPLINEMATH_API BSboolean BSgetmult(int32_t* rc, const int16_t* order, const int32_t* last_pole,
                                   const double* knots, int32_t* num_distinct, double* values,
                                   int32_t* mults);

/* Node values (Greville abscissae), snapped to the ends and to knots of
   multiplicity order - 1, with extra equally spaced values between
   neighbouring nodes: count = 1 + (n - 1)(extra + 1). order, num_knots,
   extra: by value; knots: in; count: out; values: out; rc: out. Codes: 2 order
   below 2, -2 extra < 0 or fewer knots than 2 * order, 33 scratch. */
SPLINEMATH_API void BSnodevals(int16_t order, int32_t num_knots, const double* knots, int32_t extra,
                               int32_t* count, double* values, int32_t* rc);

/* BSnodevals restricted: with end_flag only the values inside the active
   range are kept (an odd order then adds the range ends, count + 2); with
   range_flag only the values strictly inside (range[0] + margin, range[1] -
   margin), with range[0] in front and range[1] behind (count + 2). order,
   end_flag, num_knots, extra, margin, range_flag: by value; knots, range (2
   doubles, read only with range_flag): in; count: out; values: out (room for
   the BSnodevals count + 4); rc: out. Codes of BSnodevals; -2 a range not
   longer than 2 * margin. */
SPLINEMATH_API void BSnodvalrg(int16_t order, BSboolean end_flag, int32_t num_knots, const double* knots,
                               int32_t extra, double margin, BSboolean range_flag, const double* range,
                               int32_t* count, double* values, int32_t* rc);

/* Map the knots so that the active range becomes [0, 1]. rc: out; order,
   num_poles: in, by address; knots: in/out. Returns TRUE. Codes: -2 (FALSE)
   for an active range shorter than zero_tol^2, the knots left shifted. */
SPLINEMATH_API BSboolean BSnorkts(int32_t* rc, const int16_t* order, const int32_t* num_poles, double* knots);

/* Map num values linearly so that the first becomes a and the last b.
   num, a, b: by value; values: in/out; rc: out. Codes: -2 fewer than 2 values
   or equal first and last values (nothing changed). */
SPLINEMATH_API void BSscale_par(int32_t num, double* values, double a, double b, int32_t* rc);

/* Knot vector for raising the degree from degree to new_degree: every
   distinct value gets new_degree - degree more copies. degree, last_pole,
   fixed_room, new_degree: by value; knots: in/out, the address of a knot
   array from BSdbgalloc, reallocated with BSdbgralloc unless fixed_room
   (then the caller guarantees the room); new_last_pole: out; rc: out. Codes:
   -2 new_degree below degree or degree below 0, 33 scratch, -13 the array
   could not be enlarged (unchanged). */
SPLINEMATH_API void BSnewktr(int16_t degree, int32_t last_pole, BSboolean fixed_room, int16_t new_degree,
                             double** knots, int32_t* new_last_pole, int32_t* rc);

/* Knot tolerance of a curve: basis_tol scaled by the knot range over the
   control polygon length (at least 1), lowered to a tenth of any active span
   shorter than it and longer than zero_tol. order, num_poles: by value;
   knots, poles, weights (null when not rational): in; tol: out; rc: out,
   codes of BScumdist. */
SPLINEMATH_API void BScvkttol2(int16_t order, const double* knots, int32_t num_poles, const double* poles,
                               const double* weights, double* tol, int32_t* rc);

/* One knot tolerance of a surface: dist_tol scaled by the mean of the two
   knot ranges over the pole distance measure of BSsfplsdist (at least 1),
   lowered as in BScvkttol2 over the u spans, then the v spans. u_order,
   v_order, u_num_poles, v_num_poles: by value; knots, poles, weights: in;
   tol: out; rc: out, codes of BSsfplsdist. */
SPLINEMATH_API void BSsfkttol2(int16_t u_order, int16_t v_order, const double* u_knots, const double* v_knots,
                               int32_t u_num_poles, int32_t v_num_poles, const double* poles,
                               const double* weights, double* tol, int32_t* rc);

/* Largest control polygon lengths of the first, middle and last pole rows
   (u_len) and columns (v_len). u_num_poles, v_num_poles: by value; poles,
   weights (null when not rational): in; u_len, v_len: out; rc: out, 33
   scratch. */
SPLINEMATH_API void BSsfpldstuv(int32_t u_num_poles, int32_t v_num_poles, const double* poles,
                                const double* weights, double* u_len, double* v_len, int32_t* rc);

/* The larger of the two lengths of BSsfpldstuv. rc: out; u_num_poles,
   v_num_poles: in, by address; poles, weights: in; length: out. Returns TRUE
   on success; codes of BSsfpldstuv. */
SPLINEMATH_API BSboolean BSsfplsdist(int32_t* rc, const int32_t* u_num_poles, const int32_t* v_num_poles,
                                     const double* poles, const double* weights, double* length);

/* Spans of a curve that are longer than knot_tol (the first active span is
   always listed). curve: in; count: out; spans: out (room for n - k + 1);
   rc: out, -2 for an order below 1 or fewer poles than the order. */
SPLINEMATH_API void BScvndegspn(const BScurve* curve, int32_t* count, int32_t* spans, int32_t* rc);

/* Spans of ascending parameters in one forward walk: the first parameter on
   the right of an interior knot, the following ones on the left, parameters
   past the end in the last span. order, num_poles, num_params: by value;
   params, knots: in; spans: out; rc: out, -2 for an order below 1 or fewer
   poles than the order. */
SPLINEMATH_API void BSfndspnarr(int16_t order, int32_t num_poles, int32_t num_params, const double* params,
                                const double* knots, int32_t* spans, int32_t* rc);

/* Each interval of num parameters with extra[i] equally spaced values inside
   it, then the last parameter: count = num + sum extra. num: by value; params
   (num), extra (num - 1 counts): in; count: out; out: out; rc: out, -2 a
   negative count. */
SPLINEMATH_API void BSinspararr(int32_t num, const double* params, const int32_t* extra, int32_t* count,
                                double* out, int32_t* rc);

/* Knot vector refined around u and its nodes, for shape modification.
   order, num_knots, u, end_drop: by value; knots: in; num_nodes: out; nodes:
   out; new_num_knots: out; new_knots: out; u_index: out (the node set to u);
   rc: out. new_knots and nodes need room for 4 * num_knots + 8 values.
   Codes: 2 order below 2, -2 u outside the active range (beyond knot_tol)
   or fewer knots than 2 * order, codes of BSfindspn. */
SPLINEMATH_API void BSinsparkts(int16_t order, int32_t num_knots, const double* knots, double u,
                                BSboolean end_drop, int32_t* num_nodes, double* nodes, int32_t* new_num_knots,
                                double* new_knots, int32_t* u_index, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
