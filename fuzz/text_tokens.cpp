// The token routines of the text readers on any bytes. The first byte picks
// the routine and its mode and count; the rest is the stream, read until the
// routine has nothing left to take.
#include "fuzz_input.h"
#include "splinemath_blocks.h"

#include <splinemath/bs_text.h>

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    fuzzinput::ListedBlocks blocks;
    const unsigned pick = data[0];
    fuzzinput::MemoryFile in(data + 1, size - 1);
    std::FILE* f = in.stream();
    const int32_t n = 1 + int32_t(pick >> 3); // 1 to 32 values or bytes a call
    std::vector<double> values(size_t(n) + 1);
    std::vector<unsigned char> bytes(size_t(n) + 1);
    for (int calls = 0; calls < 100000 && !std::feof(f); ++calls) {
        bool more = true;
        switch (pick & 7) {
        case 0:
            more = BSreadd(f, &values[0]) || !std::feof(f);
            break;
        case 1:
            more = BSreadhex(f, bytes.data(), n) == n;
            break;
        case 2:
            more = BSreadhex(f, nullptr, n) == n;
            break;
        case 3:
        case 4:
        case 5:
            more = BSreadhexd(f, int32_t((pick & 7) - 3), n, values.data());
            break;
        default:
            BSreadln(f);
            more = BSreadd(f, &values[0]);
        }
        if (!more) break;
    }
    std::fclose(f);
    return 0;
}
