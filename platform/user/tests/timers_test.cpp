// Timers on the virtual clock (in order through a scripted wait, folded by
// a jump of the clock, after painting, ended with their window), redraws
// without erasing or without children, and the character classes.
#include "test_util.h"
#include "sorrelin/win32/errors.h"

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

struct Timers : UiTest {
    LambdaClass cls{"Timed", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)};
    std::vector<std::pair<UINT_PTR, DWORD>> fired; // timer id, clock
    HWND make(HWND parent = nullptr) {
        return CreateWindowExA(0, "Timed", "", (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE, 0, 0, 20, 20,
                               parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    void SetUp() override {
        UiTest::SetUp();
        LambdaClass::current() = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_TIMER) {
                fired.emplace_back(wp, SorrelinTickCount());
                return 0;
            }
            return DefWindowProcA(w, m, wp, lp);
        };
    }
    void TearDown() override {
        LambdaClass::current() = nullptr;
        UiTest::TearDown();
    }
};

TEST_F(Timers, AScriptedWaitFiresEachTimerInOrderAtItsTime) {
    const HWND w = make();
    const DWORD t0 = SorrelinTickCount();
    EXPECT_EQ(SetTimer(w, 1, 300, nullptr), 1u);
    EXPECT_EQ(SetTimer(w, 2, 200, nullptr), 2u);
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
    EXPECT_FALSE(KillTimer(w, 1));
    pause(250);
    pump();
    EXPECT_EQ(fired, (std::vector<std::pair<UINT_PTR, DWORD>>{{2, t0 + 750}, {2, t0 + 850}}));
    // A jump of the clock leaves one WM_TIMER, not one a period.
    fired.clear();
    wait(1000);
    pump();
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Timers, TimersComeAfterPaintingAndEndWithTheirWindow) {
    const HWND w = make();
    SetTimer(w, 7, 10, nullptr);
    wait(10);
    InvalidateRect(w, nullptr, TRUE);
    clear_log();
    pump();
    const auto names = messages_of(w);
    const auto paint = std::find(names.begin(), names.end(), static_cast<UINT>(WM_PAINT));
    const auto timer = std::find(names.begin(), names.end(), static_cast<UINT>(WM_TIMER));
    ASSERT_NE(timer, names.end());
    EXPECT_LT(paint, timer);
    DestroyWindow(w);
    fired.clear();
    wait(100);
    pump();
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(SetTimer(w, 1, 10, nullptr), 0u); // a dead window has no timers
}

std::vector<DWORD> g_thread_timer;
void CALLBACK on_thread_timer(HWND w, UINT m, UINT_PTR, DWORD time) {
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(m, static_cast<UINT>(WM_TIMER));
    g_thread_timer.push_back(time);
}

TEST_F(Timers, AThreadTimerCallsItsProcedure) {
    g_thread_timer.clear();
    const DWORD t0 = SorrelinTickCount();
    const UINT_PTR id = SetTimer(nullptr, 0, 5, on_thread_timer); // held to the 10 ms minimum
    ASSERT_NE(id, 0u);
    pause(25);
    pump();
    EXPECT_EQ(g_thread_timer, (std::vector<DWORD>{t0 + 10, t0 + 20}));
    EXPECT_TRUE(KillTimer(nullptr, id));
}

TEST_F(Timers, RedrawWindowInvalidatesWithoutErasingOrChildrenWhenAsked) {
    const HWND parent = make();
    const HWND child = make(parent);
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
