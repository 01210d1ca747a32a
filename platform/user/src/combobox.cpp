// The combo box: a selection field (an "edit" child for CBS_DROPDOWN, the
// selected item's text for CBS_DROPDOWNLIST), a drop-down button and a
// pop-up list box below it, hidden until dropped. The list holds the
// capture while it is down, so a click anywhere else closes it. The field's
// text follows a changed selection only after CBN_SELCHANGE, so that the
// parent can still read the text it had.
#include "controls_detail.h"
#include "sorrelin/gdi.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <new>
#include <string>

namespace sorrelin_user {

namespace {

// The id given to the edit child. WM_COMMAND recognises the edit by its window handle, not by this
// number.
constexpr int kEditId = 1001;
// Counted above and below the field as well as to its left: a field 16 high makes a box of 16 + 2
// * 3 = 22.
constexpr LONG kFrame = 3; // the sunken edge and the gap inside it

// The state of one combo box, made at WM_NCCREATE and given up at WM_NCDESTROY. A message sent to
// the parent, the edit or the list may end in the box's destruction, so code that goes on using a
// Combo after such a call first checks that combo_of(h) still gives the same pointer.
struct Combo {
    HWND edit = nullptr, list = nullptr;
    DWORD kind = CBS_DROPDOWN;
    HFONT font = nullptr;
    LONG field = 0;       // the selection field's height
    // Set once CB_SETITEMHEIGHT has fixed the field's height; a later WM_SETFONT then leaves that
    // height alone.
    bool field_set = false;
    // Starts as the height asked for at creation and is replaced when the window is sized taller
    // than its box. The window itself is kept at box_height, so this is the one record of how far
    // the list may drop.
    LONG total = 0;       // the box's height with its list's
    bool dropped = false, focused = false, sizing = false;
    bool owner_draw = false;
    // A count rather than a flag, so that nested settings each undo only their own. While it is
    // above 0, the edit's EN_UPDATE and EN_CHANGE are not passed on to the parent.
    int setting = 0;      // the combo box is setting its edit's text
    // Goes up even while setting is above 0; select_by_user compares it before and after a
    // notification to learn whether the parent wrote a text of its own.
    unsigned changes = 0; // of the edit's text, however made
};

// Null when the window holds no state or no longer exists, which is why comparing the result with
// a known Combo serves as the test that the box outlived a call.
Combo* combo_of(HWND h) {
    return reinterpret_cast<Combo*>(GetWindowLongPtrA(h, 0));
}

// Measures in a memory DC, so it needs no window and can run before the box is laid out. 16 is the
// answer when no DC is to be had or the metrics come back without a height; tm is zeroed so that a
// failed call is noticed.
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

LONG box_height(const Combo& c) {
    return c.field + 2 * kFrame;
}

// At the right end, 2 pixels inside the client edge. With a client area of 100 by 22 and a scroll
// bar width of 16 it is 82, 2, 98, 20. The lower bound of 2 on the sides keeps a very small window
// from giving an inverted rectangle.
RECT button_rect(HWND h) {
    RECT r;
    GetClientRect(h, &r);
    const LONG w = GetSystemMetrics(SM_CXVSCROLL);
    return RECT{std::max<LONG>(2, r.right - 2 - w), 2, std::max<LONG>(2, r.right - 2), std::max<LONG>(2, r.bottom - 2)};
}

// Ends one pixel short of the button. In a client area 100 wide with a 16-pixel button and a field
// 16 high, it is 3, 3, 81, 19. The height comes from c.field, not from the window's present size.
RECT field_rect(HWND h, const Combo& c) {
    const RECT b = button_rect(h);
    return RECT{kFrame, kFrame, std::max<LONG>(kFrame, b.left - 1), kFrame + c.field};
}

bool is_list(const Combo& c) {
    return c.kind == CBS_DROPDOWNLIST;
}

void redraw(HWND h) {
    // No erasing is asked for: paint fills the whole client area itself and WM_ERASEBKGND does
    // nothing, which avoids flicker.
    InvalidateRect(h, nullptr, FALSE);
}

// The window to the field's height, the edit inside it.
void layout(HWND h, Combo& c) {
    RECT w;
    GetWindowRect(h, &w);
    if (w.bottom - w.top != box_height(c)) {
        // SetWindowPos sends WM_SIZE back to this window before it returns. The flag makes that
        // handler do nothing; otherwise it would call layout again from inside layout.
        c.sizing = true;
        SetWindowPos(h, nullptr, 0, 0, w.right - w.left, box_height(c), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The messages sent while sizing may have destroyed the box; c is then gone and not even
        // the flag may be reset.
        if (combo_of(h) != &c) return;
        c.sizing = false;
    }
    if (c.edit) {
        const RECT f = field_rect(h, c);
        SetWindowPos(c.edit, nullptr, f.left, f.top, f.right - f.left, f.bottom - f.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    redraw(h);
}

// The length the list reports leaves out the terminating null that LB_GETTEXT writes, so the
// buffer is one longer and is cut back afterwards. An index the list refuses gives an empty
// string.
std::string item_text(const Combo& c, int index) {
    const LRESULT n = SendMessageA(c.list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (n < 0) return {};
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(c.list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
}

// LB_ERR, which is -1, when nothing is selected; callers test for a negative value.
int selection(const Combo& c) {
    return static_cast<int>(SendMessageA(c.list, LB_GETCURSEL, 0, 0));
}

// The field shows the selection: the edit's text, all selected.
void show_selection(HWND h, Combo& c) {
    // Without an edit, paint reads the selected text from the list each time, so a repaint is all
    // that is needed.
    if (!c.edit) {
        redraw(h);
        return;
    }
    const int i = selection(c);
    const std::string s = i >= 0 ? item_text(c, i) : std::string();
    ++c.setting;
    SetWindowTextA(c.edit, s.c_str());
    // When the box is gone the count went with it, so setting is lowered only after this check.
    if (combo_of(h) != &c) return;
    --c.setting;
    SendMessageA(c.edit, EM_SETSEL, 0, -1);
}

void close_up(HWND h, Combo& c) {
    if (!c.dropped) return;
    // Cleared before anything else: releasing the capture and hiding the list send messages, and
    // one that leads back here must find the list already closed, or the parent would get
    // CBN_CLOSEUP twice. That notification comes last, as the parent may destroy the box on it;
    // callers check combo_of before using c again.
    c.dropped = false;
    if (GetCapture() == c.list) ReleaseCapture();
    ShowWindow(c.list, SW_HIDE);
    redraw(h);
    notify_parent(h, CBN_CLOSEUP);
}

void drop_down(HWND h, Combo& c, bool byMouse) {
    if (c.dropped || !c.list) return;
    // Sent before the list is searched, measured or shown, so a parent may fill the list in answer
    // to it and have the new items counted.
    notify_parent(h, CBN_DROPDOWN);
    if (combo_of(h) != &c) return;
    // The user may have typed since the last selection, so the list is brought into line with the
    // edit's text. When no item equals it the search gives -1, and LB_SETCURSEL with -1 clears the
    // selection.
    if (c.edit) {
        char text[512];
        GetWindowTextA(c.edit, text, sizeof text);
        const LRESULT i = SendMessageA(c.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
        SendMessageA(c.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
    }
    RECT w;
    GetWindowRect(h, &w);
    listbox_serve_combo(c.list, h, byMouse);
    c.dropped = true;
    // What total leaves below the box, but at least one item and 2 pixels for the list's border.
    // With a total of 120 and a box of 22 the list is 98 high; with a total of 22 and items of 16
    // it is 18 instead of 0.
    const LONG drop = std::max<LONG>(c.total - box_height(c), SendMessageA(c.list, LB_GETITEMHEIGHT, 0, 0) + 2);
    SetWindowPos(c.list, HWND_TOP, w.left, w.bottom, w.right - w.left, drop, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetCapture(c.list);
    redraw(h);
}

void toggle(HWND h, Combo& c, bool byMouse) {
    if (c.dropped) close_up(h, c);
    else drop_down(h, c, byMouse);
}

// The selection moved to index (in) by the user: the parent hears of it,
// then the field follows.
void select_by_user(HWND h, Combo& c, int index) {
    // LB_SETCURSEL makes the list send no notification of its own, so CBN_SELCHANGE has to be sent
    // here.
    SendMessageA(c.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    const unsigned changes = c.changes;
    notify_parent(h, CBN_SELCHANGE);
    // A text the parent set on the notification stays.
    if (combo_of(h) == &c && c.changes == changes) show_selection(h, c);
}

// The item the field stands for, or -1. The current selection is tried first because equal items
// may occur: in A, B, B with the last one selected, a search from the top would answer 1, and the
// Down key would then move to 2 again and again, never past it.
int text_match(const Combo& c) {
    if (!c.edit) return selection(c);
    char text[512];
    GetWindowTextA(c.edit, text, sizeof text);
    const int at = selection(c);
    if (at >= 0 && item_text(c, at) == text) return at;
    return static_cast<int>(SendMessageA(c.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text)));
}

// A key for the combo box rather than its field: true when it took it.
bool combo_key(HWND h, Combo& c, UINT message, WPARAM vk) {
    // A key pressed with Alt held arrives as WM_SYSKEYDOWN, so the message itself tells Alt+Down
    // from Down.
    const bool alt = message == WM_SYSKEYDOWN;
    if (vk == VK_F4 || (alt && (vk == VK_DOWN || vk == VK_UP))) {
        toggle(h, c, false);
        return true;
    }
    if (alt) return false;
    if (vk == VK_UP || vk == VK_DOWN) {
        const int n = static_cast<int>(SendMessageA(c.list, LB_GETCOUNT, 0, 0));
        // The key counts as taken even with an empty list, so the edit does not move its caret on
        // it.
        if (n <= 0) return true;
        const int at = text_match(c);
        // When the text matches no item, either arrow goes to item 0. At the ends the clamp holds
        // the position: with 3 items, Down at 2 gives 3, cut to 2, which equals at, so nothing is
        // selected and the parent hears nothing.
        const int to = std::clamp(at < 0 ? 0 : at + (vk == VK_DOWN ? 1 : -1), 0, n - 1);
        if (to != at) select_by_user(h, c, to);
        return true;
    }
    // Only while the list is down; otherwise the keys are left to the caller.
    if ((vk == VK_RETURN || vk == VK_ESCAPE) && c.dropped) {
        close_up(h, c);
        return true;
    }
    return false;
}

void gain_focus(HWND h, Combo& c) {
    // Focus may come back from the edit or the list without having left the combo box as a whole;
    // the parent hears CBN_SETFOCUS just once for each stay.
    if (c.focused) return;
    c.focused = true;
    redraw(h);
    notify_parent(h, CBN_SETFOCUS);
}

// Focus passing between the box, its edit and its list does not count as leaving. On a real loss
// the list is closed first, so the parent gets CBN_CLOSEUP before CBN_KILLFOCUS.
void lose_focus(HWND h, Combo& c, HWND to) {
    if (!c.focused || to == h || to == c.edit || to == c.list) return;
    c.focused = false;
    close_up(h, c);
    if (combo_of(h) != &c) return;
    redraw(h);
    notify_parent(h, CBN_KILLFOCUS);
}

// The edit part: the combo box's keys and focus first.
LRESULT CALLBACK combo_edit_procedure(HWND e, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = GetParent(e);
    Combo* c = combo_of(h);
    if (!c || c->edit != e) return edit_procedure(e, message, wParam, lParam);
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (combo_key(h, *c, message, wParam)) return 0;
        break;
    // While the list is down a dialog box must hand over Enter and Escape, which close it, instead
    // of pressing its default or Cancel button.
    case WM_GETDLGCODE: return edit_procedure(e, message, wParam, lParam) | (c->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_SETFOCUS: {
        const LRESULT r = edit_procedure(e, message, wParam, lParam);
        // The edit handles the message first and may notify the parent while doing so, hence the
        // check that the same state is still there.
        if (combo_of(h) == c) gain_focus(h, *c);
        return r;
    }
    case WM_KILLFOCUS: {
        const LRESULT r = edit_procedure(e, message, wParam, lParam);
        if (combo_of(h) == c) lose_focus(h, *c, reinterpret_cast<HWND>(wParam));
        return r;
    }
    default: break;
    }
    return edit_procedure(e, message, wParam, lParam);
}

// The owner draws the selection field.
void draw_field(HWND h, Combo& c, HDC dc, bool disabled) {
    DRAWITEMSTRUCT d{};
    d.CtlType = ODT_COMBOBOX;
    d.CtlID = static_cast<UINT>(GetWindowLongPtrA(h, GWLP_ID));
    const int i = selection(c);
    // With no selection, -1 becomes the largest UINT; the owner gets that as the item and an
    // itemData of 0.
    d.itemID = static_cast<UINT>(i);
    d.itemAction = ODA_DRAWENTIRE;
    d.itemState = ODS_COMBOBOXEDIT;
    // The field shows the focus only while the list is up; a dropped list shows the selection
    // itself.
    if (c.focused && !c.dropped && !disabled) d.itemState |= ODS_SELECTED | ODS_FOCUS;
    if (disabled) d.itemState |= ODS_DISABLED;
    d.hwndItem = h;
    d.hDC = dc;
    d.rcItem = field_rect(h, c);
    if (i >= 0) d.itemData = static_cast<ULONG_PTR>(SendMessageA(c.list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    const HWND parent = GetParent(h);
    if (!parent) return;
    // The owner draws in the box's font, as it does the list's items.
    HGDIOBJ old = select_font(dc, c.font);
    SendMessageA(parent, WM_DRAWITEM, d.CtlID, reinterpret_cast<LPARAM>(&d));
    SelectObject(dc, old);
}

// The list's owner-drawing requests, passed to the parent as the combo
// box's own.
LRESULT forward_owner_draw(HWND h, Combo& c, UINT message, LPARAM lParam) {
    const HWND parent = GetParent(h);
    if (!parent || !lParam) return FALSE;
    const auto id = static_cast<UINT>(GetWindowLongPtrA(h, GWLP_ID));
    if (message == WM_MEASUREITEM) {
        // A copy, so that the list's own structure keeps its type and id; only the height is
        // carried back.
        MEASUREITEMSTRUCT m = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        m.CtlType = ODT_COMBOBOX;
        m.CtlID = id;
        // The height that stands if the parent leaves the field alone: a font 16 high gives items
        // of 18.
        m.itemHeight = static_cast<UINT>(font_height(c.font) + 2);
        const LRESULT r = SendMessageA(parent, WM_MEASUREITEM, id, reinterpret_cast<LPARAM>(&m));
        reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = m.itemHeight;
        return r;
    }
    DRAWITEMSTRUCT d = *reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    d.CtlType = ODT_COMBOBOX;
    d.CtlID = id;
    // The parent is to see the combo box as the sender, not the list. The DC, rectangle, item and
    // state stay as the list gave them.
    d.hwndItem = h;
    return SendMessageA(parent, WM_DRAWITEM, id, reinterpret_cast<LPARAM>(&d));
}

void paint(HWND h, Combo& c) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    HBRUSH brush = control_brush(h, WM_CTLCOLOREDIT, dc);
    // Fetching the brush may run code of the parent. If the box went meanwhile, the painting must
    // still be ended, but c may no longer be read.
    if (combo_of(h) != &c) {
        EndPaint(h, &ps);
        return;
    }
    const bool disabled = GetWindowLongA(h, GWL_STYLE) & WS_DISABLED;
    RECT r;
    GetClientRect(h, &r);
    FillRect(dc, &r, disabled ? GetSysColorBrush(COLOR_3DFACE) : brush);
    ring(dc, r, COLOR_3DSHADOW, COLOR_3DHILIGHT);
    ring(dc, r, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    RECT b = button_rect(h);
    FillRect(dc, &b, GetSysColorBrush(COLOR_3DFACE));
    const RECT face = b;
    ring(dc, b, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    ring(dc, b, COLOR_3DHILIGHT, COLOR_3DSHADOW);
    // The arrow: 7, 5, 3 and 1 pixels, centred.
    const LONG ax = (face.left + face.right) / 2 - 3, ay = (face.top + face.bottom) / 2 - 2;
    // Each round takes a pixel off both ends and moves one row down. For a button of 82, 2, 98, 20
    // the rows start at y 9 and cover x 87 to 93, 88 to 92, 89 to 91, and 90.
    RECT row{ax, ay, ax + 7, ay + 1};
    for (int i = 0; i < 4; ++i) {
        FillRect(dc, &row, GetSysColorBrush(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        InflateRect(&row, -1, 0);
        OffsetRect(&row, 0, 1);
    }
    if (is_list(c) && c.owner_draw) {
        draw_field(h, c, dc, disabled);
    } else if (is_list(c)) {
        const RECT f = field_rect(h, c);
        const bool lit = c.focused && !c.dropped && !disabled;
        if (lit) FillRect(dc, &f, GetSysColorBrush(COLOR_HIGHLIGHT));
        const int i = selection(c);
        if (i >= 0) {
            const std::string s = item_text(c, i);
            HGDIOBJ old = select_font(dc, c.font);
            SetBkMode(dc, TRANSPARENT);
            // In the remaining case no colour is set here, so one the parent chose in the DC while
            // the brush was fetched still applies.
            if (disabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
            else if (lit) SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
            // Half the spare height goes above the text: a field of 20 with a font of 16 starts it
            // 2 pixels down. The clipping below keeps a long text off the button.
            const LONG y = f.top + (f.bottom - f.top - font_height(c.font)) / 2;
            ExtTextOutA(dc, f.left + 2, y, ETO_CLIPPED, &f, s.data(), static_cast<UINT>(s.size()), nullptr);
            SelectObject(dc, old);
        }
        if (lit) DrawFocusRect(dc, &f);
    }
    EndPaint(h, &ps);
}

LRESULT text_message(HWND h, Combo& c, UINT message, WPARAM wParam, LPARAM lParam) {
    if (c.edit) {
        if (message != WM_SETTEXT) return SendMessageA(c.edit, message, wParam, lParam);
        // A text set by the program is not the user's edit, so the parent gets no CBN_EDITUPDATE
        // or CBN_EDITCHANGE for it.
        ++c.setting;
        const LRESULT r = SendMessageA(c.edit, message, wParam, lParam);
        if (combo_of(h) == &c) --c.setting;
        return r;
    }
    if (message == WM_SETTEXT) {
        const auto* t = reinterpret_cast<const char*>(lParam);
        // Without an edit the text can only be that of an item: an exact match is selected, and
        // any other text gives CB_ERR and leaves the selection as it was.
        const LRESULT i = SendMessageA(c.list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(t ? t : ""));
        if (i < 0) return CB_ERR;
        SendMessageA(c.list, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        redraw(h);
        return TRUE;
    }
    const int i = selection(c);
    const std::string s = i >= 0 ? item_text(c, i) : std::string();
    if (message == WM_GETTEXTLENGTH) return static_cast<LRESULT>(s.size());
    auto* out = reinterpret_cast<char*>(lParam);
    if (!out || wParam == 0) return 0;
    // wParam counts the terminating null. With room for 4, a text of 6 characters is cut to 3 and
    // the null, and 3 is returned.
    const size_t n = std::min(s.size(), static_cast<size_t>(wParam - 1));
    s.copy(out, n);
    out[n] = 0;
    return static_cast<LRESULT>(n);
}

// The list box's answer, CBN_ERRSPACE to the parent when it ran out of
// memory.
LRESULT to_list(HWND h, Combo& c, UINT message, WPARAM wParam, LPARAM lParam) {
    // LB_ERR and LB_ERRSPACE have the same values as CB_ERR and CB_ERRSPACE, so the answer can go
    // back to the caller unchanged.
    const LRESULT r = SendMessageA(c.list, message, wParam, lParam);
    if (r == LB_ERRSPACE) notify_parent(h, static_cast<UINT>(CBN_ERRSPACE));
    return r;
}

LRESULT combo_message(HWND h, Combo& c, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(h, c); return 0;
    case WM_ERASEBKGND: return 1;
    case CB_ADDSTRING: return to_list(h, c, LB_ADDSTRING, wParam, lParam);
    case CB_INSERTSTRING: return to_list(h, c, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: {
        const LRESULT r = to_list(h, c, LB_DELETESTRING, wParam, lParam);
        // The deleted item may be the one shown in the field. An edit keeps its text instead, so
        // it needs no repaint.
        if (is_list(c)) redraw(h);
        return r;
    }
    case CB_RESETCONTENT:
        to_list(h, c, LB_RESETCONTENT, 0, 0);
        if (is_list(c)) redraw(h);
        return CB_OKAY;
    case CB_GETCOUNT: return to_list(h, c, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return to_list(h, c, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: {
        const LRESULT r = to_list(h, c, LB_SETCURSEL, wParam, 0);
        // The field follows at once, without CBN_SELCHANGE, as that notification is for choices by
        // the user. An index of -1 empties the field.
        show_selection(h, c);
        return r;
    }
    case CB_GETLBTEXT: return to_list(h, c, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return to_list(h, c, LB_GETTEXTLEN, wParam, 0);
    case CB_FINDSTRING: return to_list(h, c, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return to_list(h, c, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_GETITEMDATA: return to_list(h, c, LB_GETITEMDATA, wParam, 0);
    case CB_SETITEMDATA: return to_list(h, c, LB_SETITEMDATA, wParam, lParam);
    case CB_SETEDITSEL:
        if (!c.edit) return CB_ERR;
        // Both ends are packed as 16-bit values and widened with their sign, so an end of 0xFFFF
        // arrives as -1, meaning up to the end of the text, and not as 65535.
        SendMessageA(c.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                     static_cast<short>(HIWORD(lParam)));
        return TRUE;
    case CB_GETEDITSEL: return c.edit ? SendMessageA(c.edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_LIMITTEXT:
        if (!c.edit) return CB_ERR;
        SendMessageA(c.edit, EM_LIMITTEXT, wParam, 0);
        return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam) drop_down(h, c, false);
        else close_up(h, c);
        return TRUE;
    case CB_GETDROPPEDSTATE: return c.dropped;
    case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam) return CB_ERR;
        RECT w;
        GetWindowRect(h, &w);
        *reinterpret_cast<RECT*>(lParam) = RECT{w.left, w.top, w.right, std::max(w.bottom, w.top + c.total)};
        return TRUE;
    }
    case CB_SETITEMHEIGHT: {
        const LONG height = static_cast<LONG>(lParam);
        if (height <= 0 || height > 255) return CB_ERR;
        // -1 means the selection field; any other index sets the one height shared by the list's
        // items, hence the fixed index 0.
        if (static_cast<INT_PTR>(wParam) != -1) return to_list(h, c, LB_SETITEMHEIGHT, 0, height);
        c.field = height;
        c.field_set = true;
        layout(h, c);
        return CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
        if (static_cast<INT_PTR>(wParam) == -1) return c.field;
        return to_list(h, c, LB_GETITEMHEIGHT, 0, 0);
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: return text_message(h, c, message, wParam, lParam);
    // The edit and the list take the font first; only then is the field's height worked out and
    // the box laid out around it.
    case WM_SETFONT:
        c.font = reinterpret_cast<HFONT>(wParam);
        if (c.edit) SendMessageA(c.edit, WM_SETFONT, wParam, lParam);
        SendMessageA(c.list, WM_SETFONT, wParam, 0);
        if (combo_of(h) != &c) return 0;
        if (!c.field_set) c.field = font_height(c.font);
        layout(h, c);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(c.font);
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
        if (!c.owner_draw) return DefWindowProcA(h, message, wParam, lParam);
        return forward_owner_draw(h, c, message, lParam);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (c.dropped ? DLGC_WANTALLKEYS : 0);
    case WM_COMMAND:
        // Counted before the test on setting, so that texts set through the combo box are counted
        // too. While the edit is still being created c.edit is null, and its notifications are
        // passed over.
        if (c.edit && reinterpret_cast<HWND>(lParam) == c.edit && HIWORD(wParam) == EN_CHANGE) ++c.changes;
        if (c.edit && reinterpret_cast<HWND>(lParam) == c.edit && !c.setting) {
            if (HIWORD(wParam) == EN_UPDATE) notify_parent(h, CBN_EDITUPDATE);
            if (HIWORD(wParam) == EN_CHANGE) notify_parent(h, CBN_EDITCHANGE);
        }
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
        const HWND parent = GetParent(h);
        // The edit and the list ask their parent, which is this box, for colours; the question
        // goes on to the box's own parent, and a null answer falls back to the default brush.
        LRESULT b = parent ? SendMessageA(parent, message, wParam, lParam) : 0;
        if (!b) b = DefWindowProcA(h, message, wParam, lParam);
        return b;
    }
    case WM_SETFOCUS:
        if (c.edit) {
            // The edit's WM_SETFOCUS then reaches gain_focus through combo_edit_procedure, so the
            // parent still hears CBN_SETFOCUS. The text is selected only if the focus really
            // arrived there.
            SetFocus(c.edit);
            if (combo_of(h) == &c && GetFocus() == c.edit) SendMessageA(c.edit, EM_SETSEL, 0, -1);
        } else {
            gain_focus(h, c);
        }
        return 0;
    case WM_KILLFOCUS: lose_focus(h, c, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // An untaken Alt key must reach the default processing, which handles the menu keys; an
        // untaken plain key ends here.
        if (!combo_key(h, c, message, wParam) && message == WM_SYSKEYDOWN)
            return DefWindowProcA(h, message, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        const RECT b = button_rect(h);
        // With an edit only the button drops the list; without one a click anywhere in the box
        // does.
        if (c.edit && !PtInRect(&b, at)) return 0;
        const HWND target = c.edit ? c.edit : h;
        if (GetFocus() != target) {
            // Given to h even when the edit is the target, as WM_SETFOCUS passes it on and selects
            // the text.
            SetFocus(h);
            if (combo_of(h) != &c) return 0;
        }
        toggle(h, c, true);
        return 0;
    }
    case WM_ENABLE:
        if (c.edit) EnableWindow(c.edit, static_cast<BOOL>(wParam));
        redraw(h);
        return 0;
    case WM_SIZE:
        if (!c.sizing && HIWORD(lParam) != box_height(c)) {
            // A height above the box's is taken as the wish for box and list together. Sizing to
            // 120 with a box of 22 stores 120, and layout then brings the window back to 22. A
            // smaller height leaves total as it was.
            if (HIWORD(lParam) > box_height(c)) c.total = HIWORD(lParam);
            layout(h, c);
        } else if (!c.sizing) {
            // The height already fits, but the width may have changed, so the edit has to be
            // placed anew.
            layout(h, c);
        }
        return 0;
    case WM_DESTROY:
        if (c.list) {
            // The list is a pop-up, not a child, and is destroyed here. Both fields are cleared
            // first, so that messages arriving during its destruction find no open list to close.
            c.dropped = false;
            const HWND list = c.list;
            c.list = nullptr;
            DestroyWindow(list);
        }
        return 0;
    default: return DefWindowProcA(h, message, wParam, lParam);
    }
}

bool create(HWND h, Combo& c, const CREATESTRUCTA& cs) {
    c.field = font_height(nullptr);
    c.total = cs.cy;
    DWORD listStyle = WS_POPUP | WS_BORDER | LBS_NOINTEGRALHEIGHT | (cs.style & CBS_SORT ? LBS_SORT : 0);
    if (c.owner_draw) listStyle |= LBS_OWNERDRAWFIXED | (cs.style & CBS_HASSTRINGS ? LBS_HASSTRINGS : 0);
    // Holds h just for the length of the creation call, and is cleared before the result is tested
    // so that a failure leaves nothing behind.
    combo_list_parent = h;
    c.list = CreateWindowExA(0, "ListBox", "", listStyle,
                             0, 0, std::max(cs.cx, 0), std::max(cs.cy - box_height(c), 0), h, nullptr, cs.hInstance, nullptr);
    combo_list_parent = nullptr;
    if (!c.list) return false;
    listbox_serve_combo(c.list, h, false);
    if (c.kind == CBS_DROPDOWN) {
        const char* text = cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? cs.lpszName : "";
        c.edit = CreateWindowExA(0, "Edit", text,
                                 WS_CHILD | WS_VISIBLE | (cs.style & CBS_AUTOHSCROLL ? ES_AUTOHSCROLL : 0) |
                                     (cs.style & WS_DISABLED ? WS_DISABLED : 0),
                                 0, 0, 0, 0, h, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kEditId)), cs.hInstance,
                                 nullptr);
        if (!c.edit) return false;
        // Replaced only after c.edit is stored, because combo_edit_procedure compares the two and
        // acts as a plain edit when they differ. The zero size given above is put right by layout.
        SetWindowLongPtrA(c.edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&combo_edit_procedure));
    }
    layout(h, c);
    return combo_of(h) == &c;
}

} // namespace

// Ends the list's service with the chosen index, or a negative one to close without choosing. The
// parent hears CBN_CLOSEUP before CBN_SELCHANGE. A second call finds the list closed and does
// nothing.
void combo_list_done(HWND h, int index) {
    Combo* c = combo_of(h);
    if (!c || !c->dropped) return;
    close_up(h, *c);
    if (index >= 0 && combo_of(h) == c) select_by_user(h, *c, index);
}

LRESULT CALLBACK combobox_procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* c = new (std::nothrow) Combo;
        if (!c || !cs) {
            delete c;
            return FALSE;
        }
        // The low two bits hold the kind. Only 3 gives the form without an edit; the other values,
        // CBS_SIMPLE included, are treated as CBS_DROPDOWN.
        c->kind = (cs->style & 3) == CBS_DROPDOWNLIST ? CBS_DROPDOWNLIST : CBS_DROPDOWN;
        c->owner_draw = cs->style & CBS_OWNERDRAWFIXED;
        if (!hold_state(h, c)) return FALSE;
        return DefWindowProcA(h, message, wParam, lParam);
    }
    Combo* c = combo_of(h);
    // The last message a window gets, so the state can go here; the edit, a child, has been
    // destroyed by then.
    if (message == WM_NCDESTROY) {
        drop_state(h, c);
        return DefWindowProcA(h, message, wParam, lParam);
    }
    // Some messages, such as WM_GETMINMAXINFO, come before WM_NCCREATE, when there is no state
    // yet.
    if (!c) return DefWindowProcA(h, message, wParam, lParam);
    if (message == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // -1 makes the creation of the window fail, so a box that could not get its list or edit
        // is never handed to the caller.
        return cs && create(h, *c, *cs) ? 0 : -1;
    }
    // The strings built for item texts may run out of memory. The exception is turned into
    // CB_ERRSPACE here, as it must not travel through the system's message dispatch.
    try {
        return combo_message(h, *c, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        return CB_ERRSPACE;
    }
}

} // namespace sorrelin_user
