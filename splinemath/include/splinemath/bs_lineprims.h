/* Closed-form intersections of elementary figures: an unbounded line with a
   plane or a sphere, a line or segment with a circular arc, and two circles
   of one plane. Normals passed in are unit vectors. Nothing is iterated or
   allocated; results go into the caller's two-point arrays, which callers
   read only when rc is 0. Each routine sets *rc to 0 first and logs a
   non-zero code under its own name. */
#ifndef SPLINEMATH_BS_LINEPRIMS_H
#define SPLINEMATH_BS_LINEPRIMS_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Point where the unbounded line through p0 and p1 meets the plane (any
   parameter along the line, behind p0 included). rc: out, -6 p0 equal to p1,
   -12 the line parallel to the plane (|d . normal| not above angle_tol) and
   off it, 46 the line lying in the plane (within dist_tol); normal,
   plane_point, p0, p1: in; point: out, written only on success. */
SPLINEMATH_API void BSxlnpl(int32_t* rc, const double* normal, const double* plane_point, const double* p0,
                            const double* p1, double* point);

/* Points where the unbounded line through p0 and p1 meets a sphere: 1 (the
   foot of the centre) when the line's distance to the centre is within
   dist_tol of the radius, 2 (the one farther along p0 -> p1 first) when it
   is smaller, else 0 with rc 0. p0, p1, centre: in; radius: in, by value;
   n: out (16-bit; not written on failure); points: out (2 points); rc: out,
   -15 |p1 - p0|^2 below zero_tol. */
SPLINEMATH_API void BSxlnsph(const double* p0, const double* p1, const double* centre, double radius, int16_t* n,
                             double* points, int32_t* rc);

/* Points where a line (unbounded non-zero) or the segment p0 p1 meets the
   arc about centre from start to end, counter-clockwise about the unit
   normal (start within dist_tol of end: the whole circle); with
   vectors_given non-zero, sdir and edir are the unit vectors from the centre
   to start and end (otherwise not read, may be null). Points off the arc's
   plane by more than dist_tol are not on it. p0, p1: in; unbounded: in;
   centre, start, end, normal: in; radius: in, by value; vectors_given: in;
   sdir, edir: in; n: out (32-bit); points: out (2 points); rc: out, 8 p0 and
   p1 closer than dist_tol, -6 start or end at the centre or a direction that
   cannot be normalised, codes of BSxlnsph, BSptonarc and BSprptonln; logged
   as "xlnarc", then "BSxlnarc". */
SPLINEMATH_API void BSxlnarc(const double* p0, const double* p1, int16_t unbounded, const double* centre,
                             const double* start, const double* end, const double* normal, double radius,
                             int16_t vectors_given, const double* sdir, const double* edir, int32_t* n,
                             double* points, int32_t* rc);

/* Points where two circles of one plane meet (not tested that they are
   coplanar): one at an outer or inner tangency, two at a crossing, else 0
   with rc 0; every point is the mean of its estimates from both circles.
   Centres closer than dist_tol give 46 for coincident circles and count 0
   otherwise. c1: in; r1: in, by value; n1: in; c2: in; r2: in, by value; n2:
   in; n: out (16-bit); points: out (2 points); rc: out, 46 coincident
   circles, -6 the centres' line along the normals. */
SPLINEMATH_API void BSxarcarc(const double* c1, double r1, const double* n1, const double* c2, double r2,
                              const double* n2, int16_t* n, double* points, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
