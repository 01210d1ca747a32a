/* Lines against circular cylinders, infinite or bounded by the base and top
   planes, whole or cut to the angular sector [0, sweep] about the axis
   counter-clockwise from the reference direction.

   Conventions of this header:
   - The cylinder: base centre P0, unit axis N, radius r (by value), unit
     reference direction X perpendicular to N, bounded flag with the top
     centre P1 (read only when bounded), partial flag with the sweep in
     radians (by value). The line: a point p0 and a unit direction dir; with
     the segment flag set only hits between p0 and the second point p1 count.
   - Hits within dist_tol of the seam generator (angle 0), or of the far edge
     generator of a partial cylinder, are moved exactly onto it.
   - Points: an array of 2 points that the caller provides.
   - rc: out, set to 0 on entry; missing the cylinder is no failure. Codes
     of the called routines pass up (-15 from BSproj0, -6 from BSnorvec,
     those of BSlldist, BSrpoly, BSroto, BSangqdofpt), each logged under the
     routine's own name. */
#ifndef SPLINEMATH_BS_LINECYL_H
#define SPLINEMATH_BS_LINECYL_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* The unbounded line (p0, dir) against the cylinder. kind: out, by address:
   0 no intersection, 1 one point (tangent), 2 two points, 3 the line lies on
   the cylinder. For kind 3 on a bounded cylinder the points are where the
   line meets the base and top circles; on an unbounded one they are p0 and
   dir (the line itself). A line on the cylinder's surface but outside the
   sweep of a partial cylinder (beyond dist_tol of its edge generators) is
   kind 0. count: out, by address, not written for kind 0 with a line
   parallel to the axis. */
SPLINEMATH_API void BSxcylln(const double* P0, const double* N, double r, const double* X, int16_t bounded,
                             const double* P1, int16_t partial, double sweep, const double* p0, const double* dir,
                             int16_t* kind, int32_t* count, double* points, int32_t* rc);

/* The line (or, with segment set, the segment p0-p1) against the cylinder,
   with the distance tolerance dist_tol; the line must not be parallel to the
   axis (rc -2 from BSxbdcyllnt). count: out, by address, 0 to 2. */
SPLINEMATH_API void BSxbdcylln(const double* P0, const double* N, double r, const double* X, int16_t bounded,
                               const double* P1, int16_t partial, double sweep, const double* p0,
                               const double* dir, int16_t segment, const double* p1, int32_t* count,
                               double* points, int32_t* rc);

/* As BSxbdcylln with tol (by value) deciding when the line touches the
   cylinder (one tangent point); the other tests use dist_tol. A line
   parallel to the axis gives rc -2. */
SPLINEMATH_API void BSxbdcyllnt(double tol, const double* P0, const double* N, double r, const double* X,
                                int16_t bounded, const double* P1, int16_t partial, double sweep,
                                const double* p0, const double* dir, int16_t segment, const double* p1,
                                int32_t* count, double* points, int32_t* rc);

/* The two-point case: the roots of c2 t^2 + 2 (V . Dp) t + |V|^2 - r^2 -
   (V . N)^2 = 0 along the line from its closest point to the axis, V the
   vector between the closest points (written to scratch, 3 doubles), then
   the bounded, segment and sweep filters. c2 = 1 - (dir . N)^2 and
   Dp = dir - (dir . N) N: in, by value and array. */
SPLINEMATH_API void BSxbdcyllnh(const double* P0, const double* N, double r, const double* X, int16_t bounded,
                                const double* P1, int16_t partial, double sweep, const double* p0,
                                const double* dir, int16_t segment, const double* p1, double* scratch, double c2,
                                const double* Dp, int32_t* count, double* points, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
