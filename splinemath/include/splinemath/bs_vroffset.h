/* Offsets of planar curves by a distance that changes along the curve.

   The law: the distance at law parameter t in [0, 1] is BSlawcvvals of
   (law_curve, d0, d1, x0, x1) at t, linear from d0 to d1 when law_kind is
   non-zero (law_curve may then be null). The law parameter of a point of
   a piece is its arc-length share of the piece mapped onto the piece's
   share [ta, tb] of the input curve, whose parameters must run over 0 to
   1: an input parametrised outside [0, 1] fails. Distances of one sign
   only: both negative offset by |d0|, |d1| on the other side; opposite
   signs (a law crossing the curve) give -2.

   Side flags: non-zero is side +1 (the side of T x (0, 0, 1)), 0 side -1.
   Results are new BSalloccv curves the caller releases with BSfreecv; the
   caller's out is written only on success. Every routine sets *rc to 0
   first, keeps the whole tolerance table as it was, and logs a non-zero
   code with BSdbgrc under its own name. */
#ifndef SPLINEMATH_BS_VROFFSET_H
#define SPLINEMATH_BS_VROFFSET_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* The offset of one cusp-free piece in the xy plane: exact offset points
   at the law's distances, taken at the nodes of the piece's offset at the
   larger end distance, fitted in that offset's knot vector; smooth
   multiple knots keep the curve tangent-continuous. At the nodes the
   distance is the law's within 1% of |d1 - d0| (the arc lengths are
   sampled at 1% of the control polygon's length). Between the nodes it
   follows the fit, not the law: measured at most 0.3% of |d1 - d0| on a
   half circle of radius 5 (law 1 to 2), 0.1% on a planar cubic of 12
   poles and 4.8% on that cubic made rational with weights alternating 0.7
   and 1.3 (law 0.2 to 0.6), whose speed changes within each span; at a
   constant distance that rational cubic's offset lies within 5.3e-4 of
   it.
   piece: in; side_point: in, x and y, read only when side_given is 0 (the
   side is then the one of that point); normal: not read; side_flag, d0,
   d1, law_kind, x0, x1, ta, tb: by value; law_curve: in; out: out, by
   address; rc: out. Codes: -1 every failure of a routine called (which
   logged its own code) and a side point within dist_tol of the piece; -2
   a null or unsound record, a piece of no length, distances of opposite
   signs. */
SPLINEMATH_API void BSvrcvofntp(BScurve* piece, const double* side_point, int32_t side_given,
                                const double* normal, int16_t side_flag, double d0, double d1,
                                int32_t law_kind, BScurve* law_curve, double x0, double x1, double ta,
                                double tb, BScurve** out, int32_t* rc);

/* BSvrcvofntp, then with fix_start (fix_end) the offset's first (last) leg
   turned parallel to the piece's own (BSmodcvtnpl), keeping its length
   and its end point. Arguments as BSvrcvofntp with fix_start and fix_end
   (16-bit, by value) before out. Codes as BSvrcvofntp. */
SPLINEMATH_API void BSvrcvofwtp(BScurve* piece, const double* side_point, int32_t side_given,
                                const double* normal, int16_t side_flag, double d0, double d1,
                                int32_t law_kind, BScurve* law_curve, double x0, double x1, double ta,
                                double tb, int16_t fix_start, int16_t fix_end, BScurve** out, int32_t* rc);

/* Offsets two consecutive cusp-free pieces by the law and joins them by the
   class of their corner, as BS2cvsoffpg does at one distance: smooth
   leaves them, inside trims them at their crossing (BScvinttrmd) or makes
   them meet (BSexttrmcmp), both at d0 and d1; outside bridges them
   (BSofk3arc) at the distance the offset reaches at the corner (from the
   last pole of piece A to the last pole of offset A). Each piece is offset
   by BSvrcvofwtp over its share, both end legs fixed: piece A over [t0,
   t1], piece B over [t1, t2]. Join modes 1 and 4 offset both pieces, 2 and
   3 only piece B (*offset_a holds the previous corner's offset B, changed
   in place). Degenerate pieces (poles coinciding in x and y) are no
   failure: degenerate_pieces 1 (A), 2 (B) or 3 (both), nothing offset.
   piece_a, piece_b: in; join_mode, d0, d1, t0, t1, t2, law_kind, x0, x1,
   corner_mode (low 16 bits), side (+1 or -1): by value; law_curve: in, may
   be null when law_kind is non-zero; normal: in; pending_trim,
   pending_point: in/out; offset_a: in/out, by address, a new BSalloccv
   record in join modes 1 and 4 (a previous value is neither read nor
   freed); offset_b: out, by address, a new BSalloccv record; both written
   only on success; has_join: out; join_curve: out, by address, a bridge
   the caller releases, or null; degenerate_pieces: out; rc: out. Codes:
   -1 every failure (the callee logged its own code), a null argument, a
   join mode outside 1 to 4 or a side other than +1 and -1; -2 distances
   of opposite signs. No bridge is returned on failure. */
SPLINEMATH_API void BS2cvsoffwl(const BScurve* piece_a, const BScurve* piece_b, int32_t join_mode, double d0,
                                double d1, double t0, double t1, double t2, int32_t law_kind, BScurve* law_curve,
                                double x0, double x1, int32_t corner_mode, int32_t side, const double* normal,
                                int16_t* pending_trim, double* pending_point, BScurve** offset_a,
                                BScurve** offset_b, int16_t* has_join, BScurve** join_curve,
                                int32_t* degenerate_pieces, int32_t* rc);

/* Offsets a curve in the xy plane by the law, the variable-distance twin
   of BSxycvoff: the curve is cut at its cusps (BSfndcvcsp; a cusp at the
   start counts as none), each piece offset over its share of the curve by
   BSvrcvofwtp with both end legs fixed, consecutive pieces joined by
   BS2cvsoffwl, the offsets, bridges and gap lines merged into one curve
   over the curve's range. Both |d0| and |d1| below zero_tol give a copy.
   A physically closed curve is closed at its seam (BSofmkcls at d0) only
   when the offset lies as far from the curve at its last pole as at its
   first (within dist_tol); otherwise the open offset comes back with
   phy_closed 0.
   curve: in, parameters 0 to 1 (a range outside [0, 1] fails, the law
   refusing its parameters); d0, d1, law_kind, x0, x1, corner_mode (low 16
   bits: 1 rounds outside corners), side (+1 or -1): by value; law_curve:
   in, may be null when law_kind is non-zero; normal: in, 3 doubles; out:
   out, by address, a new BSalloccv curve, written only on success; rc:
   out. Codes: -2 a null or unsound argument, distances of opposite signs,
   a curve of no length; -13 the array of pieces; 33 scratch memory; -1
   from the piece offsets, the corner joins and BSofrparcv; codes of
   BSfndcvcsp, BSactivsplt, the merges and BSofmkcls. */
SPLINEMATH_API void BSxycvoffwl(BScurve* curve, double d0, double d1, int32_t law_kind, BScurve* law_curve,
                                double x0, double x1, int32_t corner_mode, const double* normal, int32_t side,
                                BScurve** out, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
