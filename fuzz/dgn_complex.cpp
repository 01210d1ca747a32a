// Complex elements on any bytes: every element in order and every header
// by sequence number gets its components read, touched under their counts
// and released, and every cell the grouped-hole test.
#include "../dgnxfer/tests/complex_arrays.h"
#include "fuzz_input.h"

#include <dgnxfer.h>

#include <cstdlib>
#include <memory>

namespace {

void take(DgnxElem& e, int64_t& sum) {
    DGNXget_complex_data(&e);
    sum += dgntest::touch_complex_arrays(e);
    int32_t count = 0;
    sum += DGNXcellIsGroupedHole(&e, &count) + count;
    DGNXfree_complex_data(&e);
    if ((e.type & 0x7F) == DGNX_ATTRIBUTE &&
        (e.body.attribute.stored[38] | e.body.attribute.stored[39] << 8) == 1)
        std::free(e.body.attribute.value.text);
}

// The linear search by sequence number is capped, as in the reader's target.
constexpr int32_t kRandomReads = 2000;

// Keeps the sums of the arrays from being optimised away.
volatile int64_t g_sink = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    DGNX_initialize("/nonexistent/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    if (DGNXopen_dgnx_file(in.path()) == DGNX_OPENFAIL) return 0;
    static const auto rec = std::make_unique<DgnxElem>();
    int64_t sum = 0;
    while (DGNXget_ele(rec.get(), 0) == DGNX_OK)
        take(*rec, sum);
    // Headers read by sequence number find their components where they end.
    const int32_t n = DGNX_getReadNumElements();
    for (int32_t i = 0; i < n && i < kRandomReads; ++i)
        if (DGNXget_ele_from_id(i, 0, 0, 0, rec.get()) == DGNX_OK) take(*rec, sum);
    g_sink = sum;
    DGNXclose_dgnx_file();
    return 0;
}
