// Device contexts: memory DCs with their own default bitmap, and the
// state every DC keeps (colours, modes, brush and its origin).
#include "gdi_detail.h"
#include "sorrelin/win32/errors.h"

#include <new>

using namespace sorrelin_gdi;

namespace sorrelin_gdi {

// The defaults of a new DC: the white stock brush selected.
void init_dc(DC& d) {
    d.brush = static_cast<Brush*>(live(GetStockObject(WHITE_BRUSH), OBJ_BRUSH));
    ++d.brush->selected;
}

} // namespace sorrelin_gdi

HDC CreateCompatibleDC(HDC dc) {
    if (dc && !live_dc(dc)) return nullptr;
    auto* d = new (std::nothrow) DC;
    if (!d) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    d->kind = OBJ_MEMDC;
    try {
        d->own.width = d->own.height = 1;
        d->own.bits = 1;
        d->own.pixels.assign(1, 0);
    } catch (const std::bad_alloc&) {
        delete d;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    d->surface = &d->own;
    init_dc(*d);
    if (!adopt(d)) return nullptr;
    return reinterpret_cast<HDC>(static_cast<Object*>(d));
}

BOOL DeleteDC(HDC dc) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    if (d->brush) --d->brush->selected;
    forget(d);
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DC* d = live_dc(dc);
    if (!d) return CLR_INVALID;
    const COLORREF old = d->text;
    d->text = colour & 0xFFFFFF;
    return old;
}

COLORREF GetTextColor(HDC dc) {
    DC* d = live_dc(dc);
    return d ? d->text : CLR_INVALID;
}

COLORREF SetBkColor(HDC dc, COLORREF colour) {
    DC* d = live_dc(dc);
    if (!d) return CLR_INVALID;
    const COLORREF old = d->background;
    d->background = colour & 0xFFFFFF;
    return old;
}

COLORREF GetBkColor(HDC dc) {
    DC* d = live_dc(dc);
    return d ? d->background : CLR_INVALID;
}

int SetBkMode(HDC dc, int mode) {
    DC* d = live_dc(dc);
    if (!d || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = d->bk_mode;
    d->bk_mode = mode;
    return old;
}

int GetBkMode(HDC dc) {
    DC* d = live_dc(dc);
    return d ? d->bk_mode : 0;
}

BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->brush_origin;
    d->brush_origin = POINT{x, y};
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    DC* d = live_dc(dc);
    if (!d) return 0;
    switch (index) {
    case HORZRES: return d->surface->width;
    case VERTRES: return d->surface->height;
    case BITSPIXEL: return d->surface->bits;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}
