// Running out of memory while a toolbar adds a button, grows its strip or
// loads its images again: the button records, flyout slots and strip stay
// in step, and what fails changes nothing.
#include "failing_new.h"

#include "toolbar_fixture.h"

using namespace toolbar_test;
using sorrelin_test::each_failing_allocation;

namespace {

class Open : public YToolBar {
  public:
    using YToolBar::AddButton;
    using YToolBar::Grow;
    using YToolBar::ReloadBitmap;
    using YToolBar::RemoveButton;
};

struct ToolbarAllocation : Toolbars {
    void SetUp() override {
        Toolbars::SetUp();
        SorrelinSetMessageSpy(nullptr, nullptr);
    }
    // Records, slots and images agree.
    static void expect_in_step(Open& bar, int n) {
        int buttons = 0;
        for (int i = 0; i < bar.m_nCount; ++i)
            if (!(bar.m_pData[i].nStyle & TBBS_SEPARATOR)) ++buttons;
        EXPECT_EQ(bar.m_arrFlyouts.GetSize(), bar.m_nCount) << n;
        EXPECT_EQ(bar.GetNumberImages(), buttons) << n;
    }
};

TEST_F(ToolbarAllocation, AddingAButtonIsWholeOrNothing) {
    Open bar;
    make(bar, {kBox, 0, kDisc});
    const auto before = ids(bar);
    RECT drop{20, 0, 44, 20}; // over the separator: it goes
    bar.MapWindowPoints(nullptr, reinterpret_cast<LPPOINT>(&drop), 2);
    EXPECT_GT(each_failing_allocation([&] { return bar.AddButton(kCurve, &drop) >= 0; },
                                      [&](bool ok, int n) {
                                          expect_in_step(bar, n);
                                          if (!ok) {
                                              EXPECT_EQ(ids(bar), before) << n;
                                              return;
                                          }
                                          EXPECT_EQ(ids(bar), (std::vector<UINT>{kBox, kCurve, kDisc})) << n;
                                          bar.SetButtonIDs(before.data(), static_cast<int>(before.size()));
                                      }),
              0);
}

TEST_F(ToolbarAllocation, GrowingAndReloadingKeepTheStripWhole) {
    Open bar;
    make(bar, {kBox, kDisc, kUnknown});
    EXPECT_GT(
        each_failing_allocation([&] { return bar.Grow() != FALSE; },
                                [&](bool ok, int n) {
                                    EXPECT_EQ(bar.GetNumberImages(), ok ? 4 : 3) << n;
                                    if (ok)
                                        bar.SetButtonIDs(std::vector<UINT>{kBox, kDisc, kUnknown}.data(), 3);
                                }),
        0);
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      bar.ReloadBitmap();
                      return true;
                  },
                  [&](bool, int n) {
                      expect_in_step(bar, n);
                      EXPECT_EQ(slot_image(bar, 2), -1) << n;
                  }),
              0);
    EXPECT_EQ(slots(bar), (std::vector<int>{0, 1, -1}));
}

} // namespace
