// Running out of memory while the selection bar paints: a torn button
// whose off-screen bitmap, brush or outline cannot be made is drawn
// plainly, and nothing is left behind, also when a drawing call of the
// framework gives up with its exception.
#include "failing_new.h"

#include "control.h"
#include "sorrelin/ui_testing.h"

#include <memory>
#include <vector>

using sorrelin_test::each_failing_allocation;

namespace {

struct Bar : YSelectCntl {
    using YSelectCntl::DrawButton;
};

// The pixels of the button from x0 to x1 (in) in dc (in) but for the
// label's part: a label whose text runs out of memory goes missing on its
// own, and the torn part shows outside it too.
std::vector<COLORREF> pixels(CDC& dc, int x0, int x1) {
    std::vector<COLORREF> out;
    for (int y = 3; y < 24; ++y)
        for (int x = x0; x < x1; ++x)
            if (x < x0 + 4 || x >= x1 - 4 || y < 7 || y >= 20) out.push_back(dc.GetPixel(x, y));
    return out;
}

struct SelectAllocation : sorrelin_ui::UiTest {
    CFrameWnd frame;
    std::unique_ptr<Bar> owned = std::make_unique<Bar>();
    Bar& bar = *owned;
    void SetUp() override {
        { YSelectCntl first; }
        UiTest::SetUp();
        SorrelinSetMessageSpy(nullptr, nullptr);
        ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}));
        ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &frame, nullptr, 0xE810));
        frame.RecalcLayout();
        bar.SetCurSel(7, FALSE); // buttons 3 to 8 drawn, both ends torn
        pump();
    }
    void TearDown() override {
        owned.reset(); // its font with it
        frame.DestroyWindow();
        UiTest::TearDown();
    }
};

TEST_F(SelectAllocation, ATornButtonWithoutItsBitmapIsDrawnPlainlyAndNothingLeaks) {
    ASSERT_EQ(bar.m_nFirstButton, 2);
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    HDC screen = GetDC(nullptr);
    HBITMAP canvas = CreateCompatibleBitmap(screen, 132, 42);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(mem.m_hDC, canvas);
    const auto paint = [&] {
        mem.FillSolidRect(0, 0, 132, 42, RGB(255, 0, 255));
        bar.DoPaint(&mem);
    };
    // The two torn buttons (positions 0 and 5) as they should be, and as
    // plain buttons.
    paint();
    const auto torn_first = pixels(mem, 6, 26), torn_last = pixels(mem, 106, 126);
    bar.DrawButton(&mem, CRect(6, 3, 26, 24), 2);
    bar.DrawButton(&mem, CRect(106, 3, 126, 24), 7);
    const auto plain_first = pixels(mem, 6, 26), plain_last = pixels(mem, 106, 126);
    ASSERT_NE(torn_first, plain_first);
    ASSERT_NE(torn_last, plain_last);
    const int objects = SorrelinGdiObjectCount(0);
    // A failing text or fill call of the button itself draws less on its
    // own; what matters here: nothing left behind by any run, some runs
    // that drew the torn buttons plainly, and the last run torn again.
    int plain_runs = 0;
    bool escaped = false;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      try {
                          paint();
                      } catch (CException* e) { // a drawing call of the framework out of memory
                          e->Delete();
                          return false;
                      } catch (const std::bad_alloc&) {
                          escaped = true;
                          return false;
                      }
                      return true;
                  },
                  [&](bool ok, int n) {
                      EXPECT_FALSE(escaped) << "std::bad_alloc escaped the painting at allocation " << n;
                      escaped = false;
                      EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                      if (ok) plain_runs += (pixels(mem, 6, 26) == plain_first) + (pixels(mem, 106, 126) == plain_last);
                  }),
              0);
    EXPECT_GT(plain_runs, 0);
    EXPECT_EQ(pixels(mem, 6, 26), torn_first);
    EXPECT_EQ(pixels(mem, 106, 126), torn_last);
    SelectObject(mem.m_hDC, old);
    DeleteObject(canvas);
}

// Out of memory while a bar is made: it is made or not, nothing is left,
// and a bar whose font could not be made measures and draws in the
// system font (8 by 16: buttons of 24 by 24).
TEST_F(SelectAllocation, ABarWithoutItsFontTakesTheSystemFont) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    int without_font = 0;
    bool escaped = false;
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      Bar b;
                      bool ok = false;
                      try {
                          ok = b.Create(WS_CHILD | WS_VISIBLE | CBRS_TOP, &frame, nullptr, 0xE811) != 0;
                      } catch (CException* e) {
                          e->Delete();
                      } catch (const std::bad_alloc&) {
                          escaped = true;
                      }
                      if (ok) {
                          without_font += !b.m_hFont;
                          EXPECT_EQ(b.m_sizeButton, b.m_hFont ? CSize(20, 21) : CSize(24, 24));
                      }
                      return ok;
                  },
                  [&](bool, int n) {
                      EXPECT_FALSE(escaped) << "std::bad_alloc escaped the creation at allocation " << n;
                      escaped = false;
                      EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                      EXPECT_EQ(SorrelinGdiObjectCount(0), objects) << n;
                  }),
              0);
    EXPECT_GT(without_font, 0);
}

} // namespace
