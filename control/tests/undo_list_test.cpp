// The undo list by scripted input: its layout, the caption's counts, the
// selection dragged, scrolled by itself and moved by keys (always a run
// from the first row), every way out of its loop, other windows' messages
// during it, the hosting frame's stay-active flag, and nothing left behind.
#include "control.h"
#include "pictures.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/user/testing.h"

#include <functional>
#include <string>
#include <vector>

using sorrelin_ui::capture;

namespace {

constexpr int kRow = 13;  // the 8-point bold face's height
constexpr int kX = 200, kY = 100; // where the pop-up is shown

struct Probe : CUndoList {
    // Reads -3 while no scrolling is under way, the value the tests look for after Create and
    // after every way a drag ends.
    int scroll() const { return m_nScroll; }
    CRect caption_rect() const { return CRect(m_rectCaption); }
    std::string caption() { return static_cast<const char*>(m_strCaption); }
    HFONT font() const { return m_hFont; }
};

// The pop-up's owner. It stands in for an application's frame that keeps its caption looking
// active while one of its pop-ups is open.
class Frame : public CFrameWnd, public YStayActive {
  public:
    // What a test wants done when WM_APP arrives; left empty, the message does nothing.
    std::function<void()> on_app;
    afx_msg LRESULT OnApp(WPARAM, LPARAM) {
        if (on_app) on_app();
        return 0;
    }
    // With the flag set, the frame is told that it is active whatever the message says, so its
    // caption does not turn grey. With the flag clear the real state goes through, which the
    // deactivation case depends on.
    afx_msg LRESULT OnNcActivateMessage(WPARAM active, LPARAM lp) {
        return DefWindowProc(WM_NCACTIVATE, m_bStayActive ? TRUE : active, lp);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Frame, CFrameWnd)
ON_MESSAGE(WM_NCACTIVATE, OnNcActivateMessage)
ON_MESSAGE(WM_APP, OnApp)
END_MESSAGE_MAP()

struct Undo : sorrelin_ui::UiTest {
    using UiTest::then;
    Frame frame;
    // It is read whenever a scripted event has run, so it has to point to a live object then.
    // display() sets it; a test that deletes its pop-up early sets it back to null.
    CUndoList* watched = nullptr; // the pop-up last displayed
    int broken_runs = 0;          // scripted events after which its selection was no run from row 0
    // Every scripted event is followed by a look at the displayed
    // pop-up's selection.
    void move(HWND w, int x, int y) {
        UiTest::move(w, x, y);
        check_run();
    }
    void press(HWND w, int x, int y, int button = SORRELIN_BUTTON_LEFT) {
        UiTest::press(w, x, y, button);
        check_run();
    }
    void release(HWND w, int x, int y, int button = SORRELIN_BUTTON_LEFT) {
        UiTest::release(w, x, y, button);
        check_run();
    }
    // Built from the press and release above and not from the base class's click, so that the
    // selection is looked at after each half.
    void click(HWND w, int x, int y, int button = SORRELIN_BUTTON_LEFT) {
        press(w, x, y, button);
        release(w, x, y, button);
    }
    void key(UINT vk) {
        UiTest::key(vk);
        check_run();
    }
    // The look is itself queued in the script, so it runs after the event before it was handled,
    // often from inside the pop-up's loop. A pop-up whose list window is gone is passed over.
    // Breaks are only counted here, and TearDown reports them.
    void check_run() {
        then([this] {
            if (watched && IsWindow(watched->m_listBox.m_hWnd) && prefix(*watched) < 0) ++broken_runs;
        });
    }
    void SetUp() override {
        UiTest::SetUp();
        open_frame();
    }
    // Apart from SetUp, because the test that destroys the frame has to open it again for its
    // second round. The frame starts at y = 400, below a pop-up shown at y = 100, so clicks on the
    // one do not hit the other.
    void open_frame() {
        ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(100, 400, 400, 600)));
        // Keys go to the focus: the frame's, as under a toolbar button.
        SetActiveWindow(frame.m_hWnd);
        SetFocus(frame.m_hWnd);
    }
    void TearDown() override {
        // Checked here, so the rule that the selection is a run from row 0 holds for every test
        // with scripted events, without each having to ask.
        EXPECT_EQ(broken_runs, 0);
        // A test may have destroyed the frame already.
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
    }
    // Creates the pop-up, hidden, with the frame as its owner. Text set 1 gives the "Undo"
    // captions and 0 the "Redo" ones; visible is the number of rows the list shows without
    // scrolling.
    void make(Probe& p, int rows, int visible = 8, int textSet = 1) {
        ASSERT_NE(p.Create(&frame, textSet, visible), 0);
        for (int i = 0; i < rows; ++i)
            p.m_listBox.AddString(("step " + std::to_string(i)).c_str());
    }
    // Runs DisplayList when the script reaches this point; the loop takes
    // what follows. Its result lands in result (out).
    void display(Probe& p, int& result, int y = kY) {
        // Where it will show, so that the script's points on it hold.
        p.SetWindowPos(nullptr, kX, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Set when the display is queued and not when it runs, so it is in place for the first
        // event that follows.
        watched = &p;
        // DisplayList does not return until its loop ends, so the events queued after this one are
        // handled inside it. Until then result keeps its old value, which is why the tests start
        // it at -1. Both p and result have to live until pump() returns.
        then([&p, &result, y] { result = p.DisplayList(kX, y, 20); });
    }
    // The selected rows: their count, or -1 when they are not a run from
    // row 0.
    static int prefix(CUndoList& p) {
        const int n = p.m_listBox.GetCount(), k = p.m_listBox.GetSelCount();
        // With k rows selected, exactly the rows below k have to be the selected ones. Rows 0, 1
        // and 2 give 3; rows 0, 1 and 5 also count three, but row 2 is then missing and the answer
        // is -1. An empty list gives 0.
        for (int i = 0; i < n; ++i)
            if ((p.m_listBox.GetSel(i) > 0) != (i < k)) return -1;
        return k;
    }
    // A row's middle in the list's client coordinates, the list at top row 0.
    static int row_y(int row) { return row * kRow + kRow / 2; }
    void script_wait(DWORD ms) {
        // Time passes inside the script, so the pop-up's loop is running meanwhile and its
        // scrolling can go on.
        ASSERT_TRUE(SorrelinScriptWait(ms));
        check_run();
    }
};

TEST_F(Undo, CreateLaysOutListAndCaptionFromTheRowHeight) {
    Probe p;
    make(p, 0, 8);
    CRect client, list, window;
    p.m_listBox.GetClientRect(&client);
    p.m_listBox.GetWindowRect(&list);
    CPoint origin(0, 0);
    p.ClientToScreen(&origin);
    // From screen to the pop-up's client coordinates, the ones the caption's rectangle is given
    // in.
    list.OffsetRect(-origin.x, -origin.y);
    p.GetWindowRect(&window);
    // Eight rows of 13 make the client area 104 high. The list's border adds 1 on each side, so
    // the list spans 2 to 108; the caption starts 3 lower at 111 and is two rows high, to 137;
    // with 2 of margin and 2 of border the window is 148 by 141.
    EXPECT_EQ(client, CRect(0, 0, 140, 8 * kRow));
    EXPECT_EQ(list, CRect(2, 2, 144, 2 + 8 * kRow + 2));
    EXPECT_EQ(p.caption_rect(), CRect(2, list.bottom + 3, 144, list.bottom + 3 + 2 * kRow));
    EXPECT_EQ(window.Size(), CSize(144 + 2 + 2, p.caption_rect().bottom + 2 + 2));
    EXPECT_FALSE(p.IsWindowVisible());
    EXPECT_EQ(p.m_listBox.GetDlgCtrlID(), 1);
    EXPECT_TRUE(p.m_listBox.GetStyle() & LBS_EXTENDEDSEL);
    // No scrolling is under way in a new pop-up.
    EXPECT_EQ(p.scroll(), -3);
    EXPECT_NE(p.font(), nullptr);
    EXPECT_EQ(p.m_listBox.SendMessage(WM_GETFONT), reinterpret_cast<LRESULT>(p.font()));
    EXPECT_NE(p.SendMessage(WM_QUERY3DCONTROLS), 0);
    // A click on the pop-up must not activate it, or the frame would lose its activation.
    EXPECT_EQ(p.SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(frame.m_hWnd), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
              MA_NOACTIVATE);
    // Eight steps fill the eight rows; a ninth brings the list's bar, which
    // takes its width from the 140 while the layout stays.
    for (int rows : {8, 9}) {
        SCOPED_TRACE(rows);
        while (p.m_listBox.GetCount() < rows)
            p.m_listBox.AddString("step");
        CRect now, outer;
        p.m_listBox.GetClientRect(&now);
        p.m_listBox.GetWindowRect(&outer);
        // The bar's 16 pixels come off the client width, 140 to 124, and the outer size is
        // unchanged.
        EXPECT_EQ(now, CRect(0, 0, rows > 8 ? 140 - 16 : 140, 8 * kRow));
        EXPECT_EQ(outer.Size(), list.Size());
    }
}

TEST_F(Undo, APressAndReleaseOnARowConfirmsTheRunUpToIt) {
    for (int textSet : {1, 0}) {
        SCOPED_TRACE(textSet);
        Probe p;
        make(p, 30, 8, textSet);
        int result = -1;
        std::string during;
        display(p, result);
        // The middle of row 3 is 3 * 13 + 6 = 45. A press there selects rows 0 to 3, so the
        // caption counts 4.
        press(p.m_listBox.m_hWnd, 10, row_y(3));
        then([&] {
            // The caption's text is made when the pop-up paints, so the painting is forced before
            // the text is read.
            p.UpdateWindow();
            during = p.caption();
        });
        release(p.m_listBox.m_hWnd, 10, row_y(3));
        pump();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(prefix(p), 4);
        EXPECT_EQ(during, textSet ? "Undo 4 actions" : "Redo 4 actions");
        EXPECT_FALSE(p.IsWindowVisible());
        // The loop must hand the mouse back when it ends.
        EXPECT_EQ(GetCapture(), nullptr);
        CRect at;
        p.GetWindowRect(&at);
        EXPECT_EQ(at.TopLeft(), CPoint(kX, kY));
    }
}

TEST_F(Undo, TheCaptionCountsTheSelection) {
    Probe p;
    make(p, 5);
    p.ShowWindow(SW_SHOWNA);
    struct Case { int rows; const char* text; };
    for (const Case c : {Case{0, "None"}, Case{1, "Undo 1 action"}, Case{3, "Undo 3 actions"}}) {
        // An index of -1 addresses every row, so this clears the whole selection.
        p.m_listBox.SetSel(-1, FALSE);
        // The last row is inclusive, hence the - 1; with no rows to select there is no valid range
        // and the call is left out.
        if (c.rows) p.m_listBox.SelItemRange(TRUE, 0, c.rows - 1);
        p.Invalidate();
        p.UpdateWindow();
        EXPECT_EQ(p.caption(), c.text);
    }
}

TEST_F(Undo, ThePopUpDrawsAsItsPictureAndANarrowerCaptionRefillsItsInside) {
    Probe p;
    make(p, 0, 1);
    p.SetWindowPos(nullptr, kX, kY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    p.UpdateWindow();
    EXPECT_TRUE(sorrelin_ui::matches(capture(p.m_hWnd), control_pictures::picture("undo_empty.pix")));
    sorrelin_ui::write_png(capture(p.m_hWnd), "none");
    for (int i = 0; i < 12; ++i)
        p.m_listBox.AddString("step");
    p.m_listBox.SelItemRange(TRUE, 0, 11);
    // Without erasing the background, so that what the pop-up does not draw itself stays visible
    // in the picture.
    p.Invalidate(FALSE);
    p.UpdateWindow();
    EXPECT_EQ(p.caption(), "Undo 12 actions");
    sorrelin_ui::write_png(capture(p.m_hWnd), "several");
    // Back to "None": what the wider text covered is button face again.
    p.m_listBox.SetSel(-1, FALSE);
    const CRect caption = p.caption_rect();
    p.InvalidateRect(&caption, FALSE);
    p.UpdateWindow();
    EXPECT_EQ(p.caption(), "None");
    const auto image = capture(p.m_hWnd);
    // Four columns inside the caption's frame, to the left and right of its middle, over the
    // height within it. The capture includes the window's border of 1, so client point x, y is at
    // x + 1, y + 1 in the image.
    for (int x : {caption.left + 2, caption.left + 20, caption.right - 20, caption.right - 3})
        for (int y = caption.top + 2; y < caption.bottom - 2; ++y)
            EXPECT_EQ(image.at(x + 1, y + 1), 0xC0C0C0u) << x << "," << y;
}

// Each selection's picture, in one pop-up of four rows whose caption alone
// is repainted as the loop does, so that a narrower or wider text must
// refill the caption's inside.
TEST_F(Undo, EachSelectionDrawsAsItsPictureForBothTextSets) {
    struct Step { int rows; const char* picture; };
    for (int textSet : {1, 0}) {
        SCOPED_TRACE(textSet);
        const std::string set = textSet ? "undo" : "redo";
        // The order makes the text grow from "None" to several, shrink to one, grow again and
        // shrink back, so each change has to cover the remains of the text before it.
        const std::vector<Step> steps = {{0, "undo_none"}, {3, "several"}, {1, "one"}, {3, "several"}, {0, "undo_none"}};
        Probe p;
        ASSERT_NE(p.Create(&frame, textSet, 4), 0);
        for (const char* step : {"Move", "Rotate", "Scale", "Delete", "Copy", "Mirror"})
            p.m_listBox.AddString(step);
        p.SetWindowPos(nullptr, kX, kY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        p.UpdateWindow();
        const CRect caption = p.caption_rect();
        for (const Step& s : steps) {
            // "None" looks the same in both text sets, so they share one picture; the others take
            // the name of their set, such as "redo_several".
            const std::string name = s.rows == 0 ? s.picture : set + "_" + s.picture;
            SCOPED_TRACE(name);
            p.m_listBox.SetSel(-1, FALSE);
            if (s.rows) p.m_listBox.SelItemRange(TRUE, 0, s.rows - 1);
            p.InvalidateRect(&caption, FALSE);
            p.m_listBox.UpdateWindow();
            p.UpdateWindow();
            const auto image = capture(p.m_hWnd);
            EXPECT_TRUE(sorrelin_ui::matches(image, control_pictures::picture(name + ".pix")));
            sorrelin_ui::write_png(image, name);
        }
    }
}

TEST_F(Undo, DraggingAboveScrollsUpAndShrinksTheRunFromWhereverTheMouseWas) {
    Probe p;
    make(p, 30);
    // Starting at top row 10 leaves ten rows to scroll up, so the end of the scrolling falls
    // within the twelve ticks.
    p.m_listBox.SetTopIndex(10);
    int result = -1;
    std::vector<std::pair<int, int>> seen; // top, run length after each tick
    display(p, result);
    press(p.m_listBox.m_hWnd, 10, row_y(7)); // row 17
    // Taken before the mouse leaves the list: the press was on row 17, so the run is 18 rows long.
    then([&] { seen.emplace_back(p.m_listBox.GetTopIndex(), prefix(p)); });
    move(p.m_hWnd, 10, 0); // straight above the list, the button held
    for (int i = 0; i < 12; ++i) {
        script_wait(25);
        then([&] { seen.emplace_back(p.m_listBox.GetTopIndex(), prefix(p)); });
    }
    release(p.m_hWnd, 10, 0);
    pump();
    EXPECT_EQ(result, 1);
    // At each tick the list moves up one row and the run ends at the new top row. The first tick
    // thus cuts the run from 18 to 10, as row 9 is then on top. At the top it settles at one row
    // and stays there while the button is held.
    const std::vector<std::pair<int, int>> want = {{10, 18}, {9, 10}, {8, 9}, {7, 8}, {6, 7}, {5, 6}, {4, 5},
                                                   {3, 4},   {2, 3},  {1, 2}, {0, 1}, {0, 1}, {0, 1}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(p.scroll(), -3);
}

TEST_F(Undo, DraggingBelowScrollsDownAndGrowsTheRunUntilAllIsSelected) {
    Probe p;
    make(p, 30);
    int result = -1;
    std::vector<std::pair<int, int>> seen;
    display(p, result);
    press(p.m_listBox.m_hWnd, 10, row_y(0));
    // The caption lies under the list, so a point in it is below the list but still inside the
    // pop-up.
    move(p.m_hWnd, 10, p.caption_rect().top + 5);
    for (int i = 0; i < 24; ++i) {
        script_wait(25);
        then([&] { seen.emplace_back(p.m_listBox.GetTopIndex(), prefix(p)); });
    }
    release(p.m_hWnd, 10, p.caption_rect().top + 5);
    pump();
    EXPECT_EQ(result, 1);
    ASSERT_EQ(seen.size(), 24u);
    // The run reaches to the last row in view: top row 1 shows rows 1 to 8, which makes 9
    // selected. By the same sum top row 21 gives 29. The top row cannot pass 30 - 8 = 22, where
    // all 30 are selected.
    EXPECT_EQ(seen[0], std::make_pair(1, 9));
    EXPECT_EQ(seen[20], std::make_pair(21, 29));
    EXPECT_EQ(seen[21], std::make_pair(22, 30)); // the last page: all selected, the scroll stops
    EXPECT_EQ(seen[23], std::make_pair(22, 30));
    EXPECT_EQ(p.scroll(), -3);
}

TEST_F(Undo, AConfirmWhileScrollingStopsTheScroll) {
    Probe p;
    make(p, 30);
    int result = -1;
    display(p, result);
    press(p.m_listBox.m_hWnd, 10, row_y(0));
    move(p.m_hWnd, 10, p.caption_rect().top + 5);
    script_wait(25);
    // Confirmed with the button still down and the scrolling under way, so the loop ends without
    // the release that would otherwise stop it.
    key(VK_RETURN);
    pump();
    EXPECT_EQ(result, 1);
    const int rows = prefix(p);
    EXPECT_EQ(rows, 9);
    // Twenty times the wait that gave one tick above; a timer still running would have moved the
    // list and lengthened the run by now.
    wait(500);
    pump();
    EXPECT_EQ(prefix(p), rows); // the client reads what was confirmed
    EXPECT_EQ(p.scroll(), -3);
}

TEST_F(Undo, LeavingThePopUpSidewaysClearsTheSelection) {
    // The pop-up is 148 wide, so -5 lies to its left and 160 to its right; y = 30 is at the height
    // of the list, so neither point is above or below it.
    for (int side : {-5, 160}) {
        SCOPED_TRACE(side);
        Probe p;
        make(p, 30);
        int result = -1, during = -1;
        display(p, result);
        press(p.m_listBox.m_hWnd, 10, row_y(3));
        move(p.m_hWnd, side, 30);
        // Read while the button is still held: leaving clears the four rows at once and not just
        // on release.
        then([&] { during = prefix(p); });
        release(p.m_hWnd, side, 30);
        pump();
        EXPECT_EQ(during, 0);
        EXPECT_EQ(result, 1); // confirmed with nothing selected
        EXPECT_EQ(prefix(p), 0);
    }
}

TEST_F(Undo, KeysMoveTheEndOfTheRunAndTheTopRow) {
    struct Case {
        const char* name;
        int start; // rows selected before
        std::vector<UINT> keys;
        int rows, top;
    };
    // Page down first goes to the last row in view, then on by seven: 1 row becomes 8, then 15
    // with top row 7. Page up goes to the top row in view, 8 rows, and from there to the start.
    // Nine times up from 15 leaves 6 rows, and as row 5 was out of view it becomes the top row.
    // With all 30 selected, the keys that lengthen the run do not even scroll.
    const std::vector<Case> cases = {
        {"down", 4, {VK_DOWN}, 5, 0},
        {"right", 4, {VK_RIGHT, VK_RIGHT}, 6, 0},
        {"up", 4, {VK_UP}, 3, 0},
        {"up and left keep row 0", 1, {VK_UP, VK_LEFT, VK_UP}, 1, 0},
        {"up from none selects nothing", 0, {VK_UP}, 0, 0},
        {"home", 4, {VK_HOME}, 1, 0},
        {"page down twice", 1, {VK_NEXT, VK_NEXT}, 15, 7},
        {"page down then up", 1, {VK_NEXT, VK_NEXT, VK_PRIOR}, 8, 7},
        {"page up to the top", 1, {VK_NEXT, VK_NEXT, VK_PRIOR, VK_PRIOR}, 1, 0},
        {"page up with one row", 1, {VK_PRIOR}, 1, 0},
        {"end", 4, {VK_END}, 30, 22},
        {"down when all are selected", 30, {VK_DOWN, VK_END, VK_NEXT}, 30, 0},
        {"up past the top row scrolls", 1, {VK_NEXT, VK_NEXT, VK_UP, VK_UP, VK_UP, VK_UP, VK_UP, VK_UP, VK_UP, VK_UP, VK_UP},
         6, 5},
        {"other keys do nothing", 4, {'A', VK_TAB}, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe p;
        make(p, 30);
        // Selected before the pop-up is shown: DisplayList takes the selection as it finds it, and
        // the keys start from there.
        if (c.start) p.m_listBox.SelItemRange(TRUE, 0, c.start - 1);
        int result = -1;
        std::vector<int> runs;
        display(p, result);
        for (UINT k : c.keys) {
            key(k);
            then([&] { runs.push_back(prefix(p)); });
        }
        // Escape ends the loop with 0 but leaves the selection and the top row as the keys made
        // them, so both can be read afterwards.
        key(VK_ESCAPE);
        pump();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(prefix(p), c.rows);
        EXPECT_EQ(p.m_listBox.GetTopIndex(), c.top);
        for (int r : runs)
            EXPECT_GE(r, 0); // a run from row 0 after every key
    }
}

TEST_F(Undo, EachWayOutEndsTheLoopWithItsResult) {
    enum Way { enter, escape, right, outside, non_client, close, deactivate, quit };
    for (Way way : {enter, escape, right, outside, non_client, close, deactivate, quit}) {
        SCOPED_TRACE(way);
        Probe p;
        make(p, 30);
        // An earlier round may have taken the activation away from the frame, so each one sets it
        // again.
        SetActiveWindow(frame.m_hWnd);
        frame.m_bStayActive = TRUE; // as a picker of the frame leaves it
        int result = -1;
        display(p, result);
        // Queued, so it runs once the loop has begun; what the log holds later was delivered
        // during or after the loop.
        then([&] { clear_log(); });
        switch (way) {
        case enter: key(VK_RETURN); break;
        case escape: key(VK_ESCAPE); break;
        case right: click(p.m_listBox.m_hWnd, 10, row_y(2), SORRELIN_BUTTON_RIGHT); break;
        case outside: click(frame.m_hWnd, 200, 150); break;
        case non_client: click(nullptr, 150, 408); break; // the frame's caption
        // Posted, so that the loop itself takes the message from the queue.
        case close: then([&] { p.PostMessage(WM_CLOSE); }); break;
        case deactivate: deactivate_app(); break;
        case quit: then([] { PostQuitMessage(3); }); break;
        }
        pump();
        EXPECT_EQ(result, way == enter ? 1 : 0);
        EXPECT_FALSE(p.IsWindowVisible());
        // The flag was set before the display and has to be clear after every way out, or the
        // frame would go on looking active.
        EXPECT_FALSE(frame.m_bStayActive);
        EXPECT_EQ(GetCapture(), nullptr);
        auto heard = [&](HWND w, UINT m) {
            for (const auto& d : log())
                if (d.window == w && d.message == m) return true;
            return false;
        };
        EXPECT_FALSE(heard(frame.m_hWnd, WM_LBUTTONDOWN)); // the loop's, not passed on
        EXPECT_FALSE(heard(frame.m_hWnd, WM_KEYDOWN));
        // A press on the frame's caption ends the loop and still reaches the frame, unlike a press
        // in its client area, which the loop keeps.
        EXPECT_EQ(heard(frame.m_hWnd, WM_NCLBUTTONDOWN), way == non_client);
        if (way == deactivate) {
            // When the application is deactivated the frame has to hear that it is inactive, in
            // spite of the flag set at the start.
            bool told_inactive = false;
            for (const auto& d : log())
                if (d.window == frame.m_hWnd && d.message == WM_NCACTIVATE && d.wParam == FALSE) told_inactive = true;
            EXPECT_TRUE(told_inactive);
        }
        if (way == quit) {
            MSG m;
            // The loop must not swallow the quit message: it ends with 0 and leaves the message,
            // with its code 3, for the loop outside. Fetching it here also keeps it out of
            // whatever reads the queue next.
            EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0)); // posted again
            EXPECT_EQ(m.wParam, 3u);
        }
        EXPECT_TRUE(IsWindow(frame.m_hWnd));
    }
}

TEST_F(Undo, NearTheBottomOfTheScreenItOpensAboveTheAnchor) {
    Probe p;
    make(p, 30);
    CRect window;
    p.GetWindowRect(&window);
    const int h = window.Height();
    // The two anchors on either side of the limit on a screen 768 high. With a height of 141, y =
    // 626 ends at 767 and opens there; y = 627 would end at 768, so it opens at 627 - 20 - 141 =
    // 466. The 20 is the last argument that display() passes.
    for (int y : {768 - h - 1, 768 - h}) {
        SCOPED_TRACE(y);
        int result = -1;
        CRect at;
        display(p, result, y);
        // Read from inside the loop. display() has already moved the hidden window to y, so a
        // different place can only come from DisplayList.
        then([&] { p.GetWindowRect(&at); });
        key(VK_ESCAPE);
        pump();
        EXPECT_EQ(at.top, y + h < 768 ? y : y - 20 - h);
    }
}

TEST_F(Undo, OtherWindowsKeepTheirTimersDuringTheLoop) {
    Probe p;
    make(p, 30);
    int result = -1;
    // The timer belongs to the frame and not to the pop-up, so its ticks arrive only if the loop
    // dispatches messages for other windows too.
    frame.SetTimer(7, 10);
    display(p, result);
    then([&] { clear_log(); });
    script_wait(30);
    key(VK_ESCAPE);
    pump();
    frame.KillTimer(7);
    int ticks = 0;
    for (const auto& d : log())
        if (d.window == frame.m_hWnd && d.message == WM_TIMER && d.wParam == 7) ++ticks;
    // Windows merges timer messages that pile up, so the number of ticks in 30 ms is not fixed;
    // one is enough.
    EXPECT_GE(ticks, 1);
    EXPECT_EQ(result, 0);
}

// The frame goes while the loop runs: destroyed by a handler of a message
// the loop dispatches, or closed by a WM_CLOSE the loop must not swallow.
TEST_F(Undo, TheOwnerDestroyedDuringTheLoopEndsItWithZero) {
    for (UINT message : {static_cast<UINT>(WM_APP), static_cast<UINT>(WM_CLOSE)}) {
        SCOPED_TRACE(message);
        // The first round destroyed the frame, so the second needs a new one.
        if (!frame.m_hWnd) open_frame();
        auto* p = new Probe;
        make(*p, 30);
        int result = -1;
        display(*p, result);
        HWND popup = nullptr;
        // Serves the WM_APP round, where the frame is destroyed inside the loop's own dispatch. In
        // the other round WM_CLOSE has the same effect through the frame's default handling.
        frame.on_app = [&] { frame.DestroyWindow(); };
        then([&] {
            // Kept apart, because m_hWnd is null once the window has been destroyed along with its
            // owner.
            popup = p->m_hWnd;
            frame.PostMessage(message);
        });
        pump();
        EXPECT_EQ(result, 0);
        EXPECT_FALSE(IsWindow(frame.m_hWnd));
        EXPECT_FALSE(IsWindow(popup));
        // The object outlives its window and has to know that the window is gone; DisplayList was
        // still running in it when that happened.
        EXPECT_EQ(p->m_hWnd, nullptr);
        delete p;
        // The pop-up is deleted, so the look after a scripted event must not follow the old
        // pointer.
        watched = nullptr;
    }
}

TEST_F(Undo, ManyListsAndDisplaysLeaveNoWindowOrGdiObject) {
    // The frame exists already and is part of the counts, so only what the pop-ups leave behind
    // can change them.
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    {
        Probe p;
        make(p, 30);
        for (int i = 0; i < 1000; ++i) {
            // One pop-up shown a thousand times. Escape comes while the button is down, and the
            // release arrives after the loop has ended, so each round has to leave the mouse and
            // the pop-up ready for the next. The press goes through all eight visible rows in
            // turn.
            int result = -1;
            display(p, result);
            press(p.m_listBox.m_hWnd, 10, row_y(i % 8));
            key(VK_ESCAPE);
            release(p.m_listBox.m_hWnd, 10, row_y(i % 8));
            pump();
            ASSERT_EQ(result, 0);
        }
    }
    // Here it is the making and the end of the pop-up that are repeated, each with one painting
    // and without its loop.
    for (int i = 0; i < 100; ++i) {
        Probe p;
        make(p, 5);
        p.ShowWindow(SW_SHOWNA);
        p.UpdateWindow();
    }
    // Lets messages still in the queue be handled before the counts are compared.
    pump();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects); // each list's font deleted with it
}

} // namespace
