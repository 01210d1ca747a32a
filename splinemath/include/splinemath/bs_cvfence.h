/* Where a curve lies against a fence: the prism swept from a closed plan
   outline (a polygon, BSplfence, or a closed curve, BScvfence, both in the
   fence frame's plane z = 0) along the frame's z axis through the signed
   depth, so that it spans z from min(0, depth) to max(0, depth) in fence
   coordinates, widened by dist_tol. Position: 0 wholly outside, 1 wholly
   inside, 2 crossing or touching a side wall within the prism's height or a
   face within the outline; it means something only when rc comes back 0. A
   curve whose poles all coincide is a point: 0 or 1 by the point tests
   (BSpts_infnc, BSptsincfnc), against the same height range as any other
   curve, below the outline too when depth is negative. Working arrays are
   local up to 100 entries and scratch memory above that (33 when it runs
   out); every array is released before the routine returns. Each sets *rc
   to 0 first and logs a non-zero code with BSdbgrc under its own name. */
#ifndef SPLINEMATH_BS_CVFENCE_H
#define SPLINEMATH_BS_CVFENCE_H

#include "bs_base.h"
#include "bs_point_in.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Position of curve against a polygon fence. Box tests come first (a
   five-vertex axis-parallel rectangle decides by the boxes alone when the
   pole box lies inside or apart by dist_tol); then each edge's wall plane,
   the far face and the near face are cut (BSpl_cv_int): a wall hit within
   the height on its edge (BSpt_on_lne), or a face hit inside or on the
   outline (BSpt_in_plg), gives 2. A curve lying in a face (one stretch over
   its whole range, no wall stretch) is inside or outside by its point at a
   quarter of the range (at the middle when that is on the outline); a
   curve without stretches likewise by height and outline; otherwise 2 when
   a stretch starts within the height inside or on the outline, else 0.
   fence: in (num_vertices vertices, the last repeating the first, at least
   4); curve: in (weights set to null when not rational); position: out; rc:
   out. Codes: -2 a null record, curve arrays or vertex array, or fewer than
   4 vertices; -6 an edge whose plan length squared is below zero_tol
   squared, or both decisive samples on the outline; 33 scratch memory;
   codes of BStstcvdegn, BSpts_infnc, BSpl_cv_int, BSpt_on_lne, BSpt_in_plg
   (-2 an outline that is not closed) and BScveval. */
SPLINEMATH_API void BScv_in_fnc(BSplfence* fence, BScurve* curve, int32_t* position, int32_t* rc);

/* Position of curve against a curve fence. When the pole boxes meet (no
   rectangle shortcut), the curve's plan (fence coordinates, z set to 0) is
   intersected with the boundary (BScvcvint): a crossing or either end of a
   common stretch whose curve point lies within the height gives 2. With a
   non-zero depth the far face and then the near face are cut
   (BSpl_cv_int): a hit inside or on the boundary (BSpt_in_cv) gives 2; a
   curve lying in a face (one stretch over its whole range) is inside or
   outside by its start point (by the middle of its first knot span when the
   start is on the boundary); a stretch starting inside or on the boundary
   gives 2. Otherwise the start point decides by height and boundary, or the
   middle of the first knot span when the start is on the boundary.
   fence: in (boundary: a closed planar curve; its weights pointer is set to
   null when it is not rational); curve: in (weights set to null when not
   rational); position: out; rc: out. Codes: -2 a null record or curve
   arrays (either curve); -6 both decisive samples on the boundary; 33
   scratch memory; codes of BStstcvdegn, BSptsincfnc, BStst_plan,
   BScvcvint (its result arrays are always released), BSpl_cv_int,
   BSpt_in_cv (-2 a boundary not closed or not planar) and BScveval. */
SPLINEMATH_API void BScvincvfnc(BScvfence* fence, BScurve* curve, int32_t* position, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
