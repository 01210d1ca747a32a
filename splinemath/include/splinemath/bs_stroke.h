/* Chord-height stroking of curves: a polyline of increasing parameters and
   their curve points whose chords stay within chrdht_tol of the curve.

   Every routine sets *rc to 0 first and logs a non-zero code under its own
   name. Code 55 is a warning: the results are complete, but for at least one
   interval halving reached the knot tolerance before the chord height was
   met. Tolerances read: chrdht_tol, angle_tol, dist_sqtol and the curve's
   knot tolerance (BScvkttol2). */
#ifndef SPLINEMATH_BS_STROKE_H
#define SPLINEMATH_BS_STROKE_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* BSchtptstco with density 0, mode 1, no range and no added ends.
   curve: in; n: out; points, params: out, arrays from BSdbgalloc that the
   caller releases with BSdbgfree (null and n 0 after a failure other than
   55); rc: out, the codes of BSchtptstco. */
SPLINEMATH_API void BSchtptstcv(BScurve* curve, int32_t* n, double** points, double** params, int32_t* rc);

/* Stroke the curve: the node parameters of BScvndpchrg, the counts of
   BSspnnumins spread evenly inside each node interval, doubled points
   dropped (the last point kept), and for order 3 and above every chord
   whose midpoint misses the curve by more than chrdht_tol halved until it
   does or its halves are shorter than the knot tolerance (code 55).
   Parameters increase strictly; the first and last are the ends of the
   curve or of the range.
   curve: in; density, mode, range_given, range, add_ends, end_fraction: as
   BScvndpchrg; n: out; points (3 doubles each), params: out, from
   BSdbgalloc, the caller's to release with BSdbgfree; on a failure other
   than 55 both are null and n is 0. rc: out, 33 scratch, -13 result
   memory, 55 the warning, codes of BScvndpchrg, BSspnnumins, BScvarrev0,
   BScveval. */
SPLINEMATH_API void BSchtptstco(BScurve* curve, int32_t density, int16_t mode, int16_t range_given,
                                const double* range, int16_t add_ends, double end_fraction, int32_t* n,
                                double** points, double** params, int32_t* rc);

/* Node parameters for stroking: the node values with density extra values
   between neighbours (BSnodvalrg), with range_given only those strictly
   inside range (clamped to the curve) and the two range ends. Mode 0 keeps
   them all; any other mode thins them greedily where the chord to a later
   node stays within chrdht_tol at the parameter midpoint, never across a
   break: mode 1 breaks at interior knots of multiplicity order - 1 (every
   interior knot of an order-2 curve), other modes at the cusps (none for
   order 2). Mode 1 with density 0, and mode 0 on an order-2 curve, keep
   every node (no thinning) unless ends are added. add_ends inserts a value
   at the fraction end_fraction of the first interval and of the last one
   (for a phy_closed curve the final node is then left out). With points
   wanted, doubled points are dropped from both arrays.
   curve: in; density: in, by value (>= 0); mode, range_given, add_ends: in,
   by value; range: in, 2 doubles (read with range_given); end_fraction: in,
   by value, strictly between 0 and 1 with add_ends; n: out; params: out,
   the caller's array of (num_poles - 1)(density + 1) + 3 doubles (+ 2 with
   added ends); points: out, 3 doubles per params entry, or null.
   rc: out, -2 a bad end fraction or density, a range not longer than twice
   the knot tolerance inside the curve, 33 scratch, codes of BScvkttol2,
   BSnodvalrg, BSfindmkts, the cusp search and the evaluators. */
SPLINEMATH_API void BScvndpchrg(BScurve* curve, int32_t density, int16_t mode, int16_t range_given,
                                const double* range, int16_t add_ends, double end_fraction, int32_t* n,
                                double* params, double* points, int32_t* rc);

/* Number of points to insert into each interval of n ascending parameters
   so that chords stay within chrdht_tol: with the end tangents making the
   smaller cosine c with the chord (|c| above 1 - angle_tol or below
   angle_tol: 0) and R the radius of the arc meeting the chord at that angle
   (R below chrdht_tol: 0), int(1.1 (theta / acos(1 - chrdht_tol / R) + 1)),
   doubled when a tangent turns back against the chord. An entry of -1 on
   entry marks an interval to skip (left unchanged).
   curve: in; n: in, by value; params: in (n); counts: in/out (n - 1);
   max: out, the largest count written (0 when none); rc: out, codes of
   BScvarreval (counts written before stay). */
SPLINEMATH_API void BSspnnumins(BScurve* curve, int32_t n, const double* params, int32_t* counts, int32_t* max,
                                int32_t* rc);

/* Indices, ascending, of doubled points to drop from n consecutive points
   (divided by their weights when weights is not null): a point within
   dist_sqtol (squared) of the last kept point is listed; when the last
   point is such a double, the last kept point is listed in its place, so
   the last point always survives. At most n - 1 indices (n - 2 unless all
   points coincide).
   n: in, by value (>= 2); points: in; weights: in or null; count: out;
   indices: out; rc: out, -2 for n < 2. */
SPLINEMATH_API void BSdblptind(int32_t n, const double* points, const double* weights, int32_t* count,
                               int32_t* indices, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
