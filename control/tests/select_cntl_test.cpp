// The numbered selection bar: its layout for two fonts, its pictures, the
// view's messages under scripted mouse input on the virtual clock (hover,
// click, held arrows, hover scrolling), selection calls, the framework's
// bar dragging, views that destroy the bar, lost captures and many bars.
#include "control.h"
#include "pictures.h"
#include "sorrelin/ui_testing.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using control_pictures::picture;
using sorrelin_ui::capture;
using sorrelin_ui::matches;

namespace {

constexpr int kLeft = -5, kRight = -6, kNone = -7;

// The protected parts, for looking.
struct Bar : YSelectCntl {
    using YSelectCntl::ButtonFromPoint;
    using YSelectCntl::OnCmdHitTest;
};

using Sent = std::vector<std::pair<UINT, WPARAM>>;

// The view: logs the bar's two messages and runs on_message inside them.
class View : public CWnd {
  public:
    Sent sent;
    std::function<void(UINT)> on_message;
    afx_msg LRESULT OnChanged(WPARAM wParam, LPARAM lParam) { return got(WM_SELECTCHANGED, wParam, lParam); }
    afx_msg LRESULT OnClicked(WPARAM wParam, LPARAM lParam) { return got(WM_SELECTCLICKED, wParam, lParam); }
    LRESULT got(UINT m, WPARAM wParam, LPARAM lParam) {
        EXPECT_EQ(lParam, 0);
        sent.emplace_back(m, wParam);
        if (on_message) on_message(m);
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(View, CWnd)
ON_MESSAGE(WM_SELECTCHANGED, OnChanged)
ON_MESSAGE(WM_SELECTCLICKED, OnClicked)
END_MESSAGE_MAP()

Sent changed(std::initializer_list<WPARAM> numbers) {
    Sent s;
    for (WPARAM n : numbers)
        s.emplace_back(WM_SELECTCHANGED, n);
    return s;
}

// A frame with the view and, along its top, a bar of 10 buttons, 6
// drawn: 132 by 42, buttons of 20 by 21 from (6, 3), the arrows at
// (55, 28) (24 by 10 a frame).
struct SelectBars : sorrelin_ui::UiTest {
    CFrameWnd frame;
    View view;
    std::unique_ptr<Bar> owned = std::make_unique<Bar>();
    Bar& bar = *owned;

    void SetUp() override {
        { YSelectCntl first; } // the shared arrows, before the leak count starts
        CDC::GetHalftoneBrush(); // made once a process, for dragging the bar
        UiTest::SetUp();
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}));
        ASSERT_TRUE(view.Create(AfxRegisterWndClass(0), "view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &frame,
                                AFX_IDW_PANE_FIRST));
    }
    void TearDown() override {
        owned.reset();
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
    }
    // Makes the bar (after prepare (in) ran on it, when given) and lays the
    // frame out.
    void make(const std::function<void(Bar&)>& prepare = nullptr) {
        if (prepare) prepare(bar);
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &frame, &view, 0xE810));
        frame.RecalcLayout();
        pump();
    }
    // Client point of position p's button, and of the arrows' halves.
    static CPoint at(int p) { return CPoint(6 + 20 * p + 10, 12); }
    const CPoint kLeftArrow{60, 33}, kRightArrow{73, 33};
    void hover(int p) { move(bar.m_hWnd, at(p).x, at(p).y); }
    // How many buttons show their left edges (shadow beside the frame
    // line) along row 12: every drawn one but a first one torn.
    int left_edges() {
        const auto image = capture(bar.m_hWnd);
        int n = 0;
        for (int x = 0; x + 1 < image.width; ++x)
            n += image.at(x, 12) == 0x808080 && image.at(x + 1, 12) == 0x000000;
        return n;
    }
};

// Button size and bar size follow the digits of the bar's font; six
// buttons drawn after construction, four after SetNumVisibleBtns (5) on a
// live bar, which places the arrows again and lays the frame out.
TEST_F(SelectBars, LayoutFollowsTheDigitsAndTheVisibleCount) {
    struct Case {
        const char* faces;
        CSize digit;
    };
    // The second face's digits measured with the font the bar describes.
    CSize sans(0, 0);
    ASSERT_TRUE(SorrelinUseFontFaces("freetype"));
    HFONT f = CreateFontA(-11, 0, 0, 0, FW_LIGHT, 0, 0, 0, 0, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Sans Serif");
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, f);
    for (char d = '0'; d <= '8'; ++d) {
        SIZE s{};
        GetTextExtentPoint32A(dc, &d, 1, &s);
        sans.cx = std::max(sans.cx, s.cx);
        sans.cy = std::max(sans.cy, s.cy);
    }
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(f);
    ASSERT_TRUE(SorrelinUseFontFaces("builtin"));
    ASSERT_NE(sans, CSize(6, 13));
    for (const Case& c : {Case{"builtin", CSize(6, 13)}, Case{"freetype", sans}}) {
        SCOPED_TRACE(c.faces);
        ASSERT_TRUE(SorrelinUseFontFaces(c.faces));
        Bar b;
        ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &frame, &view, 0xE811));
        SorrelinUseFontFaces("builtin");
        EXPECT_EQ(b.m_sizeDigit, c.digit);
        const CSize button(2 * c.digit.cx + 8, c.digit.cy + 8);
        EXPECT_EQ(b.m_sizeButton, button);
        // Borders 6 + 6 across; 3 + 3 and the bottom groove down, the
        // arrows (10) and their gap (3).
        EXPECT_EQ(b.CalcFixedLayout(FALSE, TRUE), CSize(6 * button.cx + 12, button.cy + 8 + 13));
        const int x = 7 + (6 * button.cx - 24) / 2, y = 4 + button.cy + 3;
        EXPECT_EQ(b.m_rectScroller, CRect(x, y, x + 24, y + 10));
    }
    make();
    CRect r;
    bar.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 132, 42));
    EXPECT_EQ(left_edges(), 6);
    bar.SetNumVisibleBtns(5);
    pump();
    EXPECT_EQ(bar.m_nNumVisibleBtns, 4);
    EXPECT_EQ(bar.m_rectScroller, CRect(35, 28, 59, 38));
    bar.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 92, 42));
    EXPECT_EQ(left_edges(), 4);
    // All shown: no arrows, a bar one button high.
    bar.SetNumberBtns(3);
    pump();
    EXPECT_TRUE(bar.m_rectScroller.IsRectEmpty());
    bar.GetWindowRect(&r);
    EXPECT_EQ(r, CRect(0, 0, 72, 29));
    EXPECT_EQ(left_edges(), 3);
    // One visible at least.
    bar.SetNumVisibleBtns(0);
    EXPECT_EQ(bar.m_nNumVisibleBtns, 1);
    // A control bar of its own runtime class, not made by name.
    EXPECT_STREQ(bar.GetRuntimeClass()->m_lpszClassName, "YSelectCntl");
    EXPECT_TRUE(bar.IsKindOf(RUNTIME_CLASS(CControlBar)));
    EXPECT_EQ(RUNTIME_CLASS(YSelectCntl)->m_pfnCreateObject, nullptr);
    char name[32] = "";
    ::GetClassNameA(bar.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "AfxControlBar");
}

// The pictures: ends reached, both arrows usable, each arrow held, and
// held with the mouse gone off it; torn buttons at either end.
TEST_F(SelectBars, PicturesOfEveryState) {
    make();
    EXPECT_TRUE(matches(capture(bar.m_hWnd), picture("select_first.pix")));
    write_png(capture(bar.m_hWnd), "first");
    bar.SetCurSel(7, FALSE);
    pump();
    EXPECT_EQ(bar.m_nFirstButton, 2);
    EXPECT_TRUE(matches(capture(bar.m_hWnd), picture("select_middle.pix")));
    write_png(capture(bar.m_hWnd), "middle");
    press(bar.m_hWnd, kLeftArrow.x, kLeftArrow.y);
    pump();
    EXPECT_TRUE(matches(capture(bar.m_hWnd), picture("select_left_pressed.pix")));
    write_png(capture(bar.m_hWnd), "left_pressed");
    release(bar.m_hWnd, kLeftArrow.x, kLeftArrow.y);
    pump();
    bar.SetCurSel(9, FALSE);
    pump();
    EXPECT_TRUE(matches(capture(bar.m_hWnd), picture("select_last.pix")));
    write_png(capture(bar.m_hWnd), "last");
    bar.SetCurSel(0, FALSE);
    pump();
    press(bar.m_hWnd, kRightArrow.x, kRightArrow.y);
    pump();
    EXPECT_TRUE(matches(capture(bar.m_hWnd), picture("select_right_pressed.pix")));
    write_png(capture(bar.m_hWnd), "right_pressed");
    move(bar.m_hWnd, 10, 33);
    pump();
    EXPECT_TRUE(matches(capture(bar.m_hWnd), picture("select_pressed_left.pix")));
    write_png(capture(bar.m_hWnd), "pressed_but_left");
    release(bar.m_hWnd, 10, 33);
    pump();
}

// Hovering selects with a message, a click reports the button and hides
// the bar; without a view nothing is sent and the click still hides it.
TEST_F(SelectBars, HoverAndClickTellTheViewAndTheClickHidesTheBar) {
    make();
    hover(2);
    pump();
    EXPECT_EQ(view.sent, changed({3}));
    EXPECT_EQ(bar.GetCurSel(), 2);
    click(bar.m_hWnd, at(2).x, at(2).y);
    pump();
    EXPECT_EQ(view.sent, (Sent{{WM_SELECTCHANGED, 3}, {WM_SELECTCLICKED, 3}}));
    EXPECT_FALSE(bar.IsWindowVisible());
    CRect r;
    view.GetWindowRect(&r);
    EXPECT_EQ(r.top, 0); // the frame laid out without the bar at once

    frame.ShowControlBar(&bar, TRUE, FALSE);
    bar.SetViewWindow(nullptr);
    view.sent.clear();
    hover(4);
    click(bar.m_hWnd, at(4).x, at(4).y);
    pump();
    EXPECT_TRUE(view.sent.empty());
    EXPECT_EQ(bar.GetCurSel(), 4);
    EXPECT_FALSE(bar.IsWindowVisible());
}

// A held arrow scrolls at once and every 500 ms while the mouse is on it;
// off it pauses, back on steps at once; the release stops it.
TEST_F(SelectBars, AHeldArrowRepeatsWhileTheMouseIsOnIt) {
    make([](Bar& b) { b.SetNumberBtns(20); });
    press(bar.m_hWnd, kRightArrow.x, kRightArrow.y);
    then([&] { EXPECT_EQ(view.sent, changed({2})); });
    pause(499);
    then([&] { EXPECT_EQ(view.sent, changed({2})); });
    pause(1);
    then([&] { EXPECT_EQ(view.sent, changed({2, 3})); });
    pause(500);
    move(bar.m_hWnd, 10, 33); // off the arrow, on the bar's free part
    pause(1500);
    then([&] { EXPECT_EQ(view.sent, changed({2, 3, 4})); });
    move(bar.m_hWnd, kRightArrow.x + 2, kRightArrow.y);
    then([&] { EXPECT_EQ(view.sent, changed({2, 3, 4, 5})); });
    pause(500);
    release(bar.m_hWnd, kRightArrow.x + 2, kRightArrow.y);
    pause(1500);
    pump();
    EXPECT_EQ(view.sent, changed({2, 3, 4, 5, 6}));
    EXPECT_EQ(bar.m_nFirstButton, 5);
    EXPECT_EQ(bar.m_nActiveScroller, kNone);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// Resting on the torn last button scrolls right every 500 ms until the
// last button shows whole; the first torn one scrolls left; the cursor
// leaving the bar stops it.
TEST_F(SelectBars, RestingOnATornButtonScrollsTowardIt) {
    make();
    hover(5);
    pause(3000);
    pump();
    EXPECT_EQ(view.sent, changed({6, 7, 8, 9, 10}));
    EXPECT_EQ(bar.m_nFirstButton, 4);
    EXPECT_EQ(bar.m_nActiveScroller, kNone);

    view.sent.clear();
    hover(0); // button 5, torn on its left
    pause(1000);
    pump();
    EXPECT_EQ(view.sent, changed({5, 4, 3}));
    EXPECT_EQ(bar.m_nFirstButton, 2);
    EXPECT_EQ(bar.m_nActiveScroller, kLeft);
    move(view.m_hWnd, 5, 5); // off the bar: the next tick stops it
    pause(1500);
    pump();
    EXPECT_EQ(view.sent, changed({5, 4, 3}));
    EXPECT_EQ(bar.m_nActiveScroller, kNone);

    // Moving on to a whole button stops it too.
    view.sent.clear();
    hover(5);
    hover(3);
    pause(1500);
    pump();
    EXPECT_EQ(view.sent, changed({8, 6}));
}

// SetCurSel: the selected button sends nothing even with notify; another
// one scrolls into view and notifies only when asked; a button that does
// not exist is ignored.
TEST_F(SelectBars, SetCurSelNotifiesOnlyChangesOfRealButtons) {
    make();
    bar.SetCurSel(0, TRUE);
    EXPECT_TRUE(view.sent.empty());
    bar.SetCurSel(8, FALSE);
    EXPECT_TRUE(view.sent.empty());
    EXPECT_EQ(bar.m_nFirstButton, 3);
    bar.SetCurSel(1, TRUE);
    EXPECT_EQ(view.sent, changed({2}));
    EXPECT_EQ(bar.m_nFirstButton, 1);
    for (int outside : {-1, -100, 10, 1000}) {
        bar.SetCurSel(outside, TRUE);
        EXPECT_EQ(bar.GetCurSel(), 1) << outside;
        EXPECT_EQ(bar.m_nFirstButton, 1) << outside;
    }
    EXPECT_EQ(view.sent, changed({2}));
}

// Fewer buttons than the selection or the first drawn one: both come
// within the new count, the row kept full.
TEST_F(SelectBars, FewerButtonsBringTheSelectionAndTheRowWithin) {
    make();
    const struct {
        int count, selected, first; // after
    } cases[] = {{8, 7, 2}, {7, 6, 1}, {3, 2, 0}, {0, 0, 0}};
    for (const auto& c : cases) {
        bar.SetNumberBtns(10);
        bar.SetCurSel(9, FALSE);
        ASSERT_EQ(bar.m_nFirstButton, 4);
        bar.SetNumberBtns(c.count);
        EXPECT_EQ(bar.GetCurSel(), c.selected) << c.count;
        EXPECT_EQ(bar.m_nFirstButton, c.first) << c.count;
        EXPECT_GE(bar.m_nNumberBtns, 1);
    }
    pump();
    EXPECT_EQ(left_edges(), 1);
    EXPECT_TRUE(view.sent.empty());
}

// A press on the bar's free part drags the bar (the framework's dock
// context); no tool tips.
TEST_F(SelectBars, APressOffTheButtonsDragsTheBar) {
    frame.EnableDocking(CBRS_ALIGN_ANY);
    make([](Bar&) {});
    bar.EnableDocking(CBRS_ALIGN_ANY);
    frame.DockControlBar(&bar);
    pump();
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_EQ(bar.ButtonFromPoint(CPoint(2, 12)), -1);
    EXPECT_EQ(bar.OnCmdHitTest(at(1), nullptr), -1);
    press(bar.m_hWnd, 2, 12);
    move(nullptr, 150, 120);
    release(nullptr, 150, 120);
    pump();
    EXPECT_TRUE(bar.IsFloating());
    EXPECT_TRUE(view.sent.empty());
}

// A view that destroys the bar, deletes it or hides the frame inside
// either message: nothing touches the dead bar and its timers never fire.
TEST_F(SelectBars, AViewMayDestroyTheBarInsideItsMessages) {
    const struct {
        const char* name;
        UINT message;
        int what; // 0 destroy the window, 1 delete the bar, 2 hide the frame
        bool hover_scroll;
    } cases[] = {{"destroy on change", WM_SELECTCHANGED, 0, false},
                 {"delete on change", WM_SELECTCHANGED, 1, false},
                 {"delete during the hover scroll", WM_SELECTCHANGED, 1, true},
                 {"destroy on click", WM_SELECTCLICKED, 0, false},
                 {"delete on click", WM_SELECTCLICKED, 1, false},
                 {"hide the frame on click", WM_SELECTCLICKED, 2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!owned) owned = std::make_unique<Bar>();
        Bar& b = *owned;
        ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &frame, &view, 0xE810));
        frame.ShowWindow(SW_SHOWNA);
        frame.RecalcLayout();
        pump();
        const HWND window = b.m_hWnd;
        int calls = 0;
        view.on_message = [&](UINT m) {
            if (m != c.message || (c.hover_scroll && view.sent.size() < 2) || calls++) return;
            if (c.what == 0) ::DestroyWindow(window);
            if (c.what == 1) owned.reset();
            if (c.what == 2) frame.ShowWindow(SW_HIDE);
        };
        view.sent.clear();
        if (c.hover_scroll) {
            move(window, at(5).x, at(5).y);
            pause(2000);
        } else {
            move(window, at(1).x, at(1).y);
            click(window, at(1).x, at(1).y);
        }
        pump();
        wait(2000);
        pump();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(::IsWindow(window), c.what == 2);
        view.on_message = nullptr;
        if (owned && owned->m_hWnd) owned->DestroyWindow();
        owned.reset();
    }
}

// Capture lost while an arrow is held (a cancelled mode, or another
// window taking it): the repeat stops and the arrow comes up.
TEST_F(SelectBars, ALostCaptureLetsTheArrowGo) {
    make();
    for (int how = 0; how < 2; ++how) {
        SCOPED_TRACE(how ? "another window" : "cancel mode");
        bar.SetCurSel(0, FALSE);
        view.sent.clear();
        press(bar.m_hWnd, kRightArrow.x, kRightArrow.y);
        then([&] {
            EXPECT_EQ(bar.m_nActiveScroller, kRight);
            if (how)
                view.SetCapture();
            else
                bar.SendMessage(WM_CANCELMODE);
        });
        pause(1500);
        pump();
        EXPECT_EQ(view.sent, changed({2}));
        EXPECT_EQ(bar.m_nActiveScroller, kNone);
        EXPECT_TRUE(matches(capture(bar.m_hWnd), picture("select_pressed_left.pix")));
        release(bar.m_hWnd, kRightArrow.x, kRightArrow.y);
        pump();
        ::ReleaseCapture();
    }
}

// Many bars made and destroyed and many paints leave no window and no GDI
// object behind (the off-screen bitmaps of torn buttons included).
TEST_F(SelectBars, NothingIsLeftOverManyBarsAndPaints) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 100; ++i) {
        Bar b;
        ASSERT_TRUE(b.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &frame, &view, 0xE812));
        b.SetWindowPos(nullptr, 0, 0, 132, 42, SWP_NOZORDER);
        b.UpdateWindow();
    }
    make();
    bar.SetCurSel(5, FALSE); // both ends torn
    for (int i = 0; i < 1000; ++i) {
        bar.Invalidate();
        bar.UpdateWindow();
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects + 1); // the live bar's font
    owned.reset();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

} // namespace
