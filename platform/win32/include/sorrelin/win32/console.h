/* Consoles. The process's standard handles are its console; AllocConsole
 * succeeds once (until FreeConsole) and gives a screen buffer of 80 x 300
 * cells with a window of 80 x 25, which the size calls change under the
 * platform's rules (the window always lies inside the buffer). Text written
 * with WriteConsoleA goes to standard output or error. */
#ifndef SORRELIN_WIN32_CONSOLE_H
#define SORRELIN_WIN32_CONSOLE_H

#include "api.h"
#include "types.h"

typedef short SHORT;

typedef struct _COORD {
    SHORT X;
    SHORT Y;
} COORD, *PCOORD;

typedef struct _SMALL_RECT {
    SHORT Left;
    SHORT Top;
    SHORT Right;
    SHORT Bottom;
} SMALL_RECT, *PSMALL_RECT;

typedef struct _CONSOLE_SCREEN_BUFFER_INFO {
    COORD dwSize;
    COORD dwCursorPosition;
    WORD wAttributes;
    SMALL_RECT srWindow;
    COORD dwMaximumWindowSize;
} CONSOLE_SCREEN_BUFFER_INFO, *PCONSOLE_SCREEN_BUFFER_INFO;

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)

SORRELIN_WIN32_BEGIN

/* Gives the process a console (the screen-buffer model above). FALSE with
   ERROR_ACCESS_DENIED when it already has one from an earlier call. */
SORRELIN_WIN32_API BOOL AllocConsole(void);

/* Detaches the console of AllocConsole. FALSE with ERROR_INVALID_PARAMETER
   when there is none. */
SORRELIN_WIN32_API BOOL FreeConsole(void);

/* The handle of standard input, output or error (which in: STD_*_HANDLE);
   INVALID_HANDLE_VALUE with ERROR_INVALID_HANDLE for another value. */
SORRELIN_WIN32_API HANDLE GetStdHandle(DWORD which);

/* Writes count bytes of buffer (in) to the standard stream of handle (in:
   output or error). written out (may be null): bytes written; reserved in:
   null. FALSE with ERROR_INVALID_HANDLE for another handle. */
SORRELIN_WIN32_API BOOL WriteConsoleA(HANDLE handle, const void* buffer, DWORD count, LPDWORD written,
                                      LPVOID reserved);

/* Reads the allocated console's buffer size, cursor, window and largest
   window. handle in; info out. FALSE with ERROR_INVALID_HANDLE without an
   allocated console or for a handle that is not its output. */
SORRELIN_WIN32_API BOOL GetConsoleScreenBufferInfo(HANDLE handle, PCONSOLE_SCREEN_BUFFER_INFO info);

/* Sets the buffer size (size in, cells). FALSE with ERROR_INVALID_PARAMETER
   when it is smaller than the window in either direction. */
SORRELIN_WIN32_API BOOL SetConsoleScreenBufferSize(HANDLE handle, COORD size);

/* Moves or sizes the window: absolute in (TRUE: window is the new rectangle,
   FALSE: offsets to add); window in. FALSE with ERROR_INVALID_PARAMETER when
   the rectangle is empty or leaves the buffer. */
SORRELIN_WIN32_API BOOL SetConsoleWindowInfo(HANDLE handle, BOOL absolute, const SMALL_RECT* window);

/* Sets the allocated console's title (title in; kept up to 1023 bytes).
   FALSE with ERROR_INVALID_HANDLE without a console. */
SORRELIN_WIN32_API BOOL SetConsoleTitleA(LPCSTR title);

SORRELIN_WIN32_END

#endif
