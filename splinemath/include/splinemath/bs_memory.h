/* Caller-owned and scratch memory, with guarded blocks at debug level 20. */
#ifndef SPLINEMATH_BS_MEMORY_H
#define SPLINEMATH_BS_MEMORY_H

#include "bs_base.h"

SPLINEMATH_BEGIN_DECLS

/* The live guarded blocks at debug level 20, in order of allocation. */
typedef struct BSallocated_list {
    int32_t capacity;
    int32_t count;
    void** pointers;
} BSallocated_list;

/* Debug level: 20 switches on guarded allocation. */
SPLINEMATH_API extern int32_t BSdbglev;
SPLINEMATH_API extern BSallocated_list BSlist_al;
/* Set to 1 when 0 bytes or less were asked for. */
SPLINEMATH_API extern int16_t BSalloczero;
/* Set to 1 when a null pointer was released. */
SPLINEMATH_API extern int16_t BSfreezero;
/* The locked poisoned block of BSlockmem and its size in bytes. */
SPLINEMATH_API extern void* BSlmemptr;
SPLINEMATH_API extern int32_t BSlmemnumb;

/* Caller-owned memory of size bytes (by value); null on exhaustion or for a
   size below 1 (which also sets BSalloczero). Release with BSdbgfree. */
SPLINEMATH_API void* BSdbgalloc(int32_t size);

/* Release a block of BSdbgalloc or BSdbgralloc; null sets BSfreezero. At
   level 20 a damaged guard, a scratch block or an unlisted pointer prints a
   report and ends the process with exit code 11. */
SPLINEMATH_API void BSdbgfree(void* pointer);

/* Resize a caller-owned block (pointer may be null) to size bytes (by value).
   Size below 0: warning and null. Size 0 releases the block and gives null.
   On failure null, the old block stays valid. */
SPLINEMATH_API void* BSdbgralloc(void* pointer, int32_t size);

/* Scratch memory, released by the same routine with BSdbgsfree. */
SPLINEMATH_API void* BSdbgsalloc(int32_t size);
SPLINEMATH_API void BSdbgsfree(void* pointer);

/* Print the state of one guarded block. */
SPLINEMATH_API void BSchkmem1(void* pointer);
/* Check the guards of every listed block, stopping at the first damaged one. */
SPLINEMATH_API void BSchkmemo(void);
/* Allocate and poison a block of size bytes (a multiple of 4) that lives
   until the process ends. */
SPLINEMATH_API void BSlockmem(int32_t size);
/* Check that the locked block still holds the poison pattern. */
SPLINEMATH_API void BSchklmem(void);
/* Poison a heap block of size bytes and free it. */
SPLINEMATH_API void BSpoisonmem(int32_t size);
/* Poison the first size bytes (at most 100000) of a local buffer. */
SPLINEMATH_API void BSpoisonstk(int32_t size);
/* Report the warning flags: 1 (zero-size request) + 10 (null released) + 100
   (blocks still listed). Resets nothing. */
SPLINEMATH_API int32_t BSmemclean(void);

SPLINEMATH_END_DECLS

#endif
