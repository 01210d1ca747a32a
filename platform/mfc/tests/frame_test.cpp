// Frames, control bars and the command paths: the bars' layout, a
// toolbar's press and its command to the frame, the update handlers'
// states and the disabling of commands without handler, prompts in the
// status bar, tool tips after their delay and fly-by prompts.
#include "sorrelin/comctl/tooltips.h"
#include "sorrelin/mfc.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using sorrelin_ui::UiTest;

namespace {

// The tool-tip window among the top-level windows.
HWND find_tip(HWND top) {
    for (HWND h = GetWindow(top, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char name[64];
        if (GetClassNameA(h, name, sizeof name) && std::string(name) == TOOLTIPS_CLASSA) return h;
    }
    return nullptr;
}

class Frame : public CFrameWnd {
  public:
    using CFrameWnd::idleLayout;
    using CFrameWnd::idleNotify;
    UINT idle_flags() const { return m_nIdleFlags; }
    std::vector<std::string> calls;
    int check = 1;
    afx_msg void OnTen() { calls.push_back("ten, status \"" + status() + "\""); }
    afx_msg void OnUpdateEleven(CCmdUI* ui) { ui->SetCheck(check); }
    afx_msg void OnUpdateTen(CCmdUI* ui) { ui->Enable(TRUE); }
    std::string status() {
        CWnd* bar = GetMessageBar();
        CString s;
        if (bar) bar->GetWindowText(s);
        return static_cast<LPCSTR>(s);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Frame, CFrameWnd)
ON_COMMAND(10, OnTen)
ON_UPDATE_COMMAND_UI(10, OnUpdateTen)
ON_UPDATE_COMMAND_UI(11, OnUpdateEleven)
END_MESSAGE_MAP()

struct Bars : UiTest {
    HMODULE res = nullptr;
    HINSTANCE previous = nullptr;
    Frame frame;
    CToolBar tools;
    CStatusBar status;
    const UINT ids[4] = {10, 0, 11, 12};

    void SetUp() override {
        UiTest::SetUp();
        // A folder a test: ctest runs them side by side.
        const std::string dir =
            std::string(MFC_SCRATCH) + "/bars/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/bars.rc")
            << "STRING 10 \"Open the file\\nOpen\"\nSTRING 11 \"Snap\\nSnap to grid\"\n";
        ASSERT_EQ(
            std::system((std::string(MFC_RESCOMP) + " " + dir + "/bars.rc " + dir + "/bars.vlt").c_str()), 0);
        res = LoadLibraryExA((dir + "/bars.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(res, nullptr);
        previous = AfxGetResourceHandle();
        AfxSetResourceHandle(res);
    }
    void TearDown() override {
        if (frame.m_hWnd) frame.DestroyWindow();
        AfxSetResourceHandle(previous);
        if (res) FreeLibrary(res);
        UiTest::TearDown();
    }
    void make(DWORD bar_style) {
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}));
        ASSERT_TRUE(tools.Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP | bar_style));
        ASSERT_TRUE(tools.SetButtons(ids, 4));
        ASSERT_TRUE(status.Create(&frame));
        frame.RecalcLayout();
        pump();
    }
};

TEST_F(Bars, BarsTakeTheirSidesAndOnlyFrameChildrenAreListed) {
    make(0);
    CRect r;
    tools.GetWindowRect(&r);
    // Buttons 22 high, top and bottom border 3, the bottom groove 2.
    EXPECT_EQ(r, CRect(0, 0, 300, 30));
    status.GetWindowRect(&r);
    // The text 13 high, the pane's edges and borders 2 each, the top groove 2.
    EXPECT_EQ(r, CRect(0, 200 - 23, 300, 200));
    ASSERT_EQ(frame.m_listControlBars.GetSize(), 2);
    EXPECT_EQ(frame.m_listControlBars[0], &tools);
    EXPECT_EQ(frame.GetControlBar(AFX_IDW_STATUS_BAR), &status);
    // A bar inside a plain window is in no list.
    CWnd holder;
    ASSERT_TRUE(holder.CreateEx(0, nullptr, "", WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, nullptr));
    CToolBar inner;
    ASSERT_TRUE(inner.Create(&holder));
    EXPECT_EQ(frame.m_listControlBars.GetSize(), 2);
    // Items: separators their own width, each step less the shared border.
    tools.GetItemRect(2, &r);
    EXPECT_EQ(r, CRect(6 + 23 + 5, 3, 6 + 23 + 5 + 24, 25));
    EXPECT_EQ(tools.HitTest(CPoint(31, 10)), -1); // the separator
    EXPECT_EQ(tools.HitTest(CPoint(40, 10)), 2);
    // The bar's id toggles it.
    frame.SendMessage(WM_COMMAND, AFX_IDW_TOOLBAR);
    EXPECT_FALSE(tools.IsVisible());
    frame.SendMessage(WM_COMMAND, AFX_IDW_TOOLBAR);
    EXPECT_TRUE(tools.IsVisible());
}

TEST_F(Bars, UpdateHandlersSetTheButtonsAndCommandsWithoutHandlerAreDisabled) {
    make(0);
    const struct {
        int check;
        UINT eleven;
    } cases[] = {
        {0, TBBS_CHECKBOX}, {1, TBBS_CHECKBOX | TBBS_CHECKED}, {2, TBBS_CHECKBOX | TBBS_INDETERMINATE}};
    for (const auto& c : cases) {
        frame.check = c.check;
        tools.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        EXPECT_EQ(tools.GetButtonStyle(2), c.eleven) << c.check;
        EXPECT_EQ(tools.GetButtonStyle(0), static_cast<UINT>(TBBS_BUTTON));
        EXPECT_EQ(tools.GetButtonStyle(3), static_cast<UINT>(TBBS_DISABLED));
    }
    frame.m_bAutoMenuEnable = FALSE;
    tools.SetButtonStyle(3, 0);
    tools.SendMessage(WM_IDLEUPDATECMDUI, FALSE);
    EXPECT_EQ(tools.GetButtonStyle(3), 0u);
}

TEST_F(Bars, APressShowsThePromptAndTheReleaseRunsTheCommand) {
    make(0);
    press(tools.m_hWnd, 10, 10);
    then([&] {
        EXPECT_EQ(frame.status(), "Open the file");
        EXPECT_EQ(tools.GetButtonStyle(0), static_cast<UINT>(TBBS_PRESSED));
    });
    move(tools.m_hWnd, 100, 10); // off: shown raised
    then([&] { EXPECT_EQ(tools.GetButtonStyle(0), 0u); });
    release(tools.m_hWnd, 100, 10); // released off: nothing
    press(tools.m_hWnd, 10, 10);
    release(tools.m_hWnd, 10, 10);
    pump();
    EXPECT_EQ(frame.calls, (std::vector<std::string>{"ten, status \"Ready\""}));
    // A disabled button takes no press.
    press(tools.m_hWnd, 60, 10);
    then([&] { EXPECT_EQ(CWnd::GetCapture(), nullptr); });
    release(tools.m_hWnd, 60, 10);
    pump();
    EXPECT_EQ(frame.calls.size(), 1u);
}

TEST_F(Bars, TipsComeAfterTheirDelayAndFlyByShowsThePrompt) {
    make(CBRS_TOOLTIPS | CBRS_FLYBY);
    move(tools.m_hWnd, 40, 10);
    pump();
    EXPECT_EQ(frame.status(), "Snap");
    const HWND tip = find_tip(frame.m_hWnd);
    ASSERT_NE(tip, nullptr);
    EXPECT_FALSE(IsWindowVisible(tip));
    wait(499);
    pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    wait(1);
    pump();
    EXPECT_TRUE(IsWindowVisible(tip));
    char text[80];
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "Snap to grid");
    // Off the items: hidden, and the idle prompt.
    move(tools.m_hWnd, 200, 10);
    pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(frame.status(), "Ready");
}

} // namespace

namespace {

// The bar check toggles a bar of the frame (FALSE for an id it has not); a
// delayed layout waits for the idle update, marked for its notification.
TEST_F(Bars, TheBarCheckTogglesABarAndADelayedLayoutWaitsForTheIdleUpdate) {
    make(0);
    EXPECT_TRUE(frame.OnBarCheck(AFX_IDW_TOOLBAR));
    EXPECT_FALSE(tools.IsVisible());
    EXPECT_FALSE(frame.OnBarCheck(0xE8FE));
    EXPECT_TRUE(frame.OnBarCheck(AFX_IDW_TOOLBAR));
    EXPECT_TRUE(tools.IsVisible());
    tools.ShowWindow(SW_HIDE);
    frame.DelayRecalcLayout(TRUE);
    EXPECT_EQ(frame.idle_flags(), static_cast<UINT>(Frame::idleLayout | Frame::idleNotify));
    frame.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(frame.idle_flags(), 0u);
    frame.DelayRecalcLayout(FALSE);
    EXPECT_EQ(frame.idle_flags(), static_cast<UINT>(Frame::idleLayout));
    frame.RecalcLayout();
    EXPECT_EQ(frame.idle_flags(), 0u);
}

// A bar that notes its deletion.
struct NotedBar : CToolBar {
    bool* deleted;
    explicit NotedBar(bool* d) : deleted(d) {}
    ~NotedBar() override { *deleted = true; }
};

struct FloatingBars : Bars {
    void SetUp() override {
        CDC::GetHalftoneBrush(); // made once a process, before the leak count
        Bars::SetUp();
    }
};

// A floating bar destroyed while alone in its floating frame takes the
// frame with it; it hears WM_DESTROY and WM_NCDESTROY once, one deleting
// itself is deleted once, and neither is touched afterwards (the sanitizer
// build catches a read of a deleted bar).
TEST_F(FloatingBars, ABarDestroyedAloneInItsFloatingFrameTakesTheFrame) {
    make(0);
    frame.EnableDocking(CBRS_ALIGN_ANY);
    const UINT kId = 0xE820;
    for (const bool auto_delete : {true, false}) {
        SCOPED_TRACE(auto_delete ? "deleting itself" : "kept by its owner");
        bool deleted = false;
        auto* bar = new NotedBar(&deleted);
        ASSERT_TRUE(bar->Create(&frame, WS_CHILD | WS_VISIBLE | CBRS_TOP, kId));
        ASSERT_TRUE(bar->SetButtons(ids, 4));
        bar->EnableDocking(CBRS_ALIGN_ANY);
        bar->m_bAutoDelete = auto_delete;
        frame.FloatControlBar(bar, CPoint(100, 100));
        pump();
        CFrameWnd* floating = bar->GetParentFrame();
        ASSERT_NE(floating, &frame);
        const HWND floating_window = floating->m_hWnd, bar_window = bar->m_hWnd;
        clear_log();
        bar->DestroyWindow();
        const std::vector<UINT> seen = messages_of(bar_window);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_DESTROY)), 1);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), static_cast<UINT>(WM_NCDESTROY)), 1);
        pump();
        EXPECT_FALSE(::IsWindow(floating_window));
        EXPECT_EQ(deleted, auto_delete);
        EXPECT_EQ(frame.GetControlBar(kId), nullptr);
        if (!auto_delete) {
            EXPECT_EQ(bar->m_pDockBar, nullptr);
            delete bar;
        }
        frame.RecalcLayout();
    }
}

struct FrameFocus : UiTest {};

// Activation leaving the frame remembers its focused child; coming back
// gives it the focus again, or the frame itself when that child went or
// was disabled.
TEST_F(FrameFocus, ActivationGivesTheFocusBackToTheLastFocusedChild) {
    enum Then { kept, destroyed, disabled };
    for (Then then : {kept, destroyed, disabled}) {
        SCOPED_TRACE(then);
        CFrameWnd frame;
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}));
        CEdit first, second;
        ASSERT_TRUE(first.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), &frame, 1));
        ASSERT_TRUE(second.Create(WS_CHILD | WS_VISIBLE, CRect(10, 40, 100, 60), &frame, 2));
        SetActiveWindow(frame.m_hWnd);
        second.SetFocus();
        CWnd other;
        ASSERT_TRUE(other.CreateEx(0, nullptr, "other", WS_POPUP | WS_VISIBLE, 400, 0, 50, 50, nullptr, nullptr));
        SetActiveWindow(other.m_hWnd);
        EXPECT_NE(GetFocus(), second.m_hWnd);
        if (then == destroyed) second.DestroyWindow();
        if (then == disabled) second.EnableWindow(FALSE);
        SetActiveWindow(frame.m_hWnd);
        EXPECT_EQ(GetFocus(), then == kept ? second.m_hWnd : frame.m_hWnd);
        other.DestroyWindow();
        frame.DestroyWindow();
    }
}

} // namespace
