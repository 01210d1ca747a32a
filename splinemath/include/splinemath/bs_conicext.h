/* Conic arcs continued along their own conic, and elliptic arcs built from
   their axes.

   Conics are order-3 (rational quadratic) curves, poles stored multiplied
   by their weights; conic kinds are those of bs_conicbuild.h (6 parabola,
   7 hyperbola, 8 ellipse, 9 circle). Angles are radians. Points are three
   doubles. Result records are the caller's, with poles, knots and weights
   arrays of the room stated (a non-rational result, of a polynomial
   parabola, keeps the weights pointer the caller set); input curves are
   read only (a non-rational record gets a null weights pointer). Every routine sets *rc to 0 first
   and logs a non-zero code with BSdbgrc under its own name. */
#ifndef SPLINEMATH_BS_CONICEXT_H
#define SPLINEMATH_BS_CONICEXT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* The full extent of a conic arc on its conic: a parabolic or hyperbolic
   arc gets one conic segment before its start and one after its end
   (BSphypxtnd, joined by BSmergecvnn); an elliptic or circular arc is
   completed to the closed conic by its complementary arc (BSarccomp,
   joined after its end), or copied marked closed (order 3, rational 1,
   planar 1, phy_closed 1; weights 1 for a non-rational input) when it is
   physically closed or its ends lie within dist_tol. The result's knots
   are mapped onto [0, 1] and its multiple knots spaced by control-polygon
   length (BSarclnparc); it starts with the input (kinds 8, 9) or with the
   segment before it (kinds 6, 7).
   rc: out; kind: in, by address; curve: in, an order-3 curve; out: out,
   room for num_poles + 6 poles (and weights) and num_poles + 9 knots of
   the input.
   Codes: 16 a kind outside 6 to 9; 3 a null record or array; -2 an order
   other than 3 or fewer than 3 poles; 33 scratch memory; codes of
   BSphypxtnd, BScvnormal, BSarccomp, BSmergecvnn, BSnorkts and BSarclnparc.
   Returns TRUE on success. */
SPLINEMATH_API BSboolean BSconextend(int32_t* rc, const int16_t* kind, BScurve* curve, BScurve* out);

/* The segments that continue a parabolic (6) or hyperbolic (7) arc beyond
   its start and its end, each one rational quadratic Bezier segment of the
   same conic, reaching nine tenths of the way from the curve's end to where
   the conic runs off to infinity (the span parameter T = t / (2 t - 1) of
   the end span from 1 to 5.5 for a parabola of unit weights, of the first
   span from -4.5 to 0). End weights 1; order 3, periodic 0, non_uniform 1,
   3 poles, knots 0 0 0 1 1 1, rational as the input, planar 1, phy_closed
   0, no boundaries.
   rc: out; kind: in, by address; curve: in; before, after: out, room for 3
   poles, 3 weights and 6 knots.
   Codes: -2 a kind other than 6 and 7, an order other than 3, or an end
   span whose weights make it elliptic (w0 w2 / w1^2 above 1 + fine_tol),
   where the conic does not run off; 3 a null record or array; codes of
   BSspn_t_bz. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSphypxtnd(int32_t* rc, const int16_t* kind, BScurve* curve, BScurve* before,
                                    BScurve* after);

/* The complementary arc of an elliptic or circular arc: from its end point
   B on round to its start A. The conic is that of the first span
   (BScncprop). A circle gives BSprepcarc(B, centre, A, N) with N oriented
   along the arc's travel; an ellipse BSconicgen3 from B to A with the
   curve's end tangents through the reflection in the centre of a point of
   the arc (of its middle point when the arc covers at most half the
   ellipse).
   rc: out; normal: in, the plane normal; curve: in; upoles: in, the
   curve's poles divided by their weights; comp: out, room for 7 poles, 7
   weights and 10 knots.
   Codes: -2 fewer than 3 poles or a first span that is neither an ellipse
   nor a circle; -12 a physically closed curve; -1 the opposite points of a
   long arc not found on it; codes of BScncprop, BScveval, BSprptoncv,
   BSprepcarc and BSconicgen3. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSarccomp(int32_t* rc, const double* normal, BScurve* curve, const double* upoles,
                                   BScurve* comp);

/* Lengthen (dist > 0) or shorten (dist < 0) a conic arc by the arc length
   |dist| at the end nearer in parameter to u, along its conic (the full
   conic of BSconextend cut by arc length). The result keeps the direction
   of the input, has knots on [0, 1] and, when rational, end weights 1.
   arclen_tol is min(arclen_tol, 0.01 |dist|) during the call.
   A request of at least the whole closed conic (within dist_tol) gives the
   closed conic itself; a request beyond the extended conic of a parabola
   or hyperbola, or beyond the whole closed conic by more than dist_tol,
   gives the longest result with code 5.
   kind: in, by value; curve: in, an open order-3 arc; dist: in, by value;
   u: in, by value, in the active range; out: out, room for num_poles + 12
   poles (and weights) and num_poles + 15 knots; rc: out.
   Codes: -2 an order other than 3, |dist| below dist_tol, u outside the
   range, a physically closed curve, a kind outside 6 to 9, or a result
   shorter than dist_tol; -1 an end of the curve or the cut point not on
   the extended conic; 5 (above); 3 a null record or array; 33 scratch
   memory; codes of BSconextend, BSarclen, BSprptoncv, BScvsplit,
   BScv_shffl, BSptsdlcv, BSnorkts, BSchgcvewlr and BScv_copy. arclen_tol
   is restored on every path. No result. */
SPLINEMATH_API void BScncxtdst(int16_t kind, BScurve* curve, double dist, double u, BScurve* out,
                               int32_t* rc);

/* Elliptic arc or full ellipse about centre with the semi-axes a =
   |pa - centre| (along da) and b = |pb - centre| (along db). The arc runs
   counter-clockwise from the start angle theta0 to the end angle theta1:
   angle and angle + sweep, or the angles of the directions of startpt and
   endpt from the centre when they are given (a point's angle is measured
   from da towards db, and startpt makes the angles polar). Polar angles
   are turned into parametric ones (BSphyparang); a parametric angle t is
   the point centre + a cos t da + b sin t db. |sweep - 2 pi| < 1e-10 gives
   the full ellipse (7 poles, closed) from theta0. The arc is a circular
   arc of radius a in the frame of the axes (BSprepcarc, or a cut quarter
   segment below pi/4) with y scaled by b / a; end weights 1.
   centre, pa, pb: in; angle, sweep: in, by value; parametric: in, by
   value, non-zero for parametric angles; da, db: in, unit axis directions
   or null (then unit(pa - centre), unit(pb - centre)); normal: not read;
   startpt, endpt: in or null; circle: out, by address, 1 when |a - b| <
   dist_tol; curve: out, room for 7 poles, 7 weights and 10 knots; rc: out.
   Codes: -2 an axis shorter than dist_tol, axes not perpendicular
   (|da . db| not below angle_tol), or an arc too short to cut (below the
   knot tolerance, curve not written); codes of BSlocalcord, BSnorvec,
   BSprepcarc, BSangarctou, BSactivsplt, BScvntoo and BSchgcvewts. */
SPLINEMATH_API void BSelarptang(const double* centre, const double* pa, const double* pb, double angle,
                                double sweep, int16_t parametric, const double* da, const double* db,
                                const double* normal, const double* startpt, const double* endpt,
                                int16_t* circle, BScurve* curve, int32_t* rc);

/* Polar angle to parametric angle of the ellipse x = a cos t, y = b sin t
   (dir non-zero: t = atan((a / b) tan angle) in the angle's quadrant), or
   back (dir 0, with b / a). The angle is first reduced into [0, 2 pi);
   multiples of pi/2 are returned as they are.
   a, b, angle: in, by value; dir: in, by value; out: out, by address, in
   [0, 2 pi]; rc: out, always 0. */
SPLINEMATH_API void BSphyparang(double a, double b, double angle, int32_t dir, double* out, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
