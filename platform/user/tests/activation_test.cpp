// Non-client mouse input, captions drawn as WM_NCACTIVATE says, the
// application losing activation, and the cursor's point on posted
// messages.
#include "test_util.h"

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

// Checks mouse and activation messages against the log that the UiTest base keeps. A test makes
// its windows, clears the log so that creation leaves no trace, injects input or switches
// activation, pumps, and compares what was heard, in order. Some tests swap the window handler to
// change an answer on its way to DefWindowProcA; TearDown removes it again. The last tests look at
// message stamps and at the stacking of owned windows.
struct Activation : UiTest {
    LambdaClass cls{"Activation", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)};
    void TearDown() override {
        LambdaClass::current() = nullptr;
        UiTest::TearDown();
    }
    // The parent argument means two things: a WS_CHILD window lies inside it, while a WS_POPUP
    // window is merely owned by it.
    HWND make(DWORD style, int x, int y, int w, int h, HWND parent = nullptr, const char* text = "") {
        return CreateWindowExA(0, "Activation", text, style, x, y, w, h, parent, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
    }
    // The non-client and client mouse messages of the log: name, wParam, x, y.
    std::vector<std::string> mouse_log() const {
        std::vector<std::string> out;
        for (const auto& d : log()) {
            // WM_NCHITTEST lies outside both ranges and is therefore let through by name below.
            const bool nc = d.message >= WM_NCMOUSEMOVE && d.message <= WM_NCMBUTTONDBLCLK;
            const bool client = d.message >= WM_MOUSEMOVE && d.message <= WM_MBUTTONDBLCLK;
            if (!nc && !client && d.message != WM_NCHITTEST) continue;
            char s[96];
            std::snprintf(s, sizeof s, "%s %d %d,%d", sorrelin_ui::message_name(d.message).c_str(), int(d.wParam),
                          GET_X_LPARAM(d.lParam), GET_Y_LPARAM(d.lParam));
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(Activation, PressesOutsideTheClientAreaBecomeNonClientMessagesByTheHitCode) {
    // A sizing frame (4) with a caption (18): client from 104,122 to 196,246.
    const HWND sized = make(WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_VISIBLE, 100, 100, 100, 150);
    // A plain border: client from 301,101.
    const HWND bordered = make(WS_POPUP | WS_BORDER | WS_VISIBLE, 300, 100, 50, 50);
    ASSERT_TRUE(sized && bordered);
    // The points follow from the frame sizes above. The sizing window spans 100 to 200 across and
    // 100 to 250 down, so x 198 is past the client edge at 196 and y 248 past the one at 246. A
    // point within both edges, such as 101,101, is a corner.
    const struct {
        HWND window;
        int x, y;
        int hit;
    } cases[] = {
        {sized, 150, 110, HTCAPTION},    {sized, 101, 150, HTLEFT},    {sized, 198, 150, HTRIGHT},
        {sized, 150, 101, HTTOP},        {sized, 150, 248, HTBOTTOM},  {sized, 101, 101, HTTOPLEFT},
        {sized, 198, 248, HTBOTTOMRIGHT}, {sized, 198, 101, HTTOPRIGHT}, {bordered, 300, 120, HTBORDER},
    };
    for (const auto& c : cases) {
        clear_log();
        press(nullptr, c.x, c.y);
        release(nullptr, c.x, c.y);
        pump();
        char down[64], up[64], hit[64];
        std::snprintf(hit, sizeof hit, "WM_NCHITTEST 0 %d,%d", c.x, c.y);
        std::snprintf(down, sizeof down, "WM_NCLBUTTONDOWN %d %d,%d", c.hit, c.x, c.y);
        std::snprintf(up, sizeof up, "WM_NCLBUTTONUP %d %d,%d", c.hit, c.x, c.y);
        // The window is asked anew for the release, hence two hit tests. The hit code travels in
        // wParam of the button messages, and the point stays in screen coordinates.
        EXPECT_EQ(mouse_log(), (std::vector<std::string>{hit, down, hit, up})) << c.x << "," << c.y;
        // The formatted lines leave out the window, so the receiver is checked separately.
        for (const auto& d : log())
            if (d.message == WM_NCHITTEST || (d.message >= WM_NCMOUSEMOVE && d.message <= WM_NCMBUTTONDBLCLK)) {
                EXPECT_EQ(d.window, c.window);
            }
    }
    // Inside the client area nothing asks: a client message as before.
    clear_log();
    click(nullptr, 150, 200);
    pump();
    // The client area starts at 104,122, so 150,200 becomes 46,78. The 1 is the left button being
    // held, which is no longer so on release.
    EXPECT_EQ(mouse_log(), (std::vector<std::string>{"WM_LBUTTONDOWN 1 46,78", "WM_LBUTTONUP 0 46,78"}));
}

TEST_F(Activation, AHitCodeOfNowhereOrTransparentDeliversNothing) {
    // The handler reads this variable by reference, so one window can give a different answer on
    // each round.
    int answer = HTNOWHERE;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_NCHITTEST) return answer;
        return DefWindowProcA(w, m, wp, lp);
    };
    ASSERT_TRUE(make(WS_POPUP | WS_BORDER | WS_VISIBLE, 10, 10, 50, 50));
    for (int a : {HTNOWHERE, HTTRANSPARENT, HTERROR}) {
        answer = a;
        clear_log();
        // x 10 is the window's one-pixel left border. Both the press and the release still ask,
        // but no button message may follow either question.
        press(nullptr, 10, 30);
        release(nullptr, 10, 30);
        pump();
        EXPECT_EQ(mouse_log(), (std::vector<std::string>{"WM_NCHITTEST 0 10,30", "WM_NCHITTEST 0 10,30"})) << a;
    }
}

TEST_F(Activation, TheCaptionShowsWhatWmNcActivateLetThrough) {
    bool stay = false; // the first window keeps its caption active while set
    HWND first = nullptr;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // Only the value passed on is altered. DefWindowProcA draws the caption from it, while the
        // activation itself goes ahead.
        if (m == WM_NCACTIVATE && w == first && stay) wp = TRUE;
        return DefWindowProcA(w, m, wp, lp);
    };
    first = make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 60, nullptr, "");
    const HWND second = make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 10, 100, 60, nullptr, "");
    // Pending painting is done before the pixel is read. The caption has no text, so no letter can
    // lie under the point.
    auto caption = [&] {
        pump();
        return sorrelin_ui::capture(first).at(50, 8);
    };
    SetActiveWindow(first);
    EXPECT_EQ(caption(), 0x000080u); // active caption
    SetActiveWindow(second);
    EXPECT_EQ(caption(), 0x808080u); // inactive caption
    // The first window has to be active again, or the next switch would not deactivate it and the
    // handler would have nothing to alter.
    SetActiveWindow(first);
    stay = true;
    SetActiveWindow(second);
    EXPECT_EQ(caption(), 0x000080u);
    // The caption still looks active, yet the other window is the active one: the drawing and the
    // state are separate.
    EXPECT_EQ(GetActiveWindow(), second);
}

TEST_F(Activation, DeactivatingTheApplicationTellsTheActiveWindowThenEveryTopLevelWindow) {
    const HWND a = make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 60);
    const HWND child = make(WS_CHILD | WS_VISIBLE, 5, 5, 20, 20, a);
    const HWND b = make(WS_POPUP | WS_VISIBLE, 200, 10, 100, 60);
    // Focus goes to the child, so the window losing focus differs from the active one, which is
    // its top-level parent.
    SetFocus(child);
    ASSERT_EQ(GetActiveWindow(), a);
    clear_log();
    deactivate_app();
    pump();
    std::vector<std::string> heard;
    for (const auto& d : log())
        if (d.message == WM_NCACTIVATE || d.message == WM_ACTIVATE || d.message == WM_ACTIVATEAPP ||
            d.message == WM_KILLFOCUS)
            heard.push_back(sorrelin_ui::message_name(d.message) + (d.window == a ? " a " : d.window == b ? " b " : " c ") +
                            std::to_string(d.wParam));
    // The active window is told first, then both top-level windows hear WM_ACTIVATEAPP, the
    // inactive one included. The child is not top-level and hears only that it lost focus, at the
    // very end.
    EXPECT_EQ(heard, (std::vector<std::string>{"WM_NCACTIVATE a 0", "WM_ACTIVATE a 0", "WM_ACTIVATEAPP b 0",
                                               "WM_ACTIVATEAPP a 0", "WM_KILLFOCUS c 0"}));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetFocus(), nullptr);
}

// Coming back every top-level window hears it first; then the chosen
// window is activated.
TEST_F(Activation, ReactivatingTheApplicationTellsEveryTopLevelWindowThenActivatesOne) {
    const HWND a = make(WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 60);
    const HWND b = make(WS_POPUP | WS_VISIBLE, 200, 10, 100, 60);
    deactivate_app();
    pump();
    clear_log();
    // The first window is named although the other was made later, so the outcome shows that the
    // argument decides.
    activate_app(a);
    pump();
    std::vector<std::string> heard;
    for (const auto& d : log())
        if (d.message == WM_NCACTIVATE || d.message == WM_ACTIVATE || d.message == WM_ACTIVATEAPP)
            heard.push_back(sorrelin_ui::message_name(d.message) + (d.window == a ? " a " : d.window == b ? " b " : " ? ") +
                            std::to_string(d.wParam));
    // The reverse of leaving: here WM_ACTIVATEAPP comes before the activation messages, and the
    // second window gets nothing further.
    EXPECT_EQ(heard, (std::vector<std::string>{"WM_ACTIVATEAPP b 1", "WM_ACTIVATEAPP a 1", "WM_NCACTIVATE a 1",
                                               "WM_ACTIVATE a 1"}));
    EXPECT_EQ(GetActiveWindow(), a);
}

TEST_F(Activation, PostedMessagesCarryTheCursorAndTheClock) {
    ASSERT_TRUE(make(WS_POPUP | WS_VISIBLE, 0, 0, 400, 300));
    move(nullptr, 300, 200);
    pump();
    // Moves the clock on after the mouse move, so the time stamped on the message belongs to the
    // posting and not to the move.
    wait(40);
    // Without a window the message goes to the thread's queue; the null filter of GetMessageA
    // below still finds it.
    PostMessageA(nullptr, WM_APP, 0, 0);
    MSG m;
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, UINT(WM_APP));
    EXPECT_EQ(m.pt.x, 300);
    EXPECT_EQ(m.pt.y, 200);
    // An exact match, so the clock must stand still between the posting and this line.
    EXPECT_EQ(m.time, SorrelinTickCount());
}

TEST_F(Activation, OwnedWindowsStayAboveTheirOwner) {
    const HWND owner = make(WS_POPUP | WS_VISIBLE, 10, 10, 100, 100);
    const HWND popup = make(WS_POPUP | WS_VISIBLE, 20, 20, 30, 30, owner);
    const HWND inner = make(WS_POPUP | WS_VISIBLE, 25, 25, 10, 10, popup);
    const HWND other = make(WS_POPUP | WS_VISIBLE, 200, 10, 50, 50);
    // The zeros are ignored because of the two flags; only the stacking order changes.
    SetWindowPos(owner, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    std::vector<HWND> z;
    for (HWND h = GetWindow(other, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
        z.push_back(h);
    // The window made last was on top. Raising the owner lifts the whole chain over it, with each
    // owned window still above its owner.
    EXPECT_EQ(z, (std::vector<HWND>{inner, popup, owner, other}));
    // What the owner covers of them is theirs: the popup shows over it.
    pump();
    EXPECT_EQ(sorrelin_ui::capture_screen().at(30, 30), 0xFFFFFFu);
    SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    z.clear();
    for (HWND h = GetWindow(other, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
        z.push_back(h);
    // The raised window passes the group as a whole, whose inner order is unchanged.
    EXPECT_EQ(z, (std::vector<HWND>{other, inner, popup, owner}));
}

} // namespace
