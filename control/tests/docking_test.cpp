// Docking the toolbars: drags by the border onto each side of the frame or
// off it, Ctrl, Shift, Esc and the right button; the rectangles drawn on
// the screen; the floating frame's sizing by rows, caption, closing and
// activation; the positions a bar remembers; and loops that lose their
// bar or their capture.
#include "toolbar_fixture.h"

#include "sorrelin/win32/testing.h"

using namespace toolbar_test;

namespace {

struct Docking : Toolbars {
    std::unique_ptr<YToolBar> owned_a = std::make_unique<YToolBar>(), owned_b = std::make_unique<YToolBar>();
    YToolBar& a = *owned_a;
    YToolBar& b = *owned_b;

    void SetUp() override {
        CDC::GetHalftoneBrush(); // made once a process, before the leak count
        AfxLoadContextHelpCursor(); // likewise
        Toolbars::SetUp();
        frame.EnableDocking(CBRS_ALIGN_ANY);
        const UINT ids_a[] = {kLine, kArc, 0, kCurve, 0, kBox};
        const UINT ids_b[] = {kBox, kDisc};
        ASSERT_TRUE(a.Create(&frame, "A", ids_a, 6, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP));
        ASSERT_TRUE(b.Create(&frame, "B", ids_b, 2, -1, CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI,
                             WS_CHILD | WS_VISIBLE | CBRS_TOP));
        frame.DockControlBar(&a);
        frame.DockControlBar(&b);
        pump();
    }
    void TearDown() override {
        owned_a.reset();
        owned_b.reset();
        Toolbars::TearDown();
    }
    static CRect screen_rect(CWnd& w) {
        CRect r;
        w.GetWindowRect(&r);
        return r;
    }
    // Where a bar is: its dock bar's id (0xE81F floating) and its window
    // rectangle on the screen.
    static UINT dock_of(YToolBar& bar) { return static_cast<UINT>(::GetDlgCtrlID(::GetParent(bar.m_hWnd))); }
    CDockBar* dock_bar(UINT id) {
        return static_cast<CDockBar*>(CWnd::FromHandlePermanent(::GetDlgItem(frame.m_hWnd, static_cast<int>(id))));
    }
    // The floating frame r's right border dragged 12 pixels left.
    void border_drag_of(const CRect& r) {
        press(nullptr, r.right - 2, r.top + 30);
        move(nullptr, r.right - 14, r.top + 30);
        release(nullptr, r.right - 14, r.top + 30);
        pump();
    }
    // A drag of bar by its left border (a point off its buttons) to screen
    // point to; keys (in) between the move and the release.
    void drag(YToolBar& bar, CPoint to, std::function<void()> between = nullptr) {
        press(bar.m_hWnd, 2, 8);
        move(nullptr, to.x, to.y);
        if (between) between();
        release(nullptr, to.x, to.y);
        pump();
    }
};

// A drag onto each side docks there (the bar turned to the side), one in
// the middle floats it (always horizontal, its CBRS_FLOAT_MULTI kept on
// its floating frame), and Esc or the right button leave everything.
TEST_F(Docking, DragsDockOnEachSideFloatInTheMiddleAndCancelsLeaveAll) {
    // The frame docks on every side from its creation on: the bottom dock
    // bar lies under the status bar made after it.
    const CRect bottom_at = screen_rect(*dock_bar(AFX_IDW_DOCKBAR_BOTTOM));
    const struct {
        const char* name;
        CPoint to;
        UINT dock; // 0xE81F: floating
        DWORD align;
    } cases[] = {{"left", {2, 100}, AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                 {"right", {398, 100}, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT},
                 {"bottom", {200, bottom_at.top - 2}, AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                 {"middle", {200, 100}, AFX_IDW_DOCKBAR_FLOAT, CBRS_ALIGN_TOP},
                 {"top", {2, 2}, AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP}};
    for (YToolBar* bar : {&a, &b})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(bar == &a ? "A " : "B ") + c.name);
            drag(*bar, c.to);
            ASSERT_EQ(dock_of(*bar), c.dock);
            EXPECT_EQ(bar->GetBarStyle() & CBRS_ALIGN_ANY, c.align);
            const CRect r = screen_rect(*bar), holder = screen_rect(*bar->GetParent());
            // The bar lies in its dock bar, which is as thick as the bar.
            EXPECT_TRUE(r.left >= holder.left && r.top >= holder.top && r.right <= holder.right &&
                        r.bottom <= holder.bottom);
            const CSize size = bar->CalcFixedLayout(FALSE, (c.align & CBRS_ORIENT_HORZ) != 0);
            EXPECT_EQ(r.Size(), size);
            if (c.dock == AFX_IDW_DOCKBAR_FLOAT) {
                EXPECT_TRUE(bar->IsFloating());
                auto* floating = static_cast<CDockBar*>(bar->GetParent());
                EXPECT_EQ((floating->GetBarStyle() & CBRS_FLOAT_MULTI) != 0, bar == &b);
                EXPECT_TRUE(r.PtInRect(c.to) || screen_rect(*bar->GetParentFrame()).PtInRect(c.to));
            } else {
                EXPECT_FALSE(bar->IsFloating());
                // The frame's layout: a side as thick as its rows.
                const int thick = c.align & CBRS_ORIENT_HORZ ? holder.Height() : holder.Width();
                const int own = c.align & CBRS_ORIENT_HORZ ? size.cy : size.cx;
                if (static_cast<CDockBar*>(bar->GetParent())->GetDockedCount() == 1)
                    EXPECT_EQ(thick, own);
                else
                    EXPECT_EQ(thick, 2 * own); // A and B in two rows
            }
            write_png(sorrelin_ui::capture_screen(), std::string(bar == &a ? "a_" : "b_") + c.name);
        }
    // Cancelled drags: the bars stay where they are.
    const CRect before_a = screen_rect(a), before_b = screen_rect(b);
    drag(a, CPoint(200, 100), [&] { key(VK_ESCAPE); });
    press(b.m_hWnd, 2, 8);
    move(nullptr, 200, 100);
    press(nullptr, 200, 100, SORRELIN_BUTTON_RIGHT);
    release(nullptr, 200, 100, SORRELIN_BUTTON_RIGHT);
    release(nullptr, 200, 100);
    pump();
    EXPECT_EQ(screen_rect(a), before_a);
    EXPECT_EQ(screen_rect(b), before_b);
    EXPECT_EQ(dock_of(a), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(dock_of(b), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(::GetCapture(), nullptr);
}

// Ctrl shows the floating rectangle over a dock side and floats on the
// release; Ctrl's release lets the bar dock again; Shift alone changes
// nothing.
// The drag asks the bar for its docked size, then its floating size.
TEST_F(Docking, TheDragAsksTheDockedSizeThenTheFloatingSize) {
    clear_log();
    drag(a, CPoint(200, 100));
    std::vector<std::pair<UINT, WPARAM>> asked;
    for (const auto& d : log())
        if (d.window == a.m_hWnd && d.message == WM_DOCKCONTEXTGETSIZE) asked.emplace_back(d.message, d.wParam);
    EXPECT_EQ(asked, (std::vector<std::pair<UINT, WPARAM>>{{WM_DOCKCONTEXTGETSIZE, 1}, {WM_DOCKCONTEXTGETSIZE, 0}}));
    EXPECT_TRUE(a.IsFloating());
}

TEST_F(Docking, CtrlForcesFloatingUntilReleasedAndShiftAloneChangesNothing) {
    std::vector<DWORD> over;
    const auto note = [&] { then([&] { over.push_back(a.m_pDockContext->m_dwOverDockStyle); }); };
    press(a.m_hWnd, 2, 8);
    move(nullptr, 2, 120);
    note();
    key_down(VK_CONTROL);
    note();
    key_up(VK_CONTROL);
    note();
    key_down(VK_SHIFT);
    key_up(VK_SHIFT);
    note();
    release(nullptr, 2, 120);
    pump();
    EXPECT_EQ(over, (std::vector<DWORD>{CBRS_ALIGN_LEFT, 0, CBRS_ALIGN_LEFT, CBRS_ALIGN_LEFT}));
    EXPECT_EQ(dock_of(a), static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
    // Held to the release: it floats, horizontal.
    drag(a, CPoint(2, 120), [&] { key_down(VK_CONTROL); });
    key_up(VK_CONTROL);
    pump();
    EXPECT_EQ(dock_of(a), static_cast<UINT>(AFX_IDW_DOCKBAR_FLOAT));
    EXPECT_EQ(a.GetBarStyle() & CBRS_ALIGN_ANY, static_cast<DWORD>(CBRS_ALIGN_TOP));
}

// The rectangle on the screen: over a dock side a one-pixel frame in the
// white brush (inverting), floating a three-pixel halftone frame; each
// draw erases the one before, and the screen is whole again after the
// drag.
TEST_F(Docking, TheDragRectangleInvertsTheScreenAndLeavesItWhole) {
    const auto part = [](int x, int y, int w, int h) {
        const auto all = sorrelin_ui::capture_screen();
        sorrelin_ui::Image img;
        img.width = w;
        img.height = h;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                img.pixels.push_back(all.at(x + i, y + j));
        return img;
    };
    const auto before = sorrelin_ui::capture_screen();
    press(a.m_hWnd, 2, 8);
    move(nullptr, 398, 100);
    then([&] {
        ASSERT_EQ(a.m_pDockContext->m_rectLast, CRect(384, 93, 412, 200));
        EXPECT_TRUE(sorrelin_ui::matches(part(382, 91, 6, 4), "pix 6 4\nd 008080\ni FF7F7F\n"
                                                             "dddddd\ndddddd\nddiiii\nddiddd\n"));
        write_png(sorrelin_ui::capture_screen(), "docked");
    });
    move(nullptr, 200, 100);
    then([&] {
        ASSERT_EQ(a.m_pDockContext->m_rectLast, CRect(195, 74, 316, 125));
        EXPECT_TRUE(sorrelin_ui::matches(part(193, 72, 6, 6), "pix 6 6\nd 008080\ni FF7F7F\n"
                                                             "dddddd\ndddddd\nddidid\ndddidi\nddidid\ndddidd\n"));
        EXPECT_EQ(part(384, 93, 1, 1).at(0, 0), 0x008080u); // the docked frame is gone
        write_png(sorrelin_ui::capture_screen(), "floating");
    });
    key(VK_ESCAPE);
    release(nullptr, 200, 100);
    pump();
    EXPECT_EQ(sorrelin_ui::capture_screen().pixels, before.pixels);
}

// A drag that starts while another window holds the capture does nothing.
TEST_F(Docking, ADragWhileAnotherWindowHoldsTheCaptureDoesNothing) {
    const CRect before = screen_rect(a);
    status.SetCapture();
    a.m_pDockContext->StartDrag(CPoint(2, 8));
    EXPECT_EQ(::GetCapture(), status.m_hWnd);
    EXPECT_EQ(SorrelinLockedWindow(), nullptr);
    EXPECT_EQ(screen_rect(a), before);
    ::ReleaseCapture();
}


// The floating frame of A (three sections), alone at 100, 100.
struct Floating : Docking {
    CFrameWnd* mini = nullptr;
    void SetUp() override {
        Docking::SetUp();
        ::SetActiveWindow(frame.m_hWnd);
        frame.FloatControlBar(&a, CPoint(100, 100));
        pump();
        mini = a.GetParentFrame();
        ASSERT_NE(mini, &frame);
    }
    CRect window() { return screen_rect(*mini); }
    // A press at screen point at, moves to to, and the release there.
    void border_drag(CPoint at, CPoint to) {
        press(nullptr, at.x, at.y);
        move(nullptr, to.x, to.y);
        release(nullptr, to.x, to.y);
        pump();
    }
};

TEST_F(Floating, ItIsAYMiniDockFrameWndSizedAroundItsBar) {
    EXPECT_TRUE(mini->IsKindOf(RUNTIME_CLASS(YMiniDockFrameWnd)));
    EXPECT_EQ(mini->GetStyle() & MFS_MOVEFRAME, 0u);
    EXPECT_EQ(window().TopLeft(), CPoint(100, 100));
    const CSize bar = screen_rect(a).Size();
    // A thick frame of 4 and the small caption of 15.
    EXPECT_EQ(window().Size(), CSize(bar.cx + 8, bar.cy + 23));
    EXPECT_EQ(a.m_ptFloatPos, CPoint(100, 100));
}

// A drag by the caption moves the frame by what the mouse moved, and a
// press without a move leaves it where it is.
TEST_F(Floating, ACaptionDragMovesTheFrameByTheMouseExactly) {
    for (const CSize by : {CSize(0, 0), CSize(30, -20), CSize(-25, 10)}) {
        const CRect before = window();
        const CPoint at(before.left + 40, before.top + 10);
        border_drag(at, CPoint(at.x + by.cx, at.y + by.cy));
        ASSERT_TRUE(a.IsFloating());
        CRect expected = before;
        expected.OffsetRect(by.cx, by.cy);
        EXPECT_EQ(window(), expected) << "moved by " << by.cx << "," << by.cy << ": at " << window().left << ","
                                      << window().top << " from " << before.left << "," << before.top;
    }
}

// The right border dragged left past the layout's width asks for one row
// more; back right past a frame of one row fewer gives it back. The frame
// keeps the corner opposite the border and is sized around the bar.
TEST_F(Floating, TheRightBorderTakesAndGivesRows) {
    const CRect one = window();
    const CSize one_row = a.CalcFixedLayout(FALSE, TRUE);
    clear_log();
    border_drag(CPoint(one.right - 2, one.top + 30), CPoint(one.right - 12, one.top + 30));
    EXPECT_EQ(a.m_nRows, 2);
    // The frame's messages to its bar, in order: the move, then the end.
    std::vector<UINT> asked;
    for (UINT m : messages_of(a.m_hWnd))
        if (m >= WM_DOCKWNDTRACKSIZE && m <= WM_DOCKCONTEXTGETSIZE) asked.push_back(m);
    EXPECT_EQ(asked, (std::vector<UINT>{WM_DOCKWNDTRACKSIZE, WM_DOCKWNDRESIZE}));
    const CRect two = window();
    EXPECT_EQ(two.TopLeft(), one.TopLeft());
    const CSize two_rows = a.CalcFixedLayout(FALSE, TRUE);
    EXPECT_LT(two_rows.cx, one_row.cx);
    EXPECT_GT(two_rows.cy, one_row.cy);
    EXPECT_EQ(two.Size(), CSize(two_rows.cx + 8, two_rows.cy + 23));
    write_png(sorrelin_ui::capture_screen(), "two_rows");
    // Not far enough right: still two rows.
    border_drag(CPoint(two.right - 2, two.top + 30), CPoint(one.left + one.Width() - 4, two.top + 30));
    EXPECT_EQ(a.m_nRows, 2);
    border_drag(CPoint(two.right - 2, two.top + 30), CPoint(one.right + 2, two.top + 30));
    EXPECT_EQ(a.m_nRows, 1);
    EXPECT_EQ(window(), one);
}

// The other borders by table: each keeps the opposite corner; Esc and the
// right button leave the frame as it was.
TEST_F(Floating, TheOtherBordersKeepTheOppositeCornerAndCancelsChangeNothing) {
    const CRect one = window();
    const struct {
        const char* name;
        CPoint at, to;
        bool keeps_bottom_right;
    } cases[] = {{"left", {one.left + 1, one.top + 30}, {one.left + 12, one.top + 30}, true},
                 {"top", {one.left + 60, one.top + 1}, {one.left + 60, one.top + 5}, true},
                 {"bottom", {one.left + 60, one.bottom - 2}, {one.left + 60, one.bottom + 8}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        border_drag(c.at, c.to);
        EXPECT_EQ(a.m_nRows, 2);
        const CRect now = window();
        if (c.keeps_bottom_right)
            EXPECT_EQ(now.BottomRight(), one.BottomRight());
        else
            EXPECT_EQ(now.TopLeft(), one.TopLeft());
        a.m_nRows = 1;
        mini->RecalcLayout();
        mini->SetWindowPos(nullptr, one.left, one.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pump();
        ASSERT_EQ(window(), one);
    }
    press(nullptr, one.right - 2, one.top + 30);
    move(nullptr, one.right - 40, one.top + 30);
    key(VK_ESCAPE);
    release(nullptr, one.right - 40, one.top + 30);
    press(nullptr, one.right - 2, one.top + 30);
    move(nullptr, one.right - 40, one.top + 30);
    click(nullptr, one.right - 40, one.top + 30, SORRELIN_BUTTON_RIGHT);
    release(nullptr, one.right - 40, one.top + 30);
    pump();
    EXPECT_EQ(a.m_nRows, 1);
    EXPECT_EQ(window(), one);
    EXPECT_EQ(::GetCapture(), nullptr);
}

TEST_F(Floating, TheCursorShowsHowABorderSizes) {
    const CRect r = window();
    const struct {
        CPoint at;
        LPCSTR cursor;
    } cases[] = {{{r.left + 1, r.top + 30}, IDC_SIZEWE}, {{r.right - 2, r.top + 30}, IDC_SIZEWE},
                 {{r.left + 60, r.top + 1}, IDC_SIZENS}, {{r.left + 60, r.bottom - 2}, IDC_SIZENS},
                 {{r.left + 60, r.top + 10}, IDC_ARROW}};
    for (const auto& c : cases) {
        move(nullptr, c.at.x, c.at.y);
        pump();
        EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, c.cursor)) << c.at.x << "," << c.at.y;
    }
    // In context-help mode the caption shows the framework's help cursor.
    frame.m_bHelpMode = TRUE;
    move(nullptr, r.left + 61, r.top + 10);
    pump();
    EXPECT_EQ(::GetCursor(), AfxLoadContextHelpCursor());
    EXPECT_NE(::GetCursor(), nullptr);
    frame.m_bHelpMode = FALSE;
}

// A caption double click docks the bar at its last dock bar and place;
// closing the frame hides the bar, the frame lives on, and the bar shows
// again with it.
TEST_F(Floating, TheCaptionDocksAgainAndClosingOnlyHides) {
    const CPoint docked = a.m_ptDockPos;
    EXPECT_EQ(a.m_nDockID, static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    const HWND frame_window = mini->m_hWnd;
    mini->SendMessage(WM_CLOSE);
    pump();
    EXPECT_TRUE(::IsWindow(frame_window));
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_FALSE(::IsWindowVisible(frame_window));
    frame.ShowControlBar(&a, TRUE, FALSE);
    pump();
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_TRUE(::IsWindowVisible(frame_window));
    const CRect r = window();
    double_click(nullptr, r.left + 60, r.top + 10);
    pump();
    EXPECT_EQ(dock_of(a), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    EXPECT_EQ(screen_rect(a).TopLeft(), docked);
    EXPECT_FALSE(::IsWindow(frame_window)); // its last bar left it
}

// While m_bStayActive is set a click leaves the floating frame inactive
// and its caption drawn active, also when its frame loses activation;
// cleared, a click activates it.
TEST_F(Floating, StayingActiveKeepsTheCaptionActiveAndTheFrameInactive) {
    auto& floating = *static_cast<YMiniDockFrameWnd*>(mini);
    const auto caption = [&] {
        CRect r = window();
        RECT part{r.left + 4, r.top + 4, r.left + 7, r.top + 6};
        sorrelin_ui::Image img;
        const auto all = sorrelin_ui::capture_screen();
        img.width = 3;
        img.height = 2;
        for (LONG y = part.top; y < part.bottom; ++y)
            for (LONG x = part.left; x < part.right; ++x)
                img.pixels.push_back(all.at(x, y));
        return img;
    };
    const char* active = "pix 3 2\nb 000080\nbbb\nbbb\n";
    const char* inactive = "pix 3 2\ng 808080\nggg\nggg\n";
    ASSERT_TRUE(sorrelin_ui::matches(caption(), active));
    floating.m_bStayActive = TRUE;
    const CRect r = window();
    click(a.m_hWnd, 40, 8); // a button: its command runs
    pump();
    EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd);
    EXPECT_TRUE(sorrelin_ui::matches(caption(), active));
    // Another window takes activation: the caption still shows active.
    CFrameWnd other;
    ASSERT_TRUE(other.Create(nullptr, "other", WS_POPUP | WS_VISIBLE, RECT{600, 600, 700, 700}));
    ::SetActiveWindow(other.m_hWnd);
    pump();
    EXPECT_TRUE(sorrelin_ui::matches(caption(), active));
    floating.m_bStayActive = FALSE;
    ::SetActiveWindow(frame.m_hWnd);
    ::SetActiveWindow(other.m_hWnd);
    pump();
    EXPECT_TRUE(sorrelin_ui::matches(caption(), inactive));
    click(nullptr, r.left + 60, r.bottom - 6);
    pump();
    EXPECT_EQ(::GetActiveWindow(), mini->m_hWnd);
    EXPECT_TRUE(sorrelin_ui::matches(caption(), active));
    other.DestroyWindow();
}

// The positions a bar keeps: where it was docked (and in which dock bar)
// and where its floating frame was; a double click on a docked bar's
// background floats it there, the first time at the owner's client
// top-left.
TEST_F(Docking, DockAndFloatPositionsFollowTheBarAndADoubleClickFloatsThere) {
    EXPECT_EQ(a.m_ptFloatPos, CPoint(-1, -1));
    drag(b, CPoint(2, 120));
    EXPECT_EQ(b.m_nDockID, static_cast<UINT>(AFX_IDW_DOCKBAR_LEFT));
    EXPECT_EQ(b.m_ptDockPos, screen_rect(b).TopLeft());
    double_click(a.m_hWnd, 2, 8);
    pump();
    ASSERT_TRUE(a.IsFloating());
    CPoint origin(0, 0);
    frame.ClientToScreen(&origin);
    EXPECT_EQ(screen_rect(*a.GetParentFrame()).TopLeft(), origin);
    // The floating frame dragged by its caption elsewhere.
    CRect r = screen_rect(*a.GetParentFrame());
    press(nullptr, r.left + 60, r.top + 10);
    move(nullptr, r.left + 160, r.top + 60);
    release(nullptr, r.left + 160, r.top + 60);
    pump();
    ASSERT_TRUE(a.IsFloating());
    const CPoint moved = screen_rect(*a.GetParentFrame()).TopLeft();
    EXPECT_EQ(a.m_ptFloatPos, moved);
    EXPECT_NE(moved, origin);
    a.SendMessage(WM_CHANGEDOCKSTATE);
    EXPECT_EQ(dock_of(a), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    double_click(a.m_hWnd, 2, 8);
    pump();
    ASSERT_TRUE(a.IsFloating());
    EXPECT_EQ(screen_rect(*a.GetParentFrame()).TopLeft(), moved);
}

// A float position off the screen (read from elsewhere) puts the floating
// frame on the screen, whole.
TEST_F(Docking, AFloatPositionOffTheScreenFloatsOnIt) {
    const struct {
        CPoint at;
        CPoint expected_corner; // -1: the frame's size decides
    } cases[] = {{{5000, 300}, {-1, 300}}, {{-400, -50}, {0, 0}}, {{300, 2000}, {300, -1}}, {{40, 50}, {40, 50}}};
    for (const auto& c : cases) {
        a.m_ptFloatPos = c.at;
        a.SendMessage(WM_CHANGEDOCKSTATE);
        ASSERT_TRUE(a.IsFloating());
        const CRect r = screen_rect(*a.GetParentFrame());
        EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= 1024 && r.bottom <= 768) << c.at.x << "," << c.at.y;
        EXPECT_EQ(r.left, c.expected_corner.x == -1 ? 1024 - r.Width() : c.expected_corner.x);
        EXPECT_EQ(r.top, c.expected_corner.y == -1 ? 768 - r.Height() : c.expected_corner.y);
        a.SendMessage(WM_CHANGEDOCKSTATE);
        ASSERT_FALSE(a.IsFloating());
    }
}

// A last dock bar that names no dock bar of the frame (read from
// elsewhere) docks the bar at the top.
TEST_F(Docking, ADockIdOfNoDockBarDocksAtTheTop) {
    frame.FloatControlBar(&a, CPoint(150, 100));
    for (UINT id : {0xE8F0u, static_cast<UINT>(AFX_IDW_STATUS_BAR), 0u}) {
        ASSERT_TRUE(a.IsFloating());
        a.m_nDockID = id;
        EXPECT_EQ(a.SendMessage(WM_CHANGEDOCKSTATE), 1);
        EXPECT_EQ(dock_of(a), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP)) << id;
        EXPECT_EQ(a.m_nDockID, static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
        frame.FloatControlBar(&a, CPoint(150, 100));
    }
}

// Loops that lose their bar or their capture end as a cancel: nothing
// locked or captured, no DC or object left, nothing dead touched.
TEST_F(Docking, LoopsEndCleanlyWhenTheirBarDiesOrTheCaptureGoes) {
    const auto clean = [&] {
        EXPECT_EQ(SorrelinLockedWindow(), nullptr);
        EXPECT_EQ(::GetCapture(), nullptr);
    };
    // Another window takes the capture, or the bar is told to cancel.
    press(a.m_hWnd, 2, 8);
    move(nullptr, 200, 100);
    then([&] { a.SendMessage(WM_CANCELMODE); });
    release(nullptr, 200, 100);
    pump();
    clean();
    EXPECT_EQ(dock_of(a), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    press(a.m_hWnd, 2, 8);
    move(nullptr, 200, 100);
    then([&] { status.SetCapture(); });
    release(nullptr, 200, 100);
    pump();
    EXPECT_EQ(::GetCapture(), status.m_hWnd); // not taken from its holder
    ::ReleaseCapture();
    clean();
    EXPECT_EQ(dock_of(a), static_cast<UINT>(AFX_IDW_DOCKBAR_TOP));
    // The floating frame's border loop, its capture lost.
    frame.FloatControlBar(&b, CPoint(100, 100));
    pump();
    CRect r = screen_rect(*b.GetParentFrame());
    press(nullptr, r.right - 2, r.top + 30);
    move(nullptr, r.right - 20, r.top + 30);
    then([&] { status.SetCapture(); });
    release(nullptr, r.right - 20, r.top + 30);
    pump();
    ::ReleaseCapture();
    clean();
    EXPECT_EQ(b.m_nRows, 1);
    // A timer closes the frame while each loop dispatches.
    const auto close_frame = [](HWND window, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(window, id);
        ::DestroyWindow(window);
    };
    r = screen_rect(*b.GetParentFrame());
    ::SetTimer(frame.m_hWnd, 7, 50, close_frame);
    press(nullptr, r.right - 2, r.top + 30);
    move(nullptr, r.right - 20, r.top + 30);
    pause(100);
    release(nullptr, r.right - 20, r.top + 30);
    expect_idle_quits(1);
    pump();
    clean();
    EXPECT_FALSE(::IsWindow(b.m_hWnd));
}

TEST_F(Docking, ATimerClosingTheFrameEndsADragWithoutDrop) {
    const auto close_frame = [](HWND window, UINT, UINT_PTR id, DWORD) {
        ::KillTimer(window, id);
        ::DestroyWindow(window);
    };
    ::SetTimer(frame.m_hWnd, 7, 50, close_frame);
    press(a.m_hWnd, 2, 8);
    move(nullptr, 200, 100);
    pause(100);
    release(nullptr, 200, 100);
    pump();
    EXPECT_EQ(SorrelinLockedWindow(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_FALSE(::IsWindow(a.m_hWnd));
}

// The floating frame used for measuring cannot be made: the framework's
// resource exception, nothing locked or captured.
class RefusedFrame : public CMiniDockFrameWnd {
    DECLARE_DYNCREATE(RefusedFrame)
  public:
    using CMiniDockFrameWnd::Create;
    BOOL Create(CWnd*, DWORD) override { return FALSE; }
};
IMPLEMENT_DYNCREATE(RefusedFrame, CMiniDockFrameWnd)

TEST_F(Docking, AFloatingFrameThatCannotBeMadeRaisesTheResourceException) {
    frame.m_pFloatingFrameClass = RUNTIME_CLASS(RefusedFrame);
    const int windows = SorrelinWindowCount();
    bool raised = false;
    try {
        a.m_pDockContext->StartDrag(CPoint(2, 8));
    } catch (CResourceException* e) {
        raised = true;
        e->Delete();
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(SorrelinLockedWindow(), nullptr);
    EXPECT_EQ(::GetCapture(), nullptr);
    EXPECT_EQ(SorrelinWindowCount(), windows);
    frame.m_pFloatingFrameClass = RUNTIME_CLASS(YMiniDockFrameWnd);
}

// Sizing by a corner or any other part than the four borders takes
// nothing: no capture, no lock, no DC.
TEST_F(Docking, SizingByAnotherHitCodeTakesNothing) {
    frame.FloatControlBar(&a, CPoint(100, 100));
    pump();
    auto* mini = static_cast<YMiniDockFrameWnd*>(a.GetParentFrame());
    const int objects = SorrelinGdiObjectCount(0);
    for (UINT hit : {HTTOPLEFT, HTTOPRIGHT, HTBOTTOMLEFT, HTBOTTOMRIGHT, HTCAPTION, HTCLIENT}) {
        mini->DockWndTrackSize(&a, CPoint(100, 100), hit);
        EXPECT_EQ(::GetCapture(), nullptr) << hit;
        EXPECT_EQ(SorrelinLockedWindow(), nullptr) << hit;
        EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << hit;
    }
}

// Many drags, floats, docks and sizings leave no window, DC, object or
// lock behind.
TEST_F(Docking, AHundredDragsAndSizingsLeaveNothingBehind) {
    const int windows = SorrelinWindowCount();
    const int objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 25; ++i) {
        drag(a, CPoint(200, 100));                 // floats
        CRect r = screen_rect(*a.GetParentFrame());
        border_drag_of(r);                         // two rows
        a.SendMessage(WM_CHANGEDOCKSTATE);         // docks
        drag(a, CPoint(2, 120));                   // left
        drag(a, CPoint(2, 2));                     // top
    }
    pump();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
    EXPECT_EQ(SorrelinLockedWindow(), nullptr);
}
} // namespace
