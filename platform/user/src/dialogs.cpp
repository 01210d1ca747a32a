// Dialogs from templates. Positions come in dialog units of the template's
// font; the built-in face's cell of p points is MulDiv(p, 96, 72) + 2
// pixels high and 6/13 of that wide (8 points: 6 by 13); without a font,
// the system font's 8 by 16.
#include "user_detail.h"
#include "dialog_template.h"
#include "input_detail.h"
#include "sorrelin/gdi.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/messagebox.h"
#include "sorrelin/win32/resources.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace sorrelin_user {

namespace {

// Rounds to the nearest pixel as MulDiv does: 10 points give (960 + 36) / 72 = 13, plus 2 is 15
// high, and (90 + 6) / 13 = 7 wide. A font entry of zero points counts as no font.
POINT base_units(const DialogTemplate& t) {
    if (!t.has_font || t.points == 0) return POINT{8, 16};
    // A face of more than 1000 points is taken as 1000, so that no unit
    // overflows.
    const LONG points = std::min<LONG>(t.points, 1000);
    const LONG h = (points * 96 + 36) / 72 + 2;
    return POINT{(h * 6 + 6) / 13, h};
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// At 6 by 13, 50 units across are 75 pixels and 14 down are 22; the fraction is dropped.
LONG dlu_x(int v, const POINT& bu) {
    return static_cast<LONG>(v) * bu.x / 4;
}
LONG dlu_y(int v, const POINT& bu) {
    return static_cast<LONG>(v) * bu.y / 8;
}

// Null when the window's extra bytes end before DWLP_USER, as there is then no slot to read the
// procedure from.
DLGPROC dialog_proc(Window* w) {
    if (w->extra.size() < DWLP_USER) return nullptr;
    return reinterpret_cast<DLGPROC>(GetWindowLongPtrA(w->handle(), DWLP_DLGPROC));
}

// Makes the dialog hidden, then its font and controls, then sends WM_INITDIALOG and shows it last.
// Messages sent on the way run the program's code, which may destroy the dialog, so IsWindow is
// asked again before the handle is used further. Returns null when the dialog did not survive.
HWND create_dialog(HINSTANCE module, const uint8_t* bytes, size_t size, HWND parent, DLGPROC proc,
                   LPARAM param) {
    DialogTemplate t;
    try {
        if (!parse_dialog_template(bytes, size, t)) {
            SetLastError(ERROR_INVALID_DATA);
            return nullptr;
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const POINT bu = base_units(t);
    // WS_VISIBLE is held back so that the dialog does not show half built; the end of this
    // function looks at t.style for it.
    DWORD style = t.style & ~(WS_VISIBLE | DS_SETFONT);
    DWORD ex = t.ex_style;
    if (t.style & DS_MODALFRAME) ex |= WS_EX_DLGMODALFRAME;
    if (t.style & DS_CONTROL) ex |= WS_EX_CONTROLPARENT; // its controls join the parent dialog's
    // The template gives the size of the client area; the frame and caption are added around it.
    RECT r{0, 0, dlu_x(t.cx, bu), dlu_y(t.cy, bu)};
    AdjustWindowRectEx(&r, style, FALSE, ex);
    LONG x = dlu_x(t.x, bu), y = dlu_y(t.y, bu);
    const LONG width = r.right - r.left, height = r.bottom - r.top;
    // A child's position is already relative to its parent's client area. Other dialogs need
    // screen coordinates, so the parent's client origin is added.
    if (!(style & WS_CHILD)) {
        RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        if (parent && IsWindow(parent)) {
            POINT o{0, 0};
            ClientToScreen(parent, &o);
            x += o.x;
            y += o.y;
            GetWindowRect(parent, &around);
        }
        if (t.style & DS_CENTER) {
            // Replaces the template's position: in a parent from 100 to 500, a dialog 200 wide
            // starts at 100 + (400 - 200) / 2 = 200.
            x = around.left + ((around.right - around.left) - width) / 2;
            y = around.top + ((around.bottom - around.top) - height) / 2;
        }
    }
    const char* cls = t.class_name.empty() ? WC_DIALOG : t.class_name.c_str();
    HWND dialog = CreateWindowExA(ex, cls, t.caption.c_str(), style, x, y, width, height, parent, nullptr,
                                  module, nullptr);
    if (!dialog) return nullptr;
    Window* d = live(dialog);
    // Kept on the window for MapDialogRect, which has no template to work from.
    d->base_units = bu;
    // Stored after CreateWindowExA has returned, so the messages of the creation itself do not
    // reach the dialog procedure.
    if (d->extra.size() >= DWLP_USER) SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    HFONT font = nullptr;
    if (t.has_font && t.points) {
        const LONG points = std::min<LONG>(t.points, 1000);
        // A negative height asks for the character height instead of the cell's: 8 points give
        // -11, while base_units adds 2 for the cell.
        font = CreateFontA(-((points * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                           t.face.c_str());
        if (font) {
            dialog_keep_font(dialog, font);
            SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
            if (!IsWindow(dialog)) return nullptr;
        }
    }
    HWND first_tab = nullptr;
    for (const DialogItem& it : t.items) {
        // The item's id travels in the menu argument, as for every child window, and its creation
        // data as the creation parameter, size word first.
        HWND c = CreateWindowExA(it.ex_style | WS_EX_NOPARENTNOTIFY, it.class_name.c_str(), it.text.c_str(),
                                 it.style | WS_CHILD, dlu_x(it.x, bu), dlu_y(it.y, bu), dlu_x(it.cx, bu),
                                 dlu_y(it.cy, bu), dialog, reinterpret_cast<HMENU>(static_cast<uintptr_t>(it.id)),
                                 module, const_cast<uint8_t*>(it.data));
        // Asked before c is looked at: if the dialog went away during the creation, there is
        // nothing left to clean up or to report on.
        if (!IsWindow(dialog)) return nullptr;
        if (!c) {
            if (t.style & DS_NOFAILCREATE) continue;
            // Saved first, since DestroyWindow may set another error over the one that tells why
            // the control failed.
            const DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error);
            return nullptr;
        }
        if (font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (!IsWindow(dialog)) return nullptr;
        // Chosen by the template's style alone, in template order, to be offered in WM_INITDIALOG.
        if (!first_tab && IsWindow(c) && (it.style & WS_TABSTOP)) first_tab = c;
    }
    // A nonzero answer asks for the default focus; zero means that the dialog procedure has placed
    // the focus itself, and it is then left alone.
    const LRESULT wants_focus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first_tab), param);
    if (!IsWindow(dialog)) return nullptr;
    // Found again: the dialog's initialisation may have disabled or hidden
    // the first tab stop.
    if (wants_focus && first_tab) first_tab = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (wants_focus && first_tab) dialog_remember_focus(dialog, first_tab);
    if (t.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOWNORMAL);
    return IsWindow(dialog) ? dialog : nullptr;
}

// For these messages the dialog procedure's return value is the answer itself. For others it only
// says whether the message was handled, and the answer lies in DWLP_MSGRESULT.
bool returns_value(UINT message) {
    return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG ||
           message == 0x0039 /* WM_COMPAREITEM */ || message == 0x002E /* WM_VKEYTOITEM */ ||
           message == 0x002F /* WM_CHARTOITEM */ || message == 0x0037 /* WM_QUERYDRAGICON */;
}

} // namespace

LRESULT dialog_default(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND h = w->handle();
    // The dialog manager goes first; when it takes the message, r is the final answer and nothing
    // below runs.
    if (LRESULT r = 0; dialog_manager(w, message, wParam, lParam, r)) return r;
    switch (message) {
    case WM_ERASEBKGND: {
        // Sent to the dialog itself, so that its procedure can choose the background brush.
        // Without a brush, 0 reports the background as not erased.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageA(h, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(h)));
        if (!brush) return 0;
        RECT c;
        GetClientRect(h, &c);
        FillRect(reinterpret_cast<HDC>(wParam), &c, brush);
        return 1;
    }
    case WM_CLOSE:
        // Closing only presses Cancel: the dialog stays until its own code ends it. The control
        // handle is null when there is no IDCANCEL control.
        SendMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
        return 0;
    default:
        return DefWindowProcA(h, message, wParam, lParam);
    }
}

} // namespace sorrelin_user

using namespace sorrelin_user;

HWND CreateDialogParamA(HINSTANCE module, LPCSTR name, HWND parent, DLGPROC procedure, LPARAM param) {
    HRSRC r = FindResourceA(module, name, RT_DIALOG);
    if (!r) return nullptr;
    // A resource that cannot be loaded gives null bytes, which the parser refuses, so the caller
    // sees ERROR_INVALID_DATA.
    const auto* bytes = static_cast<const uint8_t*>(LockResource(LoadResource(module, r)));
    return create_dialog(module, bytes, SizeofResource(module, r), parent, procedure, param);
}

HWND CreateDialogIndirectParamA(HINSTANCE module, LPCDLGTEMPLATEA dialogTemplate, HWND parent,
                                DLGPROC procedure, LPARAM param) {
    // Inside a resource the template is read no further than it; other
    // memory is the caller's.
    SIZE_T extent = 0;
    if (!SorrelinResourceExtent(dialogTemplate, &extent)) extent = SIZE_MAX;
    return create_dialog(module, reinterpret_cast<const uint8_t*>(dialogTemplate), extent, parent, procedure,
                         param);
}

// Measures a template without making a window. Inside a resource the limit can only shrink to what
// the resource holds; a limit already smaller stays.
BOOL SorrelinDialogTemplateInfo(LPCDLGTEMPLATEA dialogTemplate, SIZE_T limit, SorrelinDialogInfo* info) {
    if (!dialogTemplate || !info) return FALSE;
    SIZE_T extent = 0;
    if (SorrelinResourceExtent(dialogTemplate, &extent)) limit = std::min(limit, extent);
    DialogTemplate t;
    try {
        if (!parse_dialog_template(reinterpret_cast<const uint8_t*>(dialogTemplate), limit, t)) return FALSE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const POINT bu = base_units(t);
    info->size = t.size;
    info->style = t.style;
    info->cx = dlu_x(t.cx, bu);
    info->cy = dlu_y(t.cy, bu);
    info->baseX = bu.x;
    info->baseY = bu.y;
    info->points = t.has_font ? t.points : 0;
    // A face or caption too long for its field is cut, with one byte kept for the terminating
    // zero.
    const size_t n = std::min(t.face.size(), sizeof info->face - 1);
    std::memcpy(info->face, t.face.data(), n);
    info->face[n] = 0;
    const size_t c = std::min(t.caption.size(), sizeof info->caption - 1);
    std::memcpy(info->caption, t.caption.data(), c);
    info->caption[c] = 0;
    return TRUE;
}

// The dialog procedure sees each message first, and only a zero return hands it on to
// dialog_default.
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = live(dialog);
    if (!w) return 0;
    CallGuard g(w);
    if (DLGPROC proc = dialog_proc(w)) {
        const INT_PTR r = proc(dialog, message, wParam, lParam);
        // The procedure may have destroyed the window; DWLP_MSGRESULT must not be read through the
        // handle then.
        if (w->dead) return r;
        if (r) return returns_value(message) ? r : GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    return dialog_default(w, message, wParam, lParam);
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
    Window* w = live(dialog);
    if (!w || !rect) return FALSE;
    // A window that create_dialog did not set up has no base units, so the system font's are used.
    const POINT bu = w->base_units.x ? w->base_units : POINT{8, 16};
    *rect = RECT{dlu_x(rect->left, bu), dlu_y(rect->top, bu), dlu_x(rect->right, bu), dlu_y(rect->bottom, bu)};
    return TRUE;
}

LONG GetDialogBaseUnits(void) {
    // Width in the low word, height in the high one: 0x00100008. These are the system font's,
    // whatever font a dialog uses.
    return MAKELONG(8, 16);
}
