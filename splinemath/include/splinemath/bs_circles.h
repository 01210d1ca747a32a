/* Exact full circles and the circular arc through three points, as order-3
   rational curves with their poles stored multiplied by their weights.

   Every routine fills a BScurve whose poles, knots and weights arrays the
   caller allocated: a full circle needs 7 poles, 7 weights and 10 knots, an
   arc what BSprepcarc writes (up to 7 poles and 10 knots). Points and
   vectors are three doubles. rc: out, set to 0 on entry; a non-zero code is
   logged with BSdbgrc under the routine's own name. Each routine returns
   TRUE on success, FALSE on failure. */
#ifndef SPLINEMATH_BS_CIRCLES_H
#define SPLINEMATH_BS_CIRCLES_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Full circle of radius *radius about centre in the plane normal to normal,
   three 120-degree segments on the circumscribed equilateral triangle. With
   n, U, V the basis of BSbasisvect(normal) (V = n x U) it starts at
   centre + r U and runs counter-clockwise about n, first towards +V; the
   unweighted poles are c + rU, c + rU + sqrt(3) r V, c - (r/2) U +
   (sqrt(3)/2) r V, c - 2rU, c - (r/2) U - (sqrt(3)/2) r V, c + rU -
   sqrt(3) r V and c + rU again, with weights 1, 0.5, 1, 0.5, 1, 0.5, 1;
   knots 0 0 0 1/3 1/3 2/3 2/3 1 1 1; order 3, 7 poles, periodic 0,
   non_uniform 1, rational 1, planar 1, phy_closed 1, no boundaries.
   rc: out; centre: in; radius: in, by address; normal: in, need not be a
   unit vector; curve: out; axis: out, may be null, the unit normal; kind:
   out, by address, may be null, 9 (a circle) on success.
   Codes: 3 a null centre, radius, normal or curve, or a curve without
   poles, knots or weights; -2 a radius not above dist_tol; -6 a zero normal
   (BSbasisvect). Every argument is checked before anything is written: a
   failing call changes neither curve, axis nor kind. */
SPLINEMATH_API BSboolean BSprepcirc(int32_t* rc, const double* centre, const double* radius,
                                    const double* normal, BScurve* curve, double* axis, int32_t* kind);

/* Full circle of radius *radius about centre in the plane z = centre[2]:
   BSprepcirc with the normal (0, 0, 1), so it starts at centre + (r, 0, 0)
   and runs counter-clockwise seen from +z.
   rc: out; radius: in, by address; centre: in; curve: out (room above).
   Codes: -2 a radius not greater than 0 (BSprepcirc is not called); 3 a
   null radius; codes of BSprepcirc (-2 for a radius not above dist_tol). */
SPLINEMATH_API BSboolean BScirrdcr(int32_t* rc, const double* radius, const double* centre, BScurve* curve);

/* Circular arc from p0 through p1 to p2: its normal is unit((p2 - p1) x
   (p0 - p1)), about which the arc runs counter-clockwise from p0 past p1;
   its centre the meeting point of the two chord bisectors (the midpoint of
   their closest points, BSlldist); the arc is BSprepcarc(p0, centre, p2,
   normal), whose first pole is then set to p0 and last to p2 exactly (their
   weights are 1), so that the end points do not carry the rounding of the
   centre.
   rc: out; p0, p1, p2: in; curve: out (room for 7 poles, 7 weights, 10
   knots).
   Codes: -7 collinear or coincident points (BScollin; curve untouched);
   codes of BScollin, BSnorvec, BSlldist and BSprepcarc. */
SPLINEMATH_API BSboolean BSarc3pts(int32_t* rc, const double* p0, const double* p1, const double* p2,
                                   BScurve* curve);

SPLINEMATH_END_DECLS

#endif
