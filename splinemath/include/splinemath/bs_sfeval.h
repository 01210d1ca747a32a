/* Surface evaluation: the point and partial derivatives at one parameter
   pair, the points at a list of parameter pairs, and the points and first
   derivatives on a grid.

   Derivative layout for n derivatives: (n + 1)^2 points of 3 doubles; slot
   (n + 1) * j + i holds the derivative of order i in u and j in v. Only the
   slots with i + j <= n are written, the others are left as they were.
   Grid layout for nu u-parameters and nv v-parameters: the point of
   (us[a], vs[b]) at index b * nu + a (u fastest), 3 doubles a point.

   Spans: span s of a direction is the interval [t[s], t[s + 1]], s from
   order - 1 to num_poles - 1. At an interior knot the span that ends there
   is used (values from below), except that the grids walk their ascending
   parameters as BSfndspnarr does (the first parameter takes the span that
   starts at a knot). A parameter outside the range is evaluated with the
   polynomial of the first or last span, never clamped.
   The routines only read the surface. Every routine sets *rc to 0 first and
   logs a non-zero code under its own name; outputs already written stay.
   u and v are doubles by value unless a pointer is stated. Orders: 1 to 100
   in the point kernels (BSsfeval0, BSsfeval with n = 0, BSsfptseval,
   BSsfarrev0), 2 to 16 wherever derivatives are formed; derivative counts 0
   to 15. */
#ifndef SPLINEMATH_BS_SFEVAL_H
#define SPLINEMATH_BS_SFEVAL_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Point and partial derivatives up to total order n at (u, v). surface: in;
   u, v, n: by value; out: out, the derivative layout for n; rc: out.
   Where the surface is not smooth enough at a knot, the values from the
   spans that end at (u, v) are returned. Codes: -2 n outside 0 to 15, a
   span index outside the poles or fewer poles than the order; 2 an order
   out of range; codes of the span search (BSfindspn), of the basis
   functions (BSmansf0/1/2) and of BSsfeval_b. */
SPLINEMATH_API void BSsfeval(const BSsurface* surface, double u, double v, int32_t n, double* out,
                             int32_t* rc);

/* Point at (u, v) with the spans given. surface: in; u, v, span_u, span_v:
   by value; out: out, 3 doubles; rc: out. Codes: -2 a span outside order -
   1 to num_poles - 1; 2 an order outside 1 to 100; codes of BSmansf0. */
SPLINEMATH_API void BSsfeval0(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v,
                              double* out, int32_t* rc);

/* S, S_u, S_v at (u, v) with the spans given (9 doubles, the n = 1 layout).
   Arguments as BSsfeval0. Codes: -2 bad span; 2 an order above 16; codes of
   BSmansf1 (-5 for order 1). */
SPLINEMATH_API void BSsfeval1(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v,
                              double* out, int32_t* rc);

/* The n = 2 layout at (u, v) with the spans given: slots 0 S, 1 S_u, 2 S_uu,
   3 S_v, 4 S_uv, 6 S_vv of 27 doubles; slots 5, 7, 8 untouched. A direction
   of order 2 has a zero second-derivative basis. Arguments as BSsfeval0.
   Codes: as BSsfeval1, and those of BSmansf2. */
SPLINEMATH_API void BSsfeval2(const BSsurface* surface, double u, double v, int32_t span_u, int32_t span_v,
                              double* out, int32_t* rc);

/* Point and derivatives up to total order *n (0 to 15) with the one-sided
   values at knots where the surface is not *n times differentiable. "l" is
   the side below the parameter, "h" the side above; the first letter is u,
   the second v. rc: out; surface: in; u, v, n: in, by address; u_two_sided,
   v_two_sided: out, written only on success; out_ll: out, always written;
   out_hl (when *u_two_sided), out_lh (when *v_two_sided), out_hh (when
   both): out, each in the derivative layout for *n. Returns TRUE on
   success. Codes: -2 *n outside 0 to 15 or fewer poles than the order; 2
   an order outside 2 to 16; codes of BSfindspn and BSsf. */
SPLINEMATH_API BSboolean BSsfeval_b(int32_t* rc, const BSsurface* surface, const double* u, const double* v,
                                    const int32_t* n, BSboolean* u_two_sided, BSboolean* v_two_sided,
                                    double* out_ll, double* out_hl, double* out_lh, double* out_hh);

/* Derivatives up to total order *n of one tensor-product patch given by its
   own poles. rc: out; u_degree: in, by address (1 to 15); u_knots_from: in,
   the knot s_u - degree of the patch's u span s_u (so that the span's local
   index is the degree; 2 * degree knots are read); u: in, by address;
   v_degree, v_knots_from, v: the same in v; rational: in, by address;
   pole_block: in, (u_degree + 1) * (v_degree + 1) poles, u fastest, weighted
   when rational; weight_block: in, the matching weights, read only when
   *rational; n: in, by address (0 to 15); out: out, the derivative layout.
   Returns TRUE on success. Codes: 2 a degree outside 1 to 15; -2 *n outside
   0 to 15; -6 (from BSbspl) a knot interval below zero_tol. */
SPLINEMATH_API BSboolean BSsf(int32_t* rc, const int16_t* u_degree, const double* u_knots_from,
                              const double* u, const int16_t* v_degree, const double* v_knots_from,
                              const double* v, const int16_t* rational, const double* pole_block,
                              const double* weight_block, const int32_t* n, double* out);

/* Points at count (u, v) pairs, in order. surface: in; count: by value; uv:
   in, 2 * count doubles; out: out, 3 * count doubles; rc: out. A count of 0
   evaluates nothing. The first failure ends the list. Codes: -2 a negative
   count; codes of BSsfeval0. */
SPLINEMATH_API void BSsfptseval(const BSsurface* surface, int32_t count, const double* uv, double* out,
                                int32_t* rc);

/* Points on the grid us x vs (parameters ascending; spans by BSfndspnarr).
   rc: out; surface: in; nu, nv: by value; us (nu), vs (nv): in; points:
   out, 3 * nu * nv doubles in the grid layout. An empty grid writes
   nothing. Codes: -2 a negative count or fewer poles than the order; 2 an
   order outside 1 to 100; 33 scratch exhausted; codes of BSmansf0. */
SPLINEMATH_API void BSsfarrev0(int32_t* rc, const BSsurface* surface, int32_t nu, const double* us,
                               int32_t nv, const double* vs, double* points);

/* Points, S_u and S_v on the grid us x vs, each out, 3 * nu * nv doubles in
   the grid layout (points, du, dv). Arguments and codes as BSsfarrev0, with
   orders 2 to 16 and the codes of BSmansf1. */
SPLINEMATH_API void BSsfarrev1(int32_t* rc, const BSsurface* surface, int32_t nu, const double* us,
                               int32_t nv, const double* vs, double* points, double* du, double* dv);

/* The node-parameter grid of a surface and its points: the knot tolerance
   from BSsfkttol2, then per direction BSnodvalrg with the direction's
   order, its periodic flag as end flag, its knots, the inserts as extra
   values per interval, the knot tolerance as margin and use_range with its
   range; count = nu * nv; points by BSsfarrev0. surface: in; u_inserts,
   v_inserts, use_range: by value; u_range, v_range: in, 2 doubles each
   (read only with use_range); nu, nv: out; u_values, v_values: out, sized
   as BSnodvalrg needs; count: out; points: out, 3 * count doubles; rc: out.
   Codes of BSsfkttol2, BSnodvalrg and BSsfarrev0. */
SPLINEMATH_API void BSsfnodptrg(const BSsurface* surface, int32_t u_inserts, int32_t v_inserts,
                                BSboolean use_range, const double* u_range, const double* v_range,
                                int32_t* nu, int32_t* nv, double* u_values, double* v_values, int32_t* count,
                                double* points, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
