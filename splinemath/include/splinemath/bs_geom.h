/* Elementary geometry: the foot of a point on a line, the closest points of
   two lines, boxes of poles, rotation about an axis, frames from placements,
   three points and a normal, the convex hull of points in a coordinate
   plane, collinearity, planarity and degeneracy of point sets (through
   BSlsqptlnpl) and the turn of a curve's tangent.

   Conventions of this header:
   - Points and vectors are three doubles; point arrays are consecutive
     triples; weighted poles are stored multiplied by their weights.
   - A frame is an origin, a matrix M of 9 doubles stored row by row whose
     row k is the k-th local axis in world coordinates, and a scale:
     local = scale * M * (world - origin).
   - A coordinate plane is given by two indices ix, iy (0, 1 or 2) of the
     coordinates that play x and y.
   - rc: out, set to 0 on entry; a non-zero code is logged with BSdbgrc under
     the routine's own name (a failing inner routine logs under its own name
     first).
   - Scalars written "int32_t n" are passed by value, "int32_t* n" by
     address, as the argument lists of the routines have them. */
#ifndef SPLINEMATH_BS_GEOM_H
#define SPLINEMATH_BS_GEOM_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Foot of the perpendicular from point onto the infinite line through
   line[0..2] (L0) and line[3..5] (L1).
   rc: out, -15 when |L1 - L0|^2 < zero_tol (foot = L0, FALSE); point: in;
   line: in (6 doubles); foot: out (may be point). Returns TRUE on success. */
SPLINEMATH_API BSboolean BSproj0(int32_t* rc, const double* point, const double* line, double* foot);

/* Closest points of the lines point0 + s dir0 and point1 + t dir1 and their
   distance. Parallel lines (|1 - c^2| < 2.22e-15 for the cosine c of the
   unit directions, or a degenerate least-squares solve) give *parallel = 1
   and the two points midway between the positions of point0 and point1
   along the common direction.
   rc: out, -6 when a direction is shorter than 2.220446049250313e-15
   (nothing written), -1 from the least-squares solve (only *parallel = 0
   written); point0, point1, dir0, dir1: in; parallel: out, by address;
   dist: out, by address; closest0, closest1: out.
   Returns TRUE in every case; callers test rc. */
SPLINEMATH_API BSboolean BSlldist(int32_t* rc, const double* point0, const double* point1, const double* dir0,
                                  const double* dir1, int16_t* parallel, double* dist, double* closest0,
                                  double* closest1);

/* Axis-aligned box of *n poles, each divided by its weight when weights is
   not null. *n below 1 writes nothing.
   rc: out, always 0; n: in, by address; poles: in; weights: in or null;
   min, max: out (3 doubles each). Returns TRUE. */
SPLINEMATH_API BSboolean BSbx2(int32_t* rc, const int32_t* n, const double* poles, const double* weights,
                               double* min, double* max);

/* point rotated by *angle about the line through A and B: out = F + cos r1 +
   sin r2 with F the foot of point on the line, r1 = point - F, r2 = a x r1,
   a = unit(B - A) when *direction is non-zero, unit(A - B) when it is 0. A
   positive angle turns counter-clockwise seen from the tip of a. The cosine
   and sine of the last angle are kept between calls (process-wide, one
   thread at a time).
   rc: out, -15 from BSproj0 (A and B closer than sqrt(zero_tol)), -6 from
   BSnorvec; FALSE and out not written in both cases; A, B: in; direction:
   in, by address; angle: in, by address; point: in; out: out (may be point).
   Returns TRUE on success. */
SPLINEMATH_API BSboolean BSroto(int32_t* rc, const double* A, const double* B, const int16_t* direction,
                                const double* angle, const double* point, double* out);

/* Angular order of two vectors in the ix-iy plane, angles from 0 (inclusive,
   the positive ix direction) to 2 pi counter-clockwise. Components below
   1e-10 in magnitude count as 0.
   rc: out, -2 when an index is outside 0 to 2 (*order = 0); first, second:
   in; ix, iy: in, by address; order: out, by address: 1 when first comes
   after second, -1 when before, 0 for the same direction or a vector that
   is zero in the plane. Returns TRUE. */
SPLINEMATH_API BSboolean BScompare(int32_t* rc, const double* first, const double* second, const int32_t* ix,
                                   const int32_t* iy, int32_t* order);

/* The n points sorted counter-clockwise by angle about centre in the ix-iy
   plane, one point per direction: of points in one direction the one
   farthest from centre in the plane survives (of equally far ones the
   earlier); points within dist_tol of centre in both plane coordinates are
   dropped. Works without allocation up to 100 points.
   ix, iy, n: in, by value; points: in (3n doubles); centre: in; count: out,
   by address; out: out (room for n points); rc: out, -1 for n < 2 or fewer
   than three points kept (the kept ones are still copied and counted), -2
   for an index outside 0 to 2, 33 scratch exhausted. */
SPLINEMATH_API void BSpolarsrt2(int32_t ix, int32_t iy, int32_t n, const double* points, const double* centre,
                                int32_t* count, double* out, int32_t* rc);

/* Convex hull of *n points in the ix-iy plane: copies of input points,
   counter-clockwise, starting with the point of smallest polar angle about
   the centre of their box, closed by the first point again. Vertices whose
   turn is not a left turn by more than angle_tol are dropped. The input is
   not changed.
   rc: out, -1 when fewer than three points remain (collinear or coincident
   in the plane, or *n below 3), -2 for an index outside 0 to 2, 33 scratch
   exhausted, codes of BSpolarsrt2 and BSlftorrght; ix, iy, n: in, by
   address; points: in; m: out, by address, the hull's point count (vertices
   + 1); hull: out (room for *n + 1 points). Returns TRUE on success. */
SPLINEMATH_API BSboolean BSgraham(int32_t* rc, const int32_t* ix, const int32_t* iy, const int32_t* n,
                                  const double* points, int32_t* m, double* hull);

/* Frame of the rigid motion that carries point P to Q and direction D onto
   E: local = M (world - P) + Q, i.e. origin = P - transpose(M) Q, scale 1.
   M maps the basis of BSbasisvect(D) onto that of BSbasisvect(E), so it is
   orthogonal with determinant +1.
   rc: out, -13 when D or E has zero length (FALSE, origin and M zero, scale
   not written); P, D, Q, E: in; origin: out; M: out (9 doubles); scale: out,
   by address. Returns TRUE on success. */
SPLINEMATH_API BSboolean BStrans1(int32_t* rc, const double* P, const double* D, const double* Q,
                                  const double* E, double* origin, double* M, double* scale);

/* TRUE when the three points coincide or are collinear within dist_tol.
   rc: out, codes of BSlsqptlnpl (FALSE); p0, p1, p2: in. */
SPLINEMATH_API BSboolean BScollin(int32_t* rc, const double* p0, const double* p1, const double* p2);

/* TRUE when the *n points coincide or are collinear within dist_tol; three
   points that are not give FALSE with rc 0.
   rc: out, codes of BSlsqptlnpl (FALSE), -2 for *n below 1; n: in, by
   address; points: in. */
SPLINEMATH_API BSboolean BScollinmny(int32_t* rc, const int32_t* n, const double* points);

/* Whether n poles span exactly a plane: *planar = 1 for coplanar poles, 0
   for coincident, collinear or spatial ones. normal receives the unit
   normal (coplanar), the line direction (collinear), the normal of the best
   plane (spatial) or zero (coincident).
   n: in, by value; poles: in; weights: in or null; planar: out, by address;
   normal: out (3 doubles); rc: out, codes of BSlsqptlnpl (planar 0). */
SPLINEMATH_API void BStst_plan(int32_t n, const double* poles, const double* weights, int16_t* planar,
                               double* normal, int32_t* rc);

/* *degenerate = 1 when all poles of the curve coincide within dist_tol
   (weights used when the curve is rational).
   curve: in; degenerate: out, by address; rc: out, codes of BSlsqptlnpl
   (degenerate 0). */
SPLINEMATH_API void BStstcvdegn(const BScurve* curve, int16_t* degenerate, int32_t* rc);

/* Class of n points: 1 coincident, 2 collinear, 3 coplanar, 4 spatial, with
   the line direction (2) or the unit normal (3; best plane for 4), zero for
   class 1.
   n: in, by value; weighted: in, by value, non-zero to divide by weights;
   points: in; weights: in (read only when weighted); cls: out, by address;
   vector: out (3 doubles); rc: out, codes of BSlsqptlnpl. */
SPLINEMATH_API void BSptlnplan(int32_t n, BSboolean weighted, const double* points, const double* weights,
                               int32_t* cls, double* vector, int32_t* rc);

/* Parameter near u0 where the curve's tangent is perpendicular to vector
   (first derivative . vector = 0, a Newton solve of at most 25 iterations in
   the curve's active range, wrapping on a closed curve), and the curve point
   there.
   curve: in (weights set null when not rational); vector: in; u0: in, by
   value, within the active range; u: out, by address; point: out; rc: out,
   -1 when the solve used all 25 iterations (u and point not written), -2
   for u0 outside the range, codes of BScvkttol2, BSqnwt, BSadjpar and
   BScveval. */
SPLINEMATH_API void BSfndcvturn(BScurve* curve, const double* vector, double u0, double* u, double* point,
                                int32_t* rc);

/* Frame with its x axis towards P1 and the plane of P0, P1, P2 as its xy
   plane: rows X = unit(P1 - P0), Y = Z x X, Z = unit(X x (P2 - P0)), Z
   negated (a left-handed frame) when *right_handed is 0.
   rc: out, -1 when the points coincide or are collinear (FALSE, M not
   written), codes of BScollin; P0, P1, P2: in; right_handed: in, by address;
   M: out (9 doubles). Returns TRUE on success. */
SPLINEMATH_API BSboolean BSlocalcord(int32_t* rc, const double* P0, const double* P1, const double* P2,
                                     const int16_t* right_handed, double* M);

/* Frame whose third axis lies along normal: rows u, w, n of
   BSbasisvect(normal), the last negated when right_handed is 0.
   normal: in; right_handed: in, by value; M: out (9 doubles); rc: out, -6
   for a zero normal (M not written), codes of BSlocalcord. */
SPLINEMATH_API void BStrans2(const double* normal, int16_t right_handed, double* M, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
