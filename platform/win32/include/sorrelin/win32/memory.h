/* Virtual and global memory. Virtual memory: reservations of address space and commits of pages inside
 * them. A reservation is an inaccessible mapping; a commit makes the pages
 * its range touches readable and writable (zero-filled when first
 * committed); a release unmaps the whole reservation. */
#ifndef SORRELIN_WIN32_MEMORY_H
#define SORRELIN_WIN32_MEMORY_H

#include "api.h"
#include "types.h"

#define MEM_COMMIT 0x00001000
#define MEM_RESERVE 0x00002000
#define MEM_DECOMMIT 0x00004000
#define MEM_RELEASE 0x00008000

#define ERROR_INVALID_ADDRESS 487L

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

#define ERROR_NOT_LOCKED 158L

#define PAGE_NOACCESS 0x01
#define PAGE_READONLY 0x02
#define PAGE_READWRITE 0x04

typedef HANDLE HGLOBAL;

SORRELIN_WIN32_BEGIN

/* MEM_RESERVE (address null): reserves size bytes (rounded up to pages) and
   returns the base. MEM_COMMIT: commits the pages of [address, address +
   size) inside one reservation and returns address rounded down to its
   page; both flags (address null): reserves and commits. protect in:
   PAGE_NOACCESS, PAGE_READONLY or PAGE_READWRITE. Null on failure, with
   ERROR_INVALID_PARAMETER (size 0, bad flags, an address given to a
   reserve), ERROR_INVALID_ADDRESS (a commit outside every reservation) or
   ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_WIN32_API LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect);

/* MEM_RELEASE (size 0, address a reservation's base): unmaps the whole
   reservation. MEM_DECOMMIT: makes the pages of the range inaccessible and
   drops their contents. FALSE with ERROR_INVALID_PARAMETER otherwise. */
SORRELIN_WIN32_API BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type);

/* Global memory blocks. GMEM_MOVEABLE gives a handle that GlobalLock turns
   into the address (locks counted; the block never really moves),
   otherwise the handle is the address; GMEM_ZEROINIT zero-fills. Null with
   ERROR_NOT_ENOUGH_MEMORY or ERROR_INVALID_PARAMETER (other flags). */
SORRELIN_WIN32_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
/* The block's address (null with ERROR_INVALID_HANDLE). */
SORRELIN_WIN32_API LPVOID GlobalLock(HGLOBAL memory);
/* TRUE while the block stays locked; FALSE with ERROR_SUCCESS at the last
   unlock, ERROR_NOT_LOCKED when it was not locked. */
SORRELIN_WIN32_API BOOL GlobalUnlock(HGLOBAL memory);
/* Null when freed; the handle back with ERROR_INVALID_HANDLE otherwise. */
SORRELIN_WIN32_API HGLOBAL GlobalFree(HGLOBAL memory);

SORRELIN_WIN32_END

#endif
