// Internals shared by the readers and the writer of complex elements.
#ifndef DGNXFER_COMPLEX_H
#define DGNXFER_COMPLEX_H

#include "detail.h"

namespace dgnxfer::detail {

// Every array hung on a record comes from these, so that a test can make the
// N-th allocation fail. complex_realloc keeps p on failure.
void* complex_alloc(size_t n);
void* complex_realloc(void* p, size_t n);
// Test hook: counts allocations anew and makes the n-th from now on fail
// (0: none).
void fail_nth_complex_alloc(long n);
// Allocations since the last fail_nth_complex_alloc.
long complex_allocs_done();

// Byte offset at which the components of a header record start: the end of
// the element last read when that element is this header (it may have been
// read by id or offset), else the read position. *restore is set when the
// read position must be put back afterwards. -1 without a read file.
long components_start(const DgnxElem* header, bool* restore);

} // namespace dgnxfer::detail

#endif
