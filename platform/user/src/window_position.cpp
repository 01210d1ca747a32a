// Positions, sizes, z-order and visibility. Frames: WS_THICKFRAME 4
// pixels, WS_DLGFRAME (and WS_CAPTION, WS_EX_DLGMODALFRAME) 3, WS_BORDER
// 1; WS_EX_CLIENTEDGE adds 2 and WS_EX_STATICEDGE 1; a caption bar
// (WS_CAPTION) adds its height above.
#include "user_detail.h"
#include "input_detail.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>

namespace sorrelin_user {

LONG clamp_position(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, -(1LL << 24), 1LL << 24));
}

// A negative size becomes 0, so a rectangle built from it never has its right edge left of its
// left edge.
LONG clamp_extent(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, 0, 1LL << 24));
}

// Adds up the client offsets from w to its top-level window. With a top-level window at 100, 50
// whose client starts at 4, 22, a frameless child at 10, 10 has its client origin at 114, 82.
POINT client_origin(const Window* w) {
    POINT p{w->rect.left + w->client.left, w->rect.top + w->client.top};
    for (const Window* a = w->parent; a; a = a->parent) {
        p.x += a->rect.left + a->client.left;
        p.y += a->rect.top + a->client.top;
    }
    return p;
}

RECT screen_rect(const Window* w) {
    RECT r = w->rect;
    if (w->parent) {
        const POINT o = client_origin(w->parent);
        r = RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
    }
    return r;
}

// A dead window anywhere in the chain counts as hidden. Showing a child whose parent is hidden
// therefore does not make it visible here.
bool visible_chain(const Window* w) {
    for (; w; w = w->parent)
        if (!(w->style & WS_VISIBLE) || w->dead) return false;
    return true;
}

void frame_widths(DWORD style, DWORD ex, RECT& widths) {
    LONG b = 0;
    // Only the widest of these three frames counts, while the edges below are added to it. A
    // sizing frame with a caption and WS_EX_CLIENTEDGE gives 4 + 2 = 6 on each side and 6 + 18 =
    // 24 on top.
    if (style & WS_THICKFRAME)
        b = GetSystemMetrics(SM_CXFRAME);
    else if ((style & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME))
        b = GetSystemMetrics(SM_CXDLGFRAME);
    else if (style & WS_BORDER)
        b = GetSystemMetrics(SM_CXBORDER);
    if (ex & WS_EX_CLIENTEDGE) b += GetSystemMetrics(SM_CXEDGE);
    if (ex & WS_EX_STATICEDGE) b += GetSystemMetrics(SM_CXBORDER);
    widths = RECT{b, b, b, b};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME. Comparing with the full mask
    // keeps a window with just one of them from getting a caption bar.
    if ((style & WS_CAPTION) == WS_CAPTION) widths.top += caption_height(ex);
}

LONG caption_height(DWORD ex) {
    return GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
}

// Windows owned by w (and by those, in turn) that lie below it go just
// above it, in their order.
void keep_owned_above(Window* w) {
    auto& top = state().top_level;
    auto owned_by_w = [w](const Window* t) {
        for (const Window* o = t->owner; o; o = o->owner)
            if (o == w) return true;
        return false;
    };
    // A child is not in the top-level list and is left alone.
    const auto at = std::find(top.begin(), top.end(), w);
    if (at == top.end()) return;
    // With W owning A and C, the list X, W, A, B, C becomes X, W, A, C, B here, and the rotation
    // then gives X, A, C, W, B. The stable partition keeps the order within both groups.
    const auto below = std::stable_partition(at + 1, top.end(), owned_by_w);
    std::rotate(at, at + 1, below); // w after the owned windows it passed
}

} // namespace sorrelin_user

using namespace sorrelin_user;

BOOL GetWindowRect(HWND window, LPRECT rect) {
    // The desktop is not a window of the tree, so live would not find its handle; it must be
    // answered before that call.
    if (window && window == desktop_handle() && rect) {
        *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        return TRUE;
    }
    Window* w = live(window);
    if (!w || !rect) return FALSE;
    *rect = screen_rect(w);
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (window && window == desktop_handle()) return GetWindowRect(window, rect);
    Window* w = live(window);
    if (!w || !rect) return FALSE;
    *rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
    Window* w = live(window);
    if (!w || !point) return FALSE;
    const POINT o = client_origin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
    Window* w = live(window);
    if (!w || !point) return FALSE;
    const POINT o = client_origin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null window stands for the screen, with origin 0, 0. The shift is the source origin less the
// target origin, so mapping from a client at 114, 82 to the screen adds 114 and 82. The result
// packs the shift, dx in the low word; 0 may mean failure or no shift. With null points only the
// shift is returned.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    Window* a = from ? live(from) : nullptr;
    Window* b = to ? live(to) : nullptr;
    if ((from && !a) || (to && !b)) return 0;
    const POINT oa = a ? client_origin(a) : POINT{0, 0};
    const POINT ob = b ? client_origin(b) : POINT{0, 0};
    const LONG dx = oa.x - ob.x, dy = oa.y - ob.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    return MAKELONG(static_cast<WORD>(static_cast<short>(dx)), static_cast<WORD>(static_cast<short>(dy)));
}

BOOL IsWindowVisible(HWND window) {
    Window* w = live(window);
    return w && visible_chain(w);
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
    if (!rect) return FALSE;
    RECT b;
    frame_widths(style, exStyle, b);
    // For WS_CAPTION alone, a client area of 0, 0, 200, 100 gives -3, -21, 203, 103; a menu moves
    // the top to -40. A child window has no menu bar, so menu is ignored for it.
    if (menu && !(style & WS_CHILD)) b.top += GetSystemMetrics(SM_CYMENU);
    *rect = RECT{rect->left - b.left, rect->top - b.top, rect->right + b.right, rect->bottom + b.bottom};
    return TRUE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = live(window);
    if (!w) return FALSE;
    // The procedure may destroy the window in any of the calls below. The guard keeps its memory,
    // so that w->dead can still be read after them.
    CallGuard g(w);
    CaretOff caret;
    WINDOWPOS wp{window, insertAfter, x, y, width, height, flags};
    // The fields the caller left out are filled with the present values, so the procedure sees
    // real numbers. Later steps take position and size from wp alone and do not ask these two
    // flags again.
    if (flags & SWP_NOMOVE) wp.x = w->rect.left, wp.y = w->rect.top;
    if (flags & SWP_NOSIZE) wp.cx = w->rect.right - w->rect.left, wp.cy = w->rect.bottom - w->rect.top;
    if (!(flags & SWP_NOSENDCHANGING)) deliver(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    if (w->dead) return FALSE;
    // The procedure may have changed the flags as well as the numbers, so its version counts from
    // here on.
    flags = wp.flags;
    // What the window shows now must be noted before anything changes, as it cannot be worked out
    // afterwards. Running out of memory here still leaves position, order and style untouched.
    Region before;
    try {
        if (visible_chain(w)) before = visible_region(w, false);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    wp.x = clamp_position(wp.x);
    wp.y = clamp_position(wp.y);
    const RECT now{wp.x, wp.y, wp.x + clamp_extent(wp.cx), wp.y + clamp_extent(wp.cy)};
    const bool moved = now.left != w->rect.left || now.top != w->rect.top;
    const bool sized = now.right - now.left != w->rect.right - w->rect.left ||
                       now.bottom - now.top != w->rect.bottom - w->rect.top;
    bool reordered = false;
    if (!(flags & SWP_NOZORDER)) {
        auto& sib = siblings(w);
        const auto at = std::find(sib.begin(), sib.end(), w);
        // Taken before the erase, which makes the iterator invalid. Both indices are measured in a
        // way that lets them be compared: in A, B, C, placing B after A finds slot 1 in A, C,
        // equal to its old index, so nothing counts as reordered.
        const size_t old_index = static_cast<size_t>(at - sib.begin());
        sib.erase(at); // capacity stays: the insert below cannot fail
        // The top is the default: it also serves when the given window is not a sibling.
        auto to = sib.begin();
        if (wp.hwndInsertAfter == HWND_BOTTOM) {
            to = sib.end();
        } else if (wp.hwndInsertAfter != HWND_TOP && IsWindow(wp.hwndInsertAfter)) {
            const auto after = std::find(sib.begin(), sib.end(), live(wp.hwndInsertAfter));
            if (after != sib.end()) to = after + 1;
        }
        reordered = static_cast<size_t>(to - sib.begin()) != old_index;
        sib.insert(to, w);
        if (!w->parent) keep_owned_above(w);
    }
    // The frame's width on each side, taken before rect changes. A 200 by 100 window with client
    // 4, 22, 196, 96 gives 4, 22, 4, 4. A plain move sends no WM_NCCALCSIZE and rebuilds the
    // client area from these.
    const RECT offset{w->client.left, w->client.top, (w->rect.right - w->rect.left) - w->client.right,
                      (w->rect.bottom - w->rect.top) - w->client.bottom};
    w->rect = now;
    if (sized || (flags & SWP_FRAMECHANGED)) {
        // The procedure gets the new window rectangle in rgrc[0] and shrinks it to the client area
        // in the same coordinates. Subtracting the corner of now turns that into window
        // coordinates, and std::max keeps a frame larger than the window from giving a negative
        // size.
        NCCALCSIZE_PARAMS p{};
        p.rgrc[0] = now;
        p.lppos = &wp;
        deliver(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        if (w->dead) return FALSE;
        const RECT& c = p.rgrc[0];
        w->client = RECT{c.left - now.left, c.top - now.top, std::max(c.right, c.left) - now.left,
                         std::max(c.bottom, c.top) - now.top};
    } else {
        w->client = RECT{offset.left, offset.top, (now.right - now.left) - offset.right,
                         (now.bottom - now.top) - offset.bottom};
    }
    const DWORD was_visible = w->style & WS_VISIBLE;
    if (flags & SWP_SHOWWINDOW) w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW) w->style &= ~WS_VISIBLE;
    const bool shown = (w->style & WS_VISIBLE) != was_visible;
    if ((moved || sized || reordered || shown || (flags & SWP_FRAMECHANGED)) && !(flags & SWP_NOREDRAW)) {
        try {
            // Other windows need painting only where this one no longer shows: moved 20 pixels to
            // the right, it uncovers a strip 20 wide at its old left edge. If it is now hidden,
            // all it showed before is exposed.
            Region uncovered = before;
            if (visible_chain(w)) {
                uncovered.subtract(visible_region(w, false));
                invalidate_all(w);
            }
            expose(uncovered, w);
        } catch (const std::bad_alloc&) {
            invalidate_all(w); // what it left keeps its pixels
        }
    }
    // The procedure is told the values really used, after clamping, and the added flags tell it
    // what stayed the same even if the caller asked for a move or a new size.
    wp.x = now.left;
    wp.y = now.top;
    wp.cx = now.right - now.left;
    wp.cy = now.bottom - now.top;
    if (!moved) wp.flags |= SWP_NOMOVE;
    if (!sized) wp.flags |= SWP_NOSIZE;
    deliver(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&wp));
    // A hidden active window hands activation back to its owner.
    if (shown && !(w->style & WS_VISIBLE) && !w->parent && input().active == window && w->owner &&
        !w->owner->dead && visible_chain(w->owner) && !(w->owner->style & WS_DISABLED))
        SetActiveWindow(w->owner->handle());
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
    // The null insertAfter would mean the top of the z-order, so SWP_NOZORDER is needed to keep
    // the window's place.
    return SetWindowPos(window, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL ShowWindow(HWND window, int command) {
    Window* w = live(window);
    if (!w) return FALSE;
    // The result is the window's own earlier WS_VISIBLE bit, whatever its ancestors show. Every
    // command but SW_HIDE just shows the window, and asking for the state it already has sends no
    // messages.
    const BOOL was = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    const bool show = command != SW_HIDE;
    if (show == static_cast<bool>(was)) return was;
    deliver(w, WM_SHOWWINDOW, show, 0);
    // The zeros are ignored thanks to the flags. SetWindowPos looks the handle up again, so a
    // window destroyed during WM_SHOWWINDOW is refused there.
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    return was;
}
