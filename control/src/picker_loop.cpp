// The list pickers' loop, font and hit test.
#include "picker_loop.h"

#include "lettering.h"
#include "module.h"
#include "ystayactive.h"

#include <algorithm>
#include <cstring>

namespace control_detail {

namespace {

// Runs a list picker as a popup and gives it a font, text measures and a hit test. drop_down shows
// the picker, notes the selection it starts with and hands run_dropdown_loop a step function that
// answers a message with a LoopStep. The step works through the callbacks and window handles in
// PickerLoop and asks item_under which item the mouse is on. A callback may destroy the popup, so
// handles are tested again before they are used after one. picker_deactivated ends the loop from
// outside by posting WM_CLOSE, which the step answers with close.
constexpr UINT kFaceName = 179;

// -1 means no list as well as no selection, since LB_ERR is -1 too.
int selection(HWND list) {
    return list ? static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0)) : -1;
}

// The key codes of page up, page down, end, home and the four arrows are contiguous, so one range
// test covers them.
bool navigation(WPARAM key) {
    return key >= VK_PRIOR && key <= VK_DOWN;
}

// The text picker's own move from at (in) among n (in) items by key (in).
int table_move(WPARAM key, int at, int n) {
    // Moves stop at the ends and do not wrap: among 5 items, down from 4 stays at 4 and up from 0
    // stays at 0.
    switch (key) {
    case VK_PRIOR:
    case VK_UP:
        return std::max(at - 1, 0);
    case VK_NEXT:
    case VK_DOWN:
        return std::min(at + 1, n - 1);
    case VK_HOME:
        return 0;
    default:
        return n - 1; // end, left and right
    }
}

} // namespace

HFONT make_picker_font() {
    if (::GetSystemMetrics(SM_DBCSENABLED)) return nullptr;
    GUserText face;
    face.LoadStringResource(YGetResourceHandle(), kFaceName);
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ::ReleaseDC(nullptr, screen);
    const char* name = face;
    // A negative height asks for a character height without internal leading. At 96 dpi, 8 points
    // give MulDiv(8, 96, 72) = 11, so -11 is passed. The caller owns the font.
    return ::CreateFontA(-::MulDiv(8, dpi, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x22,
                         name ? name : "");
}

int font_height(HFONT font) {
    HDC dc = ::GetDC(nullptr);
    if (!dc) return 0;
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    TEXTMETRICA tm{};
    const int height = ::GetTextMetricsA(dc, &tm) ? tm.tmHeight : 0;
    // The DC must get its own font back before it is released; the caller's font may then be
    // deleted.
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return height;
}

CSize string_extent(HFONT font, UINT id, int n) {
    GUserText text;
    text.LoadStringResource(YGetResourceHandle(), id);
    const char* s = text;
    if (!s) s = "";
    const int length = static_cast<int>(std::strlen(s));
    // A count past the end is cut to the string: 10 asked of 4 characters measures 4.
    n = n < 0 ? length : std::min(n, length);
    CSize size(0, 0);
    HDC dc = ::GetDC(nullptr);
    if (!dc) return size;
    HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
    ::GetTextExtentPoint32A(dc, s, n, &size);
    if (old) ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    return size;
}

int item_under(HWND list, POINT point) {
    if (!list || !::IsWindow(list)) return -1;
    ::ScreenToClient(list, &point);
    RECT client;
    ::GetClientRect(list, &client);
    if (!::PtInRect(&client, point)) return -1;
    const int n = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    // Starts at the first item scrolled into view and stops at the first one that begins below the
    // client area. An empty list has n = 0 and falls through to -1.
    for (int i = static_cast<int>(::SendMessageA(list, LB_GETTOPINDEX, 0, 0)); i >= 0 && i < n; ++i) {
        RECT r;
        if (::SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r)) ==
                LB_ERR ||
            r.top >= client.bottom)
            break;
        if (::PtInRect(&r, point)) return i;
    }
    return -1;
}

// The close is posted, so it reaches the picker's loop as a message and ends it there. A popup
// already gone or hidden is left alone, and so is the frame's flag.
void picker_deactivated(HWND popup, HWND frame) {
    if (!::IsWindow(popup) || !::IsWindowVisible(popup)) return;
    ::PostMessageA(popup, WM_CLOSE, 0, 0);
    YStayActive::SetStayActive(frame, FALSE);
    if (frame) ::SendMessageA(frame, WM_NCACTIVATE, FALSE, 0);
}

int drop_down(CWnd* picker, CWnd* button, PickerLoop loop, bool stayActive) {
    const HWND self = picker ? picker->GetSafeHwnd() : nullptr;
    const HWND anchor = button ? button->GetSafeHwnd() : nullptr;
    if (!self || !::IsWindow(self) || !anchor || !::IsWindow(anchor) || !show_under(picker, button)) return 0;
    CFrameWnd* host = picker->GetParentFrame();
    const HWND frame = host ? host->m_hWnd : nullptr;
    if (stayActive) YStayActive::SetStayActive(frame, TRUE);
    loop.popup = self;
    loop.button = anchor;
    if (loop.before) loop.before();
    // The before callback may have destroyed the picker. It was shown, so the answer is still 1,
    // but the flag set above has to be cleared here because the loop never runs.
    if (!::IsWindow(self)) {
        YStayActive::SetStayActive(frame, FALSE);
        return 1;
    }
    // Read after the before callback, so a selection made there is the one that Escape brings
    // back.
    const int remembered = selection(loop.list);
    bool first_move = loop.skip_first_move;
    const auto step = [&](const MSG& m) {
        switch (m.message) {
        case WM_CLOSE:
        case WM_RBUTTONDOWN:
            return LoopStep::close;
        case WM_NCLBUTTONDOWN:
            if (!loop.non_client) return LoopStep::dispatch;
            return m.hwnd == loop.popup ? LoopStep::drop : LoopStep::close_dispatch;
        case WM_KEYDOWN:
            if (m.wParam == VK_ESCAPE) {
                if (loop.escape) loop.escape();
                if (::IsWindow(loop.popup)) loop.select(remembered);
                return LoopStep::close;
            }
            if (m.wParam == VK_RETURN) {
                // Cleanup runs here, before the enter callback, hence the answer ended and not
                // close.
                loop.cleanup();
                if (loop.enter) loop.enter();
                return LoopStep::ended;
            }
            if (navigation(m.wParam)) {
                switch (loop.keys) {
                case NavKeys::follow:
                    if (!loop.list) return LoopStep::dispatch;
                    ::SendMessageA(loop.list, WM_KEYDOWN, m.wParam, m.lParam);
                    // The list's key handler may have closed the popup; its selection can then no
                    // longer be taken.
                    if (!::IsWindow(loop.popup)) return LoopStep::ended;
                    loop.select(selection(loop.list));
                    return LoopStep::dispatch;
                case NavKeys::table: {
                    const int at = selection(loop.list);
                    if (at >= 0) {
                        const int n = static_cast<int>(::SendMessageA(loop.list, LB_GETCOUNT, 0, 0));
                        loop.select(table_move(m.wParam, at, n));
                    }
                    return LoopStep::translate;
                }
                case NavKeys::field:
                    return LoopStep::translate;
                }
            }
            return loop.translate_keys ? LoopStep::translate : LoopStep::dispatch;
        case WM_MOUSEMOVE: {
            // An exact comparison: a drag with Shift or Ctrl held is dispatched and not tracked.
            if (m.wParam != MK_LBUTTON) return LoopStep::dispatch;
            // Only a move with the left button down uses this up; plain moves were dispatched
            // above.
            if (first_move) {
                first_move = false;
                return LoopStep::drop;
            }
            if (loop.field && m.hwnd == loop.field) return LoopStep::dispatch;
            const int hit = item_under(loop.list, m.pt);
            if (hit >= 0) {
                // Selecting only on a change avoids repeated calls while the mouse stays on one
                // item. The capture then marks the list as tracking, which the button's release
                // checks.
                if (hit != selection(loop.list)) loop.select(hit);
                if (::IsWindow(loop.list)) ::SetCapture(loop.list);
            }
            return LoopStep::drop;
        }
        case WM_LBUTTONDOWN: {
            if (loop.field && m.hwnd == loop.field) return LoopStep::dispatch;
            const int hit = item_under(loop.list, m.pt);
            if (hit >= 0) {
                if (hit != selection(loop.list)) loop.select(hit);
                if (::IsWindow(loop.list)) ::SetCapture(loop.list);
                return LoopStep::drop;
            }
            if (loop.repost_outside) {
                RECT b{};
                // A press on the anchor button closes the picker but is not posted again, so the
                // button does not get that press a second time.
                const bool on_button = loop.button && ::IsWindow(loop.button) &&
                                       ::GetWindowRect(loop.button, &b) && ::PtInRect(&b, m.pt);
                if (!on_button) ::PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
                return LoopStep::close;
            }
            RECT w{};
            ::GetWindowRect(loop.popup, &w);
            if (!::PtInRect(&w, m.pt)) return LoopStep::close;
            if (loop.list) ::SetCapture(loop.list);
            return LoopStep::drop;
        }
        case WM_LBUTTONUP: {
            if (loop.field && m.hwnd == loop.field) return LoopStep::dispatch;
            // Without the capture no press or drag was tracked, as when the click that opened the
            // picker is released; the picker stays up.
            if (!loop.list || ::GetCapture() != loop.list) return LoopStep::drop;
            // The hit test comes before the cleanup, which may take the list away.
            const bool on_item = item_under(loop.list, m.pt) >= 0;
            loop.cleanup();
            if (on_item && ::IsWindow(loop.popup))
                ::SendMessageA(loop.popup, WM_LBUTTONUP, m.wParam, m.lParam);
            return LoopStep::ended;
        }
        default:
            return LoopStep::dispatch;
        }
    };
    return run_dropdown_loop(loop.popup, frame, step, loop.cleanup);
}

} // namespace control_detail
