// The dialog bar: its one-row layout read back from the children, floating
// rows, heights and button sizes, the bitmaps of each module, the
// sections' insertion and removal, hit tests and the idle update.
#include "dialog_bar_fixture.h"
#include "pictures.h"

#include "sorrelin/user/testing.h"

using namespace dialog_bar_test;

BEGIN_MESSAGE_MAP(dialog_bar_test::Frame, CCustomFrame)
ON_UPDATE_COMMAND_UI(302, OnUpdateZoom)
ON_COMMAND(203, OnGo)
END_MESSAGE_MAP()

namespace {

struct Placed {
    HWND window;
    CRect rect;
};

// Row height 3 + 3 + 22 + 2 = 30. Own controls by their left edges (the
// edit and the static share one, the edit first in child order); buttons
// 24 x 22 with the drop-down 14 wider, neighbours sharing a line; "button"
// children as high as the buttons; sections after gaps of 3.
TEST_F(DialogBars, DockedOneRowOfOwnControlsAndSectionsWithGaps) {
    make();
    const HWND combo = item(b, 402);
    const int combo_h = in(combo, b->m_hWnd).Height();
    const Placed expected[] = {
        {item(&bar, 201), CRect(0, 4, 24, 26)},      {item(&bar, 202), CRect(23, 4, 61, 26)},
        {item(&bar, 203), CRect(61, 4, 91, 26)},     {item(&bar, 204), CRect(91, 10, 131, 20)},
        {item(&bar, 65535), CRect(131, 10, 151, 20)}, {a->m_hWnd, CRect(153, 0, 263, 30)},
        {item(a, 301), CRect(0, 4, 24, 26)},         {item(a, 302), CRect(23, 4, 47, 26)},
        {item(a, 303), CRect(46, 4, 70, 26)},        {item(a, 304), CRect(70, 10, 110, 20)},
        {b->m_hWnd, CRect(266, 0, 410, 30)},         {item(b, 401), CRect(0, 10, 40, 20)},
        {combo, CRect(40, (30 - combo_h) / 2, 100, (30 - combo_h) / 2 + combo_h)},
        {item(b, 403), CRect(100, 10, 120, 20)},     {item(b, 404), CRect(120, 4, 144, 26)},
    };
    for (const Placed& p : expected) {
        ASSERT_NE(p.window, nullptr);
        EXPECT_EQ(in(p.window, ::GetParent(p.window)), p.rect) << ::GetDlgCtrlID(p.window);
    }
    EXPECT_EQ(screen(bar.m_hWnd).Size(), CSize(411, 30));
    EXPECT_TRUE(a->IsWindowVisible() && b->IsWindowVisible());
    write_png(sorrelin_ui::capture(frame.m_hWnd), "docked");
}

// Floating with two slots a row: the own controls and A on the first, B on
// a row of its own at x 0; without own controls the first section starts
// at 0 and the bar is one pixel wider than its sections.
TEST_F(DialogBars, FloatingRowsAndABarWithoutOwnControls) {
    make();
    bar.m_nColumns = 2;
    frame.FloatControlBar(&bar, CPoint(50, 100));
    pump();
    ASSERT_TRUE(bar.IsFloating());
    EXPECT_EQ(in_bar(a->m_hWnd), CRect(153, 0, 263, 30));
    EXPECT_EQ(in_bar(b->m_hWnd), CRect(0, 30, 144, 60));
    EXPECT_EQ(screen(bar.m_hWnd).Size(), CSize(264, 60));
    write_png(sorrelin_ui::capture_screen(), "floating");

    Bar bare;
    ASSERT_TRUE(bare.Create(&frame, kEmptyBar, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, kBarId + 1));
    EXPECT_EQ(bare.IsEmpty(), 1);
    Section* s1 = section(bare, kSectionA, m1);
    Section* s2 = section(bare, kSectionA, m1);
    ASSERT_TRUE(s1 && s2);
    bare.InsertDialog(s1, m1, -1, TRUE);
    bare.InsertDialog(s2, m1, -1, TRUE);
    EXPECT_EQ(bare.IsEmpty(), 1);
    EXPECT_EQ(bare.CalcFixedLayout(FALSE, TRUE), CSize(1 + 110 + 3 + 110, 30));
    frame.RecalcLayout();
    pump();
    EXPECT_EQ(in(s1->m_hWnd, bare.m_hWnd), CRect(0, 0, 110, 30));
    EXPECT_EQ(in(s2->m_hWnd, bare.m_hWnd), CRect(113, 0, 223, 30));
}

// Separator lines left of both sections (highlight m_cxGap left of each,
// window frame just left of it), the buttons with their module's small
// colour images, a button without a bitmap an empty face.
TEST_F(DialogBars, DockedPixelsShowSeparatorsAndEachModulesImages) {
    make(kPixBar, kPixA, kPixB);
    ASSERT_EQ(screen(bar.m_hWnd).Size(), CSize(101, 30));
    UpdateWindow(frame.m_hWnd);
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(bar.m_hWnd), control_pictures::picture("dialogbar_docked.pix")));
}

// The images follow the frame's large and colour settings, each from the
// module of its container.
TEST_F(DialogBars, ButtonsLoadTheSuffixOfTheFramesSettingsFromTheirModule) {
    make();
    const struct {
        BOOL large, colour;
        int index;
    } cases[] = {{FALSE, TRUE, 0}, {FALSE, FALSE, 1}, {TRUE, TRUE, 2}, {TRUE, FALSE, 3}};
    for (const auto& c : cases) {
        frame.m_bLargeButtons = c.large;
        frame.m_bColorButtons = c.colour;
        bar.RecalcLayout(1);
        pump();
        EXPECT_EQ(centre(item(&bar, 201)), kM1[c.index]) << kSuffixes[c.index];
        EXPECT_EQ(centre(item(a, 303)), kM1[c.index]) << kSuffixes[c.index];
        EXPECT_EQ(centre(item(b, 404)), kM2[c.index]) << kSuffixes[c.index];
    }
}

// The frame's button size at creation; SetButtonSize resizes every button
// and the row.
TEST_F(DialogBars, ButtonSizeFromTheFrameAndSetButtonSize) {
    frame.m_bLargeButtons = TRUE;
    make();
    EXPECT_EQ(bar.m_sizeButton, CSize(32, 30));
    EXPECT_EQ(in(item(a, 301), a->m_hWnd), CRect(0, 4, 32, 34));
    bar.SetButtonSize(SIZE{20, 18});
    pump();
    EXPECT_EQ(in(item(a, 302), a->m_hWnd), CRect(19, 4, 39, 22));
    EXPECT_EQ(screen(bar.m_hWnd).Height(), 26);
}

// SetHeight splits what lies above the buttons between the borders, less a
// line for each border style; heights leaving no row are refused.
TEST_F(DialogBars, SetHeightByTable) {
    make();
    const struct {
        DWORD borders;
        int height, top, bottom;
    } cases[] = {
        {0, 40, 9, 9},
        {0, 21, 0, -1},
        {CBRS_BORDER_TOP, 40, 9, 8},
        {CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM, 40, 8, 8},
        {CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM, 21, 0, -3},
        {0, -1, 0, -23},                                     // a row of 1
        {0, -2, 3, 3},                                       // a row of 0: refused
        {CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM, 0, 3, 3},     // refused
        {CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM, -10, 3, 3},   // refused
    };
    for (const auto& c : cases) {
        bar.m_cyTopBorder = bar.m_cyBottomBorder = 3;
        bar.SetBarStyle((bar.GetBarStyle() & ~CBRS_BORDER_ANY) | c.borders);
        bar.SetHeight(c.height);
        EXPECT_EQ(bar.m_cyTopBorder, c.top) << c.height << " " << c.borders;
        EXPECT_EQ(bar.m_cyBottomBorder, c.bottom) << c.height << " " << c.borders;
    }
    bar.SetBarStyle(bar.GetBarStyle() & ~CBRS_BORDER_ANY);
    bar.SetHeight(40);
    pump();
    EXPECT_EQ(screen(bar.m_hWnd).Height(), 42);
    EXPECT_EQ(in(item(a, 301), a->m_hWnd), CRect(0, 10, 24, 32));
}

// Where a dragged border asks for how many slots a row (three slots:
// widths of 1, 2 and 3 slots a row 151, 264 and 411; rows of 30); a row
// height of 0 answers the slot count instead of dividing by it.
TEST_F(DialogBars, GetNumberColumnsByTable) {
    make();
    ASSERT_EQ(bar.CalcFixedSize(1).cx, 151);
    ASSERT_EQ(bar.CalcFixedSize(2).cx, 264);
    const CRect r = screen(bar.m_hWnd);
    const struct {
        UINT hit;
        CPoint at;
        int columns;
    } cases[] = {
        {HTRIGHT, {r.left + 100, 5}, 1},  {HTRIGHT, {r.left + 200, 5}, 1},  {HTRIGHT, {r.left + 300, 5}, 2},
        {HTRIGHT, {r.left + 500, 5}, 3},  {HTLEFT, {r.right - 100, 5}, 1},  {HTLEFT, {r.right - 200, 5}, 1},
        {HTLEFT, {r.right - 300, 5}, 2},  {HTLEFT, {r.right - 500, 5}, 3},  {HTTOP, {5, r.bottom - 1}, 3},
        {HTTOP, {5, r.bottom - 31}, 3},   {HTTOP, {5, r.bottom - 61}, 2},   {HTTOP, {5, r.bottom - 91}, 1},
        {HTTOP, {5, r.bottom - 400}, 1},  {HTBOTTOM, {5, r.top + 1}, 3},    {HTBOTTOM, {5, r.top + 61}, 2},
        {HTBOTTOM, {5, r.top + 91}, 1},   {HTBOTTOM, {5, r.top + 400}, 1},  {HTCAPTION, {5, 5}, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bar.GetNumberColumns(c.at, c.hit), c.columns) << c.hit << " " << c.at.x << "," << c.at.y;
    bar.m_sizeButton = CSize(24, -8); // 3 + 3 - 8 + 2 = 0
    EXPECT_EQ(bar.GetNumberColumns(CPoint(5, r.bottom - 61), HTTOP), 3);
    EXPECT_EQ(bar.GetNumberColumns(CPoint(5, r.top + 61), HTBOTTOM), 3);
    bar.m_sizeButton = CSize(24, 22);
}

// InsertDialog at -1, 0 and the count, and refused out of range;
// RemoveDialog of a section and of another window; RemoveAll; IsEmpty.
TEST_F(DialogBars, InsertAndRemoveSections) {
    make();
    Section* c = section(bar, kSectionA, m1);
    Section* d = section(bar, kSectionA, m1);
    Section* e = section(bar, kSectionA, m1);
    ASSERT_TRUE(c && d && e);
    EXPECT_EQ(bar.InsertDialog(c, m1, 3, FALSE), 0); // past the count
    EXPECT_EQ(bar.InsertDialog(c, m1, -2, FALSE), 0);
    EXPECT_EQ(bar.m_arrDialogs.GetSize(), 2);
    EXPECT_EQ(bar.InsertDialog(c, nullptr, 0, TRUE), 0);
    EXPECT_EQ(bar.InsertDialog(d, m1, 3, TRUE), 3); // at the count
    EXPECT_EQ(bar.InsertDialog(e, m1, -1, TRUE), 4);
    EXPECT_EQ(bar.InsertDialog(e, m1, -1, TRUE), 0); // already there
    auto at = [&](int i) { return static_cast<DIALOG_INFO*>(bar.m_arrDialogs[i]); };
    ASSERT_EQ(bar.m_arrDialogs.GetSize(), 5);
    EXPECT_EQ(at(0)->pDialog, c);
    EXPECT_EQ(at(0)->hInstance, m1); // the resource handle at insertion
    EXPECT_EQ(at(1)->pDialog, a);
    EXPECT_EQ(at(2)->pDialog, b);
    EXPECT_EQ(at(2)->hInstance, m2);
    EXPECT_EQ(at(3)->pDialog, d);
    EXPECT_EQ(::GetParent(c->m_hWnd), bar.m_hWnd);
    EXPECT_EQ(in_bar(c->m_hWnd).left, 153);

    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, "", WS_CHILD, RECT{0, 0, 5, 5}, &frame, 7));
    EXPECT_EQ(bar.RemoveDialog(reinterpret_cast<YSectionDlg*>(&other), TRUE), 0);
    EXPECT_EQ(bar.RemoveDialog(a, TRUE), 1);
    EXPECT_EQ(bar.RemoveDialog(a, TRUE), 0);
    EXPECT_EQ(bar.m_arrDialogs.GetSize(), 4);
    EXPECT_FALSE(a->IsWindowVisible());
    EXPECT_EQ(::GetParent(a->m_hWnd), bar.m_hWnd); // still the bar's child
    EXPECT_EQ(bar.IsEmpty(), 0);
    bar.RemoveAll(TRUE);
    EXPECT_EQ(bar.m_arrDialogs.GetSize(), 0);
    EXPECT_FALSE(b->IsWindowVisible() || c->IsWindowVisible());
    other.DestroyWindow();

    Bar bare;
    ASSERT_TRUE(bare.Create(&frame, kEmptyBar, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM, kBarId + 1));
    EXPECT_EQ(bare.IsEmpty(), 1);
    Section* f = section(bare, kSectionA, m1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(bare.IsEmpty(), 1); // sections only, inserted or not
}

// The id of the visible control under a point and its centre on the
// screen; none, or a control of id 0xFFFF: -1.
TEST_F(DialogBars, CmdHitTestGivesTheControlUnderThePoint) {
    make();
    const int bar_x = screen(bar.m_hWnd).left, a_x = screen(a->m_hWnd).left, b_x = screen(b->m_hWnd).left;
    const struct {
        CPoint at;
        INT_PTR id;
        int centre;
    } cases[] = {
        {{5, 10}, 201, bar_x + 12},   {{95, 15}, 204, bar_x + 111},  {{95, 2}, -1, -1},
        {{140, 15}, -1, -1},          {{153 + 30, 15}, 302, a_x + 35}, {{152, 15}, -1, -1},
        {{266 + 130, 15}, 404, b_x + 132}, {{266 + 130, 1}, -1, -1},
    };
    for (const auto& c : cases) {
        CPoint centre(-1, -7);
        EXPECT_EQ(bar.OnCmdHitTest(c.at, &centre), c.id) << c.at.x << "," << c.at.y;
        EXPECT_EQ(centre.x, c.centre) << c.at.x << "," << c.at.y;
        EXPECT_EQ(bar.OnCmdHitTest(c.at, nullptr), c.id);
    }
    ::ShowWindow(item(a, 302), SW_HIDE);
    EXPECT_EQ(bar.OnCmdHitTest(CPoint(153 + 30, 15), nullptr), -1);
}

// At idle the frame's update handler disables and checks a section's
// button, docked and floating; other buttons are enabled exactly when the
// frame has a command handler for them.
TEST_F(DialogBars, IdleUpdatesTheSectionsFromTheFrame) {
    make();
    CWinThread* thread = AfxGetThread();
    CWnd* main = thread->m_pMainWnd;
    thread->m_pMainWnd = &frame;
    auto* zoom = static_cast<YButton*>(CWnd::FromHandlePermanent(item(a, 302)));
    ASSERT_NE(zoom, nullptr);
    thread->OnIdle(0);
    EXPECT_FALSE(zoom->IsWindowEnabled());
    EXPECT_TRUE(zoom->GetButtonStyle() & TBBS_CHECKED);
    EXPECT_TRUE(::IsWindowEnabled(item(&bar, 203))); // ON_COMMAND in the frame
    EXPECT_FALSE(::IsWindowEnabled(item(a, 301)));   // a button without any handler
    EXPECT_TRUE(::IsWindowEnabled(item(a, 304)));    // not a button
    ::EnableWindow(item(a, 302), TRUE);
    zoom->SetButtonStyle(0);
    frame.FloatControlBar(&bar, CPoint(100, 120));
    pump();
    ASSERT_TRUE(bar.IsFloating());
    const int before = frame.zoom_updates;
    thread->OnIdle(0);
    EXPECT_GT(frame.zoom_updates, before);
    EXPECT_FALSE(zoom->IsWindowEnabled());
    thread->m_pMainWnd = main;
}

// WM_INITIALUPDATE brings the bar's controls up to date before it is seen.
TEST_F(DialogBars, InitialUpdateUpdatesTheBar) {
    make();
    ::EnableWindow(item(&bar, 202), TRUE);
    frame.SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    // 202 has no handler anywhere: a button, disabled.
    EXPECT_FALSE(::IsWindowEnabled(item(&bar, 202)));
    EXPECT_TRUE(::IsWindowEnabled(item(&bar, 203)));
}

// The dialog bar's template must make a child window and be there.
TEST_F(DialogBars, ABarOfAMissingOrPopUpTemplateIsNotMade) {
    const int windows = SorrelinWindowCount();
    EXPECT_FALSE(bar.Create(&frame, 999u, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, kBarId));
    EXPECT_FALSE(bar.Create(&frame, 103u, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, kBarId));
    EXPECT_EQ(bar.m_hWnd, nullptr);
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_TRUE(bar.Create(&frame, kBar, WS_CHILD | CBRS_ALIGN_TOP, kBarId));
    EXPECT_FALSE(bar.IsWindowVisible()); // shown only when asked
    EXPECT_EQ(bar.GetDlgCtrlID(), static_cast<int>(kBarId));
}

// A section the client sizes is laid out again at once: its controls in
// their new order, its width and the sections after it as the layout says.
TEST_F(DialogBars, ASectionSizedByTheClientIsLaidOutAgain) {
    make();
    ::SetWindowPos(item(a, 304), nullptr, -5, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    a->SetWindowPos(nullptr, 0, 0, 50, 20, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(in(item(a, 304), a->m_hWnd), CRect(0, 10, 40, 20));
    EXPECT_EQ(in(item(a, 301), a->m_hWnd), CRect(40, 4, 64, 26));
    EXPECT_EQ(in_bar(a->m_hWnd), CRect(153, 0, 263, 30));
    EXPECT_EQ(in_bar(b->m_hWnd).left, 266);
}

} // namespace
