/* Curve and surface fitting: parameters and knots for fitting, one common
   knot vector for several curves, the linear systems of a fit, the fit
   driver with its end conditions and end tangents, the least-squares curve
   fit with a tolerance search, and direct (interpolating) fits of curves and
   surfaces.

   Vocabulary shared by these routines:
   - k = order, m = span count: a fitted knot vector has m + 2k - 1 knots and
     m + k - 1 poles. The count that interpolates n points is n - 1 + (k mod
     2) for open curves and n - 1 for periodic ones.
   - End condition (open curves): 0 free ends, 1 end poles at the end
     points, 2 as 1 with the second and second-to-last poles from the
     end-tangent codes. Periodic fits read neither end conditions nor codes.
   - End-tangent codes: -1 the given vector is the pole next to the end
     (weighted for rational data, its weight given apart), 0 tangent
     estimated from the data, 1 the given vector is the tangent direction
     (its length is not used), 3 natural end (zero second derivative for a
     cubic: the pole next to the end lies on the segment from the end pole to
     the third pole). Any other code gives -2 wherever codes are read.
   - Rational data is stored weighted, (x w, y w, z w), as rational poles are.
   - Parameters ascend; spans are the knot span indices of BSfndspnarr.
   Every routine sets *rc to 0 first and logs a non-zero code under its own
   name. Scalars are passed by value unless "by address" is said. Output
   arrays are the caller's, with room for the largest result, unless a
   routine says it allocates. */
#ifndef SPLINEMATH_BS_FIT_H
#define SPLINEMATH_BS_FIT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* ---- Parameters and knots --------------------------------------------- */

/* Normalised chord-length parameters of n points, averaged over nrows rows
   of points for surface fitting. Each row chooses (BScumdstopt mode 2)
   chord lengths when some chord is shorter than 1.0, else square roots of
   the chords; the first row's choice binds, and a later row that needs
   chord lengths starts the whole computation again with chord lengths for
   every row. A row no longer than dist_tol is left out of the average
   (the only row: uniform parameters). When every row is that short the
   parameters are uniform and the average length 0.
   nrows, n: in; points: in, rows one after another, n points of stride
   doubles each; weights: in, nrows x n doubles, or null (points are divided
   by them); stride: in, doubles per point; ncoords: in, leading coordinates
   used (1 to stride); order: not read; avg_length: out, by address, the
   total length over the rows that count divided by their number; params:
   out, n doubles, 0 first and 1 last; rc: out.
   Codes: -2 nrows below 1, n below 2, ncoords outside 1 to stride; 33
   scratch memory (more than 101 points). */
SPLINEMATH_API void BSavgprsfft(int32_t nrows, int32_t n, const double* points, const double* weights,
                                int32_t stride, int32_t ncoords, int16_t order, double* avg_length,
                                double* params, int32_t* rc);

/* Knots of a fit with m spans through n parameters u, and the span of each
   parameter. m = 1 gives k copies of u[0] and of u[n-1] (every span k - 1).
   The interpolating count puts the inner knots of an even open order at
   u[1] .. u[n-2], of an odd open order at (u0 + 2u1)/3, the midpoints
   (u[i] + u[i+1])/2 and (2u[n-2] + u[n-1])/3, of an even periodic order at
   the parameters; other counts (and odd periodic orders) place knot j at
   the fraction j (n - 1)/m of the parameter sequence, interpolated
   linearly. An odd periodic order with m = n - 1 then moves its knots to
   the midpoints of the parameters, one half gap before u[0] first, and its
   last parameter (the repeat of the first) gets the last span. Open knot
   vectors are clamped; periodic ones continue their spacing past the ends.
   order, periodic, method (4 only), knot_tol, m, n: in; params: in, n
   doubles; num_knots: out, by address, m + 2k - 1; knots: out, m + 2k - 1
   doubles; spans: out, n; rc: out.
   Codes: 2 order below 1; -2 method other than 4, m below 1, n below 2, m
   = 1 for a periodic curve; -1 the first or the last span shorter than
   knot_tol (outputs written). */
SPLINEMATH_API void BSkts_f_fit(int16_t order, int16_t periodic, int32_t method, double knot_tol, int32_t m,
                                int32_t n, const double* params, int32_t* num_knots, double* knots,
                                int32_t* spans, int32_t* rc);

/* Parameters, knots and spans of a fit, computing only what is not given:
   parameters by BSavgprsfft (one row, 3 coordinates), knots and spans by
   BSkts_f_fit (method 4, m spans, knot_tol divided by the chord length when
   that is at least 1), or only spans (BSfndspnarr) for a given knot vector.
   n: in; points: in, weighted for rational data; weights: in or null;
   order, periodic, m: in; given: in, 3 flags: parameters, knots, spans
   given; params: in when given, else out (n); num_knots: in/out, by
   address; knots: in/out; spans: in/out (n); rc: out.
   Codes: 3 a null flag array; -2 a given knot vector with fewer than 2k
   knots; codes of the routines called. */
SPLINEMATH_API void BSktsprsfft(int32_t n, const double* points, const double* weights, int16_t order,
                                int16_t periodic, int32_t m, const int16_t* given, double* params,
                                int32_t* num_knots, double* knots, int32_t* spans, int32_t* rc);

/* Rows and columns of the work arrays of a fitting system: periodic n - 1
   rows and num_poles - order + 1 columns; open order columns and n rows for
   rational data or end condition 0, n - 2 rows for end conditions 1 to 4.
   rational, n, num_poles, order, periodic, end_condition: in; rows, cols:
   out, by address; rc: out, -2 (rows and columns 0) for an open curve with
   an end condition outside 0 to 4. */
SPLINEMATH_API void BSftmatsz(int16_t rational, int32_t n, int32_t num_poles, int16_t order, int16_t periodic,
                              int32_t end_condition, int32_t* rows, int32_t* cols, int32_t* rc);

/* One common knot vector for ncurves curves of one order. Interior knots
   of all curves that follow one another within the merge tolerance (the
   largest knot tolerance of the curves, BScvkttol2) form a cluster, whose
   value is the mean of the values the curves offer (one per curve, the
   mean of its knots there). A curve with knots in a cluster gets the mean
   inserted (exactly) and its own knots there removed (knot removal,
   BSmod_gauss) when it then stays within dist_tol of itself (a bound from
   the pole differences on the knots with both); otherwise, or when its
   knots there number order or more, it keeps them and the common vector
   holds both its knots and the mean, so that curve is unchanged. Then each
   curve gets every knot value of the others that it lacks, at the largest
   multiplicity any curve has there, by exact insertion; values that differ
   by rounding only (1e-15 of the range) are one knot. So a curve is its old
   curve to rounding unless a knot of it moved to a mean, and within
   dist_tol then. knot_tol is changed for the insertions and restored on
   every path.
   ncurves: in; poles: in, one pole array per curve; rational: in; weights:
   in, one weight array per curve (read when rational); knots: in, one knot
   vector per curve; order: in; num_poles: in, ncurves counts; new_poles:
   out, one new pole array per curve (BSdbgalloc; the caller frees them);
   new_weights: out, likewise when rational; common_knots: out, by address,
   a new array of common_num_poles + order knots (BSdbgalloc); common_num_poles:
   out, by address; rc: out. Every out pointer is set to null first; after a
   failure the arrays handed out so far are the caller's.
   Codes: 2 order below 1 or above 16; -2 ncurves below 1, a curve with
   fewer poles than the order, curves whose first or last order knots (their
   ranges) differ by more than the merge tolerance; 3 a null array (new_weights
   may be null for non-rational curves); -13 a
   copy cannot be allocated; 33 scratch memory or the common knot vector;
   codes of BScvkttol2, BSadd_kt and BSchangepar. */
SPLINEMATH_API void BSrefktspol(int32_t ncurves, double** poles, int16_t rational, double** weights,
                                double** knots, int16_t order, const int32_t* num_poles, double** new_poles,
                                double** new_weights, double** common_knots, int32_t* common_num_poles,
                                int32_t* rc);

/* ---- Fitting systems --------------------------------------------------- */

/* Poles of an open curve fitted to n points of dim doubles in the
   least-squares sense, as a banded system (rows grouped by knot span,
   Householder reflections, BSbndhshold), with fixed end poles read from
   poles. type: 0 all free (n rows); for the others rows are points 1 to
   n - 2: 1, 2, 3 fix that many poles at each end; 4 fixes h + 1, h =
   (order - 1)/2; 5, 6, 7 fix 2 and tie pole 1 (5), pole num_poles - 2 (6)
   or both (7) to the natural end: pole 1 = (1 - r0) pole 0 + r0 pole 2,
   r0 = (t4 - t3)/(t5 - t2 + t4 - t3), and its mirror. With no free pole
   only the ties are applied. Only the first ncoords coordinates are
   fitted; the others of every solved or tied pole are 0.
   n, points, params, spans, order, num_poles, knots, dim, ncoords, type:
   in; matrix: work, (rows) x order doubles; rhs: work, rows x ncoords;
   poles: in/out, num_poles x dim; rc: out.
   Codes: -2 type outside 0 to 7, a type fixing more poles than exist, no
   rows and no free poles, fewer rows than free poles, a span outside
   order - 1 to num_poles - 1, dim below 1, ncoords outside 1 to dim, a
   natural-end ratio with a zero denominator; -1 free poles that no row
   reaches (singular); 33 scratch (more than 200 rows); codes of BSmansf0
   and BSbndhshold. Poles are partly written when a system fails. */
SPLINEMATH_API void BSnpftwcns2(int32_t n, const double* points, const double* params, const int32_t* spans,
                                int16_t order, int32_t num_poles, const double* knots, int32_t dim,
                                int32_t ncoords, int32_t type, double* matrix, double* rhs, double* poles,
                                int32_t* rc);

/* Poles of a periodic curve fitted to the points of one period: u =
   num_poles - order + 1 distinct poles, pole j equal to pole j - u; rows are
   points 1 to n - 1 for even orders and 0 to n - 2 for odd orders (the last
   point repeats the first). A dense least-squares system (BShousehld).
   n, points, params, spans, order, num_poles, knots, dim, ncoords: in;
   matrix: work, (n - 1) x u; rhs: work, (n - 1) x ncoords; solution: work,
   u x ncoords; poles: out, num_poles x dim (coordinates from ncoords on 0);
   rc: out. Codes: -2 no distinct pole, no row, a span outside order - 1 to
   num_poles - 1, dim below 1, ncoords outside 1 to dim; codes of BSmansf0
   and BShousehld. */
SPLINEMATH_API void BSperiodfit(int32_t n, const double* points, const double* params, const int32_t* spans,
                                int16_t order, int32_t num_poles, const double* knots, int32_t dim,
                                int32_t ncoords, double* matrix, double* rhs, double* solution, double* poles,
                                int32_t* rc);

/* BSperiodfit as a banded system: the columns that rows reach across the
   seam (at most order - 1) travel with the right-hand sides, the band is
   triangularised (BSbndhshdtr), the wrap poles are solved densely from the
   rows below the triangle (BShousehld) and the band by back substitution
   (BSbndhsback). Same arguments; matrix: (n - 1) x order; rhs: (n - 1) x
   (ncoords + order - 1). Codes: those of BSperiodfit; -2 also fewer than
   2 order - 1 distinct poles or fewer rows than distinct poles; 33 scratch
   (more than 100 rows, or a wrap block above 10000 doubles); codes of the
   band routines. */
SPLINEMATH_API void BSprftwbsol(int32_t n, const double* points, const double* params, const int32_t* spans,
                                int16_t order, int32_t num_poles, const double* knots, int32_t dim,
                                int32_t ncoords, double* matrix, double* rhs, double* solution, double* poles,
                                int32_t* rc);

/* ---- Fit driver and end tangents --------------------------------------- */

/* Poles (and, for rational data, weights) of the B-spline with the given
   knots that fits n points: copies the points when they already are the
   poles of an order-2 curve; puts every pole at the centroid of points that
   all lie within dist_sqtol of it; fits rational weights first as
   one-dimensional data (49 when one comes out below 0.001), then the
   weighted coordinates; periodic curves through BSprftwbsol (num_poles at
   least 3 order) or BSperiodfit; open curves with the end condition and
   codes (two points with a natural end: the chord or a cubic Bezier, raised
   for higher orders; orders of 5 and more take their end tangents from an
   auxiliary cubic or quadratic).
   n, points, weights (or null), params, spans, order, num_poles, knots,
   dim, ncoords, periodic, end_condition, start_code, end_code: in;
   start_vector, end_vector: in, dim doubles (read for codes -1 and 1);
   unused1, unused2: not read (pass 0); start_weight, end_weight: in, the
   weights of the poles next to the ends (code -1 with rational data);
   unused3, unused4: not read; matrix, rhs, solution: work arrays as
   BSftmatsz sizes them; poles: out, num_poles x dim; out_weights: out,
   num_poles (rational data only); rc: out.
   Codes: 2 order above 16; -2 an order below 2, n below 1, dim below 1,
   ncoords outside 1 to dim, an end condition other than 0 to 2 for an open
   curve, a code outside -1, 0, 1, 3 with end condition 2, end condition 2
   with fewer than 4 poles, with two points and more poles than that end
   condition can set, and the two-point cases (rational data, order other
   than num_poles, order below 4 without natural ends at both, order above
   4 with a code -1), a zero code 1 vector; 49 a fitted weight below 0.001;
   codes of the routines called. Poles are partly written on failure. */
SPLINEMATH_API void BSfitratpts(int32_t n, const double* points, const double* weights, const double* params,
                                const int32_t* spans, int16_t order, int32_t num_poles, const double* knots,
                                int32_t dim, int32_t ncoords, int16_t periodic, int32_t end_condition,
                                int32_t start_code, int32_t end_code, const double* start_vector,
                                const double* end_vector, int32_t unused1, int32_t unused2, double start_weight,
                                double end_weight, double unused3, double unused4, double* matrix, double* rhs,
                                double* solution, double* poles, double* out_weights, int32_t* rc);

/* The pole next to one end of a fit from an end tangent: code -1 copies
   vector; one-dimensional data (weights) extrapolates w0 + 1.1 (w1 - w0)/
   (order - 1) (mirrored at the end); otherwise the end point plus (start)
   or minus (end) 1.1 L/(order - 1) along the unit tangent, L the distance
   from the end point to the data position at the first (last) inner knot,
   the tangent the given vector (code 1) or estimated from three points
   (code 0, BStanffit; the chord for two points). For rational data the end
   point is divided by its weight and the pole multiplied by pole_weight.
   n, points (dim doubles each), weights (or null), params, order,
   num_poles, knots, dim, code, at_end (0 start, 1 end), pole_weight: in;
   vector: in, dim doubles; pole: out, dim doubles; rc: out.
   Codes: -2 a code other than -1, 0, 1, n below 2, dim below 1, a tangent
   shorter than zero_tol squared; codes of BStanffit. */
SPLINEMATH_API void BSfndtnpol2(int32_t n, const double* points, const double* weights, const double* params,
                                int16_t order, int32_t num_poles, const double* knots, int32_t dim, int32_t code,
                                int16_t at_end, double pole_weight, const double* vector, double* pole,
                                int32_t* rc);

/* Unit tangent at the first (at_end 0) or the third point of three points:
   the mean of the tangent of the circle through them (BScircprop) and the
   unit chord at that end; the unit chord alone for collinear or coincident
   points. The three points are read as one array (a close call: "three
   points" could be three pointers).
   at_end: in; points: in, 9 doubles; tangent: out, 3 doubles; rc: out,
   -6 a zero chord, codes of BScircprop other than -2. */
SPLINEMATH_API void BStanffit(int16_t at_end, const double* points, double* tangent, int32_t* rc);

/* ---- Least-squares curve fit ------------------------------------------- */

/* A new curve of the given order fitted to n points. Parameters, spans and
   the knot vector may be given (end conditions 0 and 1 need all three);
   what is missing comes from BSktsprsfft. mode 0 (and mode 2 with free
   knots) measures the fit (each point against the span of its parameter
   and, where needed, the neighbouring spans) and, with free knots, searches
   by bisection the span count whose largest deviation stays within tol;
   mode 1 fits once (order 2: the polyline through the points; with a knot
   vector, end condition 2 and codes -1 or 1 the h = (order - 1)/2 points
   next to such an end are left out when the pole count equals n); mode 2
   with a knot vector fits once. Coincident points give a point curve;
   points in a plane are fitted in the plane's frame (planar 1) unless a
   code 1 or -1 end direction leaves the plane by more than angle_tol (a
   code 1 vector is then normalised in place). An open result whose ends
   meet within dist_sqtol gets both end poles at their mean.
   Arguments in order: n; points (weighted for rational data); weights or
   null; params or null; spans or null; order; num_knots (read with knots);
   knots or null; periodic; end_condition; start_code; end_code;
   start_vector, end_vector (3 doubles, in/out as said); unused_ptr1,
   unused_ptr2 (not read); start_weight, end_weight (pole weights for code
   -1 with rational data); unused3, unused4 (not read); mode; tol; result:
   out, by address, a new curve (BSalloccv; the caller frees it with
   BSfreecv, also after a failure that left a record there; null first);
   mean_dev, max_dev: out, by address; worst: out, by address, the index of
   the point of the largest deviation; nearest: out, 3 doubles, the curve
   point nearest to it; rc: out. The four deviation outputs are 0 unless
   measured.
   Codes: 2 order above 16; 3 null points or outputs; -2 end condition 0
   or 1 without parameters, knots or spans, spans without both parameters
   and knots, order below 2, end condition 2 with order 3 and two points,
   end condition outside 0 to 2 for an open fit, mode outside 0 to 2, a code
   outside -1, 0, 1, 3 or a zero code 1 vector with end condition 2, points
   that cannot be left out, fewer than 3 points (open) or 4 points, or end
   points apart (periodic), a polyline knot count other than n + 2, fewer
   than 2 order knots; -1 no span count meets tol; 33 scratch; -13 the
   result; codes of the routines called. */
SPLINEMATH_API void BSfitratcv(int32_t n, const double* points, const double* weights, const double* params,
                               const int32_t* spans, int16_t order, int32_t num_knots, const double* knots,
                               int16_t periodic, int32_t end_condition, int32_t start_code, int32_t end_code,
                               double* start_vector, double* end_vector, const void* unused_ptr1,
                               const void* unused_ptr2, double start_weight, double end_weight, double unused3,
                               double unused4, int16_t mode, double tol, BScurve** result, double* mean_dev,
                               double* max_dev, int32_t* worst, double* nearest, int32_t* rc);

/* ---- Direct fitting ---------------------------------------------------- */

/* The non-rational curve of the interpolating span count through n points,
   with end condition 2 and the two codes (order 2: the chord-length
   polyline, periodic 0); periodic fits need the first and last points
   within dist_sqtol. Coincident points give a point curve. Planar points
   are fitted in their plane (planar 1, a code 1 vector normalised in
   place) unless a given end direction leaves it by more than angle_tol. An
   odd periodic order has its knots mapped to [0, 1].
   n, points, order, start_code, end_code, periodic: in; start_vector,
   end_vector: in/out, 3 doubles; curve: in/out, the caller's record with
   room for n + order - 1 poles and n + 2 order - 1 knots (weights set
   null); rc: out.
   Codes: 2 order above 16; 3 a null record, points or array; -2 order below
   2, order 2 with fewer than 2 points, an open fit with fewer than 3
   points, a periodic one with fewer than 4 or end points apart, a code
   outside -1, 0, 1, 3, a zero code 1 vector; 33 scratch; codes of the
   routines called (the record is partly written then). */
SPLINEMATH_API void BSdirfitcv(int32_t n, const double* points, int16_t order, int32_t start_code,
                               int32_t end_code, int16_t periodic, double* start_vector, double* end_vector,
                               BScurve* curve, int32_t* rc);

/* A new non-rational surface through rows of points (u along a row, v
   across the rows), by BSdirfitarr. u-periodic rows close (first and last
   point within dist_sqtol); the last row of a v-periodic set repeats the
   first. Rows of equal length share their parameters and knots; a
   u-periodic set of unequal rows is fitted row by row, clamped exactly and
   merged: its surface is closed in u but not periodic. Closed non-periodic
   directions are made exactly closed (BSsftstclsd, BSsfsetclsd).
   nrows: in; counts: in, nrows point counts; points: in, the rows one after
   another; u_order, v_order, u_periodic, v_periodic: in; result: out, by
   address, a new surface (null first; once allocated it stays there, also
   after a failure; the caller frees it with BSfreesf); rc: out.
   Codes: 2 an order above 16; 3 null arguments; -2 an order below 2, a row
   with too few points (u-periodic: 4, else 3, or 2 with u_order 2) or not
   closed, a v-periodic last row not repeating the first, too few rows
   (v-periodic: 4, else 3, or 2 with v_order 2); -13 the record; codes of
   BSdirfitarr. */
SPLINEMATH_API void BSdirfitsf(int32_t nrows, const int32_t* counts, const double* points, int16_t u_order,
                               int16_t v_order, int16_t u_periodic, int16_t v_periodic, BSsurface** result,
                               int32_t* rc);

/* The poles and knots of BSdirfitsf: every row fitted as a curve with codes
   0 (equal rows on one set of parameters and knots, unequal rows on their
   own and then merged by BSrefktspol), then every column of row poles
   fitted in v on parameters averaged over the columns. The inputs are not
   checked as BSdirfitsf checks them.
   nrows, counts, points, u_order, v_order: in; u_periodic, v_periodic:
   in/out, by address (0 for order 2; u 0 after unequal periodic rows);
   u_num_poles, v_num_poles: out, by address; u_knots, v_knots: out, by
   address, new arrays (BSdbgalloc); u_non_uniform, v_non_uniform: out, by
   address; poles: out, by address, a new array of v x u poles, u fastest;
   rc: out. After a failure the arrays handed out are the caller's.
   Codes: -2 nrows below 2 or a count below 2; -13 the poles or the v knots;
   33 scratch; codes of the routines called. */
SPLINEMATH_API void BSdirfitarr(int32_t nrows, const int32_t* counts, const double* points, int16_t u_order,
                                int16_t v_order, int16_t* u_periodic, int16_t* v_periodic, int32_t* u_num_poles,
                                int32_t* v_num_poles, double** u_knots, double** v_knots, int16_t* u_non_uniform,
                                int16_t* v_non_uniform, double** poles, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
