// The push button, default or not: raised, sunken while pushed, a black
// ring round the default one and a dotted rectangle inside while it has
// the focus; the radio button, the check box and the group box. Its font and pushed,
// focus, checked state live in its window bytes.
#include "controls_detail.h"
#include "sorrelin/gdi.h"

#include <vector>

namespace sorrelin_user {

namespace {

// Bits of the second LONG_PTR in the window bytes; the first holds the font. kPushed without
// kMouse comes from the space bar or BM_SETSTATE, and a mouse release does not click then.
constexpr LONG_PTR kPushed = 1, kFocus = 2, kMouse = 4, kChecked = 8; // kMouse: pushed by the mouse

LONG_PTR state_of(HWND h) {
    return GetWindowLongPtrA(h, sizeof(LONG_PTR));
}

void set_state(HWND h, LONG_PTR s) {
    // An unchanged state causes no repaint, so a repeating space key does not make the button
    // flicker.
    if (state_of(h) == s) return;
    SetWindowLongPtrA(h, sizeof(LONG_PTR), s);
    InvalidateRect(h, nullptr, FALSE);
}

// The kind is a number within the BS_TYPEMASK bits, not a set of flags, so it must be compared
// whole and never tested bit by bit.
DWORD kind_of(HWND h) {
    return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & BS_TYPEMASK;
}

bool is_default(HWND h) {
    return kind_of(h) == BS_DEFPUSHBUTTON;
}

bool is_radio(HWND h) {
    return kind_of(h) == BS_RADIOBUTTON || kind_of(h) == BS_AUTORADIOBUTTON;
}

bool is_check(HWND h) {
    return kind_of(h) == BS_CHECKBOX || kind_of(h) == BS_AUTOCHECKBOX;
}

// Text in the font and colour of the button, from its own bytes.
void draw_label(HWND h, HDC dc, RECT& text, UINT format, DWORD style) {
    HGDIOBJ old = select_font(dc, reinterpret_cast<HFONT>(GetWindowLongPtrA(h, 0)));
    SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    char label[512];
    const int n = GetWindowTextA(h, label, sizeof label);
    // DT_CALCRECT overwrites text with the measured box, so the original area is kept for
    // centring: 13 pixels of text in 20 move down by (20 - 13) / 2 = 3. The caller gets the moved
    // box back through text.
    const RECT within = text;
    DrawTextA(dc, label, n, &text, format);
    if (format & DT_CALCRECT) {
        // Measuring leaves the text's own box at the top; drawn in it as it
        // stands, the label would sit above the centre its focus frame takes.
        if (format & DT_VCENTER)
            OffsetRect(&text, 0, (within.bottom - within.top - (text.bottom - text.top)) / 2);
        DrawTextA(dc, label, n, &text, format & ~DT_CALCRECT);
    }
    SelectObject(dc, old);
}

// Draws check boxes as well as radio buttons; they differ only in the mark. The 12-pixel box is
// centred in the height, 4 pixels down in a client area 20 high.
void paint_radio(HWND h, HDC dc, const RECT& r, DWORD style, LONG_PTR s) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    const LONG top = r.top + (r.bottom - r.top - 12) / 2;
    RECT box{r.left, top, r.left + 12, top + 12};
    ring(dc, box, COLOR_3DSHADOW, COLOR_3DHILIGHT);
    ring(dc, box, COLOR_3DDKSHADOW, COLOR_3DLIGHT);
    FillRect(dc, &box, GetSysColorBrush((style & WS_DISABLED) ? COLOR_3DFACE : COLOR_WINDOW));
    if ((s & kChecked) && is_check(h)) {
        // A tick of three pixels' thickness: down from (3, 5) to (5, 7), up to (9, 3).
        HBRUSH ink = GetSysColorBrush((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        // The two arms meet without a gap: x = 5 gives top + 7 and x = 6 gives top + 6. Each
        // column is one pixel wide and three high.
        for (int x = 3; x <= 9; ++x) {
            const LONG y = x <= 5 ? top + 2 + x : top + 12 - x;
            RECT stroke{r.left + x, y, r.left + x + 1, y + 3};
            FillRect(dc, &stroke, ink);
        }
    } else if (s & kChecked) {
        RECT dot{r.left + 4, top + 4, r.left + 8, top + 8};
        FillRect(dc, &dot, GetSysColorBrush((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    // The label starts 4 pixels to the right of the 12-pixel box.
    RECT text{r.left + 16, r.top, r.right, r.bottom};
    draw_label(h, dc, text, DT_SINGLELINE | DT_LEFT | DT_VCENTER | DT_CALCRECT, style);
    if (s & kFocus) {
        // DT_CALCRECT gave the text's own box; centred as drawn.
        const LONG height = text.bottom - text.top;
        // One pixel outside the label on each side. With a height of 20 and text of 13 it runs
        // from r.top + 2 to r.top + 17, round a label at 3 to 16.
        RECT f{text.left - 1, r.top + (r.bottom - r.top - height) / 2 - 1, text.right + 1, 0};
        f.bottom = f.top + height + 2;
        DrawFocusRect(dc, &f);
    }
}

// The frame and label only: the controls of the group show through.
void paint_group(HWND h, HDC dc, const RECT& r, DWORD style) {
    // The font is selected here only to measure it, since draw_label selects it again for itself.
    HGDIOBJ old = select_font(dc, reinterpret_cast<HFONT>(GetWindowLongPtrA(h, 0)));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    // The top edge runs through the middle of the label's line: a font 13 high puts it 6 pixels
    // down.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    // Two outlines one pixel apart, shadow first and highlight below and to the right, give the
    // etched look. The outer one stops a pixel short to leave room for the inner.
    RECT outer{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
    RECT inner{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
    ring(dc, outer, COLOR_3DSHADOW, COLOR_3DSHADOW);
    ring(dc, inner, COLOR_3DHILIGHT, COLOR_3DHILIGHT);
    RECT text{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    // The label's opaque background in the face colour covers the stretch of frame behind it.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, GetSysColor(COLOR_3DFACE));
    draw_label(h, dc, text, DT_SINGLELINE | DT_LEFT | DT_TOP, style);
}

void paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    const LONG_PTR s = state_of(h);
    RECT r;
    GetClientRect(h, &r);
    control_brush(h, WM_CTLCOLORBTN, dc); // the parent may set the colours; the face is the system's
    // Asking the parent for colours runs its code, which may destroy the button.
    if (!IsWindow(h)) return;
    if (is_radio(h) || is_check(h) || kind_of(h) == BS_GROUPBOX) {
        if (kind_of(h) != BS_GROUPBOX) paint_radio(h, dc, r, style, s);
        else paint_group(h, dc, r, style);
        EndPaint(h, &ps);
        return;
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
    RECT inner = r;
    if (is_default(h)) ring(dc, inner, COLOR_WINDOWFRAME, COLOR_WINDOWFRAME);
    if (s & kPushed) {
        ring(dc, inner, COLOR_3DSHADOW, COLOR_3DSHADOW);
    } else {
        ring(dc, inner, COLOR_3DHILIGHT, COLOR_3DDKSHADOW);
        ring(dc, inner, COLOR_3DLIGHT, COLOR_3DSHADOW);
    }
    HGDIOBJ old = select_font(dc, reinterpret_cast<HFONT>(GetWindowLongPtrA(h, 0)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT text = inner;
    if (s & kPushed) OffsetRect(&text, 1, 1);
    UINT format = DT_SINGLELINE;
    // BS_CENTER is the BS_LEFT and BS_RIGHT bits together, and BS_VCENTER likewise BS_TOP and
    // BS_BOTTOM. With neither bit or both set, the label is centred in that direction.
    const DWORD h_align = style & BS_CENTER, v_align = style & BS_VCENTER;
    format |= h_align == BS_LEFT ? DT_LEFT : h_align == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    format |= v_align == BS_TOP ? DT_TOP : v_align == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER;
    char label[512];
    const int n = GetWindowTextA(h, label, sizeof label);
    DrawTextA(dc, label, n, &text, format);
    SelectObject(dc, old);
    if (s & kFocus) {
        // Taken from inner, not from text, so the focus rectangle stays put while a push shifts
        // the label by a pixel.
        RECT f = inner;
        InflateRect(&f, -2, -2);
        DrawFocusRect(dc, &f);
    }
    EndPaint(h, &ps);
}

// The radio buttons of h's group, h included: its siblings from the last
// WS_GROUP at or before it to the next one.
std::vector<HWND> radio_group(HWND h) {
    std::vector<HWND> group;
    HWND parent = GetParent(h);
    if (!parent) return {h};
    std::vector<HWND> all;
    // The siblings are gathered before any message is sent, so a control's answer cannot disturb
    // the walk.
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        all.push_back(c);
    size_t at = 0;
    while (at < all.size() && all[at] != h)
        ++at;
    if (at == all.size()) return {h};
    // For siblings A, B, C, D with WS_GROUP on A and D, a call for B starts at lo = 1, hi = 2 and
    // ends at lo = 0, hi = 3: A, B and C. Without any WS_GROUP the range is all siblings.
    size_t lo = at, hi = at + 1;
    while (lo > 0 && !(GetWindowLongA(all[lo], GWL_STYLE) & WS_GROUP))
        --lo;
    while (hi < all.size() && !(GetWindowLongA(all[hi], GWL_STYLE) & WS_GROUP))
        ++hi;
    // Members are known by their answer to WM_GETDLGCODE, not by class, so other controls within
    // the range are left out.
    for (size_t i = lo; i < hi; ++i)
        if (SendMessageA(all[i], WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) group.push_back(all[i]);
    return group;
}

// Any value but BST_CHECKED clears the mark; there is no third state.
void set_check(HWND h, WPARAM check) {
    set_state(h, check == BST_CHECKED ? state_of(h) | kChecked : state_of(h) & ~kChecked);
}

// Only the automatic kinds change their own mark; a plain radio button or check box just notifies
// the parent. The notification comes last because its handler may destroy h.
void click(HWND h) {
    if (kind_of(h) == BS_AUTORADIOBUTTON) {
        // Checked first so that a handler of BN_CLICKED reads the new state.
        for (HWND other : radio_group(h))
            if (other != h && IsWindow(other)) SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
        // Unchecking the others sends messages, whose handlers may have destroyed this button.
        if (!IsWindow(h)) return;
        set_check(h, BST_CHECKED);
    } else if (kind_of(h) == BS_AUTOCHECKBOX) {
        set_check(h, (state_of(h) & kChecked) ? BST_UNCHECKED : BST_CHECKED);
    }
    notify_parent(h, BN_CLICKED);
}

} // namespace

// Looks at the class's procedure rather than the window's own, so a group box whose procedure was
// replaced still counts.
bool see_through(const Window* w) {
    return w->cls && w->cls->system && w->cls->proc == button_procedure && (w->style & BS_TYPEMASK) == BS_GROUPBOX;
}

LRESULT CALLBACK button_procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(h); return 0;
    case WM_GETDLGCODE:
        if (kind_of(h) == BS_GROUPBOX) return DLGC_STATIC;
        if (is_radio(h)) return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (is_check(h)) return DLGC_BUTTON;
        return DLGC_BUTTON | (is_default(h) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);

    case WM_SETFOCUS:
        set_state(h, state_of(h) | kFocus);
        if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY) notify_parent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        // Losing the focus also cancels a push in progress, so the release that follows does not
        // click.
        set_state(h, state_of(h) & ~(kFocus | kPushed | kMouse));
        if (IsWindow(h) && (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY)) notify_parent(h, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (kind_of(h) == BS_GROUPBOX) return 0;
        // Moving the focus runs other windows' handlers, hence the check before the state is
        // touched.
        SetFocus(h);
        if (IsWindow(h)) set_state(h, state_of(h) | kPushed | kMouse);
        return 0;
    case WM_LBUTTONUP: {
        // A release counts only if the press began on this button. The push is cleared before the
        // click, so handlers find the button up.
        const LONG_PTR s = state_of(h);
        if (!(s & kMouse)) return 0;
        set_state(h, s & ~(kPushed | kMouse));
        RECT c;
        GetClientRect(h, &c);
        // The casts to short keep positions left of or above the button negative (0xFFFF is -1),
        // so a release out there does not click.
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (IsWindow(h) && PtInRect(&c, p)) click(h);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) set_state(h, state_of(h) | kPushed);
        return 0;
    case WM_KEYUP:
        // A space pressed while another control had the focus left no kPushed here, so its release
        // does nothing.
        if (wParam == VK_SPACE && (state_of(h) & kPushed)) {
            set_state(h, state_of(h) & ~kPushed);
            if (IsWindow(h)) click(h);
        }
        return 0;
    case BM_GETCHECK: return (is_radio(h) || is_check(h)) && (state_of(h) & kChecked) ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
        if (is_radio(h) || is_check(h)) set_check(h, wParam);
        return 0;
    case BM_GETSTATE: {
        const LONG_PTR s = state_of(h);
        return ((s & kPushed) ? BST_PUSHED : 0) | ((s & kFocus) ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        // Clearing drops kMouse too, so a mouse release still to come does not click.
        set_state(h, wParam ? state_of(h) | kPushed : state_of(h) & ~(kPushed | kMouse));
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLongA(h, GWL_STYLE);
        // Only the low 16 bits, the button's own styles, are replaced; the WS_ bits above them
        // stay.
        SetWindowLongA(h, GWL_STYLE, (style & ~0xFFFF) | static_cast<LONG>(wParam & 0xFFFF));
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case BM_CLICK:
        if (!IsWindowEnabled(h)) return 0;
        // Plays a press and release at 0, 0, so the click takes the same path as the mouse, focus
        // included. A group box ignores the press and so never clicks.
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if (IsWindow(h)) SendMessageA(h, WM_LBUTTONUP, 0, 0);
        return 0;
    default: {
        LRESULT r = 0;
        // r is the answer only when text_control_message reports the message as handled; the rest
        // goes to DefWindowProcA.
        return text_control_message(h, message, wParam, lParam, r) ? r : DefWindowProcA(h, message, wParam, lParam);
    }
    }
}

} // namespace sorrelin_user
