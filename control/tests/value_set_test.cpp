// Value sets by scripted input: the cell geometry, the keys, the mouse with
// the owner's notifications, pictures of the grid, the images set by ids
// and by names, and the drop-down under a button with every way out of its
// loop, owners destroying things meanwhile, and nothing left over many
// drops.
#include "control.h"
#include "pictures.h"
#include "sorrelin/comctl/testing.h"
#include "sorrelin/ui_testing.h"

#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using control_pictures::picture;
using sorrelin_ui::capture;
using sorrelin_ui::matches;

namespace {

// The set's control id. It arrives in the low word of WM_COMMAND, and changes() builds the
// expected notifications from it.
constexpr int kSetId = 21;

// The protected parts, for looking.
struct Probe : YValueSet {
    using YValueSet::GetCount;
    using YValueSet::GetItemRect;
    using YValueSet::GetNumRows;
    using YValueSet::HitTest;
    HIMAGELIST images() const { return m_hImageList; }
    int columns() const { return m_nColumns; }
};

// Moves the tracked point one column to the right.
struct Shifted : YValueSet {
    // 25 is the distance between columns in the sets of 16 by 15 images used here: a cell 22 wide
    // and a gap of 3, so cell 0 starts at 2 and cell 1 at 27.
    void AdjustPoint(CPoint& point) override { point.x += 25; }
};

struct Command {
    int id, code;
    HWND from;
    bool operator==(const Command&) const = default;
};

// A frame with a drop-down button; it drops what show gives.
class Frame : public CFrameWnd, public YStayActive {
  public:
    YButton button;
    // Called when the button asks for its drop-down. Its result goes to dropped, where -1 stands
    // for a drop that has not returned.
    std::function<int()> show;
    std::function<void()> on_command;
    int dropped = -1;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // Runs before the framework handles the command, so a test can destroy the set or its
        // pop-up in the middle of their own notification.
        if (on_command) on_command();
        return CFrameWnd::OnCommand(wParam, lParam);
    }
    afx_msg LRESULT OnDropDown(WPARAM, LPARAM) {
        // ShowDropDown() runs a message loop of its own, so dropped is written only after the
        // pop-up has closed by one way or another.
        if (show) dropped = show();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Frame, CFrameWnd)
ON_MESSAGE(WM_BUTTONDROPDOWN, OnDropDown)
END_MESSAGE_MAP()

struct ValueSets : sorrelin_ui::UiTest {
    std::filesystem::path dir;
    HMODULE res = nullptr;
    Frame frame;
    // Held by pointer so that TearDown can destroy the set ahead of the frame. The reference below
    // is bound to it, so owned must be declared first and set must not be used after the reset.
    std::unique_ptr<Probe> owned = std::make_unique<Probe>();
    Probe& set = *owned;
    const UINT kSixteen[6] = {11, 12, 13, 14, 15, 16};
    void SetUp() override {
        { YButton first; } // the buttons' shared drawing state, before the leak count starts
        UiTest::SetUp();
        dir = std::filesystem::path(CONTROL_SCRATCH) /
              (std::string("valueset_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        // A picture is given as text: a line with its width and height, lines that give a letter
        // its colour, then the rows.
        std::ofstream(dir / "red.pix") << "pix 4 3\nr FF0000\nrrrr\nrrrr\nrrrr\n";
        std::ofstream(dir / "blue.pix") << "pix 4 3\nb 0000FF\nbbbb\nbbbb\nbbbb\n";
        // 16 by 15: a white border (the mask colour) round a green block.
        std::string sixteen = "pix 16 15\nw FFFFFF\ng 008000\n";
        for (int y = 0; y < 15; ++y)
            sixteen += (y == 0 || y == 14) ? std::string(16, 'w') + "\n" : "w" + std::string(14, 'g') + "w\n";
        std::ofstream(dir / "sixteen.pix") << sixteen;
        // 32 pixels are two images of 16, the width that the set is expected to split it by.
        std::string strip = "pix 32 15\nw FFFFFF\n";
        for (int y = 0; y < 15; ++y)
            strip += std::string(32, 'w') + "\n";
        std::ofstream(dir / "strip.pix") << strip;
        std::ofstream rc(dir / "v.rc");
        // The red and blue pictures are entered twice, under numbers and under names, so that both
        // forms of SetButtons() can load them.
        rc << "BITMAP 1 \"red.pix\"\nBITMAP 2 \"blue.pix\"\nBITMAP RED \"red.pix\"\nBITMAP BLUE \"blue.pix\"\n"
              "BITMAP 20 \"strip.pix\"\n";
        for (UINT id : kSixteen)
            rc << "BITMAP " << id << " \"sixteen.pix\"\n";
        // Closed by hand because the stream is still in scope; the compiler must find the whole
        // script on disk.
        rc.close();
        const std::string cmd =
            std::string(CONTROL_RESCOMP) + " " + (dir / "v.rc").string() + " " + (dir / "v.vlt").string();
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        res = LoadLibraryExA((dir / "v.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(res, nullptr);
        ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(100, 100, 400, 300)));
        ASSERT_TRUE(frame.button.Create(&frame, CRect(10, 10, 50, 32), WS_VISIBLE | 0x0001, 5));
        SetActiveWindow(frame.m_hWnd);
    }
    // The set goes before its parent frame, and both before the base fixture's TearDown. The frame
    // may already be gone, since one test closes it. The library with the bitmaps is freed last.
    void TearDown() override {
        owned.reset();
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
        if (res) FreeLibrary(res);
    }
    // s (in) as a borderless child of the frame at 60, 40, w by h (in).
    void make(YValueSet& s, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE) {
        ASSERT_TRUE(s.Create(nullptr, nullptr, style, CRect(60, 40, 60 + w, 40 + h), &frame, kSetId));
    }
    // The red and blue cells in a 41 by 20 set.
    void two(YValueSet& s) {
        // The window is not fitted to the small images here, so the cells stretch: 41 less margins
        // of 4 and a gap of 3 leaves 34, or 17 for each of the two columns.
        make(s, 41, 20);
        const UINT ids[] = {1, 2};
        s.SetButtons(ids, 2, 2, res);
        pump();
    }
    // Five 16 by 15 images in 2 columns, sized to them.
    void five(YValueSet& s) {
        // The starting size does not matter, as SizeToContent() replaces it. The result is a grid
        // of three rows, 0 1, 2 3 and 4, whose last place is empty; the key and mouse tests rely
        // on that gap.
        make(s, 10, 10);
        s.SetButtons(kSixteen, 5, 2, res);
        s.SizeToContent();
        pump();
    }
    // Takes the owner's WM_COMMAND messages apart: id in the low word, code in the high word and
    // the sender's window in lParam.
    std::vector<Command> commands() const {
        std::vector<Command> out;
        for (const auto& d : log())
            if (d.window == frame.m_hWnd && d.message == WM_COMMAND)
                out.push_back(Command{LOWORD(d.wParam), HIWORD(d.wParam), reinterpret_cast<HWND>(d.lParam)});
        return out;
    }
    // Code 1 reports a changed selection. A double click adds a second message with code 2.
    std::vector<Command> changes(int n, HWND from) const { return std::vector<Command>(n, Command{kSetId, 1, from}); }
    // Client centre of cell i (in) of s (in).
    POINT centre(Probe& s, int i) {
        CRect r;
        s.GetItemRect(i, r);
        return r.CenterPoint();
    }
};

TEST_F(ValueSets, CellsShareTheLeftoverPixelsWithTheOddOneRightAndBelow) {
    struct Case {
        int w, h, count, columns;
        std::vector<RECT> cells;
    };
    // Margins are 2 pixels and gaps 3, and the cells share the rest. For 42 wide in 3 columns, 42
    // - 4 - 6 = 32 gives 10 each with two over, so the first cell starts at 3 and the last ends at
    // 39. For 40 high in 2 rows, 40 - 4 - 3 = 33 gives 16 each, and the odd pixel stays below the
    // last row.
    const Case cases[] = {
        {51, 73, 5, 2, {{2, 2, 24, 23}, {27, 2, 49, 23}, {2, 26, 24, 47}, {27, 26, 49, 47}, {2, 50, 24, 71}}},
        {52, 74, 5, 2, {{2, 2, 24, 23}, {27, 2, 49, 23}, {2, 26, 24, 47}, {27, 26, 49, 47}, {2, 50, 24, 71}}}, // one over
        {42, 20, 3, 3, {{3, 2, 13, 18}, {16, 2, 26, 18}, {29, 2, 39, 18}}}, // two over: one each side
        {20, 40, 2, 0, {{2, 2, 18, 18}, {2, 21, 18, 37}}},                  // 0 columns taken as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " in " + std::to_string(c.columns));
        Probe s;
        make(s, c.w, c.h);
        s.SetButtons(kSixteen, c.count, c.columns, res);
        ASSERT_EQ(s.GetCount(), c.count);
        for (int i = 0; i < c.count; ++i) {
            CRect r;
            s.GetItemRect(i, r);
            EXPECT_EQ(r, CRect(c.cells[i])) << i;
            // A rectangle includes its left and top edges but not its right and bottom ones. The
            // top left corner therefore hits the cell, and the point at right and bottom already
            // lies outside it.
            EXPECT_EQ(s.HitTest(r.TopLeft()), i);
            EXPECT_EQ(s.HitTest(CPoint(r.right, r.bottom)), -1); // the spacing
        }
        s.DestroyWindow();
    }
}

TEST_F(ValueSets, SizeToContentFitsTheImagesAndAnEmptySetHasNoCells) {
    make(set, 10, 10);
    set.SetButtons(kSixteen, 6, 2, res);
    set.SizeToContent();
    CRect r;
    set.GetWindowRect(&r);
    // Two columns of 22 with a gap of 3 and margins of 4 make 51. Three rows of 21 with two gaps
    // and the same margins make 73.
    EXPECT_EQ(r.Size(), CSize(51, 73));
    EXPECT_EQ(::GetWindow(frame.m_hWnd, GW_CHILD), set.m_hWnd); // brought to the top
    // Nothing loads: no cells, no rows, nothing to divide by or select.
    const UINT missing[] = {99, 98};
    // Selecting a cell first shows that the -1 below comes from SetButtons() dropping the
    // selection, not from a set that had none.
    set.SetCurSel(3);
    set.SetButtons(missing, 2, 2, res);
    EXPECT_EQ(set.GetCount(), 0);
    EXPECT_EQ(set.GetNumRows(), 0);
    EXPECT_EQ(set.GetCurSel(), -1);
    EXPECT_EQ(set.HitTest(CPoint(5, 5)), -1);
    set.SetCurSel(0);
    EXPECT_EQ(set.GetCurSel(), -1);
    set.SetFocus();
    clear_log();
    for (UINT k : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_HOME, VK_END})
        key(k);
    pump();
    EXPECT_EQ(set.GetCurSel(), -1);
    EXPECT_TRUE(commands().empty());
}

TEST_F(ValueSets, SetCurSelKeepsTheSelectionForAnIndexOffTheGrid) {
    five(set);
    set.SetCurSel(2);
    // Five images allow -1 to 4. The value 5 is the first index past the end and -2 the first
    // below "no selection".
    for (int bad : {5, -2, 1000}) {
        set.SetCurSel(bad);
        EXPECT_EQ(set.GetCurSel(), 2) << bad;
    }
    set.SetCurSel(-1);
    EXPECT_EQ(set.GetCurSel(), -1);
    Probe windowless; // no window: only stored, within the grid
    windowless.SetButtons(kSixteen, 3, 2, res);
    windowless.SetCurSel(2);
    EXPECT_EQ(windowless.GetCurSel(), 2);
    windowless.SetCurSel(3);
    EXPECT_EQ(windowless.GetCurSel(), 2);
}

// In the grid 0 1, 2 3, 4 the place after 4 is empty. Down from 3 would land there and goes to 1,
// the top of its column; Up from 1 would land there too and goes to 4. Home from 0 changes nothing
// and still notifies. With no selection, Right, Down and Up start at 0, 1 and 2, while Left does
// nothing.
TEST_F(ValueSets, KeysMoveByTheTableAndNotifyEvenWhenUnchanged) {
    five(set);
    struct Case {
        int from;
        UINT key;
        int to; // -2: left alone, unnotified
    };
    const Case cases[] = {
        {4, VK_DOWN, 0},  {3, VK_DOWN, 1}, {0, VK_DOWN, 2},  {1, VK_UP, 4},   {3, VK_UP, 1},   {4, VK_RIGHT, 0},
        {2, VK_RIGHT, 3}, {0, VK_LEFT, 4}, {3, VK_LEFT, 2},  {3, VK_HOME, 0}, {0, VK_HOME, 0}, {1, VK_END, 4},
        {-1, VK_RIGHT, 0}, {-1, VK_DOWN, 1}, {-1, VK_UP, 2}, {-1, VK_LEFT, -2}, {2, 'A', -2},
    };
    set.SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // The starting cell is set before the log is cleared, so the count below belongs to the
        // key alone.
        set.SetCurSel(c.from);
        clear_log();
        key(c.key);
        pump();
        EXPECT_EQ(set.GetCurSel(), c.to == -2 ? c.from : c.to);
        EXPECT_EQ(commands(), changes(c.to == -2 ? 0 : 1, set.m_hWnd));
    }
    // Up or down off a grid of one row: nothing.
    const UINT ids[] = {11, 12};
    // Two images in three columns make a single row, so there is no other row for Up or Down to
    // reach from no selection.
    set.SetButtons(ids, 2, 3, res);
    set.SetCurSel(-1);
    clear_log();
    key(VK_UP);
    key(VK_DOWN);
    pump();
    EXPECT_EQ(set.GetCurSel(), -1);
    EXPECT_TRUE(commands().empty());
    // With this answer a dialog passes the arrow keys to the set instead of using them to move
    // between controls.
    EXPECT_EQ(::SendMessageA(set.m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS, DLGC_WANTARROWS);
}

TEST_F(ValueSets, PressesSelectOnceAndDoubleClicksSendTwo) {
    five(set);
    const POINT c1 = centre(set, 1), c3 = centre(set, 3);
    clear_log();
    click(set.m_hWnd, c1.x, c1.y);
    click(set.m_hWnd, c1.x, c1.y); // already selected: nothing
    pump();
    EXPECT_EQ(GetFocus(), set.m_hWnd);
    EXPECT_EQ(set.GetCurSel(), 1);
    EXPECT_EQ(commands(), changes(1, set.m_hWnd));
    // The focus first, then the owner hears, before the release.
    std::vector<std::string> order;
    // The log holds messages of several windows. Picking the set's mouse and focus messages
    // together with the frame's WM_COMMAND shows their order relative to each other.
    for (const auto& d : log())
        if ((d.window == set.m_hWnd && (d.message == WM_LBUTTONDOWN || d.message == WM_SETFOCUS ||
                                        d.message == WM_LBUTTONUP)) ||
            (d.window == frame.m_hWnd && d.message == WM_COMMAND))
            order.push_back(sorrelin_ui::message_name(d.message));
    EXPECT_EQ(order, (std::vector<std::string>{"WM_LBUTTONDOWN", "WM_SETFOCUS", "WM_COMMAND", "WM_LBUTTONUP",
                                               "WM_LBUTTONDOWN", "WM_LBUTTONUP"}));
    clear_log();
    // The first press of the pair selects cell 3 and sends code 1; the second sends code 2. The
    // click at 1, 1 falls in the margin and must neither notify nor clear the selection.
    double_click(set.m_hWnd, c3.x, c3.y);
    click(set.m_hWnd, 1, 1); // off the cells
    pump();
    EXPECT_EQ(commands(), (std::vector<Command>{{kSetId, 1, set.m_hWnd}, {kSetId, 2, set.m_hWnd}}));
    EXPECT_EQ(set.GetCurSel(), 3);
    EXPECT_EQ(GetCapture(), nullptr); // no tracking, no capture
}

TEST_F(ValueSets, TrackingNotifiesEachNewCellAndHoldsTheKeys) {
    five(set);
    set.EnableTracking(1);
    const POINT c0 = centre(set, 0), c1 = centre(set, 1), c3 = centre(set, 3);
    clear_log();
    press(set.m_hWnd, c0.x, c0.y);
    move(set.m_hWnd, c1.x, c1.y);
    move(set.m_hWnd, c1.x + 1, c1.y); // the same cell
    move(set.m_hWnd, 1, 1);           // off the cells
    move(set.m_hWnd, c3.x, c3.y);
    key(VK_HOME); // captured: default processing only
    bool captured = false;
    // Read through then() while the button is still down, because the capture is gone once the
    // release has been played.
    then([&] { captured = GetCapture() == set.m_hWnd; });
    release(set.m_hWnd, c3.x, c3.y);
    pump();
    EXPECT_TRUE(captured);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(set.GetCurSel(), 3);
    // Three notifications, for cells 0, 1 and 3. The move within cell 1, the move into the margin
    // and the Home key add none.
    EXPECT_EQ(commands(), changes(3, set.m_hWnd));

    Shifted shifted; // its point moved one column before the hit test
    make(shifted, 10, 10);
    shifted.SetButtons(kSixteen, 5, 2, res);
    shifted.SizeToContent();
    shifted.EnableTracking(1);
    pump();
    clear_log();
    press(shifted.m_hWnd, c0.x, c0.y);
    move(shifted.m_hWnd, c0.x + 1, c0.y);
    release(shifted.m_hWnd, c0.x + 1, c0.y);
    pump();
    EXPECT_EQ(shifted.GetCurSel(), 1);
    // The pointer stays in cell 0 throughout. Two notifications are expected, one for cell 0 from
    // the press and one for cell 1 once a tracked point has been shifted by 25.
    EXPECT_EQ(commands(), changes(2, shifted.m_hWnd));
    shifted.DestroyWindow();
}

TEST_F(ValueSets, ThePopUpVariantNeverTakesTheFocusNorPassesPressesOn) {
    YImagValueSet s;
    make(s, 10, 10);
    s.SetButtons(kSixteen, 5, 2, res);
    s.SizeToContent();
    s.EnableTracking(1);
    // The frame holds the focus before the clicks, so the check below can tell whether the set
    // took it.
    frame.SetFocus();
    pump();
    clear_log();
    click(s.m_hWnd, 1, 1); // off the cells: nothing at all
    press(s.m_hWnd, 12, 12);
    bool captured = false;
    then([&] { captured = GetCapture() == s.m_hWnd; });
    release(s.m_hWnd, 12, 12);
    click(s.m_hWnd, 12, 12);
    pump();
    EXPECT_TRUE(captured);
    EXPECT_EQ(GetFocus(), frame.m_hWnd);
    EXPECT_EQ(s.GetCurSel(), 0);
    // The point 12, 12 lies in cell 0. The press there selects it and notifies once; the later
    // click finds it already selected.
    EXPECT_EQ(commands(), changes(1, s.m_hWnd));
    // The variant reports the name of its base, so the runtime class cannot tell the two apart.
    EXPECT_STREQ(s.GetRuntimeClass()->m_lpszClassName, "YValueSet");
    s.DestroyWindow();
}

TEST_F(ValueSets, PicturesOfTheGridItsSelectionAndFocus) {
    two(set);
    EXPECT_TRUE(matches(capture(set.m_hWnd), picture("valueset_plain.pix")));
    set.SetCurSel(0);
    EXPECT_TRUE(matches(capture(set.m_hWnd), picture("valueset_unfocused.pix")));
    set.SetFocus();
    pump();
    EXPECT_TRUE(matches(capture(set.m_hWnd), picture("valueset_focused.pix")));
    // A full repaint must give the same picture as the drawing done when the focus arrived. If the
    // two differed, the set would change its look whenever it was uncovered.
    set.Invalidate();
    pump(); // painted while focused: the same
    EXPECT_TRUE(matches(capture(set.m_hWnd), picture("valueset_focused.pix")));
    set.SetCurSel(1);
    EXPECT_TRUE(matches(capture(set.m_hWnd), picture("valueset_moved.pix")));
    frame.SetFocus();
    // Comparing with the earlier unfocused picture shows that the second cell's selection and the
    // focus marking leave no pixels behind.
    set.SetCurSel(0);
    EXPECT_TRUE(matches(capture(set.m_hWnd), picture("valueset_unfocused.pix")));
}

TEST_F(ValueSets, TheBackgroundIsNeverErased) {
    Probe s;
    // The class gets a highlight coloured brush on purpose: if the background were erased with it,
    // the colour would show in the captured picture. A system colour is passed as its index plus
    // one.
    const LPCSTR cls = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1), nullptr);
    ASSERT_TRUE(s.CreateEx(0, cls, nullptr, WS_CHILD | WS_VISIBLE, 60, 40, 41, 20, frame.m_hWnd,
                           reinterpret_cast<HMENU>(kSetId)));
    const UINT ids[] = {1, 2};
    s.SetButtons(ids, 2, 2, res);
    pump();
    EXPECT_TRUE(matches(capture(s.m_hWnd), picture("valueset_plain.pix")));
    HDC dc = ::GetDC(s.m_hWnd);
    // A result of 1 says that the erasing is taken care of, so the system does not fill the window
    // itself.
    EXPECT_EQ(::SendMessageA(s.m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ::ReleaseDC(s.m_hWnd, dc);
    EXPECT_TRUE(matches(capture(s.m_hWnd), picture("valueset_plain.pix")));
    s.DestroyWindow();
}

TEST_F(ValueSets, SetButtonsByIdsAndNamesSkipsMissingOnesAndReplacesTheList) {
    make(set, 41, 20);
    const int lists = SorrelinImageListCount();
    // 0x10002 has the low word 2 and loads the blue bitmap. With 99 and 98 not in the library, two
    // of the four entries remain, and the size comes from bitmap 1, the first that loads and not
    // the first in the list.
    const UINT ids[] = {99, 1, 0x10002, 98}; // the high word of an id is ignored
    set.SetButtons(ids, 4, 2, res);
    ASSERT_EQ(set.GetCount(), 2);
    int w = 0, h = 0;
    ImageList_GetIconSize(set.images(), &w, &h);
    EXPECT_EQ(CSize(w, h), CSize(4, 3)); // the first loaded
    EXPECT_EQ(SorrelinImageListCount(), lists + 1);
    // A null name is skipped in the same way as a name the library does not hold, which leaves
    // blue and then red.
    const char* const names[] = {"NONE", "BLUE", nullptr, "RED"};
    set.SetButtons(names, 4, 2, res);
    EXPECT_EQ(set.GetCount(), 2);
    EXPECT_EQ(SorrelinImageListCount(), lists + 1); // the old list freed
    pump();
    // Blue first now: the picture with the cells' images swapped.
    std::string swapped = picture("valueset_plain.pix");
    // Changing the colours of the two letters swaps the images without touching the rows. The
    // search includes the letter, so the second replacement cannot hit the line the first has just
    // changed.
    swapped.replace(swapped.find("r FF0000"), 8, "r 0000FF");
    swapped.replace(swapped.find("b 0000FF"), 8, "b FF0000");
    EXPECT_TRUE(matches(capture(set.m_hWnd), swapped));
    // A wider bitmap after the first is split into images of the first's width.
    const UINT mixed[] = {11, 20};
    // Bitmap 11 sets the image width to 16, and the strip of 32 then counts as two, which gives
    // three cells.
    set.SetButtons(mixed, 2, 2, res);
    EXPECT_EQ(set.GetCount(), 3);
    // The transparent colour holds for later calls only: green shows until
    // the images are set again, then the window colour shows through.
    set.SetButtons(kSixteen, 1, 1, res);
    set.SizeToContent(); // one 25 by 24 cell at 2, 2: the image's centre at 12, 11
    pump();
    const auto centre_pixel = [&] { return capture(set.m_hWnd).at(12, 11); };
    EXPECT_EQ(centre_pixel(), 0x008000u);
    set.SetTransparentColor(RGB(0, 128, 0));
    set.Invalidate();
    pump();
    EXPECT_EQ(centre_pixel(), 0x008000u);
    set.SetButtons(kSixteen, 1, 1, res);
    pump();
    EXPECT_EQ(centre_pixel(), 0xFFFFFFu);
}

// The drop-down: a tracking set of five under the frame's button.
struct Dropdowns : ValueSets {
    // The pop-up is the parent of the set's window, so it is destroyed first in TearDown, ahead of
    // the set and the frame.
    std::unique_ptr<YValueSetDropdown> owned_dd = std::make_unique<YValueSetDropdown>();
    YValueSetDropdown& dd = *owned_dd;
    void SetUp() override {
        ValueSets::SetUp();
        // A failed ASSERT in the base SetUp returns from that function only. Without this check
        // the code below would run with no library or frame.
        if (HasFatalFailure()) return;
        five(set);
        set.EnableTracking(1);
        // Created after five() has sized the set, because the pop-up takes its own size from it.
        ASSERT_EQ(dd.Create(&frame, &set), 1);
        frame.show = [this] { return dd.ShowDropDown(&frame.button); };
    }
    void TearDown() override {
        owned_dd.reset();
        ValueSets::TearDown();
    }
    // Drops the set: the button pressed on its drop-down part.
    void drop() {
        CRect b;
        frame.button.GetWindowRect(&b);
        // The press is only queued here and played later, but in_button() converts its points at
        // once. Placing the pop-up under the button beforehand makes those points match the place
        // where it will open.
        dd.SetWindowPos(nullptr, b.left, b.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        press(frame.button.m_hWnd, 33, 11);
    }
    bool heard(HWND h, UINT m) {
        for (const auto& d : log())
            if (d.window == h && d.message == m) return true;
        return false;
    }
    // The button's client point over client point p (in) of the set.
    POINT in_button(POINT p) {
        ::ClientToScreen(set.m_hWnd, &p);
        ::ScreenToClient(frame.button.m_hWnd, &p);
        return p;
    }
};

TEST_F(Dropdowns, CreateFailsWithoutASetWindowAndHostsTheSet) {
    YValueSetDropdown other;
    EXPECT_EQ(other.Create(&frame, nullptr), 0);
    // A set object without a window is refused like a null pointer, and the failed Create() leaves
    // no pop-up window behind.
    Probe windowless;
    EXPECT_EQ(other.Create(&frame, &windowless), 0);
    EXPECT_EQ(other.m_hWnd, nullptr);
    EXPECT_EQ(::GetParent(set.m_hWnd), dd.m_hWnd);
    EXPECT_TRUE(set.GetStyle() & WS_VISIBLE);
    CRect outer, inner;
    dd.GetWindowRect(&outer);
    set.GetWindowRect(&inner);
    // The border is one pixel on each side, which adds 2 to both sizes and puts the set at 1, 1
    // inside the pop-up.
    EXPECT_EQ(outer.Size(), CSize(inner.Width() + 2, inner.Height() + 2)); // grown by the border
    EXPECT_EQ(inner.TopLeft(), outer.TopLeft() + CSize(1, 1));
    EXPECT_EQ(::GetWindowLongA(dd.m_hWnd, GWL_STYLE) & ~WS_VISIBLE, static_cast<LONG>(0x84800000));
}

TEST_F(Dropdowns, EachWayOutEndsTheLoop) {
    enum Way { pick, drag, escape, right, close, outside, on_button, non_client, deactivate, quit };
    // Indexed by the enum, so both lists must keep the same order.
    const char* const names[] = {"pick", "drag", "escape", "right", "close", "outside", "on_button",
                                 "non_client", "deactivate", "quit"};
    for (Way way : {pick, drag, escape, right, close, outside, on_button, non_client, deactivate, quit}) {
        SCOPED_TRACE(names[way]);
        set.SetCurSel(1);
        frame.dropped = -1;
        drop();
        // For the drag the button stays down, so that a single press runs from the button into the
        // grid. The other ways begin with the mouse released and the pop-up open.
        if (way != drag) release(frame.button.m_hWnd, 33, 11);
        // Clearing through then() happens after the drop has been played, so the press that opened
        // the pop-up is not counted below.
        then([&] { clear_log(); });
        const POINT c3 = centre(set, 3), c4 = centre(set, 4);
        switch (way) {
        case pick: click(set.m_hWnd, c3.x, c3.y); break;
        case drag: { // from the button into the grid, released there
            const POINT at = in_button(c4), to = in_button(c3);
            move(frame.button.m_hWnd, at.x, at.y);
            move(frame.button.m_hWnd, to.x, to.y);
            release(frame.button.m_hWnd, to.x, to.y);
            break;
        }
        case escape:
            // The selection is changed while the pop-up is open to show that Escape brings back
            // the 1 it had on opening.
            then([&] { set.SetCurSel(4); });
            key(VK_ESCAPE);
            break;
        case right: click(frame.m_hWnd, 200, 20, SORRELIN_BUTTON_RIGHT); break;
        case close: then([&] { dd.PostMessage(WM_CLOSE); }); break;
        case outside: click(frame.m_hWnd, 200, 20); break;
        case on_button: click(frame.button.m_hWnd, 5, 5); break;
        // With no window given, the point is on the screen. The frame starts at 100, 100, so y =
        // 108 falls in its caption.
        case non_client: click(nullptr, 250, 108); break;
        case deactivate: deactivate_app(); break;
        case quit: then([] { PostQuitMessage(3); }); break;
        }
        pump();
        EXPECT_EQ(frame.dropped, 1);
        EXPECT_FALSE(::IsWindowVisible(dd.m_hWnd));
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_FALSE(frame.m_bStayActive);
        const bool picked = way == pick || way == drag;
        EXPECT_EQ(set.GetCurSel(), picked ? 3 : 1);
        // To the client, through the pop-up; the drag passes cell 4 first.
        EXPECT_EQ(commands(), changes(way == pick ? 1 : way == drag ? 2 : 0, set.m_hWnd));
        EXPECT_EQ(heard(frame.m_hWnd, WM_LBUTTONDOWN), way == outside); // posted again
        // A press on the button closes the pop-up and is used up there, while a press on the frame
        // is handed on to it.
        EXPECT_FALSE(heard(frame.button.m_hWnd, WM_LBUTTONDOWN));
        EXPECT_EQ(heard(frame.m_hWnd, WM_NCLBUTTONDOWN), way == non_client);
        EXPECT_TRUE(IsWindow(dd.m_hWnd)); // its WM_CLOSE taken by the loop
        // The loop must not swallow WM_QUIT. It has to be in the queue again with its exit code 3,
        // and GetMessageA() takes it out here.
        if (way == quit) {
            MSG m;
            EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
            EXPECT_EQ(m.wParam, 3u);
        }
    }
}
TEST_F(Dropdowns, NearTheBottomItOpensAboveTheButton) {
    frame.MoveWindow(100, 640, 300, 120);
    CRect b, at;
    frame.button.GetWindowRect(&b);
    press(frame.button.m_hWnd, 33, 11);
    release(frame.button.m_hWnd, 33, 11);
    // The position is read while the pop-up is open, between the drop and the Escape. The pop-up
    // is 75 high, the set's 73 and its border, and must end where the button begins.
    then([&] { dd.GetWindowRect(&at); });
    key(VK_ESCAPE);
    pump();
    EXPECT_EQ(frame.dropped, 1);
    EXPECT_EQ(at.bottom, b.top);
    EXPECT_EQ(at.left, b.left);
}

TEST_F(Dropdowns, OwnersDestroyingThingsMeanwhileEndTheLoop) {
    enum What { set_in_notification, dropdown_in_notification, dropdown_while_open, frame_closed };
    for (What what : {set_in_notification, dropdown_in_notification, dropdown_while_open, frame_closed}) {
        SCOPED_TRACE(what);
        // These rounds destroy their objects, so each builds its own. The pop-up is declared after
        // the set and so is destroyed before the set it hosts.
        auto s = std::make_unique<Probe>();
        auto d = std::make_unique<YValueSetDropdown>();
        five(*s);
        s->EnableTracking(1);
        ASSERT_EQ(d->Create(&frame, s.get()), 1);
        frame.show = [&] { return d->ShowDropDown(&frame.button); };
        frame.dropped = -1;
        // The click below makes the set notify the frame, and this deletes the sender or its
        // pop-up before that notification has returned.
        frame.on_command = [&] {
            if (what == set_in_notification) s.reset();
            if (what == dropdown_in_notification) d.reset();
        };
        CRect b;
        frame.button.GetWindowRect(&b);
        d->SetWindowPos(nullptr, b.left, b.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const POINT c3 = centre(*s, 3);
        // Kept apart because the object may be gone when the handle is checked after the loop.
        const HWND grid = s->m_hWnd;
        press(frame.button.m_hWnd, 33, 11);
        release(frame.button.m_hWnd, 33, 11);
        switch (what) {
        case set_in_notification:
        case dropdown_in_notification: click(grid, c3.x, c3.y); break;
        case dropdown_while_open: then([&] { d.reset(); }); break;
        case frame_closed: then([&] { frame.PostMessage(WM_CLOSE); }); break;
        }
        pump();
        // ShowDropDown() must return normally even when its own object was deleted inside its
        // loop.
        EXPECT_EQ(frame.dropped, 1);
        EXPECT_EQ(GetCapture(), nullptr);
        // Both callbacks refer to locals of this round and must be cleared before those go out of
        // scope.
        frame.on_command = nullptr;
        frame.show = nullptr;
        if (what == frame_closed) {
            EXPECT_FALSE(IsWindow(frame.m_hWnd)); // delivered once the loop ended
            return;
        }
        EXPECT_FALSE(frame.m_bStayActive);
        EXPECT_FALSE(IsWindow(grid)); // a child of the pop-up: gone with either
        // The set object survives when the pop-up alone was destroyed. It must then have noticed
        // the loss of its window and hold no stale handle.
        if (s) {
            EXPECT_EQ(s->m_hWnd, nullptr);
        }
    }
}

TEST_F(Dropdowns, NothingLeaksOverManyDropsAndSets) {
    // Counted after SetUp, so the fixture's own windows, lists and bitmaps are part of the
    // starting figures.
    const int windows = SorrelinWindowCount(), lists = SorrelinImageListCount();
    const int bitmaps = SorrelinGdiObjectCount(OBJ_BITMAP), dcs = SorrelinGdiObjectCount(OBJ_MEMDC);
    const POINT c2 = centre(set, 2);
    for (int i = 0; i < 1000; ++i) {
        drop();
        release(frame.button.m_hWnd, 33, 11);
        // Picking and cancelling take turns, so both ways out are covered. The last round, 999, is
        // odd and picks, which is why cell 2 is selected at the end.
        if (i % 2)
            click(set.m_hWnd, c2.x, c2.y);
        else
            key(VK_ESCAPE);
    }
    pump();
    EXPECT_EQ(set.GetCurSel(), 2);
    for (int i = 0; i < 100; ++i) {
        Probe s;
        make(s, 10, 10);
        s.SetButtons(kSixteen, 6, 2, res);
        // The second call replaces the image list of the first, so a list that was not freed would
        // show up a hundred times over in the count.
        s.SetButtons(kSixteen, 3, 3, res);
        s.SizeToContent();
        s.SetCurSel(1);
        pump();
        s.DestroyWindow();
    }
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinImageListCount(), lists);
    EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BITMAP), bitmaps);
    EXPECT_EQ(SorrelinGdiObjectCount(OBJ_MEMDC), dcs);
}

TEST_F(ValueSets, ADialogControlSubclassedBecomesTheSet) {
    CWnd host;
    ASSERT_TRUE(host.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, 60, 40, 200, 100, frame.m_hWnd, nullptr));
    // A dialog's control as the template makes it: a window no object holds.
    CWnd maker;
    ASSERT_TRUE(maker.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(5, 5, 56, 78), &host, kSetId));
    // Detach() parts the window from its object without destroying it, which leaves a bare handle
    // like the one a dialog template produces.
    const HWND item = maker.Detach();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(::GetDlgItem(host.m_hWnd, kSetId), item);
    // Both failing calls come first: an id that does not exist and a null parent must leave the
    // set free to be attached by the third.
    EXPECT_FALSE(set.SubclassDlgItem(kSetId + 1, &host));
    EXPECT_FALSE(set.SubclassDlgItem(kSetId, nullptr));
    ASSERT_TRUE(set.SubclassDlgItem(kSetId, &host));
    EXPECT_EQ(set.m_hWnd, item);
    set.SetButtons(kSixteen, 5, 2, res);
    clear_log();
    // The window is 51 by 73, just the size of this grid, so 12, 12 lies in cell 0.
    click(item, 12, 12);
    pump();
    EXPECT_EQ(set.GetCurSel(), 0);
    bool told = false;
    // The notification has to go to the window's real parent, the host, and not to the frame.
    for (const auto& d : log())
        told |= d.window == host.m_hWnd && d.message == WM_COMMAND && d.wParam == MAKEWPARAM(kSetId, 1);
    EXPECT_TRUE(told);
    host.DestroyWindow();
}

} // namespace
