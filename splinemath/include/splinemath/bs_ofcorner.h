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
