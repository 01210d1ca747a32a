// Shared inside libcadxfer.
#pragma once

#include "sorrelin/autodirect.h"
#include "cadxfer.h"

namespace cadxfer::detail {

// Uses of the library counted by the inits, for both directions.
int& use_count();

} // namespace cadxfer::detail
