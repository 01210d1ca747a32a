/* Surfaces swept from curves: the ruled surface between two curves, the
   surface of projection of a curve moved along a vector, and the surface of
   revolution of a curve turned about an axis.

   In every result the u direction follows the input curve (its order, pole
   count, knots and non_uniform flag) and the v direction is the sweep; pole
   (i, j) is at i + u_num_poles j, stored multiplied by its weight when the
   surface is rational. The result is the caller's record (BSallocsf) with
   arrays of this room, n the curve's pole count:
     BSruled_sf1  2 n poles, 2 n weights when either curve is rational, the
                  first curve's knot count of u knots, 4 v knots;
     BSsf_proj    2 n poles, 2 n weights when the curve is rational, the
                  curve's knot count of u knots, 4 v knots;
     BSsf_rev     7 n poles and weights at most (3, 5 or 7 rows, weights
                  always), the curve's knot count of u knots, 10 v knots.
   No routine writes past that room. The result's planar flag comes from
   BStst_plan on its poles. A non-rational result leaves its weights pointer
   as the caller set it. A failed call may leave the surface partly written;
   the caller releases it as usual.

   Every routine sets *rc to 0 first, logs a non-zero code with BSdbgrc
   under its own name and returns TRUE on success, FALSE on failure. Points
   are three doubles. */
#ifndef SPLINEMATH_BS_SWEEP_H
#define SPLINEMATH_BS_SWEEP_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Ruled surface from first (row 0) to second (row 1): v order 2, v knots
   0 0 1 1; rational when either curve is (a non-rational curve's row gets
   weights 1.0); u_periodic and u_phy_closed only when both curves have
   them; v_periodic, v_non_uniform and v_phy_closed 0; pos_orient and on_off
   1; no boundaries. The curves must share order, pole count and knots
   (within the first curve's knot tolerance, BScvkttol2).
   rc: out; first, second: in; result: out (room above).
   Codes: -2 different orders, pole counts or knots (nothing written), or a
   curve record that is not one (order outside 2 to 16, fewer poles than
   the order, a knot count other than order + num_poles); 3 a null record
   or array. A failing planarity test leaves planar 0 and the call a
   success. */
SPLINEMATH_API BSboolean BSruled_sf1(int32_t* rc, BScurve* first, BScurve* second, BSsurface* result);

/* Surface of projection: the curve (row 0) and the curve moved by d = q - p
   (row 1; a rational pole of weight w moves by w d); v order 2, v knots
   0 0 1 1; rational, u_periodic and u_phy_closed from the curve; v flags 0;
   pos_orient and on_off 1; no boundaries.
   rc: out; curve: in; p, q: in; result: out (room above).
   Codes: -2 |q - p| not above dist_tol, or an order-2 curve with a leg
   parallel to d (|d x leg| < parallel_tol |d| |leg| on the Cartesian
   poles; legs of zero length are skipped), or a curve record that is not
   one (as for BSruled_sf1); 3 a null record or array. A failing
   planarity test leaves planar 0 and the call a success. */
SPLINEMATH_API BSboolean BSsf_proj(int32_t* rc, BScurve* curve, const double* p, const double* q,
                                   BSsurface* result);

/* Surface of revolution of the curve about the axis from p0 to p1, turning
   counter-clockwise seen from the tip of p1 - p0: whole when *full is
   non-zero or *sweep lies within 0.001 of 360 (then *start is not read),
   else from *start to *start + *sweep degrees (not reduced; a negative
   sweep runs the other way round to the same end). Each pole off the axis
   (farther than dist_tol) gives a column: its full circle (BSprepcircp) or
   its arc (BSprepcarc, end points turned exactly at 0, 90, 180, 270 and 360
   degrees within 0.001), every column with the segment count of the sweep
   (up to 120 degrees 1, up to 240 2, else 3: 3, 5 or 7 rows); a pole on the
   axis gives its centre in every row with the arcs' weights. u from the
   curve after its end knots were clamped; v order 3, v_non_uniform 1,
   v_periodic 0, v_phy_closed 1 only for a whole revolution; rational 1; no
   boundaries; pos_orient and on_off untouched.
   The curve is changed: its ends are clamped in place (BScnvtomkt), which
   clears periodic and sets a non-rational record's weights pointer to
   null; it stays so when the call fails later.
   rc: out; p0, p1: in; curve: in/out; full: in, by address; start, sweep:
   in, by address, degrees; result: out (room above).
   Codes: -2 p0 and p1 closer than dist_tol, every pole on the axis, a
   curve record that is not one (as for BSruled_sf1), or the codes of
   BSprepcarc (-2 a sweep that ends where it starts); 3 a null
   argument or array; 33 scratch memory; 35 arcs of different pole counts
   (not reached: the count is fixed once for all arcs); codes of
   BScnvtomkt, BSproj0, BSprepcircp, BSprepcarc and BStst_plan (which also
   leaves the knots unwritten). */
SPLINEMATH_API BSboolean BSsf_rev(int32_t* rc, const double* p0, const double* p1, BScurve* curve,
                                  const int16_t* full, const double* start, const double* sweep,
                                  BSsurface* result);

SPLINEMATH_END_DECLS

#endif
