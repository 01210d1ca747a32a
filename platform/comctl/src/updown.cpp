// The up-down control: the upper half of the window is the up arrow, the
// lower half the down arrow. A press steps at once, then repeats on the
// virtual clock while the button is held on the pressed arrow.
#include "window_data.h"

#include "sorrelin/comctl.h"
#include "sorrelin/gdi.h"

#include <algorithm>
#include <new>

namespace sorrelin_comctl {

namespace {

constexpr UINT_PTR kRepeatTimer = 1;
constexpr UINT kFirstDelay = 500, kRepeatDelay = 100;

enum Arrow { none = 0, up = 1, down = 2 };

struct UpDown {
    int lower = 0, upper = 100, pos = 0;
    Arrow held = none; // the arrow pressed, while the button is down
    bool over = false; // the cursor on it
    bool repeating = false;
};

UpDown* data(HWND w) {
    return reinterpret_cast<UpDown*>(GetWindowLongPtrA(w, 0));
}

Arrow arrow_at(HWND w, int y) {
    RECT c;
    GetClientRect(w, &c);
    return y < c.bottom / 2 ? up : down;
}

RECT arrow_rect(HWND w, Arrow a) {
    RECT c;
    GetClientRect(w, &c);
    const int half = c.bottom / 2;
    return a == up ? RECT{0, 0, c.right, half} : RECT{0, half, c.right, c.bottom};
}

void fill(HDC dc, int x, int y, int w, int h, int colour) {
    const RECT r{x, y, x + w, y + h};
    FillRect(dc, &r, GetSysColorBrush(colour));
}

// One pixel ring inside r, shrinking it: top and left in tl, bottom and right in br.
void ring(HDC dc, RECT& r, int tl, int br) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0) return;
    fill(dc, r.left, r.top, w - 1, 1, tl);
    fill(dc, r.left, r.top, 1, h - 1, tl);
    fill(dc, r.left, r.bottom - 1, w, 1, br);
    fill(dc, r.right - 1, r.top, 1, h, br);
    r = RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
}

// A scroll button's face: raised, or pressed (a shadow frame, the arrow one
// pixel down and right); a triangle of three rows 1, 3 and 5 pixels wide.
void draw_arrow(HDC dc, RECT r, Arrow a, bool pressed) {
    if (pressed) {
        ring(dc, r, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    } else {
        ring(dc, r, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
        ring(dc, r, COLOR_3DHILIGHT, COLOR_3DSHADOW);
    }
    if (r.right <= r.left || r.bottom <= r.top) return;
    fill(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, COLOR_BTNFACE);
    const int shift = pressed ? 1 : 0;
    const int cx = (r.left + r.right - 1) / 2 + shift, top = (r.top + r.bottom - 3) / 2 + shift;
    for (int row = 0; row < 3; ++row) {
        const int half = a == up ? row : 2 - row;
        fill(dc, cx - half, top + row, 2 * half + 1, 1, COLOR_BTNTEXT);
    }
}

void paint(HWND w) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    const UpDown* d = data(w);
    for (Arrow a : {up, down})
        draw_arrow(dc, arrow_rect(w, a), a, d && d->held == a && d->over);
    EndPaint(w, &ps);
}

void redraw(HWND w, Arrow a) {
    const RECT r = arrow_rect(w, a);
    InvalidateRect(w, &r, FALSE);
}

// Tells the ancestors of w of a press at client point (x, y), as the
// window system does for the controls of a dialog.
void notify_press(HWND w, int x, int y) {
    POINT p{x, y};
    ClientToScreen(w, &p);
    for (HWND child = w; child && (GetWindowLongA(child, GWL_STYLE) & WS_CHILD) &&
                         !(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_NOPARENTNOTIFY);) {
        const HWND parent = GetParent(child);
        if (!parent) break;
        POINT q = p;
        ScreenToClient(parent, &q);
        SendMessageA(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_LBUTTONDOWN, 0), MAKELPARAM(q.x, q.y));
        if (!IsWindow(w)) return;
        child = parent;
    }
}

// One step of the held arrow: the parent is asked first and may keep the
// position, or destroy the control (false then).
bool step(HWND w) {
    UpDown* d = data(w);
    if (!d || d->held == none) return false;
    const int towards_upper = d->upper >= d->lower ? 1 : -1;
    NMUPDOWN n{};
    n.hdr.hwndFrom = w;
    n.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(w));
    n.hdr.code = UDN_DELTAPOS;
    n.iPos = d->pos;
    n.iDelta = d->held == up ? towards_upper : -towards_upper;
    const HWND parent = GetParent(w);
    const LRESULT kept =
        parent ? SendMessageA(parent, WM_NOTIFY, n.hdr.idFrom, reinterpret_cast<LPARAM>(&n)) : 0;
    if (!IsWindow(w)) return false;
    d = data(w);
    if (kept || !d) return d != nullptr;
    const int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
    int next = d->pos + n.iDelta;
    if (next > hi) next = (GetWindowLongA(w, GWL_STYLE) & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (GetWindowLongA(w, GWL_STYLE) & UDS_WRAP) ? hi : lo;
    d->pos = next;
    return true;
}

void end_press(HWND w) {
    UpDown* d = data(w);
    if (!d || d->held == none) return;
    const Arrow a = d->held;
    d->held = none;
    d->repeating = false;
    KillTimer(w, kRepeatTimer);
    redraw(w, a);
    if (GetCapture() == w) ReleaseCapture();
}

LRESULT CALLBACK updown_procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT life = 0;
    if (window_data_life<UpDown>(w, message, wParam, lParam, &life)) return life;
    UpDown* d = data(w);
    switch (message) {
    case WM_PAINT:
        paint(w);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the arrows cover the window
    case WM_LBUTTONDOWN: {
        if (!d) return 0;
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        notify_press(w, x, y);
        if (!IsWindow(w) || !(d = data(w)) || d->held != none) return 0;
        d->held = arrow_at(w, y);
        d->over = true;
        SetCapture(w);
        redraw(w, d->held);
        if (!step(w)) return 0;
        SetTimer(w, kRepeatTimer, kFirstDelay, nullptr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (d && d->held != none) {
            RECT r = arrow_rect(w, d->held);
            const bool over = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
            if (over != d->over) {
                d->over = over;
                redraw(w, d->held);
            }
        }
        return 0;
    case WM_TIMER:
        if (wParam == kRepeatTimer && d && d->held != none) {
            if (!d->repeating) {
                d->repeating = true;
                SetTimer(w, kRepeatTimer, kRepeatDelay, nullptr);
            }
            if (d->over) step(w);
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
        end_press(w);
        return 0;
    case WM_CAPTURECHANGED:
        if (d && d->held != none && reinterpret_cast<HWND>(lParam) != w) end_press(w);
        return 0;
    case UDM_SETRANGE:
        if (d) {
            d->upper = static_cast<short>(LOWORD(lParam));
            d->lower = static_cast<short>(HIWORD(lParam));
        }
        return 0;
    case UDM_GETRANGE:
        return d ? MAKELONG(static_cast<WORD>(d->upper), static_cast<WORD>(d->lower)) : 0;
    case UDM_SETPOS: {
        if (!d) return 0;
        const int was = d->pos;
        const int lo = std::min(d->lower, d->upper), hi = std::max(d->lower, d->upper);
        d->pos = std::clamp<int>(static_cast<short>(LOWORD(lParam)), lo, hi);
        return was;
    }
    case UDM_GETPOS:
        return d ? MAKELONG(static_cast<WORD>(d->pos), 0) : 0;
    default:
        return DefWindowProcA(w, message, wParam, lParam);
    }
}

} // namespace

void register_updown() {
    register_data_class(UPDOWN_CLASSA, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW, updown_procedure);
}

} // namespace sorrelin_comctl
