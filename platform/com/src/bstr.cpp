// Automation strings: a 4-byte byte count, the units, a zero unit.
#include "sorrelin/com/bstr.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Allocates one block per string and returns a pointer 4 bytes into it, just past the count; the
// other two functions step back those 4 bytes, so they need that exact pointer.
BSTR SysAllocString(const OLECHAR* text) {
    if (!text) return nullptr;
    size_t n = 0;
    while (text[n])
        ++n;
    // Leaves room for the 4-byte count and 2-byte terminator: "ab" takes 4 + 4 + 2 = 10 bytes.
    if (n > (UINT32_MAX - 8) / sizeof(OLECHAR)) return nullptr;
    const uint32_t bytes = uint32_t(n * sizeof(OLECHAR));
    auto* block = static_cast<unsigned char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block) return nullptr;
    std::memcpy(block, &bytes, sizeof bytes);
    auto* units = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
    std::memcpy(units, text, bytes);
    units[n] = 0;
    return units;
}

void SysFreeString(BSTR text) {
    if (text) std::free(reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t));
}

UINT SysStringLen(BSTR text) {
    if (!text) return 0;
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<unsigned char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}
