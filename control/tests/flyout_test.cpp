// The flyout behind a toolbar's flyout button: its size and placement, the
// hold timer, picking by mouse and keys, cancelling, and the prompts and
// commands the frame gets in order.
#include "toolbar_fixture.h"

#include "sorrelin/win32/testing.h"

using namespace toolbar_test;

namespace {

struct Flyouts : Toolbars {
    std::unique_ptr<YToolBar> owned = std::make_unique<YToolBar>();
    YToolBar& bar = *owned;
    void TearDown() override {
        owned.reset(); // its strip and flyouts before the leak count
        Toolbars::TearDown();
    }
    CRect button; // of button 0, client coordinates of bar

    void open_bar(std::vector<UINT> ids = {kLine, kArc}, std::vector<UINT> fly = {kBox, kDisc, kCurve}) {
        make(bar, ids);
        ASSERT_TRUE(bar.AddFlyout(0, fly.data(), static_cast<int>(fly.size())));
        bar.GetItemRect(0, &button);
    }
    YFlyout& flyout() { return *static_cast<YFlyout*>(bar.m_arrFlyouts[0]); }
    // The clock moves on in turn with the scripted input.
    void hold(DWORD ms) { SorrelinScriptWait(ms); }
    CRect shown() {
        CRect r;
        flyout().m_pFlyoutParent->GetWindowRect(&r);
        return r;
    }
};

TEST_F(Flyouts, SizeSharesOneEdgeBetweenButtons) {
    open_bar({kLine}, {kBox, kDisc, kCurve, kArc, kLine});
    EXPECT_EQ(flyout().GetRuntimeClass(), RUNTIME_CLASS(YToolBar)); // none of its own
    EXPECT_EQ(flyout().CalcFixedLayout(FALSE), CSize(24, 106));
    EXPECT_EQ(flyout().CalcFixedLayout(TRUE), CSize(116, 22));
    EXPECT_TRUE(bar.IsFlyout(0));
    EXPECT_FALSE(bar.IsFlyout(1));
    EXPECT_FALSE(bar.IsFlyout(-1));
}

TEST_F(Flyouts, AQuickClickRunsTheButtonsCommandAndOpensNothing) {
    open_bar();
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(300);
    release(bar.m_hWnd, button.left + 5, button.top + 5);
    pump();
    EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible());
    EXPECT_FALSE(flyout().m_bActivated);
    EXPECT_EQ(frame.commands, (Names{"101 Ready"}));
}

TEST_F(Flyouts, HoldingOpensBelowTheButtonAndAReleaseOnAButtonPicksIt) {
    open_bar();
    CRect screen = button;
    bar.MapWindowPoints(nullptr, &screen);
    const int line = slot_image(bar, 0);
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(450);
    then([&] {
        EXPECT_TRUE(flyout().m_pFlyoutParent->IsWindowVisible());
        EXPECT_EQ(shown(), CRect(screen.left, screen.bottom, screen.left + 24, screen.bottom + 64));
        EXPECT_TRUE(flyout().m_bActivated);
    });
    // Into the flyout's second button (screen y: bottom + 21 + 5).
    move(bar.m_hWnd, button.left + 5, button.bottom + 26);
    press(bar.m_hWnd, button.left + 5, button.bottom + 26);
    then([&] {
        EXPECT_EQ(frame.status(), "");
        EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd); // a press in the flyout never activates it
    });
    release(bar.m_hWnd, button.left + 5, button.bottom + 26);
    pump();
    EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible());
    EXPECT_EQ(bar.GetItemID(0), kDisc);
    YToolBar disc;
    make(disc, {kDisc});
    EXPECT_EQ(slot_image(bar, 0), slot_image(disc, 0)); // the button shows its new command's image
    EXPECT_NE(slot_image(bar, 0), line);
    EXPECT_EQ(frame.commands, (Names{"105 Ready"}));
}

// DisplayFlyout itself: the command picked or -1, the quit posted again;
// a flyout without buttons is not shown at all.
TEST_F(Flyouts, DisplayFlyoutReturnsThePickOrMinusOne) {
    open_bar();
    frame.SetFocus(); // the keys' target, as a click on the bar makes it
    const struct {
        std::vector<UINT> keys;
        bool quit;
        int result;
    } cases[] = {
        {{VK_DOWN, VK_DOWN, VK_RETURN}, false, static_cast<int>(kDisc)},
        {{VK_UP, VK_DOWN, VK_RETURN}, false, static_cast<int>(kBox)},
        {{VK_DOWN, VK_ESCAPE}, false, -1},
        {{VK_RETURN}, false, -1},
        {{VK_DOWN}, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size() * 10 + c.quit);
        release(bar.m_hWnd, button.left + 5, button.top + 5); // not entered: the keys work
        for (UINT k : c.keys)
            key(k);
        if (c.quit) then([] { PostQuitMessage(3); });
        EXPECT_EQ(flyout().DisplayFlyout(&bar, 0), c.result);
        EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible());
        MSG msg;
        EXPECT_EQ(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.quit);
    }
    YFlyout empty;
    ASSERT_TRUE(empty.Create(&frame, TRUE));
    const UINT none = 0;
    empty.SetButtonIDs(&none, 0); // as a flyout read with no ids
    key(VK_DOWN); // never read: the loop does not run
    EXPECT_EQ(empty.DisplayFlyout(&bar, 0), -1);
    EXPECT_FALSE(empty.m_pFlyoutParent->IsWindowVisible());
    pump();
}

TEST_F(Flyouts, KeysPickWhenTheFlyoutWasNotEntered) {
    struct Case {
        std::vector<UINT> keys;
        UINT id; // the button's command afterwards
        Names commands;
    };
    const Case cases[] = {
        {{VK_DOWN, VK_RETURN}, kBox, {"104 Ready"}},
        {{VK_UP, VK_RETURN}, kCurve, {"103 Ready"}},
        {{VK_DOWN, VK_ESCAPE}, kLine, {}},
        {{VK_RETURN}, kLine, {}},
    };
    open_bar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.size());
        bar.SetButtonInfo(0, kLine, TBBS_BUTTON, 0);
        frame.commands.clear();
        press(bar.m_hWnd, button.left + 5, button.top + 5);
        hold(450);
        release(bar.m_hWnd, button.left + 5, button.top + 5); // not entered: stays open
        then([&] { EXPECT_TRUE(flyout().m_pFlyoutParent->IsWindowVisible()); });
        for (UINT k : c.keys)
            key(k);
        pump();
        EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible());
        EXPECT_EQ(bar.GetItemID(0), c.id);
        EXPECT_EQ(frame.commands, c.commands);
    }
}

TEST_F(Flyouts, QuitInsideTheLoopClosesItAndIsPostedAgain) {
    open_bar();
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(450);
    then([&] { PostQuitMessage(7); });
    MSG msg{};
    while (GetMessageA(&msg, nullptr, 0, 0))
        DispatchMessageA(&msg);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible());
    EXPECT_EQ(bar.GetItemID(0), kLine);
    EXPECT_TRUE(frame.commands.empty());
}

} // namespace

namespace {

TEST_F(Flyouts, AMiddleClickMakesOneFlyoutButtonOfAllTheCommands) {
    make(bar, {kLine, 0, kArc, kBox});
    const int ok[] = {IDOK};
    SorrelinSetMessageBoxAnswers(ok, 1);
    click(bar.m_hWnd, 5, 5, SORRELIN_BUTTON_MIDDLE);
    pump();
    EXPECT_EQ(ids(bar), (std::vector<UINT>{kLine}));
    ASSERT_TRUE(bar.IsFlyout(0));
    EXPECT_EQ(ids(flyout()), (std::vector<UINT>{kLine, kArc, kBox}));
    EXPECT_EQ(SorrelinMessageBoxCount(), 0);
    // Now one command: the box, nothing changed.
    click(bar.m_hWnd, 5, 5, SORRELIN_BUTTON_MIDDLE);
    pump();
    ASSERT_EQ(SorrelinMessageBoxCount(), 1);
    const char *caption = nullptr, *text = nullptr;
    UINT style = 0;
    int answer = 0;
    ASSERT_TRUE(SorrelinGetMessageBox(0, &caption, &text, &style, &answer));
    EXPECT_STREQ(text, "Must have at least two buttons to create a flyout!");
    EXPECT_TRUE(bar.IsFlyout(0));
}

TEST_F(Flyouts, AFlyoutWithoutButtonsIsNeverOpenedAndItsButtonActsPlainly) {
    open_bar({kLine, kArc}, {});
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(450);
    then([&] { EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible()); });
    release(bar.m_hWnd, button.left + 5, button.top + 5);
    pump();
    EXPECT_EQ(frame.commands, (Names{"101 Ready"}));
}

} // namespace

namespace {

TEST_F(Flyouts, ClicksElsewhereCloseItAndOnlyThoseOffTheButtonGoOn) {
    struct Case {
        int button;
        int item; // bar item clicked while open
        Names commands;
    };
    const Case cases[] = {
        {SORRELIN_BUTTON_LEFT, 1, {"102 Ready"}}, // reaches its target
        {SORRELIN_BUTTON_LEFT, 0, {}},            // on the source button: only closes
        {SORRELIN_BUTTON_RIGHT, 1, {}},
        {SORRELIN_BUTTON_MIDDLE, 1, {}},
    };
    open_bar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button * 10 + c.item);
        frame.commands.clear();
        CRect r;
        bar.GetItemRect(c.item, &r);
        press(bar.m_hWnd, button.left + 5, button.top + 5);
        hold(450);
        release(bar.m_hWnd, button.left + 5, button.top + 5);
        click(bar.m_hWnd, r.left + 5, r.top + 5, c.button);
        pump();
        EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible());
        EXPECT_EQ(bar.GetItemID(0), kLine);
        EXPECT_EQ(frame.commands, c.commands);
    }
}

} // namespace

namespace {

TEST_F(Flyouts, DestroyingTheFrameInsideTheLoopEndsItUntouched) {
    open_bar();
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(450);
    then([&] {
        ASSERT_TRUE(flyout().m_pFlyoutParent->IsWindowVisible());
        frame.PostMessage(WM_CLOSE); // dispatched by the loop
    });
    pump();
    EXPECT_EQ(bar.m_hWnd, nullptr);
    EXPECT_TRUE(frame.commands.empty());
}

} // namespace

namespace {

TEST_F(Flyouts, APickTogglesACheckButtonLikeARelease) {
    open_bar();
    bar.SetButtonInfo(0, kLine, TBBS_CHECKBOX, 0);
    for (UINT expected : {static_cast<UINT>(TBBS_CHECKED), 0u}) {
        press(bar.m_hWnd, button.left + 5, button.top + 5);
        hold(450);
        release(bar.m_hWnd, button.left + 5, button.top + 5);
        key(VK_DOWN);
        key(VK_RETURN);
        pump();
        EXPECT_EQ(bar._GetButtonStyle(0) & TBBS_CHECKED, expected);
    }
    EXPECT_EQ(frame.commands, (Names{"104 Ready", "104 Ready"}));
    EXPECT_TRUE(flyout().m_bActivated);
}

} // namespace

namespace {

// The frame's prompts (WM_SETMESSAGESTRING) and the commands the bar posts
// itself, in the order they came.
struct Ordered : Flyouts {
    Names order() {
        Names out;
        for (const auto& d : log()) {
            if (d.window == frame.m_hWnd && d.message == WM_SETMESSAGESTRING)
                out.push_back("prompt " + std::to_string(d.wParam));
            else if (d.window == bar.m_hWnd && d.message == WM_COMMAND)
                out.push_back("command " + std::to_string(LOWORD(d.wParam)));
        }
        return out;
    }
};

TEST_F(Ordered, LeavingTheHeldButtonOpensAtOnceAndTheFrameHearsPromptsThenTheCommand) {
    open_bar();
    clear_log();
    DWORD pressed = 0;
    then([&] { pressed = SorrelinTickCount(); });
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(100);
    move(bar.m_hWnd, button.right + 10, button.top + 5); // off the button, not into the flyout
    then([&] {
        EXPECT_TRUE(flyout().m_pFlyoutParent->IsWindowVisible());
        EXPECT_LT(SorrelinTickCount() - pressed, 400u);
    });
    // Into the third button of the flyout (screen y: bottom + 2 * 21 + 5),
    // over the second on the way.
    move(bar.m_hWnd, button.left + 5, button.bottom + 26);
    move(bar.m_hWnd, button.left + 5, button.bottom + 47);
    release(bar.m_hWnd, button.left + 5, button.bottom + 47);
    pump();
    EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible());
    EXPECT_EQ(bar.GetItemID(0), kCurve);
    const std::string idle = std::to_string(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(order(), (Names{"prompt 105", "prompt 103", "prompt " + idle, "prompt " + idle, "command 103"}));
    EXPECT_EQ(frame.commands, (Names{"103 Ready"}));
}

TEST_F(Ordered, MovingOffTheFlyoutsButtonsClearsTheHighlightAndReleasingThenPicksNothing) {
    open_bar();
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(450);
    move(bar.m_hWnd, button.left + 5, button.bottom + 5);
    then([&] {
        EXPECT_EQ(flyout().m_nHighlight, 0);
        clear_log();
    });
    move(bar.m_hWnd, button.left + 60, button.bottom + 5); // beside the flyout, still captured
    then([&] { EXPECT_EQ(flyout().m_nHighlight, -1); });
    release(bar.m_hWnd, button.left + 60, button.bottom + 5);
    pump();
    const std::string idle = std::to_string(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(order(), (Names{"prompt " + idle, "prompt " + idle, "prompt " + idle}));
    EXPECT_EQ(bar.GetItemID(0), kLine);
    EXPECT_TRUE(frame.commands.empty());
}

// The frame prepares each flyout once, before it first shows.
TEST_F(Flyouts, EachFlyoutIsPreparedOnceAtItsFirstOpening) {
    open_bar({kLine, kArc});
    const UINT second[] = {kDisc, kLine};
    ASSERT_TRUE(bar.AddFlyout(1, second, 2));
    CRect other;
    bar.GetItemRect(1, &other);
    for (const CRect* r : {&button, &button, &other, &button}) {
        press(bar.m_hWnd, r->left + 5, r->top + 5);
        hold(450);
        release(bar.m_hWnd, r->left + 5, r->top + 5);
        key(VK_ESCAPE);
    }
    pump();
    auto* f1 = static_cast<YToolBar*>(bar.m_arrFlyouts[1]);
    EXPECT_EQ(frame.activated, (std::vector<std::pair<YToolBar*, bool>>{{&flyout(), false}, {f1, false}}));
    EXPECT_TRUE(flyout().m_bActivated);
}

// What ends the loop from outside: each leaves the flyout closed with no
// command, and the next click is the application's again.
TEST_F(Flyouts, ACancelledModeOrTheApplicationsDeactivationEndsTheLoop) {
    const std::function<void()> enders[] = {
        [this] { then([this] { flyout().SendMessage(WM_CANCELMODE); }); },
        [this] { deactivate_app(); },
        [this] { then([this] { flyout().EnableWindow(FALSE); }); },
    };
    open_bar();
    CRect arc;
    bar.GetItemRect(1, &arc);
    int row = 0;
    for (const auto& end : enders) {
        SCOPED_TRACE(row++);
        frame.commands.clear();
        press(bar.m_hWnd, button.left + 5, button.top + 5);
        hold(450);
        release(bar.m_hWnd, button.left + 5, button.top + 5);
        key(VK_DOWN);
        end();
        then([&] { EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible()); });
        click(bar.m_hWnd, arc.left + 5, arc.top + 5);
        pump();
        flyout().EnableWindow(TRUE);
        EXPECT_EQ(flyout().m_nHighlight, -1);
        EXPECT_EQ(bar.GetItemID(0), kLine);
        EXPECT_EQ(frame.commands, (Names{"102 Ready"}));
    }
}

// The bar dying while the loop waits or dispatches: the loop ends without
// touching it, and nothing is posted.
TEST_F(Flyouts, TheBarDestroyedInsideTheLoopEndsIt) {
    const std::function<void()> killers[] = {
        [this] { then([this] { owned->DestroyWindow(); }); },       // while it waits
        [this] { then([this] { owned->PostMessage(WM_CLOSE); }); }, // dispatched by it
        [this] { then([this] { owned.reset(); }); },                // the object, flyouts and all
    };
    int row = 0;
    for (const auto& kill : killers) {
        SCOPED_TRACE(row++);
        owned = std::make_unique<YToolBar>();
        YToolBar& b = *owned;
        make(b, {kLine, kArc});
        const UINT fly[] = {kBox, kDisc};
        ASSERT_TRUE(b.AddFlyout(0, fly, 2));
        const int windows = SorrelinWindowCount();
        CRect r;
        b.GetItemRect(0, &r);
        press(b.m_hWnd, r.left + 5, r.top + 5);
        hold(450);
        then([&] { ASSERT_NE(CWnd::GetCapture(), nullptr); });
        kill();
        pump();
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_TRUE(frame.commands.empty());
        owned.reset();
        EXPECT_EQ(SorrelinWindowCount(), windows - 3); // the bar, the flyout and its holder
    }
    owned = std::make_unique<YToolBar>();
}

// Commands the frame does not know have no image: the flyout still opens
// and offers them, and a pick runs the command though the button keeps
// its own command and image.
TEST_F(Ordered, CommandsWithoutImagesArePickedButLeaveTheButtonAsItWas) {
    open_bar({kLine, kArc}, {kUnknown, kBox});
    const std::vector<int> before = slots(bar);
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(450);
    release(bar.m_hWnd, button.left + 5, button.top + 5);
    key(VK_DOWN);
    key(VK_RETURN);
    pump();
    EXPECT_EQ(bar.GetItemID(0), kLine);
    EXPECT_EQ(slots(bar), before);
    const std::string idle = std::to_string(AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(order(), (Names{"prompt " + idle, "prompt " + idle, "command 999"}));
}

// The script running out with the flyout open: the loop gets WM_QUIT,
// closes it and posts the quit again for the loop outside.
TEST_F(Flyouts, TheEndOfTheScriptUnwindsAnOpenFlyout) {
    open_bar();
    expect_idle_quits(1);
    press(bar.m_hWnd, button.left + 5, button.top + 5);
    hold(450);
    pump();
    EXPECT_FALSE(flyout().m_pFlyoutParent->IsWindowVisible());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_TRUE(frame.commands.empty());
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

} // namespace

namespace {

struct PlacedFlyout : YFlyout {
    using YFlyout::AdjustFly;
};

// Where a flyout of five buttons opens, by the source bar's side and its
// place on the screen (1024 x 768): from the source button b, for a size
// of 24 x 106 (vertical) or 116 x 22 (horizontal).
TEST_F(Flyouts, PlacementFollowsTheBarsSideAndKeepsToTheScreen) {
    struct Case {
        const char* name;
        RECT frame;  // screen
        DWORD style; // of the source bar
        // The flyout's top-left from the button's rectangle.
        std::function<CPoint(const CRect&)> at;
        CSize size;
    };
    const CSize down(24, 106), across(116, 22);
    const Case cases[] = {
        {"top", {100, 100, 500, 300}, CBRS_TOP, [](const CRect& b) { return CPoint(b.left, b.bottom); }, down},
        {"floating", {100, 100, 500, 300}, CBRS_LEFT | CBRS_FLOATING,
         [](const CRect& b) { return CPoint(b.left, b.bottom); }, across},
        {"bottom", {100, 100, 500, 300}, CBRS_BOTTOM, [](const CRect& b) { return CPoint(b.left, b.top - 106); },
         down},
        {"bottom at the screen's top", {100, 0, 500, 80}, CBRS_BOTTOM,
         [](const CRect& b) { return CPoint(b.left, b.bottom); }, down},
        {"top at the screen's bottom", {100, 680, 500, 768}, CBRS_TOP,
         [](const CRect& b) { return CPoint(b.left, b.top - 106); }, down},
        {"left", {100, 100, 500, 300}, CBRS_LEFT, [](const CRect& b) { return CPoint(b.right, b.top); }, across},
        {"left at the screen's right", {950, 100, 1350, 300}, CBRS_LEFT,
         [](const CRect& b) { return CPoint(b.left - 116, b.top); }, across},
        {"right", {100, 100, 500, 300}, CBRS_RIGHT, [](const CRect& b) { return CPoint(b.left - 116, b.top); },
         across},
        {"right at the screen's left", {-400, 100, 50, 300}, CBRS_RIGHT,
         [](const CRect& b) { return CPoint(b.right, b.top); }, across},
    };
    PlacedFlyout fly;
    ASSERT_TRUE(fly.Create(&frame, TRUE));
    const UINT five[] = {kBox, kDisc, kCurve, kArc, kLine};
    fly.SetButtonIDs(five, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame.SetWindowPos(nullptr, c.frame.left, c.frame.top, c.frame.right - c.frame.left,
                           c.frame.bottom - c.frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
        YToolBar source;
        make(source, {kLine, kArc}, c.style & ~CBRS_TOP);
        source.SetBarStyle((source.GetBarStyle() & ~CBRS_ALIGN_ANY) | c.style);
        frame.RecalcLayout();
        CRect b;
        source.GetItemRect(1, &b);
        source.MapWindowPoints(nullptr, &b);
        fly.AdjustFly(&source, 1);
        CRect shown;
        fly.m_pFlyoutParent->GetWindowRect(&shown);
        EXPECT_EQ(shown, CRect(c.at(b), c.size));
        CRect inside;
        fly.GetWindowRect(&inside);
        EXPECT_EQ(inside, shown); // the bar fills its holder
        EXPECT_TRUE(fly.m_pFlyoutParent->IsWindowVisible());
        fly.m_pFlyoutParent->ShowWindow(SW_HIDE);
    }
}

} // namespace

namespace {

// Flyouts added, opened, picked from and removed in each of the three ways
// (the button removed, the buttons replaced, the toolbar destroyed) leave
// no window or GDI object behind.
struct Removable : YToolBar {
    using YToolBar::RemoveButton;
};

TEST_F(Flyouts, TwoHundredFlyoutsLeaveNothingBehind) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    const UINT fly[] = {kBox, kDisc, kCurve};
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        auto b = std::make_unique<Removable>();
        make(*b, {kLine, kArc});
        ASSERT_TRUE(b->AddFlyout(1, fly, 3));
        ASSERT_TRUE(b->AddFlyout(1, fly, 2)); // replaces the first
        CRect r;
        b->GetItemRect(1, &r);
        press(b->m_hWnd, r.left + 5, r.top + 5);
        hold(450);
        release(b->m_hWnd, r.left + 5, r.top + 5);
        key(VK_UP);
        key(VK_RETURN);
        pump();
        ASSERT_EQ(b->GetItemID(1), kDisc);
        switch (i % 3) {
        case 0:
            EXPECT_TRUE(b->RemoveButton(1));
            EXPECT_FALSE(b->IsFlyout(1));
            break;
        case 1:
            b->SetButtonIDs(fly, 2);
            EXPECT_FALSE(b->IsFlyout(1));
            break;
        default: b->DestroyWindow(); break; // the flyouts go with the object
        }
        b.reset();
        pump();
        ASSERT_EQ(SorrelinWindowCount(), windows);
        ASSERT_EQ(SorrelinGdiObjectCount(0), objects);
    }
    EXPECT_EQ(frame.commands.size(), 200u);
}

} // namespace

namespace {

// A flyout follows its toolbar's button size, whether the frame asks for
// large buttons before it is made or the toolbar changes size later, and
// a copy of the toolbar has the same flyouts.
TEST_F(Flyouts, FlyoutsFollowTheirToolbarsSizeAndCopies) {
    frame.m_bLargeButtons = TRUE;
    open_bar();
    EXPECT_EQ(flyout().m_sizeButton, CSize(32, 30));
    EXPECT_EQ(flyout().CalcFixedLayout(FALSE), CSize(32, 88));
    bar.SetSizes(CSize(24, 22), CSize(16, 15));
    EXPECT_EQ(flyout().m_sizeButton, CSize(24, 22));
    EXPECT_EQ(flyout().m_sizeImage, CSize(16, 15));
    EXPECT_EQ(flyout().GetNumberImages(), 3);
    YToolBar copy;
    ASSERT_TRUE(copy.CreateCopy(&frame, bar));
    copy.m_bAutoDelete = FALSE;
    ASSERT_TRUE(copy.IsFlyout(0));
    EXPECT_FALSE(copy.IsFlyout(1));
    EXPECT_EQ(ids(*static_cast<YFlyout*>(copy.m_arrFlyouts[0])), (std::vector<UINT>{kBox, kDisc, kCurve}));
    EXPECT_NE(copy.m_arrFlyouts[0], bar.m_arrFlyouts[0]);
}

} // namespace

namespace {

// New system colours reach a flyout's images too, though its holder is no
// child of the frame.
TEST_F(Flyouts, FlyoutImagesFollowTheSystemColours) {
    open_bar();
    EXPECT_EQ(pixel(flyout().m_hbmImages, 0, 0), RGB(192, 192, 192));
    const int index[] = {COLOR_BTNFACE};
    const COLORREF face[] = {RGB(0, 128, 0)};
    ASSERT_TRUE(SetSysColors(1, index, face));
    pump();
    EXPECT_EQ(pixel(flyout().m_hbmImages, 0, 0), RGB(0, 128, 0));
    EXPECT_EQ(pixel(bar.m_hbmImages, 0, 0), RGB(0, 128, 0));
}

} // namespace
