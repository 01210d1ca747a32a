// Painting: backgrounds and frames drawn at WM_PAINT time, parents before
// children, DCs clipped to the visible part and the update region, and
// what a hide or move uncovers painted again.
#include "test_util.h"

using namespace usertest;
using sorrelin_ui::capture;
using sorrelin_ui::matches;
using sorrelin_ui::UiTest;

namespace {

// A system colour's index plus one stands for its brush in a class, so there is no brush to create
// or delete.
const HBRUSH kWhite = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
const HBRUSH kNavy = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);

struct Painting : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        for (auto [name, brush] : {std::pair{"White", kWhite}, std::pair{"Navy", kNavy}}) {
            WNDCLASSA wc{};
            // DefWindowProcA handles everything, so the pixels checked below come from default
            // painting and not from code in the tests.
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hbrBackground = brush;
            wc.lpszClassName = name;
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }
    void TearDown() override {
        // The classes go last, because UnregisterClassA fails while a window of the class still
        // exists, and some tests leave theirs open.
        UiTest::TearDown();
        UnregisterClassA("White", GetModuleHandleA(nullptr));
        UnregisterClassA("Navy", GetModuleHandleA(nullptr));
    }
    HWND make(const char* cls, DWORD style, HWND parent, int x, int y, int w, int h) {
        return CreateWindowExA(0, cls, "", style, x, y, w, h, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    int paints_of(HWND w) const {
        const auto m = messages_of(w);
        return static_cast<int>(std::count(m.begin(), m.end(), static_cast<UINT>(WM_PAINT)));
    }
};

TEST_F(Painting, FrameBackgroundAndChildAppearAtPaintTime) {
    const HWND parent = make("White", WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, 30, 20, 8, 6);
    const HWND child = make("Navy", WS_CHILD | WS_VISIBLE, parent, 1, 1, 3, 2);
    ASSERT_TRUE(parent && child);
    // Creating windows only marks them for painting, so until pump() runs the capture still shows
    // the desktop's colour.
    EXPECT_TRUE(matches(capture(parent), "pix 8 6\nd 008080\n"
                                         "dddddddd\ndddddddd\ndddddddd\ndddddddd\ndddddddd\ndddddddd\n"));
    pump();
    // The 1-pixel border moves the client origin to (1, 1). The child at (1, 1) in it therefore
    // starts at column 2, row 2 of the picture and is 3 by 2.
    EXPECT_TRUE(matches(capture(parent), "pix 8 6\nk 000000\nw FFFFFF\nn 000080\n"
                                         "kkkkkkkk\n"
                                         "kwwwwwwk\n"
                                         "kwnnnwwk\n"
                                         "kwnnnwwk\n"
                                         "kwwwwwwk\n"
                                         "kkkkkkkk\n"));
    // Parents before children.
    const auto& l = log();
    const auto first_paint = [&](HWND w) {
        return std::find_if(l.begin(), l.end(), [w](const auto& d) { return d.window == w && d.message == WM_PAINT; });
    };
    EXPECT_LT(first_paint(parent), first_paint(child));
    // Hiding the child uncovers the parent's background.
    ShowWindow(child, SW_HIDE);
    pump();
    EXPECT_TRUE(matches(capture(parent), "pix 8 6\nk 000000\nw FFFFFF\n"
                                         "kkkkkkkk\nkwwwwwwk\nkwwwwwwk\nkwwwwwwk\nkwwwwwwk\nkkkkkkkk\n"));
    // Moving the parent away repaints the desktop where it was.
    MoveWindow(parent, 100, 100, 8, 6, TRUE);
    pump();
    const auto screen = sorrelin_ui::capture_screen();
    // The parent's old corner is desktop again; its new corner shows the black border, and one
    // pixel further in the white client area.
    EXPECT_EQ(screen.at(30, 20), 0x008080u);
    EXPECT_EQ(screen.at(100, 100), 0x000000u);
    EXPECT_EQ(screen.at(101, 101), 0xFFFFFFu);
}

TEST_F(Painting, ChildrenAreRepaintedUnlessTheParentClipsThem) {
    for (DWORD clip : {DWORD(0), DWORD(WS_CLIPCHILDREN)}) {
        const HWND parent = make("White", WS_POPUP | WS_VISIBLE | clip, nullptr, 0, 0, 20, 20);
        const HWND child = make("Navy", WS_CHILD | WS_VISIBLE, parent, 5, 5, 5, 5);
        pump();
        // Drops the first paints, so that only those caused by the invalidation are counted.
        clear_log();
        InvalidateRect(parent, nullptr, TRUE);
        pump();
        EXPECT_EQ(paints_of(parent), 1);
        // Without WS_CLIPCHILDREN the parent's background is painted over the child, which must
        // then paint again. With it the child's pixels are left alone and it gets no WM_PAINT.
        EXPECT_EQ(paints_of(child), clip ? 0 : 1);
        // A DC of the parent does not reach into the child it clips.
        HDC dc = GetDC(parent);
        // The temporary array lives until the call ends, which is long enough for FillRect.
        FillRect(dc, std::array<RECT, 1>{RECT{0, 0, 20, 20}}.data(), reinterpret_cast<HBRUSH>(COLOR_3DDKSHADOW + 1));
        ReleaseDC(parent, dc);
        // (6, 6) is inside the child, which covers 5 to 9 both ways: it stays navy when clipped
        // and turns black when not.
        EXPECT_EQ(capture(parent).at(6, 6), clip ? 0x000080u : 0x000000u);
        // Both rounds use the same place on the screen, so the first pair of windows must go
        // before the second is made.
        DestroyWindow(parent);
    }
}

TEST_F(Painting, AWindowBelowPaintsOnlyWhatShows) {
    const HWND below = make("Navy", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 10, 10);
    // The two windows share the square from (5, 5) to (9, 9), which is why (7, 7) is the point to
    // watch.
    const HWND above = make("White", WS_POPUP | WS_VISIBLE, nullptr, 5, 5, 10, 10);
    pump();
    InvalidateRect(below, nullptr, TRUE);
    pump();
    const auto s = sorrelin_ui::capture_screen();
    EXPECT_EQ(s.at(2, 2), 0x000080u);
    EXPECT_EQ(s.at(7, 7), 0xFFFFFFu); // the window above keeps its part
    // Bringing the lower one to the top repaints what it covers now.
    SetWindowPos(below, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    pump();
    EXPECT_EQ(sorrelin_ui::capture_screen().at(7, 7), 0x000080u);
    DestroyWindow(below);
    pump();
    const auto t = sorrelin_ui::capture_screen();
    EXPECT_EQ(t.at(2, 2), 0x008080u); // the desktop again
    // With the navy window gone, the white one must paint the part that had been covered.
    EXPECT_EQ(t.at(7, 7), 0xFFFFFFu);
    EXPECT_TRUE(IsWindow(above));
}

TEST_F(Painting, PaintingEmptiesTheUpdateRegionAndLeaksNoDC) {
    const HWND w = make("White", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 10, 10);
    RECT r;
    // The window has not been painted yet, so its whole client area is waiting.
    EXPECT_TRUE(GetUpdateRect(w, &r, FALSE));
    EXPECT_TRUE(r.right == 10 && r.bottom == 10);
    const int dcs = SorrelinGdiObjectCount(OBJ_DC);
    // Paints at once, without the message loop. The DC count must then be back where it was, since
    // every DC taken for painting has to be released.
    UpdateWindow(w);
    EXPECT_FALSE(GetUpdateRect(w, nullptr, FALSE));
    EXPECT_EQ(SorrelinGdiObjectCount(OBJ_DC), dcs);
    const RECT part{2, 3, 4, 5};
    InvalidateRect(w, &part, FALSE);
    EXPECT_TRUE(GetUpdateRect(w, &r, FALSE));
    EXPECT_TRUE(EqualRect(&r, &part));
    ValidateRect(w, nullptr);
    // Validating the whole window removes the waiting part, so no WM_PAINT is due and pump() finds
    // nothing to do.
    EXPECT_EQ(pump(), 0);
}

} // namespace
