/* Intersection of two straight segments within the distance tolerance:
   nothing, one crossing or touching point, or the two ends of the common
   piece of parallel segments that lie on each other. Positions come back as
   fractions along each segment, 0 at its first end and 1 at its second.

   Segment a is a[0..2] (first end) and a[3..5] (second end); b likewise (in
   the plane: two doubles a point). Outputs: *n (0, 1 or 2), points (room for
   two), fractions on a and on b (room for two each); entry i of the three
   belong together, and with n = 2 they ascend along a. With n = 0 the
   outputs hold intermediate values. Coincidence is |p - q|^2 < dist_sqtol.
   A segment shorter than 2.220446049250313e-15 is a point: n = 1 when it
   lies within dist_tol of the other segment (the midpoint of the point and
   its foot, fraction 0 on the degenerate segment), else 0. Each routine sets
   *rc and *n to 0 first and logs a failure under its own name. */
#ifndef SPLINEMATH_BS_SEGMENTS_H
#define SPLINEMATH_BS_SEGMENTS_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* Segments in space: the closest points of the two lines (least squares by
   Householder reflections) clamped to the segments, or for parallel
   segments (|c^2 - 1| < 2.220446049250313e-15, c the cosine of their
   directions, or a vanishing last pivot) the end points projected on the
   other segment. a, b: in (6 doubles); n: out; points: out (6 doubles);
   frac_a, frac_b: out (2 doubles); rc: out, -1 from the solve (a vanishing
   column, only for degenerate input). */
SPLINEMATH_API void BSxlnln(const double* a, const double* b, int32_t* n, double* points, double* frac_a,
                            double* frac_b, int32_t* rc);

/* BSxlnln with an option (16-bit, by value): 0 behaves exactly as BSxlnln;
   non-zero tries the crossing solution also for segments that the parallel
   test would call parallel. */
SPLINEMATH_API void BSxlnlnopt(const double* a, const double* b, int16_t option, int32_t* n, double* points,
                               double* frac_a, double* frac_b, int32_t* rc);

/* BSxlnln in the plane: points of two doubles in and out; segments are
   parallel when the cross product of their unit directions is below
   2.220446049250313e-15 in magnitude; the crossing by Cramer's rule. */
SPLINEMATH_API void BSxlnln2d(const double* a, const double* b, int32_t* n, double* points, double* frac_a,
                              double* frac_b, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
