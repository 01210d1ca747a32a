// The containers when memory runs out: the runtime's operator new is
// replaced in this test program so that a chosen allocation fails.
#include "groundwork_containers.h"

#include "failing_new.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

using sorrelin_test::fail_new_countdown;

namespace {

void* p(int i) {
    return reinterpret_cast<void*>(static_cast<intptr_t>(0x1000 + i));
}

std::vector<void*> items(const YPtrList& l) {
    std::vector<void*> out;
    for (auto* n = l.m_pNodeHead; n; n = n->pNext)
        out.push_back(n->data);
    return out;
}

} // namespace

TEST(Exhaustion, YPlexCreateGivesNullAndKeepsTheChain) {
    YPlex* chain = nullptr;
    ASSERT_NE(YPlex::Create(chain, 2, 8), nullptr);
    YPlex* first = chain;
    fail_new_countdown = 1;
    EXPECT_EQ(YPlex::Create(chain, 2, 8), nullptr);
    EXPECT_EQ(chain, first);
    chain->FreeDataChain();
}

TEST(Exhaustion, ListAddsThrowAndLeaveTheListAsItWas) {
    YPtrList l(4), other(4);
    for (int i = 0; i < 4; ++i)
        l.AddTail(p(i)); // one full block, no free node
    for (int i = 0; i < 10; ++i)
        other.AddTail(p(10 + i));
    const auto before = items(l);

    fail_new_countdown = 1;
    EXPECT_THROW(l.AddTail(p(9)), std::bad_alloc);
    fail_new_countdown = 1;
    EXPECT_THROW(l.InsertBefore(l.m_pNodeHead, p(9)), std::bad_alloc);
    EXPECT_EQ(items(l), before);
    EXPECT_EQ(l.m_nCount, 4);

    // Ten elements need three blocks: the second fails halfway through.
    using AddList = void (YPtrList::*)(YPtrList*);
    for (AddList add : {AddList(&YPtrList::AddHead), AddList(&YPtrList::AddTail)}) {
        fail_new_countdown = 2;
        EXPECT_THROW((l.*add)(&other), std::bad_alloc);
        EXPECT_EQ(items(l), before);
        EXPECT_EQ(l.m_nCount, 4);
    }
    fail_new_countdown = 0;
    l.AddTail(&other); // and it still works
    EXPECT_EQ(l.m_nCount, 14);
}

TEST(Exhaustion, ArrayGrowthThrowsAndLeavesTheArrayAsItWas) {
    YPtrArray a;
    for (int i = 0; i < 4; ++i)
        a.SetAtGrow(i, p(i));
    void** data = a.m_pData;
    const int max = a.m_nMaxSize;
    fail_new_countdown = 1;
    EXPECT_THROW(a.SetAtGrow(max, p(9)), std::bad_alloc);
    fail_new_countdown = 1;
    EXPECT_THROW(a.InsertAt(0, p(9), max), std::bad_alloc);
    fail_new_countdown = 1;
    EXPECT_THROW(a.InsertAt(1, &a), std::bad_alloc); // the copy of its own elements
    EXPECT_EQ(a.m_pData, data);
    EXPECT_EQ(a.m_nSize, 4);
    EXPECT_EQ(a.m_nMaxSize, max);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(a.m_pData[i], p(i));
    fail_new_countdown = 0;
}
