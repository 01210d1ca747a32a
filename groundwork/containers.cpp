// Pointer array, pointer list and the block chain under the list.
#include "groundwork_containers.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

// The header and nMax elements share one raw allocation, pushed on the front of the chain at head.
// On failure the result is null and head is untouched. The payload is left uninitialised, so
// NewNode threads it itself.
YPlex* YPlex::Create(YPlex*& head, unsigned nMax, unsigned cbElement) {
    // Both factors are widened first, so the product does not wrap at 32 bits where size_t is
    // larger.
    const size_t bytes = sizeof(YPlex) + size_t(nMax) * size_t(cbElement);
    auto* block = static_cast<YPlex*>(::operator new(bytes, std::nothrow));
    if (!block) return nullptr;
    block->pNext = head;
    head = block;
    return block;
}

// Frees this block and every block after it, so the caller's head pointer dangles afterwards;
// RemoveAll nulls it right after the call.
void YPlex::FreeDataChain() {
    YPlex* block = this;
    while (block) {
        // The link lives inside the block, so it must be read before the block is deleted.
        YPlex* next = block->pNext;
        ::operator delete(block);
        block = next;
    }
}

// ---- YPtrArray ----------------------------------------------------------

namespace {

// Refuses a negative count or one whose byte size would overflow size_t. The slots come back
// uninitialised, and each caller fills or clears them.
void** new_slots(long long count) {
    if (count < 0 || size_t(count) > SIZE_MAX / sizeof(void*)) throw std::bad_array_new_length();
    return new void*[size_t(count)];
}

} // namespace

YPtrArray::YPtrArray() : m_pData(nullptr), m_nSize(0), m_nMaxSize(0), m_nGrowBy(0) {}

YPtrArray::~YPtrArray() {
    delete[] m_pData;
}

// A growBy of -1 keeps the stored step. Where storage must be allocated, that happens before any
// member changes, so a throw leaves the array as it was. Slots added by growth are null.
void YPtrArray::SetSize(int newSize, int growBy) {
    if (newSize < 0) throw std::bad_array_new_length();
    if (newSize == 0) {
        if (growBy != -1) m_nGrowBy = growBy;
        delete[] m_pData;
        m_pData = nullptr;
        m_nSize = m_nMaxSize = 0;
    } else if (!m_pData) {
        void** slots = new_slots(newSize);
        if (growBy != -1) m_nGrowBy = growBy;
        std::memset(slots, 0, size_t(newSize) * sizeof(void*));
        m_pData = slots;
        m_nSize = m_nMaxSize = newSize;
    } else if (newSize <= m_nMaxSize) {
        if (growBy != -1) m_nGrowBy = growBy;
        // Slots past the old size can still hold pointers left by an earlier shrink or RemoveAt,
        // so they are cleared before they count as elements.
        if (newSize > m_nSize) std::memset(m_pData + m_nSize, 0, size_t(newSize - m_nSize) * sizeof(void*));
        m_nSize = newSize;
    } else {
        int step = growBy != -1 ? growBy : m_nGrowBy;
        // With no step set, growth is an eighth of the size, held between 4 and 1024: size 20
        // gives 2 and becomes 4, size 100 gives 12, size 10000 gives 1250 and becomes 1024.
        if (step == 0) {
            step = m_nSize / 8;
            step = step < 4 ? 4 : (step > 1024 ? 1024 : step);
        }
        // The sum is taken in long long so it cannot overflow near INT_MAX. Capping it there still
        // leaves room, because newSize is itself an int.
        long long newMax = (long long)m_nMaxSize + step;
        if (newMax < newSize) newMax = newSize;
        if (newMax > INT_MAX) newMax = INT_MAX;
        void** slots = new_slots(newMax);
        if (growBy != -1) m_nGrowBy = growBy;
        std::memcpy(slots, m_pData, size_t(m_nSize) * sizeof(void*));
        std::memset(slots + m_nSize, 0, size_t(newSize - m_nSize) * sizeof(void*));
        delete[] m_pData;
        m_pData = slots;
        m_nSize = newSize;
        m_nMaxSize = int(newMax);
    }
}

// Shrinks the storage to the element count. An empty array ends with a null pointer, which sends
// the next growth down the first-allocation branch of SetSize.
void YPtrArray::FreeExtra() {
    if (m_nSize == m_nMaxSize) return;
    void** slots = nullptr;
    if (m_nSize > 0) {
        slots = new_slots(m_nSize);
        std::memcpy(slots, m_pData, size_t(m_nSize) * sizeof(void*));
    }
    delete[] m_pData;
    m_pData = slots;
    m_nMaxSize = m_nSize;
}

namespace {

// index + count as a size, refused when it passes int.
int grown_size(long long index, long long count) {
    if (index + count > INT_MAX) throw std::bad_array_new_length();
    return int(index + count);
}

} // namespace

void YPtrArray::SetAtGrow(int index, void* element) {
    // Writing past the end fills the gap with nulls: index 5 in an array of 2 gives size 6 with
    // slots 2 to 4 null.
    if (index >= m_nSize) SetSize(grown_size(index, 1), -1);
    m_pData[index] = element;
}

// Inserts count copies of one pointer. Putting X twice at index 1 of A, B, C moves B and C to
// slots 3 and 4 and gives A, X, X, B, C. An index past the end leaves nulls in between.
void YPtrArray::InsertAt(int index, void* element, int count) {
    if (count < 0) return;
    if (index < m_nSize) {
        const int oldSize = m_nSize;
        SetSize(grown_size(oldSize, count), -1);
        // Source and destination may overlap, hence memmove. The length uses oldSize because
        // SetSize has already raised m_nSize.
        std::memmove(m_pData + index + count, m_pData + index, size_t(oldSize - index) * sizeof(void*));
        std::memset(m_pData + index, 0, size_t(count) * sizeof(void*));
    } else {
        SetSize(grown_size(index, count), -1);
    }
    for (int i = 0; i < count; ++i)
        m_pData[index + i] = element;
}

// Opens the gap by inserting n copies of the first element, then overwrites them with the real
// sequence. A null or empty source changes nothing.
void YPtrArray::InsertAt(int index, YPtrArray* other) {
    if (!other || other->m_nSize <= 0) return;
    const int n = other->m_nSize;
    if (other == this) {
        // Inserting moves our own elements: copy them first.
        void** copy = new_slots(n);
        std::memcpy(copy, m_pData, size_t(n) * sizeof(void*));
        try {
            InsertAt(index, copy[0], n);
        } catch (...) {
            delete[] copy;
            throw;
        }
        std::memcpy(m_pData + index, copy, size_t(n) * sizeof(void*));
        delete[] copy;
        return;
    }
    InsertAt(index, other->m_pData[0], n);
    std::memcpy(m_pData + index, other->m_pData, size_t(n) * sizeof(void*));
}

// Closes the gap but keeps the capacity. The caller must pass a range inside the array: with size
// 5, index 1 and count 2, the last two elements move to slots 1 and 2.
void YPtrArray::RemoveAt(int index, int count) {
    const int after = m_nSize - (index + count);
    if (after > 0) std::memmove(m_pData + index, m_pData + index + count, size_t(after) * sizeof(void*));
    m_nSize -= count;
}

// ---- YPtrList -----------------------------------------------------------

YPtrList::YPtrList(int blockSize)
    : m_pNodeHead(nullptr), m_pNodeTail(nullptr), m_nCount(0), m_pNodeFree(nullptr), m_pBlocks(nullptr),
      m_nBlockSize(blockSize) {}

YPtrList::~YPtrList() {
    RemoveAll();
}

// Nodes live inside the blocks, so freeing the chain frees them all at once. Every position handed
// out earlier becomes invalid; the elements pointed to are not touched.
void YPtrList::RemoveAll() {
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    m_nCount = 0;
    if (m_pBlocks) m_pBlocks->FreeDataChain();
    m_pBlocks = nullptr;
}

// Takes a node from the free list, adding a block when that is empty. It sets the node's own links
// and the count, but the caller must still link the neighbours and the list ends. A throw leaves
// the list unchanged.
YPtrList::YNode* YPtrList::NewNode(YNode* prev, YNode* next) {
    if (!m_pNodeFree) {
        const unsigned perBlock = m_nBlockSize < 1 ? 1u : unsigned(m_nBlockSize);
        YPlex* block = YPlex::Create(m_pBlocks, perBlock, sizeof(YNode));
        if (!block) throw std::bad_alloc();
        auto* nodes = reinterpret_cast<YNode*>(block + 1);
        // Pushing from the last node down makes the free list hand them out in address order,
        // nodes[0] first.
        for (unsigned i = perBlock; i-- > 0;) {
            nodes[i].pNext = m_pNodeFree;
            m_pNodeFree = &nodes[i];
        }
    }
    YNode* node = m_pNodeFree;
    m_pNodeFree = node->pNext;
    node->pPrev = prev;
    node->pNext = next;
    node->data = nullptr;
    ++m_nCount;
    return node;
}

// The node goes back for reuse, its block staying allocated until RemoveAll. pNext is overwritten
// here, so callers must read the links first.
void YPtrList::FreeNode(YNode* node) {
    node->pNext = m_pNodeFree;
    m_pNodeFree = node;
    --m_nCount;
}

void* YPtrList::AddHead(void* element) {
    YNode* node = NewNode(nullptr, m_pNodeHead);
    node->data = element;
    if (m_pNodeHead)
        m_pNodeHead->pPrev = node;
    else
        m_pNodeTail = node;
    m_pNodeHead = node;
    return node;
}

void* YPtrList::AddTail(void* element) {
    YNode* node = NewNode(m_pNodeTail, nullptr);
    node->data = element;
    if (m_pNodeTail)
        m_pNodeTail->pNext = node;
    else
        m_pNodeHead = node;
    m_pNodeTail = node;
    return node;
}

// Both walks take the other list's count first, so that a list added to
// itself stops at its old end; a failed allocation takes back what was added.
void YPtrList::AddHead(YPtrList* other) {
    if (!other) return;
    const int n = other->m_nCount;
    // Walking from the tail while adding at the head keeps the order: adding A, B to a list
    // holding C puts B in front, then A.
    YNode* pos = other->m_pNodeTail;
    int added = 0;
    try {
        for (; added < n; ++added, pos = pos->pPrev)
            AddHead(pos->data);
    } catch (...) {
        while (added-- > 0)
            RemoveHead();
        throw;
    }
}

void YPtrList::AddTail(YPtrList* other) {
    if (!other) return;
    const int n = other->m_nCount;
    YNode* pos = other->m_pNodeHead;
    int added = 0;
    try {
        for (; added < n; ++added, pos = pos->pNext)
            AddTail(pos->data);
    } catch (...) {
        while (added-- > 0)
            RemoveTail();
        throw;
    }
}

// The list must not be empty, since the head is read without a check.
void* YPtrList::RemoveHead() {
    YNode* node = m_pNodeHead;
    void* element = node->data;
    m_pNodeHead = node->pNext;
    if (m_pNodeHead)
        m_pNodeHead->pPrev = nullptr;
    else
        m_pNodeTail = nullptr;
    FreeNode(node);
    return element;
}

void* YPtrList::RemoveTail() {
    YNode* node = m_pNodeTail;
    void* element = node->data;
    m_pNodeTail = node->pPrev;
    if (m_pNodeTail)
        m_pNodeTail->pNext = nullptr;
    else
        m_pNodeHead = nullptr;
    FreeNode(node);
    return element;
}

void* YPtrList::InsertBefore(void* position, void* element) {
    if (!position) return AddHead(element);
    auto* old = static_cast<YNode*>(position);
    YNode* node = NewNode(old->pPrev, old);
    node->data = element;
    if (old->pPrev)
        old->pPrev->pNext = node;
    else
        m_pNodeHead = node;
    // Changed last, because the branch above still needs the old neighbour.
    old->pPrev = node;
    return node;
}

void* YPtrList::InsertAfter(void* position, void* element) {
    if (!position) return AddTail(element);
    auto* old = static_cast<YNode*>(position);
    YNode* node = NewNode(old, old->pNext);
    node->data = element;
    if (old->pNext)
        old->pNext->pPrev = node;
    else
        m_pNodeTail = node;
    old->pNext = node;
    return node;
}

// The position must be a live node of this list. Removing the sole node passes both end tests and
// leaves head and tail null.
void YPtrList::RemoveAt(void* position) {
    auto* node = static_cast<YNode*>(position);
    if (node == m_pNodeHead)
        m_pNodeHead = node->pNext;
    else
        node->pPrev->pNext = node->pNext;
    if (node == m_pNodeTail)
        m_pNodeTail = node->pPrev;
    else
        node->pNext->pPrev = node->pPrev;
    FreeNode(node);
}

void* YPtrList::FindIndex(int index) const {
    if (index < 0 || index >= m_nCount) return nullptr;
    YNode* node = m_pNodeHead;
    while (index-- > 0)
        node = node->pNext;
    return node;
}

// The search begins after startAfter, so passing the last hit back finds the next duplicate.
// Pointers are compared, not what they point to.
void* YPtrList::Find(void* element, void* startAfter) const {
    YNode* node = startAfter ? static_cast<YNode*>(startAfter)->pNext : m_pNodeHead;
    for (; node; node = node->pNext)
        if (node->data == element) return node;
    return nullptr;
}
