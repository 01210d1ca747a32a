// The layout of a packed DIB from its header, every field checked, so that
// no reader goes past what the header promises. Shared with the window
// system's bitmap loading (which also checks the bytes a resource has).
#pragma once

#include "sorrelin/gdi/bitmaps.h"

#include <cstddef>
#include <cstdint>

namespace sorrelin_gdi {

struct DibLayout {
    LONG width = 0, height = 0; // height positive
    bool top_down = false;
    int bits = 0;
    uint32_t colours = 0;   // entries of the colour table
    size_t header_bytes = 0; // biSize
    size_t stride = 0;       // bytes a row
    uint64_t image_bytes = 0;
    // Bytes from the header's start to the end of the pixels.
    uint64_t total() const { return header_bytes + 4ull * colours + image_bytes; }
};

// False for a header that is missing or not one this layer reads (see
// bitmaps.h), or for usage other than DIB_RGB_COLORS.
inline bool dib_layout(const BITMAPINFOHEADER* h, UINT usage, DibLayout& out) {
    if (!h || usage != DIB_RGB_COLORS) return false;
    const DWORD size = h->biSize;
    if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) return false;
    if (h->biPlanes != 1 || h->biCompression != BI_RGB) return false;
    const int bits = h->biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    const long long w = h->biWidth, hh = h->biHeight;
    const long long ah = hh < 0 ? -hh : hh;
    if (w <= 0 || w > (1 << 16) || ah == 0 || ah > (1 << 16) || w * ah > (1LL << 24)) return false;
    const uint32_t full = bits <= 8 ? 1u << bits : 0;
    if (bits <= 8 ? h->biClrUsed > full : h->biClrUsed > 256) return false;
    out.width = static_cast<LONG>(w);
    out.height = static_cast<LONG>(ah);
    out.top_down = hh < 0;
    out.bits = bits;
    out.colours = h->biClrUsed ? h->biClrUsed : full;
    out.header_bytes = size;
    out.stride = static_cast<size_t>((w * bits + 31) / 32 * 4);
    out.image_bytes = static_cast<uint64_t>(out.stride) * static_cast<uint64_t>(ah);
    return true;
}

} // namespace sorrelin_gdi
