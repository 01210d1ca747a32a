/* Knot insertion and removal: single knots into curves and surfaces, end
   insertion and clamping, refinement by a whole knot vector, interior knots
   raised to multiplicity order - 1, and the choice of knots to keep when a
   fitted curve is thinned. The shape never changes: rational poles stay
   weighted and every formula applies alike to the weighted poles and the
   weights.

   Notation: order k, degree p = k - 1, num_poles n, knots t[0] .. t[n + p],
   active range [t[p], t[n]], interior knots t[k] .. t[n - 1].

   In-place contract of the single-knot insertions (BSadd_ktr, BSadd_kt,
   BSadd_kt2r, BSadd_uktr, BSadd_vktr): the record grows by the number r of
   knots actually inserted (num_poles and num_knots, or the u or v pair) and
   non_uniform (u_ or v_) becomes 1 when r > 0; nothing else is touched.
   With has_room TRUE the caller guarantees room for r more poles (pole rows
   or columns), weights and knots, and nothing is allocated. With has_room
   FALSE the poles, weights (when rational) and knots arrays are replaced by
   new BSdbgalloc blocks of exactly the new size and the old ones released
   with BSdbgfree, so such records must own arrays from the library's
   allocator. With r = 0 nothing is changed. On -13 the record keeps its old
   arrays, counts and values and nothing stays allocated.

   Every routine sets *rc to 0 first and logs a non-zero code under its own
   name. Common codes: 3 a null record, argument or required array; 2 an
   order below 1; -2 fewer poles than the order or num_knots other than
   order + num_poles. */
#ifndef SPLINEMATH_BS_KNOTINS_H
#define SPLINEMATH_BS_KNOTINS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Make the multiplicity of the knot value *u in curve equal to *mult (the
   total, not the number of insertions). Interior knots within knot_tol
   (BSparameters[8]) of *u count towards the existing multiplicity s and the
   new copies take the value of the first of them, so the vector stays
   non-decreasing.
   rc: out; curve: in/out (in-place contract); u: in, by address, read once
   (it may point into the curve's own arrays) and not written; mult: in, by
   address; has_room: in, by address.
   Returns TRUE on success (also when s >= *mult, nothing changed).
   Codes: -2 *u closer than knot_tol to either end of the active range or
   outside it (NaN included), *mult above the degree, or knots that are not
   ordered around *u; -13 no memory for the regrown arrays. */
SPLINEMATH_API BSboolean BSadd_ktr(int32_t* rc, BScurve* curve, const double* u, const int32_t* mult,
                                   const BSboolean* has_room);

/* BSadd_ktr with has_room FALSE: regrows the arrays whenever it inserts.
   Same arguments (without has_room), result and codes; a failure is logged
   under "BSadd_ktr" and then "BSadd_kt". */
SPLINEMATH_API BSboolean BSadd_kt(int32_t* rc, BScurve* curve, const double* u, const int32_t* mult);

/* Insert *u exactly *count times. *u must lie strictly inside the active
   range (no tolerance); an interior knot within knot_tol of it is matched
   as in BSadd_ktr.
   rc: out; curve: in/out (in-place contract); u, count: in, by address;
   has_room: in, by value.
   Returns TRUE on success. Codes: -2 *u not strictly inside, *count below 1
   or above the degree, existing multiplicity + *count above the degree, or
   knots not ordered around *u; -13. */
SPLINEMATH_API BSboolean BSadd_kt2r(int32_t* rc, BScurve* curve, const double* u, const int32_t* count,
                                    BSboolean has_room);

/* BSadd_ktr for the u knots of a surface, applied to every pole row. *u
   must lie strictly inside the u range; knots are matched within the
   surface's knot tolerance (BSsfkttol2). A non-rational surface gets its
   weights pointer set to null first.
   rc: out; surface: in/out (in-place contract; the regrown blocks are
   (u_num_poles + r) x v_num_poles poles and weights and u_num_knots + r
   knots); u, mult, has_room: in, by address.
   Returns TRUE on success. Codes: -2 *u not strictly inside or *mult above
   u_order - 1, or knots not ordered around *u; -13; codes of BSsfkttol2. */
SPLINEMATH_API BSboolean BSadd_uktr(int32_t* rc, BSsurface* surface, const double* u, const int32_t* mult,
                                    const BSboolean* has_room);

/* BSadd_uktr in v: r new pole rows of u_num_poles poles are opened after
   row k. Same arguments, result and codes (in v). */
SPLINEMATH_API BSboolean BSadd_vktr(int32_t* rc, BSsurface* surface, const double* v, const int32_t* mult,
                                    const BSboolean* has_room);

/* End insertion of *u at knot position *index without growing the curve:
   for 0 <= *index <= p - 1 the start side (the first pole and knot are
   dropped), for n <= *index <= num_knots - 2 the end side (the last pole
   and knot are dropped); any other index does nothing. The curve is
   unchanged on its active range.
   rc: out; curve: in/out; u: in, by address, read once (it may point into
   the curve's knots); index: in, by address.
   Returns TRUE always; rc reports an invalid record (3, 2, -2). */
SPLINEMATH_API BSboolean BSadd_ekt(int32_t* rc, BScurve* curve, const double* u, const int32_t* index);

/* BSadd_ekt on the u knots of a surface, applied to every pole row.
   Arguments, result and codes as BSadd_ekt. */
SPLINEMATH_API BSboolean BSadd_uekt(int32_t* rc, BSsurface* surface, const double* u, const int32_t* index);

/* BSadd_ekt on the v knots of a surface, applied to every pole column.
   Arguments, result and codes as BSadd_ekt. */
SPLINEMATH_API BSboolean BSadd_vekt(int32_t* rc, BSsurface* surface, const double* v, const int32_t* index);

/* Clamp both ends of a curve in place (an end already clamped within the
   curve's knot tolerance, BScvkttol2, is left alone) and clear periodic.
   Counts never change and nothing is allocated. A non-rational curve gets
   its weights pointer set to null first.
   rc: out; curve: in/out. Returns TRUE on success.
   Codes: those of BScvkttol2 and BSadd_ekt. */
SPLINEMATH_API BSboolean BScnvtomkt(int32_t* rc, BScurve* curve);

/* Clamp the start (at_end 0) or the end (at_end non-zero) of a curve as
   BScnvtomkt does, and clear periodic.
   at_end: in, by value; curve: in/out; rc: out, codes as BScnvtomkt. */
SPLINEMATH_API void BScnvtmekt(int16_t at_end, BScurve* curve, int32_t* rc);

/* Clamp all four ends of a surface in place, in the order u start, u end,
   v start, v end, with one knot tolerance (BSsfkttol2); then clear
   u_periodic and v_periodic. rc: out; surface: in/out. Returns TRUE on
   success. Codes: those of BSsfkttol2 and the end insertions, the first of
   which stops the sequence. */
SPLINEMATH_API BSboolean BSscnvtomkt(int32_t* rc, BSsurface* surface);

/* Clamp the chosen ends of a surface, in the order of BSscnvtomkt, clearing
   u_periodic after each u end handled and v_periodic after each v end.
   u_start, u_end, v_start, v_end: in, by value (non-zero: clamp that end);
   surface: in/out; rc: out, codes as BSscnvtomkt. */
SPLINEMATH_API void BSscnvtmekt(int16_t u_start, int16_t u_end, int16_t v_start, int16_t v_end,
                                BSsurface* surface, int32_t* rc);

/* The curve in on the refined knot vector knots (Oslo algorithm), written
   into out: order of in, num_poles poles, num_poles + order knots (a copy
   of knots), the flags periodic, non_uniform, rational, planar and
   phy_closed of in, no boundaries. knots must hold every knot of in; knot
   values closer than zero_tol (BSparameters[16]) count as equal.
   in: in; num_poles: in, by value; knots: in (num_poles + order values,
   non-decreasing); out: out, a record whose arrays the caller allocated
   with room for num_poles poles (and weights when in is rational) and the
   knots; rc: out. Codes: 2 order of in outside 1 to 16; -2 num_poles below
   the order of in. */
SPLINEMATH_API void BSadd_kts(const BScurve* in, int32_t num_poles, const double* knots, BScurve* out,
                              int32_t* rc);

/* out = in with every distinct interior knot raised to multiplicity
   order - 1. Knots within the curve's knot tolerance (BScvkttol2) of their
   predecessor form one run, written as copies of the run's first value; a
   run keeps its length when that is order - 1 or more. out needs room for
   num_knots = 2 * order + (sum over the runs of max(run length, order - 1))
   knots and num_knots - order poles (and weights); for a curve whose
   interior runs are all shorter than the order that is
   2 * order + b * (order - 1) knots, b the number of distinct interior
   values. When no knot is added, in is copied (BScv_copy).
   in: in (its weights pointer is set to null when not rational); out: out;
   rc: out. Codes: 33 scratch memory; codes of BScvkttol2, BSadd_kts and
   BScv_copy. */
SPLINEMATH_API void BScvincktm(BScurve* in, BScurve* out, int32_t* rc);

/* Choose keep of the m = num_poles - order interior knots knots[order] ..
   knots[num_poles - 1] of a fitted curve. With keep equal to m they are all
   returned in their given order. Otherwise the knots are ordered by their
   keys (ascending, stable, BStagsorti) and taken in that order in
   consecutive groups of group_sizes[0], group_sizes[1], .. knots (a size of
   0 or less is skipped): whole groups while they fit the remaining quota q
   (keep at first); from the first group of g > q knots, q are taken spread
   over it, the i-th (i = 1 .. q) at position
   trunc((i - 0.5) * (g + 1) / q + 0.5) - 1 of the group. Groups never reach
   past the m knots.
   knots: in; order (16-bit), num_poles, num_groups, keep: in, by value;
   keys: in, one per interior knot; group_sizes: in, num_groups counts;
   out: out, at most keep values, in key order; rc: out.
   Codes: 33 scratch memory (more than 200 interior knots); codes of
   BStagsorti. */
SPLINEMATH_API void BSknot_rem2(const double* knots, int16_t order, int32_t num_poles, const int32_t* keys,
                                const int32_t* group_sizes, int32_t num_groups, int32_t keep, double* out,
                                int32_t* rc);

SPLINEMATH_END_DECLS

#endif
