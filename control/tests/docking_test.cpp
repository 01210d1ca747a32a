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
    const CRect status_at = screen_rect(status);
    const struct {
        const char* name;
        CPoint to;
        UINT dock; // 0xE81F: floating
        DWORD align;
    } cases[] = {{"left", {2, 100}, AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                 {"right", {398, 100}, AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT},
                 {"bottom", {200, status_at.top - 2}, AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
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

} // namespace
