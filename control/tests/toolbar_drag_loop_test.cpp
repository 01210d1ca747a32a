// The button drag's loop: the frame it draws on the screen and the screen
// afterwards, the ways it ends without a drop, toolbars and frames dying
// inside it, a new toolbar that cannot be made, the description window,
// the focus frame, and what many drags leave behind.
#include "toolbar_drag_fixture.h"

#include "pictures.h"

using namespace toolbar_test;

namespace {

using Ids = std::vector<UINT>;

struct DragLoop : Drags {
    // A drag of A's first button by the mouse, to drop (in, its new
    // top-left) with between (in) after the move.
    void drag_first(CPoint drop, std::function<void()> between) {
        frame.m_bCustomizing = TRUE;
        drag(a, 0, drop, 0, std::move(between));
    }
};

// The frame while dragging: 3 pixels of the halftone inverted around the
// dragged rectangle, nothing while it is back on the button, and the
// screen as before once the drag ends.
TEST_F(DragLoop, TheDragFrameIsDrawnInvertedAndTakenAway) {
    const CPoint drop(160, 100); // on the frame's plain client area
    const sorrelin_ui::Image before = sorrelin_ui::capture_screen();
    const CRect around(drop.x - 2, drop.y - 2, drop.x + 26, drop.y + 24);
    const CRect button = item(a, 0);
    const CPoint from = button.CenterPoint();
    bool checked = false;
    drag_first(drop, [&] {
        then([&] {
            write_png(sorrelin_ui::capture_screen(), "1.dragging");
            EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(frame.m_hWnd, around),
                                             control_pictures::picture("drag_frame.pix")));
            // The focus frame stays on the button meanwhile.
            EXPECT_EQ(YToolBar::m_pBar, &a);
            checked = true;
        });
        // Back on the button: nothing drawn.
        move(nullptr, from.x, from.y);
        then([&] {
            write_png(sorrelin_ui::capture_screen(), "2.back");
            const auto now = sorrelin_ui::capture(frame.m_hWnd, around);
            const auto was = [&] {
                sorrelin_ui::Image i;
                i.width = around.Width();
                i.height = around.Height();
                for (int y = around.top; y < around.bottom; ++y)
                    for (int x = around.left; x < around.right; ++x)
                        i.pixels.push_back(before.at(x, y));
                return i;
            }();
            EXPECT_EQ(now.pixels, was.pixels);
        });
        move(nullptr, from.x + (drop.x - button.left), from.y + (drop.y - button.top));
    });
    EXPECT_TRUE(checked);
    write_png(sorrelin_ui::capture_screen(), "3.dropped");
    // Dropped on no toolbar: the button went; the rest of the screen is the
    // toolbars' new layout, the drop place as it was.
    EXPECT_EQ(ids(a), (Ids{kArc, 0, kCurve}));
    const sorrelin_ui::Image after = sorrelin_ui::capture_screen();
    for (int y = around.top; y < around.bottom; ++y)
        for (int x = around.left; x < around.right; ++x)
            ASSERT_EQ(after.at(x, y), before.at(x, y)) << x << "," << y;
    EXPECT_EQ(SorrelinLockedWindow(), nullptr);
}

TEST_F(DragLoop, EscTheRightButtonQuitAndALostCaptureEndWithoutDrop) {
    const CPoint drop = item(b, 1).TopLeft() - CSize(4, 0);
    enum End { kEsc, kRight, kQuit, kCaptureTaken };
    const struct {
        const char* name;
        End end;
    } cases[] = {{"Esc", kEsc}, {"right button", kRight}, {"WM_QUIT", kQuit}, {"capture taken", kCaptureTaken}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        drag_first(drop, [&] {
            switch (c.end) {
            case kEsc: key(VK_ESCAPE); break;
            case kRight: press(nullptr, 300, 150, SORRELIN_BUTTON_RIGHT); break;
            case kQuit: then([] { PostQuitMessage(5); }); break;
            case kCaptureTaken: then([this] { SetCapture(page); }); break;
            }
        });
        MSG msg;
        EXPECT_EQ(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE, c.end == kQuit);
        pump();
        if (GetCapture() == page) ReleaseCapture();
        pump();
        EXPECT_EQ(ids(a), (Ids{kLine, kArc, 0, kCurve}));
        EXPECT_EQ(ids(b), (Ids{kBox, kDisc}));
        EXPECT_EQ(SorrelinLockedWindow(), nullptr);
        EXPECT_NE(GetCapture(), a.m_hWnd);
        // In customise mode the button keeps the focus.
        EXPECT_EQ(YToolBar::m_pBar, &a);
    }
}

TEST_F(DragLoop, TheDragOptionAndAnotherWindowsCaptureDropNothing) {
    frame.m_bCustomizing = TRUE;
    YToolBar::m_nDragOption = 1;
    drag(a, 0, empty_space());
    YToolBar::m_nDragOption = 0;
    EXPECT_EQ(ids(a), (Ids{kLine, kArc, 0, kCurve}));
    EXPECT_EQ(described(), (Ids{kLine}));
    SetCapture(page);
    const CRect r = item(a, 1);
    CPoint at = r.CenterPoint();
    a.ScreenToClient(&at);
    a.DoDrag(at, 1, FALSE); // ends at once: no loop waits for the mouse
    EXPECT_EQ(GetCapture(), page);
    ReleaseCapture();
    EXPECT_EQ(ids(a), (Ids{kLine, kArc, 0, kCurve}));
    EXPECT_EQ(SorrelinLockedWindow(), nullptr);
    // Outside customise mode the focus does not stay.
    frame.m_bCustomizing = FALSE;
    YToolBar::m_nDragOption = 1;
    a.DoDrag(at, 1, FALSE);
    YToolBar::m_nDragOption = 0;
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
}

// A message of the loop destroys the dragged toolbar, or the whole frame:
// the drag ends without drop and touches nothing of them.
TEST_F(DragLoop, AToolbarOrFrameDestroyedInsideTheLoopEndsIt) {
    auto doomed = std::make_unique<DragBar>();
    DragBar* bar = doomed.release(); // deleted with its window
    const UINT ids_c[] = {kBox, kDisc};
    ASSERT_TRUE(bar->Create(&frame, "C", ids_c, 2, -1, CBRS_ALIGN_ANY, WS_CHILD | WS_VISIBLE | CBRS_TOP));
    bar->m_bAutoDelete = TRUE;
    frame.DockControlBar(bar, AFX_IDW_DOCKBAR_BOTTOM);
    frame.RecalcLayout();
    pump();
    frame.m_bCustomizing = TRUE;
    const HWND window = bar->m_hWnd;
    drag(*bar, 0, item(a, 1).TopLeft(), 0, [&] {
        key_down(VK_CONTROL); // the copy cursor on
        then([window] { DestroyWindow(window); });
    });
    key_up(VK_CONTROL);
    pump();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ids(a), (Ids{kLine, kArc, 0, kCurve}));
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
    EXPECT_EQ(SorrelinLockedWindow(), nullptr);
    EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
    // With the frame gone the release falls on no window: the loop's next
    // GetMessageA finds nothing and gets WM_QUIT, which it posts again.
    expect_idle_quits(1);
    drag(a, 0, item(b, 1).TopLeft(), 0, [&] { then([&] { frame.DestroyWindow(); }); });
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_FALSE(IsWindow(frame.m_hWnd));
    EXPECT_EQ(SorrelinLockedWindow(), nullptr);
    EXPECT_EQ(YToolBar::m_pBar, nullptr);
}

// Every window refused while armed: the new toolbar of a copy drop.
bool refuse = false;
HHOOK hook = nullptr;
LRESULT CALLBACK refusing(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND && refuse) return 1;
    return CallNextHookEx(hook, code, wParam, lParam);
}

TEST_F(DragLoop, ANewToolbarThatCannotBeMadeLeavesNothingAndTheSourceKeeps) {
    frame.m_bCustomizing = TRUE;
    const int windows = SorrelinWindowCount();
    const INT_PTR bars = frame.m_listControlBars.GetSize();
    hook = SetWindowsHookExA(WH_CBT, refusing, nullptr, 0);
    ASSERT_NE(hook, nullptr);
    refuse = true;
    drag(b, 0, empty_space(), VK_CONTROL);
    refuse = false;
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(frame.m_listControlBars.GetSize(), bars);
    EXPECT_EQ(ids(b), (Ids{kBox, kDisc}));
    EXPECT_TRUE(others().empty());
}

TEST_F(DragLoop, TheDescriptionWindowShowsTheDraggedCommandAndNothingAfterADelete) {
    frame.m_bCustomizing = TRUE;
    drag(a, 1, item(b, 1).TopLeft());
    drag(b, 0, empty_space());
    // Hidden, it is told nothing.
    ShowWindow(page, SW_HIDE);
    drag(a, 0, empty_space());
    EXPECT_EQ(described(), (Ids{kArc, kBox, 0}));
    EXPECT_EQ(ids(a), (Ids{kCurve}));
}

// The focus frame: the focus button's outer 3 pixels inverted, nothing
// else of the toolbar changed; gone again when the focus is cleared.
TEST_F(DragLoop, TheFocusFrameInvertsTheFocusButtonsRing) {
    pump();
    const CRect r = item(b, 1);
    CRect client = r;
    b.ScreenToClient(&client);
    CRect whole;
    b.GetClientRect(&whole);
    const auto plain = sorrelin_ui::capture(b.m_hWnd, whole);
    YToolBar::SetActiveFocus(&b, 1);
    pump();
    const auto framed = sorrelin_ui::capture(b.m_hWnd, whole);
    write_png(framed, "focus");
    int inverted = 0;
    for (int y = 0; y < whole.Height(); ++y)
        for (int x = 0; x < whole.Width(); ++x) {
            const bool inside = x >= client.left && x < client.right && y >= client.top && y < client.bottom;
            const bool ring = inside && (x < client.left + 3 || x >= client.right - 3 || y < client.top + 3 ||
                                         y >= client.bottom - 3);
            const uint32_t want = ring ? ~plain.at(x, y) & 0xFFFFFF : plain.at(x, y);
            ASSERT_EQ(framed.at(x, y), want) << x << "," << y;
            inverted += ring;
        }
    EXPECT_EQ(inverted, 2 * 3 * client.Width() + 2 * 3 * (client.Height() - 6));
    YToolBar::ClearActiveFocus(nullptr);
    pump();
    EXPECT_EQ(sorrelin_ui::capture(b.m_hWnd, whole).pixels, plain.pixels);
}

// Many drags of each kind: no window, GDI object or cursor stays behind.
TEST_F(DragLoop, TwoHundredDragsOfEachKindLeakNothing) {
    SorrelinSetMessageSpy(nullptr, nullptr); // the log would only grow
    frame.m_bCustomizing = TRUE;
    pump();
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0), cursors = SorrelinCursorCount();
    for (int i = 0; i < 200; ++i) {
        // Over and back; a separator opened and the move repeated; copied
        // to a new toolbar and moved back, which ends that toolbar; copied
        // onto B and deleted from there; Esc.
        drag(a, 0, item(b, 1).TopLeft() - CSize(4, 0));
        drag(b, 1, item(a, 0).TopLeft() - CSize(4, 0));
        drag(a, 1, item(a, 1).TopLeft() + CSize(6, 0));
        drag(b, 0, empty_space(), VK_CONTROL);
        ASSERT_EQ(others().size(), 1u) << i;
        drag(*others()[0], 0, item(b, 1).TopLeft() + CSize(10, 0));
        ASSERT_TRUE(others().empty()) << i;
        drag(b, 2, empty_space());
        drag(a, 0, empty_space(), 0, [&] { key(VK_ESCAPE); });
        ASSERT_EQ(ids(a), (Ids{kLine, 0, kArc, 0, kCurve})) << i;
        ASSERT_EQ(ids(b), (Ids{kBox, kDisc})) << i;
    }
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
    EXPECT_EQ(SorrelinCursorCount(), cursors);
}

} // namespace
