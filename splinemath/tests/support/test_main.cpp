// Runs every test at debug level 20 and fails a test that leaves a block
// allocated or damages a guard.
#include "support/memory_check.h"

#include <gtest/gtest.h>
#include <splinemath.h>

namespace {

class BlockLeakCheck : public testing::EmptyTestEventListener {
    int32_t before_ = 0;

    void OnTestStart(const testing::TestInfo&) override {
        BSdbginit();
        before_ = BSlist_al.count;
    }
    void OnTestEnd(const testing::TestInfo&) override {
        std::string damage = splinemath_test::damaged_blocks();
        EXPECT_TRUE(damage.empty()) << damage;
        EXPECT_EQ(BSlist_al.count, before_) << "blocks left allocated by the test";
    }
};

} // namespace

#ifdef SPLINEMATH_ASAN_SUPPRESSIONS
// The oracle libraries' own faults that the sanitizer would stop on.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
    return "suppressions=" SPLINEMATH_ASAN_SUPPRESSIONS;
}
#endif

int main(int argc, char** argv) {
    BSdbglev = 20;
    testing::InitGoogleTest(&argc, argv);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Ahead of the printer, so that a leak shows as this test's failure.
    auto& listeners = testing::UnitTest::GetInstance()->listeners();
    auto* printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new BlockLeakCheck);
    if (printer) listeners.Append(printer);
    return RUN_ALL_TESTS();
}
