// The text reader of surfaces on any bytes.
#include "splinemath_blocks.h"

#include <splinemath/bs_text.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzzinput::read_record(data, size, BSreadsf, BSfreesf);
}
