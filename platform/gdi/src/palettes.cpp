// Palettes: objects without effect on the 32-bit screen.
#include "gdi_detail.h"
#include "sorrelin/win32/errors.h"

#include <new>

namespace sorrelin_gdi {

// Creates palettes and records which one a DC holds; nothing here touches a surface. The default
// palette is built on first use and adopted like the others, so live() accepts its handle.
// SelectPalette keeps the selected counts that stop DeleteObject from freeing a palette in use.
Object* default_palette() {
    static Palette* p = [] {
        auto* n = new Palette; // kept for the process
        n->kind = OBJ_PAL;
        n->stock = true;
        n->entries.assign(20, PALETTEENTRY{0, 0, 0, 0});
        adopt(n);
        return n;
    }();
    return p;
}

} // namespace sorrelin_gdi

using namespace sorrelin_gdi;

HPALETTE CreatePalette(const LOGPALETTE* palette) {
    if (!palette || palette->palNumEntries == 0 || palette->palNumEntries > 256) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* p = new (std::nothrow) Palette;
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    p->kind = OBJ_PAL;
    try {
        // palPalEntry is declared with one element; the caller's block must really hold
        // palNumEntries of them.
        p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
    } catch (const std::bad_alloc&) {
        delete p;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return adopt(p) ? reinterpret_cast<HPALETTE>(static_cast<Object*>(p)) : nullptr;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
    DC* d = live_dc(dc);
    Object* p = live(palette, OBJ_PAL);
    if (!d || !p) return nullptr;
    Object* old = d->palette;
    d->palette = p;
    ++p->selected;
    if (old) --old->selected;
    return reinterpret_cast<HPALETTE>(old);
}

UINT RealizePalette(HDC dc) {
    // 0 says that no entries were remapped, while GDI_ERROR marks a handle that is no DC.
    return live_dc(dc) ? 0 : static_cast<UINT>(GDI_ERROR);
}
