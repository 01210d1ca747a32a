/* File mappings: read-only views of files, and shared memory (mappings
 * backed by the paging file), unnamed or named for other processes. Named
 * objects (mappings, semaphores, events) share one namespace per user; a
 * name lives while a process holds a handle or view of it, and one left by
 * processes that died is made anew. Names: at most 200 bytes. */
#ifndef SORRELIN_WIN32_FILE_MAPPING_H
#define SORRELIN_WIN32_FILE_MAPPING_H

#include "api.h"
#include "memory.h"
#include "types.h"

#define FILE_MAP_COPY 0x0001
#define FILE_MAP_WRITE 0x0002
#define FILE_MAP_READ 0x0004
#define FILE_MAP_ALL_ACCESS 0x000F001F

SORRELIN_WIN32_BEGIN

/* Creates a mapping of file (in): a handle of CreateFileA opened for
   reading, with protect PAGE_READONLY and no name; or INVALID_HANDLE_VALUE
   for shared memory (protect PAGE_READONLY or PAGE_READWRITE). maximumHigh,
   maximumLow (in): the size (0 for a file: its size; shared memory: not 0).
   name (in, may be null): shared memory that other processes open by name;
   when it exists, the result is a handle to it (its size as made) and the
   last error ERROR_ALREADY_EXISTS, else the last error is 0. security (in):
   unused. Null on failure, with ERROR_INVALID_HANDLE (not a file handle, or
   a name of another kind of object), ERROR_INVALID_PARAMETER, ERROR_FILE_INVALID
   (an empty file), ERROR_NOT_ENOUGH_MEMORY (a size past the file's end),
   ERROR_ACCESS_DENIED, ERROR_NOT_SUPPORTED (a named file mapping) or
   ERROR_FILENAME_EXCED_RANGE. */
SORRELIN_WIN32_API HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect,
                                             DWORD maximumHigh, DWORD maximumLow, LPCSTR name);

/* Opens the named shared memory name (in) for access (in: FILE_MAP_READ,
   FILE_MAP_WRITE or FILE_MAP_ALL_ACCESS). inherit (in): unused. Null with
   ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED or
   ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API HANDLE OpenFileMappingA(DWORD access, BOOL inherit, LPCSTR name);

/* Maps bytes (in; 0: to the end) of mapping (in) from the offset
   offsetHigh:offsetLow (in; a multiple of 65536) with access (in:
   FILE_MAP_READ, FILE_MAP_WRITE or FILE_MAP_ALL_ACCESS), at address (in) or,
   when it is null, where the system chooses. Result: the view's base, or
   null with ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED (more access than the
   mapping or its handle allows, or a range past its end),
   ERROR_MAPPED_ALIGNMENT, ERROR_INVALID_PARAMETER, ERROR_INVALID_ADDRESS
   (address not free) or ERROR_NOT_ENOUGH_MEMORY. A view keeps its mapping
   alive after the handle is closed. */
SORRELIN_WIN32_API LPVOID MapViewOfFileEx(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                                          SIZE_T bytes, LPVOID address);

/* MapViewOfFileEx where the system chooses. */
SORRELIN_WIN32_API LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                                        SIZE_T bytes);

/* Unmaps the view at base (in: a result of MapViewOfFile). FALSE with
   ERROR_INVALID_ADDRESS for any other address. */
SORRELIN_WIN32_API BOOL UnmapViewOfFile(LPCVOID base);

SORRELIN_WIN32_END

#endif
