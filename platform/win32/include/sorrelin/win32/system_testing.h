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
SORRELIN_WIN32_API void sorrelin_testing_fail_virtual_alloc(int nth);

/* Makes QueryPerformanceCounter read value until the hook is cleared. */
SORRELIN_WIN32_API void sorrelin_testing_set_performance_counter(LONGLONG value);

/* Lets QueryPerformanceCounter read the clock again. */
SORRELIN_WIN32_API void sorrelin_testing_clear_performance_counter(void);

/* The console model: 1 when a console is allocated, with its buffer and
   window (out) and its title (out, titleSize bytes, zero-terminated). */
SORRELIN_WIN32_API int sorrelin_testing_console(CONSOLE_SCREEN_BUFFER_INFO* info, char* title, int titleSize);

SORRELIN_WIN32_END

#endif
