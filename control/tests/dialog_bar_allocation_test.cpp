// Running out of memory while a section is inserted, the bar is laid out,
// Tab moves between sections or the idle update runs: each is done whole
// or leaves the bar as it was, and nothing crashes.
#include "failing_new.h"

#include "dialog_bar_fixture.h"

using namespace dialog_bar_test;
using sorrelin_test::each_failing_allocation;

// The fixture's header only declares the frame's message map, so the source that uses it has to
// define the map once.
BEGIN_MESSAGE_MAP(dialog_bar_test::Frame, CCustomFrame)
ON_UPDATE_COMMAND_UI(302, OnUpdateZoom)
END_MESSAGE_MAP()

namespace {

struct Allocation : DialogBars {
    void SetUp() override {
        DialogBars::SetUp();
        make();
        // With no spy set, none of its own allocations can be among those made to fail.
        SorrelinSetMessageSpy(nullptr, nullptr);
    }
};

TEST_F(Allocation, InsertingASectionIsWholeOrNothing) {
    // The section is created beforehand, so that the failures strike InsertDialog alone.
    Section* c = section(bar, kSectionA, m1);
    ASSERT_NE(c, nullptr);
    EXPECT_GT(each_failing_allocation([&] { return bar.InsertDialog(c, m1, 1, TRUE) == 1; },
                                      [&](bool ok, int n) {
                                          ASSERT_EQ(bar.m_arrDialogs.GetSize(), ok ? 3 : 2) << n;
                                          EXPECT_EQ(static_cast<DIALOG_INFO*>(bar.m_arrDialogs[0])->pDialog, a);
                                          if (ok) {
                                              // Takes the section out again, so that a further
                                              // attempt would start from two sections.
                                              EXPECT_EQ(bar.RemoveDialog(c, FALSE), 1) << n;
                                          }
                                      }),
              0);
}

TEST_F(Allocation, LayoutTabAndIdleUpdateSurvive) {
    // The bar is already laid out, so a new layout, complete or cut short, must leave section B
    // exactly here.
    const CRect before = in_bar(b->m_hWnd);
    EXPECT_GT(each_failing_allocation(
                  [&] {
                      bar.RecalcLayout(0);
                      return true;
                  },
                  [&](bool, int n) { EXPECT_EQ(in_bar(b->m_hWnd), before) << n; }),
              0);
    ::SetActiveWindow(frame.m_hWnd);
    each_failing_allocation(
        [&] {
            ::SetFocus(item(a, 304));
            // The Tab message is built by hand and walked directly, which gives the result at once
            // without the queue.
            MSG m{item(a, 304), WM_KEYDOWN, VK_TAB, 0, 0, {0, 0}};
            const BOOL taken = CWnd::WalkPreTranslateTree(frame.m_hWnd, &m);
            bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            a->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            return taken != FALSE;
        },
        [&](bool ok, int n) {
            if (ok) {
                // Tab leads from A's edit to the first field of B. Staying put is accepted too,
                // but focus anywhere else is not.
                EXPECT_TRUE(::GetFocus() == item(b, 401) || ::GetFocus() == item(a, 304)) << n;
            }
        });
    SorrelinPump();
}

} // namespace
