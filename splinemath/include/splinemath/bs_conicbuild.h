/* Conic arcs (parabola, hyperbola, ellipse, circle) as order-3 rational
   curves from geometric conditions: three points of the conic with the
   tangent lines at two of them, or two end points with their tangent lines
   and one further point; the tangent at a third point, the kind of the
   conic, the choice of the ends of an arc among points of a conic, and the
   conic bridge of an outside corner of an offset chain.

   Conic kinds (32-bit): 6 parabola, 7 hyperbola, 8 ellipse, 9 circle. A
   conic arc with end points P0, P1 and tangent intersection T has the
   shoulder point S = M + rho (T - M), M = (P0 + P1) / 2; as a rational
   quadratic its poles are P0, T, P1 with weights (1 - rho, rho, 1 - rho):
   rho = 0.5 a parabola, below an ellipse, above a hyperbola; a negative
   rho is the complementary arc of an ellipse, on the far side of the chord.

   A tangent line is always given by two points: the point of contact and a
   second point on the line (its tangent point), never by a direction.
   Points are three doubles. Result curves are the caller's records with
   poles, knots and weights arrays for 7 poles and 10 knots (an elliptic or
   circular arc is rebuilt from circular arcs of up to three segments); the
   routines write order 3 and the counts, no boundaries. A result may be
   partly written when a call fails.

   Every routine sets *rc to 0 first and logs a non-zero code with BSdbgrc
   under its own name (BSrhosplit1 and BSrhosplit2 cannot fail). Reading of
   the scalar arguments: rho, rho2, lambda and the segment code are passed
   by address, as segs is in the argument list that names them; kinds and
   indices that are outputs by address. */
#ifndef SPLINEMATH_BS_CONICBUILD_H
#define SPLINEMATH_BS_CONICBUILD_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Conic arc through the three points p0, pm, p1 with the tangent lines
   p0-t0 at p0 and p1-t1 at p1. The routine chooses which two of the three
   points end the arc (BSmaxext on p0, p1, pm with the tangent point of pm
   from BScotan32) and builds it with BSconicgen3 through the third.
   rc: out; p0, pm, p1, t0, t1: in; curve: out; normal: out, the unit
   normal of the conic's plane; kind: out, by address.
   Codes: -2 one of the triples (p0, p1, pm), (p0, p1, t0), (p0, p1, t1),
   (p0, pm, t0), (p1, pm, t1) collinear (BScollin), t0 or t1 not in the
   plane of p0, p1, pm (BSpoint3), pm and p1 not on one side of the tangent
   at p0 or pm and p0 not on one side of the tangent at p1 (BSbranch), or no
   tangent at pm (BScotan32); codes of BSmaxext (-1 no pair of ends, 28);
   -1 the arc could not be built. */
SPLINEMATH_API BSboolean BSconic32(int32_t* rc, const double* p0, const double* pm, const double* p1,
                                   const double* t0, const double* t1, BScurve* curve, double* normal,
                                   int32_t* kind);

/* Tangent at the third point pm of the conic through p0, pm, p1 with the
   tangent lines p0-t0 and p1-t1, by the hexagon theorem on p0 p0 pm pm p1
   p1: X1 = line(p1, pm) x tangent(p0), X2 = line(pm, p0) x tangent(p1)
   (BSxln); both: out = chord(p0, p1) x line(X1, X2), or pm + (p1 - p0)
   when those are parallel; only X2: the chord x the line through X2 along
   p1 - pm; only X1: the chord x the line through X1 along p0 - pm;
   neither: pm + (p0 - p1).
   rc: out; p0, p1, pm, t0, t1: in; out: out, the tangent point at pm.
   Codes: -1 the chord and the line through the one intersection do not
   meet. */
SPLINEMATH_API BSboolean BScotan32(int32_t* rc, const double* p0, const double* p1, const double* pm,
                                   const double* t0, const double* t1, double* out);

/* The two of *n points of one conic that end an arc containing the others.
   k = BSgenus(pts[0], pts[1], pts[2], tans[0], tans[1]). An ellipse (8)
   ends at 0 and 1; further points must then lie strictly on one side of
   the line pts[0]-pts[1] (BSssln). A parabola or hyperbola (6, 7): the
   pairs (a, b) are tried for b = 1 .. n - 1, a = 0 .. b - 1, and the first
   pair is taken whose line leaves the other points strictly on one side
   (BSssln; one further point always passes), whose tangent lines meet in a
   point X (BSxln; a pair whose tangents do not meet is passed over) and
   whose triangle B, A, X holds every other point Q: |(X - B) x (A - B)| -
   (|(Q - B) x (A - B)| + |(X - B) x (Q - B)| + |(Q - A) x (X - A)|) within
   dist_tol of 0.
   rc: out; n: in, by address, at least 3; pts, tans: in, n pointers to a
   point of the conic and its tangent point; i, j: out, by address, the ends,
   i < j.
   Codes: 28 an ellipse with points on both sides of its chord; -1 no pair
   accepted, or a kind other than 6, 7 and 8 (a failing BSgenus included);
   -2 *n below 3; 33 scratch memory (more than 100 points). */
SPLINEMATH_API BSboolean BSmaxext(int32_t* rc, const int32_t* n, const double* const* pts,
                                  const double* const* tans, int32_t* i, int32_t* j);

/* Kind of the conic through the end points p0 and p1 with the tangent lines
   p0-t0 and p1-t1 that passes through q: 8 when the tangents are parallel
   (| |d0 . d1| - 1 | < angle_tol for their unit directions); otherwise, X
   the intersection of the tangents (the midpoint of their closest points,
   BSlldist), r = |c1|^2 / (|c2| |c3|) with c1 = (q - p0) x (p1 - p0), c2 =
   (q - p0) x (X - p0), c3 = (q - X) x (X - p1) (r = 4 w^2 for the middle
   weight w of the arc): 6 when |r - 4| < fine_tol, 7 when r >= 4, else 8.
   Never 9.
   rc: out; p0, p1, q, t0, t1: in. Returns the kind, 0 on failure.
   Codes: -2 a tangent of zero length, or q within dist_tol of a tangent
   line or the tangents meeting at an end point (where r has no value);
   codes of BSlldist. */
SPLINEMATH_API int16_t BSgenus(int32_t* rc, const double* p0, const double* p1, const double* q,
                               const double* t0, const double* t1);

/* TRUE when pm and p1 lie strictly on one side of the tangent line p0-t0
   and pm and p0 strictly on one side of the tangent line p1-t1.
   rc: out, always 0; p0, p1, pm, t0, t1: in. */
SPLINEMATH_API BSboolean BSbranch(int32_t* rc, const double* p0, const double* p1, const double* pm,
                                  const double* t0, const double* t1);

/* Preset curve as an empty conic: order 3, periodic 0, non_uniform 1,
   num_poles 0, num_knots 0, planar 1, phy_closed 0, no boundaries.
   rc: out; curve: out. Codes: -2 a null curve, poles or knots (nothing
   written). */
SPLINEMATH_API BSboolean BSconicgen0(int32_t* rc, BScurve* curve);

/* Conic arc from p0 to p1 with the tangent lines p0-t0 and p1-t1 through
   q: one segment (p0, T, p1) with the shoulder parameter of q when q lies
   on the near side of the chord, the two-segment complementary arc of an
   ellipse when it lies on the far side, two segments without forming T
   when the tangents make an angle of about 6 degrees or less (sine 0.1),
   and a half ellipse of two quarter segments (BSrhosplit2) for parallel
   tangents; a shoulder parameter within 1e-7 of 0.5 is a parabola; then
   BSconicgen4.
   rc: out; p0, p1, t0, t1, q: in; curve: out; normal: out; kind: out, by
   address.
   Codes: -2 p0, p1, t0, t1 not spanning a plane (BSpoint3), q outside the
   wedge of the tangents or within dist_tol (as |(p0 - q) x (p1 - q)|) of
   the chord line, or q on the far side of the chord of a conic that is not
   an ellipse; -1 the preset (BSconicgen0) or the build (BSconicgen4)
   failed. */
SPLINEMATH_API BSboolean BSconicgen3(int32_t* rc, const double* p0, const double* p1, const double* t0,
                                     const double* t1, const double* q, BScurve* curve, double* normal,
                                     int32_t* kind);

/* Write the conic into curve: *segs 1 gives one segment (poles p0, t, p1,
   weights (1 - rho, rho, 1 - rho), knots 0 0 0 1 1 1), 3 two segments
   (poles a0, a1, s, b1, b2, weights (1 - rho2, rho2, 1 - rho2, rho2,
   1 - rho2), knots 0 0 0 0.5 0.5 1 1 1). The kind comes from the first
   segment's weights, v = w0 w2 / w1^2: 6 when |v - 1| < fine_tol (the curve
   is then non-rational; an existing weights array is filled with 1.0), 7
   below, else 8, or 9 when g = v L2^2 / (4 L1 L3) is within 100 fine_tol
   of 1 (L1, L2, L3 the legs Q0Q1, Q0Q2, Q1Q2 of the first three poles).
   An ellipse or circle is then rebuilt as an exact arc, by the type that
   BSconicprp gives (so kind reports that type): a circle by BSprepcarc
   from the first to the last point about BSconicprp's centre; an ellipse
   as a circular arc of radius a in the frame of its centre, first-axis
   vertex and second-axis vertex (BSlocalcord; y scaled by a / b and back).
   A rational result has end weights 1 (BSchgcvewts). normal: the unit
   normal (Q1 - Q0) x (Q2 - Q0).
   rc: out; curve: out (room for 7 poles, 7 weights, 10 knots); segs: in,
   by address; kind: out, by address; rho, rho2: in, by address; p0, t, p1:
   in, read for one segment; a0, a1, s, b1, b2: in, read for two segments;
   normal: out.
   Codes: -2 a segment code other than 1 and 3; 3 a null record, poles or
   knots, or a rational result without a weights array; codes of BSnorvec, BSconicprp, BSlocalcord, BScvoton,
   BSprepcarc, BScv_copy, BScvntoo and BSchgcvewts. */
SPLINEMATH_API BSboolean BSconicgen4(int32_t* rc, BScurve* curve, const int32_t* segs, int32_t* kind,
                                     const double* rho, const double* rho2, const double* p0, const double* t,
                                     const double* p1, const double* a0, const double* a1, const double* s,
                                     const double* b1, const double* b2, double* normal);

/* Split the arc (p0, t, p1) of shoulder parameter *rho at its shoulder:
   a0 = p0, a1 = (1 - rho) p0 + rho t, b1 = (1 - rho) p1 + rho t,
   s = s2 = (a1 + b1) / 2, b2 = p1; *rho2 = 1 / (sqrt(2 (1 - rho)) + 1), the
   shoulder parameter of each half.
   rc: out, 0; p0, t, p1: in; rho: in, by address; a0, a1, s, s2, b1, b2:
   out; rho2: out, by address. Returns TRUE. */
SPLINEMATH_API BSboolean BSrhosplit1(int32_t* rc, const double* p0, const double* t, const double* p1,
                                     const double* rho, double* a0, double* a1, double* s, double* s2,
                                     double* b1, double* b2, double* rho2);

/* The split of BSrhosplit1 for parallel end tangents of common direction v
   (a half ellipse): a1 = p0 + lambda v, b1 = p1 + lambda v, s = s2 =
   (a1 + b1) / 2, a0 = p0, b2 = p1, *rho2 = 1 / (sqrt 2 + 1).
   rc: out, 0; p0, p1, v: in; lambda: in, by address; other outputs as
   BSrhosplit1. Returns TRUE. */
SPLINEMATH_API BSboolean BSrhosplit2(int32_t* rc, const double* p0, const double* p1, const double* v,
                                     const double* lambda, double* a0, double* a1, double* s, double* s2,
                                     double* b1, double* b2, double* rho2);

/* Conic bridge of an outside offset corner: the arc from p0 to p1 with the
   tangent lines p0-x and p1-x (BSconic32) through Q. With u = p0 - c,
   v = p1 - c, w = x - c of lengths l1, l2, l3 (tol = zero_tol): when l1 or
   l2 is at most tol, Q = (5 x + p1 + p0) / 7; otherwise alpha and beta the
   angles of u and v to w, d = l1 + (l2 - l1) alpha / (alpha + beta), e the
   distance from c to the midpoint of the closest points of the line c-x and
   the chord p0-p1 (BSdistll), d replaced by (4 l3 + e) / 5 when d >= l3 and
   by (4 e + l3) / 5 when d <= e, and Q = c + d unit(w): with equal offset
   distances Q lies at that distance from the corner towards x.
   p0, x, p1, c: in; curve: out (room as BSconic32); rc: out.
   Codes: -2 x at the corner (l3 at most tol), alpha + beta = 0, or the line
   c-x lying on the chord; codes of BSdistll and BSconic32. */
SPLINEMATH_API void BStransconc(const double* p0, const double* x, const double* p1, const double* c,
                                BScurve* curve, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
