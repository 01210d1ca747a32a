// The focus, activation and enabling. A SetFocus made while another one
// is telling the old window (its WM_KILLFOCUS) wins: the outer call sees
// the change count move and stops.
#include "input_detail.h"
#include "sorrelin/win32/errors.h"

namespace sorrelin_user {

namespace {

// Keeps one focus window and one active top-level window in the shared InputState and tells the
// windows concerned about each change through deliver. SetFocus first activates the target's
// top-level window when another is active, and SetActiveWindow takes the focus out of the window
// it deactivates. Handlers may destroy windows or move focus and activation again, so state is
// looked up anew between messages. Destruction has two halves: input_before_destroy clears the
// state and notes the owner, input_after_destroy activates it. The script functions here queue a
// step that runs when feed_script reaches it.
Window* top_of(Window* w) {
    while (w->parent)
        w = w->parent;
    return w;
}

// Walks up from h, so w counts as within itself; a null or dead h is within nothing.
bool within(HWND h, const Window* w) {
    for (Window* a = h ? live(h) : nullptr; a; a = a->parent)
        if (a == w) return true;
    return false;
}

bool enabled_chain(const Window* w) {
    for (; w; w = w->parent)
        if (w->style & WS_DISABLED) return false;
    return true;
}

void deactivate_application(void*) {
    // Another application's windows take the mouse.
    ReleaseCapture();
    InputState& in = input();
    if (Window* a = in.active ? live(in.active) : nullptr) {
        CallGuard g(a);
        deliver(a, WM_NCACTIVATE, FALSE, 0);
        // The WM_NCACTIVATE handler may have destroyed a or activated another window, so both are
        // checked before the second message.
        if (!a->dead && in.active == a->handle()) deliver(a, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), 0);
    }
    in.active = nullptr;
    // The handles are copied first because a handler may create or destroy top-level windows while
    // the messages go out; live then skips those that are gone.
    std::vector<HWND> tops;
    for (Window* t : state().top_level)
        tops.push_back(t->handle());
    for (HWND h : tops)
        if (Window* t = live(h)) deliver(t, WM_ACTIVATEAPP, FALSE, 0);
    SetFocus(nullptr);
}

// Coming back: every top-level window hears it first, then the window the
// user returns to is activated.
void activate_application(void* window) {
    std::vector<HWND> tops;
    for (Window* t : state().top_level)
        tops.push_back(t->handle());
    for (HWND h : tops)
        if (Window* t = live(h)) deliver(t, WM_ACTIVATEAPP, TRUE, 0);
    if (window) SetActiveWindow(static_cast<HWND>(window));
}

} // namespace

void input_before_destroy(Window* w) {
    InputState& in = input();
    caret_forget_within(w);
    if (within(in.focus, w)) in.focus = nullptr;
    if (within(in.active, w)) {
        in.active = nullptr;
        Window* owner = w->owner;
        // An owner that is itself being destroyed is not noted, as it could not take the
        // activation.
        in.reactivate = owner && !owner->destroying ? owner->handle() : nullptr;
    }
}

void input_after_destroy() {
    InputState& in = input();
    const HWND next = in.reactivate;
    // Cleared before SetActiveWindow runs handlers, which may destroy another window and note a
    // new owner here.
    in.reactivate = nullptr;
    if (next && !in.active && IsWindow(next) && IsWindowVisible(next) && IsWindowEnabled(next))
        SetActiveWindow(next);
}

} // namespace sorrelin_user

using namespace sorrelin_user;

HWND SetFocus(HWND window) {
    InputState& in = input();
    Window* w = nullptr;
    if (window) {
        w = live(window);
        if (!w || !enabled_chain(w)) return nullptr;
        CallGuard g(w);
        Window* top = top_of(w);
        if (top->handle() != in.active) {
            SetActiveWindow(top->handle());
            if (w->dead) return nullptr;
        }
    }
    // Counted before the same-window test, so that an inner SetFocus back to the old window, which
    // changes nothing, still stops the outer call.
    const unsigned change = ++in.focus_changes;
    const HWND old = in.focus;
    if (old == window) return old;
    if (Window* o = old ? live(old) : nullptr) {
        deliver(o, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
        if (in.focus_changes != change) return old; // the inner call decided
    }
    // The WM_KILLFOCUS handler may have destroyed the window that was to get the focus.
    if (window && !IsWindow(window)) return old;
    in.focus = window;
    if (w) deliver(w, WM_SETFOCUS, reinterpret_cast<WPARAM>(old && IsWindow(old) ? old : nullptr), 0);
    return old;
}

HWND GetFocus(void) {
    const HWND f = input().focus;
    return f && IsWindow(f) ? f : nullptr;
}

HWND SetActiveWindow(HWND window) {
    InputState& in = input();
    Window* w = live(window);
    if (!w || w->parent || !enabled_chain(w)) return nullptr;
    const HWND old = in.active && IsWindow(in.active) ? in.active : nullptr;
    if (old == window) return old;
    CallGuard g(w);
    if (Window* o = old ? live(old) : nullptr) {
        CallGuard go(o);
        deliver(o, WM_NCACTIVATE, FALSE, 0);
        if (!o->dead) deliver(o, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 0), reinterpret_cast<LPARAM>(window));
    }
    if (w->dead) return old;
    // Set between the two pairs of messages: the old window still finds itself active while it is
    // told, the new one already does.
    in.active = window;
    deliver(w, WM_NCACTIVATE, TRUE, 0);
    if (!w->dead) deliver(w, WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 0), reinterpret_cast<LPARAM>(old));
    // A focus left behind in the window that lost activation is taken.
    Window* o = old ? live(old) : nullptr;
    if (o && in.focus && within(in.focus, o) && in.active == window) SetFocus(nullptr);
    return old;
}

HWND GetActiveWindow(void) {
    const HWND a = input().active;
    return a && IsWindow(a) ? a : nullptr;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    Window* w = live(window);
    if (!w) return FALSE;
    const BOOL was_disabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    // Nothing to do when the state is already as asked: enabling an enabled window compares true
    // with true and sends no message.
    if (static_cast<bool>(enable) == !was_disabled) return was_disabled;
    CallGuard g(w);
    if (!enable) {
        deliver(w, WM_CANCELMODE, 0, 0);
        if (w->dead) return was_disabled;
        w->style |= WS_DISABLED;
        // A focus in a child of w goes too, since a disabled ancestor shuts its children out of
        // SetFocus.
        if (within(input().focus, w)) SetFocus(nullptr);
    } else {
        w->style &= ~WS_DISABLED;
    }
    if (!w->dead) deliver(w, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return was_disabled;
}

BOOL SorrelinScriptDeactivateApp(void) {
    ScriptStep step{ScriptStep::call};
    step.function = deactivate_application;
    return add_step(step);
}

BOOL SorrelinScriptActivateApp(HWND window) {
    ScriptStep step{ScriptStep::call};
    step.function = activate_application;
    step.context = window;
    return add_step(step);
}

BOOL IsWindowEnabled(HWND window) {
    Window* w = live(window);
    // Looks at the window's own style, unlike enabled_chain, which also asks the parents.
    return w && !(w->style & WS_DISABLED);
}
