/* Order-2 curves (polylines) through points and the projection of a curve
   onto a plane along a direction.

   Result records are the caller's, with arrays allocated large enough: for
   n points n poles and n + 2 knots; for a projection arrays as large as the
   input curve's. Every routine sets *rc to 0 first and logs a non-zero code
   under its own name. */
#ifndef SPLINEMATH_BS_POLYLINES_H
#define SPLINEMATH_BS_POLYLINES_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Polyline through n points whose knots the caller writes. n = 2: the line
   of BSlngen, knots 0 0 1 1, and normal = the unit direction p1 - p0. n > 2:
   order 2, num_poles n, periodic 0, non_uniform 1, not rational, weights
   null, no boundaries, num_knots 0 (the knots array is not touched); the
   points become the poles (points may be the curve's own poles array);
   planar 1 when the points span exactly a plane; when the first and last
   point are closer than dist_tol, both end poles become their mean and
   phy_closed is 1 (else 0).
   n: in, by value; points: in (3n doubles); curve: in/out; normal: out (3
   doubles), the direction or normal of the point classification
   (BSptlnplan); rc: out, -2 for n < 2 or points that all coincide, -6 for
   two coincident points, codes of BSlngen and BSptlnplan. */
SPLINEMATH_API void BSlinintnkt(int32_t n, const double* points, BScurve* curve, double* normal, int32_t* rc);

/* Polyline through *n points with chord-length knots mapped onto [0, 1]:
   BSlinintnkt, num_knots = n + 2, knots 0 0, each further knot adds the
   chord from the previous pole, the last knot repeated. A chord shorter than
   dist_tol counts as half the next chord (the last chord as half the chord
   before it); when that chord is short as well the points are refused.
   rc: out, -2 for fewer than 2 points, all points coincident or two short
   chords in a row, codes of BSlinintnkt and BSnorkts; n: in, by address;
   points: in; curve: in/out (room for n poles and n + 2 knots); normal: out
   as BSlinintnkt. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSlininter(int32_t* rc, const int32_t* n, const double* points, BScurve* curve,
                                    double* normal);

/* Curve moved along direction onto the plane through plane_point with
   normal plane_normal: every pole P (unweighted first when rational) becomes
   P + ((N . (plane_point - P)) / (D . N)) D with N, D the unit normal and
   direction; order, counts, flags, knots and weights are copied, no
   boundaries, and the result's planar flag is set by BStst_plan. The input
   is checked before out is written, so a refused call leaves out as it was.
   rc: out, -6 a zero normal or direction, 13 a direction within angle_tol of
   the plane (|D . N| < angle_tol), 33 scratch exhausted, codes of
   BStst_plan; curve: in; plane_point: in; plane_normal: in/out, normalised
   in place (the caller's array changes); direction: in; out: out (may be
   curve; arrays as large as curve's). Returns TRUE on success. */
SPLINEMATH_API BSboolean BSprj_cv_pl(int32_t* rc, const BScurve* curve, const double* plane_point,
                                     double* plane_normal, const double* direction, BScurve* out);

SPLINEMATH_END_DECLS

#endif
