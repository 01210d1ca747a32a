/* Offset of one curve piece at a constant distance in the xy plane of its
   frame, refined until it lies within offset_tol of exact offset points.

   A piece is a curve without interior knots of multiplicity order - 1. The
   offset direction at a point with unit tangent T = (tx, ty) is side x
   (T x N), N = (0, 0, 1) when normal's z is positive and (0, 0, -1)
   otherwise: side +1 moves along (ty, -tx) for N = (0, 0, 1). The exact
   offset point of a sample P is P + side x dist x unit((T with z 0) x
   normal), z set to 0. Every routine sets *rc to 0 first and logs a
   non-zero code with BSdbgrc under its own name. Scalars are passed by
   value. */
#ifndef SPLINEMATH_BS_SPNOFFSET_H
#define SPLINEMATH_BS_SPNOFFSET_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Offsets piece by dist on side. A planar rational circular arc of order
   above 3 whose plane matches normal within angle_tol is offset exactly:
   the arc through the offset points of its start, middle and end raised
   back to the piece's degree (a full circle: its poles scaled about the
   centre), or the point curve at the centre when the offset moves onto it.
   Any other piece has its poles moved (BSsetspn) and is refined by knots at
   the midpoints of the spans that fail BStstspn1, for at most 15 passes;
   pole z values are the piece's. knot_tol is set for the insertions and
   restored on every path.
   piece: in (its arrays are not changed); dist, side: by value; normal: in,
   3 doubles; out: out, a record from BSalloccv with the piece's order,
   pole count and rational flag, whose arrays are replaced by larger ones
   (BSdbgralloc) when the offset needs more poles; rc: out.
   Codes: -2 a null record or pole array, a side other than +1 or -1; 2 an
   order outside 2 to 16; -6 all poles of the piece coincide; -1 the test
   still fails after 15 passes; -13 growing out's arrays; 33 scratch
   memory; codes of the arc routines, BSadd_kt and BSmdstptcv. On failure
   out's contents are unspecified but its arrays stay valid. */
SPLINEMATH_API void BSspnoffset(const BScurve* piece, double dist, const double* normal, int32_t side,
                                BScurve* out, int32_t* rc);

/* Sets the offset poles that depend on span s (knot index, order - 1 to
   num_poles - 1): pole 0 at the first span (perpendicular to the first
   non-zero leg), the inner poles s - 1 and s (BSsetq), and the last pole
   at the last span (perpendicular to the last non-zero leg). Poles get z 0;
   a rational piece's weights are copied and the poles weighted.
   span, dist, side: by value; piece: in; normal: in; out: in/out, holding a
   copy of the piece; rc: out. Codes: -2 a span outside the range or a null
   record; -6 all poles coincide (no non-zero end leg); codes of BSsetq. */
SPLINEMATH_API void BSsetspn(int32_t span, const BScurve* piece, double dist, const double* normal,
                             int32_t side, BScurve* out, int32_t* rc);

/* Moves inner pole index (1 to num_poles - 2) of out to the mitre point of
   the offset lines of its two legs; where the legs fold back (cosine of the
   offset directions below angle_tol - 1), to the offset of the first leg;
   where the two offset points coincide within dist_tol, to their mean.
   index, dist, side: by value; piece, normal: in; out: in/out; rc: out.
   Codes: 5 index not inner; -6 both legs about the pole have zero
   length. */
SPLINEMATH_API void BSsetq(int32_t index, const BScurve* piece, double dist, const double* normal,
                           int32_t side, BScurve* out, int32_t* rc);

/* Tests offset at count samples: a sample fails when the closest point F of
   offset to its exact point E (the foot found from the sample's parameter,
   never nearer than the closest point of the whole offset, which is taken
   where that local search does not settle) lies more than offset_tol from
   E, or when F
   lies farther than max(offset_tol, lim) from the offset's point Q at the
   sample's parameter. params and points are rewritten with the failing
   samples, in order; fail_spans receives the spans of piece that hold them,
   each run of equal entries once.
   count, lim: by value; params: in/out, count doubles; points: in/out,
   count points; piece: in, the curve whose spans are counted; offset: in;
   num_fail: out; fail_spans: out, room for count ints; num_left: out; ok:
   out, 1 when every sample passed; rc: out. Codes: -2 count below 0 or a
   null argument; codes of BScveval, BSmdstptcv and BSfindspn. */
SPLINEMATH_API void BStstspn1(int32_t count, double lim, double* params, double* points, const BScurve* piece,
                              BScurve* offset, int32_t* num_fail, int32_t* fail_spans, int32_t* num_left,
                              int16_t* ok, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
