// Timers on the virtual clock. A due timer's WM_TIMER comes after posted
// messages, input and painting; a scripted wait moves the clock from one
// due time to the next so that each firing comes in order, while a jump of
// the clock (SorrelinWait) leaves one WM_TIMER a timer, as a late one does.
#include "user_detail.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <new>
#include <vector>

namespace sorrelin_user {

namespace {

struct Timer {
    uintptr_t window; // 0 for a thread timer
    UINT_PTR id;
    UINT period;
    TIMERPROC proc;
    DWORD due;
};

std::vector<Timer>& timers() {
    static std::vector<Timer> t;
    return t;
}

UINT_PTR g_next_thread_id = 1;

bool before(DWORD a, DWORD b) {
    return static_cast<int32_t>(a - b) < 0;
}

} // namespace

bool next_timer_due(DWORD after, DWORD& due) {
    bool any = false;
    for (const Timer& t : timers())
        if (before(after, t.due) && (!any || before(t.due, due))) {
            due = t.due;
            any = true;
        }
    return any;
}

bool take_timer(MSG* out, HWND filter, bool remove) {
    const DWORD now = state().clock;
    Timer* best = nullptr;
    for (Timer& t : timers()) {
        if (before(now, t.due)) continue;
        if (filter && t.window != reinterpret_cast<uintptr_t>(filter)) continue;
        if (!best || before(t.due, best->due)) best = &t;
    }
    if (!best) return false;
    *out = MSG{reinterpret_cast<HWND>(best->window), WM_TIMER, best->id,
               reinterpret_cast<LPARAM>(best->proc), now,      {0, 0}};
    if (remove) {
        best->due += best->period;
        if (!before(now, best->due)) best->due = now + best->period; // missed firings fold into one
    }
    return true;
}

void forget_timers(const Window* w) {
    auto& t = timers();
    t.erase(std::remove_if(t.begin(), t.end(), [w](const Timer& x) { return x.window == w->id; }), t.end());
}

void reset_timers() {
    timers().clear();
}

} // namespace sorrelin_user

using namespace sorrelin_user;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (window && !live(window)) return 0;
    const UINT period = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const uintptr_t owner = reinterpret_cast<uintptr_t>(window);
    auto& t = timers();
    if (window) {
        for (Timer& x : t)
            if (x.window == owner && x.id == id) {
                x = Timer{owner, id, period, proc, state().clock + period};
                return id ? id : 1;
            }
    } else {
        id = g_next_thread_id++;
    }
    try {
        t.push_back(Timer{owner, id, period, proc, state().clock + period});
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return id ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    if (window && !live(window)) return FALSE;
    auto& t = timers();
    const uintptr_t owner = reinterpret_cast<uintptr_t>(window);
    const auto it =
        std::find_if(t.begin(), t.end(), [&](const Timer& x) { return x.window == owner && x.id == id; });
    if (it == t.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t.erase(it);
    return TRUE;
}
