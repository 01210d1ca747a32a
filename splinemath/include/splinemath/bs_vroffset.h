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
   multiple knots keep the curve tangent-continuous. Between the nodes the
   distance follows the fit, not the law.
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

SPLINEMATH_END_DECLS

#endif
