// Mouse input: the scripted events of the tests become messages where the
// queue puts input (after posted messages, before painting), one event at a
// time. The capture, enabled windows and double clicks as input.h says.
// Outside a client area the window's WM_NCHITTEST answer makes a
// non-client message of the event (nothing for HTNOWHERE, HTTRANSPARENT
// and HTERROR).
#include "user_detail.h"
#include "controls_detail.h"
#include "input_detail.h"
#include "sorrelin/win32/errors.h"

#include <new>

namespace sorrelin_user {

namespace {

constexpr UINT kDoubleClickTime = 500;

bool in_rect(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

Window* capture_window() {
    State& st = state();
    if (!st.capture) return nullptr;
    const auto it = st.windows.find(st.capture);
    return it == st.windows.end() ? nullptr : it->second;
}

// The window under screen point p; *dropped when the window there is a
// disabled top-level window.
Window* window_at(POINT p) {
    for (Window* t : state().top_level) {
        if (!(t->style & WS_VISIBLE) || !in_rect(screen_rect(t), p)) continue;
        if (t->style & WS_DISABLED) return nullptr;
        Window* w = t;
        for (bool deeper = true; deeper;) {
            deeper = false;
            const POINT o = client_origin(w);
            const RECT client{o.x, o.y, o.x + (w->client.right - w->client.left),
                              o.y + (w->client.bottom - w->client.top)};
            if (!in_rect(client, p)) break;
            for (Window* c : w->children)
                if ((c->style & WS_VISIBLE) && !(c->style & WS_DISABLED) && in_rect(screen_rect(c), p) &&
                    !see_through(c)) {
                    w = c;
                    deeper = true;
                    break;
                }
        }
        return w;
    }
    return nullptr;
}

bool in_client(const Window* w, POINT p) {
    const POINT o = client_origin(w);
    return in_rect(RECT{o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)},
                   p);
}

WPARAM button_flag(int button) {
    return button == SORRELIN_BUTTON_LEFT ? MK_LBUTTON : button == SORRELIN_BUTTON_RIGHT ? MK_RBUTTON : MK_MBUTTON;
}

UINT message_of(int action, int button, bool twice) {
    static const UINT down[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
    static const UINT up[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
    static const UINT dbl[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
    if (action == SORRELIN_MOUSE_MOVE) return WM_MOUSEMOVE;
    if (action == SORRELIN_MOUSE_RELEASE) return up[button];
    return twice ? dbl[button] : down[button];
}

Window* top_of(Window* w) {
    while (w->parent)
        w = w->parent;
    return w;
}

// Click activation: a press on a window other than the active one asks it
// (WM_MOUSEACTIVATE, which DefWindowProcA passes to the parent first) and
// activates its top-level window unless told not to. False when the press
// is to be eaten or its window went away meanwhile.
bool mouse_activate(Window* w, UINT message, int hit) {
    Window* top = top_of(w);
    if (w->handle() == GetActiveWindow()) return true;
    CallGuard g(w);
    const LRESULT r = deliver(w, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle()),
                              MAKELPARAM(static_cast<WORD>(hit), message));
    if (w->dead) return false;
    if ((r == MA_ACTIVATE || r == MA_ACTIVATEANDEAT || r == 0) && !top->dead && top->handle() != GetActiveWindow())
        SetActiveWindow(top->handle());
    if (w->dead) return false;
    return r != MA_ACTIVATEANDEAT && r != MA_NOACTIVATEANDEAT;
}

} // namespace

bool take_input(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    State& st = state();
    while (!st.script.empty()) {
        const State::MouseEvent e = st.script.front();
        DWORD time = st.clock;
        const State::Press& lp = st.last_press;
        if (e.action == SORRELIN_MOUSE_PRESS && !e.soon && lp.valid && time <= lp.time + kDoubleClickTime)
            time = lp.time + kDoubleClickTime + 1; // past the double-click time
        Window* w = capture_window();
        int hit = HTCLIENT; // outside a client area: the window's answer to WM_NCHITTEST
        if (!w) {
            w = window_at(e.at);
            if (w && !in_client(w, e.at)) {
                State::MouseEvent& front = st.script.front();
                if (front.hit_window != w->id) {
                    // Asked once an event, however often it is peeked at.
                    front.hit_window = w->id;
                    CallGuard g(w);
                    front.hit = static_cast<int>(deliver(w, WM_NCHITTEST, 0, MAKELPARAM(e.at.x, e.at.y)));
                    if (w->dead) continue;
                }
                hit = front.hit;
                if (hit == HTNOWHERE || hit == HTTRANSPARENT || hit == HTERROR) w = nullptr;
            }
        }
        WPARAM buttons = st.buttons;
        if (e.action == SORRELIN_MOUSE_PRESS) buttons |= button_flag(e.button);
        if (e.action == SORRELIN_MOUSE_RELEASE) buttons &= ~button_flag(e.button);
        const bool client = hit == HTCLIENT;
        bool twice = false;
        // Non-client double clicks need no CS_DBLCLKS, but the same part of the frame.
        if (w && e.action == SORRELIN_MOUSE_PRESS && lp.valid && lp.window == w->id && lp.button == e.button &&
            lp.hit == hit && time <= lp.time + kDoubleClickTime && (!client || (w->cls->style & CS_DBLCLKS))) {
            const LONG dx = e.at.x - lp.at.x, dy = e.at.y - lp.at.y;
            twice = 2 * (dx < 0 ? -dx : dx) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
                    2 * (dy < 0 ? -dy : dy) <= GetSystemMetrics(SM_CYDOUBLECLK);
        }
        MSG m{};
        if (w) {
            const POINT o = client_origin(w);
            WPARAM keys = buttons;
            if (GetAsyncKeyState(VK_SHIFT) & 0x8000) keys |= MK_SHIFT;
            if (GetAsyncKeyState(VK_CONTROL) & 0x8000) keys |= MK_CONTROL;
            if (client)
                m = MSG{w->handle(), message_of(e.action, e.button, twice), keys,
                        MAKELPARAM(static_cast<WORD>(static_cast<short>(e.at.x - o.x)),
                                   static_cast<WORD>(static_cast<short>(e.at.y - o.y))),
                        time, e.at};
            else
                m = MSG{w->handle(), message_of(e.action, e.button, twice) - WM_MOUSEMOVE + WM_NCMOUSEMOVE,
                        static_cast<WPARAM>(hit),
                        MAKELPARAM(static_cast<WORD>(static_cast<short>(e.at.x)),
                                   static_cast<WORD>(static_cast<short>(e.at.y))),
                        time, e.at};
            const bool wanted = (!filter || m.hwnd == filter) &&
                                ((first == 0 && last == 0) || (m.message >= first && m.message <= last));
            if (!wanted) return false;
            *out = m;
            if (!remove) return true;
            if (!capture_window()) {
                if (e.action == SORRELIN_MOUSE_PRESS && !mouse_activate(w, m.message, hit)) w = nullptr; // eaten
                if (w) {
                    // The shape follows the window under the cursor, before its message.
                    CallGuard g(w);
                    deliver(w, WM_SETCURSOR, reinterpret_cast<WPARAM>(w->handle()),
                            MAKELPARAM(static_cast<WORD>(hit), m.message));
                    if (w->dead) w = nullptr;
                }
            }
        }
        // Taken (or dropped: no window takes it).
        st.script.pop_front();
        st.clock = time;
        st.cursor = e.at;
        st.buttons = buttons;
        if (e.action == SORRELIN_MOUSE_PRESS)
            st.last_press = twice ? State::Press{} : State::Press{w ? w->id : 0, e.button, e.at, time, true, hit};
        if (w) return true;
    }
    return false;
}

void forget_input(Window* w) {
    if (state().capture == w->id) state().capture = 0;
}

} // namespace sorrelin_user

using namespace sorrelin_user;

HWND SetCapture(HWND window) {
    Window* w = live(window);
    if (!w) return nullptr;
    Window* old = capture_window();
    state().capture = w->id;
    if (old && old != w) deliver(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old ? old->handle() : nullptr;
}

BOOL ReleaseCapture(void) {
    Window* old = capture_window();
    state().capture = 0;
    if (old) deliver(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture(void) {
    Window* w = capture_window();
    return w ? w->handle() : nullptr;
}

HWND WindowFromPoint(POINT point) {
    Window* w = window_at(point);
    return w ? w->handle() : nullptr;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point) return FALSE;
    *point = state().cursor;
    return TRUE;
}

UINT GetDoubleClickTime(void) {
    return kDoubleClickTime;
}

BOOL SorrelinScriptMouse(int action, int button, int x, int y, BOOL soon) {
    if (action < SORRELIN_MOUSE_MOVE || action > SORRELIN_MOUSE_RELEASE || button < SORRELIN_BUTTON_LEFT ||
        button > SORRELIN_BUTTON_MIDDLE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // In the script's order among the keys, waits and calls.
    ScriptStep step{ScriptStep::mouse};
    step.event = State::MouseEvent{action, button, POINT{x, y}, soon != FALSE};
    return add_step(step);
}

int SorrelinScriptedEvents(void) {
    return static_cast<int>(state().script.size() + input().script.size());
}
