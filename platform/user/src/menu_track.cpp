// Pop-up menus drawn and tracked.
#include "controls_detail.h"
#include "menu_detail.h"

#include "sorrelin/gdi.h"
#include "sorrelin/user/menus.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace sorrelin_user {

HFONT menu_font() {
    return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

namespace {

constexpr int kItemHeight = 18, kSeparatorHeight = 8, kTextLeft = 16, kTextRight = 16;

// The check mark left of a checked item, 7 by 7, from (4, 5) of the item.
constexpr const char* kCheck[] = {"......#", ".....##", "#...###", "##.###.", "#####..", ".###...", "..#...."};


// What the pop-up window of a tracked menu shows and how tracking ends.
struct Tracking {
    const Menu* menu;
    int highlight = -1;
    bool done = false;
    UINT picked = 0;
};

Tracking* tracking_of(HWND h) {
    return reinterpret_cast<Tracking*>(GetWindowLongPtrA(h, 0));
}

int item_top(const Menu& m, int index) {
    int y = 1;
    for (int i = 0; i < index; ++i)
        y += (m.items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    return y;
}

int item_at(const Menu& m, POINT p, int width) {
    if (p.x < 1 || p.x >= width - 1) return -1;
    int y = 1;
    for (size_t i = 0; i < m.items.size(); ++i) {
        const int h = (m.items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
        if (p.y >= y && p.y < y + h) return static_cast<int>(i);
        y += h;
    }
    return -1;
}

void paint_menu(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT inside{1, 1, r.right - 1, r.bottom - 1};
    FillRect(dc, &inside, GetSysColorBrush(COLOR_MENU));
    if (const Tracking* t = tracking_of(h)) {
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old_font = SelectObject(dc, menu_font());
        for (size_t i = 0; i < t->menu->items.size(); ++i) {
            const MenuItem& item = t->menu->items[i];
            const int top = item_top(*t->menu, static_cast<int>(i));
            if (item.flags & MF_SEPARATOR) {
                RECT shadow{1, top + 3, r.right - 1, top + 4}, light{1, top + 4, r.right - 1, top + 5};
                FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
                FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
                continue;
            }
            RECT row{1, top, r.right - 1, top + kItemHeight};
            const bool lit = static_cast<int>(i) == t->highlight;
            if (lit) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor((item.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                         : lit                                     ? COLOR_HIGHLIGHTTEXT
                                                                                   : COLOR_MENUTEXT));
            const COLORREF ink = GetTextColor(dc);
            if (item.flags & MF_CHECKED)
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 7; ++x)
                        if (kCheck[y][x] == '#') SetPixel(dc, 4 + x, top + 5 + y, ink);
            RECT text{kTextLeft, top + 2, r.right - 1, top + kItemHeight};
            DrawTextA(dc, item.text.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE);
        }
        SelectObject(dc, old_font);
    }
    EndPaint(h, &ps);
}

void set_highlight(HWND h, Tracking& t, int index) {
    if (index == t.highlight) return;
    t.highlight = index;
    InvalidateRect(h, nullptr, FALSE);
}

// The next pickable item after from (in) by step (in), wrapping; from
// itself when there is none other.
int next_pickable(const Menu& m, int from, int step) {
    const int n = static_cast<int>(m.items.size());
    for (int k = 1; k <= n; ++k) {
        const int i = ((from < 0 ? (step > 0 ? -1 : n) : from) + step * k % n + n * 2) % n;
        if (pickable(m.items[i])) return i;
    }
    return from;
}

} // namespace

LRESULT CALLBACK menu_procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint_menu(h);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

} // namespace sorrelin_user

using namespace sorrelin_user;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    const Menu* m = menu_of(menu);
    if (!m || !IsWindow(owner)) {
        if (m) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The owner may still change the items.
    if (!(flags & TPM_NONOTIFY)) {
        SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
        m = menu_of(menu);
        if (!m || !IsWindow(owner)) return FALSE;
    }
    // Size: the widest text, the items' heights.
    int width = 0;
    {
        HDC dc = GetDC(nullptr);
        HGDIOBJ old_font = SelectObject(dc, menu_font());
        for (const MenuItem& i : m->items) {
            RECT s{0, 0, 0, 0};
            if (!(i.flags & MF_SEPARATOR))
                DrawTextA(dc, i.text.c_str(), -1, &s, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
            width = std::max<int>(width, s.right - s.left);
        }
        SelectObject(dc, old_font);
        ReleaseDC(nullptr, dc);
    }
    width += kTextLeft + kTextRight + 2;
    const int height = item_top(*m, static_cast<int>(m->items.size())) + 1;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    x = std::max(0, std::min(x, sw - width));
    y = std::max(0, std::min(y, sh - height));
    Tracking t{m};
    HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32768", "", WS_POPUP, x, y, width, height,
                                 owner, nullptr, nullptr, nullptr);
    if (!popup) return FALSE;
    SetWindowLongPtrA(popup, 0, reinterpret_cast<LONG_PTR>(&t));
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    UpdateWindow(popup);
    SetCapture(popup);
    const bool right = (flags & TPM_RIGHTBUTTON) != 0;
    while (!t.done) {
        MSG msg;
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsWindow(popup) || !IsWindow(owner)) break;
        const bool mouse = msg.message >= 0x0200 && msg.message <= 0x020D;
        if (mouse && msg.hwnd == popup) {
            POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            const int at = item_at(*m, p, width);
            const bool inside = p.x >= 0 && p.y >= 0 && p.x < width && p.y < height;
            switch (msg.message) {
            case WM_MOUSEMOVE:
                set_highlight(popup, t, at >= 0 && pickable(m->items[at]) ? at : -1);
                break;
            case WM_LBUTTONDOWN:
            case WM_RBUTTONDOWN:
            case WM_MBUTTONDOWN:
                if (!inside) t.done = true;
                break;
            case WM_LBUTTONUP:
            case WM_RBUTTONUP:
                if (msg.message == WM_RBUTTONUP && !right) break;
                if (at >= 0 && pickable(m->items[at])) {
                    t.picked = m->items[at].id;
                    t.done = true;
                }
                break;
            default:
                break;
            }
            continue;
        }
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            switch (msg.wParam) {
            case VK_ESCAPE:
                t.done = true;
                break;
            case VK_UP:
            case VK_DOWN:
                set_highlight(popup, t, next_pickable(*m, t.highlight, msg.wParam == VK_DOWN ? 1 : -1));
                break;
            case VK_RETURN:
                if (t.highlight >= 0 && pickable(m->items[t.highlight])) t.picked = m->items[t.highlight].id;
                t.done = true;
                break;
            default:
                break;
            }
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR) continue;
        DispatchMessageA(&msg);
        if (GetCapture() != popup) t.done = true;
    }
    if (GetCapture() == popup) ReleaseCapture();
    if (IsWindow(popup)) DestroyWindow(popup);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(t.picked);
    if (t.picked && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, t.picked, 0);
    return TRUE;
}

