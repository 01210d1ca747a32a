/* Surface splitting: the part of a surface between two u or two v
   parameters, subdivision into patches of bounded pole counts,
   iso-parametric curves and the test and enforcement of physical closure.
   Poles are indexed iu + iv * u_num_poles and stored weighted when rational.
   The knot tolerance of a surface (ktol below) is the single value of
   BSsfkttol2, used for both directions. Output records passed by the caller
   must have arrays large enough for the result. Every routine sets *rc to 0
   first and logs a non-zero code under its own name. */
#ifndef SPLINEMATH_BS_SFSPLIT_H
#define SPLINEMATH_BS_SFSPLIT_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* The part of surface between the u parameters u0 and u1 (either order),
   written into out: a copy (BSsf_copy, boundaries included when out has
   room) when both lie within ktol of the ends of the u range, otherwise the
   u piece with full-multiplicity end knots, u_periodic 0, u_non_uniform 1,
   u_phy_closed 0 and no boundaries; pos_orient and on_off of out are not
   written. Ends within ktol of the range ends take those values; others
   snap to an interior u knot within ktol.
   surface: in; u0, u1: in, by value; out: out (may be surface), arrays with
   room for the input's poles, weights and knots; rc: out.
   Codes: -2 u0 and u1 closer than ktol (NaN included), an order below 1 or
   fewer poles than the order; -1 a parameter outside the u range by more
   than ktol; 33 scratch; codes of BSsfkttol2, BSsf_copy, BSadd_uktr,
   BSscnvtmekt, BSfindspn. */
SPLINEMATH_API void BSactusplsf(const BSsurface* surface, double u0, double u1, BSsurface* out, int32_t* rc);

/* BSactusplsf in v: the part of surface between v0 and v1 (either order).
   Arguments and codes as BSactusplsf, with BSadd_vktr for BSadd_uktr. */
SPLINEMATH_API void BSactvsplsf(const BSsurface* surface, double v0, double v1, BSsurface* out, int32_t* rc);

/* Subdivide surface into patches of at most about max_u poles in u and
   max_v in v, cut at distinct knot values. An unclamped surface is clamped
   on a working copy first. Results are caller-owned: *patches an array of
   *num_u x *num_v surfaces from BSallocsf (patch of v strip i and u piece j
   at index i * *num_u + j), each with the input's pos_orient and on_off;
   *u_params (*num_u + 1) and *v_params (*num_v + 1) the patch boundaries.
   Release each patch with BSfreesf and the three arrays with BSdbgfree.
   After a failure nothing stays allocated: the counts are 0 and the three
   pointers null.
   surface: in; max_u, max_v: in, by value; num_u, num_v: out, by address;
   patches, u_params, v_params: out, by address; rc: out.
   Codes: -2 nothing to subdivide (max_u and max_v not below the pole
   counts), a capacity below its order, a knot vector with one distinct
   value; -1 a patch with more poles than its bound; -13 caller-owned memory;
   33 scratch; codes of BSsfkttol2, BSgetmult, BSallocsf, BSstallsffl,
   BSsf_copy, BSscnvtomkt, BSactusplsf, BSactvsplsf. */
SPLINEMATH_API void BSsubdivsf(const BSsurface* surface, int32_t max_u, int32_t max_v, int32_t* num_u,
                               int32_t* num_v, BSsurface*** patches, double** u_params, double** v_params,
                               int32_t* rc);

/* Iso-parametric curve of surface: with *dir 1 u is fixed at *t and the
   curve runs in v, otherwise v is fixed. out receives the poles and weights
   of BScnstprpol, rational of the surface, no boundaries (count 0, null
   pointer), and order, periodic, non_uniform, pole and knot counts and the
   knots of the other direction. With *planar_test BStst_plan sets planar,
   otherwise planar is 0; BScvtstclsd sets phy_closed.
   rc: out; surface: in; dir, t, planar_test: in, by address; out: out, arrays
   with room for the curve (weights null for a non-rational surface).
   Returns TRUE when rc is 0. Codes of BScnstprpol, BStst_plan,
   BScvtstclsd. */
SPLINEMATH_API BSboolean BSconstprcv(int32_t* rc, const BSsurface* surface, const int16_t* dir,
                                     const double* t, const int16_t* planar_test, BScurve* out);

/* Poles (weighted) and weights of the iso-parametric curve at t: dir 1 fixes
   u (v_num_poles poles out), any other value fixes v (u_num_poles poles).
   At t equal to the end of the range the last span is used, otherwise the
   span that ends at or after t.
   surface: in; dir, t: in, by value; poles: out (3 doubles a pole); weights:
   out, written only for a rational surface; rc: out.
   Codes: -2 t outside the knot range (NaN included) or fewer poles than the
   order; 2 an order outside 1 to 100; codes of BSmansf0. */
SPLINEMATH_API void BScnstprpol(const BSsurface* surface, int16_t dir, double t, double* poles,
                                double* weights, int32_t* rc);

/* Set u_phy_closed (v_phy_closed) to 1 when the two u (v) boundary curves
   agree within dist_sqtol (squared distance) at the v (u) node values, else
   0; for a periodic direction only the node values in its active range are
   used.
   surface: in/out; rc: out, codes of BSnodevals, BSsfarrev0 (a failure
   leaves the flags as they were), 33 scratch. */
SPLINEMATH_API void BSsftstclsd(BSsurface* surface, int32_t* rc);

/* Make a surface closed where its flags say so: for u_phy_closed without
   u_periodic both u ends get full-multiplicity knots (BSscnvtmekt) and the
   first and last pole of every v row are replaced by their mean (the mean of
   the Cartesian points, weighted back with each pole's own weight); then
   the same in v.
   surface: in/out; rc: out, codes of BSscnvtmekt (ending the routine). */
SPLINEMATH_API void BSsfsetclsd(BSsurface* surface, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
