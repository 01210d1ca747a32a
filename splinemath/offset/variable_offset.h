// Internal pieces of the variable-distance offsets that other offset
// routines and the internal tests reach.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail::offset {

// The pole through which res passes at each smooth knot of multiplicity
// order - 1 moves onto the segment of its neighbours, dividing it in the
// ratio of its legs, so that the fit stays tangent-continuous there; legs
// that together are no longer than dist_tol leave it. 0 or the code of the
// routine that failed (33 scratch).
int32_t smooth_corners(BScurve* res);

// BSxycvoffwl for a curve of any parameter range: the law runs over the
// curve's own range, mapped onto 0 to 1 for the offset and back onto the
// range for the result. A compound chain hands its transition elements
// over in their own ranges. Arguments and codes as BSxycvoffwl (-1 also for
// a range too short to map); out is written only on success.
int32_t offset_law_any_range(BScurve* curve, double d0, double d1, int32_t law_kind, BScurve* law_curve, double x0,
                             double x1, int32_t corner_mode, const double* normal, int32_t side, BScurve** out);

} // namespace splinemath::detail::offset
