/* The geometric surface record: what a B-spline surface is as a primitive
   (plane, sphere, cylinder, cone, torus, surface of projection or of
   revolution), and the routines that fill its description from the poles.

   Type codes: -1 plane described by its owner (no property routine), 0
   rectangular plane (2 x 2 non-rational poles), 1 sphere, 8 partial
   sphere, 2 cylinder, 4 partial cylinder, 3 cone, 5 partial cone, 6 torus,
   7 partial torus, 97 surface of projection, 98 surface of revolution, 99
   general surface (no property routine).

   Field meanings by type (first row: the poles at the first v index, u
   varying; line direction: the parameter direction of straight
   cross-sections, v when v_num_poles is 2, else u; circle direction: the
   other one):
   - plane: pnt[0..3] the four poles; axis unit(xdir x ydir); xdir
     unit(pole 1 - pole 0); ydir unit(pole 2 - pole 0); dim[0], dim[1] the
     lengths of the u and v edges.
   - cylinder: pnt[0], pnt[1] base and top circle centres; pnt[2] start of
     the base arc; pnt[3] its end (type 4); axis unit(pnt[1] - pnt[0]), about
     which the circles run counter-clockwise; xdir unit(pnt[2] - pnt[0]);
     ydir unit(pnt[3] - pnt[0]) (type 4); dim[0] radius, dim[1] height,
     dim[2] sweep (type 4); orientation 0 when the line parameter runs from
     pnt[1] to pnt[0].
   - cone: pnt[0], pnt[1] base and top centres (the apex itself at a
     collapsed end), pnt[2], pnt[3] starts of the base and top circles,
     pnt[4] the apex of the generators, pnt[5], pnt[6] arc ends (type 5);
     axis unit(pnt[1] - pnt[0]); xdir, ydir start and end directions on the
     circle that is not the apex; dim[0] base radius, dim[1] top radius,
     dim[2] height, dim[3] half-angle, dim[4] generator length, dim[5] sweep
     (type 5); apex_end 0 none, 1 at the pnt[1] end, 2 at the pnt[0] end.
   - sphere (the meridians run in u, or in v with uv_swapped 1; the first
     meridian is the first row, or column): pnt[0] centre, pnt[1] = centre +
     radius axis; type 1: pnt[2] pole 2 of the first meridian, pnt[3] =
     centre - radius axis, xdir, ydir towards pnt[2], pnt[3]; type 8: pnt[2],
     pnt[3] ends of the first meridian, pnt[4], pnt[5] surface points at the
     middle of the meridian's range and the start and end of the rotation,
     xdir the normal of the first meridian's plane, ydir, dir3 towards
     pnt[2], pnt[3], dir4 the radial direction of the first meridian; dim[0]
     radius, type 8: dim[1] meridian sweep, dim[2] rotation sweep.
   - torus: pnt[0] centre, pnt[1] profile circle centre, pnt[2] first pole,
     pnt[3] end of the first profile arc (type 7); axis from BSaxsfrev; xdir
     unit(pnt[1] - pnt[0]); ydir normal of the profile plane; dir3
     unit(pnt[2] - pnt[1]); dir4 unit(pnt[3] - pnt[1]) (type 7); dim[0]
     minor and dim[1] major radius, type 7: dim[2] profile sweep, dim[3]
     rotation sweep; uv_swapped 1 when the circles of rotation run in u;
     orientation 0 when xdir x ydir agrees with axis.
   Unweighted poles (pole / weight) are used throughout. */
#ifndef SPLINEMATH_BS_GEOMSF_H
#define SPLINEMATH_BS_GEOMSF_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Allocated by the caller. props_done is 1 only once the type's property
   routine has filled the record; surf is borrowed; profile (types 97, 98)
   is owned by the record and released by its owner with BSfreecv. */
typedef struct BSgeomsf {
    int16_t props_done;
    int16_t type;
    int16_t bounded;
    double u_min, u_max, v_min, v_max;
    int16_t orientation;
    int16_t uv_swapped;
    double pnt[7][3];
    double axis[3];
    double xdir[3];
    double ydir[3];
    double dir3[3];
    double dir4[3];
    double dim[6];
    int16_t apex_end;
    BSsurface* surf;
    BScurve* profile;
} BSgeomsf;

/* Common contract of the five property routines: geom in/out, rc out. rc
   is 0 on success; 3 when geom or geom->surf is null; -6 from a
   normalisation of a zero vector (degenerate poles); the codes of BSlldist,
   BSproj0, BSangqdofpt and BSaxsfrev. They set orientation 1 and
   uv_swapped 0 first, and props_done 1 only when the properties were
   computed: a failure leaves props_done 0 (other fields may be partly
   written). */

/* Rectangular plane of 2 x 2 poles: pnt[0..3], xdir, ydir, axis, dim[0..1]. */
SPLINEMATH_API void BSrecplprop(BSgeomsf* geom, int32_t* rc);

/* Cylinder, type 2 (full) or 4 (partial) already set. */
SPLINEMATH_API void BScyl_prop(BSgeomsf* geom, int32_t* rc);

/* Cone, type 3 (full) or 5 (partial) already set. */
SPLINEMATH_API void BScone_prop(BSgeomsf* geom, int32_t* rc);

/* Sphere, type 1 (full) or 8 (partial) already set; the meridians run in
   u, or in v when BSaxsfrev finds the circles in u (uv_swapped 1). */
SPLINEMATH_API void BSsph_prop(BSgeomsf* geom, int32_t* rc);

/* Torus, type 6 (full) or 7 (partial) already set; uv_swapped from
   BSaxsfrev. */
SPLINEMATH_API void BStorus_prp(BSgeomsf* geom, int32_t* rc);

/* Axis of a rational surface of revolution, found from the circle centres
   of two triples of poles per direction (first and middle row or column).
   surface: in; point: out, a point of the axis; direction: out, the axis
   direction, oriented with the sense of the circles; which: out, 0 when the
   circles run in v, 1 when in u; rc: out, -2 for a non-rational surface or
   when not exactly one direction yields an axis, codes of BSt3polcarc. */
SPLINEMATH_API void BSaxsfrev(BSsurface* surface, double* point, double* direction, int16_t* which,
                              int32_t* rc);

/* ---- Surfaces of projection and of revolution ------------------------ */

/* Fill a typed record by its type's property routine (0 BSrecplprop, 1 and
   8 BSsph_prop, 2 and 4 BScyl_prop, 3 and 5 BScone_prop, 6 and 7
   BStorus_prp, 97 BSsfprjprop, 98 BSsfrevprop). geom: in/out; rc: out, 3
   for a null record or surface, 48 for a type without a property routine
   (also -1 and 99), codes of the property routine. */
SPLINEMATH_API void BSgmsfprop(BSgeomsf* geom, int32_t* rc);

/* Whether the surface is a surface of projection: one direction of order 2
   with 2 poles (u tested first) whose every line of poles repeats the first
   one's difference vector within dist_sqtol. surface: in; yes: out, 1 or 0
   (0 also for a line of zero length); which: out, 1 when the line
   direction is u, 0 when v; length: out, by address, the projection
   length; direction: out, its unit direction; profile: out, on success a
   new curve (BSalloccv, the caller's to free with BSfreecv): the iso-curve
   at the start of the line direction, else untouched; rc: out, -13 when
   the profile cannot be allocated (yes 0, nothing allocated), codes of
   BSconstprcv. which, length and direction are written only with yes 1. */
SPLINEMATH_API void BSsfprjtest(BSsurface* surface, int16_t* yes, int16_t* which, double* length,
                                double* direction, BScurve** profile, int32_t* rc);

/* Properties of a surface of projection (type 97): orientation 1,
   uv_swapped 0 when v_num_poles is 2 (line direction v), else 1; profile
   made (BSalloccv, owned by the record) when null, reused otherwise;
   pnt[0] the surface point at the start of both ranges; axis the unit
   projection direction and dim[0] its length. geom: in/out; rc: out, 3 for
   a null record or surface, -13 when the profile cannot be allocated
   (profile stays null), -6 for a zero projection, codes of BSconstprcv and
   BSsfeval. props_done is 1 only on success. */
SPLINEMATH_API void BSsfprjprop(BSgeomsf* geom, int32_t* rc);

/* Whether a rational surface is a surface of revolution: circles (order 3,
   fewer than 8 poles, equal sweeps within 1e-10, parallel planes) at the
   node values of the other direction, centres on one line along the
   circles' normal (or, for a surface whose planar flag is set, in one
   point), and the weight pattern of the library's arcs in the first and
   last line of circle poles. Circles in u are tried first.
   surface: in; yes: out, 1 or 0; which: out, 1 when the circles run in u,
   0 in v; direction: out, the unit axis direction, oriented with the
   circles' sense; point: out, a point of the axis; sweep: out, by address,
   the sweep of the circles; profile: out, on success a new curve (the
   caller's to free with BSfreecv): the iso-curve across the circles at the
   start of the circle direction. Outputs other than yes are written only
   with yes 1. rc: out, 33 scratch (above 500 nodes), -13 when the profile
   cannot be allocated (yes 0), codes of BSnodevals, BSconstprcv,
   BStstcvdegn, BStstcvfarc, BSlsqptlnpl, BSangqdofpt. */
SPLINEMATH_API void BSsfrevtest(BSsurface* surface, int16_t* yes, int16_t* which, double* direction,
                                double* point, double* sweep, BScurve** profile, int32_t* rc);

/* Properties of a surface of revolution (type 98): axis point pnt[0] and
   direction axis from BSaxsfrev, uv_swapped its which; pnt[1] the first
   pole, unweighted; profile made (owned by the record) when null; dim[0]
   the sweep of the rotation (2 pi when not above 1e-10). geom: in/out;
   rc: out, 3 for a null record or surface, -2 from BSaxsfrev or when the
   profile's first span starts on the axis, -13 when the profile cannot be
   allocated, codes of BSconstprcv, BSsfeval, BSproj0, BSangqdofpt.
   props_done is 1 only on success. */
SPLINEMATH_API void BSsfrevprop(BSgeomsf* geom, int32_t* rc);

/* ---- Parameters of points on primitives ------------------------------ */

/* Common contract: geom in/out (its property routine runs first when
   props_done is 0); count points of 3 doubles; uv: out, count pairs (u, v)
   of the described surface, each first (0, 0); status: out, per point 0
   outside the described range (or on the axis away from a pole or apex),
   1 inside it but off the surface, 2 inside and on the surface (within
   dist_tol); angles (16-bit, by value): 0 returns surface parameters in the
   circular directions, any other value the angle in radians from the
   start of the arc. Parameters are mapped into the knot ranges of the
   directions. rc: out, -2 for a negative count or a null array, 3 for a
   null record or surface, the codes of the property routine and of the
   routines called (BSproj0, BSarcangpar, BSangqdofpt, BSroto, BSptonarc,
   BSlldist, BSdistptli); entries not reached keep their first values.
   angle_tol is changed only for the length of each BSarcangpar call. */

/* Rectangle (type 0): (u, v) of the point's foot on the plane; status 2
   when the point is within dist_sqtol (squared) of its foot. */
SPLINEMATH_API void BSprptsrcpl(BSgeomsf* geom, int32_t count, const double* points, double* uv,
                                int16_t* status, int32_t* rc);

/* Cylinder (types 2, 4): rotation and position along the axis, exchanged
   in every pair when v_num_poles is not 2; for a full cylinder the seam is
   made continuous along the sequence of points. */
SPLINEMATH_API void BSprptscyl(BSgeomsf* geom, int32_t count, const double* points, int16_t angles,
                               double* uv, int16_t* status, int32_t* rc);

/* Torus (types 6, 7): profile parameter and rotation, exchanged when
   uv_swapped is 1; the seam of a direction whose phy_closed flag is set is
   made continuous along the sequence. */
SPLINEMATH_API void BSprptstor(BSgeomsf* geom, int32_t count, const double* points, int16_t angles,
                               double* uv, int16_t* status, int32_t* rc);

/* Cone (types 3, 5): rotation and position along the axis, exchanged when
   v_num_poles is not 2. count: in, by address (written back unchanged);
   points: in/out: with three or more points, every point found at the
   apex is replaced by the apex pnt[4]. Every apex point gets a rotation
   from its neighbours (the first and last continue the sequence's trend,
   clamped into the range; a single point or a pair gets the range start).
   The seam of a full cone is made continuous along the sequence. */
SPLINEMATH_API void BSprptscone(BSgeomsf* geom, int32_t* count, double* points, int16_t angles, double* uv,
                                int16_t* status, int32_t* rc);

/* Sphere (types 1, 8): meridian parameter and rotation, exchanged when
   uv_swapped is 1 (the meridians in v), so always (u, v). count: in, by
   address (written back unchanged); points: in/out: with three or more
   points, a first or last point at a pole is replaced by the exact pole. A
   point at a pole gets its rotation from the sequence (the range start for
   one or two points); the seam of a full rotation is made continuous along
   the sequence. */
SPLINEMATH_API void BSprptssph(BSgeomsf* geom, int32_t* count, double* points, int16_t angles, double* uv,
                               int16_t* status, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
