// Tool tips: the tools, the tool under the cursor, the delay on the clock
// and the tip itself, a pop-up that never takes activation.
#include "window_data.h"

#include "sorrelin/comctl.h"
#include "sorrelin/comctl/tooltips.h"
#include "sorrelin/gdi.h"
#include "sorrelin/win32/resources.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Shows a small pop-up text once the cursor has entered a registered tool and a delay has passed.
// Owners register tools with TTM_ADDTOOLA and pass their mouse messages on through TTM_RELAYEVENT.
// Entering another tool hides the tip, records the tool in current and starts a timer; when it
// fires, show fetches the text, stores it as the window's text, and sizes and places the window.
// WM_PAINT then draws that stored text.
constexpr UINT kInitialDelay = 500;
constexpr UINT_PTR kShowTimer = 1;

// With TTF_IDISHWND in flags, id is itself a window handle and the whole window is the tool;
// otherwise rect marks an area in window's client coordinates. window also receives TTN_NEEDTEXTA
// when callback is set.
struct Tool {
    UINT flags;
    HWND window;
    UINT_PTR id;
    RECT rect;
    HINSTANCE instance;
    bool callback;
    std::string text; // or a string id in id_text
    UINT id_text;
};

struct Tips {
    std::vector<Tool> tools;
    // An index into tools, or -1. It stays set when the tip is hidden, which keeps the tip from
    // returning while the cursor rests on the same tool.
    int current = -1; // the tool under the cursor
    bool active = true;
};

Tips* tips_of(HWND w) {
    return reinterpret_cast<Tips*>(GetWindowLongPtrA(w, 0));
}

// Window and id together identify a tool; its flags and rectangle play no part.
bool same_tool(const Tool& t, const TOOLINFOA& ti) {
    return t.window == ti.hwnd && t.id == ti.uId;
}

// The first match wins, so where rectangles overlap the tool added earlier is found. p is in
// window's client coordinates and is ignored for tools with TTF_IDISHWND.
int tool_at(const Tips& tips, HWND window, POINT p) {
    for (size_t i = 0; i < tips.tools.size(); ++i) {
        const Tool& t = tips.tools[i];
        if ((t.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(t.id) == window
                                     : t.window == window && PtInRect(&t.rect, p))
            return static_cast<int>(i);
    }
    return -1;
}

void hide(HWND w) {
    // Also cancels a tip still waiting for its delay, so callers need not know whether it is
    // showing yet.
    KillTimer(w, kShowTimer);
    if (IsWindowVisible(w))
        SetWindowPos(w, nullptr, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}

// The tool's text now: its own, a string of its module, or its window's
// answer to TTN_NEEDTEXTA.
std::string text_of(const Tool& t) {
    if (!t.callback) {
        if (!t.id_text) return t.text;
        char buffer[256];
        const int n = LoadStringA(t.instance, t.id_text, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    TOOLTIPTEXTA ask{};
    ask.hdr.hwndFrom = nullptr;
    ask.hdr.idFrom = t.id;
    ask.hdr.code = TTN_NEEDTEXTA;
    ask.uFlags = t.flags;
    // Points at the built-in buffer beforehand, so a handler may fill szText alone. It may instead
    // set its own pointer or a string id, both handled below.
    ask.lpszText = ask.szText;
    // The handler may delete this tool, so t is not read after this call.
    SendMessageA(t.window, WM_NOTIFY, static_cast<WPARAM>(t.id), reinterpret_cast<LPARAM>(&ask));
    // Guards against a handler that filled the array without a terminator.
    ask.szText[sizeof ask.szText - 1] = 0;
    if (!ask.lpszText) return std::string();
    if (IS_INTRESOURCE(ask.lpszText)) {
        char buffer[256];
        const int n = LoadStringA(ask.hinst, static_cast<UINT>(reinterpret_cast<uintptr_t>(ask.lpszText)),
                                  buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    return ask.lpszText == ask.szText ? std::string(ask.szText) : std::string(ask.lpszText);
}

void show(HWND w, Tips& tips) {
    if (tips.current < 0 || !tips.active) return;
    const HWND self = w;
    std::string text;
    try {
        text = text_of(tips.tools[static_cast<size_t>(tips.current)]);
    } catch (const std::bad_alloc&) {
        return;
    }
    // The TTN_NEEDTEXTA handler may have destroyed this window and its state with it, so tips must
    // not be read from here on.
    if (!IsWindow(self) || text.empty()) return;
    SetWindowTextA(w, text.c_str());
    HDC dc = GetDC(w);
    SIZE extent{0, 13};
    if (dc) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(w, dc);
    }
    // Leaves 3 pixels at each side and 1 above and below, matching the text position in WM_PAINT.
    // Text of 60 by 13 gives a window of 66 by 15.
    const int width = extent.cx + 6, height = extent.cy + 2;
    POINT at{};
    GetCursorPos(&at);
    at.y += 20;
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (at.x + width > sw) at.x = sw - width;
    // Too low for the screen, the tip moves above the cursor with a gap of 4. With a screen height
    // of 768, a cursor at y 750 and a height of 15, y goes from 770 to 731 and the tip ends at
    // 746.
    if (at.y + height > sh) at.y -= 20 + height + 4;
    // Comes after the right-edge correction, so a tip wider than the screen shows its beginning.
    if (at.x < 0) at.x = 0;
    SetWindowPos(w, HWND_TOP, at.x, at.y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CALLBACK tooltip_procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT life = 0;
    // Has to run first: a message it takes is answered with life, and the state pointer is fetched
    // only afterwards.
    if (sorrelin_comctl::window_data_life<Tips>(w, message, wParam, lParam, &life)) return life;
    Tips* tips = tips_of(w);
    switch (message) {
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        if (!dc) return 0;
        RECT r;
        GetClientRect(w, &r);
        // Fills everything in the text colour, then all but the outermost pixel in the background
        // colour, which leaves a border.
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOTEXT));
        InflateRect(&r, -1, -1);
        FillRect(dc, &r, GetSysColorBrush(COLOR_INFOBK));
        char text[256];
        const int n = GetWindowTextA(w, text, sizeof text);
        HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 3, 1, text, n);
        SelectObject(dc, old);
        EndPaint(w, &ps);
        return 0;
    }
    case WM_TIMER:
        if (wParam == kShowTimer && tips) {
            // A window timer repeats until killed, and the tip should appear once per entry.
            KillTimer(w, kShowTimer);
            show(w, *tips);
        }
        return 0;
    default:
        break;
    }
    if (!tips) return DefWindowProcA(w, message, wParam, lParam);
    switch (message) {
    case TTM_ACTIVATE:
        // While inactive, current still follows the cursor. Switching back on shows nothing until
        // the cursor enters another tool.
        tips->active = wParam != 0;
        if (!tips->active) hide(w);
        return 0;
    case TTM_ADDTOOLA: {
        const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (!ti) return FALSE;
        try {
            // The values follow the member order of Tool, so the two must change together.
            Tool t{ti->uFlags, ti->hwnd, ti->uId, ti->rect, ti->hinst, ti->lpszText == LPSTR_TEXTCALLBACKA,
                   {},         0};
            if (!t.callback && ti->lpszText) {
                // A pointer value this small is a string id, looked up only when the tip is shown.
                // Real text is copied, so the caller may free its own.
                if (IS_INTRESOURCE(ti->lpszText))
                    t.id_text = static_cast<UINT>(reinterpret_cast<uintptr_t>(ti->lpszText));
                else
                    t.text = ti->lpszText;
            }
            tips->tools.push_back(std::move(t));
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        return TRUE;
    }
    case TTM_DELTOOLA: {
        const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (!ti) return 0;
        for (size_t i = 0; i < tips->tools.size(); ++i)
            if (same_tool(tips->tools[i], *ti)) {
                if (tips->current == static_cast<int>(i)) {
                    hide(w);
                    tips->current = -1;
                } else if (tips->current > static_cast<int>(i)) {
                    // Later tools move down one place: with current 3, deleting tool 1 makes it 2.
                    --tips->current;
                }
                tips->tools.erase(tips->tools.begin() + static_cast<long>(i));
                break;
            }
        return 0;
    }
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(tips->tools.size());
    case TTM_POP:
        hide(w);
        return 0;
    case TTM_RELAYEVENT: {
        const auto* m = reinterpret_cast<const MSG*>(lParam);
        if (!m) return 0;
        if (m->message == WM_MOUSEMOVE) {
            const int at = tool_at(*tips, m->hwnd, POINT{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)});
            // Movement within one tool neither restarts the delay nor hides a visible tip.
            if (at == tips->current) return 0;
            hide(w);
            tips->current = at;
            // Leaving all tools gives -1, which hides the tip and starts no timer.
            if (at >= 0 && tips->active) SetTimer(w, kShowTimer, kInitialDelay, nullptr);
        } else if (m->message >= WM_LBUTTONDOWN && m->message <= WM_MBUTTONDBLCLK) {
            hide(w); // not again until the cursor moves to another tool
        }
        return 0;
    }
    default:
        return DefWindowProcA(w, message, wParam, lParam);
    }
}

} // namespace

// Called by InitCommonControls.
void sorrelin_register_tooltips() {
    // CS_SAVEBITS lets the system restore the screen behind the tip when it hides, sparing the
    // windows below a repaint.
    sorrelin_comctl::register_data_class(TOOLTIPS_CLASSA, CS_GLOBALCLASS | CS_SAVEBITS, tooltip_procedure);
}
