/* Minimum distance between two curves: the closest pair of points, or every
   meeting point when the curves meet, and the closest pair of two polylines
   in one plane.

   Points are three doubles; poles used as points are divided by their
   weights. Every routine sets *rc to 0 first and logs a non-zero code with
   BSdbgrc under its own name. A non-rational curve's weights pointer is set
   to null in the caller's record; the records are otherwise read only. */
#ifndef SPLINEMATH_BS_CVCVMIN_H
#define SPLINEMATH_BS_CVCVMIN_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Closest points of two curves. Curves that meet (BScvcvint) give every
   intersection point and then both ends of every overlap, in that order,
   each at distance 0 with its point as both the curve-1 and the curve-2
   point. Otherwise one entry: point curves by their average pole, two
   straight segments in closed form, polylines in one plane vertex against
   curve, the rest by sampling (a sample pair closer than dist_tol is the
   answer), a Newton step for the common normal, local re-sampling and
   checks at cusps and open ends, after which every pair of Bezier pieces
   whose hulls come closer than the pair found is searched (split until
   nearly straight, then Newton steps within the pieces), so that the pair
   reported is the closest one, not a local one. Curves in two parallel
   planes are worked on as their projections into one plane and the result
   is evaluated on the given curves (then only the first meeting point is
   reported, at the distance of the planes).
   curve1, curve2: in; count: out, entries reported; par1, par2: out,
   parameters on curve 1 and curve 2; pts1, pts2: out, points on curve 1
   and curve 2 (3 doubles each); the four arrays are allocated with
   BSdbgalloc on every successful call (count entries, at least one) and
   the caller frees them with BSdbgfree; distance: out, the minimum
   distance; rc: out, 3 a null record or array, 2 an order outside 2 to 16,
   -2 fewer poles than the order, -13 a result array (-13 and every other
   failure leave count 0 and the four pointers null: the routine frees what
   it allocated), 33 scratch exhausted, -1 no closest point of a point
   curve, codes of the routines called. */
SPLINEMATH_API void BSmdistcvcv(BScurve* curve1, BScurve* curve2, int32_t* count, double** par1,
                                double** par2, double** pts1, double** pts2, double* distance, int32_t* rc);

/* Closest pair of two polylines (order-2 curves) in one plane: every vertex
   of each against the other curve (BSmdstptscv); the first vertex of curve
   1 stands unless a later vertex of curve 1, then a vertex of curve 2, is
   strictly closer. Vertex i has the parameter knots[i + 1].
   curve1, curve2: in; par1, par2: out, by address; pt1, pt2: out (points on
   curve 1 and curve 2); distance: out, by address; rc: out, -2 a curve not
   of order 2 or with fewer than 2 poles, 33 scratch exhausted (above 100
   vertices), codes of BSmdstptscv. */
SPLINEMATH_API void BSmdcvcvpl(BScurve* curve1, BScurve* curve2, double* par1, double* par2, double* pt1,
                               double* pt2, double* distance, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
