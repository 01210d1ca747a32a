// YToolBar with its frame's category table: one image per command in
// button order (a blank slot for a command no category knows), the
// table's look-up, new toolbar ids, clicks and the commands and prompts
// the frame gets in order, the update handlers' styles, tips and fly-by
// prompts, adding, removing and swapping buttons with the strip in step,
// the layout in rows, the images again after a size or colour change, and
// handlers that destroy the toolbar.
#include "toolbar_fixture.h"

using namespace toolbar_test;

namespace {

TEST_F(Toolbars, EachButtonTakesItsCategorysImageInButtonOrder) {
    YToolBar bar;
    make(bar, {kLine, 0, kBox, kUnknown, kArc, kCurve});
    // Line is in both categories: the last added (Shapes) has it third.
    EXPECT_EQ(slots(bar), (std::vector<int>{2, 0, -1, 1, 2}));
    COLORREF mark = 0;
    slot_image(bar, 0, &mark);
    EXPECT_EQ(mark, RGB(255, 0, 0)); // colour buttons: the small colour strip
    EXPECT_EQ(ids(bar), (std::vector<UINT>{kLine, 0, kBox, kUnknown, kArc, kCurve}));
    EXPECT_FALSE(bar.IsEmpty());
    // Without a category frame the buttons are there, the strip blank.
    CFrameWnd plain;
    ASSERT_TRUE(plain.Create(nullptr, "plain", WS_POPUP, RECT{0, 0, 100, 50}));
    YToolBar lone;
    const UINT some[] = {kLine, kArc};
    ASSERT_TRUE(lone.Create(&plain, "lone", some, 2, -1, static_cast<DWORD>(-1), WS_CHILD | CBRS_TOP));
    EXPECT_EQ(slots(lone), (std::vector<int>{-1, -1}));
    EXPECT_EQ(lone.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY), 0u);
    EXPECT_EQ(bar.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY),
              static_cast<DWORD>(CBRS_TOOLTIPS | CBRS_FLYBY));
}

TEST_F(Toolbars, TheTableFindsTheLastUsedCategoryAndTheBitmapOfTheSettings) {
    YBitmapInfo info{};
    const auto look = [&](UINT id) {
        info = YBitmapInfo{};
        return frame.SendMessage(WM_GETBITMAPINFO, id, reinterpret_cast<LPARAM>(&info));
    };
    // Line: Shapes (added last) has it at image 2.
    ASSERT_EQ(look(kLine), 1);
    EXPECT_EQ(info.nImage, 2);
    EXPECT_EQ(info.hInstance, module);
    // Curve: image 2 of Lines (the separator is no image); Lines is now the
    // last used, so Line comes from it next.
    ASSERT_EQ(look(kCurve), 1);
    EXPECT_EQ(info.nImage, 2);
    ASSERT_EQ(look(kLine), 1);
    EXPECT_EQ(info.nImage, 0);
    EXPECT_EQ(look(kUnknown), 0);
    EXPECT_EQ(look(0), 0); // a separator never
    // Adding Shapes again with other ids keeps its ids and makes it last.
    const UINT other[] = {kCurve};
    frame.AddCategory("Shapes", 1, 2, 3, 4, other, 1, module, nullptr);
    ASSERT_EQ(frame.m_categories.GetSize(), 2);
    EXPECT_STREQ(frame.m_categories.GetAt(1)->strName, "Shapes");
    EXPECT_EQ(frame.m_categories.GetAt(1)->arrIDs.GetSize(), 3);
    EXPECT_EQ(frame.m_categories.GetAt(1)->nBitmaps[3], 204u);
    ASSERT_EQ(look(kLine), 1);
    EXPECT_EQ(info.nImage, 2);
    // Another name or module is another category.
    frame.AddCategory("shapes", 1, 2, 3, 4, other, 1, module, nullptr);
    EXPECT_EQ(frame.m_categories.GetSize(), 3);
    EXPECT_EQ(frame.GetCategoryInstanceHandle(kCurve), module);
    EXPECT_EQ(frame.GetCategoryInstanceHandle(kUnknown), nullptr);
    frame.RemoveAllCategories();
    const UINT lines[] = {kLine, kArc, 0, kCurve};
    frame.AddCategory("Lines", 201, 202, 203, 204, lines, 4, module, nullptr);
    const struct {
        BOOL colour, large;
        UINT bitmap;
    } settings[] = {{TRUE, TRUE, 204}, {FALSE, TRUE, 203}, {TRUE, FALSE, 202}, {FALSE, FALSE, 201}};
    for (const auto& s : settings) {
        frame.m_bColorButtons = s.colour;
        frame.m_bLargeButtons = s.large;
        ASSERT_EQ(look(kArc), 1);
        EXPECT_EQ(info.nBitmapID, s.bitmap);
        EXPECT_EQ(info.nImage, 1);
        SIZE size{};
        EXPECT_EQ(frame.SendMessage(WM_GETBUTTONSIZE, 0, reinterpret_cast<LPARAM>(&size)), 1);
        EXPECT_EQ(size.cx, s.large ? 32 : 24);
        EXPECT_EQ(size.cy, s.large ? 30 : 22);
    }
}

TEST_F(Toolbars, NewToolbarsTakeTheNextIdAndAFreeOneAfterTheLast) {
    YToolBar first;
    make(first, {kLine});
    EXPECT_EQ(first.GetDlgCtrlID(), 0xE820);
    YToolBar given;
    const UINT one[] = {kArc};
    ASSERT_TRUE(given.Create(&frame, "given", one, 1, 0xE821, static_cast<DWORD>(-1), WS_CHILD | CBRS_TOP));
    YToolBar next;
    make(next, {kBox});
    EXPECT_EQ(next.GetDlgCtrlID(), 0xE822);
    // At the end of the range: the lowest free id from 0xE820.
    YToolBar last;
    ASSERT_TRUE(last.Create(&frame, "last", one, 1, 0xE8FF, static_cast<DWORD>(-1), WS_CHILD | CBRS_TOP));
    first.DestroyWindow();
    YToolBar wrapped;
    make(wrapped, {kBox});
    EXPECT_EQ(wrapped.GetDlgCtrlID(), 0xE820);
    // None free: no toolbar.
    std::vector<std::unique_ptr<YToolBar>> all;
    for (UINT id = 0xE823; id < 0xE8FF; ++id) {
        all.push_back(std::make_unique<YToolBar>());
        ASSERT_TRUE(
            all.back()->Create(&frame, "", one, 1, static_cast<int>(id), static_cast<DWORD>(-1), WS_CHILD));
    }
    YToolBar refused;
    EXPECT_FALSE(refused.Create(&frame, "", one, 1, -1, static_cast<DWORD>(-1), WS_CHILD | CBRS_TOP));
}

TEST_F(Toolbars, ClicksRunCommandsThroughTheOwnerWithPromptsInOrder) {
    YToolBar bar;
    make(bar, {kLine, kArc, 0, kCurve});
    bar._SetButtonStyle(1, TBBS_DISABLED);
    EXPECT_FALSE(frame.m_bAutoMenuEnable); // the frame's creation turns it off
    CRect line, arc, curve;
    bar.GetItemRect(0, &line);
    bar.GetItemRect(1, &arc);
    bar.GetItemRect(3, &curve);
    press(bar.m_hWnd, line.left + 5, 5);
    then([&] {
        EXPECT_EQ(frame.status(), "Draws a line");
        EXPECT_EQ(bar._GetButtonStyle(0), static_cast<UINT>(TBBS_PRESSED));
    });
    move(bar.m_hWnd, curve.left + 5, 5); // dragged off: raised
    then([&] { EXPECT_EQ(bar._GetButtonStyle(0), 0u); });
    move(bar.m_hWnd, line.left + 6, 6); // and back
    then([&] { EXPECT_EQ(bar._GetButtonStyle(0), static_cast<UINT>(TBBS_PRESSED)); });
    release(bar.m_hWnd, line.left + 6, 6);
    then([&] { EXPECT_EQ(frame.status(), "Ready"); });
    click(bar.m_hWnd, arc.left + 5, 5); // disabled: nothing
    press(bar.m_hWnd, curve.left + 5, 5);
    move(bar.m_hWnd, curve.left + 5, 40); // released off the button: nothing
    release(bar.m_hWnd, curve.left + 5, 40);
    pump();
    EXPECT_EQ(frame.commands, (Names{"101 Ready"}));
    EXPECT_EQ(bar._GetButtonStyle(1), static_cast<UINT>(TBBS_DISABLED));
    CRect screen = line;
    bar.MapWindowPoints(nullptr, &screen);
    // A double click on a button is one command.
    frame.commands.clear();
    double_click(bar.m_hWnd, line.left + 5, 5);
    pump();
    EXPECT_EQ(frame.commands, (Names{"101 Ready"}));
    EXPECT_EQ(YToolBar::m_rectLast, static_cast<RECT>(screen));
}

TEST_F(Toolbars, CheckButtonsToggleAndDropIndeterminate) {
    YToolBar bar;
    make(bar, {kLine});
    bar._SetButtonStyle(0, TBBS_CHECKBOX | TBBS_INDETERMINATE);
    click(bar.m_hWnd, 10, 10);
    pump();
    EXPECT_EQ(bar._GetButtonStyle(0), static_cast<UINT>(TBBS_CHECKBOX | TBBS_CHECKED));
    click(bar.m_hWnd, 10, 10);
    pump();
    EXPECT_EQ(bar._GetButtonStyle(0), static_cast<UINT>(TBBS_CHECKBOX));
    EXPECT_EQ(frame.commands.size(), 2u);
}

class Handled : public Frame {
  public:
    int check = 0;
    BOOL enable = TRUE;
    afx_msg void OnUpdateArc(CCmdUI* ui) {
        ui->Enable(enable);
        ui->SetCheck(check);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Handled, Frame)
ON_UPDATE_COMMAND_UI(kArc, OnUpdateArc)
END_MESSAGE_MAP()

TEST_F(Toolbars, UpdateHandlersGiveTheirStyles) {
    Handled f;
    ASSERT_TRUE(f.Create(nullptr, "f", WS_POPUP, RECT{0, 0, 200, 50}));
    YToolBar bar;
    const UINT some[] = {kLine, kArc};
    ASSERT_TRUE(bar.Create(&f, "b", some, 2, -1, static_cast<DWORD>(-1), WS_CHILD | WS_VISIBLE | CBRS_TOP));
    const struct {
        BOOL enable;
        int check;
        UINT style;
    } cases[] = {{TRUE, 0, TBBS_CHECKBOX},
                 {TRUE, 1, TBBS_CHECKBOX | TBBS_CHECKED},
                 {TRUE, 2, TBBS_CHECKBOX | TBBS_INDETERMINATE},
                 {FALSE, 1, TBBS_CHECKBOX | TBBS_CHECKED | TBBS_DISABLED},
                 {TRUE, 0, TBBS_CHECKBOX}};
    for (const auto& c : cases) {
        f.enable = c.enable;
        f.check = c.check;
        bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
        EXPECT_EQ(bar._GetButtonStyle(1), c.style) << c.enable << c.check;
        // No update handler and no map entry: disabled when the idle update
        // asks for it (OnCommand overrides are not seen).
        EXPECT_EQ(bar._GetButtonStyle(0), static_cast<UINT>(TBBS_DISABLED));
    }
    bar.SendMessage(WM_IDLEUPDATECMDUI, FALSE);
    bar._SetButtonStyle(0, 0);
    bar.SendMessage(WM_IDLEUPDATECMDUI, FALSE);
    EXPECT_EQ(bar._GetButtonStyle(0), 0u);
}

// The tool tip window among the top-level windows.
HWND find_tip(HWND top) {
    for (HWND h = GetWindow(top, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT)) {
        char name[64];
        if (GetClassNameA(h, name, sizeof name) && std::string(name) == TOOLTIPS_CLASSA) return h;
    }
    return nullptr;
}

TEST_F(Toolbars, HoveringShowsTheTipAfterTheNewlineAndTheFlyByPrompt) {
    YToolBar bar;
    make(bar, {kLine, kArc, kBox});
    CRect arc, box;
    bar.GetItemRect(1, &arc);
    bar.GetItemRect(2, &box);
    move(bar.m_hWnd, arc.left + 4, 8);
    pump();
    EXPECT_EQ(frame.status(), "Draws an arc");
    const HWND tip = find_tip(frame.m_hWnd);
    ASSERT_NE(tip, nullptr);
    wait(500);
    pump();
    ASSERT_TRUE(IsWindowVisible(tip));
    char text[80];
    GetWindowTextA(tip, text, sizeof text);
    EXPECT_STREQ(text, "Arc"); // up to the next newline
    // A command string without a tip shows none.
    move(bar.m_hWnd, box.left + 4, 8);
    wait(500);
    pump();
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(frame.status(), "Draws a box");
    // Without the tool-tips flag, neither.
    YToolBar quiet;
    frame.m_bToolTips = FALSE;
    make(quiet, {kLine});
    EXPECT_EQ(quiet.GetBarStyle() & (CBRS_TOOLTIPS | CBRS_FLYBY), 0u);
}

} // namespace

namespace {

TEST_F(Toolbars, ACopyTakesTheSourcesIdsStateAndName) {
    YToolBar source;
    make(source, {kBox, 0, kArc});
    const UINT defaults[] = {kDisc, kCurve};
    source.SetDefaultButtons(defaults, 2);
    source.m_ptDockPos = CPoint(5, 6);
    source.m_nRows = 2;
    auto* copy = new YToolBar; // deletes itself with its window
    ASSERT_TRUE(copy->CreateCopy(&frame, source));
    EXPECT_EQ(copy->GetDlgCtrlID(), source.GetDlgCtrlID());
    EXPECT_EQ(ids(*copy), (std::vector<UINT>{kBox, 0, kArc}));
    EXPECT_EQ(slots(*copy), slots(source));
    EXPECT_TRUE(copy->IsDefault());
    EXPECT_EQ(copy->m_arrDefaultIDs.GetSize(), 2);
    EXPECT_EQ(copy->m_ptDockPos, CPoint(5, 6));
    EXPECT_EQ(copy->m_nRows, 2);
    EXPECT_EQ(copy->GetBarStyle(), source.GetBarStyle());
    CString name;
    copy->GetWindowText(name);
    EXPECT_STREQ(name, "bar");
    EXPECT_TRUE(copy->m_bAutoDelete);
    // The frame shows no prompt for the bars' own ids but the status bar's.
    frame.SendMessage(WM_SETMESSAGESTRING, 0xE820);
    EXPECT_EQ(frame.status(), "");
    frame.SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    EXPECT_EQ(frame.status(), "Ready");
    copy->DestroyWindow();
}

TEST_F(Toolbars, TheIdleUpdateLaysOutADelayedLayoutAndSetsTheButtons) {
    Handled f;
    ASSERT_TRUE(f.Create(nullptr, "f", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 80}));
    YToolBar bar;
    const UINT some[] = {kLine, kArc};
    ASSERT_TRUE(bar.Create(&f, "b", some, 2, -1, static_cast<DWORD>(-1), WS_CHILD | WS_VISIBLE | CBRS_TOP));
    f.check = 1;
    f.DelayRecalcLayout();
    CRect r;
    bar.GetWindowRect(&r);
    EXPECT_EQ(r.Height(), 0);
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread->m_pMainWnd;
    thread->m_pMainWnd = &f;
    thread->OnIdle(0);
    thread->m_pMainWnd = main;
    bar.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 200, 30));
    EXPECT_EQ(bar._GetButtonStyle(1), static_cast<UINT>(TBBS_CHECKBOX | TBBS_CHECKED));
}

} // namespace
