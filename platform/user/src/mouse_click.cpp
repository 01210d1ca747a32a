// The least of the mouse that the keyboard's controls need: a scripted
// button message goes to the deepest visible, enabled window under the
// point (client coordinates), a second press soon enough and near enough
// becoming a double click for classes that ask for them. No capture,
// activation by click, cursor or non-client messages here.
#include "input_detail.h"

#include <cstdlib>

namespace sorrelin_user {

namespace {

Window* window_at(POINT p) {
    Window* found = nullptr;
    for (Window* t : state().top_level)
        if ((t->style & WS_VISIBLE) && sorrelin_gdi::Region(screen_rect(t)).contains(p.x, p.y)) {
            found = t;
            break;
        }
    for (Window* w = found; w;) {
        Window* next = nullptr;
        const POINT o = client_origin(w);
        const RECT client{o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
        if (!sorrelin_gdi::Region(client).contains(p.x, p.y)) break;
        for (Window* c : w->children)
            if ((c->style & WS_VISIBLE) && sorrelin_gdi::Region(screen_rect(c)).contains(p.x, p.y)) {
                next = c;
                break;
            }
        if (!next) break;
        found = w = next;
    }
    return found;
}

UINT double_of(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN: return WM_LBUTTONDBLCLK;
    case WM_RBUTTONDOWN: return 0x0206; // WM_RBUTTONDBLCLK
    default: return 0;
    }
}

} // namespace

bool button_message(UINT message, POINT at, MSG& out) {
    InputState& in = input();
    const bool left = message == WM_LBUTTONDOWN || message == WM_LBUTTONUP;
    const bool right = message == WM_RBUTTONDOWN || message == WM_RBUTTONUP;
    if (left) in.async[VK_LBUTTON] = message == WM_LBUTTONDOWN ? 0x80 : 0;
    if (right) in.async[VK_RBUTTON] = message == WM_RBUTTONDOWN ? 0x80 : 0;
    Window* w = window_at(at);
    if (!w || (w->style & WS_DISABLED)) return false;
    const POINT o = client_origin(w);
    if (const UINT dbl = double_of(message)) {
        const DWORD now = state().clock;
        const bool twice = in.last_press == w->handle() && in.last_button == message &&
                           now - in.last_time <= GetDoubleClickTime() &&
                           std::abs(at.x - in.last_at.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                           std::abs(at.y - in.last_at.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
        if (twice && (w->cls->style & CS_DBLCLKS)) {
            message = dbl;
            in.last_press = nullptr;
        } else {
            in.last_press = w->handle();
            in.last_button = message;
            in.last_time = now;
            in.last_at = at;
        }
    }
    WPARAM keys = 0;
    if (in.async[VK_LBUTTON] & 0x80) keys |= MK_LBUTTON;
    if (in.async[VK_RBUTTON] & 0x80) keys |= MK_RBUTTON;
    if (in.async[VK_SHIFT] & 0x80) keys |= MK_SHIFT;
    if (in.async[VK_CONTROL] & 0x80) keys |= MK_CONTROL;
    out = MSG{w->handle(), message, keys, MAKELPARAM(at.x - o.x, at.y - o.y), state().clock, at};
    return true;
}

} // namespace sorrelin_user
