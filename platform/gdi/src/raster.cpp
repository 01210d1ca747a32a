// Raster operations on surfaces. A ternary operation is evaluated bitwise
// on the stored values: bit (P << 2 | S << 1 | D) of its byte is the result,
// so every one of the 256 comes from the same loop.
#include "gdi_detail.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>

namespace sorrelin_gdi {

namespace {

uint32_t rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop) { // the common ones directly
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0xCC: return s;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (rop & (1 << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

bool uses_source(uint8_t rop) {
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}

// The DC's clip within its surface, in surface coordinates.
Region drawable(const DC& dc) {
    Region r(RECT{0, 0, dc.surface->width, dc.surface->height});
    if (dc.clipped) r.intersect(dc.clip);
    return r;
}

} // namespace

uint32_t pixel_of(const Surface& s, COLORREF c) {
    const uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (s.bits == 1) return r + g + b >= 3 * 128 ? 1 : 0;
    return r << 16 | g << 8 | b;
}

COLORREF colour_of(const Surface& s, uint32_t p) {
    if (s.bits == 1) return p & 1 ? RGB(255, 255, 255) : RGB(0, 0, 0);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void fill(DC& dc, const RECT& rect, uint8_t rop, uint32_t p) {
    Region area = drawable(dc);
    area.intersect(rect);
    const uint32_t mask = dc.surface->bits == 1 ? 1u : 0xFFFFFFu;
    for (const RECT& r : area.rects())
        for (LONG y = r.top; y < r.bottom; ++y) {
            uint32_t* row = dc.surface->pixels.data() + static_cast<size_t>(y) * dc.surface->width;
            for (LONG x = r.left; x < r.right; ++x)
                row[x] = rop3(rop, p, 0, row[x]) & mask;
        }
}

} // namespace sorrelin_gdi

using namespace sorrelin_gdi;

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    const auto code = static_cast<uint8_t>(rop >> 16);
    if (uses_source(code)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const bool uses_pattern = ((code >> 4) & 0x0F) != (code & 0x0F);
    if (uses_pattern && (!d->brush || d->brush->style == BS_NULL)) return TRUE;
    RECT r{x, y, x + width, y + height};
    if (width < 0) std::swap(r.left, r.right);
    if (height < 0) std::swap(r.top, r.bottom);
    r = RECT{r.left + d->origin.x, r.top + d->origin.y, r.right + d->origin.x, r.bottom + d->origin.y};
    const uint32_t p = d->brush ? pixel_of(*d->surface, d->brush->colour) : 0;
    fill(*d, r, code, p);
    return TRUE;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    DC* d = live_dc(dc);
    if (!d) return CLR_INVALID;
    const LONG sx = x + d->origin.x, sy = y + d->origin.y;
    if (!drawable(*d).contains(sx, sy)) return CLR_INVALID;
    return colour_of(*d->surface, d->surface->pixels[static_cast<size_t>(sy) * d->surface->width + sx]);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    DC* d = live_dc(dc);
    if (!d) return CLR_INVALID;
    const LONG sx = x + d->origin.x, sy = y + d->origin.y;
    if (!drawable(*d).contains(sx, sy)) return CLR_INVALID;
    const uint32_t p = pixel_of(*d->surface, colour);
    d->surface->pixels[static_cast<size_t>(sy) * d->surface->width + sx] = p;
    return colour_of(*d->surface, p);
}
