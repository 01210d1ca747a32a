// The undo list's caption made while the text library runs out of memory,
// with its strings loaded from widgetres.vlt: painting ends, the caption
// stays as it was (text and pixels) until it can be made whole, and
// nothing stays behind. This program carries the text library's objects
// for their allocation hook and the module object, so that the resource
// library beside it is attached as the control library attaches it.
#include "cundolist.h"
#include "detail.h"
#include "module.h"

#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/testing.h"

#include <string>

using sorrelin_ui::capture;

namespace {

struct Probe : CUndoList {
    std::string caption() { return static_cast<const char*>(m_strCaption); }
    CRect caption_rect() const { return CRect(m_rectCaption); }
};

struct UndoCaption : sorrelin_ui::UiTest {
    void TearDown() override {
        lettering_detail::fail_allocation(0);
        UiTest::TearDown();
    }
};

TEST_F(UndoCaption, ACaptionThatCannotBeMadeStaysAsItWasAndPaintingEnds) {
    ASSERT_NE(YGetResourceHandle(), nullptr) << "widgetres.vlt is built beside this program";
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    {
        Probe p;
        ASSERT_NE(p.Create(nullptr, 1, 4), 0);
        for (const char* step : {"Move", "Rotate", "Scale", "Delete", "Copy", "Mirror"})
            p.m_listBox.AddString(step);
        p.SetWindowPos(nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        p.UpdateWindow();
        const CRect caption = p.caption_rect();
        // The selection's first rows (in), only the caption repainted, as
        // the pop-up's loop does.
        const auto select = [&](int rows) {
            p.m_listBox.SetSel(-1, FALSE);
            if (rows) p.m_listBox.SelItemRange(TRUE, 0, rows - 1);
            p.m_listBox.UpdateWindow();
            p.InvalidateRect(&caption, FALSE);
        };
        struct Change { int from, to; const char* before; const char* after; };
        // A count formatted, then the string without one loaded.
        for (const Change c : {Change{1, 3, "Undo 1 action", "Undo 3 actions"}, Change{3, 0, "Undo 3 actions", "None"}}) {
            SCOPED_TRACE(c.after);
            select(c.to);
            p.UpdateWindow();
            ASSERT_EQ(p.caption(), c.after);
            const auto after = capture(p.m_hWnd, caption);
            select(c.from);
            p.UpdateWindow();
            ASSERT_EQ(p.caption(), c.before);
            const auto before = capture(p.m_hWnd, caption);
            int kept = 0;
            for (int n = 1;; ++n) {
                ASSERT_LT(n, 1000);
                select(c.to);
                lettering_detail::fail_allocation(n);
                p.UpdateWindow();
                lettering_detail::fail_allocation(0);
                RECT r;
                EXPECT_FALSE(GetUpdateRect(p.m_hWnd, &r, FALSE)) << n;
                const auto image = capture(p.m_hWnd, caption);
                if (p.caption() == c.before) {
                    ++kept;
                    EXPECT_TRUE(image.pixels == before.pixels) << n;
                    select(c.from); // drawn as before, for the next run
                    p.UpdateWindow();
                    continue;
                }
                EXPECT_EQ(p.caption(), c.after) << n;
                EXPECT_TRUE(image.pixels == after.pixels) << n; // the text drawn whole
                break;
            }
            EXPECT_GT(kept, 0); // the caption's making did meet failures
            select(c.from);
            p.UpdateWindow();
        }
    }
    SorrelinPump();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

} // namespace
