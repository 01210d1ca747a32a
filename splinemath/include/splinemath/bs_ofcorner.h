/* Corners of planar offsets: the class of a corner, the join of two
   consecutive offset pieces, the trim of offsets that cross at an inside
   corner, the extension of offsets that do not reach each other, and the
   bridge of an outside corner.

   Piece A is the input piece that ends at the corner, piece B the one that
   starts there; offset A and offset B are their offsets. Everything works in
   the plane z = 0 of the xy frame: z values are set to 0 for the tests and
   intersections and restored on what is returned. side +1 puts an offset on
   the side of T x N (T the unit tangent, N the plane's normal). Every
   routine sets *rc to 0 first and logs a non-zero code with BSdbgrc under
   its own name. Scalars are passed by value unless "by address" is said.

   Corner classes: 1 smooth, 2 inside, 3 outside. Join kinds of a bridge:
   -61 a straight line (order 2, 2 poles, knots 0, 0, 1, 1), -62 a sharp
   polyline of 3 poles (knots 0, 0, k, 1, 1) or 4 poles (0, 0, 0.25, 0.75,
   1, 1), -63 a circular arc (order 3, rational, room for 7 poles), -64 a
   conic arc (order 3, rational, room for 9 poles), -65 nothing built. */
#ifndef SPLINEMATH_BS_OFCORNER_H
#define SPLINEMATH_BS_OFCORNER_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Classifies the corner of the path before, corner, after: 3 when before
   and after coincide within dist_tol (the path turns back onto itself); 1
   when the path runs straight on within angle_tol; otherwise, a reversal
   within angle_tol included, s = side x ((din x dout) . normal) with din =
   corner - before, dout = after - corner gives 3 when s > 0 (outside) and 2
   when s < 0 (inside); an exact reversal (s = 0) is outside.
   rc: out, 0; before, corner, after, normal: in, 3 doubles each; side: in,
   by address; corner_class: out. Returns TRUE. */
SPLINEMATH_API BSboolean BSzigzag(int32_t* rc, const double* before, const double* corner, const double* after,
                                  const double* normal, const int32_t* side, int32_t* corner_class);

/* Offsets two consecutive pieces at dist and joins them by the class of
   their corner (BSzigzag on the unit end tangents; a smooth corner whose
   offsets' ends lie farther apart than dist_tol takes the sign of its
   turn): smooth leaves them, inside trims them at their intersection
   (BScvinttrmd) or makes them meet (BSexttrmcmp), outside bridges them
   (BSofk3arc). Join modes 1 and 4 offset both pieces, 2 and 3 only piece B
   (offset_a holds the previous corner's result); the pending trim carries
   an inside corner's intersection to the next corner, where offset A's
   start is cut there. Degenerate pieces (poles coinciding in x and y) are
   no failure: degenerate_pieces is 1 (A), 2 (B) or 3 (both), rc 0 and the
   offsets untouched.
   piece_a, piece_b: in; join_mode, corner_mode (low 16 bits), side: by
   value; dist: by value; normal: in; pending_trim, pending_point: in/out;
   offset_a, offset_b: in/out, records whose arrays come from the library's
   allocator (they may be exchanged for larger ones); has_join: out;
   join_curve: out, by address, a bridge the caller releases, or null;
   degenerate_pieces: out; rc: out. Codes: -1 any failure (the failing
   callee logs its own code), including a join mode outside 1 to 4, a side
   other than +1 or -1 and null arguments; no bridge is returned then. */
SPLINEMATH_API void BS2cvsoffpg(const BScurve* piece_a, const BScurve* piece_b, int32_t join_mode, double dist,
                                int32_t corner_mode, int32_t side, const double* normal, int16_t* pending_trim,
                                double* pending_point, BScurve* offset_a, BScurve* offset_b, int16_t* has_join,
                                BScurve** join_curve, int32_t* degenerate_pieces, int32_t* rc);

/* Trims two offsets that cross at an inside corner at their crossing: of
   several, the one with the largest parameter on offset A; with overlaps
   only, the second end of the first overlap. A crossing at the shared ends
   (end of A and start of B, or start of A and end of B) does not count when
   the far ends lie closer than max(dist_a, dist_b) in x and y; in join mode
   4 a single crossing at the start of A and the end of B gives -12 at once.
   Offset A keeps its part before the crossing (from its closest point to
   pending_point when pending_trim is set); offset B its part after it in
   join modes 3 and 4 only. After a crossing pending_trim is 1 and
   pending_point the crossing; a part that would be empty is the point
   curve at that end.
   dist_a, dist_b, join_mode: by value; offset_a, offset_b: in/out, trimmed
   in place; pending_point: in/out, 3 doubles; pending_trim: in/out; status:
   out, 0; rc: out. Codes: -12 the offsets do not meet (a normal outcome;
   they are then changed only as the pending trim demands); -2 a null or
   malformed argument; codes of BScvcvint, BSactivsplt, BSmdstptcv and
   scratch memory (33). */
SPLINEMATH_API void BScvinttrmd(double dist_a, double dist_b, BScurve* offset_a, BScurve* offset_b,
                                int32_t join_mode, double* pending_point, int16_t* pending_trim, int32_t* status,
                                int32_t* rc);

/* Makes two offsets that do not reach each other meet: extended along the
   polynomials of their end spans (BSpolyxcvcv), accepted when neither grows
   by more than L = f x dmax in arc length (f 3, 2, 1.5 or 1 as dmin / dmax
   is at most 0.3, 0.5, 0.8 or above); else along the end tangent of A (or
   then of B), of length L, onto the other, which is trimmed there; else a
   straight bridge from A's end to B's start in join_curve (pending_trim
   then cleared). A degenerate offset A becomes a straight piece from its
   start to B's start. A straight 2-pole offset extended along its
   polynomial comes back with 2 poles. A piece lengthened by a merged
   tangent line has the merge's range 0 to 1; the trimmed piece keeps its
   range.
   offset_a, offset_b: in; dist_a, dist_b: by value; pending_trim: in/out,
   only cleared; pending_point: not read; join_curve: out, by address, set
   only when a line bridge is made; poly_extended: out, 1 when the
   polynomial extension was taken; result_a, result_b: out, records with
   the order and rational flag of offset A and offset B and room for 2 x
   order - 2 + num_poles poles, knots and weights; rc: out. Codes: -2 a
   null or malformed argument; 33 scratch memory; codes of BSpolyxcvcv
   other than -12, BSarclen, BSlngen (-6 a line bridge between coinciding
   points), BSmerge_cv and the trims. */
SPLINEMATH_API void BSexttrmcmp(BScurve* offset_a, BScurve* offset_b, double dist_a, double dist_b,
                                int16_t* pending_trim, const double* pending_point, BScurve** join_curve,
                                int16_t* poly_extended, BScurve* result_a, BScurve* result_b, int32_t* rc);

/* Bridges the gap between offset A and offset B at an outside corner.
   Sharp corners (corner_mode's low 16 bits 0) extend the offsets to the
   intersection X of their end tangents: a straight offset (order 2, flat in
   the frame of normal) has its end pole moved to X, and a polyline or line
   bridges the rest. Rounded corners bridge with an arc about the corner
   point when the distances are equal and the offsets run parallel to the
   pieces at the corner, else with a conic; with unequal distances the
   offset that the other's tangent line crosses is trimmed. Where the path
   turns back on itself the bridge is a cap: a half circle, a conic or a
   polyline of 3 or 4 poles.
   piece_a, piece_b: in; offset_a, offset_b: in/out, trimmed or an end pole
   moved (their arrays keep their room); corner_mode, side: by value;
   dist_a, dist_b: the offset distances at the end of piece A and the start
   of piece B; normal: in; join_kind: out; join_curve: out, by address, a
   new BSalloccv record the caller releases, written only when a bridge is
   built; rc: out. Codes: -1 any failure (the end tangents do not meet,
   scratch memory, a failing callee, which logs its own code). Where the
   end of offset A, the corner and the start of offset B coincide nothing
   is built and rc is 0. */
SPLINEMATH_API void BSofk3arc(const BScurve* piece_a, const BScurve* piece_b, BScurve* offset_a, BScurve* offset_b,
                              int32_t corner_mode, double dist_a, double dist_b, const double* normal, int32_t side,
                              int32_t* join_kind, BScurve** join_curve, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
