// Internal entry of the general span intersection with an output bound.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail {

// BSxbzs4 writing at most `room` hits; a further hit gives 44.
void xbzs4(BScurve* span1, BScurve* span2, int32_t room, int32_t* n, double* points, double* par1,
           double* par2, int16_t* loose, int32_t* rc);

} // namespace splinemath::detail
