// Timers that cannot be allocated are not started: the runtime's operator
// new is replaced in this test program so that a chosen allocation fails.
#include "dtimemgr.h"

#include "failing_new.h"
#include "scratch.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/system_testing.h"
#include "sorrelin/win32/testing.h"

#include <gtest/gtest.h>

#include <new>

using sorrelin_test::fail_new_countdown;

// Makes one allocation fail at each of the two steps of adding a timer, then adds a third timer
// normally. A failed start shows up as a stop that finds no timer running, and as a missing row in
// the final table.
TEST(Exhaustion, TimerThatCannotBeAllocatedIsNotStarted) {
    sorrelin_test::ScratchDir scratch;
    scratch.make("stopclock_exhaustion");
    scratch.use_own_registry();
    ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Orvendel\\Penmark\\DEBUG", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const DWORD on = 1;
    for (const char* name : {"TIMING_ON", "TIMING_FILE"})
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(key);
    const std::string out = scratch.dir + "/timing.txt";
    // Must come before the countdown is set: it clears the tree, which also creates the top list,
    // so the first allocation counted below is the timer's own.
    TimeOpenOStream(out.c_str());
    // A fixed counter makes the printed times exactly zero.
    SorrelinSetPerformanceCounter(0);

    fail_new_countdown = 1; // the timer
    TimeStartTimer("first");
    TimeStopTimer("first");
    fail_new_countdown = 2; // the block of list nodes that would hold it
    // The timer itself is allocated, but adding it to the list throws; the start catches that and
    // deletes the timer again.
    TimeStartTimer("second");
    TimeStopTimer("second");
    // Disarms the failure so that the third timer can be added.
    fail_new_countdown = 0;
    TimeStartTimer("third");
    TimeStopTimer("third");
    TimePrint();
    TimeCloseOStream();
    EXPECT_EQ(sorrelin_test::read_file(out),
              "No timer active while trying to stop timer \"first\"\n"
              "No timer active while trying to stop timer \"second\"\n"
              "\n"
              "LABEL                          |  COUNT |             TOTAL |           AVERAGE\n"
              "third                          |      1 |          0.000000 |          0.000000\n");
    TimeClear();
    SorrelinClearPerformanceCounter();
    scratch.remove();
}
