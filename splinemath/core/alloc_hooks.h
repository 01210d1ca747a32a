// Test-only control over the allocators: make a chosen allocation fail so
// that every exhaustion path (-13, 33) can be driven. Hidden from the shared
// library's interface; the internal tests link the static archive.
#pragma once

namespace splinemath::detail {

// Make the n-th allocation request from now fail (n >= 1); 0 switches the
// injection off. Counts BSdbgalloc, BSdbgsalloc and BSdbgralloc calls that
// would reach the runtime allocator.
void fail_allocation_at(long n);

// Allocation requests counted since the last fail_allocation_at call.
long allocation_requests();

// True when the current request must fail; advances the count.
bool allocation_should_fail();

} // namespace splinemath::detail
