/* Intersection of two Bezier spans: hits at their end points, spans that
   coincide, and inner hits by circle geometry or by node polygons and
   Newton iteration. A span is a BScurve whose order equals its pole count
   (at most 16); its range is [knot order - 1, knot num_poles], and every
   parameter returned lies in a span's own range. Every routine sets *rc to
   0 first and logs a non-zero code with BSdbgrc under its own name. */
#ifndef SPLINEMATH_BS_BZINT_H
#define SPLINEMATH_BS_BZINT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* TRUE when point lies within sqtol (squared, strictly below) of one of the
   first n of points (3 doubles each). point, points: in; n, sqtol: by
   value. */
SPLINEMATH_API BSboolean BSendptnear(const double* point, int32_t n, const double* points, double sqtol);

/* End-point hits of two spans, at most two, ordered by par1: end pairs that
   coincide within endpt_tol, confirmed within dist_tol by projection, then
   ends lying on the other span inside its range (dist_tol set to endpt_tol
   and dist_sqtol to its square for that search, both restored on every
   path). A single unconfirmed hit is dropped. rc: out; span1, span2: in
   (weights of a non-rational span set to null); n: out; points (2 x 3),
   par1 (2), par2 (2): out. Codes: -2 a null span or a span whose order is
   not its pole count, 2 an order above 16, codes of BScvkttol2, BSmdstptcv,
   BSchangepar. */
SPLINEMATH_API void BSendpoint(int32_t* rc, BScurve* span1, BScurve* span2, int32_t* n, double* points,
                               double* par1, double* par2);

/* End-point hits of two spans that are both single points: BSendpoint with
   dist_sqtol set to its own square (restored on every path). Two hits give
   one at their mid point with the middle of each range as its parameters.
   Arguments and codes as BSendpoint; the outputs need room for two hits. */
SPLINEMATH_API void BSpt_pt(int32_t* rc, BScurve* span1, BScurve* span2, int32_t* n, double* points,
                            double* par1, double* par2);

/* Hits and overlap of two spans. The end-point hits (BSendpoint) come
   first; with two of them the spans overlap when both pole sets are
   collinear (BSptlnplan class 2) or BSbzoverlap says so, and the result is
   then the two ends of the common stretch: *n 2 and *overlap 1. Otherwise a
   two-pole span whose poles coincide within dist_sqtol ends the call with
   the end-point hits, both of them when there are two. Otherwise two arcs
   (rational spans that BStstcvfarc recognises) go to BSxbzarcarc, a
   straight span (two poles, or collinear poles) and an arc to BSxbzlnarc,
   any other pair to BSxbzs4; an arc method that finds a hit replaces the
   end-point hits, and the end-point and inner hits are merged by
   BScvcv_comb (inner hits in ascending par1 first; within dist_sqtol, or
   1e6 times that after a tangential contact, an end-point hit stands for an
   inner one). The caller's area holds 256 hits: the call stops with 44 when
   more would be written (the area is fixed, so it is not grown), *n then 0.
   span1, span2: in (weights of a non-rational span set to null); n: out;
   points (256 x 3), par1, par2 (256 each): out; overlap: out; rc: out.
   Codes: -2 a null span or a span whose order is not its pole count, 2 an
   order above 16, 44 the area full, 33 scratch memory, codes of the
   routines called. */
SPLINEMATH_API void BSbzbz_int(BScurve* span1, BScurve* span2, int32_t* n, double* points, double* par1,
                               double* par2, int16_t* overlap, int32_t* rc);

/* Whether two spans that share the ends par1[0], par1[1] on span1 and
   par2[0], par2[1] on span2 coincide between them. Each span is cut there
   (BSactivsplt), the lower order raised to the higher (BSupthedegr), the
   end weights of a rational part set to 1 (BSchgewts); at the k - 2 inner
   points dividing each part into k - 1 equal steps (k the common order; the
   second part walked backwards when the parts' first poles lie farther
   apart than endpt_tol) the two points must lie within endpt_tol, or else
   the first point's perpendicular foot on the second part (BSperpa). A foot
   farther than endpt_tol gives 0; a sample without a foot is unresolved,
   and all samples unresolved (also no inner sample, k = 2) give 0. A
   stretch shorter than a span's knot tolerance is no overlap (0, rc 0).
   span1, span2: in (weights of a non-rational span set to null); par1,
   par2: in (2 each); overlap: out, 1 or 0 (0 on failure); rc: out. Codes:
   -2 a null span or order other than pole count, 2 an order above 16, codes
   of BScvkttol2, BSactivsplt (but -2), BSupthedegr, BSchgewts, BScveval0,
   BSperpa. */
SPLINEMATH_API void BSbzoverlap(BScurve* span1, BScurve* span2, const double* par1, const double* par2,
                                int16_t* overlap, int32_t* rc);

/* Hits of two circular arc spans with the given centres and radii. Their
   planes (normal BScvnormal, through the first pole) meet by BSpl_pl:
   parallel planes give no hit; coincident planes the circle crossings
   (BSxarcarc; coincident circles give no hit and rc 0); else the plane line
   meets the first arc's sphere (BSxlnsph). A candidate is kept when
   BSprptoncv finds it on the first arc and then on the second, with the
   parameters found there. At most 2 hits.
   arc1: in; centre1: in; radius1: in, by value; arc2, centre2, radius2:
   likewise; n: out (16-bit); points (2 x 3), par1, par2 (2 each): out; rc:
   out. Codes: 3 a null span, codes of BScvnormal, BSpl_pl, BSxarcarc (but
   46), BSxlnsph, BSprptoncv. */
SPLINEMATH_API void BSxbzarcarc(BScurve* arc1, const double* centre1, double radius1, BScurve* arc2,
                                const double* centre2, double radius2, int16_t* n, double* points,
                                double* par1, double* par2, int32_t* rc);

/* Hits of a straight span and a circular arc span: the line through the
   straight span's first and last poles (through the first and the farthest
   pole when those two coincide) meets the arc's sphere (BSxlnsph); a point
   is kept when BSprptoncv finds it on the arc and then on the straight
   span. At most 2 hits.
   line: in; arc: in; centre: in; radius: in, by value; n: out (16-bit);
   points (2 x 3), par_line, par_arc (2 each): out; rc: out. Codes: 3 a null
   span, codes of BSxlnsph, BSprptoncv. */
SPLINEMATH_API void BSxbzlnarc(BScurve* line, BScurve* arc, const double* centre, double radius, int16_t* n,
                               double* points, double* par_line, double* par_arc, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
