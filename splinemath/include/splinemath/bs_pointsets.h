/* Point-set tests, directions and normals: coincident, collinear and
   coplanar points, major directions of control polygons, normals of planar
   curves and surfaces, the sense of a closed polygon and chains of curves
   joined end to end.

   Points are three doubles; an optional weights array (or null) divides
   weighted points first. Every routine sets *rc to 0 first and logs a
   non-zero code with BSdbgrc under its own name (BScoincids sets no code).
   Counts and coordinate indices are passed by value (a close call for the
   untyped counts of BScollinmn2, BSplanar2, BScoincida, BScoincidpa,
   BScoincids and BSfndstrort, read like the 32-bit count of BScoincdpts). */
#ifndef SPLINEMATH_BS_POINTSETS_H
#define SPLINEMATH_BS_POINTSETS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* *coincident = 1 when the n points coincide within dist_tol (BSlsqptlnpl,
   maximum class 1), else 0. n: in; points: in; weights: in or null;
   coincident: out; rc: out, codes of BSlsqptlnpl. */
SPLINEMATH_API void BScoincdpts(int32_t n, const double* points, const double* weights, int16_t* coincident,
                                int32_t* rc);

/* *collinear = 1 when the n points coincide or are collinear within dist_tol
   (maximum class 2), else 0. Arguments as BScoincdpts. */
SPLINEMATH_API void BScollinmn2(int32_t n, const double* points, const double* weights, int16_t* collinear,
                                int32_t* rc);

/* Class of n points (1 coincident, 2 collinear, 3 coplanar, 4 none of
   these) with the unit direction (class 2) or unit normal (class 3; the best
   plane's for class 4) in normal, zero for class 1. n: in; points: in;
   weights: in or null; cls: out; normal: out (3 doubles); rc: out, codes of
   BSlsqptlnpl. */
SPLINEMATH_API void BSplanar2(int32_t n, const double* points, const double* weights, int32_t* cls,
                              double* normal, int32_t* rc);

/* TRUE when the four points span exactly a plane (class 3); coincident or
   collinear points give FALSE. rc: out, codes of BSplanar2; p0 .. p3: in. */
SPLINEMATH_API BSboolean BSpoint3(int32_t* rc, const double* p0, const double* p1, const double* p2,
                                  const double* p3);

/* TRUE when the n points coincide pairwise within dist_tol in every
   coordinate after a lexicographic sort (fewer than 2 points: TRUE).
   n: in; points: in (3n doubles); rc: out, 33 scratch exhausted (FALSE). */
SPLINEMATH_API BSboolean BScoincida(int32_t n, const double* points, int32_t* rc);

/* BScoincida on an array of n point pointers, which it sorts in place
   (BSsorttrpls). n: in; points: in/out; rc: out, codes of BSsorttrpls
   (FALSE). */
SPLINEMATH_API BSboolean BScoincidpa(int32_t n, double** points, int32_t* rc);

/* TRUE when each consecutive pair of the n pointed-to points differs by at
   most dist_tol in z, y and x; TRUE for n < 2. n: in; points: in; rc: out,
   always 0. */
SPLINEMATH_API BSboolean BScoincids(int32_t n, double* const* points, int32_t* rc);

/* Major direction of a control polygon: *code = 1 when every edge after the
   first has a unit dot product of at least 0.9 with the unit first edge,
   then *length = |last pole - first pole| and direction that chord's unit
   vector; else *code = -1, direction and *length zero (also for fewer than
   two poles or a zero chord). Weighted poles are divided first.
   curve: in; code: out; direction: out (3 doubles); length: out; rc: out. */
SPLINEMATH_API void BScvmajdir(const BScurve* curve, int32_t* code, double* direction, double* length,
                               int32_t* rc);

/* Major directions of a pole net in u and v, as BScvmajdir for every row
   (u) and every column (v) against the first row's (column's) first edge.
   *code: -1 none, 0 u only, 1 v only, 2 both; the direction found is the
   unit chord of the first row (column) and its length that chord's.
   surface: in; code: out; u_direction, v_direction: out (3 doubles each,
   zero when not found); u_length, v_length: out; rc: out, 33 scratch
   exhausted (rational surfaces). */
SPLINEMATH_API void BSsfmajdir(const BSsurface* surface, int32_t* code, double* u_direction,
                               double* v_direction, double* u_length, double* v_length, int32_t* rc);

/* Unit normal of a planar curve's poles (BStst_plan). rc: out, -7 fewer
   than three poles or poles not planar, codes of BStst_plan; curve: in;
   normal: out (3 doubles). Returns TRUE on success. */
SPLINEMATH_API BSboolean BScvnormal(int32_t* rc, const BScurve* curve, double* normal);

/* Unit normal of a closed planar curve oriented so that the curve runs
   counter-clockwise seen from its tip. curve: in; normal: out; rc: out, -2
   not phy_closed or coincident or collinear poles, 33 scratch exhausted,
   codes of BSlsqptlnpl, BStrans2 and BSfndstrort. */
SPLINEMATH_API void BSortcvnorm(const BScurve* curve, double* normal, int32_t* rc);

/* Unit normal of a planar surface's poles, oriented as the surface normal
   (S_u x S_v) at the middle of its parameter ranges. surface: in; normal:
   out (written on success); rc: out, -1 not planar within 10 dist_tol,
   codes of BSlsqptlnpl and BSsfevaln. */
SPLINEMATH_API void BSsfnormal(const BSsurface* surface, double* normal, int32_t* rc);

/* Sense of a closed polygon in the plane of coordinates first (as x) and
   second (as y), from the order in which its convex hull meets the input
   points: *counterclockwise = 1 when the hull's steps mostly go forward in
   the input. first, second, n: in; points: in (3n doubles);
   counterclockwise: out; rc: out, 33 scratch exhausted, codes of BSgraham
   (-1 fewer than three points off one line). */
SPLINEMATH_API void BSfndstrort(int32_t first, int32_t second, int32_t n, const double* points,
                                int16_t* counterclockwise, int32_t* rc);

/* Chains n curves end to end, starting with curve 0, widening the match
   tolerance (from dist_sqtol, ten times per pass) for up to 20 passes.
   table receives n records of three 32-bit integers in chain order: the
   curve index, a gap flag (1 when the connection to the next record is not
   within dist_sqtol; for the last record: closed and the chain does not
   close within dist_sqtol) and a reversed flag (1 when used from its last
   pole to its first). For every gap between records k and k + 1 the
   midpoint of the two ends goes to gaps and is counted in *count.
   n: in; curves: in (n curve pointers); closed: in, by value; table: out
   (3n integers); count: out; gaps: out (room for n points); rc: out, -1
   curves left unconnected, -2 n below 1. */
SPLINEMATH_API void BStstcvcnct(int32_t n, BScurve* const* curves, BSboolean closed, int32_t* table,
                                int32_t* count, double* gaps, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
