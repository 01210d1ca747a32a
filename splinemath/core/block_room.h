// Room of a caller-owned block, for routines whose results can outgrow the
// arrays that a caller sized by the input's counts.
#pragma once

#include <cstdint>

namespace splinemath::detail {

// Bytes that a block of BSdbgalloc or BSdbgralloc can hold: at debug level 20
// its listed size, or -1 when the pointer is not such a block (a caller's own
// array, a scratch block); below level 20 the runtime allocator's usable size,
// so the pointer must then come from the library's caller-owned allocator.
// -1 for null.
int32_t owned_block_room(const void* pointer);

} // namespace splinemath::detail
