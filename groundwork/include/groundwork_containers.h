/* libgroundwork: containers of untyped pointers. They never delete, free or
   release what the pointers point to. One thread at a time per container. */
#ifndef GROUNDWORK_CONTAINERS_H
#define GROUNDWORK_CONTAINERS_H

#include "groundwork_api.h"

#ifdef __cplusplus

/* A chain of raw blocks. Each block is this one-pointer header followed
   directly by its elements, so element memory starts at (this + 1). */
class GROUNDWORK_API YPlex {
  public:
    YPlex* pNext; /* next block of the chain, or null */

    /* Allocates a block of nMax elements of cbElement bytes (uninitialised)
       and links it in front of the chain. head in/out: the chain, set to
       the new block; nMax, cbElement in. Returns the block, or null when
       memory runs out (the chain is unchanged). */
    static YPlex* Create(YPlex*& head, unsigned nMax, unsigned cbElement);

    /* Deletes this block and every block after it. Null chain: nothing. */
    void FreeDataChain();
};

/* A growable array of pointers. Members that allocate throw std::bad_alloc
   (std::bad_array_new_length for a negative or unrepresentable size) and
   leave the array unchanged. */
class GROUNDWORK_API YPtrArray {
  public:
    void** m_pData; /* m_nMaxSize slots, or null */
    int m_nSize;    /* slots in use */
    int m_nMaxSize; /* slots allocated */
    int m_nGrowBy;  /* growth step; 0: size / 8, at least 4, at most 1024 */

    /* An empty array with automatic growth. */
    YPtrArray();
    /* Deletes the slot array (not the elements). */
    ~YPtrArray();
    YPtrArray(const YPtrArray&) = delete;
    YPtrArray& operator=(const YPtrArray&) = delete;

    /* Sets the number of slots in use. newSize in: 0 deletes the storage;
       below the allocation the storage stays, slots coming into use are
       null; above it the storage grows by the step (or to newSize). growBy
       in: the new growth step, -1 keeps the stored one. */
    void SetSize(int newSize, int growBy);

    /* Shrinks the storage to exactly m_nSize slots (none for size 0). */
    void FreeExtra();

    /* Stores element at index, growing the array to index + 1 when index
       is past the end. index in (>= 0); element in. */
    void SetAtGrow(int index, void* element);

    /* Inserts count copies of element at index (>= 0), moving the slots from
       index up; an index past the end grows the array to index + count, the
       gap null. index, element, count in. */
    void InsertAt(int index, void* element, int count);

    /* Inserts all of other's elements at index, in order (other may be this
       array: its elements as they were before the call). index in; other in. */
    void InsertAt(int index, YPtrArray* other);

    /* Removes count slots from index, moving the rest down; the storage is
       not shrunk. index, count in: 0 <= index, 0 <= count, index + count <=
       m_nSize are the caller's to keep. */
    void RemoveAt(int index, int count);
};

/* A doubly linked list of pointers whose nodes are carved from YPlex blocks
   of m_nBlockSize nodes and recycled through a free list until RemoveAll.
   A position is a node pointer passed as void*; null means none. Members
   that add throw std::bad_alloc when a block cannot be allocated and leave
   the list unchanged. */
class GROUNDWORK_API YPtrList {
  public:
    struct YNode {
        YNode* pNext;
        YNode* pPrev;
        void* data;
    };

    YNode* m_pNodeHead; /* null when empty */
    YNode* m_pNodeTail; /* null when empty */
    int m_nCount;       /* elements */
    YNode* m_pNodeFree; /* free nodes, linked by pNext */
    YPlex* m_pBlocks;   /* blocks the nodes are carved from */
    int m_nBlockSize;   /* nodes per block (below 1 counts as 1) */

    /* An empty list. blockSize in: nodes per block. */
    explicit YPtrList(int blockSize);
    /* RemoveAll. */
    ~YPtrList();
    YPtrList(const YPtrList&) = delete;
    YPtrList& operator=(const YPtrList&) = delete;

    /* Empties the list and frees every block. */
    void RemoveAll();

    /* Adds element in front; returns its position. */
    void* AddHead(void* element);
    /* Adds element at the end; returns its position. */
    void* AddTail(void* element);
    /* Adds other's elements in front, keeping their order (other may be this
       list: its elements as they were). */
    void AddHead(YPtrList* other);
    /* Adds other's elements at the end, in order (other may be this list). */
    void AddTail(YPtrList* other);

    /* Removes the head and returns its element; the list must not be empty. */
    void* RemoveHead();
    /* Removes the tail and returns its element; the list must not be empty. */
    void* RemoveTail();

    /* Adds element before position (null: AddHead); returns its position. */
    void* InsertBefore(void* position, void* element);
    /* Adds element after position (null: AddTail); returns its position. */
    void* InsertAfter(void* position, void* element);
    /* Removes the node at position (a position of this list). */
    void RemoveAt(void* position);

    /* The position of the element at index (0 = head); null when index < 0
       or index >= m_nCount. */
    void* FindIndex(int index) const;
    /* The position of the first node holding element, searching from the
       head or, when startAfter is not null, from the node after it; null
       when there is none. */
    void* Find(void* element, void* startAfter = nullptr) const;

  protected:
    /* A node from the free list (a new block when it is empty) between prev
       and next, data null, counted. Throws std::bad_alloc. */
    YNode* NewNode(YNode* prev, YNode* next);
    /* Returns node to the free list and uncounts it. */
    void FreeNode(YNode* node);
};

#endif /* __cplusplus */

#endif
