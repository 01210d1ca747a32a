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

// The crossings of a twisted patch's bilinear map with the segment other than
// `first` (a, b, s of the quadln_on_patch hit; null when it had none): up to
// two, inside patch and segment or clamped onto them within T, each with
// (a, b) on the patch and s on the segment. A patch with a collapsed edge is
// planar and gives none. rc: out, codes of the root finder.
void patch_crossings_besides(const double* quad, const double* seg, double T, const double* first,
                             int32_t* count, double* a, double* b, double* s, int32_t* rc);

} // namespace splinemath::detail
