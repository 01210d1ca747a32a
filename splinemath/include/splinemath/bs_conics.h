/* Circles through three points, the conic of a rational quadratic segment,
   tests whether a curve is a circular arc, a full circle or a straight line,
   and the conversion between angles and parameters on the library's
   circular arcs (order-3 rational curves of segments of at most 120
   degrees).

   Points and vectors are three doubles. Conic types: 6 parabola, 7
   hyperbola, 8 ellipse, 9 circle. Arc kinds: 0 not an arc, 1 circular arc, 2
   full circle. Every routine sets *rc to 0 first and logs a non-zero code
   under its own name; the arc and line tests report "not an arc" through
   kind with rc 0. Tolerances read: dist_tol, dist_sqtol, angle_tol. */
#ifndef SPLINEMATH_BS_CONICS_H
#define SPLINEMATH_BS_CONICS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Circle through p0, p1, p2: centre, radius and the unit normal
   (p1 - p0) x (p2 - p1), so the points run counter-clockwise about it.
   rc: out, -2 coincident or collinear points, codes of BSptlnplan; p0, p1,
   p2: in; centre: out; radius: out, by address; normal: out. Returns TRUE
   on success. */
SPLINEMATH_API BSboolean BScircprop(int32_t* rc, const double* p0, const double* p1, const double* p2,
                                    double* centre, double* radius, double* normal);

/* Conic of the rational quadratic segment with unweighted poles P0, P1, P2
   and weights *w0, *w1, *w2 in the plane of the unit normal. With
   k = w0 w2 / w1^2: parabola when |k - 1| < 3e-10 (writes focus1, vertex1),
   ellipse above (all outputs: centre, semi-axes a >= b along the axes
   through vertex1/vertex2 and minor1/minor2, foci on the a axis), hyperbola
   below (centre, a, focus1 and vertex1 on the branch of the segment, minor1
   and minor2 = vertex1 +- b times the in-plane normal of the axis), circle
   when the semi-axes agree (centre and a, the radius). Other outputs are
   left untouched.
   rc: out, -7 collinear poles, -2 w0 w2 <= 3e-10, -6 |w1| <= 3e-10, codes
   of BScollin, BSnorvec, BSlldist, BSeigcon; normal, P0, P1, P2: in; w0, w1,
   w2: in, by address; type: out; centre: out; a, b: out, by address;
   focus1, focus2, vertex1, vertex2, minor1, minor2: out. Returns TRUE on
   success. */
SPLINEMATH_API BSboolean BScncprop(int32_t* rc, const double* normal, const double* P0, const double* P1,
                                   const double* P2, const double* w0, const double* w1, const double* w2,
                                   int32_t* type, double* centre, double* a, double* b, double* focus1,
                                   double* focus2, double* vertex1, double* vertex2, double* minor1,
                                   double* minor2);

/* Conic of an order-3 curve of 3, 5, 7 or 9 poles, from the span whose
   three poles have the largest sum of squared leg lengths: type 9 with
   centre and radius (a) when that span is a circular arc (BStstcvcarc),
   else BScncprop in the plane of the poles. An ellipse is oriented: vertex1
   (and focus1) is the vertex nearer the curve's first pole, and minor1 lies
   so that unit(vertex1 - centre) x unit(minor1 - centre) points along the
   plane normal. Outputs as BScncprop.
   curve: in; type: out; centre: out; a, b: out, by address; focus1 ..
   minor2: out; rc: out, -2 another order or pole count, or no span longer
   than the knot tolerance, -1 poles on a point or a line, codes of
   BSplanar2, BScvndegspn, BStstcvcarc and BScncprop. */
SPLINEMATH_API void BSconicprp(BScurve* curve, int32_t* type, double* centre, double* a, double* b,
                               double* focus1, double* focus2, double* vertex1, double* vertex2, double* minor1,
                               double* minor2, int32_t* rc);

/* Whether three weighted poles form a circular arc: kind 0 (with centre and
   the plane normal), 1 when they coincide (centre their mean), 2 collinear
   or not an arc. Only the positions are tested, not the weights.
   P0, P1, P2: in, weighted; w0, w1, w2: in, by value; centre, normal: out;
   kind: out; rc: out, codes of BSptlnplan, BSnorvec, BSlldist. */
SPLINEMATH_API void BSt3polcarc(const double* P0, const double* P1, const double* P2, double w0, double w1,
                                double w2, double* centre, double* normal, int16_t* kind, int32_t* rc);

/* Whether a rational curve of order 3 or more is a circular arc (kind 1) or
   a full circle (kind 2, a closed curve or one whose ends meet within
   dist_tol) within tol: the centres and radii of curvature at the node
   values (or, for three poles, the circle through them) must agree within
   tol. For kinds 1 and 2 centre and radius are written and the exact arc or
   circle (BSprepcarc or BSprepcircp) is built into arc; otherwise they are
   0. curve: in; tol: in, by value; kind: out; centre: out; radius: out, by
   address; arc: out, the caller's record with room for 7 poles, 7 weights
   and 10 knots; rc: out, 33 scratch (above 100 poles), codes of BSnodevals,
   BSrdcencrcv (other than -6), BSnorvec, BSprepcircp, BSprepcarc. */
SPLINEMATH_API void BStstcvarct(BScurve* curve, double tol, int16_t* kind, double* centre, double* radius,
                                BScurve* arc, int32_t* rc);

/* The library's own arc test: a rational order-3 curve of 3, 5 or 7 poles
   with equal legs (within dist_tol) and the knots 1/2 (5 poles) or 1/3, 2/3
   (7 poles) within the knot tolerance, then BStstcvarct with dist_tol.
   curve: in; kind: out; centre: out; radius: out, by address; rc: out,
   codes of BScvkttol2 and BStstcvarct. */
SPLINEMATH_API void BStstcvcarc(BScurve* curve, int16_t* kind, double* centre, double* radius, int32_t* rc);

/* BStstcvarct with tol = dist_tol into the caller's arc record. */
SPLINEMATH_API void BStstcvfarc(BScurve* curve, int16_t* kind, double* centre, double* radius, BScurve* arc,
                                int32_t* rc);

/* Whether a curve is a straight line: kind 2 when all poles coincide
   (start and end not written), 1 for a line with its end points start and
   end (extreme poles, or the turning points of the curve when an extreme
   pole is inside the polygon; start lies at the curve's beginning), 0
   otherwise. curve: in; kind: out; start, end: out; rc: out, 33 scratch
   (above 500 poles), codes of BStstcvdegn, BSlsqptlnpl, BSsrtptslnv. */
SPLINEMATH_API void BStstcvfln(BScurve* curve, int16_t* kind, double* start, double* end, int32_t* rc);

/* Parameter u (0 to 1) of the point at angle (radians, modulo 2 pi) on an
   arc of the given sweep in the form of BSprepcarc; a negative sweep runs
   clockwise. Angles beyond the sweep give 1.
   sweep, angle: in, by value; u: out, by address; rc: out, -2 for |sweep|
   below 2.22e-15, codes of BSdmod and BSrpoly. */
SPLINEMATH_API void BSangarctou(double sweep, double angle, double* u, int32_t* rc);

/* Angle (0 to 2 pi, counter-clockwise about N from X) of the unit direction
   P, whether it lies on the arc of the given sweep (within angle_tol), and
   its arc parameter (BSangarctou; an angle just above the sweep is clamped
   to it). N, X: in, unit normal and start direction; sweep: in, by value;
   P: in; u: out, written only when *on_arc is 1; angle: out; on_arc: out;
   rc: out, -6 when N and X are parallel, codes of BSangarctou. */
SPLINEMATH_API void BSarcangpar(const double* N, const double* X, double sweep, const double* P, double* u,
                                double* angle, int16_t* on_arc, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
