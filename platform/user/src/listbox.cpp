// The list box: strings with values, one selection, a top index for
// scrolling. A combo box's drop-down list is one of these serving its combo
// box: it asks the combo box for colours, takes no focus, follows the mouse
// while it holds the capture and reports a pick or a click outside.
#include "controls_detail.h"
#include "sorrelin/gdi.h"
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace sorrelin_user {

namespace {

// Runs a list box over a List kept in the window's own storage: listbox_procedure makes it at
// WM_NCCREATE, lets go of it at WM_NCDESTROY and sends the rest to list_message, where
// extended_message gets the first say. Changes end in redraw, which settles the scroll bar and
// then invalidates; an owner-drawn list draws a changed selection at once through draw_change.
// Messages to other windows may come back and destroy the list, so list_of(h) is compared with the
// List at hand before it is used further. A list serving a combo box reports to it through
// combo_list_done instead of notifying a parent.
constexpr LONG kTextMargin = 2;

struct Item {
    std::string text;
    LPARAM data = 0;
    bool picked = false; // in the selection of a multiple-selection list
};

struct List {
    std::vector<Item> items;
    // selected is -1 without a selection, and top is the first item drawn. In an extended list the
    // picked flags and the caret are drawn in place of selected.
    int selected = -1, top = 0;
    LONG item_height = 0; // 0: the font's
    HFONT font = nullptr;
    bool sorted = false, notify = false, focused = false, tracking = false;
    bool owner_draw = false, strings = true; // strings: items keep their text
    HWND combo = nullptr;       // the combo box served, or null
    bool skip_release = false;  // the release of the press that opened the list
    bool extended = false;      // several items selected, by ranges from an anchor
    int caret = 0, anchor = 0;  // of an extended list
    bool frozen = false;        // WM_SETREDRAW off: changes wait for it to come back on
    bool bar = false;           // the vertical bar shows, its width taken from the client area
};

List* list_of(HWND h) {
    return reinterpret_cast<List*>(GetWindowLongPtrA(h, 0));
}

// Measured in a memory DC. Without one, or with a font that reports no height, 16 is used, so
// height_of stays above zero and can be divided by.
LONG font_height(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc) return 16;
    HGDIOBJ old = select_font(dc, font);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight > 0 ? tm.tmHeight : 16;
}

LONG height_of(const List& l) {
    return l.item_height > 0 ? l.item_height : font_height(l.font);
}

int count(const List& l) {
    return static_cast<int>(l.items.size());
}

int visible(HWND h, const List& l) {
    RECT c;
    GetClientRect(h, &c);
    // Whole rows only: a client area 100 high with rows of 16 gives 6. At least 1, even when not
    // one row fits.
    return std::max<int>(1, static_cast<int>(c.bottom / height_of(l)));
}

// The bar shows while the items pass the rows that fit whole; with
// LBS_DISABLENOSCROLL it always shows, with nothing to scroll then.
bool wants_bar(HWND h, const List& l) {
    const LONG style = GetWindowLongA(h, GWL_STYLE);
    if (!(style & WS_VSCROLL)) return false;
    return (style & LBS_DISABLENOSCROLL) || count(l) > visible(h, l);
}

void paint_bar(HWND h, const List& l) {
    SorrelinPaintVScrollBar(h, count(l), visible(h, l), l.top);
}

// Shows or hides the bar when the items or the rows crossed the limit:
// the frame is recomputed, which repaints the whole list.
void update_bar(HWND h, List& l) {
    const bool want = wants_bar(h, l);
    if (want == l.bar) return;
    // Set before SetWindowPos, because the frame change sends WM_NCCALCSIZE, whose handler reads
    // bar to decide whether to narrow the client area.
    l.bar = want;
    // Out of memory the frame stays as it was: so does the bar, until the
    // next change tries again.
    if (!SetWindowPos(h, nullptr, 0, 0, 0, 0,
                      SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) &&
        list_of(h) == &l)
        l.bar = !want;
}

void redraw(HWND h) {
    List* l = list_of(h);
    // While frozen the bar is left alone too; switching redraw back on calls this again and
    // catches up with both.
    if (l && l->frozen) return;
    if (l) update_bar(h, *l);
    if (list_of(h) != l) return; // destroyed by a handler of the frame change
    // No erasing is asked for, since paint fills the whole client area itself.
    InvalidateRect(h, nullptr, FALSE);
    if (l && l->bar) paint_bar(h, *l);
}

void notify(HWND h, const List& l, int code) {
    // Silent without LBS_NOTIFY, and for a combo box's list, whose picks go through
    // combo_list_done.
    if (l.notify && !l.combo) notify_parent(h, static_cast<UINT>(code));
}

void scroll_to(HWND h, List& l, int index) {
    if (index < 0) return;
    const int v = visible(h, l);
    if (index < l.top) l.top = index;
    // Scrolls just far enough to make index the last whole row: with 5 rows and top at 0, index 7
    // gives top 3, showing 3 to 7.
    if (index >= l.top + v) l.top = index - v + 1;
    l.top = std::clamp(l.top, 0, std::max(0, count(l) - 1));
}

bool prefix_of(const std::string& item, const char* text) {
    const size_t n = std::strlen(text);
    // Compared without regard to case; an empty text is a prefix of any item.
    return item.size() >= n && lstrcmpiA(item.substr(0, n).c_str(), text) == 0;
}

LRESULT find(const List& l, WPARAM start, const char* text, bool exact) {
    const int n = count(l);
    if (!text || n == 0) return LB_ERR;
    int from = static_cast<int>(static_cast<INT_PTR>(start));
    // A start outside the list counts as -1, which begins at the first item.
    if (from < -1 || from >= n) from = -1;
    for (int step = 1; step <= n; ++step) {
        // Starts after from and wraps round, trying from itself last: with 5 items and from 3 the
        // order is 4, 0, 1, 2, 3.
        const int i = (from + step) % n;
        const std::string& s = l.items[static_cast<size_t>(i)].text;
        if (exact ? lstrcmpiA(s.c_str(), text) == 0 : prefix_of(s, text)) return i;
    }
    return LB_ERR;
}

LRESULT insert(HWND h, List& l, int at, LPARAM value) {
    try {
        const auto* text = reinterpret_cast<const char*>(value);
        // Without strings, value is the item's data and not a pointer to text.
        Item item = l.strings ? Item{text ? text : "", 0} : Item{std::string(), value};
        // LB_ADDSTRING passes -1, which means the end, as does any other position out of range.
        if (at < 0 || at > count(l)) at = count(l);
        // A sorted list chooses the place itself when the item would go at the end; upper_bound
        // puts it after those that compare equal.
        if (l.sorted && l.strings && at == count(l))
            at = static_cast<int>(std::upper_bound(l.items.begin(), l.items.end(), item,
                                                   [](const Item& a, const Item& b) {
                                                       return lstrcmpiA(a.text.c_str(), b.text.c_str()) < 0;
                                                   }) -
                                  l.items.begin());
        l.items.insert(l.items.begin() + at, std::move(item));
    } catch (const std::bad_alloc&) {
        // Sent straight to the parent and not through notify, so a list without LBS_NOTIFY reports
        // the lack of memory as well.
        if (!l.combo) notify_parent(h, static_cast<UINT>(LBN_ERRSPACE));
        return LB_ERRSPACE;
    }
    // Keeps the selection on the same item: with item 2 selected, an insertion at 1 makes it 3.
    if (l.selected >= at) ++l.selected;
    redraw(h);
    return at;
}

// A combo box's list is drawn by the combo box's parent, through it.
HWND owner_draw_target(HWND h, const List& l) {
    return l.combo ? l.combo : GetParent(h);
}

RECT item_rect(HWND h, const List& l, int index) {
    RECT c;
    GetClientRect(h, &c);
    const LONG ih = height_of(l);
    // With rows of 16 and top 3, item 5 spans 32 to 48. An item above top gets negative
    // coordinates.
    return RECT{0, (index - l.top) * ih, c.right, (index - l.top + 1) * ih};
}

// Asks the parent to draw item index (in; -1: the caret of an empty list)
// with action (in) in its present state. False when a handler destroyed h.
bool draw_item(HWND h, List& l, HDC dc, int index, UINT action) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_LISTBOX;
    d.CtlID = static_cast<UINT>(GetWindowLongPtrA(h, GWLP_ID));
    d.itemID = static_cast<UINT>(index);
    d.itemAction = action;
    // The item with the focus mark is the caret in an extended list and the selection in any
    // other.
    const int current = l.extended ? l.caret : l.selected;
    if (index >= 0 && (l.extended ? l.items[static_cast<size_t>(index)].picked : index == l.selected))
        d.itemState |= ODS_SELECTED;
    if (l.focused && (index == current || (index < 0 && count(l) == 0))) d.itemState |= ODS_FOCUS;
    d.hwndItem = h;
    d.hDC = dc;
    // An index of -1 has no row of its own and takes that of item 0; the items vector must not be
    // read for it.
    d.rcItem = item_rect(h, l, index < 0 ? 0 : index);
    if (index >= 0) d.itemData = static_cast<ULONG_PTR>(l.items[static_cast<size_t>(index)].data);
    SendMessageA(owner_draw_target(h, l), WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    // The handler of WM_DRAWITEM may have destroyed the list, after which the caller must not
    // touch l.
    return list_of(h) == &l;
}

// The item that shows the caret: the selection (an extended list's caret),
// or -1 over an empty list.
int caret_of(const List& l) {
    return count(l) == 0 ? -1 : l.extended ? l.caret : l.selected;
}

// Draws now what a change of selection (from old) or of focus (focus
// true) changed; the whole list when the change scrolled it.
void draw_change(HWND h, List& l, int old, bool focusOnly) {
    HDC dc = GetDC(h);
    if (!dc) return;
    HGDIOBJ font = select_font(dc, l.font);
    const int now = caret_of(l);
    bool alive = true;
    if (focusOnly) {
        // An empty list still has its focus drawn, as item -1; a list with items but no selection
        // has none to draw.
        if (now >= 0 || count(l) == 0) alive = draw_item(h, l, dc, now, ODA_FOCUS);
    } else {
        const bool focused = l.focused;
        if (focused && old >= 0) {
            // The caret leaves the old item first, still drawn selected.
            const int selected = l.selected;
            // draw_item reads the state from l, so l is made to look as if old were selected
            // without the focus. It is put back only while the list is alive.
            l.focused = false;
            l.selected = old;
            alive = draw_item(h, l, dc, old, ODA_FOCUS);
            if (alive) {
                l.focused = focused;
                l.selected = selected;
            }
        }
        // Drawn again, now as not selected. Moving from 2 to 4 with the focus sends focus and
        // select for 2, then select and focus for 4.
        if (alive && old >= 0 && old < count(l)) alive = draw_item(h, l, dc, old, ODA_SELECT);
        if (alive && now >= 0) alive = draw_item(h, l, dc, now, ODA_SELECT);
        if (alive && focused && now >= 0) alive = draw_item(h, l, dc, now, ODA_FOCUS);
    }
    SelectObject(dc, font);
    ReleaseDC(h, dc);
}

// Moves the selection to index (in); an owner-drawn list draws the change
// at once unless the list scrolled.
void select(HWND h, List& l, int index) {
    const int old = l.selected, top = l.top;
    l.selected = index;
    scroll_to(h, l, index);
    // After scrolling, every row shows another item, so drawing the two changed ones would not be
    // enough.
    if (!l.owner_draw || l.top != top) redraw(h);
    else if (old != index) draw_change(h, l, old, false);
}

int item_at(HWND h, const List& l, LONG x, LONG y) {
    RECT c;
    GetClientRect(h, &c);
    // Gives -1 outside the client area as well as on the blank space below the last item; callers
    // that must tell the two apart test the rectangle themselves.
    if (x < 0 || x >= c.right || y < 0 || y >= c.bottom) return -1;
    const int i = l.top + static_cast<int>(y / height_of(l));
    return i < count(l) ? i : -1;
}

void paint(HWND h, List& l) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    HBRUSH brush = nullptr;
    if (l.combo) {
        brush = reinterpret_cast<HBRUSH>(
            SendMessageA(l.combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h)));
        // Falls back to the window colour when the combo box answers with no brush, as FillRect
        // needs one.
        if (!brush) brush = GetSysColorBrush(COLOR_WINDOW);
    } else {
        brush = control_brush(h, WM_CTLCOLORLISTBOX, dc);
    }
    if (list_of(h) != &l) { // destroyed while asking
        EndPaint(h, &ps);
        return;
    }
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, brush);
    HGDIOBJ old = select_font(dc, l.font);
    if (l.owner_draw) {
        bool alive = true;
        for (int i = l.top; alive && i < count(l); ++i) {
            // Stops at the first row that begins below the client area, so a row cut off at the
            // bottom is still drawn.
            if (item_rect(h, l, i).top >= c.bottom) break;
            alive = draw_item(h, l, dc, i, ODA_DRAWENTIRE);
        }
        // The focus comes as a separate call after the items, with -1 for an empty list.
        if (alive && l.focused && (count(l) == 0 || caret_of(l) >= 0)) draw_item(h, l, dc, caret_of(l), ODA_FOCUS);
        SelectObject(dc, old);
        EndPaint(h, &ps);
        return;
    }
    SetBkMode(dc, TRANSPARENT);
    // Whoever answered the colour message may have set a text colour in dc; it is read before the
    // loop changes it, and used for unselected items.
    const COLORREF text = GetTextColor(dc);
    const bool disabled = GetWindowLongA(h, GWL_STYLE) & WS_DISABLED;
    for (int i = l.top; i < count(l); ++i) {
        const RECT r = item_rect(h, l, i);
        if (r.top >= c.bottom) break;
        const bool sel = l.extended ? l.items[static_cast<size_t>(i)].picked : i == l.selected;
        if (sel) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Disabled wins over selected, so a selected item of a disabled list has grey text on the
        // highlight.
        SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT) : sel ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        const std::string& s = l.items[static_cast<size_t>(i)].text;
        ExtTextOutA(dc, kTextMargin, r.top, ETO_CLIPPED, &r, s.data(), static_cast<UINT>(s.size()), nullptr);
        // An extended list marks its caret even on an item that is not picked.
        if (l.focused && (l.extended ? i == l.caret : sel)) DrawFocusRect(dc, &r);
    }
    SelectObject(dc, old);
    EndPaint(h, &ps);
}

// Selects index (in) by the user's hand; LBN_SELCHANGE when it moved.
void choose(HWND h, List& l, int index) {
    // A press on the blank space arrives as -1 and leaves the selection as it is.
    if (index < 0 || index >= count(l)) return;
    // Choosing the selected item again brings it into view but sends no LBN_SELCHANGE.
    if (index == l.selected) {
        scroll_to(h, l, index);
        if (!l.owner_draw) redraw(h);
        return;
    }
    select(h, l, index);
    // select may have run drawing or frame handlers that destroyed the list, so it is checked
    // before l is read.
    if (list_of(h) == &l) notify(h, l, LBN_SELCHANGE);
}

LRESULT key_down(HWND h, List& l, UINT vk) {
    const int n = count(l);
    if (n == 0) return 0;
    const int v = visible(h, l), at = l.selected;
    int to = at;
    switch (vk) {
    // With nothing selected, both Up and Down go to the first item.
    case VK_UP: to = at < 0 ? 0 : at - 1; break;
    case VK_DOWN: to = at + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    // A page moves one row less than fits, so that one row stays in sight: with 6 rows, Page Down
    // from 2 goes to 7. The clamp below catches moves past either end.
    case VK_PRIOR: to = at - (v - 1); break;
    case VK_NEXT: to = at + (v - 1); break;
    default: return 0;
    }
    choose(h, l, std::clamp(to, 0, n - 1));
    return 0;
}

LRESULT mouse(HWND h, List& l, UINT message, LPARAM lParam) {
    // The coordinates are signed: with the mouse captured they can lie left of or above the list,
    // and 0xFFFF must read as -1.
    const LONG x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    const int i = item_at(h, l, x, y);
    if (l.combo) {
        const HWND combo = l.combo;
        switch (message) {
        case WM_LBUTTONDOWN:
            l.skip_release = false;
            if (i < 0) {
                RECT c;
                GetClientRect(h, &c);
                // A press outside closes the drop-down list without a pick; one on the blank space
                // inside it does nothing.
                if (x < 0 || x >= c.right || y < 0 || y >= c.bottom) combo_list_done(combo, -1);
                return 0;
            }
            [[fallthrough]];
        case WM_MOUSEMOVE:
            if (i >= 0 && i != l.selected) {
                // Set directly, without scrolling and without a notice: the highlight follows the
                // mouse and counts as a pick on release.
                l.selected = i;
                redraw(h);
            }
            return 0;
        case WM_LBUTTONUP:
            if (l.skip_release) {
                l.skip_release = false;
                // The release of the opening press is ignored off the items, but over an item it
                // picks, so one drag can open the list and choose.
                if (i < 0) return 0;
            }
            if (i >= 0) combo_list_done(combo, i);
            return 0;
        default: return 0;
        }
    }
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!l.focused) {
            SetFocus(h);
            // SetFocus sends messages to both windows, and a handler may have destroyed this list.
            if (list_of(h) != &l) return 0;
        }
        l.tracking = true;
        SetCapture(h);
        choose(h, l, i);
        return 0;
    case WM_MOUSEMOVE:
        if (l.tracking) {
            RECT c;
            GetClientRect(h, &c);
            // A drag outside the list is held to its nearest edge: in a client area 100 high, y
            // 130 counts as 99.
            choose(h, l, item_at(h, l, std::clamp<LONG>(x, 0, c.right - 1), std::clamp<LONG>(y, 0, c.bottom - 1)));
        }
        return 0;
    case WM_LBUTTONUP:
        if (l.tracking) {
            // Cleared first, so that the capture change that follows finds the drag already over.
            l.tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (i >= 0) {
            choose(h, l, i);
            if (list_of(h) == &l) notify(h, l, LBN_DBLCLK);
        }
        return 0;
    default: return 0;
    }
}

// Extended selection: a run from the anchor to the caret, set by presses,
// drags and navigation keys (Shift keeps the anchor), and by messages.

void select_range(List& l, int first, int last, bool on) {
    if (count(l) == 0) return;
    // Both ends are brought into the list, so callers may pass any numbers; with first above last
    // nothing changes.
    first = std::clamp(first, 0, count(l) - 1);
    last = std::clamp(last, 0, count(l) - 1);
    for (int i = first; i <= last; ++i)
        l.items[static_cast<size_t>(i)].picked = on;
}

// Only anchor to to (in) selected, to becoming the caret.
void select_run(HWND h, List& l, int to) {
    if (to < 0 || to >= count(l)) return;
    // The old selection is cleared before the run is set, and the anchor stays put: with anchor 5,
    // going to 2 picks 2 to 5.
    select_range(l, 0, count(l) - 1, false);
    select_range(l, std::min(l.anchor, to), std::max(l.anchor, to), true);
    l.caret = to;
    scroll_to(h, l, to);
    redraw(h);
    notify(h, l, LBN_SELCHANGE);
}

void extended_key(HWND h, List& l, UINT vk) {
    const int n = count(l);
    if (n == 0) return;
    const int v = visible(h, l), at = l.caret;
    int to = at;
    switch (vk) {
    case VK_UP:
    case VK_LEFT: to = at - 1; break;
    case VK_DOWN:
    case VK_RIGHT: to = at + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    case VK_PRIOR: to = at - (v - 1); break;
    case VK_NEXT: to = at + (v - 1); break;
    default: return;
    }
    to = std::clamp(to, 0, n - 1);
    // Without Shift the anchor moves along and the run is a single item. From 3, Shift+Down twice
    // keeps anchor 3 and picks 3 to 5.
    if (!(GetKeyState(VK_SHIFT) & 0x8000)) l.anchor = to;
    select_run(h, l, to);
}

void extended_mouse(HWND h, List& l, UINT message, LPARAM lParam) {
    const LONG x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
    RECT c;
    GetClientRect(h, &c);
    switch (message) {
    case WM_LBUTTONDOWN: {
        // Found before SetFocus, whose handlers may change the items; select_run checks the index
        // again.
        const int i = item_at(h, l, x, y);
        if (!l.focused) {
            SetFocus(h);
            if (list_of(h) != &l) return;
        }
        l.tracking = true;
        SetCapture(h);
        // The capture is already taken, so a drag begun on the blank space starts selecting once
        // it reaches an item.
        if (i < 0) return;
        if (!(GetKeyState(VK_SHIFT) & 0x8000)) l.anchor = i;
        select_run(h, l, i);
        return;
    }
    case WM_MOUSEMOVE:
        if (l.tracking)
            select_run(h, l, item_at(h, l, std::clamp<LONG>(x, 0, c.right - 1), std::clamp<LONG>(y, 0, c.bottom - 1)));
        return;
    case WM_LBUTTONUP:
        if (l.tracking) {
            l.tracking = false;
            if (GetCapture() == h) ReleaseCapture();
        }
        return;
    default: return;
    }
}

void vertical_scroll(HWND h, List& l, WPARAM code) {
    // The greatest top that still fills the rows: 10 items with 6 rows give 4. LB_SETTOPINDEX does
    // not keep to this and accepts any item.
    const int last = std::max(0, count(l) - visible(h, l));
    int top = l.top;
    switch (LOWORD(code)) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= visible(h, l); break;
    case SB_PAGEDOWN: top += visible(h, l); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = last; break;
    // Other scroll codes, dragging the thumb among them, are ignored.
    default: return;
    }
    top = std::clamp(top, 0, last);
    if (top == l.top) return;
    l.top = top;
    redraw(h);
}

// True with result (out) for what an extended list answers apart from a
// single-selection one, and for scrolling and redraw switches of any list.
bool extended_message(HWND h, List& l, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    const int n = count(l);
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    result = 0;
    switch (message) {
    case WM_VSCROLL: vertical_scroll(h, l, wParam); return true;
    case WM_SETREDRAW:
        // Set before redraw, which returns at once when drawing has been switched off and repaints
        // when it is on again.
        l.frozen = wParam == 0;
        redraw(h);
        return true;
    default: break;
    }
    // A single-selection list refuses the messages for several items, but answers LB_GETSEL and
    // LB_GETCARETINDEX from its one selection.
    if (!l.extended || l.combo) {
        switch (message) {
        case LB_SELITEMRANGEEX:
        case LB_GETSELCOUNT:
        case LB_SETSEL: result = LB_ERR; return true;
        case LB_GETSEL: result = index >= 0 && index < n ? (index == l.selected ? 1 : 0) : LB_ERR; return true;
        case LB_GETCARETINDEX: result = l.selected >= 0 ? l.selected : 0; return true;
        default: return false;
        }
    }
    switch (message) {
    case LB_SELITEMRANGEEX: {
        const auto last = static_cast<int>(lParam);
        // The order of the ends decides: 2 and 5 select items 2 to 5, while 5 and 2 deselect the
        // same items.
        if (index <= last) select_range(l, index, last, true);
        else select_range(l, last, index, false);
        redraw(h);
        return true;
    }
    case LB_GETSELCOUNT:
        result = std::count_if(l.items.begin(), l.items.end(), [](const Item& i) { return i.picked; });
        return true;
    case LB_GETSEL:
        result = index >= 0 && index < n ? (l.items[static_cast<size_t>(index)].picked ? 1 : 0) : LB_ERR;
        return true;
    case LB_SETSEL: {
        const auto at = static_cast<int>(static_cast<INT_PTR>(lParam));
        // An item number of -1 stands for all the items.
        if (at == -1) select_range(l, 0, n - 1, wParam != 0);
        else if (at >= 0 && at < n) l.items[static_cast<size_t>(at)].picked = wParam != 0;
        else result = LB_ERR;
        redraw(h);
        return true;
    }
    case LB_GETCARETINDEX: result = n ? l.caret : 0; return true;
    // An extended list has no one selection, so the caret's item is given instead.
    case LB_GETCURSEL: result = n ? l.caret : LB_ERR; return true;
    case LB_SETCURSEL: result = LB_ERR; return true;
    case LB_RESETCONTENT:
    case LB_DELETESTRING:
        // Back to the first item, so that neither index can point past the shortened list; false
        // then lets list_message do the removal.
        l.caret = l.anchor = 0;
        return false;
    case WM_KEYDOWN: extended_key(h, l, static_cast<UINT>(wParam)); return true;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: extended_mouse(h, l, message, lParam); return true;
    default: return false;
    }
}

LRESULT list_message(HWND h, List& l, UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT r = 0; extended_message(h, l, message, wParam, lParam, r)) return r;
    const int n = count(l);
    const auto index = static_cast<int>(static_cast<INT_PTR>(wParam));
    const bool valid = index >= 0 && index < n;
    switch (message) {
    case WM_PAINT: paint(h, l); return 0;
    // Claims the background as erased, since paint fills it.
    case WM_ERASEBKGND: return 1;
    case LB_ADDSTRING: return insert(h, l, -1, lParam);
    case LB_INSERTSTRING: {
        // -1 appends, and so does an index equal to the count.
        if (index < -1 || index > n) return LB_ERR;
        const bool sorted = l.sorted;
        l.sorted = false; // where asked, not in order
        const LRESULT r = insert(h, l, index, lParam);
        l.sorted = sorted;
        return r;
    }
    case LB_DELETESTRING:
        if (!valid) return LB_ERR;
        l.items.erase(l.items.begin() + index);
        // Deleting the selected item leaves no selection and sends no notice. Deleting an earlier
        // one moves the index down: 4 becomes 3 when item 2 goes.
        if (l.selected == index) l.selected = -1;
        else if (l.selected > index) --l.selected;
        l.top = std::clamp(l.top, 0, std::max(0, count(l) - 1));
        redraw(h);
        return count(l);
    case LB_RESETCONTENT:
        l.items.clear();
        l.selected = -1;
        l.top = 0;
        redraw(h);
        return 0;
    case LB_GETCOUNT: return n;
    case LB_GETCURSEL: return l.selected;
    case LB_SETCURSEL:
        // Any index outside the list clears the selection and gives LB_ERR, even the -1 that asks
        // for just that. No LBN_SELCHANGE follows, unlike choose.
        select(h, l, valid ? index : -1);
        return valid ? index : LB_ERR;
    case LB_GETTEXT: {
        if (!valid || !lParam) return LB_ERR;
        if (!l.strings) {
            const LPARAM value = l.items[static_cast<size_t>(index)].data;
            // Without strings the caller's buffer receives the data value itself and needs room
            // for an LPARAM, the size LB_GETTEXTLEN gives.
            std::memcpy(reinterpret_cast<void*>(lParam), &value, sizeof value);
            return sizeof value;
        }
        const std::string& s = l.items[static_cast<size_t>(index)].text;
        // Copies the terminator too but returns the length without it, so the buffer must hold one
        // byte more than LB_GETTEXTLEN says.
        std::memcpy(reinterpret_cast<char*>(lParam), s.c_str(), s.size() + 1);
        return static_cast<LRESULT>(s.size());
    }
    case LB_GETTEXTLEN:
        if (valid && !l.strings) return sizeof(LPARAM);
        return valid ? static_cast<LRESULT>(l.items[static_cast<size_t>(index)].text.size()) : LB_ERR;
    case LB_FINDSTRING: return find(l, wParam, reinterpret_cast<const char*>(lParam), false);
    case LB_FINDSTRINGEXACT: return find(l, wParam, reinterpret_cast<const char*>(lParam), true);
    case LB_GETITEMDATA: return valid ? l.items[static_cast<size_t>(index)].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid) return LB_ERR;
        l.items[static_cast<size_t>(index)].data = lParam;
        return LB_OKAY;
    case LB_GETTOPINDEX: return l.top;
    case LB_SETTOPINDEX:
        // Index 0 is accepted for an empty list, where it changes nothing visible.
        if (index < 0 || (n > 0 && index >= n) || (n == 0 && index > 0)) return LB_ERR;
        l.top = index;
        redraw(h);
        return LB_OKAY;
    case LB_GETITEMRECT: {
        // Index 0 works on an empty list too and gives the place the first item would take.
        if (!lParam || (index != 0 && !valid)) return LB_ERR;
        *reinterpret_cast<RECT*>(lParam) = item_rect(h, l, index);
        return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
        const LONG x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
        const int i = item_at(h, l, x, y);
        if (i >= 0) return MAKELRESULT(i, 0);
        // Off the items the nearest one is given with 1 in the high word: with 10 items, top 0 and
        // rows of 16, y 200 counts as row 12 and gives item 9.
        return MAKELRESULT(n ? std::clamp(l.top + static_cast<int>(std::max<LONG>(y, 0) / height_of(l)), 0, n - 1) : 0,
                           1);
    }
    case LB_SETITEMHEIGHT:
        if (LOWORD(lParam) == 0 || LOWORD(lParam) > 255) return LB_ERR;
        l.item_height = LOWORD(lParam);
        redraw(h);
        return LB_OKAY;
    case LB_GETITEMHEIGHT: return height_of(l);
    case WM_SETFONT:
        l.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) {
            redraw(h);
        } else if (!l.frozen) {
            // The rows that fit may have changed: the bar follows, the items
            // wait for the next painting.
            update_bar(h, l);
            if (list_of(h) == &l && l.bar) paint_bar(h, l);
        }
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(l.font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        l.focused = true;
        // old is not used for a change of focus, hence the -1.
        if (l.owner_draw) draw_change(h, l, -1, true);
        else redraw(h);
        if (list_of(h) != &l) return 0;
        notify(h, l, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        l.focused = false;
        if (l.owner_draw) draw_change(h, l, -1, true);
        else redraw(h);
        if (list_of(h) != &l) return 0;
        notify(h, l, LBN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: return key_down(h, l, static_cast<UINT>(wParam));
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK: return mouse(h, l, message, lParam);
    case WM_CAPTURECHANGED:
        l.tracking = false;
        // Losing the capture to another window closes the drop-down list without a pick.
        if (l.combo && reinterpret_cast<HWND>(lParam) != h) combo_list_done(l.combo, -1);
        return 0;
    case WM_CREATE: {
        if (!l.owner_draw) return 0;
        MEASUREITEMSTRUCT m{};
        m.CtlType = ODT_LISTBOX;
        m.CtlID = static_cast<UINT>(GetWindowLongPtrA(h, GWLP_ID));
        RECT c;
        GetClientRect(h, &c);
        m.itemWidth = static_cast<UINT>(c.right);
        // The font's height is the proposal, which stands if the parent leaves the structure as it
        // is.
        m.itemHeight = static_cast<UINT>(font_height(l.font));
        SendMessageA(owner_draw_target(h, l), WM_MEASUREITEM, m.CtlID, reinterpret_cast<LPARAM>(&m));
        // The handler destroyed the window, so its creation must fail.
        if (list_of(h) != &l) return -1;
        // Heights a byte cannot hold are refused as LB_SETITEMHEIGHT does.
        if (m.itemHeight > 0 && m.itemHeight <= 255) l.item_height = static_cast<LONG>(m.itemHeight);
        return 0;
    }
    case WM_NCCALCSIZE: {
        const LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        // With wParam set, lParam points to a larger structure whose first rectangle is the one to
        // shrink; otherwise it points to the rectangle itself.
        RECT* c = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
        // Held at the left edge, so that a list narrower than the bar does not get a negative
        // width.
        if (c && l.bar) c->right = std::max(c->left, c->right - GetSystemMetrics(SM_CXVSCROLL));
        return r;
    }
    case WM_NCPAINT: {
        const LRESULT r = DefWindowProcA(h, message, wParam, lParam);
        // Drawn after the default frame painting, which would otherwise go over it.
        if (l.bar) paint_bar(h, l);
        return r;
    }
    case WM_ENABLE:
    // A new size changes how many rows fit, and redraw lets the bar follow.
    case WM_SIZE: redraw(h); return 0;
    default: return DefWindowProcA(h, message, wParam, lParam);
    }
}

} // namespace

// Read at WM_NCCREATE, so it must be set before a drop-down list is created; while it is set, any
// list box created is taken for that combo box's.
HWND combo_list_parent = nullptr;

void listbox_serve_combo(HWND list, HWND combo, bool skipRelease) {
    if (List* l = list_of(list)) {
        l->combo = combo;
        l->skip_release = skipRelease;
    }
}

LRESULT CALLBACK listbox_procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* l = new (std::nothrow) List;
        if (!l || !cs) {
            delete l;
            return FALSE;
        }
        l->sorted = cs->style & LBS_SORT;
        l->notify = cs->style & LBS_NOTIFY;
        l->extended = cs->style & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL);
        l->owner_draw = cs->style & LBS_OWNERDRAWFIXED;
        l->combo = combo_list_parent;
        // Only an owner-drawn list without LBS_HASSTRINGS goes without text and keeps bare values.
        l->strings = !l->owner_draw || (cs->style & LBS_HASSTRINGS);
        // A bar that stays in view is there from the start, so the first WM_NCCALCSIZE already
        // leaves room for it; any other waits for update_bar.
        l->bar = (cs->style & WS_VSCROLL) && (cs->style & LBS_DISABLENOSCROLL);
        if (!hold_state(h, l)) return FALSE;
        return DefWindowProcA(h, message, wParam, lParam);
    }
    List* l = list_of(h);
    if (message == WM_NCDESTROY) {
        drop_state(h, l);
        return DefWindowProcA(h, message, wParam, lParam);
    }
    // Covers messages that reach the window while it has no List.
    if (!l) return DefWindowProcA(h, message, wParam, lParam);
    try {
        // Running out of memory, for example while find copies a prefix, becomes an error result
        // here instead of an exception leaving the window procedure.
        return list_message(h, *l, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        return LB_ERRSPACE;
    }
}

} // namespace sorrelin_user
