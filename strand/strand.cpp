// BSTRs from multi-byte and UTF-16 text.
#include "strand.h"

#include <cstdlib>
#include <cwchar>
#include <memory>
#include <new>

extern "C" {

// Converts locale text to wide characters, then to UTF-16, and copies the result into a BSTR; the
// temporary buffers free themselves on each return.
BSTR YSysAllocStringA(const char* text) {
    if (!text) return nullptr;
    // Lengths and buffers come from the text itself, on the heap.
    const size_t wide = std::mbstowcs(nullptr, text, 0);
    if (wide == size_t(-1)) return nullptr;
    std::unique_ptr<wchar_t[]> chars(new (std::nothrow) wchar_t[wide + 1]);
    // The second pass must give the length measured by the first.
    if (!chars || std::mbstowcs(chars.get(), text, wide + 1) != wide) return nullptr;
    // Each character may need two units, so this keeps the size of 2 * wide + 1 units from
    // overflowing.
    if (wide > (SIZE_MAX / sizeof(OLECHAR) - 1) / 2) return nullptr;
    std::unique_ptr<OLECHAR[]> units(new (std::nothrow) OLECHAR[2 * wide + 1]);
    if (!units) return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < wide; ++i) {
        const unsigned long c = (unsigned long)chars[i];
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return nullptr;
        if (c >= 0x10000) {
            // For example, U+1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
            units[n++] = OLECHAR(0xD800 + ((c - 0x10000) >> 10));
            units[n++] = OLECHAR(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units[n++] = OLECHAR(c);
        }
    }
    units[n] = 0;
    return SysAllocString(units.get());
}

BSTR YSysAllocStringW(const OLECHAR* text) {
    return SysAllocString(text);
}

void YSysFreeString(BSTR text) {
    SysFreeString(text);
}

} // extern "C"
