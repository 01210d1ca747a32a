// Guarded allocation at debug level 20 (the suite's level), the block list,
// the check routines and the fatal reports.
#include "support/memory_check.h"

#include <gtest/gtest.h>
#include <splinemath.h>

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

using splinemath_test::capture_stdout;

namespace {

// The block starts 16 bytes before the pointer handed out: the size is in bytes 0 to 3, the front
// guard in bytes 8 to 15, and the eight bytes of the rear guard follow the user's data directly.
const unsigned char* raw(void* p) { return static_cast<unsigned char*>(p) - 16; }

TEST(GuardedBlocks, LayoutFillAndListing) {
    // Guards and list exist only at level 20. Tests that change the level have to put it back, or
    // this one stops here.
    ASSERT_EQ(BSdbglev, 20);
    // Counts are compared relative to this value, because other blocks may already be listed.
    int32_t before = BSlist_al.count;
    void* owned = BSdbgalloc(13);
    void* scratch = BSdbgsalloc(5);
    ASSERT_NE(owned, nullptr);
    int32_t size;
    std::memcpy(&size, raw(owned), 4);
    EXPECT_EQ(size, 13);
    // The guard letters tell the two kinds of block apart: b and e for BSdbgalloc, d and f for
    // BSdbgsalloc. The rear guard is not aligned; for 13 bytes it starts at offset 16 + 13 = 29.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(raw(owned)[8 + i], 'b');
        EXPECT_EQ(raw(owned)[16 + 13 + i], 'e');
        EXPECT_EQ(raw(scratch)[8 + i], 'd');
        EXPECT_EQ(raw(scratch)[16 + 5 + i], 'f');
    }
    for (int i = 0; i < 13; ++i) EXPECT_EQ(static_cast<unsigned char*>(owned)[i], 0xFF);
    ASSERT_EQ(BSlist_al.count, before + 2);
    EXPECT_EQ(BSlist_al.pointers[before], owned);
    EXPECT_EQ(BSlist_al.pointers[before + 1], scratch);
    BSdbgsfree(scratch);
    BSdbgfree(owned);
    EXPECT_EQ(BSlist_al.count, before);
}

TEST(GuardedBlocks, ListGrowsBy5000AndKeepsOrderOnRemoval) {
    int32_t before = BSlist_al.count;
    std::vector<void*> blocks;
    // One block more than the growth step, so the list must pass 5000 entries whatever it held
    // before.
    for (int i = 0; i < 5001; ++i) blocks.push_back(BSdbgalloc(8));
    EXPECT_GE(BSlist_al.capacity, 10000);
    EXPECT_EQ(BSlist_al.capacity % 5000, 0);
    BSdbgfree(blocks[2500]);
    // Removing block 2500 moves each later entry down by one, so slot before + 2500 now holds
    // blocks[2501].
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(BSlist_al.pointers[before + i], blocks[i < 2500 ? i : i + 1]);
    // Block 2500 is skipped because it is already free, and releasing it twice would end the
    // process.
    for (int i = 0; i < 5001; ++i)
        if (i != 2500) BSdbgfree(blocks[i]);
    EXPECT_EQ(BSlist_al.count, before);
}

TEST(GuardedBlocks, ReallocKeepsContentsAndRelists) {
    auto* p = static_cast<double*>(BSdbgralloc(nullptr, 2 * sizeof(double)));
    ASSERT_NE(p, nullptr);
    p[0] = 1.5;
    p[1] = 2.5;
    // Growing from 16 to 32000 bytes may move the block. Either way it is listed again as the
    // newest entry, with its size and rear guard renewed.
    auto* q = static_cast<double*>(BSdbgralloc(p, 4000 * sizeof(double)));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q[0], 1.5);
    EXPECT_EQ(q[1], 2.5);
    EXPECT_EQ(BSlist_al.pointers[BSlist_al.count - 1], q);
    int32_t size;
    std::memcpy(&size, raw(q), 4);
    EXPECT_EQ(size, 32000);
    EXPECT_EQ(raw(q)[16 + 32000], 'e');
    int32_t count = BSlist_al.count;
    // Size 0 acts as a release: the result is null and the block leaves the list, so q must not be
    // freed again.
    EXPECT_EQ(BSdbgralloc(q, 0), nullptr);
    EXPECT_EQ(BSlist_al.count, count - 1);
    EXPECT_EQ(BSdbgralloc(nullptr, 0), nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kReallocMoves = true; // AddressSanitizer's realloc always moves the block
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This check is nested because a preprocessor without __has_feature could not parse the call if it
// stood in the same condition as the defined() test.
constexpr bool kReallocMoves = true;
#else
constexpr bool kReallocMoves = false;
#endif
#else
constexpr bool kReallocMoves = false;
#endif

TEST(GuardedBlocks, InPlaceShrinkAndGrowMoveTheRearGuard) {
    // glibc shrinks a block where it lies and grows it back into the space
    // just given up; the recorded size must follow, or the checks look for
    // the rear guard at the old end.
    auto* p = static_cast<unsigned char*>(BSdbgralloc(nullptr, 65536));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x5A, 65536);
    // The sizes run 65536, 2048, 32768. The last one stays within the first extent, which gives
    // the runtime room to grow the block where it lies.
    auto* small = static_cast<unsigned char*>(BSdbgralloc(p, 2048));
    ASSERT_NE(small, nullptr);
    if (!kReallocMoves) {
        EXPECT_EQ(small, p) << "the shrink moved the block";
    }
    auto* grown = static_cast<unsigned char*>(BSdbgralloc(small, 32768));
    ASSERT_NE(grown, nullptr);
    if (!kReallocMoves) {
        EXPECT_EQ(grown, small) << "the growth moved the block";
    }
    // Only the first 2048 bytes are compared, since the shrink gave up the rest.
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(grown[i], 0x5A) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(raw(grown)[16 + 32768 + i], 'e');
    EXPECT_EQ(capture_stdout([&] { BSchkmem1(grown); }), " *** allocated memory not scratched ***\n");
    EXPECT_EQ(splinemath_test::damaged_blocks(), "");
    BSdbgfree(grown); // checks the guards at the recorded size
}

TEST(GuardedBlocks, NegativeReallocWarnsAtEveryLevel) {
    for (int level : {20, 0}) {
        BSdbglev = level;
        // The expectation runs inside the captured lambda, so one call checks both the null result
        // and the printed text.
        std::string out = capture_stdout([] { EXPECT_EQ(BSdbgralloc(nullptr, -1), nullptr); });
        EXPECT_EQ(out, "Warning: there has been an attempt to allocate negative bytes of memory.\n\n");
    }
    // Later tests depend on level 20, and the loop ends at level 0.
    BSdbglev = 20;
}

TEST(GuardedBlocks, MemcleanSumsTheWarningFlags) {
    // The flags are global and stay set once raised, so they are cleared before the test and again
    // at its end.
    BSalloczero = BSfreezero = 0;
    // A result of 0 also requires that no block is listed, so a leak in an earlier test of this
    // process shows up here.
    EXPECT_EQ(BSmemclean(), 0);
    EXPECT_EQ(BSdbgalloc(0), nullptr);
    EXPECT_EQ(BSalloczero, 1);
    BSdbgfree(nullptr);
    EXPECT_EQ(BSfreezero, 1);
    // This block is kept alive on purpose to raise the third condition. With a zero-byte request,
    // a null release and an unfreed block together, the sum is 111.
    void* p = BSdbgalloc(4);
    std::string out = capture_stdout([] { EXPECT_EQ(BSmemclean(), 111); });
    EXPECT_EQ(out, "Warning: there has been an attempt to allocate 0 bytes of memory.\n\n"
                   "Warning: there has been an attempt to free a NULL pointer.\n\n"
                   "Warning: there are " + std::to_string(BSlist_al.count) + " unfreed pointers.\n\n");
    BSdbgfree(p);
    BSalloczero = BSfreezero = 0;
}

TEST(CheckRoutines, ReportOneBlockAndAllBlocks) {
    void* owned = BSdbgalloc(16);
    void* scratch = BSdbgsalloc(16);
    // Checking reports only whether the guards are intact; the block stays allocated and listed.
    EXPECT_EQ(capture_stdout([&] { BSchkmem1(owned); }), " *** allocated memory not scratched ***\n");
    EXPECT_EQ(capture_stdout([&] { BSchkmem1(scratch); }), " *** stackallocated memory not scratched ***\n");
    EXPECT_EQ(capture_stdout([] { BSchkmem1(nullptr); }), " *** input pointer is NULL ***\n");
    std::string all = capture_stdout([] { BSchkmemo(); });
    EXPECT_NE(all.find(" *** checking "), std::string::npos);
    EXPECT_NE(all.find(" *** NO allocated memory scratched ***\n"), std::string::npos);

    static_cast<unsigned char*>(owned)[16] = 0;  // one byte past the end
    EXPECT_EQ(capture_stdout([&] { BSchkmem1(owned); }), " *** memory scratch after allocated memory ***\n");
    all = capture_stdout([] { BSchkmemo(); });
    EXPECT_NE(all.find(" *** memory scratch AFTER allocated memory: ***\n *** pointer in question is: 0x"),
              std::string::npos);
    // Each damaged byte is restored before the next step, because the release routines check the
    // guards too and would end the process.
    static_cast<unsigned char*>(owned)[16] = 'e';
    // Index -1 is the last byte of the front guard, directly before the user's data.
    static_cast<unsigned char*>(scratch)[-1] = 0;
    EXPECT_EQ(capture_stdout([&] { BSchkmem1(scratch); }), " *** memory scratch before allocated memory ***\n");
    static_cast<unsigned char*>(scratch)[-1] = 'd';
    BSdbglev = 0;
    EXPECT_EQ(capture_stdout([&] { BSchkmem1(owned); }), " *** BSdbglev is NOT 20 ***\n");
    EXPECT_EQ(capture_stdout([] { BSchkmemo(); }), " *** BSdbglev is NOT 20 ***\n");
    // The level must be back at 20 before the releases. At other levels the pointer goes straight
    // to the runtime, which did not hand out this address: the real block begins 16 bytes earlier.
    BSdbglev = 20;
    BSdbgsfree(scratch);
    BSdbgfree(owned);
}

TEST(Poisoning, LockedBlockAndStackAndHeap) {
    EXPECT_EQ(capture_stdout([] { BSlockmem(6); }), "*** The number of allocated bytes must be divisible by 4.\n");
    EXPECT_EQ(capture_stdout([] { BSlockmem(0); }), "n is a negative number.");
    EXPECT_EQ(capture_stdout([] { BSpoisonstk(100001); }), "*** stack is too small\n");
    // rfind with position 0 tests for a prefix, since the address after it differs from run to
    // run.
    EXPECT_EQ(capture_stdout([] { BSpoisonstk(3); }).rfind("Poisoning is completed. address = 0x", 0), 0u);
    EXPECT_EQ(capture_stdout([] { BSpoisonmem(16); }).rfind("Poisoning is completed. Address = 0x", 0), 0u);
    // Only one block can be locked per process, so if the tests are repeated in one process, the
    // block from the first round is used.
    if (!BSlmemptr) {
        EXPECT_EQ(capture_stdout([] { BSlockmem(8); }).rfind("Poisoning is complete. Address = 0x", 0), 0u);
    }
    ASSERT_NE(BSlmemptr, nullptr);
    const auto* bytes = static_cast<const unsigned char*>(BSlmemptr);
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[3], 0x7F);
    EXPECT_EQ(capture_stdout([] { BSlockmem(8); }), "*** Memory has already been allocated and locked.\n");
    EXPECT_EQ(capture_stdout([] { BSchklmem(); }), "");
    static_cast<unsigned char*>(BSlmemptr)[5] = 0;
    EXPECT_EQ(capture_stdout([] { BSchklmem(); }), "The locked memory has been corrupted.\n");
    // Restoring the byte lets a repeated run find the pattern intact.
    static_cast<unsigned char*>(BSlmemptr)[5] = 0xFF;
}

// The fatal reports go to standard output; the death statements send it to
// standard error, where the death test matches it.
#define DIES_WITH(statement, text)                                                                          \
    EXPECT_EXIT(                                                                                            \
        {                                                                                                   \
            dup2(2, 1);                                                                                     \
            statement;                                                                                      \
        },                                                                                                  \
        testing::ExitedWithCode(11), text)

// Each statement runs in a child process that must exit with code 11, so the damage it does cannot
// reach this process's block list.
TEST(GuardedBlocksDeathTest, WrongReleaseRoutine) {
    DIES_WITH(BSdbgfree(BSdbgsalloc(8)),
              "\\*\\*\\* attempt to deallocate stackallocated memory \\*\\*\\*\n \\*\\*\\* pointer in question is: "
              "0x[0-9a-f]{16}\n");
    DIES_WITH(BSdbgsfree(BSdbgalloc(8)), "attempt to stackdeallocate allocated memory");
    // Reallocation counts as a release by the BSdbgfree family, so a block from BSdbgsalloc is
    // refused and the message is the same as for BSdbgfree.
    DIES_WITH(BSdbgralloc(BSdbgsalloc(8), 16), "attempt to deallocate stackallocated memory");
}

TEST(GuardedBlocksDeathTest, DamagedGuards) {
    struct Case {
        bool scratch;
        bool front, rear;
        const char* text;
    } cases[] = {
        {false, false, true, "memory scratch after allocated memory"},
        {false, true, false, "memory scratch before allocated memory"},
        {false, true, true, "memory scratch before and after allocated memory"},
        {true, false, true, "memory scratch after stackallocated memory"},
        {true, true, false, "memory scratch before stackallocated memory"},
        {true, true, true, "memory scratch before and after stackallocated memory"},
    };
    // For 10 bytes the rear guard covers p[10] to p[17], and the damage hits only its last byte. A
    // check that compared just the first bytes of the guard would miss it.
    for (const Case& c : cases) {
        DIES_WITH(
            {
                auto* p = static_cast<unsigned char*>(c.scratch ? BSdbgsalloc(10) : BSdbgalloc(10));
                if (c.front) std::memset(p - 8, 'x', 4);  // the size field stays, the guard breaks
                if (c.rear) p[10 + 7] = 'x';
                if (c.scratch) BSdbgsfree(p); else BSdbgfree(p);
            },
            c.text);
    }
    // A front overrun that also overwrites the stored size is still reported.
    DIES_WITH(
        {
            auto* p = static_cast<unsigned char*>(BSdbgalloc(10));
            std::memset(p - 16, 0x7F, 16);
            BSdbgfree(p);
        },
        "memory scratch before allocated memory");
}

TEST(GuardedBlocksDeathTest, StaleAndDoubleReleases) {
    DIES_WITH(
        {
            void* p = BSdbgalloc(10);
            BSdbgfree(p);
            BSdbgfree(p);
        },
        "\\*\\*\\* attempt to deallocate an invalid pointer \\*\\*\\*");
    DIES_WITH(
        {
            void* p = BSdbgalloc(10);
            BSdbgfree(p);
            BSdbgralloc(p, 20);
        },
        "attempt to deallocate an invalid pointer");
    // The pointer lies two doubles, or 16 bytes, into the array, so a look at the header position
    // in front of it still stays inside the array.
    DIES_WITH(
        {
            static double not_a_block[4];
            BSdbgsfree(not_a_block + 2);
        },
        "attempt to deallocate an invalid pointer");
}

TEST(PlainAllocation, OtherLevelsUseTheRuntimeDirectly) {
    BSdbglev = 0;
    int32_t count = BSlist_al.count;
    void* p = BSdbgalloc(32);
    void* s = BSdbgsalloc(32);
    p = BSdbgralloc(p, 64);
    EXPECT_EQ(BSlist_al.count, count);
    // Both releases come before the level returns to 20; there, a pointer missing from the list is
    // a fatal error.
    BSdbgfree(p);
    BSdbgsfree(s);
    BSdbglev = 20;
    BSinit20();
    // Despite its name, BSinit20 leaves the level at 0, so level 20 is set by hand afterwards.
    EXPECT_EQ(BSdbglev, 0);
    BSdbglev = 20;
}

} // namespace
