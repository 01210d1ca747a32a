// Resetting the window system between tests.
#include "user_detail.h"
#include "input_detail.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/gdi.h"

using namespace sorrelin_user;

void SorrelinResetWindows(void) {
    State& st = state();
    // Windows go before the queue and the timers, so that whatever their procedures post or set
    // while being destroyed is cleared too.
    while (!st.top_level.empty())
        DestroyWindow(st.top_level.front()->handle()); // takes it out of the list
    st.posted.clear();
    st.timers.clear();
    reset_input();
    st.script.clear();
    st.buttons = 0;
    st.last_press = State::Press{};
    reset_sys_colours();
    reset_cursor();
    LockWindowUpdate(nullptr);
    st.quit = false;
    st.idle_quits = 0;
    // The colours are at their defaults and the lock is off by now, so the screen is filled with
    // RGB(0, 128, 128).
    if (HDC dc = GetDC(nullptr)) {
        const RECT all{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        FillRect(dc, &all, GetSysColorBrush(COLOR_DESKTOP));
        ReleaseDC(nullptr, dc);
    }
}
