/* Lines and segments against B-spline surfaces described by a geometric
   surface record (BSgeomsf): planes, spheres, cylinders, cones and tori in
   closed form, every other surface (and a torus line the closed form does
   not cover) through the curve/surface intersection.

   Conventions of this header:
   - The line: a point p0 and a second argument that is the end p1 of a
     segment (direction flag 0: only hits between p0 and p1 count) or a
     direction (flag non-zero: the unbounded line through p0 along it). The
     cylinder and cone take the direction as given, so it should be a unit
     vector; the other kinds use the point p0 + direction.
   - Record fields by kind (names as in bs_geomsf.h): plane pnt[0] and axis
     (type -1: given by the caller, unbounded, no (u, v)); sphere pnt[0],
     dim[0]; cylinder pnt[0], pnt[1], axis, xdir, dim[0], dim[2]; cone
     pnt[0], pnt[1], pnt[4], xdir, ydir, dim[0], dim[1], dim[3], dim[5],
     apex_end; torus pnt[0], pnt[1], axis, xdir, ydir, dir3, dir4, dim[0] to
     dim[3]. A record whose props_done is 0 is first filled by its type's
     property routine.
   - rc: out, set to 0 on entry; a non-zero code is logged under the
     routine's name after the callee's own entry. -12 means the line misses
     (after the segment and range filters), -2 a record whose type does not
     belong to the routine. */
#ifndef SPLINEMATH_BS_LINEGEOMSF_H
#define SPLINEMATH_BS_LINEGEOMSF_H

#include "bs_base.h"
#include "bs_geomsf.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* The line against the surface geom describes. geom: in/out (its property
   part may be filled here; 3 when null or, where its surface is needed,
   without one); p0, p1_or_dir, dir_flag: the line, in; size: capacity of
   the caller's buffers, in (negative taken as 0); pts_buf: size points,
   out; uv_buf: size (u, v) pairs, out; alloc: out, 1 when the results went
   to arrays allocated with BSdbgalloc, whose pointers are stored in pts and
   uv (the caller frees those that are not null with BSdbgfree); count: out,
   the number of hits (0 on entry); pts, uv: out, written only with alloc 1;
   rc: out.
   Closed-form kinds (types -1 and 0 plane, 1 and 8 sphere, 2 and 4
   cylinder, 3 and 5 cone, 6 and 7 torus): hits in the primitive's order.
   With bounded set (and a type other than -1) each hit has its (u, v) and
   only hits inside [u_min, u_max] x [v_min, v_max] are returned; otherwise
   all are returned, points only (uv not written, and null with alloc 1).
   When they do not fit, the arrays have room for every hit found, before
   the range filter. A count of 0 gives -12.
   Types 97, 98, 99, others, and a torus line neither perpendicular nor
   parallel to its axis: the curve/surface intersection of the line (a
   segment, or for an unbounded line the stretch of it that crosses the
   surface's box, BSxtlntcsbx) over the whole knot ranges, with (u, v) and
   without the range filter, sorted along the line, results by its
   convention; no hit is count 0 with rc 0.
   rc: -12, 46 the line lies in the plane, on the cylinder or along a cone
   generator, 8 torus line points closer than dist_tol, -2 a null buffer
   with size above 0 or a null output, -13 result arrays (an array made
   before the failure stays in its pointer with alloc 1), 33 scratch for the
   curve parameters of the general case, 3, codes of the property routines,
   of the routines below and of the curve/surface intersection. */
SPLINEMATH_API void BSxlngmsf(BSgeomsf* geom, const double* p0, const double* p1_or_dir, int16_t dir_flag,
                              int32_t size, double* pts_buf, double* uv_buf, int16_t* alloc, int32_t* count,
                              double** pts, double** uv, int32_t* rc);

/* The line against a plane record (type -1 or 0): one point. p0,
   p1_or_dir, dir_flag: in; geom: in/out; point: out (3 doubles); uv: out
   (2 doubles), written for type 0 only: the point's (u, v) on the
   rectangle; rc: out, -12 the line parallel to the plane, the point off
   the segment or (type 0) outside the rectangle, 46 the line in the plane,
   -2 another type, codes of BSrecplprop, BSxlnpl, BSprptonln, BSprptsrcpl. */
SPLINEMATH_API void BSxlngmpl(const double* p0, const double* p1_or_dir, int16_t dir_flag, BSgeomsf* geom,
                              double* point, double* uv, int32_t* rc);

/* The line against a sphere record (type 1 or 8): the line/sphere points
   that lie on the segment (when one is given) and on the described sphere
   (status 2 of BSprptssph), each with its (u, v). p0, p1_or_dir, dir_flag:
   in; geom: in/out; points: out (room for 2); uv: out (room for 2 pairs);
   count: out, by address; rc: out, -12 none, -2 another type, codes of
   BSsph_prop, BSxlnsph, BSprptonln, BSprptssph. */
SPLINEMATH_API void BSxlngmsph(const double* p0, const double* p1_or_dir, int16_t dir_flag, BSgeomsf* geom,
                               double* points, double* uv, int32_t* count, int32_t* rc);

/* The line against a cylinder record (type 2, or 4 cut to its sweep),
   bounded by its end planes when geom->bounded is set, infinite otherwise;
   with bounded set every hit has its (u, v) (whether it lies on the
   described patch or not). Arguments as BSxlngmsph. rc: -12 no hit (or
   none on the segment), 46 the line lies on the cylinder (count 0), -2
   another type, -6 a segment of zero length, codes of BScyl_prop,
   BSxcylln, BSprptonln, BSprptscyl. */
SPLINEMATH_API void BSxlngmcyl(const double* p0, const double* p1_or_dir, int16_t dir_flag, BSgeomsf* geom,
                               double* points, double* uv, int32_t* count, int32_t* rc);

/* The line against a cone record (type 3, or 5 cut to its sweep), bounded
   by its end circles when geom->bounded is set; with bounded set every hit
   has its (u, v). Arguments as BSxlngmsph. rc: -12 no hit (or none on the
   segment), 46 the line along a generator (count and points as BSxlncone
   left them), 4 from BSxlncone, -2 another type, -6 a segment of zero
   length, codes of BScone_prop, BSxlncone, BSprptonln, BSprptscone. */
SPLINEMATH_API void BSxlngmcon(const double* p0, const double* p1_or_dir, int16_t dir_flag, BSgeomsf* geom,
                               double* points, double* uv, int32_t* count, int32_t* rc);

/* The line against a torus record (type 6, or 7 cut to its sweeps when
   geom->bounded is set). Unlike its siblings the second argument is always
   a point: the line runs through p0 and p1; dir_flag 0 keeps only hits on
   the segment p0-p1. Hits on the described torus (status 2 of BSprptstor)
   are returned with their (u, v). points: out (room for 4); uv: out (room
   for 4 pairs); count: out, by address, 0 to 4 (0 is no failure). rc: 48 a
   line neither perpendicular nor parallel to the axis within angle_tol
   (for a general method), 8 p0 and p1 closer than dist_tol, -6 p0 = p1, -2
   another type, codes of BStorus_prp, BSxlntorus, BSprptonln, BSprptstor. */
SPLINEMATH_API void BSxlngmtor(const double* p0, const double* p1, int16_t dir_flag, BSgeomsf* geom,
                               double* points, double* uv, int32_t* count, int32_t* rc);

/* A two-pole line along the line through line[0] and line[1] that surely
   crosses the box of all the objects' poles (weights divided out): the
   extremes along the line of the two points and of the feet of the corners
   of that box enlarged 1.1 times about its centre, lengthened at both ends
   by 100 times the distance of the box centre from them, running in the
   sense from line[0] to line[1]. line: in, two pointers to points;
   num_curves, curves: in (non-rational curves get a null weights pointer);
   num_surfaces, surfaces: in; result: in/out, a record with room for 2
   poles and 4 knots, filled as an order-2 non-rational curve with knots
   0 0 1 1; rc: out, -15 line points that coincide (from BSproj0), -2 a
   negative count or no object at all, 3 a null pointer, codes of
   BSsortptsln. */
SPLINEMATH_API void BSxtlntcsbx(const double* const* line, int32_t num_curves, BScurve** curves,
                                int32_t num_surfaces, BSsurface** surfaces, BScurve* result, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
