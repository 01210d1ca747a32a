/* Point-on and point-in tests: a point on a curve, a segment or a circular
   arc, inside a closed planar curve or polygon, and many points inside a
   fence (a closed polygon or curve in a plane of its own, extruded to a
   depth).

   Inside tests use the xy coordinates (index 0 as x, 1 as y); the
   closest-point searches before them are three-dimensional. Position codes:
   segment 0 off, 1 at an end, 2 strictly between; closed boundary 0
   outside, 1 inside, 2 on the boundary; arc 0 off, 1 on, 2 at the start, 3
   at the end. Orientation flag: non-zero when the boundary runs
   counter-clockwise in the xy plane (interior on the left); given by the
   caller (orientation-given argument non-zero) or computed (BSfndstrort
   from the boundary's points, the repeated last one left out) and written
   back for the caller to reuse. Every routine sets *rc to 0 first and logs
   a non-zero code under its own name; after a failure the position code or
   flag is not written. Tolerances read: dist_tol, dist_sqtol, knot_tol,
   zero_tol. */
#ifndef SPLINEMATH_BS_POINT_IN_H
#define SPLINEMATH_BS_POINT_IN_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* A polygon fence. matrix: 4 x 4 row by row; rows 0 to 2 hold the
   orthonormal block A (first three entries) and the translation t (fourth
   entries) taking fence coordinates to world coordinates (world = A local +
   t), so a world point P maps to local = transpose(A) (P - t); row 3 is not
   read. vertices: num_vertices points in fence coordinates in the plane
   z = 0, the last equal to the first. A point belongs to the volume when
   its local z lies between -dist_tol and depth + dist_tol. */
typedef struct BSplfence {
    double matrix[16];
    int32_t num_vertices;
    double* vertices;
    double depth;
} BSplfence;

/* A curve fence: matrix and depth as BSplfence; boundary, a closed planar
   curve in fence coordinates in the plane z = 0, stored in the record. */
typedef struct BScvfence {
    double matrix[16];
    BScurve boundary;
    double depth;
} BScvfence;

/* Whether point lies on the curve: *on = 1 when it is inside the pole box
   widened by dist_tol / sqrt(3) and its closest curve point (BSmdstptcv) is
   nearer than dist_tol; *par, the parameter of that closest point, is
   written only inside the box. rc: out, codes of BSbx2, BSptinbx and
   BSmdstptcv; curve: in; point: in; par: out; on: out. Returns TRUE always
   (a failure shows in rc alone). */
SPLINEMATH_API BSboolean BSprptoncv(int32_t* rc, BScurve* curve, const double* point, double* par,
                                    BSboolean* on);

/* Position of point on the segment p0 p1: 1 with t 0 (p0 tested first) or
   t 1 within dist_sqtol (squared) of an end, 2 with t = |F - p0| / |p1 - p0|
   when the foot F lies strictly between the ends and the point within
   dist_sqtol of it, else 0 (t not written). p0, p1, point: in; where: out;
   t: out; rc: out, -6 when |p1 - p0|^2 <= zero_tol^2. */
SPLINEMATH_API void BSprptonln(const double* p0, const double* p1, const double* point, int32_t* where,
                               double* t, int32_t* rc);

/* On the segment, end points included (BSprptonln position 1 or 2).
   rc: out, -1 a degenerate segment (FALSE, on not written); p0, p1, point:
   in; t: out as BSprptonln; on: out. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSpt_on_lne(int32_t* rc, const double* p0, const double* p1, const double* point,
                                     double* t, BSboolean* on);

/* Strictly inside the segment (BSprptonln position 2); arguments, codes
   and result as BSpt_on_lne. */
SPLINEMATH_API BSboolean BSpt_on_ln2(int32_t* rc, const double* p0, const double* p1, const double* point,
                                     double* t, BSboolean* on);

/* Position of point on the arc about centre running counter-clockwise about
   the unit normal from start to end (start equal to end within dist_tol: a
   full circle): 0 out of the arc's plane or off the circle (by dist_tol),
   2 at the start, 3 at the end, 1 on the arc, 0 on the circle outside the
   arc. With dirs_given the unit directions from the centre to start and end
   are sdir and edir, otherwise those are not read.
   centre, start, end, normal: in; dirs_given: in, by value; sdir, edir: in;
   point: in; code: out; rc: out, -6 from BSnorvec. */
SPLINEMATH_API void BSptonarc(const double* centre, const double* start, const double* end, const double* normal,
                              int16_t dirs_given, const double* sdir, const double* edir, const double* point,
                              int16_t* code, int32_t* rc);

/* Position of point against a closed (phy_closed) planar curve: 2 within
   dist_tol of it, else inside (1) or outside (0) by the side of the curve
   at the closest point; a point outside the pole box widened by dist_tol is
   outside at once. A two-pole curve (a closed curve shrunk to a point) is 2
   within dist_sqtol (squared) of its point, else 0, and its orientation is
   1. curve: in; point: in; orient_given: in, by value; orient: in/out;
   where: out; rc: out, -2 not closed or not planar or two distinct poles,
   -1 no closest point, 33 scratch, codes of BScvkttol2, BSfndstrort,
   BSmdistptcv, BSnorvec, BSlftorrght. */
SPLINEMATH_API void BSpt_in_cv(BScurve* curve, const double* point, int16_t orient_given, int16_t* orient,
                               int32_t* where, int32_t* rc);

/* Position of point against the closed polygon of n vertices (the last
   equal to the first): 2 within dist_tol of an edge, else inside or
   outside by the side of the closest edge, or, when the closest point is a
   corner, inside exactly when that corner is reflex; outside the vertex box
   widened by 0.01 dist_tol it is outside at once.
   n: in, by value; vertices: in; point: in; orient_given: in, by value;
   orient: in/out; where: out; rc: out, -2 an open polygon, 33 scratch,
   codes of BSlininter, BSmdstptcv, BScvkttol2, BSfndstrort, BSfindspn,
   BScveval, BSlftorrght. */
SPLINEMATH_API void BSpt_in_plg(int32_t n, const double* vertices, const double* point, int16_t orient_given,
                                int16_t* orient, int32_t* where, int32_t* rc);

/* For each of n points (divided by its weight when weights is not null),
   flags[i] = 1 when it lies inside the polygon fence or on its outline and
   within its depth, else 0; box tests (a rectangle fence decided by boxes
   alone) come first. n: in, by value (>= 1); points: in; weights: in or
   null; fence: in; flags: out (n); rc: out, -2 n < 1, 33 scratch, codes of
   BSpt_in_plg (the flags after a failing point are not written). */
SPLINEMATH_API void BSpts_infnc(int32_t n, const double* points, const double* weights, BSplfence* fence,
                                int32_t* flags, int32_t* rc);

/* The curve fence twin of BSpts_infnc: a point within depth whose plan
   position is within dist_tol of the boundary or on its inner side is
   inside. The boundary's weights pointer is set null when it is not
   rational. n: in, by value (>= 1); points, weights: in; fence: in; flags:
   out (n); rc: out, -2 n < 1 or a boundary not closed or not planar (when
   the boxes meet), 33 scratch, codes of BSfndstrort, BSmdstptcv,
   BScveval, BSnorvec, BSlftorrght. */
SPLINEMATH_API void BSptsincfnc(int32_t n, const double* points, const double* weights, BScvfence* fence,
                                int32_t* flags, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
