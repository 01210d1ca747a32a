// The link time stamp of a PE program: the file header's TimeDateStamp,
// found through the DOS header's e_lfanew, every offset checked.
#include "trace_detail.h"

#include <cstring>

namespace groundwork::detail {

uint32_t pe_time_stamp(const unsigned char* bytes, size_t size) {
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | bytes[at + size_t(i)];
        return v;
    };
    if (!bytes || size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return 0;
    const size_t pe = u32(0x3C);
    if (pe > size || size - pe < 12) return 0;
    if (std::memcmp(bytes + pe, "PE\0\0", 4) != 0) return 0;
    return u32(pe + 8);
}

} // namespace groundwork::detail
