/* Testing hooks of the memory, counter and console calls. Not for
 * production code. */
#ifndef SORRELIN_WIN32_SYSTEM_TESTING_H
#define SORRELIN_WIN32_SYSTEM_TESTING_H

#include "api.h"
#include "console.h"
#include "types.h"

SORRELIN_WIN32_BEGIN

/* Makes the nth call of VirtualAlloc from now fail with
   ERROR_NOT_ENOUGH_MEMORY (1: the next call); 0 clears the hook. */
SORRELIN_WIN32_API void SorrelinFailVirtualAlloc(int nth);

/* Makes QueryPerformanceCounter read value until the hook is cleared. */
SORRELIN_WIN32_API void SorrelinSetPerformanceCounter(LONGLONG value);

/* Lets QueryPerformanceCounter read the clock again. */
SORRELIN_WIN32_API void SorrelinClearPerformanceCounter(void);

/* The console model: 1 when a console is allocated, with its buffer and
   window (out) and its title (out, titleSize bytes, zero-terminated). */
SORRELIN_WIN32_API int SorrelinGetConsole(CONSOLE_SCREEN_BUFFER_INFO* info, char* title, int titleSize);

SORRELIN_WIN32_END

#endif
