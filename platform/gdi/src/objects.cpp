// The live-object table: every handle is checked against it, so stale and
// foreign handles fail instead of crashing. Addresses are not reused while
// the object is live; deleted objects' handles fail.
#include "gdi_detail.h"
#include "font_faces.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/gdi/window_dc.h"
#include "sorrelin/win32/errors.h"

#include <new>
#include <unordered_set>

namespace sorrelin_gdi {

namespace {

// Keeps the set of live object addresses that serves as the handle table, and the creation,
// selection and deletion built on it. A handle is the address of an Object, and live() searches
// the set before reading through it. Objects enter by adopt() and leave by forget(). SelectObject
// raises the new object's selected count and lowers the old one's, and DeleteObject refuses while
// the count is not zero.
std::unordered_set<const void*>& objects() {
    static auto* s = new std::unordered_set<const void*>; // kept for the process
    return *s;
}

// Built on the first call, in the order of the stock indices, so that GetStockObject can use the
// index directly. The brushes share one array and can't be deleted singly; their stock flag makes
// DeleteObject return before forget().
Brush* stock_brushes() {
    static Brush* b = [] {
        auto* a = new Brush[6];
        const COLORREF colours[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                                    RGB(64, 64, 64),    RGB(0, 0, 0),       RGB(0, 0, 0)};
        for (int i = 0; i < 6; ++i) {
            a[i].kind = OBJ_BRUSH;
            a[i].stock = true;
            a[i].colour = colours[i];
            a[i].style = i == NULL_BRUSH ? BS_NULL : BS_SOLID;
            objects().insert(&a[i]);
        }
        return a;
    }();
    return b;
}

// Ordered white, black, null, to match index - WHITE_PEN in GetStockObject.
Pen* stock_pens() {
    static Pen* p = [] {
        auto* a = new Pen[3];
        const COLORREF colours[] = {RGB(255, 255, 255), RGB(0, 0, 0), RGB(0, 0, 0)};
        for (int i = 0; i < 3; ++i) {
            a[i].kind = OBJ_PEN;
            a[i].stock = true;
            a[i].colour = colours[i];
            a[i].style = i == 2 ? PS_NULL : PS_SOLID;
            objects().insert(&a[i]);
        }
        return a;
    }();
    return p;
}

} // namespace

Object* live(const void* h, DWORD kind) {
    stock_brushes();
    stock_pens();
    if (!h || !objects().count(h)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto* o = static_cast<Object*>(const_cast<void*>(h));
    if (kind && o->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return o;
}

bool adopt(Object* o) {
    try {
        objects().insert(o);
        return true;
    } catch (const std::bad_alloc&) {
        delete o;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
}

// Checks neither stock nor selected, so the caller must, as DeleteObject does. The address leaves
// the table before the memory is freed.
void forget(Object* o) {
    objects().erase(o);
    delete o;
}

} // namespace sorrelin_gdi

using namespace sorrelin_gdi;

HGDIOBJ GetStockObject(int index) {
    if (Object* f = stock_font(index)) return f;
    if (index == DEFAULT_PALETTE) return default_palette();
    // Pens come before the brush range check, which turns away every index above NULL_BRUSH.
    if (index >= WHITE_PEN && index <= NULL_PEN) return &stock_pens()[index - WHITE_PEN];
    if (index < WHITE_BRUSH || index > NULL_BRUSH) return nullptr;
    return &stock_brushes()[index];
}

HBRUSH CreateSolidBrush(COLORREF colour) {
    auto* b = new (std::nothrow) Brush;
    if (!b) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    b->kind = OBJ_BRUSH;
    // Keeps the three colour bytes and drops the top one: 0x020000FF becomes 0x000000FF.
    b->colour = colour & 0xFFFFFF;
    return adopt(b) ? reinterpret_cast<HBRUSH>(static_cast<Object*>(b)) : nullptr;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
    auto* p = new (std::nothrow) Pen;
    if (!p) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    p->kind = OBJ_PEN;
    p->style = style == PS_NULL ? PS_NULL : PS_SOLID;
    // LineTo sets width * width pixels a step, so the cap of 1000 bounds that at a million; 0 and
    // negative widths become 1.
    p->width = width < 1 ? 1 : width > 1000 ? 1000 : width;
    p->colour = colour & 0xFFFFFF;
    return adopt(p) ? reinterpret_cast<HPEN>(static_cast<Object*>(p)) : nullptr;
}

HBRUSH SorrelinCreateStockBrush(COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    // Marked after adoption: from here DeleteObject reports success but keeps the brush, and
    // SorrelinGdiObjectCount leaves it out.
    if (b) static_cast<Object*>(live(b, OBJ_BRUSH))->stock = true;
    return b;
}

BOOL SorrelinSetStockBrushColour(HBRUSH brush, COLORREF colour) {
    auto* b = static_cast<Brush*>(live(brush, OBJ_BRUSH));
    if (!b || !b->stock || b->style != BS_SOLID) return FALSE;
    // Changed in place, so DCs that hold the brush paint with the new colour from their next
    // drawing call.
    b->colour = colour & 0xFFFFFF;
    return TRUE;
}

BOOL DeleteObject(HGDIOBJ object) {
    Object* o = live(object, 0);
    if (!o || o->kind == OBJ_DC || o->kind == OBJ_MEMDC) {
        // live() has set the error for an unknown handle; a DC's handle is a live one, so it is
        // set here.
        if (o) SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Tested before selected, so that deleting a stock object succeeds even while a DC holds it.
    if (o->stock) return TRUE;
    // DCs keep plain pointers to what they hold, so freeing a selected object would leave them
    // dangling.
    if (o->selected) return FALSE;
    forget(o);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
    Object* o = live(object, 0);
    return o ? o->kind : 0;
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
    DC* d = live_dc(dc);
    Object* o = live(object, 0);
    if (!d || !o) return nullptr;
    if (o->kind == OBJ_FONT) return select_font(*d, o);
    if (o->kind == OBJ_BITMAP) return select_bitmap(*d, static_cast<Bitmap*>(o));
    if (o->kind == OBJ_PEN) {
        Pen* old = d->pen;
        d->pen = static_cast<Pen*>(o);
        ++o->selected;
        // Selecting the pen already held leaves its count as it was: 1, 2, then 1 again.
        if (old) --old->selected;
        return old;
    }
    // Palettes end up here too; they are selected through SelectPalette.
    if (o->kind != OBJ_BRUSH) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Brush* old = d->brush;
    d->brush = static_cast<Brush*>(o);
    ++o->selected;
    if (old) --old->selected;
    return old;
}

int SorrelinGdiObjectCount(DWORD kind) {
    int n = 0;
    for (const void* p : objects()) {
        const auto* o = static_cast<const Object*>(p);
        if (!o->stock && (!kind || o->kind == kind)) ++n;
    }
    return n;
}
