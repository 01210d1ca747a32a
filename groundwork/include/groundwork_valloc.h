/* libgroundwork: a region allocator. Memory comes from large reservations of
   address space whose pages are committed as allocations reach them; it is
   never freed piece by piece, only all at once when the store is destroyed.
   One thread at a time per store. */
#ifndef GROUNDWORK_VALLOC_H
#define GROUNDWORK_VALLOC_H

#include "groundwork_api.h"

#ifdef __cplusplus

/* Zero-initialise the object (it has no constructor), call Initialize once,
   then Alloc as often as needed. */
class GROUNDWORK_API YVAllocStore {
  public:
    struct Region {
        void* base;         /* the reservation, or null */
        void* nextFree;     /* first byte not handed out */
        unsigned remaining; /* bytes not handed out */
        Region* next;       /* next region of the list it is on */
    };

    Region* m_pCurrent;      /* the region new reservations serve */
    Region* m_pPartial;      /* retired regions with room left */
    Region* m_pFull;         /* retired regions without room */
    unsigned m_nReserveSize; /* bytes of the next reservation */

    /* Makes the first region: initialReserve (in) rounded up to 64 KB in
       32-bit arithmetic, so that 0 (and anything within 64 KB of 4 GB or
       beyond) reserves nothing and the first Alloc reserves what it needs. */
    void Initialize(unsigned long initialReserve);

    /* size x count (in) bytes of committed, zero-filled, read-write memory,
       packed right after the previous allocation of its region (no
       alignment). Null when the product passes 32 bits or is 0, when the
       store was never initialised, or when reserving or committing fails;
       the store stays usable. */
    void* Alloc(unsigned size, unsigned count);

    /* Releases every region, and so every allocation. A zeroed store that
       was never initialised: nothing. */
    ~YVAllocStore();
};

#endif /* __cplusplus */

#endif
