// Running out of memory at every allocation while the dialog is made and
// run: either 0 with the record untouched, or 1 with exactly the record a
// run with memory to spare writes; the host's resource handle comes back
// and nothing leaks or escapes the entry point.
#include "dialog_fixture.h"
#include "failing_new.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/user/testing.h"

namespace {

using namespace embeddlg_test;

struct Allocation : DialogTest {
    // One run with OK pressed on a fresh record; fails the n-th allocation
    // of the call itself (0: none). Result: EmbeddlgInsertObject's.
    int run(Record& r, int n) {
        clear_log(); // a log that grows would allocate more each run
        key(VK_RETURN);
        sorrelin_test::fail_new_countdown = n;
        int result = -1;
        try {
            result = EmbeddlgInsertObject(&r.options);
        } catch (...) {
            ADD_FAILURE() << "an exception left the entry point at allocation " << n;
        }
        return result;
    }
};

TEST_F(Allocation, EveryFailingAllocationReturnsZeroOrTheWholeResult) {
    const HINSTANCE host = AfxGetResourceHandle();
    const int gdi = SorrelinGdiObjectCount(0);
    const int windows = SorrelinWindowCount();
    // The texts give a scale other than 1.0, so a text lost to the failure
    // cannot pass for the default.
    const std::vector<const char*> texts{"1:4", "1:8"};
    Record untouched(0, 0, texts), expected(0, 0, texts);
    ASSERT_EQ(run(expected, 0), 1);
    pump();
    ASSERT_EQ(expected.options.scale, 0.25);
    ASSERT_EQ(expected.options.kind, 1);
    int failed = 0, succeeded = 0;
    const int runs = sorrelin_test::each_failing_allocation(
        [&] {
            const int n = sorrelin_test::fail_new_countdown;
            sorrelin_test::fail_new_countdown = 0;
            Record r(0, 0, texts);
            const int result = run(r, n);
            const int left = sorrelin_test::fail_new_countdown;
            sorrelin_test::fail_new_countdown = 0;
            pump(); // what a dialog that failed left of the key
            EXPECT_EQ(SorrelinScriptedEvents(), 0) << n;
            EXPECT_EQ(AfxGetResourceHandle(), host) << n;
            EXPECT_EQ(GetActiveWindow(), nullptr) << n;
            EXPECT_EQ(SorrelinWindowCount(), windows) << n;
            EXPECT_EQ(SorrelinGdiObjectCount(0), gdi) << n;
            // The texts' address is each record's own.
            r.options.scaleTexts = nullptr;
            const Record& want = result == 1 ? expected : untouched;
            InsertObjectOptions w = want.options;
            w.scaleTexts = nullptr;
            EXPECT_TRUE(result == 0 || result == 1) << n << ": " << result;
            EXPECT_EQ(std::memcmp(&r.options, &w, sizeof w), 0)
                << "allocation " << n << " result " << result << " scale " << r.options.scale << " kind "
                << r.options.kind;
            (result == 1 ? succeeded : failed)++;
            sorrelin_test::fail_new_countdown = left;
            return result == 1;
        },
        [](bool, int) {});
    EXPECT_GT(runs, 0);
    EXPECT_GT(failed, 0);
    EXPECT_GT(succeeded, 0); // the last run met no failure
}

} // namespace
