// Pointer array growth, list orders and node blocks.
#include "groundwork_containers.h"

#include "exported_classes.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <vector>

namespace {

void* p(int i) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(0x1000 + i));
}

// Copies the m_nSize elements in use and leaves out the spare slots up to m_nMaxSize, so
// comparisons see contents and not capacity.
std::vector<void*> slots(const YPtrArray& a) {
    return std::vector<void*>(a.m_pData, a.m_pData + a.m_nSize);
}

std::vector<void*> items(const YPtrList& l) {
    std::vector<void*> out;
    for (auto* n = l.m_pNodeHead; n; n = n->pNext)
        out.push_back(n->data);
    // The back links must agree with the forward ones.
    std::vector<void*> back;
    // Walking from the tail and putting each item at the front gives forward order again, so a
    // wrong pPrev shows up as a difference from out.
    for (auto* n = l.m_pNodeTail; n; n = n->pPrev)
        back.insert(back.begin(), n->data);
    EXPECT_EQ(out, back);
    EXPECT_EQ(int(out.size()), l.m_nCount);
    return out;
}

int blocks(const YPtrList& l) {
    int n = 0;
    for (YPlex* b = l.m_pBlocks; b; b = b->pNext)
        ++n;
    return n;
}

} // namespace

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredInterface) {
    sorrelin_test::expect_exports_equal_interface(GROUNDWORK_LIBRARY_FILE, GROUNDWORK_INCLUDE_DIR,
                                                  "GROUNDWORK_API");
}

TEST(YPtrArray, GrowsByAnEighthBetweenFourAnd1024Slots) {
    // The growth step is an eighth of the size, held between 4 and 1024: 10 / 8 = 1 is raised to 4
    // and gives 14, 100 / 8 = 12 gives 112, and 10000 / 8 = 1250 is cut to 1024 and gives 11024.
    struct Case {
        int size, want_max;
    } cases[] = {{10, 14}, {100, 112}, {10000, 11024}};
    for (auto c : cases) {
        YPtrArray a;
        a.SetSize(c.size, -1);
        EXPECT_EQ(a.m_nMaxSize, c.size);
        for (void* s : slots(a))
            EXPECT_EQ(s, nullptr);
        // Index c.size is one past the last element and the storage is exactly full, so this store
        // has to grow the array.
        a.SetAtGrow(c.size, p(1));
        EXPECT_EQ(a.m_nSize, c.size + 1);
        EXPECT_EQ(a.m_nMaxSize, c.want_max) << "from size " << c.size;
        EXPECT_EQ(a.m_pData[c.size], p(1));
        EXPECT_EQ(a.m_pData[c.size - 1], nullptr);
    }
    YPtrArray stepped;
    // An explicit step of 50 replaces the computed one: 3 slots grow to 53, not to 3 + 4 = 7.
    stepped.SetSize(3, 50);
    stepped.SetAtGrow(3, p(0));
    EXPECT_EQ(stepped.m_nMaxSize, 53);
}

TEST(YPtrArray, ShrinkingKeepsStorageAndRegrowingShowsNulls) {
    YPtrArray a;
    for (int i = 0; i < 10; ++i)
        a.SetAtGrow(i, p(i));
    const int max = a.m_nMaxSize;
    a.SetSize(5, -1);
    EXPECT_EQ(a.m_nMaxSize, max);
    // Slots 5 to 7 held p(5) to p(7) before the shrink and the storage was kept, so growing must
    // clear them or the old pointers would come back.
    a.SetSize(8, -1);
    EXPECT_EQ(slots(a), (std::vector<void*>{p(0), p(1), p(2), p(3), p(4), nullptr, nullptr, nullptr}));
    a.FreeExtra();
    EXPECT_EQ(a.m_nMaxSize, 8);
    EXPECT_EQ(a.m_pData[4], p(4));
    // Setting size 0 releases the storage at once, whereas RemoveAt below leaves it for FreeExtra.
    a.SetSize(0, -1);
    EXPECT_EQ(a.m_pData, nullptr);
    a.SetSize(2, -1);
    a.RemoveAt(0, 2); // size 0 with storage left
    ASSERT_NE(a.m_pData, nullptr);
    a.FreeExtra();
    EXPECT_EQ(a.m_pData, nullptr);
    EXPECT_EQ(a.m_nMaxSize, 0);
}

TEST(YPtrArray, InsertAndRemoveMoveTheRightSlots) {
    YPtrArray a;
    a.SetAtGrow(0, p(0));
    a.InsertAt(3, p(9), 2); // past the end: gap of nulls
    EXPECT_EQ(slots(a), (std::vector<void*>{p(0), nullptr, nullptr, p(9), p(9)}));
    a.InsertAt(1, p(7), 1);
    EXPECT_EQ(slots(a), (std::vector<void*>{p(0), p(7), nullptr, nullptr, p(9), p(9)}));
    a.RemoveAt(1, 3);
    EXPECT_EQ(slots(a), (std::vector<void*>{p(0), p(9), p(9)}));

    YPtrArray other;
    other.SetAtGrow(0, p(1));
    other.SetAtGrow(1, p(2));
    a.InsertAt(1, &other);
    EXPECT_EQ(slots(a), (std::vector<void*>{p(0), p(1), p(2), p(9), p(9)}));
    // The array is both source and target, so its five elements must be taken before the slots
    // from index 2 on shift up.
    a.InsertAt(2, &a); // itself: its elements as they were
    EXPECT_EQ(slots(a), (std::vector<void*>{p(0), p(1), p(0), p(1), p(2), p(9), p(9), p(2), p(9), p(9)}));
    YPtrArray empty;
    a.InsertAt(0, &empty);
    EXPECT_EQ(a.m_nSize, 10);
}

TEST(YPtrArray, ImpossibleSizesThrowAndLeaveTheArrayUnchanged) {
    YPtrArray a;
    a.SetAtGrow(1, p(1));
    const auto before = slots(a);
    void** data = a.m_pData;
    EXPECT_THROW(a.SetSize(-1, -1), std::bad_alloc);
    // INT_MAX plus two elements does not fit an int, nor does INT_MAX plus one in the next call,
    // so the size must be refused before any slot moves.
    EXPECT_THROW(a.InsertAt(INT_MAX, p(0), 2), std::bad_alloc);
    EXPECT_THROW(a.SetAtGrow(INT_MAX, p(0)), std::bad_alloc);
    EXPECT_EQ(a.m_pData, data);
    EXPECT_EQ(slots(a), before);
}

TEST(YPtrList, AddsInsertsAndRemovesInOrder) {
    YPtrList l(10), front(10);
    l.AddTail(p(3));
    front.AddTail(p(1));
    front.AddTail(p(2));
    // A list added at the head keeps its own order: p(1), p(2) go before p(3), not reversed as two
    // single AddHead calls would leave them.
    l.AddHead(&front);
    EXPECT_EQ(items(l), (std::vector<void*>{p(1), p(2), p(3)}));
    l.AddTail(&front);
    EXPECT_EQ(items(l), (std::vector<void*>{p(1), p(2), p(3), p(1), p(2)}));
    void* third = l.FindIndex(2);
    l.InsertBefore(third, p(5));
    l.InsertAfter(third, p(6));
    // A null position stands for the end of the list on that side: the head for InsertBefore, the
    // tail for InsertAfter.
    l.InsertBefore(nullptr, p(0));
    l.InsertAfter(nullptr, p(9));
    EXPECT_EQ(items(l), (std::vector<void*>{p(0), p(1), p(2), p(5), p(3), p(6), p(1), p(2), p(9)}));
    EXPECT_EQ(l.Find(p(1), nullptr), l.FindIndex(1));
    // The search starts after the given node; if it included that node it would return index 1
    // again.
    EXPECT_EQ(l.Find(p(1), l.FindIndex(1)), l.FindIndex(6));
    EXPECT_EQ(l.Find(p(7), nullptr), nullptr);
    l.RemoveAt(l.FindIndex(0)); // the head
    // Eight elements are left once the head is gone, so the tail is at 7. Then seven are left and
    // index 3 holds p(3).
    l.RemoveAt(l.FindIndex(7)); // the tail
    l.RemoveAt(l.FindIndex(3)); // inside
    EXPECT_EQ(items(l), (std::vector<void*>{p(1), p(2), p(5), p(6), p(1), p(2)}));
    EXPECT_EQ(l.RemoveHead(), p(1));
    EXPECT_EQ(l.RemoveTail(), p(2));
    EXPECT_EQ(items(l), (std::vector<void*>{p(2), p(5), p(6), p(1)}));
    EXPECT_EQ(l.FindIndex(4), nullptr);
    EXPECT_EQ(l.FindIndex(-1), nullptr);
    while (l.m_nCount)
        l.RemoveHead();
    EXPECT_EQ(l.m_pNodeHead, nullptr);
    EXPECT_EQ(l.m_pNodeTail, nullptr);
    EXPECT_EQ(l.FindIndex(0), nullptr);
}

TEST(YPtrList, AddingAListToItselfCopiesItsElementsOnce) {
    YPtrList l(3);
    l.AddTail(p(1));
    l.AddTail(p(2));
    l.AddHead(&l);
    EXPECT_EQ(items(l), (std::vector<void*>{p(1), p(2), p(1), p(2)}));
    l.AddTail(&l);
    EXPECT_EQ(items(l), (std::vector<void*>{p(1), p(2), p(1), p(2), p(1), p(2), p(1), p(2)}));
}

TEST(YPtrList, NodesComeFromBlocksAndAreRecycled) {
    YPtrList l(10);
    for (int i = 0; i < 10; ++i)
        l.AddTail(p(i));
    EXPECT_EQ(blocks(l), 1);
    l.AddTail(p(10));
    EXPECT_EQ(blocks(l), 2) << "the eleventh element takes a second block";
    for (int round = 0; round < 5; ++round) {
        while (l.m_nCount)
            l.RemoveTail();
        // Twenty nodes fill two blocks of ten exactly. The five rounds ask for 100 nodes in all,
        // so the count stays at 2 only if storage is reused.
        for (int i = 0; i < 20; ++i)
            l.AddHead(p(i));
    }
    EXPECT_EQ(blocks(l), 2) << "removed nodes are reused";
    l.RemoveAll();
    EXPECT_EQ(l.m_pBlocks, nullptr);
    EXPECT_EQ(l.m_nCount, 0);
    l.AddTail(p(1)); // usable after RemoveAll
    EXPECT_EQ(items(l), std::vector<void*>{p(1)});

    YPtrList zero(0); // a block size below 1 still makes nodes
    zero.AddTail(p(1));
    zero.AddTail(p(2));
    EXPECT_EQ(items(zero), (std::vector<void*>{p(1), p(2)}));
}

TEST(YPlex, CreateLinksInFrontAndElementsFollowTheLink) {
    YPlex* chain = nullptr;
    YPlex* first = YPlex::Create(chain, 4, 8);
    YPlex* second = YPlex::Create(chain, 2, 100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(chain, second);
    EXPECT_EQ(second->pNext, first);
    EXPECT_EQ(first->pNext, nullptr);
    // The elements start directly behind the YPlex header, and 2 elements of 100 bytes give the
    // 200 bytes written here.
    auto* bytes = reinterpret_cast<unsigned char*>(second + 1);
    for (int i = 0; i < 200; ++i)
        bytes[i] = (unsigned char)i; // the whole element area is ours (ASan)
    chain->FreeDataChain();
}
