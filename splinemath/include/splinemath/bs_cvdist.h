/* Perpendiculars and point-to-curve distance: perpendicular feet, every
   foot of a normal, all minima of the distance from a point to a curve, the
   closest point for one point or a list of points, the closest pair of two
   point arrays, seam correction of parameters and the cusps of a curve.

   All-minima result (BSmdistptcv, the convention of the library): n_min
   isolated closest points with their parameters ascending in *params, and
   n_int closest intervals (stretches of the curve all at the minimum
   distance, such as an arc centred on the point) as (start, end) pairs in
   increasing order in *intervals, with dist the minimum distance. Each array
   is allocated with BSdbgalloc exactly when its count is positive, and the
   caller frees it with BSdbgfree; a pointer whose count is 0 carries no
   array (it is not set, except that *intervals is set to null when no
   interval is at the minimum). An isolated minimum inside a listed interval
   is not listed. On failure the counts are 0 and nothing stays allocated.

   Curves: span s (order - 1 to num_poles - 1) covers knots[s] to
   knots[s + 1]; a routine given a non-rational curve stores null in its
   weights field first. Points are three doubles, point lists consecutive
   triples. Every routine sets *rc to 0 first and logs a non-zero code with
   BSdbgrc under its own name. Scalars typed as plain values (16- and 32-bit
   counts, orders, indices, doubles) are passed by value. */
#ifndef SPLINEMATH_BS_CVDIST_H
#define SPLINEMATH_BS_CVDIST_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* One perpendicular foot of P on the curve, the one nearest to the
   reference point R among the feet of the span boxes nearest to R. An end
   of the curve within dist_sqtol (squared) of P is taken at once (*end_code
   1 at the start, -1 at the end). *end_code is 1 (-1) for a foot at the
   start (end) of its span, else 0. knot_tol is the curve's knot tolerance
   during the call and restored on every path.
   rc: out, -1 a foot beyond the range by the knot tolerance or more
   (FALSE), 33 scratch exhausted, codes of the routines called; curve: in;
   P, R: in; found: out, 0 when no span has a foot (TRUE; param and end_code
   then mean nothing); param, end_code: out. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSperpa(int32_t* rc, BScurve* curve, const double* P, const double* R,
                                 int16_t* found, double* param, int32_t* end_code);

/* The foot of P on one span in power form (order coefficients of 4 doubles,
   BSspnpow01) nearest to R, as a span parameter t in [0, 1]. A span all
   equidistant from P gets the foot of R instead (t written, *found 0).
   rc: out, codes of BSperpr; order: in; coefs: in; P, R: in; found: out;
   t: out; end_code: out (1 for t = 0, -1 for t = 1, else 0).
   Returns TRUE on success. */
SPLINEMATH_API BSboolean BSperpr1(int32_t* rc, int16_t order, const double* coefs, const double* P,
                                  const double* R, int16_t* found, double* t, int32_t* end_code);

/* Roots in [*t0, *t1] of the foot condition of Q on one span in power
   form: f(t) = (A - w Q) . (A' w - A w'), degree 3 order - 4. *count is -1
   when f vanishes identically (the span is all equidistant from Q).
   rc: out, -2 order below 2, 33 scratch exhausted, codes of BSpoly3;
   order: in; coefs: in; t0, t1: in, by address; Q: in; count: out; roots:
   out (room for 3 order - 4). Returns TRUE on success. */
SPLINEMATH_API BSboolean BSperpr(int32_t* rc, int16_t order, const double* coefs, const double* t0,
                                 const double* t1, const double* Q, int16_t* count, double* roots);

/* Every foot of a normal from point to the curve (parameters in knot
   order, a foot at a junction of spans listed once) and the intervals of
   spans all equidistant from the point, joined across knots. The arrays are
   allocated with BSdbgalloc when their counts are positive; the caller
   frees them with BSdbgfree.
   rc: out, -13 the foot list cannot be had, 33 a result array, -2 more
   than 32767 feet, codes of the routines called; curve: in; point: in;
   num_feet: out; feet: out; num_intervals: out; intervals: out.
   Returns TRUE on success. */
SPLINEMATH_API BSboolean BSnormals(int32_t* rc, BScurve* curve, const double* point, int16_t* num_feet,
                                   double** feet, int16_t* num_intervals, double** intervals);

/* Squared distances from point to the boxes of the poles of the n listed
   spans. curve: in; point: in; n: in; spans: in (n span indices); out: out
   (n doubles); rc: out, codes of BSbx2 and BSbx3 (stops at the first). */
SPLINEMATH_API void BScvspndst(const BScurve* curve, const double* point, int32_t n, const int32_t* spans,
                               double* out, int32_t* rc);

/* All minima of the distance from point to the curve (the all-minima
   convention above): the feet of BSnormals, the ends and the cusps are the
   candidates; those within dist_tol of the smallest distance are the
   isolated minima; intervals of BSnormals at that distance are listed.
   curve: in; point: in; n_int, n_min: out; params: out; dist: out;
   intervals: out; rc: out, -13 the candidate list, 33 scratch or a result
   array, codes of the routines called. */
SPLINEMATH_API void BSmdistptcv(BScurve* curve, const double* point, int16_t* n_int, int16_t* n_min,
                                double** params, double* dist, double** intervals, int32_t* rc);

/* The closest pair of a point from each array (squared distances; a pair
   at most as far as the best replaces it, so ties go to the later pair).
   a: in; points_a: in; b: in; points_b: in; i, j: out; distance: out;
   rc: out, -2 for a count below 1. */
SPLINEMATH_API void BSmdstptarr(int32_t a, const double* points_a, int32_t b, const double* points_b,
                                int32_t* i, int32_t* j, double* distance, int32_t* rc);

/* The closest point of the curve to point (BSmdstptscv with one point).
   curve: in; point: in; param: out; foot: out; distance: out; rc: out,
   codes of BSmdstptscv. */
SPLINEMATH_API void BSmdstptcv(BScurve* curve, const double* point, double* param, double* foot,
                               double* distance, int32_t* rc);

/* The closest point of the curve for each of n points: end points, knots of
   multiplicity order - 1 and a perpendicular foot (polylines: poles and
   segments; a foot on a rational segment gets the parameter of the
   rational map, not its fraction between the poles), then the parameters
   of points on the seam of a closed curve follow their neighbours
   (BSchkuvpars). *within is 1 when every distance
   is at most 2 chrdht_tol. n: in; points: in; curve: in; params, feet,
   distances: out (n each); within: out; rc: out, 33 scratch exhausted,
   codes of BSperpa and the routines called. */
SPLINEMATH_API void BSmdstptscv(int32_t n, const double* points, BScurve* curve, double* params, double* feet,
                                double* distances, int16_t* within, int32_t* rc);

/* Seam correction of the parameters of consecutive points: a value within
   tol of a range end is set to that end, and in a closed direction moved to
   the other end when its neighbours run toward it. uv_pairs: in, 0 curve
   parameters, 1 surface (u, v) pairs; u_lo, u_hi, v_lo, v_hi: in; u_closed,
   v_closed: in; tol: in; n: in (nothing for n below 2); params: in/out (n
   values or n pairs); rc: out, always 0. */
SPLINEMATH_API void BSchkuvpars(int16_t uv_pairs, double u_lo, double u_hi, double v_lo, double v_hi,
                                int16_t u_closed, int16_t v_closed, double tol, int32_t n, double* params,
                                int32_t* rc);

/* Parameters of the cusps of a curve: the knots of multiplicity order - 1
   where the control polygon breaks (BStstcvcusp) and, for a closed curve
   broken at its closing pole, the start. curve: in; count: out; cusps: out
   (room for num_poles - order + 1); rc: out, 33 scratch exhausted, codes of
   the routines called. */
SPLINEMATH_API void BSfndcvcsp(BScurve* curve, int32_t* count, double* cusps, int32_t* rc);

/* *is_cusp = 1 when the control polygon breaks at pole k: a corner or a
   reversal between the nearest distinct poles on either side (walking
   round the seam of a closed curve); 0 for a straight pass.
   rc: out, -2 an end pole of an open curve or k outside the poles, codes of
   BScollin; curve: in; k: in; is_cusp: out. */
SPLINEMATH_API void BStstcvcusp(int32_t* rc, const BScurve* curve, int32_t k, int16_t* is_cusp);

SPLINEMATH_END_DECLS

#endif
