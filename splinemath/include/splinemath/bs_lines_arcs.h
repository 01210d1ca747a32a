/* Elementary curves: straight lines, point curves, circular arcs and full
   circles, the join of two curves and chord-length knot vectors.

   Every routine fills a BScurve whose poles, knots and (where a rational
   result is possible) weights arrays the caller has allocated large enough;
   none allocates or frees a record array. The header fields a routine lists
   are set; periodic, phy_closed and num_boundaries are 0 and boundaries
   null unless stated. Rational poles are stored multiplied by their weights.
   rc: out, set to 0 on entry; a non-zero code is logged with BSdbgrc under
   the routine's own name. A failed call may leave header fields written;
   treat the record as undefined then. Line codes: 17 distinct end points,
   18 coincident ones; conic kind 9 is a circle. */
#ifndef SPLINEMATH_BS_LINES_ARCS_H
#define SPLINEMATH_BS_LINES_ARCS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Order-2 line from p0 to p1 (2 poles, knots 0 0 1 1, not rational), also
   for coincident points.
   rc: out, 3 for a null point or record (nothing written) or a record
   without poles or knots (header written); p0, p1: in; curve: in/out;
   code: out, by address, may be null: 17 or 18. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSptlngen(int32_t* rc, const double* p0, const double* p1, BScurve* curve,
                                   int32_t* code);

/* BSptlngen refusing coincident end points.
   rc: out, -6 when p0 and p1 coincide (squared distance not above
   dist_sqtol), codes of BSptlngen; other arguments as BSptlngen (code is
   written only with 17). Returns TRUE on success. */
SPLINEMATH_API BSboolean BSlngen(int32_t* rc, const double* p0, const double* p1, BScurve* curve,
                                 int32_t* code);

/* Line of the given order from p0 to p1: poles equally spaced on the
   segment (all equal to p0 when the points coincide), knots order zeros and
   order ones, weights 1.0 when rational, else weights null.
   p0, p1: in; order: in, by value (16-bit; read as a value, the argument
   list marks no pointer); rational: in, by value (16-bit); curve: in/out
   (room for order poles, 2 order knots, order weights when rational);
   rc: out, 2 for an order below 1 (nothing written). */
SPLINEMATH_API void BSlngenord(const double* p0, const double* p1, int16_t order, BSboolean rational,
                               BScurve* curve, int32_t* rc);

/* Point curve: order poles at point, knots order zeros and order ones,
   weights 1.0 when rational, else weights null.
   point: in; order, rational: in, by value (16-bit; read as values);
   curve: in/out (room as BSlngenord); rc: out, always 0. */
SPLINEMATH_API void BSptcvgen(const double* point, int16_t order, BSboolean rational, BScurve* curve,
                              int32_t* rc);

/* Circular arc from start about centre, counter-clockwise seen from the tip
   of normal, to where the ray from centre through end meets the circle: an
   order-3 rational curve of 1, 2 or 3 segments (sweep up to 120 degrees, up
   to 240, beyond), 3, 5 or 7 poles, knots 0 0 0 [1/2 1/2 | 1/3 1/3 2/3 2/3]
   1 1 1, middle weights cos(half a segment's angle), planar 1. Pole 0 is
   start and the last pole the adjusted end exactly.
   rc: out, -2 when two of start, centre, end (or start and the adjusted end)
   coincide or the end tangents of a one-segment arc are parallel, -6 a zero
   normal or a normal along start - centre, -5 a vanishing middle pole
   offset, 3 a record without poles, knots or weights, codes of BSlldist;
   start, centre, end, normal: in; curve: in/out (room for 7 poles, 10 knots,
   7 weights); unit_normal: out, the unit normal (may be normal);
   kind: out, by address, may be null: 9. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSprepcarc(int32_t* rc, const double* start, const double* centre, const double* end,
                                    const double* normal, BScurve* curve, double* unit_normal, int32_t* kind);

/* Full circle about centre through point, in the plane of the direction of
   point - centre and of normal x (point - centre): 7 poles (the first equal
   to the last), 10 knots 0 0 0 1/3 1/3 2/3 2/3 1 1 1, weights 1 0.5 1 0.5 1
   0.5 1, planar 1, phy_closed 1.
   rc: out, 3 for a null centre, point, normal or record, or a record without
   poles, knots or weights; -2 for a radius or normal length not above
   dist_tol; -6 when point - centre lies along normal; centre, point, normal:
   in; curve: in/out; unit_normal: out, may be null; kind: out, by address,
   may be null: 9. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSprepcircp(int32_t* rc, const double* centre, const double* point,
                                     const double* normal, BScurve* curve, double* unit_normal,
                                     int32_t* kind);

/* Chord-length knots for *n points: order zeros, interior knots at the
   running chord lengths (even order) or the means of neighbouring ones (odd
   order), order ones; periodic knots repeat the end spacings; mapped onto
   [0, 1]. A chord shorter than dist_tol counts as 2 dist_tol. *n equal to
   the order gives order zeros and order ones (periodic: i - order + 1).
   rc: out, -2 for an order below 2 or fewer points than the order, 33
   scratch exhausted, codes of BSnorkts; n: in, by address; points: in;
   order, periodic: in, by address; knots: out (*n + order doubles).
   Returns TRUE on success. */
SPLINEMATH_API BSboolean BSchrdlkts(int32_t* rc, const int32_t* n, const double* points, const int16_t* order,
                                    const BSboolean* periodic, double* knots);

/* Chord-length knots for a grid of u_num x v_num points (u index fastest):
   the u knots are the mean of BSchrdlkts over the rows, the v knots over
   the columns, their ends completed (periodic) or 0 and 1.
   u_order, v_order, u_num, v_num, u_periodic, v_periodic: in, by value;
   points: in; u_knots: out (u_num + u_order doubles); v_knots: out (v_num +
   v_order doubles); rc: out, -2 for no rows or columns, 33 scratch
   exhausted, codes of BSchrdlkts. */
SPLINEMATH_API void BSchrdlskts(int16_t u_order, int16_t v_order, int32_t u_num, int32_t v_num,
                                BSboolean u_periodic, BSboolean v_periodic, const double* points,
                                double* u_knots, double* v_knots, int32_t* rc);

/* Join of two open curves of one order, cv2 after cv1: the knots of cv1
   but its last, then those of cv2 from index order on, shifted so that the
   junction keeps cv1's end value with multiplicity order - 1; the poles of
   cv1, then cv2's poles from the second on. A rational result (either input
   rational) scales the weights so that they agree at the junction. When
   neither input is degenerate and the ends meet within dist_tol the result
   is closed, both end points moved to their mean. planar is 1 only for
   coplanar poles; non_uniform 1.
   cv1, cv2: in; out: in/out (room for m1 + m2 - 1 poles, order + m1 + m2 - 1
   knots, m1 + m2 - 1 weights when either input is rational); rc: out, -1
   for different orders, -6 for a closed input, -2 for an input with fewer
   poles than its order (nothing written in these cases), codes of
   BStstcvdegn and BSptlnplan. */
SPLINEMATH_API void BScomb2cvs(const BScurve* cv1, const BScurve* cv2, BScurve* out, int32_t* rc);

/* BScomb2cvs, then the knots mapped onto [0, 1] with BSnorkts.
   rc: out, codes of BScomb2cvs and BSnorkts; cv1, cv2: in; out: in/out.
   Returns TRUE on success. */
SPLINEMATH_API BSboolean BS2cvsto1(int32_t* rc, const BScurve* cv1, const BScurve* cv2, BScurve* out);

SPLINEMATH_END_DECLS

#endif
