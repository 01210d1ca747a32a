/* Intersection points of a B-spline curve with a B-spline surface inside a
   curve parameter range and a (u, v) range of the surface: the driver, its
   frame choice, the candidate search over node grids and the refinement of
   candidates into hits.

   Conventions of this header:
   - A range is two doubles [start, end]; start above end gives -2. Hits are
     reported only inside the curve, u and v ranges (within the curve's and
     the surface's knot tolerances); parts of a range beyond the knot range
     are ignored.
   - A hit is a point (3 doubles), a curve parameter and a surface (u, v).
   - Results: size is the capacity of the caller's buffers pts_buf (size
     points), par_buf (size doubles) and uv_buf (size pairs). When the hits
     fit they are written there, *alloc is 0 and the pointer outputs are left
     untouched; otherwise *alloc is 1 and *pts, *par, *uv receive BSdbgalloc
     arrays holding at least *n_int hits, which the caller frees with
     BSdbgfree. After a failure the count says nothing; arrays already
     allocated stay in the pointer outputs with *alloc 1.
   - Overlaps (a curve lying in the surface) are never reported: the overlap
     arguments are reserved, their counts and flags are set to 0 and the rest
     is neither read nor written.
   - A non-rational record's weights pointer is set to null.
   - Not re-entrant: the refinement raises chrdht_tol for its length (it is
     restored on every path). */
#ifndef SPLINEMATH_BS_CVSFINT_H
#define SPLINEMATH_BS_CVSFINT_H

#include "bs_base.h"
#include "bs_rangetree.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Where curve meets surface inside the ranges. Boxes of the poles apart by
   more than dist_tol give no hits. A two-pole line against a surface that is
   not 2 x 2 is projected onto the surface (hits sorted by parameter). Else
   both may be turned into the frame of BSfxcvsfdir (points mapped back,
   parameters unchanged); a planar surface (planar flag and BSsfnormal) is cut
   by the plane of its poles (hits in the order of BSpl_cv_int; when the plane
   gives more hits than size the arrays are allocated and stay so, unless no
   hit lies on the surface); other surfaces go to BScvsfnpint (hits sorted by
   parameter).
   curve, surface: in; crv_range, u_range, v_range: in, 2 doubles each; size:
   in, by value; pts_buf, par_buf, uv_buf: out; over_size, over_pts_buf,
   over_par_buf, over_uv_buf: reserved; merge_by_dist: in, by value, non-zero
   drops a general-case hit closer than dist_tol to an earlier one; n_int,
   n_over: out, by address (n_over always 0); alloc, over_alloc: out, by
   address (over_alloc always 0); pts, par, uv: out; over_pts, over_par,
   over_uv: reserved. rc: out, -2 a reversed range, 33 scratch memory, -13 a
   result array, 44 a full candidate table, codes of the routines called.
   Logged as "BScvsfintrg". */
SPLINEMATH_API void BScvsfintrg(BScurve* curve, BSsurface* surface, const double* crv_range,
                                const double* u_range, const double* v_range, int32_t size, double* pts_buf,
                                double* par_buf, double* uv_buf, int32_t over_size, double* over_pts_buf,
                                double* over_par_buf, double* over_uv_buf, int16_t merge_by_dist,
                                int32_t* n_int, int32_t* n_over, int16_t* alloc, int16_t* over_alloc,
                                double** pts, double** par, double** uv, double** over_pts, double** over_par,
                                double** over_uv, int32_t* rc);

/* A frame in which curve and surface are better conditioned: along the
   longest of the surface's and the curve's major directions (ties u, v,
   curve; both surface directions when the surface has both), only when that
   direction (and the other surface direction used) has no component above
   0.99 in absolute value. curve, surface: in; rotate: out, by address, 1 when
   a frame was built; M: out, 3 x 3 rows of the frame (origin 0, scale 1).
   rc: out, codes of BSsfmajdir, BScvmajdir, BStrans2. Returns rc. Logged as
   "BSfxcvsfdir". */
SPLINEMATH_API int32_t BSfxcvsfdir(const BScurve* curve, const BSsurface* surface, int16_t* rotate, double* M,
                                   int32_t* rc);

/* The general case of BScvsfintrg (no box test, no frame): node parameters
   in the ranges, clamped into the knot ranges, up to three passes of
   candidate tables over a range tree refined by chord-height counts, then
   BSspnpchint with Newton iterates held inside the ranges. Arguments as
   BScvsfintrg without the overlap ones; n_int and alloc are set to 0 first.
   rc: out, -2 a reversed range, 33 scratch memory (and the curve's node
   array), -13 the u and v node arrays, the candidate table, refined nodes or
   a result array, 44 a full candidate table (5000 entries), codes of the
   routines called. Returns rc. Logged as "BScvsfnpint". */
SPLINEMATH_API int32_t BScvsfnpint(BScurve* curve, BSsurface* surface, const double* crv_range,
                                   const double* u_range, const double* v_range, int32_t size,
                                   double* pts_buf, double* par_buf, double* uv_buf, int16_t merge_by_dist,
                                   int32_t* n_int, int16_t* alloc, double** pts, double** par, double** uv,
                                   int32_t* rc);

/* One candidate table: every pair of a curve interval (nodes i, i+1) and a
   surface patch (i, j) whose ranges meet, found through the range tree
   (mode 1: built over the curve's node points doubled as a ncn x 2 grid and
   queried with each patch's corners grown by half its centre's deviation;
   mode 2: built over the surface grid and queried with each chord grown by
   half its mid point's deviation), then the chord-height insertion counts
   of the candidates. Entries (curve interval, 0, patch u index, patch v
   index) are appended to the table, 100 entries (400 ints) a block.
   curve, surface: in; cv_min, cv_max, sf_min, sf_max: in, the widened boxes
   of the curve's node points and of the grid; cv_pts (ncn points), grid (nun
   x nvn points, u fastest), mids (ncn - 1 points), centres ((nun - 1) x
   (nvn - 1) points): in; num_levels, levels: in, the tree; mode: in, by
   value; ncn, nun, nvn: in, by value, node counts; cnodes, unodes, vnodes:
   in; cv_counts (ncn - 1), pch_counts (2 per patch, u then v): out, -1 for no
   candidate, else the insertion count; table: in/out, 50 block pointers;
   block, offset: in/out, by address, current block and offset in ints;
   max_c, max_u, max_v: out, by address, the largest counts. rc: out, -13 the
   index lists or a block, 44 the fiftieth block filled, codes of the tree
   query, BSspnnumins and BSpchnumins. Returns rc. Logged as "BScvsfpchtb". */
SPLINEMATH_API int32_t BScvsfpchtb(BScurve* curve, BSsurface* surface, const double* cv_min,
                                   const double* cv_max, const double* sf_min, const double* sf_max,
                                   const double* cv_pts, const double* grid, const double* mids,
                                   const double* centres, int32_t num_levels, BSrangenode** levels,
                                   int32_t mode, int32_t ncn, int32_t nun, int32_t nvn, const double* cnodes,
                                   const double* unodes, const double* vnodes, int32_t* cv_counts,
                                   int32_t* pch_counts, int32_t** table, int32_t* block, int32_t* offset,
                                   int32_t* max_c, int32_t* max_u, int32_t* max_v, int32_t* rc);

/* Hits from a candidate table: per entry the chord of the curve interval
   against the bilinear patch of its grid corners (BSquadln, (a, b) mapped
   onto the patch), else the patch sample nearest the chord's mid point when
   it lies within 2 chrdht_tol, and each further crossing of the chord with
   that bilinear patch (a twisted patch can be crossed twice), all refined by
   Newton (BScvsf_iter, iterates inside the knot ranges), at most four hits
   an entry; a tangential hit (|cos| of tangent and normal below 0.175) is
   retried from the patch corners. Hits are sorted by
   parameter and merged (within the curve knot tolerance, 1000 times it for
   two tangential hits; with merge_by_dist also within dist_tol); on a
   physically closed curve a last hit at the first one's parameter is
   dropped. chrdht_tol is raised 50 times while it works and restored on
   every path.
   curve, surface: in; ncn, nvn: not read; nun: in, by value; cnodes, unodes,
   vnodes, cv_pts, grid, mids, centres: in, as BScvsfpchtb; table: in; block,
   offset: in, by value, where the next free entry is; ktol_c, ktol_s: in, by
   value, the knot tolerances; size ... uv: results of this header's
   convention; merge_by_dist: in, by value; n_int, alloc: out, set to 0 first.
   rc: out, 33 scratch memory, -13 a result array, codes of BSquadln,
   BSmdstptarr, BScvsf_iter and the evaluations. Returns rc. Logged as
   "BSspnpchint". */
SPLINEMATH_API int32_t BSspnpchint(BScurve* curve, BSsurface* surface, int32_t ncn, int32_t nun, int32_t nvn,
                                   const double* cnodes, const double* unodes, const double* vnodes,
                                   const double* cv_pts, const double* grid, const double* mids,
                                   const double* centres, int32_t** table, int32_t block, int32_t offset,
                                   double ktol_c, double ktol_s, int32_t size, double* pts_buf,
                                   double* par_buf, double* uv_buf, int16_t merge_by_dist, int32_t* n_int,
                                   int16_t* alloc, double** pts, double** par, double** uv, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
