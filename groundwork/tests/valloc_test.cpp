// The region allocator against the kernel's maps: reservations, committed
// pages, the partial and full lists, failures, release.
#include "groundwork_valloc.h"

#include "proc_maps.h"
#include "sorrelin/win32/system_testing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

using sorrelin_test::protection_at;

namespace {

constexpr unsigned KB = 1024;

// Alloc moves nextFree forward and remaining down by the same amount, so their sum stays the size
// reserved however much has been handed out. A region with a null base gives 0.
unsigned region_size(const YVAllocStore::Region* r) {
    return r->remaining + unsigned(static_cast<char*>(r->nextFree) - static_cast<char*>(r->base));
}

std::vector<const YVAllocStore::Region*> list(const YVAllocStore::Region* r) {
    std::vector<const YVAllocStore::Region*> out;
    for (; r; r = r->next)
        out.push_back(r);
    return out;
}

// A zeroed store, as clients make them.
struct Store {
    // Alloc and the destructor both test m_pCurrent and walk the lists, so the pointers must start
    // null even when Initialize is never called.
    YVAllocStore s{};
};

size_t page() {
    return size_t(sysconf(_SC_PAGESIZE));
}

} // namespace

TEST(YVAllocStore, InitializeRoundsTheReserveUpTo64KB) {
    // The rounding is ((n - 1) & ~0xFFFF) + 0x10000 in 32 bits: 65537 gives 0x10000 + 0x10000,
    // which is 128 KB, while 0 wraps to 0xFFFFFFFF, is cut to 0xFFFF0000 and wraps back to 0.
    struct Case {
        unsigned long initial;
        unsigned reserved;
    } cases[] = {{1, 64 * KB}, {65536, 64 * KB}, {65537, 128 * KB}, {0, 0}};
    for (auto c : cases) {
        Store st;
        st.s.Initialize(c.initial);
        ASSERT_NE(st.s.m_pCurrent, nullptr);
        EXPECT_EQ(st.s.m_nReserveSize, c.reserved) << c.initial;
        const YVAllocStore::Region* r = st.s.m_pCurrent;
        if (c.reserved == 0) {
            EXPECT_EQ(r->base, nullptr);
            EXPECT_EQ(r->remaining, 0u);
            continue;
        }
        EXPECT_EQ(r->remaining, c.reserved);
        EXPECT_EQ(protection_at(r->base), "---p");
        EXPECT_EQ(protection_at(static_cast<char*>(r->base) + c.reserved - 1), "---p");
    }
}

TEST(YVAllocStore, NothingReservedFirstReservesWhatTheAllocationNeeds) {
    Store st;
    st.s.Initialize(0);
    void* p = st.s.Alloc(100 * KB, 1);
    ASSERT_NE(p, nullptr);
    // With a reserve of 0 there is nothing to double, so the size comes from rounding 100 KB up to
    // the next 64 KB step.
    EXPECT_EQ(region_size(st.s.m_pCurrent), 128 * KB);
    EXPECT_EQ(list(st.s.m_pFull).size(), 1u) << "the empty first region is retired full";
}

TEST(YVAllocStore, PagesOpenAsFarAsAllocationsReach) {
    Store st;
    st.s.Initialize(64 * KB);
    auto* base = static_cast<unsigned char*>(st.s.m_pCurrent->base);
    auto* a = static_cast<unsigned char*>(st.s.Alloc(10, 3));
    auto* b = static_cast<unsigned char*>(st.s.Alloc(1, 1));
    EXPECT_EQ(a, base);
    EXPECT_EQ(b, base + 30) << "packed byte to byte";
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(a[i], 0);
    std::memset(a, 0xAB, 31);
    EXPECT_EQ(protection_at(base), "rw-p");
    EXPECT_EQ(protection_at(base + page()), "---p");
    // The request covers bytes 31 to page + 30, so the commit reaches into the second page and
    // leaves the third only reserved.
    auto* c = static_cast<unsigned char*>(st.s.Alloc(unsigned(page()), 1));
    ASSERT_EQ(c, base + 31);
    EXPECT_EQ(protection_at(base + page()), "rw-p");
    EXPECT_EQ(protection_at(base + 2 * page()), "---p");
    c[page() - 1] = 1;
}

TEST(YVAllocStore, RetiredRegionsServeLaterRequestsAndFillUp) {
    Store st;
    st.s.Initialize(64 * KB);
    const YVAllocStore::Region* first = st.s.m_pCurrent;
    auto* first_base = static_cast<char*>(first->base);
    ASSERT_NE(st.s.Alloc(40 * KB, 1), nullptr);
    // Only 24 KB are left, so the reserve doubles from 64 to 128 KB and the first region is
    // retired with its rest.
    ASSERT_NE(st.s.Alloc(40 * KB, 1), nullptr);
    EXPECT_NE(st.s.m_pCurrent, first);
    EXPECT_EQ(region_size(st.s.m_pCurrent), 128 * KB);
    EXPECT_EQ(st.s.m_nReserveSize, 128 * KB);
    ASSERT_EQ(list(st.s.m_pPartial), std::vector<const YVAllocStore::Region*>{first});
    EXPECT_EQ(first->remaining, 24 * KB);

    // Partial regions are searched before the current one, which has 88 KB left and could have
    // served this as well.
    EXPECT_EQ(st.s.Alloc(20 * KB, 1), first_base + 40 * KB) << "served from the older, partial region";
    EXPECT_EQ(st.s.Alloc(4 * KB, 1), first_base + 60 * KB) << "exactly the rest";
    EXPECT_TRUE(list(st.s.m_pPartial).empty());
    EXPECT_EQ(list(st.s.m_pFull), std::vector<const YVAllocStore::Region*>{first});

    // A large request doubles until it fits: 128 KB -> 256 -> 512 -> 1024 KB.
    ASSERT_NE(st.s.Alloc(700 * KB, 1), nullptr);
    EXPECT_EQ(region_size(st.s.m_pCurrent), 1024 * KB);
    EXPECT_EQ(list(st.s.m_pPartial).size(), 1u);
}

TEST(YVAllocStore, DestructionReleasesEveryReservation) {
    std::vector<void*> bases;
    {
        Store st;
        st.s.Initialize(64 * KB);
        // The first 50 KB leave 14 of 64 KB; the next two share a 128 KB region and leave 28; the
        // last three go to a 256 KB region. That makes three reservations.
        for (int i = 0; i < 6; ++i)
            ASSERT_NE(st.s.Alloc(50 * KB, 1), nullptr);
        // The addresses are copied out because the Region records are deleted together with the
        // store.
        bases.push_back(st.s.m_pCurrent->base);
        for (auto* r : list(st.s.m_pPartial))
            bases.push_back(r->base);
        for (auto* r : list(st.s.m_pFull))
            bases.push_back(r->base);
        EXPECT_GE(bases.size(), 3u);
        for (void* b : bases)
            EXPECT_NE(protection_at(b), "");
    }
    for (void* b : bases)
        EXPECT_EQ(protection_at(b), "") << b;
}

TEST(YVAllocStore, FailuresGiveNullAndTheStoreGoesOn) {
    Store never; // zeroed, never initialised
    EXPECT_EQ(never.s.Alloc(1, 1), nullptr);

    Store st;
    st.s.Initialize(64 * KB);
    EXPECT_EQ(st.s.Alloc(0x10000, 0x10000), nullptr) << "size x count past 32 bits";
    EXPECT_EQ(st.s.Alloc(0, 5), nullptr);
    // Both refusals come before any region is touched, so nothing is used up.
    EXPECT_EQ(st.s.m_pCurrent->remaining, 64 * KB);

    SorrelinFailVirtualAlloc(1); // the commit
    EXPECT_EQ(st.s.Alloc(16, 1), nullptr);
    // A failed commit returns before nextFree and remaining move, so the same bytes can be tried
    // again.
    EXPECT_EQ(st.s.m_pCurrent->remaining, 64 * KB);
    SorrelinFailVirtualAlloc(1); // the reservation of a new region
    // The failed reservation still leaves a new current region, with a null base and nothing
    // remaining, and moves the 64 KB region to the partial list.
    EXPECT_EQ(st.s.Alloc(100 * KB, 1), nullptr);
    SorrelinFailVirtualAlloc(0);
    // Served from that partial region, whose 64 KB are still whole.
    auto* p = static_cast<char*>(st.s.Alloc(16, 1));
    ASSERT_NE(p, nullptr);
    p[15] = 1;
    auto* q = static_cast<char*>(st.s.Alloc(100 * KB, 1));
    ASSERT_NE(q, nullptr);
    q[100 * KB - 1] = 1;
}

#if defined(__SANITIZE_ADDRESS__)
// Matches the condition under which the allocator poisons memory, since without poisoning the
// death test could not pass.
#define VALLOC_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALLOC_TEST_ASAN 1
#endif
#endif

#if defined(VALLOC_TEST_ASAN)
TEST(YVAllocStoreDeathTest, WritingPastTheNewestAllocationIsReported) {
    Store st;
    st.s.Initialize(64 * KB);
    // The page behind these 24 bytes is committed and writable, so only the poison, which starts
    // at byte 24, stops the write. The volatile keeps the compiler from dropping it.
    auto* p = static_cast<volatile char*>(st.s.Alloc(24, 1));
    ASSERT_NE(p, nullptr);
    p[23] = 1;
    EXPECT_DEATH(p[24] = 1, "use-after-poison");
}
#endif
