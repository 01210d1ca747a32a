/* Semaphores and events, unnamed or named for other processes (names as
 * file_mapping.h says), and waits on them and on processes. Closed with
 * CloseHandle. */
#ifndef SORRELIN_WIN32_SYNC_OBJECTS_H
#define SORRELIN_WIN32_SYNC_OBJECTS_H

#include "api.h"
#include "types.h"

#define SYNCHRONIZE 0x00100000
#define SEMAPHORE_MODIFY_STATE 0x0002
#define SEMAPHORE_ALL_ACCESS 0x001F0003
#define EVENT_MODIFY_STATE 0x0002
#define EVENT_ALL_ACCESS 0x001F0003

#define INFINITE 0xFFFFFFFFu
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64

SORRELIN_WIN32_BEGIN

/* Creates a semaphore of count initial (in) and maximum (in: 0 <= initial
   <= maximum, 0 < maximum), or opens the named one when name (in, may be
   null) exists: then its count stays and the last error is
   ERROR_ALREADY_EXISTS, else 0. security (in): unused. Null with
   ERROR_INVALID_PARAMETER, ERROR_INVALID_HANDLE (a name of another kind of
   object), ERROR_ACCESS_DENIED or ERROR_FILENAME_EXCED_RANGE. */
SORRELIN_WIN32_API HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum,
                                           LPCSTR name);

/* Opens the named semaphore name (in). access, inherit (in): unused. Null
   with ERROR_FILE_NOT_FOUND, ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API HANDLE OpenSemaphoreA(DWORD access, BOOL inherit, LPCSTR name);

/* Adds count (in, > 0) to semaphore (in); *previous (out, may be null) gets
   the count before. FALSE with ERROR_TOO_MANY_POSTS (the maximum would be
   passed; the count stays), ERROR_INVALID_PARAMETER or ERROR_INVALID_HANDLE. */
SORRELIN_WIN32_API BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LPLONG previous);

/* Creates an event, manual-reset (manualReset (in) TRUE: it stays signalled
   until ResetEvent) or auto-reset (a wait that it ends resets it), signalled
   when initialState (in) is TRUE; or opens the named one when name (in, may
   be null) exists, as CreateSemaphoreA does. */
SORRELIN_WIN32_API HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manualReset, BOOL initialState,
                                       LPCSTR name);

/* Opens the named event name (in), as OpenSemaphoreA does. */
SORRELIN_WIN32_API HANDLE OpenEventA(DWORD access, BOOL inherit, LPCSTR name);

/* Signals event (in). FALSE with ERROR_INVALID_HANDLE. */
SORRELIN_WIN32_API BOOL SetEvent(HANDLE event);

/* Makes event (in) not signalled. FALSE with ERROR_INVALID_HANDLE. */
SORRELIN_WIN32_API BOOL ResetEvent(HANDLE event);

/* Waits up to milliseconds (in; INFINITE: no limit) until object (in: a
   semaphore, event or process) is signalled, and takes it (a semaphore's
   count goes down by one, an auto-reset event is reset). Result:
   WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_FAILED with ERROR_INVALID_HANDLE. */
SORRELIN_WIN32_API DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);

/* Waits up to milliseconds (in) until any of the count (in, 1 to 64)
   objects (in) is signalled, and takes the first signalled in order.
   waitAll (in) must be FALSE. Objects after the first are seen within 10 ms
   of being signalled. Result: WAIT_OBJECT_0 + its index, WAIT_TIMEOUT, or
   WAIT_FAILED with ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER or
   ERROR_NOT_SUPPORTED (waitAll). */
SORRELIN_WIN32_API DWORD WaitForMultipleObjects(DWORD count, const HANDLE* objects, BOOL waitAll,
                                                DWORD milliseconds);

SORRELIN_WIN32_END

#endif
