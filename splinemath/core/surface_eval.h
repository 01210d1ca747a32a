// Surface evaluation kernels shared by the exported evaluators, the grid
// routines and the surface normals. No heap: every working array is local.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

inline constexpr int kMaxPointOrder = 100; // orders of the value-only kernels

// 2 for an order outside 1 to max_order, -2 for fewer poles than the order.
inline int32_t check_surface(const BSsurface* sf, int max_order) {
    if (sf->u_order < 1 || sf->u_order > max_order || sf->v_order < 1 || sf->v_order > max_order) return 2;
    if (sf->u_num_poles < sf->u_order || sf->v_num_poles < sf->v_order) return -2;
    return 0;
}

// Spans that name an interval of the poles; anything else would index past
// the pole array.
inline bool spans_valid(const BSsurface* sf, int32_t su, int32_t sv) {
    return su >= sf->u_order - 1 && su < sf->u_num_poles && sv >= sf->v_order - 1 && sv < sf->v_num_poles;
}

// What a failing kernel logs: the basis routine and the kernel's own name
// ("BSsfeval0", "BSsfeval1", "BSsfeval2"), the basis routine only (a caller
// that forms the sums itself), or nothing (trial evaluations).
enum class KernelLog { full, basis_only, none };

// The point (d = 0), S, S_u, S_v (d = 1) or the n = 2 layout (d = 2) at the
// given spans. Returns the code.
int32_t sfeval_span(int d, const BSsurface* sf, double u, double v, int32_t su, int32_t sv, double* out,
                    KernelLog log = KernelLog::full);

// Span of a direction as BSfindspn finds it (logged as "BSfindspn" on
// failure): order - 1 when the direction has a single span.
int32_t sf_find_span(int32_t k, int32_t n, const double* t, double x, int32_t* span);

// The work of BSsfeval_b for *n derivatives. lower_only: only the values
// from the spans below (u, v) into out_ll, no flags written. Logs the inner
// routines, not itself.
int32_t sfeval_b(const BSsurface* sf, double u, double v, int32_t n, bool lower_only, BSboolean* u_two_sided,
                 BSboolean* v_two_sided, double* out_ll, double* out_hl, double* out_lh, double* out_hh);

} // namespace splinemath::detail
