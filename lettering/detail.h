// Internal helpers of lettering; not exported.
#pragma once

#include <cstddef>

namespace lettering_detail {

// Every buffer of a text comes from here, so that tests can fail the N-th
// allocation; null from malloc is thrown as GMemoryException.
void* allocate(size_t bytes);
void release(void* p);

// Makes the n-th allocation from now fail (once); 0 turns it off.
void fail_allocation(long n);

// Byte length of the multi-byte character at s in codePage (1 or 2 by the
// page's lead bytes; up to 4 for UTF-8).
int char_bytes(unsigned codePage, const char* s);

// True for the ANSI code page, by any of its numbers.
bool is_ansi(unsigned codePage);

} // namespace lettering_detail
