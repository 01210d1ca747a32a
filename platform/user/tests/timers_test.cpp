// Timers on the virtual clock and click activation: timers fall due in
// order of their times and after painting, fire in order through a
// scripted wait, hold the script back until they fire, restart when set
// again and end with their window; a press asks WM_MOUSEACTIVATE first and
// activates, or not, as told. Redraws without erasing or without children,
// and the character classes.
#include "test_util.h"

#include "sorrelin/win32/errors.h"

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

using Names = std::vector<std::string>;

struct Timers : UiTest {
    LambdaClass cls{"TimerTest", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)};
    void TearDown() override {
        LambdaClass::current() = nullptr;
        UiTest::TearDown();
    }
    HWND make(DWORD style, HWND parent, int x, int y, int w, int h) {
        return CreateWindowExA(0, "TimerTest", "", style, x, y, w, h, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    // WM_TIMER with its id, WM_PAINT and presses by name.
    Names events(HWND window) const {
        Names out;
        for (const auto& d : log()) {
            if (d.window != window) continue;
            if (d.message == WM_TIMER)
                out.push_back("timer " + std::to_string(d.wParam));
            else if (d.message == WM_PAINT || d.message == WM_LBUTTONDOWN)
                out.push_back(sorrelin_ui::message_name(d.message));
        }
        return out;
    }
};

TEST_F(Timers, DueTimersFireInOrderAfterPaintingAndAgainAnIntervalLater) {
    const HWND w = make(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 20, 20);
    ASSERT_TRUE(w);
    std::vector<std::pair<UINT_PTR, DWORD>> fired; // ids and times from the start
    const DWORD start = SorrelinTickCount();       // the clock runs on across tests
    LambdaClass::current() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_TIMER) fired.emplace_back(wp, SorrelinTickCount() - start);
        return DefWindowProcA(h, m, wp, lp);
    };
    ASSERT_EQ(SetTimer(w, 7, 300, nullptr), 1u);
    ASSERT_EQ(SetTimer(w, 2, 100, nullptr), 1u);
    pump(); // the first paint; nothing due yet
    EXPECT_TRUE(fired.empty());
    wait(300);
    InvalidateRect(w, nullptr, TRUE);
    clear_log();
    pump();
    // Both due: the earlier time first, painting before either; each fires
    // once however late it is taken.
    EXPECT_EQ(events(w), (Names{"WM_PAINT", "timer 2", "timer 7"}));
    wait(99);
    pump();
    EXPECT_EQ(fired.size(), 2u);
    wait(1);
    pump();
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[2], std::make_pair(UINT_PTR{2}, DWORD{400}));
    // Set again: restarted from now. Killed: gone; a second kill fails.
    SetTimer(w, 2, 50, nullptr);
    EXPECT_TRUE(KillTimer(w, 7));
    EXPECT_FALSE(KillTimer(w, 7));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    wait(1000);
    fired.clear();
    pump();
    EXPECT_EQ(fired, (std::vector<std::pair<UINT_PTR, DWORD>>{{2, 1400}}));
    // They end with the window; a dead window gets none.
    DestroyWindow(w);
    wait(1000);
    EXPECT_EQ(pump(), 0);
    EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u);
}

TEST_F(Timers, ADueTimerFiresBeforeTheScriptsNextStep) {
    const HWND w = make(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 20, 20);
    ASSERT_TRUE(w);
    pump();
    SetTimer(w, 2, 400, nullptr);
    then([] { SorrelinWait(400); });
    click(w, 5, 5);
    clear_log();
    pump();
    EXPECT_EQ(events(w), (Names{"timer 2", "WM_LBUTTONDOWN"}));
}

TEST_F(Timers, AScriptedWaitFiresEachTimerInOrderAtItsTime) {
    const HWND w = make(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 20, 20);
    ASSERT_TRUE(w);
    std::vector<std::pair<UINT_PTR, DWORD>> fired; // timer id, clock
    LambdaClass::current() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_TIMER) fired.emplace_back(wp, SorrelinTickCount());
        return DefWindowProcA(h, m, wp, lp);
    };
    const DWORD t0 = SorrelinTickCount();
    EXPECT_NE(SetTimer(w, 1, 300, nullptr), 0u);
    EXPECT_NE(SetTimer(w, 2, 200, nullptr), 0u);
    pause(650);
    pump();
    const std::vector<std::pair<UINT_PTR, DWORD>> expected = {
        {2, t0 + 200}, {1, t0 + 300}, {2, t0 + 400}, {1, t0 + 600}, {2, t0 + 600}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(SorrelinTickCount(), t0 + 650);
    // Restarting a timer starts its period again; killing it ends it.
    fired.clear();
    SetTimer(w, 2, 100, nullptr);
    EXPECT_TRUE(KillTimer(w, 1));
    pause(250);
    pump();
    EXPECT_EQ(fired, (std::vector<std::pair<UINT_PTR, DWORD>>{{2, t0 + 750}, {2, t0 + 850}}));
    // A jump of the clock leaves one WM_TIMER, not one a period.
    fired.clear();
    wait(1000);
    pump();
    EXPECT_EQ(fired.size(), 1u);
}

int thread_calls = 0;
void CALLBACK count_call(HWND window, UINT message, UINT_PTR, DWORD) {
    if (message == WM_TIMER && !window) ++thread_calls;
}

TEST_F(Timers, AThreadTimerCallsItsProcedure) {
    thread_calls = 0;
    const UINT_PTR id = SetTimer(nullptr, 0, 5, count_call); // held to 10 ms
    ASSERT_NE(id, 0u);
    wait(9);
    pump();
    EXPECT_EQ(thread_calls, 0);
    wait(1);
    pump();
    EXPECT_EQ(thread_calls, 1);
    EXPECT_TRUE(KillTimer(nullptr, id));
    // A WM_TIMER naming a procedure no timer has calls none.
    const MSG forged{nullptr, WM_TIMER, id, reinterpret_cast<LPARAM>(count_call), 0, {0, 0}};
    EXPECT_EQ(DispatchMessageA(&forged), 0);
    EXPECT_EQ(thread_calls, 1);
}

TEST_F(Timers, MapWindowPointsMovesPointsBetweenClientAreas) {
    const HWND a = make(WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, 100, 50, 60, 40);
    const HWND b = make(WS_CHILD | WS_VISIBLE, a, 10, 20, 20, 10);
    ASSERT_TRUE(a && b);
    POINT p[2] = {{1, 2}, {-3, 4}};
    const int moved = MapWindowPoints(b, nullptr, p, 2);
    EXPECT_EQ(p[0].x, 1 + 10 + 1 + 100);
    EXPECT_EQ(p[1].y, 4 + 20 + 1 + 50);
    EXPECT_EQ(LOWORD(moved), 111);
    EXPECT_EQ(HIWORD(moved), 71);
    MapWindowPoints(nullptr, a, p, 1);
    EXPECT_EQ(p[0].x, 1 + 10);
    EXPECT_EQ(p[0].y, 2 + 20);
    DestroyWindow(b);
    EXPECT_EQ(MapWindowPoints(b, a, p, 1), 0);
}

// A click on an inactive window asks it, and its parent, whether to
// activate; MA_NOACTIVATE keeps the active window, ...EAT drops the press.
TEST_F(Timers, AClickActivatesItsTopLevelWindowUnlessToldNot) {
    const HWND main = make(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 50, 50);
    const HWND popup = make(WS_POPUP | WS_VISIBLE, main, 100, 0, 50, 50);
    const HWND child = make(WS_CHILD | WS_VISIBLE, popup, 10, 10, 20, 20);
    ASSERT_TRUE(main && popup && child);
    SetActiveWindow(main);
    pump();
    LRESULT answer = MA_NOACTIVATE;
    LambdaClass::current() = [&](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_MOUSEACTIVATE && h == popup) return answer;
        return DefWindowProcA(h, m, wp, lp);
    };
    clear_log();
    click(child, 1, 1);
    pump();
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(names_of(child), (Names{"WM_MOUSEACTIVATE", "WM_SETCURSOR", "WM_LBUTTONDOWN", "WM_SETCURSOR", "WM_LBUTTONUP"}));
    ASSERT_FALSE(log().empty());
    EXPECT_EQ(log().front().wParam, reinterpret_cast<WPARAM>(popup));
    EXPECT_EQ(log().front().lParam, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN));
    answer = MA_NOACTIVATEANDEAT;
    clear_log();
    click(child, 1, 1);
    pump();
    EXPECT_EQ(names_of(child), (Names{"WM_MOUSEACTIVATE", "WM_SETCURSOR", "WM_LBUTTONUP"}));
    answer = 0; // the default: activate
    clear_log();
    click(child, 1, 1);
    pump();
    EXPECT_EQ(GetActiveWindow(), popup);
    // A press on the active window itself asks nothing.
    clear_log();
    click(popup, 1, 1);
    pump();
    EXPECT_EQ(names_of(popup), (Names{"WM_SETCURSOR", "WM_LBUTTONDOWN", "WM_SETCURSOR", "WM_LBUTTONUP"}));
}

TEST_F(Timers, RedrawWindowInvalidatesWithoutErasingOrChildrenWhenAsked) {
    const HWND parent = make(WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 20, 20);
    const HWND child = make(WS_CHILD | WS_VISIBLE, parent, 0, 0, 20, 20);
    pump();
    const auto erases_and_paints = [&](HWND w) {
        int e = 0, p = 0;
        for (UINT m : messages_of(w)) {
            e += m == WM_ERASEBKGND;
            p += m == WM_PAINT;
        }
        return std::make_pair(e, p);
    };
    const struct {
        UINT flags;
        std::pair<int, int> parent, child;
    } cases[] = {
        {RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN, {0, 1}, {0, 0}},
        {RDW_INVALIDATE | RDW_ERASE | RDW_NOCHILDREN, {1, 1}, {0, 0}},
        {RDW_INVALIDATE | RDW_ERASE, {1, 1}, {1, 1}},
        {RDW_INVALIDATE | RDW_ERASE | RDW_NOERASE, {0, 1}, {0, 1}},
        {RDW_INVALIDATE | RDW_VALIDATE, {0, 1}, {0, 1}}, // invalidating wins
    };
    for (const auto& c : cases) {
        clear_log();
        EXPECT_TRUE(RedrawWindow(parent, nullptr, nullptr, c.flags));
        pump();
        EXPECT_EQ(erases_and_paints(parent), c.parent) << std::hex << c.flags;
        EXPECT_EQ(erases_and_paints(child), c.child) << std::hex << c.flags;
    }
    // Painted at once, then validated.
    clear_log();
    RedrawWindow(parent, nullptr, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN | RDW_UPDATENOW);
    EXPECT_EQ(erases_and_paints(parent), std::make_pair(0, 1));
    InvalidateRect(parent, nullptr, TRUE);
    RedrawWindow(parent, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME);
    clear_log();
    pump();
    EXPECT_EQ(erases_and_paints(parent), std::make_pair(0, 0));
    EXPECT_FALSE(RedrawWindow(parent, nullptr, reinterpret_cast<HRGN>(1), RDW_INVALIDATE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(CharacterClasses, LettersAndDigitsOfTheAnsiPage) {
    const struct {
        char c;
        BOOL alpha, alnum;
    } cases[] = {{'a', TRUE, TRUE},      {'Z', TRUE, TRUE},    {'5', FALSE, TRUE},    {'-', FALSE, FALSE},
                 {' ', FALSE, FALSE},    {'\xE9', TRUE, TRUE}, {'\xB2', FALSE, TRUE}, {'\xB9', FALSE, TRUE},
                 {'\xD7', FALSE, FALSE}, {'\0', FALSE, FALSE}};
    for (const auto& c : cases) {
        EXPECT_EQ(IsCharAlphaA(c.c), c.alpha) << int(static_cast<unsigned char>(c.c));
        EXPECT_EQ(IsCharAlphaNumericA(c.c), c.alnum) << int(static_cast<unsigned char>(c.c));
    }
}

} // namespace
