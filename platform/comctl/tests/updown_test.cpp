// The up-down control by scripted clicks and holds on the virtual clock:
// the parent's records in order, the positions with and without wrapping,
// a parent that keeps the position or destroys the control, and the
// notices of presses up the ancestors.
#include "sorrelin/comctl.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <functional>
#include <vector>

namespace {

struct Step {
    int pos, delta;
    bool operator==(const Step& o) const { return pos == o.pos && delta == o.delta; }
};
std::ostream& operator<<(std::ostream& os, const Step& s) {
    return os << "(" << s.pos << "," << s.delta << ")";
}

std::vector<Step> g_steps;
std::vector<POINT> g_presses; // WM_PARENTNOTIFY points
std::function<LRESULT(NMUPDOWN*)> g_answer;

LRESULT CALLBACK parent_procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NOTIFY) {
        auto* n = reinterpret_cast<NMUPDOWN*>(lParam);
        if (n->hdr.code != UDN_DELTAPOS) return 0;
        EXPECT_EQ(n->hdr.idFrom, 5u);
        g_steps.push_back(Step{n->iPos, n->iDelta});
        return g_answer ? g_answer(n) : 0;
    }
    if (message == WM_PARENTNOTIFY && LOWORD(wParam) == WM_LBUTTONDOWN)
        g_presses.push_back(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    return DefWindowProcA(w, message, wParam, lParam);
}

struct UpDown : sorrelin_ui::UiTest {
    HWND parent = nullptr, control = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        InitCommonControls();
        InitCommonControls(); // a second call registers nothing and harms nothing
        WNDCLASSA wc{};
        wc.lpfnWndProc = parent_procedure;
        wc.lpszClassName = "UpDownParent";
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "UpDownParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 200, 100, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        g_steps.clear();
        g_presses.clear();
        g_answer = nullptr;
    }
    HWND make(DWORD style, int lower, int upper) {
        control = CreateWindowExA(0, UPDOWN_CLASSA, nullptr, WS_CHILD | WS_VISIBLE | style, 30, 10, 19, 20,
                                  parent, reinterpret_cast<HMENU>(5), nullptr, nullptr);
        SendMessageA(control, UDM_SETRANGE, 0, MAKELONG(upper, lower));
        return control;
    }
    int pos() const { return static_cast<short>(LOWORD(SendMessageA(control, UDM_GETPOS, 0, 0))); }
    void click_on(bool up) { click(control, 9, up ? 4 : 15); }
};

TEST_F(UpDown, ClicksStepThroughTheRangeWithAndWithoutWrapping) {
    const struct {
        DWORD style;
        int lower, upper;
        std::vector<bool> ups;
        std::vector<Step> heard;
        int end;
    } cases[] = {
        {UDS_WRAP, 0, 2, {true, true, true, false}, {{0, 1}, {1, 1}, {2, 1}, {0, -1}}, 2},
        {0,
         0,
         2,
         {true, true, true, false, false, false},
         {{0, 1}, {1, 1}, {2, 1}, {2, -1}, {1, -1}, {0, -1}},
         0},
        {UDS_WRAP, 3, 1, {true, false}, {{1, -1}, {3, 1}}, 1}, // a reversed range: up goes towards 1
    };
    for (const auto& c : cases) {
        make(c.style, c.lower, c.upper);
        SendMessageA(control, UDM_SETPOS, 0, MAKELONG(c.lower < c.upper ? c.lower : c.upper, 0));
        g_steps.clear();
        for (bool up : c.ups)
            click_on(up);
        pump();
        EXPECT_EQ(g_steps, c.heard) << c.style << " " << c.lower << ".." << c.upper;
        EXPECT_EQ(pos(), c.end);
        DestroyWindow(control);
    }
}

TEST_F(UpDown, PositionAndRangeMessages) {
    make(0, -5, 10);
    EXPECT_EQ(SendMessageA(control, UDM_GETRANGE, 0, 0), MAKELONG(10, static_cast<WORD>(-5)));
    EXPECT_EQ(SendMessageA(control, UDM_SETPOS, 0, MAKELONG(7, 0)), 0);
    EXPECT_EQ(SendMessageA(control, UDM_SETPOS, 0, MAKELONG(99, 0)), 7);
    EXPECT_EQ(pos(), 10); // held to the range
    SendMessageA(control, UDM_SETPOS, 0, MAKELONG(static_cast<WORD>(-9), 0));
    EXPECT_EQ(pos(), -5);
}

// Held: a step at the press, the first repeat 500 ms later, then one every
// 100 ms while the cursor stays on the arrow.
TEST_F(UpDown, AHeldArrowRepeatsOnTheClockWhileTheCursorIsOnIt) {
    make(UDS_WRAP, 0, 100);
    press(control, 9, 4);
    pause(499);
    then([] { EXPECT_EQ(g_steps.size(), 1u); });
    pause(1); // 500: the first repeat
    then([] { EXPECT_EQ(g_steps.size(), 2u); });
    pause(300); // 600, 700, 800
    then([] { EXPECT_EQ(g_steps.size(), 5u); });
    move(control, 9, 15); // onto the other arrow: no repeat
    pause(300);
    then([] { EXPECT_EQ(g_steps.size(), 5u); });
    move(control, 9, 4);
    pause(100);
    release(control, 9, 4);
    pause(1000);
    pump();
    ASSERT_EQ(g_steps.size(), 6u);
    for (size_t i = 0; i < g_steps.size(); ++i)
        EXPECT_EQ(g_steps[i], (Step{static_cast<int>(i), 1}));
    EXPECT_EQ(pos(), 6);
    EXPECT_EQ(GetCapture(), nullptr);
    // The down arrow the same way: the press, 500 and 600 ms.
    g_steps.clear();
    press(control, 9, 15);
    pause(650);
    release(control, 9, 15);
    pump();
    EXPECT_EQ(g_steps, (std::vector<Step>{{6, -1}, {5, -1}, {4, -1}}));
}

TEST_F(UpDown, ANonzeroAnswerKeepsThePositionAndADestroyedControlStops) {
    make(UDS_WRAP, 0, 1);
    g_answer = [](NMUPDOWN*) -> LRESULT { return 1; };
    click_on(true);
    click_on(false);
    pump();
    EXPECT_EQ(g_steps, (std::vector<Step>{{0, 1}, {0, -1}}));
    EXPECT_EQ(pos(), 0);
    g_answer = [this](NMUPDOWN*) -> LRESULT {
        DestroyWindow(control);
        return 0;
    };
    press(control, 9, 4);
    pause(2000);
    pump();
    EXPECT_FALSE(IsWindow(control));
    EXPECT_EQ(g_steps.size(), 3u); // none after it
}

TEST_F(UpDown, APressIsNoticedUpTheAncestors) {
    const HWND middle = CreateWindowExA(0, "UpDownParent", "", WS_CHILD | WS_VISIBLE, 40, 5, 100, 60, parent,
                                        nullptr, GetModuleHandleA(nullptr), nullptr);
    control = CreateWindowExA(0, UPDOWN_CLASSA, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 19, 20, middle,
                              reinterpret_cast<HMENU>(5), nullptr, nullptr);
    click(control, 3, 4);
    pump();
    // Each ancestor hears the point in its own client area.
    ASSERT_EQ(g_presses.size(), 2u);
    EXPECT_EQ(std::make_pair(g_presses[0].x, g_presses[0].y), std::make_pair(13, 14));
    EXPECT_EQ(std::make_pair(g_presses[1].x, g_presses[1].y), std::make_pair(53, 19));
    g_presses.clear();
    SetWindowLongA(control, GWL_EXSTYLE, WS_EX_NOPARENTNOTIFY);
    click(control, 3, 4);
    pump();
    EXPECT_TRUE(g_presses.empty());
}

// Up raised over down pressed, in a 19 by 20 control: two halves of 10; the
// pressed arrow one pixel down and right.
TEST_F(UpDown, ThePressedArrowIsDrawnSunken) {
    make(0, 0, 10);
    press(control, 9, 15);
    pump();
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(control), R"(pix 19 20
l DFDFDF
# 000000
. FFFFFF
s 808080
f C0C0C0
llllllllllllllllll#
l................s#
l.fffffffffffffffs#
l.fffffff#fffffffs#
l.ffffff###ffffffs#
l.fffff#####fffffs#
l.fffffffffffffffs#
l.fffffffffffffffs#
lsssssssssssssssss#
###################
sssssssssssssssssss
sfffffffffffffffffs
sfffffffffffffffffs
sfffffffffffffffffs
sfffffff#####fffffs
sffffffff###ffffffs
sfffffffff#fffffffs
sfffffffffffffffffs
sfffffffffffffffffs
sssssssssssssssssss
)"));
    release(control, 9, 15);
    pump();
}

} // namespace
