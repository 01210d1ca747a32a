/* Vector kernels, distances, local coordinate frames, point sequences and
   small numeric helpers. None of them allocates or keeps state.

   Conventions of this header:
   - A point or vector is three doubles (x, y, z); a point array is n such
     triples one after the other.
   - A weighted pole holds its coordinates multiplied by its weight; the
     weight is a separate double.
   - A local frame is an origin (3 doubles), a matrix M of 9 doubles stored
     row by row whose row k is the k-th local axis in world coordinates, and a
     scale: local = scale * M * (world - origin),
     world = transpose(M) * local / scale + origin.
   - rc: out, set to 0 on entry; a non-zero code is logged with BSdbgrc under
     the routine's own name (a failing inner routine logs under its own name
     first).
   - Scalars written "int32_t n" are passed by value, "int32_t* n" by
     address, as the argument lists of the routines have them. */
#ifndef SPLINEMATH_BS_VECTOR_H
#define SPLINEMATH_BS_VECTOR_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* ---- Vector kernels ---------------------------------------------------- */

/* Dot product a . b, summed in the order y, z, x.
   rc: out, always 0; a, b: in. */
SPLINEMATH_API double BSdotp(int32_t* rc, const double* a, const double* b);

/* Cross product out = a x b. rc: out, always 0; a, b: in; out: out (may be
   a or b). Returns TRUE. */
SPLINEMATH_API BSboolean BScrossp(int32_t* rc, const double* a, const double* b, double* out);

/* Normalise v in place. rc: out, -6 when x^2 + z^2 + y^2 is at most the
   smallest normal double (v unchanged, FALSE); v: in/out. */
SPLINEMATH_API BSboolean BSnorvec(int32_t* rc, double* v);

/* Length of v. rc: out, always 0; v: in. */
SPLINEMATH_API double BSlenvec(int32_t* rc, const double* v);

/* Squared length of v. rc: out, always 0; v: in. */
SPLINEMATH_API double BSlenvecsq(int32_t* rc, const double* v);

/* out = p1 - p0. rc: out, always 0; out: out; p0, p1: in. Returns TRUE. */
SPLINEMATH_API BSboolean BSmkvec(int32_t* rc, double* out, const double* p0, const double* p1);

/* Distance of p and q. rc: out, always 0; p, q: in. */
SPLINEMATH_API double BSdistptpt(int32_t* rc, const double* p, const double* q);

/* Squared distance of p and q. rc: out, always 0; p, q: in. */
SPLINEMATH_API double BSdistptpts(int32_t* rc, const double* p, const double* q);

/* Distance of the weighted poles p/(*wp) and q/(*wq). rc: out, always 0;
   p: in; wp: in, by address; q: in; wq: in, by address. */
SPLINEMATH_API double BSdistwpwp(int32_t* rc, const double* p, const double* wp, const double* q,
                                 const double* wq);

/* Squared distance of p/(*wp) and q/(*wq); arguments as BSdistwpwp. */
SPLINEMATH_API double BSdistwpwps(int32_t* rc, const double* p, const double* wp, const double* q,
                                  const double* wq);

/* TRUE when the squared distance of p and q is greater than dist_sqtol
   (BSparameters[2]), FALSE otherwise. rc: out, always 0; p, q: in. */
SPLINEMATH_API BSboolean BSdistnct2(int32_t* rc, const double* p, const double* q);

/* Distance of point from the infinite line through p0 and p1.
   rc: out, 8 when |p1 - p0| < dist_tol (FALSE, *dist not written);
   point, p0, p1: in; dist: out, by address. */
SPLINEMATH_API BSboolean BSdistptli(int32_t* rc, const double* point, const double* p0, const double* p1,
                                    double* dist);

/* ---- Bases and frames -------------------------------------------------- */

/* Right-handed orthonormal basis n, u, w with n = unit v. Directions along
   an axis (within 1e-15) give axis vectors; otherwise u has its zero at the
   smallest component of n and w = n x u.
   rc: out, -6 from BSnorvec when v is zero (FALSE; n holds v, u and w not
   written); v: in; n: out (may be v); u, w: out. */
SPLINEMATH_API BSboolean BSbasisvect(int32_t* rc, const double* v, double* n, double* u, double* w);

/* Two unit vectors u and w perpendicular to the unit vector n, w = n x u.
   n: in (expected to be a unit vector; not checked); u, w: out. */
SPLINEMATH_API void BSvectnuv(const double* n, double* u, double* w);

/* World to local: out = (*scale) * M * (p - origin). rc: out, always 0;
   origin, M (9 doubles, rows are the local axes): in; scale: in, by address;
   p: in; out: out (may be p). Returns TRUE. */
SPLINEMATH_API BSboolean BSptoldtnw(int32_t* rc, const double* origin, const double* M, const double* scale,
                                    const double* p, double* out);

/* Local to world: out = transpose(M) * p / (*scale) + origin. Arguments as
   BSptoldtnw. Returns TRUE. */
SPLINEMATH_API BSboolean BSptnwtold(int32_t* rc, const double* origin, const double* M, const double* scale,
                                    const double* p, double* out);

/* World to local for n points. With weighted set, each pole is divided by its
   weight, mapped and multiplied by its weight again. n <= 0 does nothing.
   origin, M: in; scale: in, by value; n: in, by value; weighted: in, by
   value; points: in (3n doubles); weights: in (n doubles, read only when
   weighted); out: out (3n doubles, may be points); rc: out, always 0. */
SPLINEMATH_API void BSptsoldtnw(const double* origin, const double* M, double scale, int32_t n,
                                BSboolean weighted, const double* points, const double* weights, double* out,
                                int32_t* rc);

/* Local to world for n points; arguments and weighting as BSptsoldtnw. */
SPLINEMATH_API void BSptsnwtold(const double* origin, const double* M, double scale, int32_t n,
                                BSboolean weighted, const double* points, const double* weights, double* out,
                                int32_t* rc);

/* Angle (0 to 2 pi) of point about origin, measured from the x axis towards
   the y axis, and its quadrant (1 to 4). Points within a distance tolerance of
   an axis get the axis angle (0, pi/2, pi or 3 pi/2).
   compute_axes: in, by value: TRUE when x_axis and y_axis are points whose
   directions from origin are the axes, FALSE when they are unit,
   perpendicular axis vectors; origin, x_axis, y_axis: in; z_axis: in, not
   used; point: in; quadrant: out, by address; angle: out, by address;
   rc: out, -6 when an axis or point - origin has zero length (outputs not
   written). */
SPLINEMATH_API void BSangqdofpt(BSboolean compute_axes, const double* origin, const double* x_axis,
                                const double* y_axis, const double* z_axis, const double* point,
                                int16_t* quadrant, double* angle, int32_t* rc);

/* Side of point relative to the directed line p0 -> p1 in the coordinate
   plane spanned by coordinates *first (as x) and *second (as y), measured
   from p1: *side = 1 left, 2 right, 0 on the line (within angle_tol).
   rc: out, -6 when |p1 - p0| or |point - p1| in that plane is below
   zero_tol (FALSE), -2 when an index is outside 0 to 2 (FALSE); p0, p1,
   point: in; first, second: in, by address; side: out, by address. */
SPLINEMATH_API BSboolean BSlftorrght(int32_t* rc, const double* p0, const double* p1, const double* point,
                                     const int32_t* first, const int32_t* second, int32_t* side);

/* ---- Point sequences ---------------------------------------------------- */

/* Average of n points, each divided by its weight when weights is not null.
   rc: out, -2 when n < 1 (FALSE, out not written); n: in, by value;
   points: in (3n doubles); weights: in or null; out: out (3 doubles). */
SPLINEMATH_API BSboolean BSavgpts(int32_t* rc, int32_t n, const double* points, const double* weights,
                                  double* out);

/* Average length of the n - 1 segments between consecutive points
   (unweighted first when weights is not null). n: in, by value; points: in;
   weights: in or null; average: out, by address; rc: out, -2 when n < 2
   (*average not written). */
SPLINEMATH_API void BSavgdispts(int32_t n, const double* points, const double* weights, double* average,
                                int32_t* rc);

/* Total length of the polygon through *n points (unweighted first when
   weights is not null). rc: out, -2 when *n < 1 (FALSE); n: in, by address;
   points: in; weights: in or null; length: out, by address (0 for one
   point). */
SPLINEMATH_API BSboolean BScumdist(int32_t* rc, const int32_t* n, const double* points, const double* weights,
                                   double* length);

/* Running polygon lengths: cumulative[i] = length from point 0 to point
   i + 1, for i = 0 to *n - 2 (no leading zero). rc: out, -2 when *n < 1
   (FALSE); n: in, by address; points: in; weights: in or null;
   cumulative: out (*n - 1 doubles). */
SPLINEMATH_API BSboolean BScumdistar(int32_t* rc, const int32_t* n, const double* points,
                                     const double* weights, double* cumulative);

/* Cumulative chord (mode 0) or centripetal (mode 1, sums of square roots of
   the chords) lengths of n points of any dimension. Point k occupies stride
   doubles, of which the first dimension are its coordinates (divided by
   weights[k] when weights is not null). Mode 2 chooses: chord lengths and
   *mode = 0 when some chord is shorter than 1.0, centripetal and *mode = 1
   otherwise. Any other mode is treated as 0.
   n: in, by value; points: in; weights: in or null; stride, dimension: in,
   by value; mode: in/out, by address; cumulative: out (n - 1 doubles);
   rc: out, -2 when n < 1. */
SPLINEMATH_API void BScumdstopt(int32_t n, const double* points, const double* weights, int32_t stride,
                                int32_t dimension, int32_t* mode, double* cumulative, int32_t* rc);

/* *n + 1 equally spaced points from p0 to p1; out[0] = p0 and out[*n] = p1
   exactly. rc: out, -2 when p0 equals p1 in all coordinates or *n < 1
   (FALSE, out not written); p0, p1: in; n: in, by address; out: out
   (3 (*n + 1) doubles). */
SPLINEMATH_API BSboolean BSeqspaces(int32_t* rc, const double* p0, const double* p1, const int32_t* n,
                                    double* out);

/* ---- Numbers ------------------------------------------------------------ */

/* Remainder of a by |b|, with the sign of a; remainders within 2.22e-15 of 0
   or of |b| give 0. A quotient a/|b| beyond the 32-bit integer range takes
   the floating remainder (fmod) instead of a truncated integer quotient.
   a, b: in, by value; rc: out, -5 when |b| <= 2.220446049250313e-15 (a is
   returned). */
SPLINEMATH_API double BSdmod(double a, double b, int32_t* rc);

/* x to the integer power n; n = 0 gives 1 for every x. |n| < 10 by repeated
   multiplication, else as 2^(n log2 |x|) with the sign of x^n.
   rc: out, always 0; x, n: in, by value. */
SPLINEMATH_API double BSpower(int32_t* rc, double x, int32_t n);

/* x to the real power y, as 2^(y log2 x); y = 0 gives 1. Meant for x > 0
   (x = 0 gives 0 or infinity, x < 0 NaN). x, y: in, by value; rc: out,
   always 0. */
SPLINEMATH_API double BSrpower(double x, double y, int32_t* rc);

/* out[k] = poles[k] * weights[k] coordinate by coordinate for *n poles.
   rc: out, always 0; poles: in; weights: in; n: in, by address; out: out
   (may be poles). Returns TRUE. */
SPLINEMATH_API BSboolean BSwght_p(int32_t* rc, const double* poles, const double* weights, const int32_t* n,
                                  double* out);

/* out[k] = poles[k] / weights[k]; arguments as BSwght_p. Returns TRUE. */
SPLINEMATH_API BSboolean BSunwght_p(int32_t* rc, const double* poles, const double* weights, const int32_t* n,
                                    double* out);

SPLINEMATH_END_DECLS

#endif
