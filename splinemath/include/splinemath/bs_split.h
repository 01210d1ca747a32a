/* Splitting and cutting curves, single spans and Bezier pieces, restart of
   closed curves, reversal, linear reparametrisation and physical closure.
   Parameters are compared with knots within the curve's own knot tolerance
   (BScvkttol2, called ktol below); every routine that takes it first stores
   null in the weights of a non-rational input curve. A planar-test flag asks
   for the result's planar field from BStst_plan (else it is 0); a
   closure-test flag for its phy_closed field from BScvtstclsd.
   Result records are the caller's, their arrays allocated (BSalloccv) with
   the room stated, unless a routine says that it allocates. Every routine
   sets *rc to 0 first and logs a non-zero code under its own name.
   Scalars are passed by address unless "by value" is said.
   Besides the codes listed with each routine: 3 for a null curve or result
   record or a missing pole, knot or weight array; -2 for an input curve of
   order below 2, with fewer poles than its order, a knot count other than
   order + num_poles or a rational flag without weights (BSrev_cv alone
   takes any record and always succeeds).

   Room for parts across the seam of a closed curve: such a part is two
   pieces joined, and can need up to num_poles + order - 1 poles (and
   weights) and num_poles + 2 * order - 1 knots, more than the input has.
   BSpartofcv, BSpardelcv and BSclcvshffl (so BScv_shffl) then grow the
   result's arrays with BSdbgralloc when they are smaller than the part;
   this needs arrays from the library's caller-owned allocator (BSalloccv).
   At debug level 20 an array that is not such a block gives -2 and the
   result is left as it was; -13 when a block cannot be grown. */
#ifndef SPLINEMATH_BS_SPLIT_H
#define SPLINEMATH_BS_SPLIT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* The part of curve between *u0 and *u1 (either order) as a clamped curve:
   parameters within ktol of a range end or of an interior knot are snapped
   to it; both at the range ends give a clamped copy. The result keeps the
   input's parameters, order and rational flag; periodic 0, non_uniform 1,
   phy_closed 0, no boundaries.
   rc: out; curve: in (weights nulled when not rational); u0, u1: in; out:
   out, room for num_poles poles (and weights) and num_poles + order knots
   (the part never has more; out may be curve); planar_test: in.
   Returns TRUE on success. Codes: -2 |u1 - u0| < ktol, -1 a parameter
   outside the range by more than ktol, 33 scratch, codes of BScvkttol2,
   BScv_copy, BSadd_ktr, BScnvtmekt, BScnvtomkt, BSfindspn, BStst_plan (its
   -1 is taken as "not planar"). knot_tol is always restored. */
SPLINEMATH_API BSboolean BSactivsplt(int32_t* rc, BScurve* curve, const double* u0, const double* u1,
                                     BScurve* out, const BSboolean* planar_test);

/* Split curve at *u (snapped to the last knot within ktol) into left and
   right pieces that keep the parameters. u at (within ktol of) the range
   start: left empty (num_poles 0) and right a copy; at the end: right empty
   and left a copy. For a split inside span s with r knot insertions, left
   needs s + 1 poles and order + s + 1 knots, right num_poles - s + r poles
   and num_poles - s + r + order knots (r <= order - 1); arrays left null are
   allocated with BSdbgalloc (the caller frees them). A piece whose ends meet
   within dist_sqtol gets phy_closed and exact closure (BScvsetclsd).
   rc: out; curve: in (weights nulled when not rational); u: in; left,
   right: out (records distinct from curve); planar_test: in.
   Returns TRUE on success. Codes: -2 u at an interior knot of multiplicity
   order or more, -13 an allocation failed (arrays allocated by the call are
   released and their pointers null again), codes of BScvkttol2, BSfindspn,
   BScv_copy, BScvsetclsd, BStst_plan. */
SPLINEMATH_API BSboolean BScvsplit(int32_t* rc, BScurve* curve, const double* u, BScurve* left,
                                   BScurve* right, const BSboolean* planar_test);

/* The part of curve from u0 to u1 that contains u_mid (a closed curve) or
   the part between u0 and u1 (an open one), normalised to [0, 1]. Equal u0
   and u1 (within ktol) give a point curve at their mean parameter when
   u_mid lies between them or the curve is open; on a closed curve the other
   case is the whole curve restarted at u0. A part through the seam joins
   [max(u0, u1), end] and [start, min(u0, u1)].
   rc: out; curve: in (weights nulled when not rational); u0, u_mid, u1: in,
   by value; out: out, room for num_poles poles and num_poles + order knots
   (a seam part: see the room note above; grown when it needs more).
   Returns TRUE on success. Codes: -1, -2 as BSactivsplt, 33 scratch, -13
   and -2 growing out (room note), codes of BSactivsplt, BSnorkts, BScveval,
   BScomb2cvs. */
SPLINEMATH_API BSboolean BSpartofcv(int32_t* rc, BScurve* curve, double u0, double u_mid, double u1,
                                    BScurve* out);

/* curve without the range from u0 to u1 that contains u_mid (closed curve;
   u_mid is ignored for an open one), in one or two pieces normalised to
   [0, 1]. Open: a range touching an end leaves one piece, an interior range
   two (out1 before, out2 after). Closed: one piece, through the seam when
   the deleted range does not; a deleted range that ends at the start or end
   of the curve leaves the one part that remains.
   curve: in (weights nulled when not rational); u0, u_mid, u1: in, by
   value; count: out (1 or 2); out1, out2: out, room for num_poles poles and
   num_poles + order knots (out1 across the seam: see the room note); rc:
   out. Codes: -2 an empty range (|u0 - u1| < ktol), the whole range, u_mid
   within ktol of u0 or u1 on a closed curve; -1 a parameter outside the
   range; 33 scratch; -13 and -2 growing out1; codes of BSactivsplt,
   BSnorkts, BScomb2cvs. */
SPLINEMATH_API void BSpardelcv(BScurve* curve, double u0, double u_mid, double u1, int32_t* count,
                               BScurve* out1, BScurve* out2, int32_t* rc);

/* Break curve at its interior knots of multiplicity order - 1 (within ktol)
   into *count pieces, each allocated here (BSalloccv with the input's order,
   num_poles and rational flag) with phy_closed from BScvtstclsd; without
   such knots the single piece is a copy. The caller frees every piece with
   BSfreecv and the array with BSdbgfree. On failure nothing stays
   allocated: *pieces is null and *count 0.
   rc: out; curve: in (weights nulled when not rational); count: out;
   pieces: out, the address of the array of piece pointers; planar_test: in.
   Returns TRUE on success. Codes: 33 scratch, -13 an allocation, codes of
   BSfindmkts, BSactivsplt, BScvtstclsd, BScv_copy. */
SPLINEMATH_API BSboolean BSbreakcv(int32_t* rc, BScurve* curve, int32_t* count, BScurve*** pieces,
                                   const BSboolean* planar_test);

/* Span *span (order - 1 to num_poles - 1) of curve as a curve of one span:
   order poles and weights, the 2 * order knots around it (not clamped),
   periodic 0, non_uniform and rational of the input, no boundaries. With the
   closure test phy_closed comes from BScvtstclsd (and BScvsetclsd makes a
   closed span exact), without it phy_closed is 0.
   rc: out; span: in; curve: in (weights nulled when not rational); out:
   out, room for order poles and 2 * order knots; planar_test,
   closure_test: in. Returns TRUE on success. Codes: -2 a span outside the
   curve (out untouched), codes of BScvkttol2, BScvtstclsd, BScvsetclsd,
   BStst_plan (its -1 taken as "not planar"). */
SPLINEMATH_API BSboolean BSextrcvspn(int32_t* rc, const int32_t* span, BScurve* curve, BScurve* out,
                                     const BSboolean* planar_test, const BSboolean* closure_test);

/* Span span of curve as a Bezier curve: BSextrcvspn, then full-multiplicity
   end knots (BScnvtomkt). rc: out; span: by value; curve: in; out: out, as
   BSextrcvspn; planar_test, closure_test: by value. Returns TRUE on success.
   Codes of BSextrcvspn and BScnvtomkt. */
SPLINEMATH_API BSboolean BSspn_t_bz(int32_t* rc, int32_t span, BScurve* curve, BScurve* out,
                                    BSboolean planar_test, BSboolean closure_test);

/* Every non-empty span of curve as a Bezier curve (BSspn_t_bz with the
   planar and closure tests), into the caller's records pieces[0], ...
   rc: out; curve: in; count: out, the number made (not written on
   failure); pieces: in, one record per non-empty span, each with room for
   order poles and 2 * order knots. Returns TRUE on success; stops at the
   first failure with its code. */
SPLINEMATH_API BSboolean BScvtobz(int32_t* rc, BScurve* curve, int32_t* count, BScurve** pieces);

/* curve reparametrised linearly onto [a, b] (its active range). out may be
   curve; otherwise curve is copied into out first, out keeping its own
   boundary array, which receives the input's boundaries mapped the same way
   (none when out has no boundary array).
   curve: in (weights nulled when not rational); a, b: by value; out: out,
   room as curve; rc: out. Codes: -2 b - a < ktol or an empty active range
   (out untouched), codes of BScvkttol2 and BScv_copy. */
SPLINEMATH_API void BSreparmcv(BScurve* curve, double a, double b, BScurve* out, int32_t* rc);

/* Reverse curve in place: poles, weights and knots mirrored in the active
   range, boundary list reversed and mapped. rc: out, always 0; curve:
   in/out. Returns TRUE. */
SPLINEMATH_API BSboolean BSrev_cv(int32_t* rc, BScurve* curve);

/* curve restarted at *u: a physically closed curve goes to BSclcvshffl; an
   open curve is reversed when u is at (within ktol of) its end, so that it
   starts there, and copied unchanged otherwise.
   rc: out; curve: in (weights nulled when not rational); u, forward: in;
   out: out (may be curve). Returns TRUE on success. Codes of BSclcvshffl,
   BScvkttol2, BScv_copy. */
SPLINEMATH_API BSboolean BScv_shffl(int32_t* rc, BScurve* curve, const double* u, const BSboolean* forward,
                                    BScurve* out);

/* A closed curve restarted at *u, running forward (*forward non-zero) or
   backward from there, normalised to [0, 1]; u at either range end gives a
   copy (reversed when backward).
   rc: out; curve: in (weights nulled when not rational); u, forward: in;
   out: out (may be curve), room for num_poles + order - 1 poles and
   num_poles + 2 * order - 1 knots (see the room note: grown otherwise).
   Returns TRUE on success. Codes: 33 scratch, -13 and -2 growing out, codes
   of BScvsplit, BS2cvsto1, BSnorkts, BScv_copy, BSstfrecvfl. */
SPLINEMATH_API BSboolean BSclcvshffl(int32_t* rc, BScurve* curve, const double* u, const BSboolean* forward,
                                     BScurve* out);

/* Set phy_closed of curve to 1 when its points at the two range ends are
   closer than dist_sqtol (squared), else 0. curve: in/out; rc: out, codes of
   BScveval. */
SPLINEMATH_API void BScvtstclsd(BScurve* curve, int32_t* rc);

/* Make a curve with phy_closed set exactly closed: full-multiplicity end
   knots (BScnvtomkt), then both end poles replaced by their mean (the mean
   of the Cartesian points, reweighted with each end's weight). Nothing for
   an open curve. curve: in/out; rc: out, codes of BScnvtomkt. */
SPLINEMATH_API void BScvsetclsd(BScurve* curve, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
