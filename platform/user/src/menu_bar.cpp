// Menu bars: a top-level window's menu in one row under its caption (as
// tall as SM_CYMENU), items left to right, and a click on an item opening
// its pop-up through the tracking loop.
#include "menu_detail.h"
#include "user_detail.h"

#include "sorrelin/gdi.h"

#include <algorithm>

namespace sorrelin_user {

namespace {

// Each item's text with this much space on either side, its top this far
// below the bar's.
constexpr int kBarPadding = 6, kBarTextTop = 3;

// The one item shown open: tracking is modal.
HWND lit_window = nullptr;
int lit_item = -1;

const Menu* bar_menu(const Window* w) {
    if (!w || (w->style & WS_CHILD) || !w->menu) return nullptr;
    return menu_of(reinterpret_cast<HMENU>(w->menu), false);
}

// The items' rectangles in window coordinates, one per item of m (in).
std::vector<RECT> item_rects(const Window* w, const Menu& m) {
    std::vector<RECT> rects;
    const RECT bar = menu_bar_rect(w);
    const MeasuringDC dc;
    LONG x = bar.left;
    for (const MenuItem& i : m.items) {
        const LONG width = (i.flags & MF_SEPARATOR) ? 0 : menu_text_width(dc, i.text) + 2 * kBarPadding;
        rects.push_back(RECT{x, bar.top, x + width, bar.bottom});
        x += width;
    }
    return rects;
}

} // namespace

LONG menu_bar_height(const Window* w) {
    return bar_menu(w) ? GetSystemMetrics(SM_CYMENU) : 0;
}

RECT menu_bar_rect(const Window* w) {
    RECT b;
    frame_widths(w->style, w->ex_style & ~(WS_EX_CLIENTEDGE | WS_EX_STATICEDGE), b);
    const LONG width = w->rect.right - w->rect.left;
    return RECT{b.left, b.top, std::max(b.left, width - b.right), b.top + menu_bar_height(w)};
}

void draw_menu_bar(Window* w, HDC dc) {
    const Menu* m = bar_menu(w);
    if (!m) return;
    const RECT bar = menu_bar_rect(w);
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    std::vector<RECT> rects;
    try {
        rects = item_rects(w, *m);
    } catch (const std::bad_alloc&) {
        return; // an empty bar until the next paint
    }
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, menu_font());
    for (size_t i = 0; i < m->items.size(); ++i) {
        const MenuItem& item = m->items[i];
        if (item.flags & MF_SEPARATOR) continue;
        // Items past the window's edge are cut there.
        RECT r = rects[i];
        r.right = std::min(r.right, bar.right);
        if (r.left >= r.right) break;
        const bool lit = lit_window == w->handle() && static_cast<int>(i) == lit_item;
        if (lit) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor((item.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                     : lit                                    ? COLOR_HIGHLIGHTTEXT
                                                                              : COLOR_MENUTEXT));
        RECT text{r.left + kBarPadding, r.top + kBarTextTop, r.right, r.bottom};
        DrawTextA(dc, item.text.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE);
    }
    SelectObject(dc, old);
}

int menu_bar_item_at(HWND window, POINT screen) {
    const Window* w = live(window);
    const Menu* m = bar_menu(w);
    if (!m) return -1;
    try {
        const std::vector<RECT> rects = item_rects(w, *m);
        const POINT p{screen.x - w->rect.left, screen.y - w->rect.top};
        for (size_t i = 0; i < rects.size(); ++i)
            if (p.x >= rects[i].left && p.x < rects[i].right && p.y >= rects[i].top && p.y < rects[i].bottom)
                return static_cast<int>(i);
    } catch (const std::bad_alloc&) {
    }
    return -1;
}

bool menu_bar_item_rect(HWND window, int item, RECT& screen) {
    const Window* w = live(window);
    const Menu* m = bar_menu(w);
    if (!m || item < 0 || static_cast<size_t>(item) >= m->items.size()) return false;
    try {
        const RECT r = item_rects(w, *m)[static_cast<size_t>(item)];
        screen =
            RECT{r.left + w->rect.left, r.top + w->rect.top, r.right + w->rect.left, r.bottom + w->rect.top};
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void light_menu_bar_item(HWND window, int item) {
    lit_window = item >= 0 ? window : nullptr;
    lit_item = item;
    Window* w = live(window);
    if (!w || !bar_menu(w) || !visible_chain(w)) return;
    if (HDC dc = GetWindowDC(window)) {
        draw_menu_bar(w, dc);
        ReleaseDC(window, dc);
    }
}

} // namespace sorrelin_user
