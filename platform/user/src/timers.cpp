// Timers on the virtual clock: a timer falls due when the clock reaches
// its time and is scheduled again, from the clock, when its WM_TIMER is
// taken; due timers come in the order of their times, then of setting. A
// scripted wait moves the clock from one due time to the next, so that
// each firing on the way comes in order.
#include "user_detail.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <new>

namespace sorrelin_user {

namespace {

bool fits(const State::Timer& t, HWND filter) {
    return !filter || t.window == reinterpret_cast<uintptr_t>(filter);
}

State::Timer* first_due(HWND filter) {
    State& st = state();
    State::Timer* best = nullptr;
    for (State::Timer& t : st.timers)
        if (fits(t, filter) && t.due <= st.clock && (!best || t.due < best->due)) best = &t;
    return best;
}

} // namespace

bool timer_due(HWND filter) {
    return first_due(filter) != nullptr;
}

bool next_timer_due(DWORD after, DWORD& due) {
    bool any = false;
    for (const State::Timer& t : state().timers)
        if (t.due > after && (!any || t.due < due)) {
            due = t.due;
            any = true;
        }
    return any;
}

bool take_timer(MSG* out, HWND filter, bool remove) {
    State& st = state();
    State::Timer* t = first_due(filter);
    if (!t) return false;
    *out = MSG{reinterpret_cast<HWND>(t->window), WM_TIMER, t->id,
               reinterpret_cast<LPARAM>(t->proc), st.clock, st.cursor};
    if (remove) t->due = st.clock + t->interval;
    return true;
}

TIMERPROC timer_procedure(HWND window, UINT_PTR id, LPARAM proc) {
    for (const State::Timer& t : state().timers)
        if (t.window == reinterpret_cast<uintptr_t>(window) && t.id == id && reinterpret_cast<LPARAM>(t.proc) == proc)
            return t.proc;
    return nullptr;
}

void forget_timers(const Window* w) {
    auto& all = state().timers;
    all.erase(
        std::remove_if(all.begin(), all.end(), [w](const State::Timer& t) { return t.window == w->id; }),
        all.end());
}

} // namespace sorrelin_user

using namespace sorrelin_user;

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
    if (window && !live(window)) return 0;
    State& st = state();
    const uintptr_t owner = reinterpret_cast<uintptr_t>(window);
    // A window's timer is named by the caller; a thread timer by us.
    if (!window) id = st.next_timer++;
    // Elapse is held between 10 ms and 2^31 ms, as the platform holds it.
    elapse = std::clamp<UINT>(elapse, 10, 0x7FFFFFFF);
    for (State::Timer& t : st.timers)
        if (t.window == owner && t.id == id) {
            t.interval = elapse;
            t.due = st.clock + elapse;
            t.proc = proc;
            return window ? 1 : id;
        }
    try {
        st.timers.push_back(State::Timer{owner, id, elapse, st.clock + elapse, proc});
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    return window ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    State& st = state();
    const uintptr_t owner = reinterpret_cast<uintptr_t>(window);
    const auto it = std::find_if(st.timers.begin(), st.timers.end(),
                                 [&](const State::Timer& t) { return t.window == owner && t.id == id; });
    if (it == st.timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    st.timers.erase(it);
    return TRUE;
}
