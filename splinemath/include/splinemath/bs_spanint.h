/* Crossings of two spans in Bezier form by node polygons and Newton
   iteration, with the helpers the method uses. A span is a BScurve whose
   order equals its pole count (at most 16). Every routine sets *rc to 0
   first and logs a non-zero code with BSdbgrc under its own name. */
#ifndef SPLINEMATH_BS_SPANINT_H
#define SPLINEMATH_BS_SPANINT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Crossings of span1 and span2, one hit per cluster of converged Newton
   seeds, written from index 0: points (3 doubles each), par1 on span1, par2
   on span2. The output must have room for 256 hits; more give 44 with the
   256 written. loose: out, 1 when a seed met the other span at a small
   angle. The weights pointer of a non-rational span is set to null. No
   allocation: the candidate list holds 2047 entries (more than the seed
   pairs of two order-16 spans). A cluster whose mid point is on neither span
   (distinct crossings close together) gives each of its candidates as a hit.
   span1, span2: in/out (weights); n: out; rc: out. Codes: 2 an order above
   16, -2 an order below 2 or a pole count other than the order, 44 the
   output or the candidate list full, codes of the routines called. */
SPLINEMATH_API void BSxbzs4(BScurve* span1, BScurve* span2, int32_t* n, double* points, double* par1,
                            double* par2, int16_t* loose, int32_t* rc);

/* Node polygon of a span (BScvnodpts, density 0 for order 2, else 2 when
   basis_tol < 1e-5 and 1 otherwise, plus 2 for order 3) and its deviation:
   the largest distance between the span at the middle of two consecutive
   node parameters and the mid point of their node points (0 for fewer than
   two nodes). span: in; n: out; points (room for 76 points), params (76):
   out; deviation: out; rc: out. Codes: 2 an order above 16, -2 an order below
   2 or a pole count other than the order, codes of BScvnodpts, BScveval. */
SPLINEMATH_API void BSspnndptpr(BScurve* span, int32_t* n, double* points, double* params, double* deviation,
                                int32_t* rc);

/* Newton iteration for a common point of two spans from (*u1, *u2): steps
   that bring the tangent lines closest, each parameter kept in range by
   BSitfoldpar, at most 10 counted steps, ending when both steps are below
   ktol1, ktol2. Converged when the final points are closer than dist_tol
   (squared, strictly); then u1, u2 receive the solution. point: out, the
   mid point of the final points (also when not converged). closed1,
   closed2, ktol1, ktol2: by value; converged: out; rc: out, codes of
   BScveval. */
SPLINEMATH_API void BScvcviter(BScurve* span1, BScurve* span2, int16_t closed1, int16_t closed2, double ktol1,
                               double ktol2, double* u1, double* u2, double* point, int16_t* converged,
                               int32_t* rc);

/* Keeps *u in [start, end]: clamped for an open span, moved by the range
   length for a closed one; five wraps in one direction give status 5 (u then
   left as it is), otherwise status 0. start, end, closed: by value; u:
   in/out; status: out. */
SPLINEMATH_API void BSitfoldpar(double start, double end, int16_t closed, double* u, int32_t* status);

/* A touching point of two spans near (u1, u2) by BSqnwt2 (fun_tol 0.1
   angle_tol, 25 iterations): one variable when either span has order 2
   (residual BStanlncvfn), else two (BStan2cvfn). u1_out, u2_out: out; P, Q:
   out, the points on span1 and span2. u1, u2, ktol1, ktol2: by value; rc:
   out, -12 no touching point closer than the start points, codes of the
   routines called. */
SPLINEMATH_API void BSpttan2cvs(BScurve* span1, BScurve* span2, double u1, double u2, double ktol1,
                                double ktol2, double* u1_out, double* u2_out, double* P, double* Q,
                                int32_t* rc);

/* The largest squared distance between consecutive poles (weights divided
   out when given). n: by value; weights: in, or null; poles: in; rc: out,
   -2 n < 0, -5 a zero weight. Returns 0 for fewer than two poles. */
SPLINEMATH_API double BSmaxlegsq(int32_t n, const double* weights, const double* poles, int32_t* rc);

/* Residuals for BSqnwt2. user_data points at a pointer to the two spans
   (BScurve* pair[2]; for BStanlncvfn the straight span first and the
   variable is the parameter on the second). BStan2cvfn: x = (u1, u2), f =
   (mean of |N1.T2| and |N2.T1|, distance of the points). BStanlncvfn: f =
   |L.N|, L the straight span's unit direction, N the other's principal
   normal. Parameters are clamped into range first (x is updated). Return
   FALSE with *rc set when an evaluation fails. */
SPLINEMATH_API BSboolean BStan2cvfn(int32_t* rc, double* x, double* f, void** user_data);
SPLINEMATH_API BSboolean BStanlncvfn(int32_t* rc, double* x, double* f, void** user_data);

SPLINEMATH_END_DECLS

#endif
