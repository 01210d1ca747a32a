/* Typing of a B-spline surface as a geometric primitive: what the surface
   is (rectangular plane, whole or partial cylinder, cone, sphere or torus,
   surface of projection or of revolution, general surface), recorded in a
   geometric surface record together with that type's properties. */
#ifndef SPLINEMATH_BS_SFTYPE_H
#define SPLINEMATH_BS_SFTYPE_H

#include "bs_base.h"
#include "bs_geomsf.h"

SPLINEMATH_BEGIN_DECLS

/* Type the surface of a record and fill the properties of the type found.
   geom: in/out, allocated by the caller, surf set and profile null or a
   curve that the record owns (left by an earlier typing). Written: bounded
   1; u_min, u_max, v_min, v_max the active ranges of the knot vectors; type
   0 rectangular plane (2 x 2 non-rational poles with the planar flag, equal
   opposite edges, square corner), 2 / 4 cylinder, 3 / 5 cone, 1 / 8 sphere,
   6 / 7 torus, 97 surface of projection, 98 surface of revolution, 99
   general; then the type's property routine (BSrecplprop, BScyl_prop,
   BScone_prop, BSsph_prop, BStorus_prp, BSsfprjprop, BSsfrevprop), which
   sets props_done (a record typed 99 keeps the props_done it had). The old
   profile is always freed first; types 97, 98, 6 and 7 leave the profile
   made by BSsfprjprop or BSsfrevprop in the record, the others none.
   Partial types need the weight layout of the library's arcs (BSsftgmw2,
   BSsftgmw3; a non-rational surface counts as all weights 1). A revolved
   segment parallel to the axis (equal boundary radii) is a cylinder when
   BScyl_prop describes it, else 98, never a cone without an apex; a flat
   ring (both boundary circles about one centre) stays 98: where the planar
   flag is not set, the typing tests the poles for a plane itself before
   the revolution test (BSsfrevtest takes concentric circles only from a
   surface flagged planar). A sphere is typed with its meridians in either direction
   (BSsph_prop sets uv_swapped 1 when they run in v).
   unused: not read. rc: out. Returns *rc.
   Codes: 3 a null record, surface, pole, knot or (rational) weight array;
   2 an order outside
   2 .. 16; -2 fewer poles than the order; 33 scratch memory; the codes of
   BSsfprjtest, BSsfrevtest, the property routines, BStstcvcarc,
   BStstcvfarc, BStstcvdegn, BSconstprcv, BSlsqptlnpl, BSxlnarc, BSproj0
   and BSnorvec (-6, also for a 2 x 2 surface with an edge of zero length).
   The type, range and profile written before a failure stay; props_done
   is then 0. */
SPLINEMATH_API int32_t BSsftgeomsf(BSgeomsf* geom, double unused, int32_t* rc);

/* Weight layout of a surface swept from one arc along a line: 2 poles in
   one direction and 3, 5 or 7 in the other, and along both lines of the arc
   direction the weights at the even positions equal the first weight and
   those at the odd positions equal the weight at position 1 of the first
   line (the library's arcs), each within tol.
   weights: in, u index fastest, or null (all 1); nu, nv: in, the pole
   counts; tol: in; result: out, 1 when the layout holds, else 0. */
SPLINEMATH_API void BSsftgmw2(const double* weights, int32_t nu, int32_t nv, double tol, int16_t* result);

/* Weight layout of a surface of arcs in both directions: 3, 5 or 7 poles in
   each, and along the first and last pole columns the weights of the even
   rows equal the first weight and those of the odd rows equal the weight of
   row 1 in column 0; along the first and last rows the weights of the even
   columns equal the first weight and those of the odd columns equal the
   weight of column 1 in row 0; each within tol.
   weights: in, u index fastest, or null (all 1); nu, nv: in; tol: in;
   result: out, 1 when the layout holds, else 0. */
SPLINEMATH_API void BSsftgmw3(const double* weights, int32_t nu, int32_t nv, double tol, int16_t* result);

SPLINEMATH_END_DECLS

#endif
