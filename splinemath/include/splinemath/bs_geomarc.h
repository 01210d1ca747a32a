/* Intersection of two circular arcs described both as exact circle geometry
   and as the B-spline curves of the same arcs; results in the curves'
   parameters. */
#ifndef SPLINEMATH_BS_GEOMARC_H
#define SPLINEMATH_BS_GEOMARC_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* A circular arc filled by the caller and only read by the library. Only the
   fields that the library reads are declared, in their order; a caller's own
   record may carry further fields of its own before type, between end_pt and
   normal, between end_dir and radius and between sweep and curve, and then
   passes a record of this layout built from it.
   type: 2 a full circle (start_pt its seam), else an arc from start_pt to
   end_pt; center; normal: unit normal, the arc runs counter-clockwise about
   it; start_dir, end_dir: unit vectors from center to start_pt and end_pt;
   radius; sweep: angle of the arc in radians, at most 2 pi; curve: the same
   arc as a B-spline curve. */
typedef struct BSgeomcarc {
    int16_t type;
    double center[3];
    double start_pt[3];
    double end_pt[3];
    double normal[3];
    double start_dir[3];
    double end_dir[3];
    double radius;
    double sweep;
    BScurve* curve;
} BSgeomcarc;

/* Intersect arc1 and arc2 (in). Crossing planes: the points of the planes'
   line on circle 1 that lie on both curves; coplanar circles: their
   crossings on both curves; coincident circles: the common pieces of the two
   arcs decided from their end points, with the curves' own end parameters.
   Points: n_int, xpts (3 doubles each), par1, par2 (parameter on curve 1 and
   curve 2), two points ordered by par1. Overlaps: n_over, end_pts (start and
   end of each along arc 1), over0 (2 per overlap, ascending along arc 1) and
   over1 (2 per overlap on curve 2, ascending when the arcs run the same way).
   at most two of each. buf_int and buf_over (in, by value): room in the
   caller's point and overlap buffers int_pts, int_par1, int_par2,
   over_pts, over_par1, over_par2. When the results fit they are written
   there and the flag (all_int, all_over) is 0; otherwise the arrays are
   allocated with BSdbgalloc, their addresses stored in a_int_pts, a_int_par1,
   a_int_par2, a_over_pts, a_over_par1, a_over_par2 (freed by the caller with
   BSdbgfree) and the flag is 1. Only the counts are cleared on entry: a flag
   is written only for a non-zero count, a pointer only when allocated. An
   end point that lies just outside an arc's sweep gets the nearer end of
   that curve's range. rc: 0; -13 allocation failure (arrays allocated
   before it stay stored); codes of BSpl_pl, BSxarcarc (but 46), BSxlnsph,
   BSarcangpar, BSptonarc and BSprptoncv. */
SPLINEMATH_API void BSx2gmcarcs(const BSgeomcarc* arc1, const BSgeomcarc* arc2, int32_t buf_int, int32_t buf_over,
                                double* int_pts, double* int_par1, double* int_par2, double* over_pts,
                                double* over_par1, double* over_par2, int32_t* n_int, int32_t* n_over,
                                int16_t* all_int, int16_t* all_over, double** a_int_pts, double** a_int_par1,
                                double** a_int_par2, double** a_over_pts, double** a_over_par1,
                                double** a_over_par2, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
