/* Shape modification by laws: one point of a point sequence or of a curve
   moves to a new position and the change fades out towards the fixed end
   by chord length, every point i moving by f(i) D, D = new point - old
   point, f 1 at the moved point and 0 at the fixed end.

   Chord-length parameters of n points: s_0 = 0, s_i the polygon length
   from point 0 to point i over the whole length, s_(n-1) = 1; when the
   polygon is no longer than dist_tol (all points coincide) s_i = i/(n - 1).

   The cubic blend law is the non-rational cubic Bezier graph y(x) on [0, 1]
   with poles (0, 0), (1/3, 0) or (0, 1/3), (2/3, 1), (1, 1) when the last
   point moves (the second pole by the start flag: set gives (1/3, 0), the
   law 3s^2 - 2s^3 with a horizontal tangent at the fixed start), and (0, 1),
   (1/3, 1), (2/3, 0) or (1, 1/3), (1, 0) when the first point moves (by the
   end flag).

   Every routine sets *rc to 0 first and logs a non-zero code under its own
   name. Points are 3 doubles; scalars are passed by value. */
#ifndef SPLINEMATH_BS_SHAPE_H
#define SPLINEMATH_BS_SHAPE_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Values of a law at n law parameters t in [0, 1]. linear non-zero: d0 +
   t (d1 - d0) (law not read). linear 0: the law curve read as a graph y(x)
   in its xy plane over the x extent between its two ends (xmin, xmax):
   y(t) is the height of the end at xmin for t within zero_tol of 0, of the
   end at xmax within zero_tol of 1, else of the single point where the
   plane x = xmin + t (xmax - xmin) cuts the law (BSpl_cv_int); the value is
   d0 + (y(t) - y0) / (y1 - y0) (d1 - d0), y0 and y1 the heights of the law
   at its parameters u0 and u1.
   law: in (null allowed with linear set; a non-rational record gets its
   weights set to null); d0, d1, u0, u1: in; n: in; t: in, n doubles;
   linear: in (16-bit; a 32-bit law kind passes its low 16 bits); out: out,
   n doubles; rc: out.
   Codes: 12 a t outside [0, 1] (NaN included), and with the law |u1 - u0|,
   |y1 - y0| or xmax - xmin below dist_tol; -2 n below 0, a plane that cuts
   the law other than in exactly one point (a vertical stretch included), a
   law with fewer poles than its order; 3 null arrays or law; 2 a law order
   outside 1 to 16; 33 scratch memory (laws of more than 100 poles); codes
   of BScveval and BSpl_cv_int. */
SPLINEMATH_API void BSlawcvvals(BScurve* law, double d0, double d1, double u0, double u1, int32_t n,
                                const double* t, int16_t linear, double* out, int32_t* rc);

/* Moves the first (first non-zero) or the last point of n points to newpt,
   point k in between by (c_k / L) D when the last moves and by
   ((L - c_k) / L) D when the first moves, c_k the polygon length from point
   0 to point k and L the whole length (k/(n - 1) for a polygon no longer
   than dist_tol); the other end is copied.
   n: in; pts: in (changed when out is null); first: in; newpt: in; out:
   out, n points, or null (pts changed in place; out may also be pts); rc:
   out. Codes: -2 n below 2; 3 null pts or newpt; -13 the chord-length
   array (BSdbgalloc). */
SPLINEMATH_API void BSmodnplpts(int32_t n, double* pts, int16_t first, const double* newpt, double* out,
                                int32_t* rc);

/* Moves point m of n points to newpt linearly: an end point by BSmodnplpts;
   an inner point by BSmodnplpts on points 0 .. m (the last moves) and on
   points m .. n - 1 (the first moves), both ends fixed.
   n, m: in; pts: in (changed when out is null); newpt: in; out: out, n
   points, or null (in place; out may be pts); rc: out.
   Codes: -2 n below 2, m outside 0 to n - 1; 3 null pts or newpt; -13 the
   copies of the two halves; codes of BSmodnplpts. */
SPLINEMATH_API void BSmodshppts(int32_t n, double* pts, int32_t m, const double* newpt, double* out,
                                int32_t* rc);

/* Moves the first (first non-zero) or the last point of n points to newpt
   by a law of the chord-length parameters: linear (f = s_i, or 1 - s_i)
   when linear is set and the fixed end's flag (smooth_start when the last
   point moves, smooth_end when the first moves) is clear, else the cubic
   blend law (BSlawcvvals); out[i] = pts[i] + f_i D, the moved point exactly
   newpt, the fixed end copied.
   n, pts, first, newpt, smooth_start, smooth_end, linear: in; out: out, n
   points (may be pts); rc: out. Codes: -2 n below 2; 3 null arrays; 33
   scratch (more than 100 points); codes of BSlawcvvals. */
SPLINEMATH_API void BSmodnpptsl(int32_t n, const double* pts, int16_t first, const double* newpt,
                                int16_t smooth_start, int16_t smooth_end, int16_t linear, double* out,
                                int32_t* rc);

/* Moves point m of n points to newpt by BSmodnpptsl: on points 0 .. m (the
   last moves) and on points m .. n - 1 (the first moves), or once for an end
   point; the flags act on the fixed ends.
   n, pts, m, newpt, smooth_start, smooth_end, linear: in; out: out, n points
   (may be pts); rc: out. Codes: -2 n below 2, m outside 0 to n - 1; 3 null
   arrays; 33 scratch (a copy of more than 100 points when out overlaps
   pts); codes of BSmodnpptsl. */
SPLINEMATH_API void BSmodptslaw(int32_t n, const double* pts, int32_t m, const double* newpt,
                                int16_t smooth_start, int16_t smooth_end, int16_t linear, double* out,
                                int32_t* rc);

/* Moves the second pole of a curve to p_start (move_start) and its
   last-but-one pole to p_end (move_end), in Cartesian coordinates (a
   rational curve's poles divided by their weights and weighted again): each
   move is spread over the inner poles 1 .. num_poles - 2 by BSmodshppts, the
   far inner pole staying; the start move first, the end move on its result.
   The end poles never move; nothing happens without a flag.
   curve: in/out; move_start, move_end: in; p_start, p_end: in (read with
   their flags); rc: out. Codes: -1 for every failure (fewer than two inner
   poles, null arguments, a weight not above 0, memory). */
SPLINEMATH_API void BSmodcvtnpl(BScurve* curve, int16_t move_start, const double* p_start, int16_t move_end,
                                const double* p_end, int32_t* rc);

/* A new curve through newpt at the parameter u, reshaped from curve: a
   clamped copy B gives up one knot entry per smooth multiple knot
   (BScvktncsp), BSinsparkts refines the rest around u into the refit knots
   and the sample parameters (the nodes next to the ends dropped when a flag
   is set), B's points there are moved by the cubic blend law (BSmodptslaw)
   and fitted again (BSfitratcv, mode 1: end condition 2 with a flag, the
   start (end) tangent B's first (last) leg with smooth_start (smooth_end),
   estimated from the moved points otherwise; end condition 1 without), and
   the smooth multiple knots are inserted again to multiplicity order - 1.
   When the refit has four poles and two samples (order 3), or four samples
   (order 2 with a flag), the poles are the end samples and the end samples
   plus and minus the end tangents, on the refit knots (with B's weights
   there). The result keeps the end points of curve unless u is an end
   parameter and, with a flag, the direction of that end tangent.
   curve: in (a non-rational record gets its weights set to null); u, newpt,
   smooth_start, smooth_end: in; out: out, by address, a new curve
   (BSalloccv; the caller frees it with BSfreecv), written only on success;
   rc: out.
   Codes: -2 a physically closed curve, an order-2 curve of 2 poles with a
   flag, an order-2 moved sample next to an end with a flag, fewer poles than
   the order; 2 an order outside 2 to 16; 3 null arguments; -13 memory
   (working arrays above 120 entries and the records); codes of BScnvtomkt,
   BScvkttol2, BScvktncsp, BSinsparkts, BSmodptslaw, BSfitratcv and
   BSadd_ktr. */
SPLINEMATH_API void BSmodshpcvg(BScurve* curve, double u, const double* newpt, int16_t smooth_start,
                                int16_t smooth_end, BScurve** out, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
