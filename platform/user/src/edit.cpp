// The single-line edit control. Its state (text, selection as anchor and
// caret, scroll offset, font) hangs on its window bytes; it repaints at
// once after each change and tells its parent afterwards, so that a parent
// that destroys it on a notification finds it consistent.
#include "controls_detail.h"
#include "input_detail.h"
#include "sorrelin/gdi.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <string>

namespace sorrelin_user {

namespace {

// Pixels kept free at the left and right of the text; the paint clips to them as well.
constexpr LONG kMargin = 1;

// anchor and caret are positions between characters, from 0 to text.size(), in either order. The
// selection runs from the smaller up to but not including the larger, and is empty when they are
// equal. Code that shortens text must set both again. scroll is in pixels and matters only while
// the text is wider than the line.
struct Edit {
    std::string text;
    size_t anchor = 0, caret = 0;
    size_t limit = 30000;
    HFONT font = nullptr;
    DWORD align = ES_LEFT;
    bool autoscroll = false, nohidesel = false, readonly = false;
    bool focused = false, modified = false, dragging = false;
    LONG scroll = 0;
};

Edit* edit_of(HWND h) {
    return reinterpret_cast<Edit*>(GetWindowLongPtrA(h, 0));
}

// A DC that measures in the edit's font.
class Measure {
  public:
    // Without a DC each measurement is 0, so layouts still work but collapse to the margin.
    explicit Measure(const Edit& e) : dc_(CreateCompatibleDC(nullptr)) {
        if (dc_) select_font(dc_, e.font);
    }
    ~Measure() {
        if (dc_) {
            // The edit's font is taken out before the DC goes, so that it is not left selected in
            // a deleted DC.
            SelectObject(dc_, GetStockObject(SYSTEM_FONT));
            DeleteDC(dc_);
        }
    }
    Measure(const Measure&) = delete;
    Measure& operator=(const Measure&) = delete;
    // The width of the first n characters; an n past the end counts as the whole text.
    LONG width(const std::string& s, size_t n) const {
        SIZE size{0, 0};
        if (dc_) GetTextExtentPoint32A(dc_, s.data(), static_cast<int>(std::min(n, s.size())), &size);
        return size.cx;
    }
    LONG height() const {
        TEXTMETRICA tm{};
        if (dc_) GetTextMetricsA(dc_, &tm);
        return tm.tmHeight;
    }

  private:
    HDC dc_;
};

struct Layout {
    LONG origin = kMargin, top = 0, line = 0, format_width = 0, client_height = 0;
};

// Painting, hit testing and caret placement share this one layout, so a click lands on what was
// drawn.
Layout layout(HWND h, const Edit& e, const Measure& m) {
    RECT c;
    GetClientRect(h, &c);
    Layout l;
    l.line = m.height();
    l.client_height = c.bottom;
    l.format_width = std::max<LONG>(0, c.right - 2 * kMargin);
    // One pixel is left above the line if it fits: a line of 16 starts at 1 in a client height of
    // 17, and at 0 in 16.
    l.top = c.bottom >= l.line + 1 ? 1 : 0;
    const LONG w = m.width(e.text, e.text.size());
    if (w <= l.format_width) {
        const LONG room = l.format_width - w;
        // Alignment counts only while the text fits. With 100 pixels for 40 of text, centred text
        // starts at 1 + 30 and right-aligned text at 1 + 60. Longer text ignores it: scrolled by
        // 25, it starts at -24.
        l.origin = kMargin + (e.align == ES_CENTER ? room / 2 : e.align == ES_RIGHT ? room : 0);
    } else {
        l.origin = kMargin - e.scroll;
    }
    return l;
}

// Scrolls so that the caret shows, then puts the caret there.
void place_caret(HWND h, Edit& e) {
    const Measure m(e);
    RECT c;
    GetClientRect(h, &c);
    const LONG fw = std::max<LONG>(0, c.right - 2 * kMargin);
    const LONG total = m.width(e.text, e.text.size());
    if (total <= fw) {
        e.scroll = 0;
    } else {
        const LONG at = m.width(e.text, e.caret);
        // Moves no further than needed. With 100 pixels in view of 180 and the caret at 150, a
        // scroll of 0 becomes 50; a caret left of the view becomes its left edge.
        if (at - e.scroll < 0) e.scroll = at;
        if (at - e.scroll > fw) e.scroll = at - fw;
        // After a deletion the old scroll may be too large; the clamp pulls the text back so that
        // its end meets the right edge.
        e.scroll = std::clamp<LONG>(e.scroll, 0, total - fw);
    }
    // The caret is shared with other windows of the thread, so it is moved only while this edit
    // has the focus.
    if (e.focused) {
        const Layout l = layout(h, e, m);
        SetCaretPos(l.origin + m.width(e.text, e.caret), l.top);
    }
}

// Painted in the queue's order, so that a parent that paints over its
// children paints first.
void redraw(HWND h) {
    // No erasing is asked for, since paint fills the whole client area itself.
    InvalidateRect(h, nullptr, FALSE);
}

// The position nearest x (client).
size_t hit(HWND h, const Edit& e, LONG x) {
    const Measure m(e);
    const Layout l = layout(h, e, m);
    size_t best = 0;
    LONG best_d = -1;
    // Runs one past the last character, as the end of the text is a position too. The strict
    // comparison gives ties to the left: with positions at 1 and 9, x = 5 picks the first.
    for (size_t i = 0; i <= e.text.size(); ++i) {
        const LONG d = std::abs(l.origin + m.width(e.text, i) - x);
        if (best_d < 0 || d < best_d) best = i, best_d = d;
    }
    return best;
}

// The character under x (client), or the last one.
size_t under(HWND h, const Edit& e, LONG x) {
    const Measure m(e);
    const Layout l = layout(h, e, m);
    // Gives a character's index, where hit gives a position between two. An x left of the text
    // gives 0. Empty text gives 0 too, which is no valid index, so callers must test for it first.
    for (size_t i = 0; i < e.text.size(); ++i)
        if (x < l.origin + m.width(e.text, i + 1)) return i;
    return e.text.empty() ? 0 : e.text.size() - 1;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// Skips blanks, then the word before them: in "ab cd", 5 goes to 3, and 3 goes to 0.
size_t word_left(const std::string& s, size_t i) {
    while (i > 0 && blank(s[i - 1]))
        --i;
    while (i > 0 && !blank(s[i - 1]))
        --i;
    return i;
}

// Skips the rest of the word, then the blanks after it, to land on the next word's start: in "ab
// cd", 0 goes to 3.
size_t word_right(const std::string& s, size_t i) {
    while (i < s.size() && !blank(s[i]))
        ++i;
    while (i < s.size() && blank(s[i]))
        ++i;
    return i;
}

// Replaces the selection by what (in); false (nothing changed, EN_MAXTEXT
// to come) when it does not fit the limit or, without ES_AUTOHSCROLL, the
// line.
bool replace(HWND h, Edit& e, const std::string& what, bool typed) {
    const size_t from = std::min(e.anchor, e.caret), to = std::max(e.anchor, e.caret);
    const size_t kept = e.text.size() - (to - from);
    // The text may already be longer than the limit, as WM_SETTEXT and creation do not apply it;
    // the test keeps the subtraction from wrapping. With a limit of 10, 8 characters and 3 of them
    // selected, 5 are kept and 5 may come in.
    const size_t room = e.limit > kept ? e.limit - kept : 0;
    // Typed text goes in whole or not at all. Other text is cut to the room, is not held to the
    // line's width, and the call returns true.
    if (typed && what.size() > room) return false;
    // Built aside and swapped in at the end: if memory runs out here, text, selection and modified
    // flag are still the old ones.
    std::string next = e.text.substr(0, from) + what.substr(0, room) + e.text.substr(to);
    if (typed && !e.autoscroll) {
        const Measure m(e);
        RECT c;
        GetClientRect(h, &c);
        if (m.width(next, next.size()) > c.right - 2 * kMargin) return false;
    }
    // What really went in, after any cut, so that the caret ends behind it.
    const size_t added = next.size() - kept;
    e.text.swap(next);
    e.anchor = e.caret = from + added;
    e.modified = true;
    return true;
}

// After a change of the text: the caret, the picture, then the parent.
void changed(HWND h, Edit& e) {
    place_caret(h, e);
    redraw(h);
    notify_parent(h, EN_UPDATE);
    // The parent may destroy the edit on EN_UPDATE, and e with it. The same holds after EN_CHANGE,
    // so callers must return without touching e again.
    if (IsWindow(h)) notify_parent(h, EN_CHANGE);
}

// For changes of caret or selection alone: the parent is told nothing.
void moved(HWND h, Edit& e) {
    place_caret(h, e);
    redraw(h);
}

void paint(HWND h, Edit& e) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    const bool disabled = style & WS_DISABLED;
    // A read-only or disabled edit asks for its colours as a static control does.
    HBRUSH brush = control_brush(h, (e.readonly || disabled) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, dc);
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, brush);
    if (Edit* again = edit_of(h); again == &e) { // the parent may not destroy it while painting
        HGDIOBJ old = select_font(dc, e.font);
        SetBkMode(dc, TRANSPARENT);
        // Set after the brush was asked for, so that grey wins over a text colour chosen along
        // with it.
        if (disabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        const Measure m(e);
        const Layout l = layout(h, e, m);
        const RECT format{kMargin, 0, c.right - kMargin, c.bottom};
        const int n = static_cast<int>(e.text.size());
        // The whole text is drawn from its scrolled origin, and the clip cuts it at the margins.
        ExtTextOutA(dc, l.origin, l.top, ETO_CLIPPED, &format, e.text.data(), static_cast<UINT>(n), nullptr);
        const size_t from = std::min(e.anchor, e.caret), to = std::max(e.anchor, e.caret);
        if (from != to && (e.focused || e.nohidesel) && !disabled) {
            RECT sel{l.origin + m.width(e.text, from), l.top, l.origin + m.width(e.text, to), l.top + l.line};
            IntersectRect(&sel, &sel, &format);
            FillRect(dc, &sel, GetSysColorBrush(COLOR_HIGHLIGHT));
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            // The same text from the same origin again, clipped to the selection, so that the
            // highlighted glyphs fall exactly on those of the first pass.
            ExtTextOutA(dc, l.origin, l.top, ETO_CLIPPED, &sel, e.text.data(), static_cast<UINT>(n), nullptr);
        }
        SelectObject(dc, old);
    }
    // Reached even when the state was found gone, so that each successful BeginPaint has its
    // EndPaint.
    EndPaint(h, &ps);
}

LRESULT key_down(HWND h, Edit& e, UINT vk) {
    const bool shift = GetKeyState(VK_SHIFT) & 0x8000, control = GetKeyState(VK_CONTROL) & 0x8000;
    const size_t from = std::min(e.anchor, e.caret), to = std::max(e.anchor, e.caret);
    size_t at = e.caret;
    switch (vk) {
    case VK_LEFT:
        // A plain arrow with a selection only collapses it to that side: with 2 to 5 selected,
        // Left goes to 2 and Right to 5. Shift or Control moves on from the caret instead.
        if (!shift && !control && from != to) at = from;
        else at = control ? word_left(e.text, e.caret) : (e.caret ? e.caret - 1 : 0);
        break;
    case VK_RIGHT:
        if (!shift && !control && from != to) at = to;
        else at = control ? word_right(e.text, e.caret) : std::min(e.caret + 1, e.text.size());
        break;
    case VK_HOME: at = 0; break;
    case VK_END: at = e.text.size(); break;
    case VK_DELETE:
        if (e.readonly) return 0;
        if (from == to) {
            if (from >= e.text.size()) return 0;
            // With nothing selected, the next character is selected first, so that replace has one
            // way to delete.
            e.anchor = from;
            e.caret = from + 1;
        }
        replace(h, e, "", false);
        changed(h, e);
        return 0;
    default: return 0;
    }
    e.caret = at;
    // With Shift the anchor stays where it was, which extends or shrinks the selection.
    if (!shift) e.anchor = at;
    moved(h, e);
    return 0;
}

LRESULT character(HWND h, Edit& e, unsigned c) {
    if (e.readonly) return 0;
    if (c == '\b') {
        const size_t from = std::min(e.anchor, e.caret), to = std::max(e.anchor, e.caret);
        if (from == to) {
            if (from == 0) return 0;
            // Backspace selects the character before the caret and deletes it like a selection; at
            // the start of the text there is none.
            e.anchor = from - 1;
            e.caret = from;
        }
        replace(h, e, "", false);
        changed(h, e);
        return 0;
    }
    // Enter, Tab, Escape and the other control characters: taken silently.
    if (c < 0x20 || c == 0x7F) return 0;
    // A refused character leaves text and selection alone, and the parent hears EN_MAXTEXT in
    // place of the change notifications.
    if (!replace(h, e, std::string(1, static_cast<char>(c)), true)) {
        notify_parent(h, EN_MAXTEXT);
        return 0;
    }
    changed(h, e);
    return 0;
}

LRESULT edit_message(HWND h, Edit& e, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(h, e); return 0;
    // Claims the background as erased; paint fills it together with the text, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETTEXT: {
        const char* t = reinterpret_cast<const char*>(lParam);
        e.text = t ? t : "";
        // Reset along with the text, since the old positions may lie past its new end. All of the
        // state is set before changed runs the parent's code.
        e.anchor = e.caret = 0;
        e.scroll = 0;
        e.modified = false;
        changed(h, e);
        return TRUE;
    }
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        // wParam counts the terminating zero: a buffer of 5 takes 4 characters.
        const size_t n = std::min(e.text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(buffer, e.text.data(), n);
        buffer[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(e.text.size());
    case WM_SETFONT:
        e.font = reinterpret_cast<HFONT>(wParam);
        // Run with or without the focus, as the new font's widths can change the scroll.
        place_caret(h, e);
        if (e.focused) {
            // A caret keeps the height it was made with, so a new font needs a new caret, which
            // starts hidden and has to be placed and shown again.
            CreateCaret(h, nullptr, 1, Measure(e).height());
            place_caret(h, e);
            ShowCaret(h);
        }
        if (LOWORD(lParam)) redraw(h);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(e.font);
    // Tells the dialog manager to leave characters and arrow keys to the edit; Tab is not claimed
    // and still moves between controls.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        // Set before place_caret, which moves the caret only for a focused edit.
        e.focused = true;
        CreateCaret(h, nullptr, 1, Measure(e).height());
        place_caret(h, e);
        ShowCaret(h);
        redraw(h);
        notify_parent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        e.focused = false;
        e.dragging = false;
        DestroyCaret();
        redraw(h);
        notify_parent(h, EN_KILLFOCUS);
        return 0;
    case WM_CHAR: return character(h, e, static_cast<unsigned>(wParam & 0xFF));
    case WM_KEYDOWN: return key_down(h, e, static_cast<UINT>(wParam));
    case WM_LBUTTONDOWN: {
        if (!e.focused) {
            SetFocus(h);
            // SetFocus sends messages, and their handlers may destroy the edit; e must not be used
            // unless it is still the window's state.
            if (edit_of(h) != &e) return 0;
        }
        // Mouse coordinates are signed 16-bit values; without the cast, -1 would read as 65535.
        const size_t at = hit(h, e, static_cast<short>(LOWORD(lParam)));
        e.caret = at;
        if (!(wParam & MK_SHIFT)) e.anchor = at;
        e.dragging = true;
        moved(h, e);
        return 0;
    }
    case WM_MOUSEMOVE:
        // The button is tested as well, because its release may have gone to another window and
        // left dragging set.
        if (e.dragging && (wParam & MK_LBUTTON)) {
            e.caret = hit(h, e, static_cast<short>(LOWORD(lParam)));
            moved(h, e);
        }
        return 0;
    case WM_LBUTTONUP: e.dragging = false; return 0;
    case WM_LBUTTONDBLCLK: {
        e.dragging = false;
        if (e.text.empty()) return 0;
        const size_t c = under(h, e, static_cast<short>(LOWORD(lParam)));
        const bool b = blank(e.text[c]);
        size_t from = c, to = c + 1;
        // Grows both ways over characters of the same kind, so a double click on blanks selects
        // the run of blanks: in "ab  cd", index 2 selects 2 to 4.
        while (from > 0 && blank(e.text[from - 1]) == b)
            --from;
        while (to < e.text.size() && blank(e.text[to]) == b)
            ++to;
        e.anchor = from;
        e.caret = to;
        moved(h, e);
        return 0;
    }
    case EM_GETSEL: {
        const DWORD from = static_cast<DWORD>(std::min(e.anchor, e.caret));
        const DWORD to = static_cast<DWORD>(std::max(e.anchor, e.caret));
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = from;
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = to;
        // The packed answer has 16 bits for each end and stops at 0xFFFF; the pointers receive the
        // full positions.
        return MAKELRESULT(std::min<DWORD>(from, 0xFFFF), std::min<DWORD>(to, 0xFFFF));
    }
    case EM_SETSEL: {
        const auto start = static_cast<INT_PTR>(wParam), end = static_cast<INT_PTR>(lParam);
        const size_t n = e.text.size();
        // A start of -1 drops the selection and leaves the caret. Otherwise a negative value means
        // the end of the text, so 0 and -1 select all. The ends are not sorted: a start of 5 and
        // an end of 2 put the caret at 2.
        if (start == -1) {
            e.anchor = e.caret;
        } else {
            e.anchor = start < 0 ? n : std::min(static_cast<size_t>(start), n);
            e.caret = end < 0 ? n : std::min(static_cast<size_t>(end), n);
        }
        moved(h, e);
        return 0;
    }
    case EM_REPLACESEL: {
        if (e.readonly) return 0;
        const char* t = reinterpret_cast<const char*>(lParam);
        // Null text counts as empty and simply deletes the selection.
        replace(h, e, t ? t : "", false);
        changed(h, e);
        return 0;
    }
    case WM_CLEAR:
        if (e.readonly || e.anchor == e.caret) return 0;
        replace(h, e, "", false);
        changed(h, e);
        return 0;
    case EM_SCROLLCARET: moved(h, e); return TRUE;
    // Zero asks for the largest limit. Text already longer is not cut; the limit counts from the
    // next insertion.
    case EM_LIMITTEXT: e.limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(e.limit);
    case EM_GETMODIFY: return e.modified;
    case EM_SETMODIFY: e.modified = wParam != 0; return 0;
    case EM_SETREADONLY: {
        e.readonly = wParam != 0;
        const LONG style = GetWindowLongA(h, GWL_STYLE);
        // The style bit follows the field, so that code reading the window's style sees the same
        // state.
        SetWindowLongA(h, GWL_STYLE, e.readonly ? style | ES_READONLY : style & ~ES_READONLY);
        redraw(h);
        return TRUE;
    }
    case WM_ENABLE: redraw(h); return 0;
    // A new width can change how far the text must scroll.
    case WM_SIZE: place_caret(h, e); InvalidateRect(h, nullptr, FALSE); return 0;
    default: return DefWindowProcA(h, message, wParam, lParam);
    }
}

} // namespace

LRESULT CALLBACK edit_procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    // The state is made here, before the messages that need it; until hold_state has run, other
    // messages find no Edit and get the default handling.
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* e = new (std::nothrow) Edit;
        if (!e || !cs) {
            delete e;
            return FALSE;
        }
        try {
            // A name that is an integer resource is no pointer to text, so it leaves the edit
            // empty.
            if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) e->text = cs->lpszName;
        } catch (const std::bad_alloc&) {
            delete e;
            return FALSE;
        }
        const DWORD style = static_cast<DWORD>(cs->style);
        e->align = style & (ES_CENTER | ES_RIGHT);
        // With both alignment bits set, right wins; layout compares align with single values and
        // would otherwise treat the text as left-aligned.
        if (e->align == (ES_CENTER | ES_RIGHT)) e->align = ES_RIGHT;
        e->autoscroll = style & ES_AUTOHSCROLL;
        e->nohidesel = style & ES_NOHIDESEL;
        e->readonly = style & ES_READONLY;
        return hold_state(h, e);
    }
    Edit* e = edit_of(h);
    // The state ends with the window: e is gone after drop_state, so only the default procedure
    // follows.
    if (message == WM_NCDESTROY) {
        drop_state(h, e);
        return DefWindowProcA(h, message, wParam, lParam);
    }
    if (!e) return DefWindowProcA(h, message, wParam, lParam);
    // An exception must not leave a window procedure through the system's code that called it, so
    // running out of memory ends here.
    try {
        return edit_message(h, *e, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        return 0; // the text as it was
    }
}

} // namespace sorrelin_user
