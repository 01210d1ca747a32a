// DefWindowProcA: the default processing of every window, and the frames
// it draws (classic 3-D edges: raised frames, sunken client edges).
#include "user_detail.h"
#include "input_detail.h"
#include "menu_detail.h"
#include "sorrelin/gdi.h"
#include "sorrelin/user/menus.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace sorrelin_user {

namespace {

// Fills a strip w wide and h high with the system colour index colour. The brush belongs to the
// system, so it is not deleted.
void line(HDC dc, LONG x, LONG y, LONG w, LONG h, int colour) {
    const RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, GetSysColorBrush(colour));
}

} // namespace

// Draws a one-pixel ring just inside r, then shrinks r by that pixel on every side, so that
// successive calls nest. An empty r is left alone, which stops the nesting on very small windows.
void ring(HDC dc, RECT& r, int tl, int br) {
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    // The top and left strips stop one pixel short, so the two shared corners go to br. For r 0,
    // 0, 10, 5 the top covers x 0 to 8, the right column is x 9 at full height, and r becomes 1,
    // 1, 9, 4.
    line(dc, r.left, r.top, w - 1, 1, tl);
    line(dc, r.left, r.top, 1, h - 1, tl);
    line(dc, r.left, r.bottom - 1, w, 1, br);
    line(dc, r.right - 1, r.top, 1, h, br);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

namespace {

void fill_ring(HDC dc, RECT& r, int colour, int width) {
    for (int i = 0; i < width; ++i)
        ring(dc, r, colour, colour);
}

// Works from the outside in: each ring narrows r, and draw_caption gets what is left. Coordinates
// count from the window's own top left corner, not the client area's.
void draw_frame(Window* w) {
    HDC dc = GetWindowDC(w->handle());
    if (!dc) return;
    RECT r{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    const DWORD s = w->style, ex = w->ex_style;
    // One kind of outer frame is chosen, the thick one first. WS_CAPTION contains the WS_DLGFRAME
    // bit, so a captioned window without a thick frame gets the dialog frame.
    if (s & WS_THICKFRAME) {
        ring(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        ring(dc, r, COLOR_3DHILIGHT, COLOR_3DSHADOW);
        // The two rings above used two pixels; this fills the rest of the frame's width.
        fill_ring(dc, r, COLOR_ACTIVEBORDER, GetSystemMetrics(SM_CXFRAME) - 2);
    } else if ((s & WS_DLGFRAME) || (ex & WS_EX_DLGMODALFRAME)) {
        ring(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        ring(dc, r, COLOR_3DHILIGHT, COLOR_3DSHADOW);
        fill_ring(dc, r, COLOR_3DFACE, GetSystemMetrics(SM_CXDLGFRAME) - 2);
    } else if (s & WS_BORDER) {
        ring(dc, r, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    }
    if (ex & WS_EX_CLIENTEDGE) {
        ring(dc, r, COLOR_3DSHADOW, COLOR_3DHILIGHT);
        ring(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    }
    if (ex & WS_EX_STATICEDGE) ring(dc, r, COLOR_3DSHADOW, COLOR_3DHILIGHT);
    // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits are compared; a nonzero test
    // would take a plain border for a caption.
    if ((s & WS_CAPTION) == WS_CAPTION) draw_caption(w, dc, r);
    draw_menu_bar(w, dc);
    ReleaseDC(w->handle(), dc);
}

// Right and bottom are exclusive, so adjoining rectangles never both claim a point.
bool inside(const RECT& r, LONG x, LONG y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Where screen point x, y lies on w: client, caption, a sizing edge or
// corner of a thick frame, another border, or nowhere.
LRESULT hit_test(const Window* w, LONG x, LONG y) {
    const RECT r = screen_rect(w);
    if (!inside(r, x, y)) return HTNOWHERE;
    const POINT o = client_origin(w);
    const RECT client{o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
    if (inside(client, x, y)) return HTCLIENT;
    const RECT bar = menu_bar_rect(w);
    // The bar's rectangle is relative to the window's corner, hence the subtraction from the
    // screen point.
    if (inside(bar, x - r.left, y - r.top)) return HTMENU;
    RECT b;
    // The client and static edges are left out of b, so a point on them counts as a plain border
    // and not as a sizing edge.
    frame_widths(w->style, w->ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), b);
    // b.top includes the caption, which is taken off to get the sizing strip alone. With b.top 23
    // and a caption of 19, rows 0 to 3 are the edge and 4 to 22 the caption.
    const LONG edge = ((w->style & WS_CAPTION) == WS_CAPTION) ? b.top - caption_height(w->ex_style) : b.top;
    const bool left = x < r.left + b.left, right = x >= r.right - b.right;
    const bool top = y < r.top + edge, bottom = y >= r.bottom - b.bottom;
    if (!left && !right && !top && !bottom)
        return (w->style & WS_CAPTION) == WS_CAPTION && y < r.top + b.top ? HTCAPTION : HTBORDER;
    if (!(w->style & WS_THICKFRAME)) return HTBORDER;
    // The top is tested before the bottom, so it wins where a tiny window makes both true.
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    return left ? HTLEFT : HTRIGHT;
}

// Sets dc's text and background colours and returns the brush of that same background, so that
// text cells blend into the fill around them. The brush is the system's and must not be deleted.
LRESULT control_colour(HDC dc, UINT message) {
    const bool window_coloured = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(window_coloured ? COLOR_WINDOW : COLOR_3DFACE));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(window_coloured ? COLOR_WINDOW : COLOR_3DFACE));
}

} // namespace

} // namespace sorrelin_user

using namespace sorrelin_user;

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = live(window);
    if (!w) return 0;
    switch (message) {
    case WM_NCCREATE: {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        try {
            // An integer resource value in lpszName is no pointer to text and must not be read as
            // one.
            if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) set_text(w, cs->lpszName);
        } catch (const std::bad_alloc&) {
            // FALSE makes the creation of the window fail; the exception must not leave the window
            // procedure.
            return FALSE;
        }
        return TRUE;
    }
    case WM_NCCALCSIZE: {
        // With wParam set, lParam points to NCCALCSIZE_PARAMS, whose first rectangle is the one to
        // shrink; otherwise it points to a bare RECT.
        RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        RECT b;
        frame_widths(w->style, w->ex_style, b);
        r->left += b.left;
        r->top += b.top + menu_bar_height(w);
        // Keeps the client area from turning negative: with left 0, right 5 and borders of 4, left
        // becomes 4 and right 4 instead of 1.
        r->right = std::max(r->left, r->right - b.right);
        r->bottom = std::max(r->top, r->bottom - b.bottom);
        return 0;
    }
    case WM_NCPAINT:
        draw_frame(w);
        return 0;
    case WM_ERASEBKGND: {
        HBRUSH brush = w->cls->background;
        // 0 reports that nothing was erased, as for a class without a background brush.
        if (!brush) return 0;
        RECT c;
        GetClientRect(window, &c);
        FillRect(reinterpret_cast<HDC>(wParam), &c, brush);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // The pair validates the update region; without it WM_PAINT would keep coming.
        if (BeginPaint(window, &ps)) EndPaint(window, &ps);
        return 0;
    }
    case WM_SETTEXT:
        try {
            set_text(w, reinterpret_cast<const char*>(lParam));
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        // The caption shows the text, so the frame is marked for repainting, not painted here.
        if ((w->style & WS_CAPTION) == WS_CAPTION && visible_chain(w)) w->frame_due = true;
        return TRUE;
    case WM_NCACTIVATE:
        // The caption follows what it is told, which a frame may choose.
        w->caption_active = wParam != FALSE;
        if ((w->style & WS_CAPTION) == WS_CAPTION && visible_chain(w)) w->frame_due = true;
        return TRUE;
    case WM_NCHITTEST:
        // The macros keep the sign, so points left of or above the screen's origin work.
        return hit_test(w, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    case WM_NCLBUTTONDOWN:
        if (wParam == HTMENU) {
            const int item = menu_bar_item_at(window, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (item >= 0) track_bar(window, GetMenu(window), item);
        }
        return 0;
    case WM_SETCURSOR:
        return default_set_cursor(w, wParam, lParam);
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) SetFocus(window);
        return 0;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        // A size of 0 has to stop here, since wParam - 1 would wrap to a huge count.
        if (!buffer || wParam == 0) return 0;
        // Leaves room for the terminator: "Hello" with wParam 4 copies "Hel" and returns 3.
        const size_t n = std::min(w->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buffer, w->text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_MOUSEACTIVATE:
        if ((w->style & WS_CHILD) && w->parent) {
            // The parent answers first, and its nonzero answer stands; through this same case the
            // question can climb further up.
            const LRESULT r = SendMessageA(w->parent->handle(), WM_MOUSEACTIVATE, wParam, lParam);
            if (r) return r;
        }
        return MA_ACTIVATE;
    case WM_CANCELMODE:
        if (GetCapture() == window) ReleaseCapture();
        return 0;
    case WM_SYSCOMMAND:
        // Windows are never minimised or maximised here: restoring shows
        // a hidden one, closing asks it to close.
        if ((wParam & 0xFFF0) == SC_RESTORE && !(w->style & WS_VISIBLE))
            ShowWindow(window, SW_SHOWNA);
        else if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_WINDOWPOSCHANGED: {
        const auto* wp = reinterpret_cast<const WINDOWPOS*>(lParam);
        if (!wp) return 0;
        // WM_SIZE and WM_MOVE are sent from here, so a window procedure that keeps
        // WM_WINDOWPOSCHANGED to itself gets neither from it.
        if (!(wp->flags & SWP_NOSIZE))
            SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
        // The WM_SIZE handler may have destroyed the window, so it is checked again before w is
        // read.
        if (!(wp->flags & SWP_NOMOVE) && IsWindow(window))
            SendMessageA(window, WM_MOVE, 0,
                         MAKELPARAM(w->rect.left + w->client.left, w->rect.top + w->client.top));
        return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return control_colour(reinterpret_cast<HDC>(wParam), message);
    default:
        return 0;
    }
}
