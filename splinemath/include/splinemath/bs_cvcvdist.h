/* Distances between curves: the closest pair near start parameters, the
   closest pair of samples over two ranges, the neighbours of a parameter
   list entry, the common normal of two curves and the deviation of a curve
   from a coarser one that approximates it.

   Points are three doubles; poles compared or used as points are divided
   by their weights. Every routine sets *rc to 0 first and logs a non-zero
   code with BSdbgrc under its own name; it stops at the first failing call
   (outputs already written stay) and releases its scratch memory on every
   path. Doubles, counts, indices and flags typed as plain values are passed
   by value. */
#ifndef SPLINEMATH_BS_CVCVDIST_H
#define SPLINEMATH_BS_CVCVDIST_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Closest points of two curves near the start pair (u1, u2): at most nine
   passes of three to five samples around the current pair on each curve,
   the steps starting at 1000 tol1 and 1000 tol2 and shrinking by 0.8; the
   start pair stands when the first pass finds nothing closer.
   first, second: in; u1, u2: in, the start parameters; tol1, tol2: in,
   parameter tolerances; u1_out, u2_out: out; point1, point2: out;
   distance: out; rc: out, -2 a start parameter outside its curve's range,
   codes of the routines called. */
SPLINEMATH_API void BSmdstbzbz(BScurve* first, BScurve* second, double u1, double u2, double tol1, double tol2,
                               double* u1_out, double* u2_out, double* point1, double* point2, double* distance,
                               int32_t* rc);

/* Closest pair of 11 samples on each curve over the ranges range1 (a1, b1)
   and range2 (a2, b2), narrowed round the best pair for at most 16 passes
   until the pair moves by less than tol1 and tol2 or comes within
   dist_tol. A range of a phy_closed curve whose start lies after its end
   runs across the seam. range1, range2: in, 2 doubles each, read only;
   tol1, tol2: in; u1, u2: out (the pair of the previous pass when the last
   one did not move it); point1, point2: out (the last best samples);
   distance: out; rc: out, 33 scratch exhausted, codes of BScvarreval. */
SPLINEMATH_API void BSmdstccgtc(BScurve* first, BScurve* second, const double* range1, const double* range2,
                                double tol1, double tol2, double* u1, double* u2, double* point1,
                                double* point2, double* distance, int32_t* rc);

/* The neighbours of entry k of a list of n parameters, u the parameter at
   that entry: (list[k - 1], list[k + 1]) inside the list; at its end the
   upper one is list[1] (closed) or u, at its start the lower one list[n - 2]
   (closed) or u. A neighbour index outside the list gives u. u, n: in; list:
   in; k: in; tol: in; closed: in; out: out, 2 doubles; rc: out, always 0. */
SPLINEMATH_API void BSfndneighb(double u, int32_t n, const double* list, int32_t k, double tol,
                                BSboolean closed, double* out, int32_t* rc);

/* Common normal of two curves (the chord perpendicular to both tangents)
   by a Newton solve (BSqnwt2) from the closest points of point1 on the first
   curve and point2 on the second, as a line from the first curve to the
   second. rc: out, -12 a point with no closest point, -1 no convergence
   within 25 iterations, -6 a zero tangent, codes of the routines called;
   first, second: in; point1, point2: in; line: out, room for 2 poles and 4
   knots; u1, u2: out. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSlnn2cvs(int32_t* rc, BScurve* first, BScurve* second, const double* point1,
                                   const double* point2, BScurve* line, double* u1, double* u2);

/* Deviation of curve B from curve A of the same order whose knots refine
   B's: measured at A's poles where A and B written on A's knots differ by
   more than 1e-11 (one pole per chunk of about a twelfth of the poles, and
   the pole before a corner) and at A's cusps. largest: out, the largest
   distance; rms: out, the root-mean-square of the measured distances;
   u_a, point_a, u_b, point_b: out, where the largest was measured (0 and
   the first poles when nothing was measured); rc: out, -2 curves of
   different orders or with fewer poles than their order (outputs not
   written), 2 an order outside 2 to 16, 33 scratch exhausted, codes of the
   routines called. a, b: in. */
SPLINEMATH_API void BSnrm_2_cvs(BScurve* a, BScurve* b, double* largest, double* rms, double* u_a,
                                double* point_a, double* u_b, double* point_b, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
