// Update regions, visible regions and the DCs of windows. A window's DC
// draws only where the window shows: inside its ancestors' client areas,
// outside the windows above it and, with WS_CLIPCHILDREN, outside its
// children.
#include "user_detail.h"
#include "controls_detail.h"
#include "input_detail.h"
#include "sorrelin/gdi.h"
#include "sorrelin/gdi/window_dc.h"
#include "sorrelin/win32/errors.h"

namespace sorrelin_user {

namespace {

using sorrelin_gdi::rect_and;
using sorrelin_gdi::rect_empty;

// Keeps track of what has to be repainted and hands out DCs clipped to what shows. The
// invalidating and exposing functions collect a client-relative update region in each Window,
// along with the erase and frame_due flags. next_to_paint and UpdateWindow look for windows with
// such marks, and BeginPaint turns the marks into a clipped DC and resets them. visible_region
// works in screen coordinates, so regions are shifted by the client origin whenever the two meet.
RECT client_on_screen(const Window* w) {
    const POINT o = client_origin(w);
    return RECT{o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
}

RECT screen_bounds() {
    int sw, sh;
    SorrelinScreenSize(&sw, &sh);
    return RECT{0, 0, sw, sh};
}

HDC make_dc(const POINT& origin, const Region& clip) {
    const auto& r = clip.rects();
    return SorrelinCreateScreenDC(origin.x, origin.y, r.data(), static_cast<int>(r.size()));
}

void expose_desktop(const Region& area, const Window* skip);

// Marks what area, in screen coordinates, uncovers of w. The children get the whole area and not
// part, because visible_region has already cut them out of a WS_CLIPCHILDREN parent. A skipped or
// hidden window leaves out its whole subtree.
void expose_in(Window* w, const Region& area, const Window* skip) {
    if (w == skip || !(w->style & WS_VISIBLE)) return;
    Region part = area;
    part.intersect(visible_region(w, false));
    if (!part.empty()) {
        Region inside = part;
        const RECT c = client_on_screen(w);
        inside.intersect(c);
        Region frame = part;
        frame.subtract(c);
        // The frame has no region of its own: one exposed pixel makes all of it due.
        if (!frame.empty()) w->frame_due = true;
        if (!inside.empty()) {
            inside.offset(-c.left, -c.top);
            w->update.unite(inside);
            w->erase = true;
        }
    }
    for (Window* ch : w->children)
        expose_in(ch, area, skip);
}

} // namespace

// The result is in screen coordinates and is empty if visible_chain fails. With client_only false
// it starts from the whole window, frame included.
Region visible_region(const Window* w, bool client_only) {
    if (!visible_chain(w)) return Region();
    Region r(client_only ? client_on_screen(w) : screen_rect(w));
    for (const Window* a = w->parent; a; a = a->parent)
        r.intersect(client_on_screen(a));
    r.intersect(screen_bounds());
    // Siblings are listed front to back, so only those before x can cover it. The walk repeats
    // this for each ancestor, since a window above the parent covers the child too.
    for (const Window* x = w; x; x = x->parent) {
        const auto& sib = x->parent ? x->parent->children : state().top_level;
        for (const Window* s : sib) {
            if (s == x) break;
            if ((s->style & WS_VISIBLE) && !see_through(s)) r.subtract(screen_rect(s));
        }
    }
    if (w->style & WS_CLIPCHILDREN)
        for (const Window* c : w->children)
            if (c->style & WS_VISIBLE) r.subtract(screen_rect(c));
    return r;
}

// Takes client coordinates, null meaning the whole client area, and cuts the rectangle to that
// area. A hidden window collects nothing.
void invalidate(Window* w, const RECT* client_rect, bool erase, bool children) {
    if (!visible_chain(w)) return;
    const RECT whole{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    const RECT r = client_rect ? rect_and(*client_rect, whole) : whole;
    if (rect_empty(r)) return;
    w->update.unite(r);
    // An earlier request to erase is kept even if this call does not ask for one.
    w->erase = w->erase || erase;
    if (!children || (w->style & WS_CLIPCHILDREN)) return;
    for (Window* c : w->children) {
        if (!(c->style & WS_VISIBLE)) continue;
        const RECT over = rect_and(r, c->rect);
        if (rect_empty(over)) continue;
        // c->rect is in the parent's client coordinates and c->client is relative to c->rect. With
        // rect.left 10 and client.left 2, cc.left is 12, so parent x 20 becomes child x 8.
        const RECT cc{c->rect.left + c->client.left, c->rect.top + c->client.top, c->rect.left + c->client.right,
                      c->rect.top + c->client.bottom};
        const RECT in_client = rect_and(over, cc);
        // Any overlap that reaches beyond the child's client area touches its frame.
        if (!(in_client.left == over.left && in_client.top == over.top && in_client.right == over.right &&
              in_client.bottom == over.bottom))
            c->frame_due = true;
        const RECT child_r{over.left - cc.left, over.top - cc.top, over.right - cc.left, over.bottom - cc.top};
        invalidate(c, &child_r, erase);
    }
}

// Replaces the update region instead of adding to it, and goes down into the children even under
// WS_CLIPCHILDREN.
void invalidate_all(Window* w) {
    if (!visible_chain(w)) return;
    w->frame_due = true;
    try {
        w->update = Region(RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top});
    } catch (const std::bad_alloc&) {
        return; // painting is lost, the window stays sound
    }
    w->erase = true;
    for (Window* c : w->children)
        invalidate_all(c);
}

void expose(const Region& area, const Window* skip) {
    if (area.empty()) return;
    try {
        expose_desktop(area, skip);
    } catch (const std::bad_alloc&) {
        // what was uncovered keeps its old pixels
    }
}

namespace {
void expose_desktop(const Region& area, const Window* skip) {
    for (Window* t : state().top_level)
        expose_in(t, area, skip);
    // The desktop paints its part at once.
    Region desk = area;
    desk.intersect(screen_bounds());
    // The skipped window is not cut out, so the desktop is painted where it stands.
    for (const Window* t : state().top_level)
        if (t != skip && (t->style & WS_VISIBLE)) desk.subtract(screen_rect(t));
    if (desk.empty()) return;
    // With a null window this is true only while the desktop itself is locked. The region is then
    // kept until LockWindowUpdate(nullptr) exposes it again.
    if (painting_locked(nullptr)) {
        keep_desktop_paint(desk);
        return;
    }
    if (HDC dc = make_dc(POINT{0, 0}, desk)) {
        const RECT all = screen_bounds();
        FillRect(dc, &all, GetSysColorBrush(COLOR_DESKTOP));
        DeleteDC(dc);
    }
}
} // namespace

// A due frame is enough for WM_PAINT, since BeginPaint is what sends WM_NCPAINT.
bool needs_paint(const Window* w) {
    return !w->update.empty() || w->frame_due;
}

// Searches depth first, parents before children. A hidden or locked window rules out its whole
// subtree. The filter must equal the handle found, but descendants are searched for it too.
Window* next_to_paint(Window* w, HWND filter) {
    if (!(w->style & WS_VISIBLE) || painting_locked(w)) return nullptr;
    if (needs_paint(w) && (!filter || w->handle() == filter)) return w;
    for (Window* c : w->children)
        if (Window* p = next_to_paint(c, filter)) return p;
    return nullptr;
}

} // namespace sorrelin_user

using namespace sorrelin_user;

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    try {
        if (!window) {
            // Without a window, rect and erase are ignored: each visible top-level tree is marked
            // in full, with erasing.
            for (Window* t : state().top_level)
                invalidate_all(t);
            return TRUE;
        }
        Window* w = live(window);
        if (!w) return FALSE;
        invalidate(w, rect, erase);
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
    if (region) {
        SetLastError(ERROR_INVALID_PARAMETER); // regions are not taken yet
        return FALSE;
    }
    Window* w = live(window);
    if (!w) return FALSE;
    try {
        if (flags & RDW_INVALIDATE) {
            // RDW_NOERASE wins over RDW_ERASE, and RDW_INVALIDATE over RDW_VALIDATE.
            invalidate(w, rect, (flags & RDW_ERASE) && !(flags & RDW_NOERASE), !(flags & RDW_NOCHILDREN));
            if ((flags & RDW_FRAME) && visible_chain(w)) w->frame_due = true;
        } else if (flags & RDW_VALIDATE) {
            if (rect)
                w->update.subtract(*rect);
            else
                w->update.clear();
            if (flags & RDW_NOFRAME) w->frame_due = false;
            if (w->update.empty()) w->erase = false;
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // Comes after the marking, so that the WM_PAINT sent now covers it.
    if (flags & RDW_UPDATENOW) UpdateWindow(window);
    return TRUE;
}

BOOL ValidateRect(HWND window, const RECT* rect) {
    Window* w = live(window);
    if (!w) return FALSE;
    try {
        if (rect) {
            w->update.subtract(*rect);
        } else {
            // Only validating the whole window drops the due frame; with a rectangle it stays due.
            w->update.clear();
            w->frame_due = false;
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // A request to erase means nothing without a region to erase.
    if (w->update.empty()) w->erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
    Window* w = live(window);
    if (!w) return FALSE;
    if (rect) *rect = w->update.box();
    if (erase && w->erase && !w->update.empty()) {
        CallGuard g(w);
        CaretOff caret;
        if (HDC dc = GetDC(window)) {
            // Cleared before the message, so a following BeginPaint does not erase a second time.
            w->erase = false;
            deliver(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
            ReleaseDC(window, dc);
        }
    }
    // Read after the handler ran, which may itself have validated or invalidated parts.
    return !w->update.empty();
}

BOOL UpdateWindow(HWND window) {
    Window* w = live(window);
    if (!w) return FALSE;
    // The marks stay, so the painting is put off and not lost.
    if (painting_locked(w)) return TRUE;
    CallGuard g(w);
    if (needs_paint(w) && visible_chain(w)) deliver(w, WM_PAINT, 0, 0);
    // Handlers can destroy or reorder children, so the handles are copied first and each is
    // checked before use.
    std::vector<HWND> kids;
    for (Window* c : w->children)
        kids.push_back(c->handle());
    for (HWND k : kids)
        if (IsWindow(k)) UpdateWindow(k);
    return TRUE;
}

// Sends WM_NCPAINT if the frame is due, makes the DC, then resets the marks and sends
// WM_ERASEBKGND. A failure to make the DC returns before the reset, so the update region is still
// there for another try.
HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    Window* w = live(window);
    if (!w || !paint) return nullptr;
    CallGuard g(w);
    CaretOff caret; // back on at EndPaint
    if (w->frame_due) {
        // Reset before the message, so that a frame marked due by the handler is not lost.
        w->frame_due = false;
        deliver(w, WM_NCPAINT, 1, 0);
        if (w->dead) return nullptr;
    }
    HDC dc = nullptr;
    bool erase = false;
    try {
        Region clip = visible_region(w, true);
        Region update = w->update;
        const POINT o = client_origin(w);
        update.offset(o.x, o.y);
        // Drawing is limited to pixels that are both visible and due.
        clip.intersect(update);
        dc = make_dc(o, clip);
        if (!dc) return nullptr;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *paint = PAINTSTRUCT{};
    paint->hdc = dc;
    // The bounding box in client coordinates; it may be larger than the visible part the DC lets
    // through.
    paint->rcPaint = w->update.box();
    erase = w->erase;
    // Cleared before WM_ERASEBKGND, so that what the handler invalidates stays for the next paint.
    w->update.clear();
    w->erase = false;
    // A handler that returns 0 has not erased, so fErase tells the caller to do it.
    paint->fErase = erase ? !deliver(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : FALSE;
    caret.keep();
    return dc;
}

// Deletes the DC and turns the caret back on, so each successful BeginPaint needs one EndPaint.
BOOL EndPaint(HWND, const PAINTSTRUCT* paint) {
    if (paint && paint->hdc) {
        DeleteDC(paint->hdc);
        caret_on();
    }
    return TRUE;
}

// Without a window the DC covers the whole screen and no window is cut out of it. The caller gives
// the DC back with ReleaseDC.
HDC GetDC(HWND window) {
    try {
        if (!window) return make_dc(POINT{0, 0}, Region(screen_bounds()));
        Window* w = live(window);
        if (!w) return nullptr;
        return make_dc(client_origin(w), visible_region(w, true));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HDC GetWindowDC(HWND window) {
    try {
        if (!window) return GetDC(nullptr);
        Window* w = live(window);
        if (!w) return nullptr;
        const RECT r = screen_rect(w);
        // Point (0, 0) is the corner of the frame, not of the client area.
        return make_dc(POINT{r.left, r.top}, visible_region(w, false));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

int ReleaseDC(HWND, HDC dc) {
    // The type is checked first, so that a handle to some other object is not deleted as a DC.
    return GetObjectType(dc) == OBJ_DC && DeleteDC(dc) ? 1 : 0;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (!rect) return 0;
    const auto value = reinterpret_cast<uintptr_t>(brush);
    // Small values stand for a system colour index plus one: COLOR_WINDOW + 1 is 6 and gives index
    // 5.
    if (value >= 1 && value <= COLOR_MENUBAR + 1) brush = GetSysColorBrush(static_cast<int>(value - 1));
    HGDIOBJ old = SelectObject(dc, brush);
    if (!old) return 0;
    // An empty rectangle draws nothing but still counts as success.
    if (rect->right > rect->left && rect->bottom > rect->top)
        PatBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, PATCOPY);
    SelectObject(dc, old);
    return 1;
}

// Inverts every second pixel of the border, so a second call with the same rectangle removes it.
// For {0, 0, 5, 5} these are x 0, 2, 4 in rows 0 and 4, and y 2 in columns 0 and 4.
BOOL DrawFocusRect(HDC dc, const RECT* rect) {
    if (!rect || !GetObjectType(dc)) return FALSE;
    const RECT& r = *rect;
    for (LONG x = r.left; x < r.right; x += 2) {
        PatBlt(dc, x, r.top, 1, 1, DSTINVERT);
        // In a rectangle one pixel high both rows are the same, and a second inversion would undo
        // the first.
        if (r.bottom - 1 > r.top) PatBlt(dc, x, r.bottom - 1, 1, 1, DSTINVERT);
    }
    for (LONG y = r.top + 2; y < r.bottom - 1; y += 2) {
        PatBlt(dc, r.left, y, 1, 1, DSTINVERT);
        if (r.right - 1 > r.left) PatBlt(dc, r.right - 1, y, 1, 1, DSTINVERT);
    }
    return TRUE;
}
