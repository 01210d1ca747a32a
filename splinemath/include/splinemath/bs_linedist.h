/* Line, segment, plane and box distances: the foot of a point on a line,
   point to plane and to segment, closest points of two segments and of two
   lines, the relation and intersection of two lines, the overlap of
   collinear segments, boxes and the line that crosses a box along a
   projection direction.

   Points, directions and normals are three doubles; segment parameters run
   from 0 at the first end point to 1 at the second; a box is a min and a
   max point. Every routine sets *rc to 0 first (BSproj1 at its end) and
   logs a non-zero code with BSdbgrc under its own name. Arguments written
   as pointers to scalars are passed by address. */
#ifndef SPLINEMATH_BS_LINEDIST_H
#define SPLINEMATH_BS_LINEDIST_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* foot = line_point + t unit_direction with t = (point - line_point) .
   unit_direction (the direction is used as given, not normalised).
   rc: out, always 0; line_point, unit_direction, point: in; foot: out.
   Returns TRUE. */
SPLINEMATH_API BSboolean BSproj1(int32_t* rc, const double* line_point, const double* unit_direction,
                                 const double* point, double* foot);

/* *distance = |unit_normal . (point - plane_point)| (the normal as given).
   rc: out, always 0. Returns TRUE. */
SPLINEMATH_API BSboolean BSdistptpl(int32_t* rc, const double* point, const double* plane_point,
                                    const double* unit_normal, double* distance);

/* Closest point of the segment s0-s1 to point: the foot, its parameter and
   the distance. Feet within fine_tol of an end (beyond it included) are that
   end, parameter 0 or 1. point, s0, s1: in; foot: out; parameter, distance:
   out; rc: out, always 0. */
SPLINEMATH_API void BSdptseg2(const double* point, const double* s0, const double* s1, double* foot,
                              double* parameter, double* distance, int32_t* rc);

/* Closest points of the segments a0-a1 and b0-b1: an interior pair, the
   middle of the overlap of parallel overlapping segments, or the best end
   point against the other segment (a0, a1, b0, b1 in that order; ties keep
   the earlier). a0, a1, b0, b1: in; distance: out; point_a, point_b: out;
   parameter_a, parameter_b: out; rc: out, codes of BSnorvec. */
SPLINEMATH_API void BSdlsegs2(const double* a0, const double* a1, const double* b0, const double* b1,
                              double* distance, double* point_a, double* point_b, double* parameter_a,
                              double* parameter_b, int32_t* rc);

/* Relation of the lines a0-a1 and b0-b1: 0 a degenerate segment (rc -6),
   2 not in one plane, 3 parallel and distinct, 4 coincident, 5 intersecting
   (directions within dist_sqtol of parallel count as parallel).
   rc: out, -6 for a segment shorter than zero_tol, codes of BSpoint3 and
   BSnorvec (result 0); a0, a1, b0, b1: in. */
SPLINEMATH_API int16_t BSrelplnln(int32_t* rc, const double* a0, const double* a1, const double* b0,
                                  const double* b1);

/* Closest points of the lines through segment_a and segment_b by their
   relation (BSrelplnln): skew lines give the common perpendicular (*kase 0,
   result 2), parallel ones a1 and its foot on b (*kase 1, result 3),
   coincident ones *kase 2 and result 4 (no points), intersecting ones the
   intersection twice (*kase 3, result 1). A degenerate segment gives result
   1, *kase -1 and the closest points of its point and the other line (or
   the two points). Parameters are those of points[0] on segment a and
   points[1] on segment b (X = s0 + parameter (s1 - s0)).
   rc: out, -1 the intersection could not be computed (result 0), codes of
   BSrelplnln other than -6; segment_a, segment_b: in; kase: out; distance:
   out (0 unless computed); points: out; parameters: out. */
SPLINEMATH_API int16_t BSdistll(int32_t* rc, const double segment_a[2][3], const double segment_b[2][3],
                                int32_t* kase, double* distance, double points[2][3], double parameters[2]);

/* Intersection of the lines a0-a1 and b0-b1: the midpoint of their closest
   points when they are closer than dist_tol. rc: out, -6 a zero direction,
   43 skew, 45 parallel, 46 coincident (FALSE, point not written), codes of
   BSlldist; a0, a1, b0, b1: in; point: out. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSxln(int32_t* rc, const double* a0, const double* a1, const double* b0,
                               const double* b1, double* point);

/* Overlap of the collinear segments a0-a1 and b0-b1 measured along a: from
   the later start to the earlier end (fine_tol slack). Disjoint segments
   give a start beyond the end; a degenerate a gives a0 twice. rc: out,
   always 0; a0, a1, b0, b1: in; overlap_start, overlap_end: out.
   Returns TRUE. */
SPLINEMATH_API BSboolean BSoverlap(int32_t* rc, const double* a0, const double* a1, const double* b0,
                                   const double* b1, double* overlap_start, double* overlap_end);

/* Squared distance of point from the box min-max (0 inside). rc: out, 1 for
   a coordinate with max < min (FALSE; the distance is still computed);
   point, min, max: in; distance_squared: out. Returns TRUE otherwise. */
SPLINEMATH_API BSboolean BSbx3(int32_t* rc, const double* point, const double* min, const double* max,
                               double* distance_squared);

/* TRUE when the boxes overlap within dist_tol in every coordinate.
   rc: out, always 0; min1, max1, min2, max2: in. */
SPLINEMATH_API BSboolean BSbxint(int32_t* rc, const double* min1, const double* max1, const double* min2,
                                 const double* max2);

/* TRUE when the first *dimension coordinates of point lie in the box
   widened by dist_tol / sqrt(3). rc: out, -2 for *dimension outside 1 to 3
   (FALSE); point, min, max: in; dimension: in, by address. */
SPLINEMATH_API BSboolean BSptinbx(int32_t* rc, const double* point, const double* min, const double* max,
                                  const int32_t* dimension);

/* Straight line along direction through base_point for a projection of the
   box with corners p and q: with d = |p - q| and Fp, Fq the feet of p and q,
   the poles Fq - 2d U and Fp + 2d U (extend set) or base_point and Fp + d U.
   base_point, direction, p, q: in; extend: in, by value; line: in/out, room
   for 2 poles and 4 knots (order 2, knots 0 0 1 1, not rational, weights
   null); rc: out, 3 a null record or array, codes of BSnorvec and BSproj0. */
SPLINEMATH_API void BSmklnintbx(const double* base_point, const double* direction, const double* p,
                                const double* q, BSboolean extend, BScurve* line, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
