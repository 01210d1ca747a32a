// Pop-up menus drawn and tracked: one modal loop for TrackPopupMenu and
// for menu bars, with nested pop-ups opening to the right of their item.
// Menus are named by handle throughout: the owner may change or destroy
// them whenever it is sent a message.
#include "controls_detail.h"
#include "menu_detail.h"

#include "sorrelin/gdi.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace sorrelin_user {

HFONT menu_font() {
    return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Lays the text out with DT_CALCRECT, which only sizes the rectangle and draws nothing. The empty
// string returns 0 at once, and open_level takes a widest shortcut of 0 to mean that the menu has
// no tab column.
int menu_text_width(HDC dc, const std::string& text) {
    if (text.empty()) return 0;
    RECT s{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &s, DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    return s.right - s.left;
}

namespace {

// kTextLeft leaves room for the check mark, which covers x 4 to 10. kTextRight keeps shortcuts
// clear of the arrow: they end 17 pixels before the window's right edge, and the arrow starts 13
// before it.
constexpr int kItemHeight = 18, kSeparatorHeight = 8, kTextLeft = 16, kTextRight = 16, kTabGap = 12;

// The check mark left of a checked item, 7 by 7, from (4, 5) of the item;
// the arrow of a pop-up item, 4 by 7, 12 pixels left of the inside's right
// edge, from 5 below the item's top.
constexpr const char* kCheck[] = {"......#", ".....##", "#...###", "##.###.",
                                  "#####..", ".###...", "..#...."};
constexpr const char* kArrow[] = {"#...", "##..", "###.", "####", "###.", "##..", "#..."};

// The parts of an item's text before and after its first tab.
std::string before_tab(const std::string& s) {
    // Without a tab, find gives npos and substr returns the whole text.
    return s.substr(0, s.find('\t'));
}
std::string after_tab(const std::string& s) {
    // Just the first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O", and a second tab would
    // stay in the right part.
    const size_t at = s.find('\t');
    return at == std::string::npos ? std::string() : s.substr(at + 1);
}

// One open pop-up: its window, lit item, size and the tab column's width.
struct Level {
    HMENU menu;
    HWND window = nullptr;
    int highlight = -1;
    int width = 0, height = 0, column = 0;
    // Stays -1 for a pop-up opened by TrackPopupMenu. on_mouse compares it with the item under the
    // pointer to see whether that item's sub-menu is already open.
    int from = -1; // the item of the level (or bar) below that opened it
};

// The pointer is put in the window's extra bytes by open_level after the window is created, so
// messages sent during creation find null here.
Level* level_of(HWND h) {
    return reinterpret_cast<Level*>(GetWindowLongPtrA(h, 0));
}

// Rows start at y 1, inside the one-pixel frame. An index equal to the item count is allowed and
// gives the bottom of the last row: item, separator, item have tops 1, 19 and 27, and index 3
// gives 45.
int item_top(const Menu& m, int index) {
    int y = 1;
    for (int i = 0; i < index; ++i)
        y += (m.items[i].flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    return y;
}

// p is relative to the pop-up's window. The frame's columns and rows belong to no item and give
// -1; a separator does give its index, so callers must test pickable themselves.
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

void draw_mark(HDC dc, const char* const* rows, int w, int h, int x0, int y0, COLORREF ink) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (rows[y][x] == '#') SetPixel(dc, x0 + x, y0 + y, ink);
}

void paint_menu(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r;
    GetClientRect(h, &r);
    // Black over everything, then the menu colour one pixel further in, leaves the frame.
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RECT inside{1, 1, r.right - 1, r.bottom - 1};
    FillRect(dc, &inside, GetSysColorBrush(COLOR_MENU));
    const Level* level = level_of(h);
    // The menu is looked up again at each paint, since the owner may have destroyed it. Then the
    // empty frame is drawn, and EndPaint still validates the window.
    const Menu* m = level ? menu_of(level->menu, false) : nullptr;
    if (m) {
        SetBkMode(dc, TRANSPARENT);
        HGDIOBJ old_font = SelectObject(dc, menu_font());
        for (size_t i = 0; i < m->items.size(); ++i) {
            const MenuItem& item = m->items[i];
            const int top = item_top(*m, static_cast<int>(i));
            if (item.flags & MF_SEPARATOR) {
                RECT shadow{1, top + 3, r.right - 1, top + 4}, light{1, top + 4, r.right - 1, top + 5};
                FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
                FillRect(dc, &light, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
                continue;
            }
            RECT row{1, top, r.right - 1, top + kItemHeight};
            const bool lit = static_cast<int>(i) == level->highlight;
            if (lit) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor((item.flags & (MF_GRAYED | MF_DISABLED)) ? COLOR_GRAYTEXT
                                         : lit                                    ? COLOR_HIGHLIGHTTEXT
                                                                                  : COLOR_MENUTEXT));
            // The marks take the colour just set for the text, so they turn grey or highlighted
            // with their item.
            const COLORREF ink = GetTextColor(dc);
            if (item.flags & MF_CHECKED) draw_mark(dc, kCheck, 7, 7, 4, top + 5, ink);
            if (item.flags & MF_POPUP) draw_mark(dc, kArrow, 4, 7, r.right - 1 - 12, top + 5, ink);
            // Splitting the text allocates. Catching the failure here lets the old font be put
            // back and EndPaint run.
            try {
                RECT text{kTextLeft, top + 2, r.right - 1, top + kItemHeight};
                const std::string left = before_tab(item.text), right = after_tab(item.text);
                DrawTextA(dc, left.c_str(), -1, &text, DT_LEFT | DT_SINGLELINE);
                if (!right.empty()) {
                    RECT keys{kTextLeft, top + 2, r.right - 1 - kTextRight, top + kItemHeight};
                    DrawTextA(dc, right.c_str(), -1, &keys, DT_RIGHT | DT_SINGLELINE);
                }
            } catch (const std::bad_alloc&) {
                // the item stays without text until the next paint
            }
        }
        SelectObject(dc, old_font);
    }
    EndPaint(h, &ps);
}

// The next pickable item after from (in) by step (in), wrapping; from
// itself when there is none other.
int next_pickable(const Menu& m, int from, int step) {
    const int n = static_cast<int>(m.items.size());
    for (int k = 1; k <= n; ++k) {
        // With nothing lit, stepping down starts at -1 and up at n, so the first try is item 0 or
        // n - 1. The added n * 2 keeps the sum from going negative before the last remainder: with
        // n = 3, from 0 and step -1, (0 - 1 + 6) % 3 = 2. An empty menu never reaches this line,
        // so nothing is divided by zero.
        const int i = ((from < 0 ? (step > 0 ? -1 : n) : from) + step * k % n + n * 2) % n;
        if (pickable(m.items[i])) return i;
    }
    return from;
}

// The state of one modal loop over a bar (bar_window set) or a pop-up.
struct Tracker {
    Tracker(HWND o, UINT f) : owner(o), flags(f) {}
    HWND owner;
    UINT flags;
    // The window the mouse is captured to: the bar's own window, or the first pop-up for
    // TrackPopupMenu.
    HWND capture = nullptr;
    HWND bar_window = nullptr;
    HMENU bar = nullptr;
    int bar_item = -1;
    // Held by pointer, because each pop-up window stores its Level's address, which must not move
    // when the vector grows.
    std::vector<std::unique_ptr<Level>> levels;
    bool done = false;
    // 0 means no pick, so an item with id 0 closes the menu without a command.
    UINT picked = 0;
};

void set_highlight(Level& l, int index) {
    if (index == l.highlight) return;
    l.highlight = index;
    // No erase is asked for, as paint_menu covers the whole client area itself.
    InvalidateRect(l.window, nullptr, FALSE);
}

// keep is the number of levels left open. The deepest goes first, and each window is destroyed
// before its Level is freed, because the window still points to it. A window may already be gone,
// for instance with its owner.
void close_levels(Tracker& t, size_t keep) {
    while (t.levels.size() > keep) {
        if (IsWindow(t.levels.back()->window)) DestroyWindow(t.levels.back()->window);
        t.levels.pop_back();
    }
}

// Opens menu (in) as a new level, from item from (in) of what opened it,
// its top-left at x, y (in, screen) or, when it does not fit on the screen
// there, right-aligned to flip_x (in; below it with under (in)). False when
// the owner took the menu away or the window cannot be made.
bool open_level(Tracker& t, HMENU menu, int from, int x, int y, int flip_x, bool under) {
    // Sent before the menu is looked up, because the handler may fill, change or destroy it. Any
    // Menu or MenuItem pointer taken before this call may be stale after it.
    if (!(t.flags & TPM_NONOTIFY)) {
        SendMessageA(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu),
                     MAKELPARAM(static_cast<WORD>(from < 0 ? 0 : from), 0));
        if (!IsWindow(t.owner)) {
            t.done = true;
            return false;
        }
    }
    const Menu* m = menu_of(menu, false);
    if (!m) return false;
    std::unique_ptr<Level> level(new (std::nothrow) Level{menu, nullptr, -1, 0, 0, 0, -1});
    if (!level) return false;
    level->from = from;
    int left_width = 0;
    try {
        const MeasuringDC dc;
        for (const MenuItem& i : m->items)
            if (!(i.flags & MF_SEPARATOR)) {
                left_width = std::max(left_width, menu_text_width(dc, before_tab(i.text)));
                level->column = std::max(level->column, menu_text_width(dc, after_tab(i.text)));
            }
        // Room is made while a failure can still be handled simply. Once the window exists,
        // push_back must not throw, or the window would be left pointing to a freed Level.
        t.levels.reserve(t.levels.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The 2 is the frame's two sides. Texts up to 60 wide and shortcuts up to 40 give 2 + 16 + 60
    // + 12 + 40 + 16 = 146; without shortcuts it is 94.
    level->width = 2 + kTextLeft + left_width + (level->column ? kTabGap + level->column : 0) + kTextRight;
    level->height = item_top(*m, static_cast<int>(m->items.size())) + 1;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // On a screen 640 wide, a sub-menu 100 wide beside a parent from 500 to 620 would end at 720,
    // so it goes to 500 - 100 = 400. TrackPopupMenu passes -1 as flip_x, which never satisfies the
    // test, and such a pop-up is just pushed back in by the clamp below.
    if (x + level->width > sw && flip_x - level->width >= 0) x = flip_x - level->width;
    // y is the bottom of the bar item, so the pop-up moves above the bar: with y 470, height 100
    // and a screen 480 high, it goes to 470 - 100 - 18 = 352.
    if (under && y + level->height > sh) y = std::max(0, y - level->height - kItemHeight);
    // The outer max wins when the menu is larger than the screen, so its top-left corner stays
    // visible.
    x = std::max(0, std::min(x, sw - level->width));
    y = std::max(0, std::min(y, sh - level->height));
    HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, "#32768", "", WS_POPUP, x, y, level->width,
                                 level->height, t.owner, nullptr, nullptr, nullptr);
    if (!popup) return false;
    level->window = popup;
    // Must come before the window is shown and updated, or the first paint would find no level.
    // The window borrows the pointer; t.levels owns it.
    SetWindowLongPtrA(popup, 0, reinterpret_cast<LONG_PTR>(level.get()));
    t.levels.push_back(std::move(level)); // room reserved above
    ShowWindow(popup, SW_SHOWNOACTIVATE);
    // Paints at once, without waiting for the queue, where WM_PAINT comes after posted messages
    // and input.
    UpdateWindow(popup);
    return true;
}

// Opens the sub-menu of item (in) of level index (in), right of the item.
bool open_sub(Tracker& t, size_t index, int item) {
    // index must be the deepest level, because open_level appends the new one at the end. on_mouse
    // closes deeper levels first, and on_key passes the last.
    Level& l = *t.levels[index];
    const HMENU sub = GetSubMenu(l.menu, item);
    const Menu* m = menu_of(l.menu, false);
    if (!sub || !m || !pickable(m->items[static_cast<size_t>(item)])) return false;
    RECT r;
    GetWindowRect(l.window, &r);
    // The extra -1 makes up for the new window's frame, so its first row lines up with the item
    // that opened it. The parent's left edge is where it flips to.
    return open_level(t, sub, item, r.right, r.top + item_top(*m, item) - 1, r.left, false);
}

// Makes bar item (in) the open one: its pop-up shown under it, if it has one.
void switch_bar(Tracker& t, int item) {
    // An item without a pop-up, or with a greyed one, still becomes the lit one but leaves levels
    // empty, a state on_key handles apart.
    close_levels(t, 0);
    t.bar_item = item;
    light_menu_bar_item(t.bar_window, item);
    RECT r;
    const HMENU sub = GetSubMenu(t.bar, item);
    const Menu* m = menu_of(t.bar, false);
    if (sub && m && pickable(m->items[static_cast<size_t>(item)]) &&
        menu_bar_item_rect(t.bar_window, item, r))
        open_level(t, sub, item, r.left, r.bottom, r.right, true);
}

// The deepest level holding screen point p (in), and its item there.
int level_at(const Tracker& t, POINT p, int& item) {
    // Searched from the deepest down, since later pop-ups lie over earlier ones. A hit on the
    // frame returns the level with item -1, so a press there does not count as outside the menu.
    for (size_t i = t.levels.size(); i-- > 0;) {
        const Level& l = *t.levels[i];
        RECT r{};
        if (!GetWindowRect(l.window, &r)) continue;
        if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) continue;
        const Menu* m = menu_of(l.menu, false);
        item = m ? item_at(*m, POINT{p.x - r.left, p.y - r.top}, l.width) : -1;
        return static_cast<int>(i);
    }
    item = -1;
    return -1;
}

// The pointer leads into the menu's own item list, so use it before anything that may let the
// owner change the menu.
const MenuItem* item_in(HMENU menu, int index) {
    const Menu* m = menu_of(menu, false);
    return m && index >= 0 && static_cast<size_t>(index) < m->items.size()
               ? &m->items[static_cast<size_t>(index)]
               : nullptr;
}

void on_mouse(Tracker& t, UINT message, POINT p) {
    int item = -1;
    const int li = level_at(t, p, item);
    // The bar is asked only when no pop-up covers the point.
    const int bar_item = t.bar_window && li < 0 ? menu_bar_item_at(t.bar_window, p) : -1;
    switch (message) {
    case WM_MOUSEMOVE: {
        if (li >= 0) {
            Level& l = *t.levels[static_cast<size_t>(li)];
            const MenuItem* i = item_in(l.menu, item);
            // A separator or greyed item closes the deeper levels. The frame, where i is null,
            // leaves them open, so the pointer can cross it on the way to a sub-menu.
            if (!i || !pickable(*i)) {
                set_highlight(l, -1);
                if (i) close_levels(t, static_cast<size_t>(li) + 1);
                break;
            }
            set_highlight(l, item);
            const size_t next = static_cast<size_t>(li) + 1;
            // The sub-menu of this item is already open; reopening it would send WM_INITMENUPOPUP
            // again on every move.
            if (t.levels.size() > next && t.levels[next]->from == item) break;
            close_levels(t, next);
            if (i->flags & MF_POPUP) open_sub(t, static_cast<size_t>(li), item);
        } else if (bar_item >= 0) {
            if (bar_item != t.bar_item) switch_bar(t, bar_item);
        } else if (!t.levels.empty()) {
            // Just the deepest level loses its light; those below keep showing the path that led
            // to it.
            set_highlight(*t.levels.back(), -1);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        // A press inside a pop-up does nothing, as picks are made on release.
        if (li >= 0) break;
        if (bar_item >= 0) {
            if (bar_item == t.bar_item && !t.levels.empty())
                t.done = true; // a click on the open item closes it
            else
                switch_bar(t, bar_item);
            break;
        }
        t.done = true;
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: {
        if (message == WM_RBUTTONUP && !(t.flags & TPM_RIGHTBUTTON)) break;
        // A bar item can be picked itself only while it is the open one, which serves items that
        // have no pop-up.
        const MenuItem* i = li >= 0 ? item_in(t.levels[static_cast<size_t>(li)]->menu, item)
                            : bar_item >= 0 && bar_item == t.bar_item ? item_in(t.bar, bar_item)
                                                                      : nullptr;
        if (i && pickable(*i) && !(i->flags & MF_POPUP)) {
            t.picked = i->id;
            t.done = true;
        }
        break;
    }
    default:
        break;
    }
}

// A level's first pickable item lit, for keys.
void light_first(Tracker& t) {
    if (t.levels.empty()) return;
    Level& l = *t.levels.back();
    if (const Menu* m = menu_of(l.menu, false)) set_highlight(l, next_pickable(*m, -1, 1));
}

void step_bar(Tracker& t, int step) {
    const Menu* m = menu_of(t.bar, false);
    if (!m || m->items.empty()) return;
    const int n = static_cast<int>(m->items.size());
    // Adding n keeps the left step in range: with 3 items, from 0, (0 - 1 + 3) % 3 = 2.
    switch_bar(t, ((t.bar_item < 0 ? 0 : t.bar_item) + step + n) % n);
    light_first(t);
}

void on_key(Tracker& t, WPARAM key) {
    if (t.levels.empty()) {
        if (key == VK_ESCAPE) t.done = true;
        if (t.bar_window && (key == VK_LEFT || key == VK_RIGHT)) step_bar(t, key == VK_RIGHT ? 1 : -1);
        return;
    }
    // Keys act on the deepest level alone.
    Level& l = *t.levels.back();
    const Menu* m = menu_of(l.menu, false);
    const MenuItem* lit = item_in(l.menu, l.highlight);
    switch (key) {
    case VK_ESCAPE:
        if (t.levels.size() > 1)
            close_levels(t, t.levels.size() - 1);
        else
            t.done = true;
        break;
    case VK_UP:
    case VK_DOWN:
        if (m) set_highlight(l, next_pickable(*m, l.highlight, key == VK_DOWN ? 1 : -1));
        break;
    case VK_RIGHT:
        // If the lit item opens no sub-menu, the key moves on to the next bar item instead.
        if (lit && (lit->flags & MF_POPUP) && open_sub(t, t.levels.size() - 1, l.highlight))
            light_first(t);
        else if (t.bar_window)
            step_bar(t, 1);
        break;
    case VK_LEFT:
        if (t.levels.size() > 1)
            close_levels(t, t.levels.size() - 1);
        else if (t.bar_window)
            step_bar(t, -1);
        break;
    case VK_RETURN:
        // Return on a pop-up item opens it and goes on tracking. On anything else it ends the
        // loop, with a pick only when a pickable item is lit.
        if (lit && (lit->flags & MF_POPUP)) {
            if (open_sub(t, t.levels.size() - 1, l.highlight)) light_first(t);
            break;
        }
        if (lit && pickable(*lit)) t.picked = lit->id;
        t.done = true;
        break;
    default:
        break;
    }
}

// Runs the loop until a pick or a cancel; tears the levels down, also when
// a window procedure throws through it.
void run(Tracker& t) {
    struct TearDown {
        Tracker& t;
        ~TearDown() {
            // Capture is released before the levels close, as for TrackPopupMenu it belongs to the
            // first pop-up's window. It is left alone if another window has taken it.
            if (GetCapture() == t.capture) ReleaseCapture();
            close_levels(t, 0);
            if (t.bar_window) light_menu_bar_item(t.bar_window, -1);
        }
    } tear_down{t};
    SetCapture(t.capture);
    while (!t.done) {
        MSG msg;
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // GetMessageA has taken WM_QUIT off the queue, so it is posted again for the caller's
            // own loop.
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (!IsWindow(t.owner) || !IsWindow(t.capture)) break;
        const bool mouse = msg.message >= 0x0200 && msg.message <= 0x020D;
        if (mouse && msg.hwnd == t.capture) {
            // The halves are signed, as the pointer may be left of or above the capture window: a
            // low word of 0xFFF6 means -10, not 65526.
            POINT p{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
            ClientToScreen(t.capture, &p);
            on_mouse(t, msg.message, p);
            continue;
        }
        // Keys go to the menu whichever window they were meant for, and are not dispatched.
        if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) {
            on_key(t, msg.wParam);
            continue;
        }
        if (msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP || msg.message == WM_CHAR) continue;
        DispatchMessageA(&msg);
        // Dispatching runs other code, which may take the capture or destroy a pop-up; either ends
        // the tracking.
        if (GetCapture() != t.capture) t.done = true;
        for (const auto& l : t.levels)
            if (!IsWindow(l->window)) t.done = true;
    }
}

} // namespace

LRESULT CALLBACK menu_procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        paint_menu(h);
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is erased, since paint_menu fills it all; this avoids a flash
        // between the two.
        return 1;
    case WM_MOUSEACTIVATE:
        // A click on a pop-up must not take activation from the owner.
        return MA_NOACTIVATE;
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

void track_bar(HWND window, HMENU menu, int item) {
    Tracker t{window, 0};
    t.capture = window;
    t.bar_window = window;
    t.bar = menu;
    SendMessageA(window, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
    // The WM_INITMENU handler may have destroyed the window or given it another menu.
    if (!IsWindow(window) || GetMenu(window) != menu) return;
    switch_bar(t, item);
    run(t);
    // Posted after run has returned, so the pop-ups are closed and the bar unlit before the
    // command is handled.
    if (t.picked && IsWindow(window)) PostMessageA(window, WM_COMMAND, t.picked, 0);
}

} // namespace sorrelin_user

using namespace sorrelin_user;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
    if (!menu_of(menu)) return FALSE;
    if (!IsWindow(owner)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Tracker t{owner, flags};
    if (!open_level(t, menu, -1, x, y, -1, false)) return FALSE;
    // Can be set only now, because the first pop-up's window did not exist before open_level.
    t.capture = t.levels.front()->window;
    run(t);
    // The id goes back to the caller and nothing is posted; 0 means cancelled.
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(t.picked);
    if (t.picked && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, t.picked, 0);
    return TRUE;
}
