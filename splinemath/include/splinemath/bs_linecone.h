/* Unbounded lines against circular cones and tori.

   Conventions of this header: points and vectors are three doubles; rc:
   out, set to 0 on entry, a non-zero code logged under the routine's name
   after the callee's own entry. */
#ifndef SPLINEMATH_BS_LINECONE_H
#define SPLINEMATH_BS_LINECONE_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* The line through p0 along the unit dir against a cone: base centre P0,
   top centre P1 (the axis A = unit(P1 - P0)), apex P4, base and top radii
   r0, r1 and half-angle alpha (radians), unit start and end directions X, Y
   perpendicular to the axis (with points_mode non-zero: points on the end
   circles instead), the sweep of a partial cone counter-clockwise about A
   from X, the apex flag (0 the bounded cone does not hold its apex, 1 the
   apex is the top end, 2 the base end), bounded and partial flags (all
   scalars by value). Hits within dist_tol of an end circle or edge
   generator are moved onto it; a hit on the axis of a bounded cone is the
   apex, kept when the cone holds it. count: out, by address (0 to 2, set to
   0 once the set-up succeeded); points: out, room for 2.
   rc: -12 no hit (also when every hit was filtered away), 46 the line lies
   along a generator (count 2, the generator's end points), 4 the secant
   steps for a line parallel to a generator did not converge in 20, -2 equal
   radii within dist_tol (no apex), -6 P0 = P1, codes of BSlldist, BSrpoly,
   BSprptonln. Logged as "BSxlncone". */
SPLINEMATH_API void BSxlncone(const double* P0, const double* P1, const double* P4, const double* X,
                              const double* Y, int16_t points_mode, double r0, double r1, double alpha,
                              double sweep, int16_t apex, int16_t bounded, int16_t partial, const double* p0,
                              const double* dir, int32_t* count, double* points, int32_t* rc);

/* The line through p0 and p1 against a torus: centre P0, unit axis N, major
   radius R (by value), unit X from the centre towards the reference profile
   circle, that circle's centre P1 = P0 + R X, unit Y normal to its plane,
   minor radius rho (by value), unit V3 from P1 to the start of the profile
   arc; partial (by value) with V4 (in/out: overwritten with V3 when partial
   is 0), the sweep about the axis from X and the sweep of the profile arc
   from V3 about Y (radians, by value; a sweep within 1e-10 of 2 pi is not
   tested). Only lines perpendicular or parallel to the axis (within
   angle_tol) are handled, by cutting the torus's circles; a spindle torus
   (rho > R) is met by its axis at P0 +- sqrt(rho^2 - R^2) N, and by a
   parallel line nearer the axis than rho - R on both profile circles. A line
   perpendicular to the axis through it takes its own direction as the
   radial one. count: out, by address, 0 to 4; points: out, room for 4.
   rc: 8 p0 and p1 closer than dist_tol, -6 p0 = p1, 48 a line oblique to the
   axis (or the line along the axis of a torus with |R - rho| equal to
   dist_tol), codes of BSlldist, BSxlnarc, BSangqdofpt. Missing the torus
   is count 0 with rc 0. Logged as "BSxlntorus". */
SPLINEMATH_API void BSxlntorus(const double* p0, const double* p1, const double* P0, const double* N, double R,
                               const double* X, const double* P1, const double* Y, double rho, const double* V3,
                               int16_t partial, double* V4, double sweep_axis, double sweep_profile,
                               int32_t* count, double* points, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
