// Internal form of the line/patch intersection for the curve/surface
// refinement.
#pragma once

#include <cstdint>

namespace splinemath::detail {

// BSquadln with the parameters of a triangle hit (one collapsed edge) mapped
// back onto the quadrilateral, so that (a, b) always address P(a, b) and a
// Newton start from them is neither mirrored nor transposed.
void quadln_on_patch(const double* quad, const double* seg, double T, int32_t* count, double* point, double* a,
                     double* b, double* s, int16_t* clamped, int32_t* rc);

} // namespace splinemath::detail
