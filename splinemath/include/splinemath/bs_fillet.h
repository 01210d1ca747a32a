/* Fillets: the circular arc of a given radius that touches two curves, for
   two curves in one plane and for two 3-D curves seen along a direction,
   with the services they rest on: the unit normal of a curve towards a
   reference point, the offset point of a curve and the difference of the
   offset points of two curves (the residual of the fillet equations).

   The fillet problem: parameters u1 on c1 and u2 on c2 with c1(u1) + r
   N1(u1) = c2(u2) + r N2(u2), N the unit normal in the plane that points
   towards the reference point; the common point is the fillet's centre,
   c1(u1) and c2(u2) its tangent points. Points are three doubles. Every
   routine sets *rc to 0 first and logs a non-zero code with BSdbgrc under
   its own name; curves given are read only (a non-rational record gets a
   null weights pointer). Scalars marked "by address" are passed by address,
   as the argument lists that name them say. */
#ifndef SPLINEMATH_BS_FILLET_H
#define SPLINEMATH_BS_FILLET_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* The user data block of BSfilnwtfn (fields in this order). */
typedef struct BSfilletdata {
    BScurve* c1;   /* the first curve */
    BScurve* c2;   /* the second curve */
    double radius; /* the fillet radius */
    double ref[3]; /* the reference point on the fillet's side */
} BSfilletdata;

/* Unit normal of the curve at *u towards ref: (T x w) x T normalised, with
   T the tangent at u (at a knot where the one-sided derivatives differ,
   their mean) and w = ref - curve(u).
   rc: out; curve: in, planar (its planar flag set) or of collinear poles;
   u: in, by address; ref: in; normal: out.
   Codes: -2 a curve that is neither planar nor of collinear poles, ref on
   the curve (BSprptoncv), a zero tangent; -6 ref on the tangent line;
   codes of BScollinmn2, BSprptoncv and BScveval_b. Returns TRUE on
   success. */
SPLINEMATH_API BSboolean BSget_u_nor(int32_t* rc, BScurve* curve, const double* u, const double* ref,
                                     double* normal);

/* out = curve(*u) + *dist x BSget_u_nor(curve, u, ref).
   rc: out; curve: in; u, dist: in, by address; ref: in; out: out.
   Codes of BSget_u_nor and BScveval. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSoffsetpt(int32_t* rc, BScurve* curve, const double* u, const double* ref,
                                    const double* dist, double* out);

/* out = BSoffsetpt(c2, u2, ref, dist) - BSoffsetpt(c1, u1, ref, dist).
   rc: out; c1, c2: in; u1, u2, dist: in, by address; ref: in; out: out.
   Codes of BSoffsetpt. Returns TRUE on success. */
SPLINEMATH_API BSboolean BSeval(int32_t* rc, BScurve* c1, BScurve* c2, const double* u1, const double* u2,
                                const double* dist, const double* ref, double* out);

/* Start values for the fillet equations: the feet of g1 on c1 and g2 on c2
   (BSperpa; the closest point when there is no foot), then an n x n grid in
   a window about them (towards the nearer end of each range a third of the
   way to it, towards the other a quarter), keeping the pair of smallest
   |(x, y) of BSeval| (a later equal value wins).
   rc: out; n: in, by address; c1, c2: in; g1, g2: in, points near the
   wanted tangent points; ref: in; dist: in, by address, the radius; out:
   out, (u1, u2).
   Codes of BSperpa, BSmdstptcv and BSeval (a failing grid point ends the
   search). Returns TRUE on success. */
SPLINEMATH_API BSboolean BSgoodstart(int32_t* rc, const int32_t* n, BScurve* c1, BScurve* c2,
                                     const double* g1, const double* g2, const double* ref,
                                     const double* dist, double* out);

/* Fillet of radius *radius between two curves in one plane, on the side of
   ref, with its tangent points near g1 on c1 and g2 on c2: the shorter
   circular arc from the tangent point on c1 to the one on c2 (BSprepcarc).
   Two straight lines are filleted in closed form (the offset segments are
   intersected, BSxlnln); otherwise the curves are taken into a frame of
   their plane and the fillet equations solved by Newton steps (BSqnwt with
   BSfilnwtfn, bounds the active ranges, 25 iterations, start values from
   BSgoodstart with n = 4). A radius below basis_tol runs with basis_tol and
   the entries derived from it set for radius x 0.001 (BSchgdeppar); each
   entry changed is put back as it was.
   rc: out; c1, c2: in, curves of collinear or coplanar poles; g1, g2: in;
   ref: in, a point on the side of both curves where the centre lies;
   radius: in, by address; arc: out, room for 5 poles, 5 weights and 8
   knots; centre: out; params: out, (u1, u2).
   Codes: -2 a radius of 0 or below; -1 a curve of coincident or spatial
   poles, curves in different planes (normals not parallel within
   angle_sqtol, or poles of c2 farther than dist_tol from the plane of c1),
   a line out of the plane of the other curve, lines that do not meet or
   are parallel, offset lines that do not intersect, a tangent point off its
   curve; -6 no solution within 25 iterations or left at a residual above
   10 dist_tol, or tangent points collinear with the centre; 3 a null
   argument; -2 also a curve record that is not one (order outside 2 to
   16, fewer poles than the order, a knot count other than order +
   num_poles); 33 scratch memory; codes of the routines called. Returns
   TRUE on success. */
SPLINEMATH_API BSboolean BSfillet(int32_t* rc, BScurve* c1, BScurve* c2, const double* g1, const double* g2,
                                  const double* ref, const double* radius, BScurve* arc, double* centre,
                                  double* params);

/* Fillet of two 3-D curves seen along normal: both curves, g1, g2 and ref
   are projected along normal onto the plane through the first pole of c1
   (BSprj_cv_pl), filleted there (BSfillet), and the arc, given 5 poles (a
   double knot at its middle when it had 3), is lifted: its first two poles
   onto the tangent line of c1 at the tangent point, its last two onto that
   of c2 (each the midpoint of the closest points of that line and the line
   through the planar pole along normal), the middle pole midway between
   its neighbours. The result's projection is the planar fillet.
   c1, c2: in; radius: in, by value; g1, g2, ref: in; normal: in, need not
   be a unit vector; out: out, room for 5 poles, 5 weights and 8 knots; rc:
   out.
   Codes: -1 an arc end not on its projected curve, or a lifted pole whose
   lines do not meet within dist_tol; 3 a null argument; 33 scratch memory;
   codes of BSnorvec, BSprj_cv_pl, BSfillet, BSadd_kt2r, BScv_copy,
   BSmdistptcv, BScveval and BSdistll. No result. */
SPLINEMATH_API void BSfillet3d(BScurve* c1, BScurve* c2, double radius, const double* g1, const double* g2,
                               const double* ref, const double* normal, BScurve* out, int32_t* rc);

/* The residual of the fillet equations for BSqnwt: x[0] and x[1] are
   clamped into the active ranges of c1 and c2 (BSadjpar), then F = the x
   and y components of BSeval(c1, c2, x[0], x[1], radius, ref).
   rc: out; x: in/out, two parameters; F: out, two doubles; data: in, the
   address of a pointer to the BSfilletdata block. Codes of BSeval.
   Returns TRUE on success. */
SPLINEMATH_API BSboolean BSfilnwtfn(int32_t* rc, double* x, double* F, void** data);

SPLINEMATH_END_DECLS

#endif
