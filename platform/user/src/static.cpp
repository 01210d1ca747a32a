// The static control: one line of text, or a filled or framed rectangle.
// Its font is kept in its window bytes; its text is the window's own.
#include "controls_detail.h"
#include "sorrelin/gdi.h"

namespace sorrelin_user {

// Provides the message helpers for controls and the static control that uses them.
// static_procedure sends WM_PAINT to paint, which gets its background from control_brush and its
// font from select_font; other messages try text_control_message before DefWindowProcA. The font
// handle at window byte offset 0 links them: WM_SETFONT stores it and paint reads it, so a class
// using these helpers needs room there for a LONG_PTR.
void notify_parent(HWND control, UINT code) {
    const HWND parent = GetParent(control);
    if (!parent || !(GetWindowLongA(control, GWL_STYLE) & WS_CHILD)) return;
    SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

// Asks the parent first, and DefWindowProcA if there is no parent or it returns no brush. The
// parent's handler can run any code, so the control may be gone afterwards.
HBRUSH control_brush(HWND control, UINT message, HDC dc) {
    const HWND parent = GetParent(control);
    HBRUSH b = nullptr;
    if (parent) b = reinterpret_cast<HBRUSH>(SendMessageA(parent, message, reinterpret_cast<WPARAM>(dc),
                                                          reinterpret_cast<LPARAM>(control)));
    if (!b) b = reinterpret_cast<HBRUSH>(DefWindowProcA(control, message, reinterpret_cast<WPARAM>(dc),
                                                         reinterpret_cast<LPARAM>(control)));
    return b;
}

bool text_control_message(HWND h, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    switch (message) {
    // Claims the background as erased, leaving the control's own painting to fill it.
    case WM_ERASEBKGND: result = 1; return true;
    case WM_SETTEXT:
        // The text is stored before the control is invalidated, so the repaint shows the new one.
        result = DefWindowProcA(h, message, wParam, lParam);
        InvalidateRect(h, nullptr, FALSE);
        return true;
    case WM_SETFONT:
        SetWindowLongPtrA(h, 0, static_cast<LONG_PTR>(wParam));
        // The low word of lParam says whether to redraw at once.
        if (LOWORD(lParam)) InvalidateRect(h, nullptr, FALSE);
        result = 0;
        return true;
    case WM_GETFONT: result = GetWindowLongPtrA(h, 0); return true;
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        result = 0;
        return true;
    default: return false;
    }
}

// Falls back to the system font if font is null or cannot be selected. Returns the font selected
// before, which the caller puts back.
HGDIOBJ select_font(HDC dc, HFONT font) {
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    return old ? old : SelectObject(dc, GetStockObject(SYSTEM_FONT));
}

namespace {

// Four strips one pixel wide, all inside r.
void frame(HDC dc, const RECT& r, int colour) {
    const RECT sides[] = {{r.left, r.top, r.right, r.top + 1},
                          {r.left, r.bottom - 1, r.right, r.bottom},
                          {r.left, r.top, r.left + 1, r.bottom},
                          {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& s : sides)
        FillRect(dc, &s, GetSysColorBrush(colour));
}

void paint(HWND h) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (!dc) return;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
    RECT c;
    GetClientRect(h, &c);
    switch (style & SS_TYPEMASK) {
    case SS_BLACKRECT: FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(dc, &c, GetSysColorBrush(COLOR_3DSHADOW)); break;
    case SS_WHITERECT: FillRect(dc, &c, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_BLACKFRAME: frame(dc, c, COLOR_WINDOWFRAME); break;
    case SS_GRAYFRAME: frame(dc, c, COLOR_3DSHADOW); break;
    case SS_WHITEFRAME: frame(dc, c, COLOR_WINDOW); break;
    default: {
        HBRUSH brush = control_brush(h, WM_CTLCOLORSTATIC, dc);
        FillRect(dc, &c, brush);
        // The parent may have destroyed the control while choosing the brush. The break still
        // reaches EndPaint, which frees the DC.
        if (!IsWindow(h)) break;
        HGDIOBJ old = select_font(dc, reinterpret_cast<HFONT>(GetWindowLongPtrA(h, 0)));
        SetBkMode(dc, TRANSPARENT);
        // Set after the parent had its turn, so grey wins over its text colour.
        if (style & WS_DISABLED) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        UINT format = DT_SINGLELINE;
        const DWORD type = style & SS_TYPEMASK;
        if (type == SS_CENTER) format |= DT_CENTER;
        if (type == SS_RIGHT) format |= DT_RIGHT;
        if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        if (style & SS_CENTERIMAGE) format |= DT_VCENTER;
        char text[1024];
        const int n = GetWindowTextA(h, text, sizeof text);
        DrawTextA(dc, text, n, &c, format);
        // Puts the old font back before EndPaint deletes the DC.
        SelectObject(dc, old);
    }
    }
    EndPaint(h, &ps);
}

} // namespace

LRESULT CALLBACK static_procedure(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: paint(h); return 0;
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: {
        LRESULT r = 0;
        return text_control_message(h, message, wParam, lParam, r) ? r : DefWindowProcA(h, message, wParam, lParam);
    }
    }
}

} // namespace sorrelin_user
