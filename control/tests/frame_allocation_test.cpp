// Running out of memory while the frame reads its toolbars: every toolbar
// that is made is whole (its buttons, name and flyout as stored, docked);
// one that could not be made whole is not made.
#include "failing_new.h"

#include "frame_fixture.h"

#include "yflyout.h"

using namespace frame_test;
using sorrelin_test::each_failing_allocation;

CWinApp& frame_test::application() {
    static CWinApp app("Frame tests");
    // The static's initialiser sets the key once, on the first call, before any caller gets the
    // application.
    static const bool keyed = (app.SetRegistryKey("Orvendel Tests"), true);
    (void)keyed;
    return app;
}

namespace {

class Reader : public Frame {
  public:
    using CCustomFrame::ReadToolbarsFromFile;
};

using Ids = std::vector<UINT>;

TEST_F(FrameStore, RunningOutOfMemoryWhileReadingLeavesNoHalfMadeToolbar) {
    // The 0 takes a slot of its own, so kArc, which gets the flyout, is at index 2.
    YToolBar* a = add(frame, "Lines", {kLine, 0, kArc});
    ASSERT_TRUE(a->AddFlyout(2, Ids{kArc, kBox}.data(), 2));
    add(frame, "Shapes", {kBox, kDisc});
    frame.WriteToolbarsToFile();
    frame.DestroyWindow();
    pump();

    Reader reader;
    make_frame(reader);
    // The new frame's own toolbars go first, so that the count of two below covers only what a
    // read makes.
    for (YToolBar* b : toolbars(reader))
        b->DestroyWindow();
    SorrelinSetMessageSpy(nullptr, nullptr);
    const int windows = SorrelinWindowCount();
    HKEY key;
    ASSERT_EQ(RegOpenKeyA(HKEY_CURRENT_USER, kRoot, &key), ERROR_SUCCESS);
    int whole = 0;
    const int runs = each_failing_allocation(
        [&] {
            reader.ReadToolbarsFromFile(key);
            int made = 0; // counted without allocating
            for (INT_PTR i = 0; i < reader.m_listControlBars.GetSize(); ++i)
                if (dynamic_cast<YToolBar*>(static_cast<CControlBar*>(reader.m_listControlBars[i]))) ++made;
            // Two toolbars were stored, so a read that drops either one gives false.
            return made == 2;
        },
        [&](bool, int n) {
            // The result flag is ignored: partial and full reads meet the same checks, and a read
            // that made nothing passes.
            for (YToolBar* b : toolbars(reader)) {
                const std::string name = name_of(*b);
                EXPECT_NE(b->m_pDockBar, nullptr) << n;
                EXPECT_NE(b->m_pDockContext, nullptr) << n;
                // One entry per button, separators included: three for Lines, though only index 2
                // is tested as a flyout.
                EXPECT_EQ(b->m_arrFlyouts.GetSize(), b->m_nCount) << n;
                if (name == "Lines") {
                    EXPECT_EQ(ids(*b), (Ids{kLine, 0, kArc})) << n;
                    ASSERT_TRUE(b->IsFlyout(2)) << n;
                    EXPECT_EQ(static_cast<YFlyout*>(b->m_arrFlyouts[2])->m_nCount, 2) << n;
                } else {
                    EXPECT_EQ(name, "Shapes") << n;
                    EXPECT_EQ(ids(*b), (Ids{kBox, kDisc})) << n;
                }
                ++whole;
                // The next run must start without toolbars, or its count would include these.
                b->DestroyWindow();
            }
            AfxDeleteTempMaps();
            EXPECT_EQ(SorrelinWindowCount(), windows) << n;
        });
    RegCloseKey(key);
    EXPECT_GT(runs, 0);
    // Without this the test would pass even if no run ever made a toolbar to check.
    EXPECT_GT(whole, 0);
    reader.DestroyWindow();
}

} // namespace
