// The queue: posted messages first, then input (the script's steps taken
// when the queue is empty), then WM_PAINT (parents before children), then
// timers; a timer that is due holds the script back until it has fired.
// There is no waiting: when nothing is due and nothing can come,
// GetMessageA hands out WM_QUIT and counts it, so an open loop unwinds
// instead of hanging.
#include "user_detail.h"
#include "input_detail.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"

#include <new>

namespace sorrelin_user {

namespace {

bool in_range(UINT m, UINT first, UINT last) {
    return (first == 0 && last == 0) || (m >= first && m <= last);
}

bool take(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    State& st = state();
    for (;;) {
        for (auto it = st.posted.begin(); it != st.posted.end(); ++it) {
            if ((filter && it->hwnd != filter) || !in_range(it->message, first, last)) continue;
            *out = *it;
            if (remove) st.posted.erase(it);
            return true;
        }
        if (st.quit) {
            *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(st.quit_code), 0, st.clock, {0, 0}};
            if (remove) st.quit = false;
            return true;
        }
        if (take_keys(out, filter, first, last, remove)) return true;
        if (take_input(out, filter, first, last, remove)) return true;
        // What falls due now comes before the script's later steps.
        if (in_range(WM_TIMER, first, last) && timer_due(filter)) break;
        if (!feed_script()) break;
    }
    if (in_range(WM_PAINT, first, last)) {
        for (Window* t : st.top_level)
            if (Window* p = next_to_paint(t, filter)) {
                *out = MSG{p->handle(), WM_PAINT, 0, 0, st.clock, {0, 0}};
                return true;
            }
    }
    return in_range(WM_TIMER, first, last) && take_timer(out, filter, remove);
}

} // namespace

} // namespace sorrelin_user

using namespace sorrelin_user;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !live(window)) return FALSE;
    try {
        state().posted.push_back(MSG{window, message, wParam, lParam, state().clock, state().cursor});
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

void PostQuitMessage(int code) {
    state().quit = true;
    state().quit_code = code;
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
    if (!msg || (window && !live(window))) {
        if (!msg) SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!take(msg, window, first, last, true)) {
        ++state().idle_quits;
        *msg = MSG{nullptr, WM_QUIT, 0, 0, state().clock, {0, 0}};
    }
    state().message_time = static_cast<LONG>(msg->time);
    return msg->message != WM_QUIT;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT flags) {
    if (!msg) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!take(msg, window, first, last, flags & PM_REMOVE)) return FALSE;
    state().message_time = static_cast<LONG>(msg->time);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    // A timer's procedure is called only when it is the one set for that
    // timer: lParam of a posted WM_TIMER is anyone's to choose.
    if (msg && msg->message == WM_TIMER && msg->lParam) {
        if (TIMERPROC proc = timer_procedure(msg->hwnd, msg->wParam, msg->lParam)) {
            proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
            return 0;
        }
        if (!msg->hwnd) return 0;
    }
    if (!msg || !msg->hwnd) return 0;
    Window* w = live(msg->hwnd);
    if (!w) return 0;
    if (msg->message == WM_PAINT && !needs_paint(w)) return 0;
    return deliver(w, msg->message, msg->wParam, msg->lParam);
}

LONG GetMessageTime(void) {
    return state().message_time;
}

int SorrelinPump(void) {
    int n = 0;
    MSG m;
    // A procedure that never validates would repaint for ever: stop there.
    while (n < 1000000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam)); // left for the loop that expects it
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
        ++n;
    }
    return n;
}

void SorrelinWait(DWORD milliseconds) {
    state().clock += milliseconds;
}

DWORD SorrelinTickCount(void) {
    return state().clock;
}

int SorrelinIdleQuitCount(void) {
    return state().idle_quits;
}
