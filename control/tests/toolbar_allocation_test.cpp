// Running out of memory while a toolbar adds a button, grows its strip or
// loads its images again: the button records, flyout slots and strip stay
// in step, and what fails changes nothing.
#include "failing_new.h"

#include "toolbar_fixture.h"

using namespace toolbar_test;
using sorrelin_test::each_failing_allocation;

namespace {

// The tests run toolbar changes under each_failing_allocation, handing it an action that reports
// success and a check that receives that result and the round number n. Each check compares the
// bar with its earlier state or with the completed change. Where a success alters the bar, the
// check puts the starting contents back, so that a further round begins from the same state. The
// result must be above zero, so a run that exercises nothing cannot pass.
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
        // Comes after the base SetUp so that no spy set there survives; one that records messages
        // could allocate within the rounds.
        SorrelinSetMessageSpy(nullptr, nullptr);
    }
    // Records, slots and images agree.
    static void expect_in_step(Open& bar, int n) {
        // A separator has a flyout slot but no image: box, separator, disc means three slots and
        // two images.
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
    // AddButton takes its drop rectangle in screen coordinates, so the client rectangle is
    // converted as two points.
    bar.MapWindowPoints(nullptr, reinterpret_cast<LPPOINT>(&drop), 2);
    EXPECT_GT(each_failing_allocation([&] { return bar.AddButton(kCurve, &drop) >= 0; },
                                      [&](bool ok, int n) {
                                          expect_in_step(bar, n);
                                          if (!ok) {
                                              EXPECT_EQ(ids(bar), before) << n;
                                              return;
                                          }
                                          // The curve takes the separator's place, so the count
                                          // stays at three while the images go from two to three.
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
                                    // Grow adds an image without a button, so expect_in_step would
                                    // not hold here: four images for three buttons.
                                    EXPECT_EQ(bar.GetNumberImages(), ok ? 4 : 3) << n;
                                    if (ok)
                                        bar.SetButtonIDs(std::vector<UINT>{kBox, kDisc, kUnknown}.data(), 3);
                                }),
        0);
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      bar.ReloadBitmap();
                      // ReloadBitmap's outcome is not looked at, so the check has to hold whether
                      // or not memory ran out.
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

namespace {

// A flyout is given whole, with every command, or not at all: the button
// keeps the flyout it had, and no window is left behind.
TEST_F(ToolbarAllocation, AddingAFlyoutIsWholeOrNothing) {
    Open bar;
    make(bar, {kLine, kArc});
    const UINT old[] = {kDisc, kBox};
    ASSERT_TRUE(bar.AddFlyout(0, old, 2));
    const UINT fly[] = {kBox, kDisc, kCurve};
    // Counted with the old flyout in place: swapping one flyout for another must leave the total
    // unchanged.
    const int windows = SorrelinWindowCount();
    EXPECT_GT(each_failing_allocation([&] { return bar.AddFlyout(0, fly, 3) != FALSE; },
                                      [&](bool ok, int n) {
                                          expect_in_step(bar, n);
                                          // Fatal, because the next check dereferences the slot.
                                          ASSERT_TRUE(bar.IsFlyout(0)) << n;
                                          EXPECT_EQ(ids(*static_cast<YFlyout*>(bar.m_arrFlyouts[0])),
                                                    ok ? std::vector<UINT>(fly, fly + 3)
                                                       : std::vector<UINT>(old, old + 2))
                                              << n;
                                          EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                                          if (ok) {
                                              ASSERT_TRUE(bar.AddFlyout(0, old, 2));
                                          }
                                      }),
              0);
    // A button added with its flyout: both or neither.
    EXPECT_GT(each_failing_allocation([&] { return bar.AddButton(kBox, nullptr, fly, 3) >= 0; },
                                      [&](bool ok, int n) {
                                          expect_in_step(bar, n);
                                          EXPECT_EQ(ids(bar).size(), ok ? 3u : 2u) << n;
                                          // Without a drop rectangle the button goes to the end,
                                          // index 2. After a failure that index is past the last
                                          // button and must report no flyout.
                                          EXPECT_EQ(bar.IsFlyout(2), ok) << n;
                                          if (ok) {
                                              // Removed before the windows are counted, so the
                                              // flyout's window must go with its button.
                                              EXPECT_TRUE(bar.RemoveButton(2));
                                          }
                                          EXPECT_EQ(SorrelinWindowCount(), windows) << n;
                                      }),
              0);
}

} // namespace
