// Pattern brushes and what GetObjectA tells of an object.
#include "font_faces.h"
#include "gdi_detail.h"
#include "sorrelin/win32/errors.h"

#include <cstring>
#include <new>

using namespace sorrelin_gdi;

// Copies bitmaps into pattern brushes and describes objects in the Win32 structures.
// CreatePatternBrush gives the brush pixels of its own, so later changes to the bitmap don't reach
// it, and keeps the bitmap's handle for GetObjectA to report. GetObjectA picks the structure by
// the object's kind: a null buffer asks for the size, a buffer too small gives 0, and otherwise
// the bytes copied are returned.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
    auto* from = static_cast<Bitmap*>(live(bitmap, OBJ_BITMAP));
    if (!from) return nullptr;
    auto* b = new (std::nothrow) Brush;
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->kind = OBJ_BRUSH;
    b->style = BS_PATTERN;
    b->pattern_of = bitmap;
    const Surface& s = from->surface;
    Surface& p = b->pattern;
    p.width = s.width;
    p.height = s.height;
    // Anything but monochrome becomes 32-bit, so palette indices are resolved to colours now and
    // the pattern needs no palette.
    p.bits = s.mono() ? 1 : 32;
    try {
        p.pixels.resize(static_cast<size_t>(s.width) * s.height);
    } catch (const std::bad_alloc&) {
        delete b;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            p.put(x, y, s.mono() ? s.get(x, y) : pixel_of(p, colour_of(s, s.get(x, y))));
    // The handle is the address of the Object part, which live() looks up and casts back. When
    // adopt fails it has already deleted b.
    return adopt(b) ? reinterpret_cast<HBRUSH>(static_cast<Object*>(b)) : nullptr;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
    Object* o = live(object, 0);
    if (!o) return 0;
    if (o->kind == OBJ_BITMAP) {
        const auto* b = static_cast<const Bitmap*>(o);
        const Surface& s = b->surface;
        BITMAP bm{};
        bm.bmWidth = s.width;
        bm.bmHeight = s.height;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<WORD>(s.bits);
        // Rows are padded to 4 bytes in a DIB section and to 2 otherwise: 10 pixels at 1 bit take
        // 4 bytes or 2.
        bm.bmWidthBytes = b->section ? (s.width * s.bits + 31) / 32 * 4 : (s.width * s.bits + 15) / 16 * 2;
        bm.bmBits = b->section ? const_cast<uint8_t*>(b->dib_bits.data()) : nullptr;
        const int whole = b->section ? static_cast<int>(sizeof(DIBSECTION)) : static_cast<int>(sizeof(BITMAP));
        if (!buffer) return whole;
        // A section's buffer that holds a BITMAP but no DIBSECTION falls through to the plain copy
        // below, and the smaller size is returned.
        if (b->section && size >= static_cast<int>(sizeof(DIBSECTION))) {
            DIBSECTION ds{};
            ds.dsBm = bm;
            ds.dsBmih = b->info;
            std::memcpy(buffer, &ds, sizeof ds);
            return static_cast<int>(sizeof ds);
        }
        if (size < static_cast<int>(sizeof bm)) return 0;
        std::memcpy(buffer, &bm, sizeof bm);
        return static_cast<int>(sizeof bm);
    }
    if (o->kind == OBJ_BRUSH) {
        const auto* b = static_cast<const Brush*>(o);
        const LOGBRUSH lb{b->style, b->style == BS_PATTERN ? 0 : b->colour,
                          reinterpret_cast<ULONG_PTR>(b->pattern_of)};
        if (!buffer) return static_cast<int>(sizeof lb);
        if (size < static_cast<int>(sizeof lb)) return 0;
        std::memcpy(buffer, &lb, sizeof lb);
        return static_cast<int>(sizeof lb);
    }
    if (o->kind == OBJ_FONT) {
        const LOGFONTA& lf = static_cast<const Font*>(o)->lf;
        if (!buffer) return static_cast<int>(sizeof lf);
        if (size < static_cast<int>(sizeof lf)) return 0;
        std::memcpy(buffer, &lf, sizeof lf);
        return static_cast<int>(sizeof lf);
    }
    if (o->kind == OBJ_PAL) {
        // Only the entry count is reported; it fits a WORD since CreatePalette stops at 256.
        const auto n = static_cast<WORD>(static_cast<const Palette*>(o)->entries.size());
        if (!buffer) return static_cast<int>(sizeof n);
        if (size < static_cast<int>(sizeof n)) return 0;
        std::memcpy(buffer, &n, sizeof n);
        return static_cast<int>(sizeof n);
    }
    return 0;
}
