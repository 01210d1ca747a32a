// Sent messages (direct calls into a window's procedure) and the creation
// hooks. The spy sees every delivery before the procedure does.
#include "user_detail.h"
#include "hooks.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <new>

namespace sorrelin_user {

namespace {

struct Hook {
    HOOKPROC proc;
};

std::vector<Hook*>& hooks() {
    // Allocated and never freed, so the list stays usable while static objects are destroyed at
    // exit.
    static auto* h = new std::vector<Hook*>; // newest first
    return *h;
}

// Made at load: a window created while memory runs out must not be the
// first to ask for the list (its allocation would escape CreateWindowExA).
[[maybe_unused]] const std::vector<Hook*>& hooks_at_load = hooks();

// Calls one hook only; the next runs just when that hook calls CallNextHookEx. Past the end the
// answer is 0.
LRESULT call_from(size_t at, int code, WPARAM wParam, LPARAM lParam) {
    auto& list = hooks();
    return at < list.size() ? list[at]->proc(code, wParam, lParam) : 0;
}

} // namespace

LRESULT call_cbt_hooks(int code, WPARAM wParam, LPARAM lParam) {
    return call_from(0, code, wParam, lParam);
}

LRESULT deliver(Window* w, UINT message, WPARAM wParam, LPARAM lParam) {
    CallGuard g(w);
    State& st = state();
    if (st.spy) st.spy(st.spy_context, w->handle(), message, wParam, lParam);
    // Read after the spy has run, so a procedure the spy sets is the one called.
    const WNDPROC proc = w->proc;
    return proc ? proc(w->handle(), message, wParam, lParam) : 0;
}

} // namespace sorrelin_user

using namespace sorrelin_user;

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = live(window);
    return w ? deliver(w, message, wParam, lParam) : 0;
}

// Runs the procedure given, not the window's current one, so a subclass can pass a message on to
// the one it replaced. The spy is not called again for it. A window that is not live still gets
// the call, only without the guard.
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!procedure) return 0;
    Window* w = live(window);
    if (!w) return procedure(window, message, wParam, lParam);
    CallGuard g(w);
    return procedure(window, message, wParam, lParam);
}

HHOOK SetWindowsHookExA(int kind, HOOKPROC hook, HINSTANCE, DWORD) {
    if (kind != WH_CBT || !hook) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* h = new (std::nothrow) Hook{hook};
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        // Put in front, so the newest hook is called first. The Hook's address serves as its
        // handle.
        hooks().insert(hooks().begin(), h);
    } catch (const std::bad_alloc&) {
        delete h;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return reinterpret_cast<HHOOK>(h);
}

BOOL UnhookWindowsHookEx(HHOOK hook) {
    auto& list = hooks();
    // The handle is only compared with the listed ones, never followed, so a stale one fails with
    // an error.
    const auto it = std::find(list.begin(), list.end(), reinterpret_cast<Hook*>(hook));
    if (it == list.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    delete *it;
    list.erase(it);
    return TRUE;
}

LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam) {
    auto& list = hooks();
    const auto it = std::find(list.begin(), list.end(), reinterpret_cast<Hook*>(hook));
    if (it == list.end()) return 0;
    // The hook at position 0 passes on to position 1. One that has been removed has no place in
    // the list and gets 0 above.
    return call_from(static_cast<size_t>(it - list.begin()) + 1, code, wParam, lParam);
}

void SorrelinSetMessageSpy(SORRELIN_MESSAGE_SPY spy, void* context) {
    // One spy at a time: a new one replaces the last, and null turns spying off.
    state().spy = spy;
    state().spy_context = context;
}

int SorrelinWindowCount(void) {
    return static_cast<int>(state().windows.size());
}
