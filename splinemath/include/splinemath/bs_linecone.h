/* Unbounded lines against tori (and, with them, the other revolved
   primitives that are cut through their circles).

   Conventions of this header: points and vectors are three doubles; rc:
   out, set to 0 on entry, a non-zero code logged under the routine's name
   after the callee's own entry. */
#ifndef SPLINEMATH_BS_LINECONE_H
#define SPLINEMATH_BS_LINECONE_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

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
