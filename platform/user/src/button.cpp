// The push button, default or not: raised, sunken while pushed, a black
// ring round the default one and a dotted rectangle inside while it has
// the focus. Its font and pushed, focus state live in its window bytes.
#include "controls_detail.h"
#include "sorrelin/gdi.h"

namespace sorrelin_user {

namespace {

constexpr LONG_PTR kPushed = 1, kFocus = 2, kMouse = 4; // kMouse: pushed by the mouse

LONG_PTR state_of(HWND h) {
    return GetWindowLongPtrA(h, sizeof(LONG_PTR));
}

void set_state(HWND h, LONG_PTR s) {
    if (state_of(h) == s) return;
    SetWindowLongPtrA(h, sizeof(LONG_PTR), s);
    InvalidateRect(h, nullptr, FALSE);
}

bool is_default(HWND h) {
    return (GetWindowLongA(h, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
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
    if (!IsWindow(h)) return;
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
    const DWORD h_align = style & BS_CENTER, v_align = style & BS_VCENTER;
    format |= h_align == BS_LEFT ? DT_LEFT : h_align == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    format |= v_align == BS_TOP ? DT_TOP : v_align == BS_BOTTOM ? DT_BOTTOM : DT_VCENTER;
    char label[512];
    const int n = GetWindowTextA(h, label, sizeof label);
    DrawTextA(dc, label, n, &text, format);
    SelectObject(dc, old);
    if (s & kFocus) {
        RECT f = inner;
        InflateRect(&f, -2, -2);
        DrawFocusRect(dc, &f);
    }
    EndPaint(h, &ps);
}

void click(HWND h) {
    notify_parent(h, BN_CLICKED);
}

} // namespace

LRESULT CALLBACK button_procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(h); return 0;
    case WM_GETDLGCODE: return DLGC_BUTTON | (is_default(h) ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case WM_SETFOCUS:
        set_state(h, state_of(h) | kFocus);
        if (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY) notify_parent(h, BN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        set_state(h, state_of(h) & ~(kFocus | kPushed | kMouse));
        if (IsWindow(h) && (GetWindowLongA(h, GWL_STYLE) & BS_NOTIFY)) notify_parent(h, BN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetFocus(h);
        if (IsWindow(h)) set_state(h, state_of(h) | kPushed | kMouse);
        return 0;
    case WM_LBUTTONUP: {
        const LONG_PTR s = state_of(h);
        if (!(s & kMouse)) return 0;
        set_state(h, s & ~(kPushed | kMouse));
        RECT c;
        GetClientRect(h, &c);
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (IsWindow(h) && PtInRect(&c, p)) click(h);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) set_state(h, state_of(h) | kPushed);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && (state_of(h) & kPushed)) {
            set_state(h, state_of(h) & ~kPushed);
            if (IsWindow(h)) click(h);
        }
        return 0;
    case BM_GETCHECK: return BST_UNCHECKED;
    case BM_SETCHECK: return 0;
    case BM_GETSTATE: {
        const LONG_PTR s = state_of(h);
        return ((s & kPushed) ? BST_PUSHED : 0) | ((s & kFocus) ? BST_FOCUS : 0);
    }
    case BM_SETSTATE:
        set_state(h, wParam ? state_of(h) | kPushed : state_of(h) & ~(kPushed | kMouse));
        return 0;
    case BM_SETSTYLE: {
        const LONG style = GetWindowLongA(h, GWL_STYLE);
        SetWindowLongA(h, GWL_STYLE, (style & ~0xFFFF) | static_cast<LONG>(wParam & 0xFFFF));
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, FALSE);
        return 0;
    }
    case BM_CLICK:
        if (!IsWindowEnabled(h)) return 0;
        SendMessageA(h, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        if (IsWindow(h)) SendMessageA(h, WM_LBUTTONUP, 0, 0);
        return 0;
    default: {
        LRESULT r = 0;
        return text_control_message(h, message, wParam, lParam, r) ? r : DefWindowProcA(h, message, wParam, lParam);
    }
    }
}

} // namespace sorrelin_user
