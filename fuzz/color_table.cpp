// The colour-table file reader on any bytes.
#include "fuzz_input.h"

#include <dgnxfer.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzinput::MemoryFile in(data, size);
    DgnxColorTable table;
    DGNXreadColorTableFile(in.path(), &table);
    return 0;
}
