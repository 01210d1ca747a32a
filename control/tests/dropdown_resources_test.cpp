// The pickers without their resource library (none beside this program):
// empty names and lists without bitmaps, never a crash.
#include "module.h"
#include "ybutton.h"
#include "ydropdown.h"

#include "sorrelin/ui_testing.h"

namespace {

struct BarePickers : sorrelin_ui::UiTest {
    void SetUp() override {
        { YButton first; } // the buttons' shared drawing state, before the leak count starts
        UiTest::SetUp();
    }
};

struct StyleProbe : YStyleDropdown {
    CRect name_box() const { return CRect(m_rectNameBox); }
};

TEST_F(BarePickers, EmptyNamesAndBlankItems) {
    ASSERT_EQ(YGetResourceHandle(), nullptr);
    CFrameWnd frame;
    ASSERT_TRUE(
        frame.Create(nullptr, "Frame", WS_POPUP | WS_CAPTION | WS_VISIBLE, CRect(100, 100, 400, 300)));
    SetActiveWindow(frame.m_hWnd);
    YButton button;
    ASSERT_TRUE(button.Create(&frame, CRect(10, 10, 50, 32), WS_VISIBLE | 0x0001, 5));
    {
        // No face name: the font is the default face's; the name box shows
        // nothing but its frame and face.
        StyleProbe style;
        ASSERT_EQ(style.Create(&frame), 1);
        style.SetIndex(1);
        style.ShowWindow(SW_SHOWNOACTIVATE);
        pump();
        const CRect box = style.name_box();
        ASSERT_FALSE(box.IsRectEmpty());
        const sorrelin_ui::Image shown = sorrelin_ui::capture(style.m_hWnd, box);
        for (int y = 1; y + 1 < box.Height(); ++y)
            for (int x = 1; x + 1 < box.Width(); ++x)
                ASSERT_EQ(shown.at(x, y), 0xC0C0C0u) << x << "," << y;
        style.ShowWindow(SW_HIDE);
        // Its list draws blank items and still picks.
        key(VK_DOWN);
        key(VK_RETURN);
        EXPECT_EQ(style.ShowDropDown(&button), 1);
        pump();
        EXPECT_EQ(style.GetIndex(), 2);
    }
    {
        // The weights' names are missing: the field shows the weight.
        YWeightDropdown weight;
        ASSERT_EQ(weight.Create(&frame), 1);
        weight.SetWeight(0.0005);
        CWnd* field = weight.GetDlgItem(11);
        ASSERT_NE(field, nullptr);
        CString shown;
        field->GetWindowText(shown);
        EXPECT_STREQ(shown, "0.50 mm");
        weight.ShowWindow(SW_SHOWNOACTIVATE);
        pump();
        weight.ShowWindow(SW_HIDE);
    }
    {
        YArrowDropdown arrows;
        ASSERT_EQ(arrows.Create(&frame), 1);
        YPatternDropdown patterns;
        ASSERT_EQ(patterns.Create(&frame), 1);
        arrows.SetIndex(6);
        arrows.ShowWindow(SW_SHOWNOACTIVATE);
        patterns.ShowWindow(SW_SHOWNOACTIVATE);
        pump();
        EXPECT_EQ(arrows.GetIndex(), 6);
    }
    frame.DestroyWindow();
}

} // namespace
