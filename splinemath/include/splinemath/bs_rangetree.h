/* Range trees: balanced hierarchies of axis-aligned boxes over the segments
   of a polyline, the spans of a curve or the cells of a point grid, and box
   queries on them.

   A tree is held by the caller as up to 20 level pointers and 20 node
   counts; level 1 (index 0) holds the leaves, the top level the root. Node n
   of a level has its children among nodes 2n and 2n + 1 of the level below
   (grids: cells (2h, 2m), (2h+1, 2m), (2h, 2m+1), (2h+1, 2m+1) below cell
   (h, m)). The builders set every level pointer to null on entry and
   allocate each level with BSdbgalloc; the caller frees every non-null
   level with BSdbgfree, after failures as well (the levels built so far
   stay; the level count is then not set). Boxes meet on closed intervals:
   touching boxes meet. Every routine sets *rc to 0 first and logs a non-zero
   code under its own name. */
#ifndef SPLINEMATH_BS_RANGETREE_H
#define SPLINEMATH_BS_RANGETREE_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* One node. A leaf holds its piece index in child[0] and again in child[1]
   (grids: the u cell index, then the v cell index); an inner node holds the
   indices of its num_children linked children in the level below. Trees
   over segments and spans use two child slots, grid trees four. */
typedef struct BSrangenode {
    int16_t active;       /* 1 when the node takes part in queries */
    int32_t num_children; /* 0 at a built leaf; a query sets 1 at a leaf it reports */
    double min[3];
    double max[3];
    int32_t child[4];
} BSrangenode;

/* A tree as a caller may keep it. */
typedef struct BSrangetree {
    BSrangenode* levels[20];
    int32_t counts[20];
    int32_t num_levels;
} BSrangetree;

/* Tree over the npts - 1 segments of a polyline, pruned bottom-up to the box
   box_min..box_max: a leaf is active when its box (the segment's box widened
   on every side by 0 when no_widen is non-zero, else by 0.85 times the
   distance from the segment's midpoint to mids[j]) meets the given box; an
   inner node is active when it linked an active child.
   npts: in, by value; pts: in (npts points); mids: in (npts - 1 points, read
   only when no_widen is 0; may be null then, giving no widening);
   box_min, box_max: in; no_widen: in, by value; num_levels: out; counts,
   levels: out (20 entries each). rc: out, -13 a level allocation failed or
   npts below 2 (nothing read or allocated), 44 a 21st level needed. */
SPLINEMATH_API void BScvrngtree(int32_t npts, const double* pts, const double* mids, const double* box_min,
                                const double* box_max, int16_t no_widen, int32_t* num_levels, int32_t* counts,
                                BSrangenode** levels, int32_t* rc);

/* Leaf box of the segment p0 p1 widened by widen on every side, and whether
   it meets box_min..box_max. p0, p1: in; widen: in, by value; box_min,
   box_max: in; node_box: out (min[3] then max[3]); active: out; rc: out,
   always 0. */
SPLINEMATH_API void BScvset_rng(const double* p0, const double* p1, double widen, const double* box_min,
                                const double* box_max, double* node_box, int16_t* active, int32_t* rc);

/* Tree over the spans of a curve whose knot interval is not shorter than the
   curve's knot tolerance (shorter spans get no leaf, so leaf span indices,
   num_poles - order + 1 at most, may skip values), leaf boxes those of the
   span poles widened by 10 dist_tol, pruned top-down against other_min..
   other_max. A curve with no span long enough gives one level with
   counts[0] = 0 and one inactive node: queries on it return nothing.
   curve: in (a non-rational record's weights are set to null); other_min,
   other_max: in; num_levels, counts, levels: out. rc: out, 3 null record or
   arrays, 2 order outside 1 to 16, -2 fewer poles than the order, -13 a
   level allocation failed, 44 a 21st level, codes of BScvkttol2. */
SPLINEMATH_API void BScvspnrgtr(BScurve* curve, const double* other_min, const double* other_max,
                                int32_t* num_levels, int32_t* counts, BSrangenode** levels, int32_t* rc);

/* Tree over the (nu - 1) x (nv - 1) cells of a grid of points (u fastest),
   leaf widening 1.2 times the distance from the mean of a cell's corners to
   its entry of centres (index j (nu - 1) + k for cell (k, j)), pruned
   bottom-up to box_min..box_max as BScvrngtree. Leaves are stored row by row.
   nu, nv: in, by value; grid: in (nu nv points); centres: in; box_min,
   box_max: in; num_levels, counts, levels: out. rc: out, -13 a level
   allocation failed or nu or nv below 2 (nothing read), 44 a 21st level. */
SPLINEMATH_API void BSrng_tree(int32_t nu, int32_t nv, const double* grid, const double* centres,
                               const double* box_min, const double* box_max, int32_t* num_levels,
                               int32_t* counts, BSrangenode** levels, int32_t* rc);

/* BScvset_rng for the box of the four points p0 to p3. rc: out, always 0. */
SPLINEMATH_API void BSset_rng(const double* p0, const double* p1, const double* p2, const double* p3, double widen,
                              const double* box_min, const double* box_max, double* node_box, int16_t* active,
                              int32_t* rc);

/* Append to *list the leaf indices (child[0]) under node node_index of level
   `level` whose boxes meet box, skipping inactive nodes; each reported leaf
   gets num_children 1. Search a whole tree with its level count and node 0,
   the count set to 0 first. The start node is tested like every other node
   when it is a leaf; a level below 1 reports nothing.
   box: in (min[3] then max[3]); level: in, by value; levels: in/out;
   node_index: in, by value; count: in/out; list: in/out, a BSdbgalloc block
   of at least 200 ints, grown by 200 with BSdbgralloc each time the count
   reaches a multiple of 200. rc: out, -13 a growth failed (the query stops;
   the list keeps what was found). */
SPLINEMATH_API void BScvcmp_rng(const double* box, int32_t level, BSrangenode** levels, int32_t node_index,
                                int32_t* count, int32_t** list, int32_t* rc);

/* BScvcmp_rng for grid trees: a leaf's u cell index goes to *list1 and its v
   cell index to *list2, both grown together. */
SPLINEMATH_API void BScmp_rng(const double* box, int32_t level, BSrangenode** levels, int32_t node_index,
                              int32_t* count, int32_t** list1, int32_t** list2, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
