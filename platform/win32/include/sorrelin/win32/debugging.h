/* Debugger output, breakpoints and the active window (there are no windows
 * here: the process has no active window). */
#ifndef SORRELIN_WIN32_DEBUGGING_H
#define SORRELIN_WIN32_DEBUGGING_H

#include "api.h"
#include "types.h"

SORRELIN_WIN32_BEGIN

/* Writes text (in, zero-terminated; null: nothing) to standard error, the
   debugger's output here. */
SORRELIN_WIN32_API void OutputDebugStringA(LPCSTR text);

/* Raises SIGTRAP: an attached debugger stops, otherwise the process ends. */
SORRELIN_WIN32_API void DebugBreak(void);

/* The active window of the calling thread: always null here. */
SORRELIN_WIN32_API HWND GetActiveWindow(void);

/* The last active pop-up of window (in): the window itself (null for null). */
SORRELIN_WIN32_API HWND GetLastActivePopup(HWND window);

SORRELIN_WIN32_END

#endif
