// The tab control. A window's state lives in a shared object that each call
// into the procedure holds, so that a handler destroying the window leaves
// it readable until that call returns.
#include "drawing.h"

#include "sorrelin/win32/files.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace sorrelin_comctl {

namespace {

// Keeps a row of text tabs for each window, paints them above a raised body and answers the TCM_
// messages. tab_procedure looks up the window's state and hands it to procedure, which reads or
// changes it and invalidates the window. No tab positions are stored: item_rect measures the
// labels anew for painting, hit testing and TCM_GETITEMRECT, so these follow text and font. Mouse
// and keyboard selection goes through choose, which asks the parent first, while TCM_SETCURSEL
// changes it silently. The parent may delete tabs or the window during a notification, so state is
// checked again afterwards.
constexpr int kRowTop = 2, kTextPad = 6, kRaise = 2;

// param and image are only stored and handed back; neither affects painting or layout.
struct Tab {
    std::string text;
    LPARAM param = 0;
    int image = -1;
};

struct TabControl {
    HWND window = nullptr;
    std::vector<Tab> tabs;
    // An index into tabs, or -1 for no selection. Inserting and deleting tabs must adjust it so
    // that it stays on the same tab.
    int current = -1;
    HFONT font = nullptr;
    // destroyed is set by WM_NCDESTROY. Code that has sent a message out must test it before it
    // uses window again.
    bool focused = false, destroyed = false;
};

// The map is never freed, so no static destructor can remove it while window procedures still run
// at process exit.
std::unordered_map<HWND, std::shared_ptr<TabControl>>& controls() {
    static auto* all = new std::unordered_map<HWND, std::shared_ptr<TabControl>>;
    return *all;
}

HFONT font_of(const TabControl& t) {
    return t.font ? t.font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// Measures in a temporary memory DC. An empty string yields width 0 and the font's height, which
// row_bottom relies on; 13 stands in for the height when no DC or metrics can be had.
SIZE text_size(const TabControl& t, const std::string& s) {
    SIZE size{0, 13};
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return size;
    HGDIOBJ old = SelectObject(dc, font_of(t));
    TEXTMETRICA tm{};
    if (GetTextMetricsA(dc, &tm)) size.cy = tm.tmHeight;
    SIZE e{};
    if (!s.empty() && GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &e)) size.cx = e.cx;
    if (old) SelectObject(dc, old);
    DeleteDC(dc);
    return size;
}

// The y where tabs end and the body begins: 2 + 13 + 6 = 21 for a font 13 pixels high.
int row_bottom(const TabControl& t) {
    return kRowTop + text_size(t, "").cy + kTextPad;
}

// Adds up the widths of the tabs before index, which must be valid. With labels 30 and 20 pixels
// wide, tab 0 spans x 2 to 44 and tab 1 spans 44 to 76. The row starts at kRaise so that a
// selected first tab can grow to the left without leaving the window.
RECT item_rect(const TabControl& t, int index) {
    const int bottom = row_bottom(t);
    int x = kRaise;
    for (int i = 0; i < index; ++i)
        x += text_size(t, t.tabs[static_cast<size_t>(i)].text).cx + 2 * kTextPad;
    const int w = text_size(t, t.tabs[static_cast<size_t>(index)].text).cx + 2 * kTextPad;
    return RECT{x, kRowTop, x + w, bottom};
}

int hit(const TabControl& t, POINT p) {
    for (int i = 0; i < static_cast<int>(t.tabs.size()); ++i) {
        RECT r = item_rect(t, i);
        // The current tab is painted larger than its item_rect, so clicks on the added margin
        // count too.
        if (i == t.current) r = RECT{r.left - kRaise, r.top - kRaise, r.right + kRaise, r.bottom};
        if (p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom) return i;
    }
    return -1;
}

// Turns a window rectangle into the display area inside the body, or the reverse when larger is
// set. With row_bottom at 21, {0, 0, 200, 100} becomes {4, 23, 196, 96}, and larger takes that
// back to the start.
void adjust(const TabControl& t, BOOL larger, RECT* r) {
    const int top = row_bottom(t) + 2;
    const int sign = larger ? -1 : 1;
    r->left += sign * 4;
    r->right -= sign * 4;
    r->bottom -= sign * 4;
    r->top += sign * top;
}

// hdr may be the first member of a larger structure, as in key_down, since the parent gets its
// address. The send is synchronous, so the parent's handler has run in full on return. Without a
// parent the result is 0, which choose takes as consent.
LRESULT notify(TabControl& t, NMHDR& hdr, UINT code) {
    hdr.hwndFrom = t.window;
    hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(t.window));
    hdr.code = code;
    const HWND parent = GetParent(t.window);
    if (!parent) return 0;
    return SendMessageA(parent, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

// Selects index (in) as the user does: TCN_SELCHANGING may keep the old tab.
void choose(const std::shared_ptr<TabControl>& t, int index) {
    // Choosing the current tab again sends nothing, so an arrow key at the end of the row is
    // silent.
    if (index < 0 || index >= static_cast<int>(t->tabs.size()) || index == t->current) return;
    NMHDR hdr{};
    if (notify(*t, hdr, TCN_SELCHANGING) || t->destroyed) return;
    // The TCN_SELCHANGING handler may have deleted tabs, so the earlier range check no longer
    // holds.
    if (index >= static_cast<int>(t->tabs.size())) return;
    t->current = index;
    InvalidateRect(t->window, nullptr, TRUE);
    // Sent after current is set, so a handler that asks for TCM_GETCURSEL gets the new tab.
    // Nothing may touch the window after this without testing destroyed.
    notify(*t, hdr, TCN_SELCHANGE);
}

void key_down(const std::shared_ptr<TabControl>& t, WPARAM vk, LPARAM flags) {
    NMTCKEYDOWN k{};
    k.wVKey = static_cast<WORD>(vk);
    k.flags = static_cast<UINT>(HIWORD(flags));
    notify(*t, k.hdr, TCN_KEYDOWN);
    if (t->destroyed || t->tabs.empty()) return;
    // Count and selection are read only after TCN_KEYDOWN, whose handler may change both.
    const int n = static_cast<int>(t->tabs.size());
    const int at = t->current;
    switch (vk) {
    case VK_LEFT:
        // Arrows stop at the ends instead of wrapping. With no selection, at is -1 and either
        // arrow picks tab 0.
        choose(t, std::max(at - 1, 0));
        break;
    case VK_RIGHT:
        choose(t, std::min(at + 1, n - 1));
        break;
    case VK_TAB:
        if (!(GetKeyState(VK_CONTROL) & 0x8000)) break;
        // Ctrl+Tab wraps round, backwards with Shift. With three tabs, forward from 2 gives 0 and
        // back from 0 gives 2; from no selection, forward gives 0 and back gives 2.
        choose(t, (GetKeyState(VK_SHIFT) & 0x8000) ? (at <= 0 ? n - 1 : at - 1) : (at + 1) % n);
        break;
    default:
        break;
    }
}

// A tab or the body: highlight left and top, shadow inside the dark edge at
// the right (and, for the body, at the bottom).
void raised(HDC dc, const RECT& r, bool body) {
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW),
                   dark = GetSysColor(COLOR_3DDKSHADOW);
    fill(dc, r.left, r.top, r.right - 1, r.top + 1, light);
    // A tab has no bottom edge and its sides run down to r.bottom, so it joins the body. The
    // body's sides stop one pixel short, leaving the last row to its dark edge.
    fill(dc, r.left, r.top, r.left + 1, body ? r.bottom - 1 : r.bottom, light);
    fill(dc, r.right - 2, r.top + 1, r.right - 1, body ? r.bottom - 1 : r.bottom, shadow);
    fill(dc, r.right - 1, r.top, r.right, r.bottom, dark);
    if (body) {
        fill(dc, r.left + 1, r.bottom - 2, r.right - 1, r.bottom - 1, shadow);
        fill(dc, r.left, r.bottom - 1, r.right, r.bottom, dark);
    }
}

void paint(TabControl& t) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(t.window, &ps);
    if (!dc) return;
    RECT c{};
    GetClientRect(t.window, &c);
    // WM_ERASEBKGND erases nothing, so the whole client area has to be filled here first.
    fill(dc, 0, 0, c.right, c.bottom, GetSysColor(COLOR_BTNFACE));
    const int bottom = row_bottom(t);
    raised(dc, RECT{0, bottom, c.right, c.bottom}, true);
    HGDIOBJ old = SelectObject(dc, font_of(t));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    // The selected tab last: it overlaps its neighbours.
    const int n = static_cast<int>(t.tabs.size());
    // Makes n + 1 passes: the first n skip the current tab and the last draws it. With three tabs
    // and current 1 the order is 0, 2, 1; with current -1 the last pass draws nothing.
    for (int k = 0; k <= n; ++k) {
        const int i = k < n ? k : t.current;
        if ((k < n && i == t.current) || i < 0 || i >= n) continue;
        RECT r = item_rect(t, i);
        const bool selected = i == t.current;
        if (selected) {
            r = RECT{r.left - kRaise, r.top - kRaise, r.right + kRaise, r.bottom + 1};
            // In front of its neighbours, over the body's top edge.
            fill(dc, r.left, r.top, r.right, r.bottom, GetSysColor(COLOR_BTNFACE));
        }
        raised(dc, r, false);
        const std::string& s = t.tabs[static_cast<size_t>(i)].text;
        const SIZE size = text_size(t, s);
        const int x = r.left + (r.right - r.left - size.cx) / 2;
        // Centred between the tab's top and the body, without the extra bottom row of a selected
        // tab. With a 13-pixel font y is 5 in a plain tab and 4 in the selected one, while x is
        // the same in both.
        const int y = r.top + (bottom - r.top - size.cy) / 2;
        if (!s.empty()) TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size()));
        if (selected && t.focused) focus_frame(dc, RECT{x - 1, y, x + size.cx + 1, y + size.cy});
    }
    if (old) SelectObject(dc, old);
    EndPaint(t.window, &ps);
}

BOOL get_item(TabControl& t, int index, TCITEMA* item) {
    if (!item || index < 0 || index >= static_cast<int>(t.tabs.size())) return FALSE;
    const Tab& tab = t.tabs[static_cast<size_t>(index)];
    // A cchTextMax of 0 or less is refused because the subtraction below would turn into a huge
    // size. Longer text is cut and still terminated: a buffer of 4 gets "Gen" from "General".
    if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const size_t n = std::min(tab.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, tab.text.data(), n);
        item->pszText[n] = 0;
    }
    if (item->mask & TCIF_PARAM) item->lParam = tab.param;
    if (item->mask & TCIF_IMAGE) item->iImage = tab.image;
    return TRUE;
}

// Fields outside the mask keep their value, which for a new tab is the default in Tab. The text is
// copied first, so if that runs out of memory the other fields are untouched.
void set_fields(Tab& tab, const TCITEMA* item) {
    if (item->mask & TCIF_TEXT) tab.text = item->pszText ? item->pszText : "";
    if (item->mask & TCIF_PARAM) tab.param = item->lParam;
    if (item->mask & TCIF_IMAGE) tab.image = item->iImage;
}

LRESULT procedure(const std::shared_ptr<TabControl>& t, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = t->window;
    const int count = static_cast<int>(t->tabs.size());
    switch (message) {
    case TCM_GETITEMCOUNT:
        return count;
    case TCM_GETITEMA:
        return get_item(*t, static_cast<int>(wParam), reinterpret_cast<TCITEMA*>(lParam));
    case TCM_SETITEMA: {
        const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        const int i = static_cast<int>(wParam);
        if (!item || i < 0 || i >= count) return FALSE;
        set_fields(t->tabs[static_cast<size_t>(i)], item);
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TCM_INSERTITEMA: {
        const auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (!item) return -1;
        Tab tab;
        set_fields(tab, item);
        // An index past the end appends: 99 with three tabs becomes 3. A negative one inserts at
        // the front.
        const int at = std::clamp(static_cast<int>(wParam), 0, count);
        t->tabs.insert(t->tabs.begin() + at, std::move(tab));
        // Keeps the same tab selected: with current 1, inserting at 0 or 1 makes it 2 and
        // inserting at 2 leaves it. This follows the insert, so a failed allocation leaves current
        // matching the list.
        if (t->current >= at) ++t->current;
        // The first tab put into an empty control becomes selected, without a notification.
        if (t->current < 0 && count == 0) t->current = 0;
        InvalidateRect(h, nullptr, TRUE);
        return at;
    }
    case TCM_DELETEITEM: {
        const int i = static_cast<int>(wParam);
        if (i < 0 || i >= count) return FALSE;
        t->tabs.erase(t->tabs.begin() + i);
        // Deleting the selected tab leaves none selected. Deleting an earlier one shifts the
        // index: current 2 becomes 1 when tab 0 goes.
        if (t->current == i)
            t->current = -1;
        else if (t->current > i)
            --t->current;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        t->tabs.clear();
        t->current = -1;
        InvalidateRect(h, nullptr, TRUE);
        return TRUE;
    case TCM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        const int i = static_cast<int>(wParam);
        if (!r || i < 0 || i >= count) return FALSE;
        *r = item_rect(*t, i);
        return TRUE;
    }
    case TCM_GETCURSEL:
        return t->current;
    case TCM_SETCURSEL: {
        const int i = static_cast<int>(wParam);
        // A bad index leaves the selection as it was. The -1 is also what a valid call returns
        // when nothing was selected before.
        if (i < 0 || i >= count) return -1;
        const int old = t->current;
        t->current = i;
        InvalidateRect(h, nullptr, TRUE);
        return old;
    }
    case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info) return -1;
        const int i = hit(*t, info->pt);
        info->flags = i < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
        return i;
    }
    case TCM_ADJUSTRECT:
        if (lParam) adjust(*t, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
        return 0;
    case WM_PAINT:
        paint(*t);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFONT:
        // The font stays the caller's and is not deleted here. Null brings back the default GUI
        // font through font_of.
        t->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(t->font);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        t->focused = message == WM_SETFOCUS;
        InvalidateRect(h, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE:
        // Asks a dialog to pass arrow keys on to key_down instead of moving the focus with them.
        return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
        const int i = hit(*t, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // SetFocus sends messages whose handlers may destroy this window or change the tabs, hence
        // the test of destroyed below and the range check in choose.
        if (GetFocus() != h) SetFocus(h);
        if (!t->destroyed && i >= 0) choose(t, i);
        return 0;
    }
    case WM_KEYDOWN:
        key_down(t, wParam, lParam);
        return 0;
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

LRESULT CALLBACK tab_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        try {
            auto t = std::make_shared<TabControl>();
            t->window = window;
            controls()[window] = t;
        } catch (const std::bad_alloc&) {
            // FALSE from WM_NCCREATE makes the window's creation fail, so no window exists without
            // its state.
            return FALSE;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    const auto at = controls().find(window);
    // Messages that arrive before WM_NCCREATE or after WM_NCDESTROY have no state and get default
    // handling.
    if (at == controls().end()) return DefWindowProcA(window, message, wParam, lParam);
    // This must be a copy, not a reference into the map, since a nested WM_NCDESTROY erases the
    // entry.
    const std::shared_ptr<TabControl> t = at->second;
    if (message == WM_NCDESTROY) {
        t->destroyed = true;
        controls().erase(window);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    if (t->destroyed) return DefWindowProcA(window, message, wParam, lParam);
    // An exception must not unwind through the system code that called this procedure.
    try {
        return procedure(t, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        return message == TCM_INSERTITEMA ? -1 : 0; // out of memory: the message fails
    }
}

} // namespace

} // namespace sorrelin_comctl

// The class "SysTabControl32": global, an arrow cursor and no background
// (the control paints every pixel).
void sorrelin_comctl_register_tab_control() {
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = sorrelin_comctl::tab_procedure;
    HMODULE self = nullptr;
    // The address of a function in this module finds the module that holds the code, which need
    // not be the program's own executable.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&sorrelin_comctl::fill),
                       &self);
    wc.hInstance = reinterpret_cast<HINSTANCE>(self);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = WC_TABCONTROLA;
    WNDCLASSA found;
    if (!GetClassInfoA(nullptr, WC_TABCONTROLA, &found)) RegisterClassA(&wc);
}
