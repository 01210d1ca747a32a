/* Intersections with planes: a curve with a plane (crossing and touching
   points and the stretches lying in the plane) and two planes (their line).
   A plane is a point and a normal. */
#ifndef SPLINEMATH_BS_PLANEINT_H
#define SPLINEMATH_BS_PLANEINT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Where a curve meets the plane through B with normal N: *n_int hits
   (point and parameter, ascending) and *n_over stretches lying in the plane
   (over_start[i] .. over_end[i], ascending). A closed curve crossing at its
   seam gives one hit; an end on the plane its exact range parameter; a
   curve in the plane one stretch and no end hits. The ends are evaluated,
   so unclamped knot vectors are handled. fine_tol is the curve's knot
   tolerance during the call and has its entry value again on every path.
   Room: with S = num_poles - order + 1 spans, S * order + 2 entries suffice
   for the hits (points[][3], params) and for the overlaps (over_start,
   over_end); no more is ever written.
   rc: out; curve: in (a non-rational record's weights are set to null); B:
   in; N: in/out, normalised in place; n_int, points, params, n_over,
   over_start, over_end: out. Returns TRUE on success, FALSE with rc -6 a
   zero normal, 3 a null record, 2 an order outside 1 to 16, -2 too few
   poles, 33 scratch memory, codes of BScvkttol2, BSbzeroes and BScveval. */
SPLINEMATH_API BSboolean BSpl_cv_int(int32_t* rc, BScurve* curve, const double* B, double* N, int32_t* n_int,
                                     double* points, double* params, int32_t* n_over, double* over_start,
                                     double* over_end);

/* Line of two planes (unit normals): kind 5 with a point of the line (the
   coordinate of the direction's largest component set to 1) and its unit
   direction N1 x N2; kind 3 for parallel planes (|N1 x N2| below
   parallel_tol), 4 when they coincide within dist_tol (line outputs not
   meaningful then). P1, N1, P2, N2: in; kind: out; line_point, line_dir:
   out; rc: out, codes of the vector routines. */
SPLINEMATH_API void BSpl_pl(const double* P1, const double* N1, const double* P2, const double* N2, int32_t* kind,
                            double* line_point, double* line_dir, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
