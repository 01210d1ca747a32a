// The objects behind the handles: surfaces, brushes and DCs. Not exported.
#pragma once

#include "sorrelin/gdi.h"
#include "region.h"

#include <cstddef>

#include <cstdint>
#include <vector>

namespace sorrelin_gdi {

// Pixels: 32-bit surfaces hold 0x00RRGGBB, 1-bit ones 0 or 1 a pixel
// (white 1), one value a pixel in pixels. A DIB section keeps its packed
// rows where its caller writes them (dib: the top row; dib_stride negative
// for bottom-up rows) and, up to 8 bits, a palette: its values are indices.
struct Surface {
    int width = 0, height = 0, bits = 32;
    std::vector<uint32_t> pixels;
    uint8_t* dib = nullptr;
    ptrdiff_t dib_stride = 0;
    std::vector<uint32_t> palette; // 0x00RRGGBB

    bool indexed() const { return !palette.empty(); }
    bool mono() const { return bits == 1 && palette.empty(); }
    uint32_t mask() const { return bits >= 24 ? 0xFFFFFFu : (1u << bits) - 1; }
    uint32_t get(int x, int y) const {
        if (!dib) return pixels[static_cast<size_t>(y) * width + x];
        const uint8_t* row = dib + dib_stride * y;
        switch (bits) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu;
        case 8: return row[x];
        case 24: return row[3 * x] | row[3 * x + 1] << 8 | static_cast<uint32_t>(row[3 * x + 2]) << 16;
        default:
            return (row[4 * x] | row[4 * x + 1] << 8 | static_cast<uint32_t>(row[4 * x + 2]) << 16);
        }
    }
    void put(int x, int y, uint32_t v) {
        if (!dib) {
            pixels[static_cast<size_t>(y) * width + x] = v;
            return;
        }
        uint8_t* row = dib + dib_stride * y;
        switch (bits) {
        case 1: {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] = static_cast<uint8_t>((v & 1) ? row[x >> 3] | bit : row[x >> 3] & ~bit);
            break;
        }
        case 4: {
            uint8_t& b = row[x >> 1];
            b = static_cast<uint8_t>((x & 1) ? (b & 0xF0) | (v & 0xF) : (b & 0x0F) | (v & 0xF) << 4);
            break;
        }
        case 8: row[x] = static_cast<uint8_t>(v); break;
        case 24:
            row[3 * x] = static_cast<uint8_t>(v);
            row[3 * x + 1] = static_cast<uint8_t>(v >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(v >> 16);
            break;
        default:
            row[4 * x] = static_cast<uint8_t>(v);
            row[4 * x + 1] = static_cast<uint8_t>(v >> 8);
            row[4 * x + 2] = static_cast<uint8_t>(v >> 16);
            row[4 * x + 3] = 0;
        }
    }
};

struct Object {
    DWORD kind;
    bool stock = false;
    int selected = 0; // DCs holding it
    virtual ~Object() = default;
};

struct Brush : Object {
    UINT style = BS_SOLID;
    COLORREF colour = 0;
    Surface pattern;         // BS_PATTERN: a copy of the bitmap (mono, else 32-bit)
    HBITMAP pattern_of = nullptr; // the bitmap it was made from
};

struct Pen : Object {
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct Bitmap : Object {
    Surface surface;
    std::vector<uint8_t> dib_bits; // a DIB section's rows (never resized)
    bool section = false;
    BITMAPINFOHEADER info{}; // a DIB section's header
};

struct Palette : Object {
    std::vector<PALETTEENTRY> entries;
};

struct DC : Object {
    Surface* surface = nullptr;
    Bitmap* bitmap = nullptr; // a memory DC's selected bitmap
    Object* palette = nullptr;
    bool screen = false;
    POINT origin{0, 0};  // surface position of logical 0, 0
    bool clipped = false; // false: the whole surface
    Region clip;          // surface coordinates
    Brush* brush = nullptr;
    Pen* pen = nullptr;
    POINT position{0, 0}; // the current position, logical
    Object* font = nullptr; // a Font (font_faces.h)
    COLORREF text = RGB(0, 0, 0), background = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    POINT brush_origin{0, 0}; // surface coordinates
    int poly_fill_mode = ALTERNATE;
};

// The live object of handle h and kind (0 any), else null with
// ERROR_INVALID_HANDLE.
Object* live(const void* h, DWORD kind);
inline DC* live_dc(HDC h) {
    Object* o = live(h, 0);
    return o && (o->kind == OBJ_DC || o->kind == OBJ_MEMDC) ? static_cast<DC*>(o) : nullptr;
}
// Adds a new object to the live set; false (object deleted) when memory
// runs out.
bool adopt(Object* o);
void forget(Object* o);

Surface& screen();

// The stock 1 by 1 monochrome bitmap of new memory DCs, and the stock
// palette.
Bitmap* default_bitmap();
Object* default_palette();

// Selects b into memory DC d: the bitmap selected before, null when d is
// no memory DC or b lies in another DC.
HGDIOBJ select_bitmap(DC& d, Bitmap* b);

// The pixel value of colour on surface s (nearest of black and white on a
// monochrome surface, the nearest palette entry on an indexed one).
uint32_t pixel_of(const Surface& s, COLORREF colour);
COLORREF colour_of(const Surface& s, uint32_t pixel);

// Applies rop (byte 2 of a ternary code) to rect (surface coordinates) of
// dc's surface inside its clip, with pattern p and source 0.
void fill(DC& dc, const RECT& rect, uint8_t rop, uint32_t p);

// Selects font o into dc; the font selected before.
HGDIOBJ select_font(DC& dc, Object* o);
// Where a blit reads its source: surface s, whose pixel (x0, y0) goes to
// the destination rectangle's top-left; dc the source DC (its background
// colour turns colour into monochrome), null for a DIB (nearest black or
// white then).
struct Source {
    const Surface* s = nullptr;
    LONG x0 = 0, y0 = 0;
    const DC* dc = nullptr;
};

// Applies rop to rect (surface coordinates) of dc's surface inside its clip
// with its brush (when rop reads the pattern) and src (when it reads the
// source; pixels whose source lies outside src's surface stay). Throws
// std::bad_alloc.
void blit(DC& dc, const RECT& rect, uint8_t rop, const Source* src);

inline bool rop_uses_source(uint8_t rop) {
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}
inline bool rop_uses_pattern(uint8_t rop) {
    return ((rop >> 4) & 0x0F) != (rop & 0x0F);
}

// A coordinate held within +-2^30, so that sums of two never overflow.
inline LONG clamp_coordinate(long long v) {
    return static_cast<LONG>(v < -(1LL << 30) ? -(1LL << 30) : v > (1LL << 30) ? (1LL << 30) : v);
}

// Most pixels a bitmap may have, and its widest extent.
constexpr long long kMaxPixels = 1LL << 24;
constexpr LONG kMaxExtent = 1 << 16;

} // namespace sorrelin_gdi
