/* Subdivision counts of surface patches: how many parameters to insert into
   each interval of a parameter grid so that the stroked surface stays
   within chrdht_tol. A patch (i, j) lies between u_params[i], u_params[i+1]
   and v_params[j], v_params[j+1]; its index is p = j (nu - 1) + i. Patch
   counts are two 32-bit entries per patch: counts[2p] for u, counts[2p+1]
   for v. Every routine sets *rc to 0 first and logs a non-zero code under
   its own name. nu, nv (at least 2 each) and the parameter arrays are by
   value / in. */
#ifndef SPLINEMATH_BS_PATCHCOUNTS_H
#define SPLINEMATH_BS_PATCHCOUNTS_H

#include "bs_base.h"
#include "bs_records.h"

SPLINEMATH_BEGIN_DECLS

/* Counts from the tangent angles along the patch edges (the larger of the
   two u edges and of the two v edges): an edge shorter than dist_tol, along
   the surface tangents or square to them gets 0, any other the count of the
   arc that meets it at its tangents. all_patches (by value): non-zero
   computes every patch, 0 only those whose u entry is not -1 (the others
   are left unchanged). counts: in/out; max_u, max_v: out, the largest
   counts written (0 first). rc: out, -2 for fewer than 2 parameters in a
   direction or a null array, codes of BSsfarrev1. */
SPLINEMATH_API void BSpchnumins(BSsurface* surface, int32_t nu, int32_t nv, const double* u_params,
                                const double* v_params, int16_t all_patches, int32_t* counts, int32_t* max_u,
                                int32_t* max_v, int32_t* rc);

/* BSpchnumins with pieces not longer than about size (by value, positive):
   straight edges get L / size + 1/2 pieces, arcs at least R theta / size +
   1/2. rc: out, -2 for a size not above 0, as BSpchnumins otherwise. */
SPLINEMATH_API void BSpchnminsz(BSsurface* surface, int32_t nu, int32_t nv, const double* u_params,
                                const double* v_params, int16_t all_patches, double size, int32_t* counts,
                                int32_t* max_u, int32_t* max_v, int32_t* rc);

/* Interval counts from flatness: every patch (v outer, u inner) whose
   corners are not in one plane within chrdht_tol is subdivided, trying
   (2c + 1, c), (c, 2c + 1), (2c + 1, 2c + 1) from equal counts c, until
   every sub-patch is; counts are shared by all patches of a column (u) or
   row (v), of the form 2^k - 1, at most 1023. u_counts: out, nu - 1
   entries; v_counts: out, nv - 1 entries. dist_tol and dist_sqtol are set
   to chrdht_tol and its square for the call and restored on every path.
   rc: out, -2 as BSpchnumins, 33 scratch, codes of BSsfarrev0 and
   BSlsqptlnpl (counts already written stay). */
SPLINEMATH_API void BSpchnminpl(BSsurface* surface, int32_t nu, int32_t nv, const double* u_params,
                                const double* v_params, int32_t* u_counts, int32_t* v_counts, int32_t* rc);

SPLINEMATH_END_DECLS

#endif
