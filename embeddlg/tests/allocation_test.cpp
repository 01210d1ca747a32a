// Running out of memory at every allocation while the dialog is made and
// run: 0 returned with the record untouched and the host's resource handle
// back, or the dialog's normal result; nothing leaks.
#include "dialog_fixture.h"
#include "failing_new.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/user/testing.h"

namespace {

using namespace embeddlg_test;

struct Allocation : DialogTest {};

TEST_F(Allocation, EveryFailingAllocationReturnsZeroAndLeavesTheRecord) {
    const HINSTANCE host = AfxGetResourceHandle();
    Record before(0, 0, {"1:4"});
    const int gdi = SorrelinGdiObjectCount(0);
    const int failures = sorrelin_test::each_failing_allocation(
        [&] {
            const int countdown = sorrelin_test::fail_new_countdown;
            sorrelin_test::fail_new_countdown = 0;
            if (SorrelinScriptedEvents() == 0) key(VK_RETURN);
            Record r(0, 0, {"1:4"});
            sorrelin_test::fail_new_countdown = countdown;
            const int result = EmbeddlgInsertObject(&r.options);
            sorrelin_test::fail_new_countdown = 0;
            EXPECT_EQ(AfxGetResourceHandle(), host);
            EXPECT_EQ(GetActiveWindow(), nullptr);
            EXPECT_EQ(SorrelinGdiObjectCount(0), gdi);
            if (result == 1) {
                EXPECT_EQ(r.options.scale, 0.25);
            } else {
                // All but the texts' address, which is the record's own.
                const auto* a = reinterpret_cast<const unsigned char*>(&r.options);
                const auto* b = reinterpret_cast<const unsigned char*>(&before.options);
                const size_t texts = offsetof(InsertObjectOptions, scaleTexts), kind = offsetof(InsertObjectOptions, kind);
                EXPECT_EQ(std::memcmp(a, b, texts), 0);
                EXPECT_EQ(std::memcmp(a + kind, b + kind, sizeof r.options - kind), 0);
            }
            return result == 1;
        },
        [](bool, int) {});
    EXPECT_GT(failures, 0);
    pump();
}

} // namespace
