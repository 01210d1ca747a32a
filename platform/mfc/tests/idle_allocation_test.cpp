// Running out of memory in the idle pass: the update it could not deliver
// is skipped, nothing escapes into the message loop, and the next pass
// reaches every window again.
#include "failing_new.h"

#include "sorrelin/mfc.h"
#include "sorrelin/ui_testing.h"

using sorrelin_test::each_failing_allocation;

namespace {

// Four Counted windows, three levels deep, count the idle updates they get while
// CWinThread::OnIdle runs with allocations failing. The first callback runs a pass and reports
// whether each window was reached once; the second bounds what the pass delivered, then expects a
// full pass. The windows and the thread object are shared by all runs, so both callbacks reset the
// counters first.
CWinApp theApp("mfc idle allocation tests");

class Counted : public CWnd {
  public:
    int updates = 0;
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM, LPARAM) {
        ++updates;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Counted, CWnd)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

struct IdleMemory : sorrelin_ui::UiTest {};

TEST_F(IdleMemory, AnUpdateOutOfMemoryIsSkippedAndTheNextPassReachesEveryWindow) {
    Counted top, left, right, inner;
    ASSERT_TRUE(top.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr));
    // inner hangs under left, so a pass that stops at the direct children would miss it.
    ASSERT_TRUE(left.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 40, 40}, &top, 1));
    ASSERT_TRUE(right.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{50, 0, 90, 40}, &top, 2));
    ASSERT_TRUE(inner.Create(nullptr, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, &left, 3));
    pump();
    SorrelinSetMessageSpy(nullptr, nullptr); // the test's log would allocate too
    Counted* const all[] = {&top, &left, &right, &inner};
    CWinThread thread;
    thread.m_pMainWnd = &top;
    // The baseline for the count after each run: a pass may neither lose a window nor leave one
    // behind.
    const int windows = SorrelinWindowCount();
    const int runs = each_failing_allocation(
        [&] {
            for (Counted* w : all)
                w->updates = 0;
            EXPECT_NO_THROW(thread.OnIdle(0));
            for (Counted* w : all)
                if (w->updates != 1) return false;
            return true;
        },
        [&](bool, int n) {
            // A window may have been skipped (0) but not updated twice.
            for (Counted* w : all)
                EXPECT_LE(w->updates, 1) << n;
            for (Counted* w : all)
                w->updates = 0;
            thread.OnIdle(0);
            for (Counted* w : all)
                EXPECT_EQ(w->updates, 1) << n;
            EXPECT_EQ(SorrelinWindowCount(), windows) << n;
        });
    EXPECT_GT(runs, 0);
    // Cleared first, so the thread does not keep a pointer to a window that is gone.
    thread.m_pMainWnd = nullptr;
    top.DestroyWindow();
}

} // namespace
