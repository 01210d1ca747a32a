// Device contexts: memory DCs on the stock 1 by 1 monochrome bitmap until
// another is selected, and the state every DC keeps (colours, modes, brush
// and its origin, palette).
#include "gdi_detail.h"
#include "sorrelin/win32/errors.h"

#include <new>

using namespace sorrelin_gdi;

namespace sorrelin_gdi {

// The defaults of a new DC: the white stock brush, the black pen and the
// system font selected.
void init_dc(DC& d) {
    // Each object selected here has its count raised, and DeleteDC lowers it again; a new default
    // must keep that pairing.
    d.brush = static_cast<Brush*>(live(GetStockObject(WHITE_BRUSH), OBJ_BRUSH));
    ++d.brush->selected;
    d.pen = static_cast<Pen*>(live(GetStockObject(BLACK_PEN), OBJ_PEN));
    ++d.pen->selected;
    // Tested for null because stock_font can fail when memory runs out; the DC then has no font.
    if ((d.font = static_cast<Object*>(live(GetStockObject(SYSTEM_FONT), OBJ_FONT)))) ++d.font->selected;
    d.palette = default_palette();
}

HGDIOBJ select_bitmap(DC& d, Bitmap* b) {
    // A bitmap can be in one DC at a time. Selecting again the one already in this DC is allowed,
    // and so is the stock bitmap anywhere.
    if (d.kind != OBJ_MEMDC || (b->selected && d.bitmap != b && !b->stock)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Bitmap* old = d.bitmap;
    d.bitmap = b;
    d.surface = &b->surface;
    // Raised before the old one is lowered, so selecting the same bitmap again leaves its count as
    // it was. A DC just made has no old bitmap.
    ++b->selected;
    if (old) --old->selected;
    return static_cast<Object*>(old);
}

} // namespace sorrelin_gdi

HDC CreateCompatibleDC(HDC dc) {
    // dc is only checked to be live. Nothing is copied from it: the new DC starts with the
    // defaults and a 1 by 1 monochrome surface.
    if (dc && !live_dc(dc)) return nullptr;
    auto* d = new (std::nothrow) DC;
    if (!d) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    d->kind = OBJ_MEMDC;
    init_dc(*d);
    // Must come after kind is set, as select_bitmap refuses a DC that is not OBJ_MEMDC.
    select_bitmap(*d, default_bitmap());
    if (!adopt(d)) return nullptr;
    return reinterpret_cast<HDC>(static_cast<Object*>(d));
}

BOOL DeleteDC(HDC dc) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    // Gives back the selections while d can still be read; forget comes last. A bitmap released
    // here can then be selected into another DC.
    if (d->brush) --d->brush->selected;
    if (d->pen) --d->pen->selected;
    if (d->font) --d->font->selected;
    if (d->bitmap) --d->bitmap->selected;
    if (d->palette) --d->palette->selected;
    forget(d);
    return TRUE;
}

COLORREF SetTextColor(HDC dc, COLORREF colour) {
    DC* d = live_dc(dc);
    if (!d) return CLR_INVALID;
    const COLORREF old = d->text;
    // Only the low 24 bits are kept, so a stored colour can never equal CLR_INVALID, the failure
    // result.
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
    // 0 can mean failure because neither mode has that value.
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
    // Read before the new origin replaces it.
    if (previous) GetBrushOrgEx(dc, previous);
    // Kept in surface pixels: with the DC's origin at 100, x = 5 is stored as 105, and
    // GetBrushOrgEx subtracts the 100 again.
    d->brush_origin = POINT{clamp_coordinate(static_cast<long long>(x) + d->origin.x),
                            clamp_coordinate(static_cast<long long>(y) + d->origin.y)};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC dc, LPPOINT origin) {
    DC* d = live_dc(dc);
    if (!d || !origin) return FALSE;
    *origin = POINT{d->brush_origin.x - d->origin.x, d->brush_origin.y - d->origin.y};
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index) {
    DC* d = live_dc(dc);
    if (!d) return 0;
    switch (index) {
    // For a memory DC this is the size of the selected bitmap, so 1 until one is selected.
    case HORZRES: return d->surface->width;
    case VERTRES: return d->surface->height;
    case BITSPIXEL: return d->surface->bits;
    case PLANES: return 1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    default: return 0;
    }
}
