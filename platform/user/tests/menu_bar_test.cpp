// Menu bars and nested pop-ups: the bar's row under the caption and its
// pixels, a pop-up's key column, scripted clicks and keys through nested
// pop-ups to a command, and every way out that picks nothing.
#include "test_util.h"

#include <algorithm>
#include <sstream>

using namespace usertest;
using sorrelin_ui::capture;
using sorrelin_ui::matches;
using sorrelin_ui::UiTest;
using sorrelin_ui::write_png;

namespace {

// A picture that cannot be opened gives an empty string and no error here, so a missing file shows
// up only when matches compares against it.
std::string picture(const std::string& name) {
    std::ifstream in(std::string(USER_PIX_DIR) + "/" + name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Command ids must not be 0, because picked() returns 0 for "nothing picked". The bar's other
// commands use the plain numbers 50, 60 and 70.
constexpr UINT kOpen = 21, kSaveAs = 22, kExit = 23, kOne = 31, kTwo = 32, kHelp = 40;

// The using-declarations make the input helpers public here, so the case lambdas can call them
// through a MenuBars&.
struct MenuBars : UiTest {
    using UiTest::click;
    using UiTest::key;
    using UiTest::move;
    LambdaClass cls{"MenuBarTest", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)};
    HWND frame = nullptr;
    HMENU bar = nullptr, file = nullptr, recent = nullptr;
    // Messages in the order they came. The second value is wParam, except for WM_SIZE, where it is
    // lParam: the client width in the low word and the height in the high word.
    std::vector<std::pair<UINT, WPARAM>> got; // WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND, WM_SIZE
    void SetUp() override {
        UiTest::SetUp();
        // frame is still null while CreateWindowExA runs, so nothing sent during creation is
        // recorded.
        LambdaClass::current() = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
            if (w == frame && (m == WM_INITMENU || m == WM_INITMENUPOPUP || m == WM_COMMAND))
                got.emplace_back(m, wp);
            if (w == frame && m == WM_SIZE) got.emplace_back(m, static_cast<WPARAM>(lp));
            return DefWindowProcA(w, m, wp, lp);
        };
        // Client 200 by 100 at (50, 40) of the screen: the frame's 3-pixel
        // dialog frame and its 18-pixel caption around it.
        frame = CreateWindowExA(0, "MenuBarTest", "", WS_POPUP | WS_CAPTION | WS_VISIBLE, 47, 19, 206, 124,
                                nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetActiveWindow(frame);
        // The bar is only built here; install() attaches it. A test that leaves it off the frame
        // must destroy it itself, or TearDown's menu count fails.
        bar = CreateMenu();
        file = CreatePopupMenu();
        recent = CreatePopupMenu();
        AppendMenuA(recent, MF_STRING, kOne, "&One");
        AppendMenuA(recent, MF_STRING, kTwo, "&Two");
        AppendMenuA(file, MF_STRING, kOpen, "&Open\tCtrl+O");
        AppendMenuA(file, MF_STRING, kSaveAs, "Save &As...");
        // With MF_POPUP the id argument carries the sub-menu's handle, which makes the outer menu
        // its owner.
        AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING, kExit, "E&xit\tAlt+F4");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_STRING, 50, "&Edit");
        // The greyed item sits at bar position 2, where one of the click cases aims.
        AppendMenuA(bar, MF_STRING | MF_GRAYED, 60, "&View");
        AppendMenuA(bar, MF_STRING, kHelp, "&Help");
        pump();
    }
    void TearDown() override {
        // One test destroys the frame itself, hence the check.
        if (IsWindow(frame)) DestroyWindow(frame);
        // The handler captures this, so it is cleared before the fixture goes, but only after the
        // frame's last messages have passed through it.
        LambdaClass::current() = nullptr;
        UiTest::TearDown();
        EXPECT_EQ(SorrelinMenuCount(), 0) << "the frame's menu goes with it";
    }
    void install() {
        ASSERT_TRUE(SetMenu(frame, bar));
        pump();
        // Attaching the bar shrinks the client area and sends a WM_SIZE; clearing leaves each test
        // with only what it causes itself.
        got.clear();
    }
    // Screen points: bar item i's middle (items 36 wide), and the middle
    // of item i of File's pop-up (under the bar at (50, 59)).
    static POINT bar_item(int i) { return POINT{50 + 36 * i + 18, 40 + 9}; }
    static POINT file_item(int i) {
        // Tops inside the pop-up: a 1-pixel frame, three items 18 high (1, 19, 37), the separator
        // at 55, 8 high, then Exit at 63. Recent, item 2, gives y = 59 + 37 + 9 = 105; the
        // separator uses 4 as its half height and gives 118.
        const int tops[] = {1, 19, 37, 55, 63};
        return POINT{80, 59 + tops[i] + (i == 3 ? 4 : 9)};
    }
    UINT picked() {
        for (const auto& [m, wp] : got)
            if (m == WM_COMMAND) return static_cast<UINT>(wp);
        return 0;
    }
};

TEST_F(MenuBars, TheBarTakesItsRowFromTheClientAreaAndGivesItBack) {
    RECT c;
    GetClientRect(frame, &c);
    EXPECT_EQ(c.bottom, 100) << "no bar yet";
    install();
    GetClientRect(frame, &c);
    POINT o{0, 0};
    ClientToScreen(frame, &o);
    EXPECT_EQ(o.y, 59);
    // The bar's row is 19 pixels high: the client's top goes from 40 to 59 and its height from 100
    // to 81, while the window keeps its outer size.
    EXPECT_EQ(c.bottom, 81);
    ASSERT_TRUE(SetMenu(frame, nullptr));
    GetClientRect(frame, &c);
    EXPECT_EQ(c.bottom, 100);
    // Exactly one WM_SIZE, with the full client size again; install() dropped the one for 200 by
    // 81.
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_SIZE, MAKELPARAM(200, 100)}}));
    RECT w{0, 0, 200, 100};
    AdjustWindowRectEx(&w, WS_POPUP | WS_CAPTION, TRUE, 0);
    // The TRUE argument asks for a menu row, which adds 19 to the plain frame's 124.
    EXPECT_EQ(w.bottom - w.top, 124 + 19);
    // The point is in screen coordinates. y = 45 lies in rows 40 to 58, which are client area
    // without a bar and menu with one.
    EXPECT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(60, 45)), HTCLIENT);
    // Attaching the bar again also gives it back to the frame, which destroys it in TearDown.
    SetMenu(frame, bar);
    EXPECT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(60, 45)), HTMENU);
    EXPECT_EQ(SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(60, 60)), HTCLIENT);
}

TEST_F(MenuBars, TheBarAndAPopUpsKeyColumnMatchTheirPictures) {
    install();
    const RECT strip{0, -20, 200, 1}; // the caption's last line, the bar, the client's first row
    EXPECT_TRUE(matches(capture(frame, strip), picture("menu_bar.pix")));
    write_png(capture(frame, strip), "bar");
    // Clicks, keys and then() checks are only queued here. They run in this order during the
    // pump() below, while the menu's own loop is reading input.
    click(nullptr, bar_item(0).x, bar_item(0).y);
    then([&] {
        EXPECT_TRUE(matches(capture(frame, strip), picture("menu_bar_open.pix")));
        write_png(capture(frame, strip), "open");
    });
    for (int i = 0; i < 3; ++i)
        key(VK_DOWN); // to Recent, not opened by keys alone
    then([&] {
        HWND popup = WindowFromPoint(file_item(0));
        // ASSERT_NE leaves only this lambda, so the Escape queued after it still closes the menu.
        ASSERT_NE(popup, frame);
        RECT r;
        GetWindowRect(popup, &r);
        EXPECT_EQ(r.left, 50) << "under the item";
        EXPECT_EQ(r.top, 59);
        // The pop-up may still have a paint waiting; UpdateWindow does it now, so the capture
        // shows the item lit last.
        UpdateWindow(popup);
        EXPECT_TRUE(matches(capture(popup), picture("menu_keys.pix")));
        write_png(capture(popup), "keys");
    });
    key(VK_ESCAPE);
    pump();
    EXPECT_EQ(picked(), 0u);
    EXPECT_TRUE(matches(capture(frame, strip), picture("menu_bar.pix"))) << "the bar drawn closed again";
    // An item added shows after DrawMenuBar, right of the others.
    AppendMenuA(bar, MF_STRING, 70, "&Tools");
    auto inked = [&] {
        // Four items of 36 pixels end at x = 144, so this is the empty part of the bar's row.
        // Black pixels there can only be a new item's text.
        const auto shown = capture(frame, RECT{144, -19, 200, 0});
        return std::count(shown.pixels.begin(), shown.pixels.end(), 0u);
    };
    // AppendMenuA changes the menu but not the screen.
    EXPECT_EQ(inked(), 0);
    DrawMenuBar(frame);
    pump();
    // A loose lower limit: enough black for a word, without fixing its exact shape.
    EXPECT_GT(inked(), 20);
}

TEST_F(MenuBars, ClicksAndKeysReachCommandsThroughNestedPopUpsOrCancel) {
    install();
    // Recent's pop-up opens right of File's (142 wide), level with Recent.
    const POINT two{192 + 20, 95 + 19 + 9};
    struct Case {
        const char* what;
        std::function<void(MenuBars&)> input;
        UINT picked;
    };
    const auto open_file = [](MenuBars& t) { t.click(nullptr, bar_item(0).x, bar_item(0).y); };
    const auto to_recent = [open_file](MenuBars& t) {
        open_file(t);
        // A click opens File with no item lit, so three Downs pass Open and Save As and stop on
        // Recent.
        for (int i = 0; i < 3; ++i)
            t.key(VK_DOWN);
    };
    const std::vector<Case> cases = {
        {"the mouse resting on Recent, then a click in its pop-up",
         [&](MenuBars& t) {
             open_file(t);
             // Resting on Recent opens its pop-up without a click; otherwise the next click would
             // land outside the menu.
             t.move(nullptr, file_item(2).x, file_item(2).y);
             t.click(nullptr, two.x, two.y);
         },
         kTwo},
        {"keys: Right opens Recent with its first item lit, Down, Enter",
         [&](MenuBars& t) {
             to_recent(t);
             t.key(VK_RIGHT);
             t.key(VK_DOWN);
             t.key(VK_RETURN);
         },
         kTwo},
        {"Left closes the nested pop-up; Up, Enter picks in File's",
         [&](MenuBars& t) {
             to_recent(t);
             t.key(VK_RIGHT);
             // Left returns to File with Recent still lit, so Up moves to Save As.
             t.key(VK_LEFT);
             t.key(VK_UP);
             t.key(VK_RETURN);
         },
         kSaveAs},
        {"Escape closes the nested pop-up, Escape again the menu",
         [&](MenuBars& t) {
             to_recent(t);
             // Enter on an item with a sub-menu opens it and picks nothing, so it takes two
             // Escapes to get out.
             t.key(VK_RETURN);
             t.key(VK_ESCAPE);
             t.key(VK_ESCAPE);
         },
         0},
        {"a click outside",
         [&](MenuBars& t) {
             open_file(t);
             t.click(nullptr, 600, 500);
         },
         0},
        {"a click on the open item",
         [&](MenuBars& t) {
             open_file(t);
             t.click(nullptr, bar_item(0).x, bar_item(0).y);
         },
         0},
        {"a click on the separator, then on the greyed bar item, then Escape",
         [&](MenuBars& t) {
             open_file(t);
             t.click(nullptr, file_item(3).x, file_item(3).y);
             t.click(nullptr, bar_item(2).x, bar_item(2).y);
             // Neither click picks anything; Escape ends what is still open.
             t.key(VK_ESCAPE);
         },
         0},
        {"moving along the bar closes File; a click on a bar command picks it",
         [&](MenuBars& t) {
             open_file(t);
             // Help has no pop-up, so File closes and nothing opens in its place.
             t.move(nullptr, bar_item(3).x, bar_item(3).y);
             t.click(nullptr, bar_item(3).x, bar_item(3).y);
         },
         kHelp},
        {"a click on a bar command at once",
         [&](MenuBars& t) { t.click(nullptr, bar_item(3).x, bar_item(3).y); }, kHelp},
    };
    // Counted with the frame already open, so any rise after a case is a pop-up left behind.
    const int windows = SorrelinWindowCount();
    for (const Case& c : cases) {
        // picked() returns the first WM_COMMAND it finds, so an older pick would hide this case's.
        got.clear();
        c.input(*this);
        pump();
        EXPECT_EQ(picked(), c.picked) << c.what;
        EXPECT_EQ(SorrelinWindowCount(), windows) << c.what << ": pop-ups left";
        EXPECT_EQ(GetCapture(), nullptr) << c.what;
    }
    // The first case asked before each menu opened, then had the pick
    // posted.
    got.clear();
    cases[0].input(*this);
    pump();
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_INITMENU, reinterpret_cast<WPARAM>(bar)},
                                                         {WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file)},
                                                         {WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(recent)},
                                                         {WM_COMMAND, kTwo}}));
}

TEST_F(MenuBars, AnOwnerDestroyedAsAPopUpOpensEndsTheLoop) {
    install();
    LambdaClass::current() = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (w == frame && m == WM_INITMENUPOPUP) {
            DestroyWindow(w);
            // The window is gone by now, so the message is not passed on to DefWindowProcA.
            return LRESULT{0};
        }
        return DefWindowProcA(w, m, wp, lp);
    };
    click(nullptr, bar_item(0).x, bar_item(0).y);
    // Returning from pump() is part of the test: a loop still waiting on the dead owner would not
    // come back.
    pump();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(GetCapture(), nullptr);
}

} // namespace
