// Preparation of a piece before it is offset.
#pragma once

#include "splinemath/bs_records.h"

#include <cstdint>

namespace splinemath::detail::offset {

// A new BSalloccv curve from piece (the caller releases it): a quadratic of
// 3 poles whose polygon turns back by more than about 170 degrees gets five
// knots clustered about its turning point (8 poles), so that its offset can
// follow the tight turn; every other piece is copied. *out is null on
// failure; rc gets the codes of BSalloccv and BSadd_kts, -2 a null piece.
void prepare_piece(const BScurve* piece, BScurve** out, int32_t* rc);

} // namespace splinemath::detail::offset
