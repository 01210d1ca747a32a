/* libgroundwork: debug messages, entry and exit traces, assertion failures
   and HRESULT errors, delivered to the sinks one process-wide flag word
   selects (default 0: silent). One thread at a time. */
#ifndef GROUNDWORK_REPORT_H
#define GROUNDWORK_REPORT_H

#include "groundwork_api.h"
#include "sorrelin/win32/types.h"

/* Bits of the flag word: 0x01 the log file, 0x02 a "DEBUG info" message
   box, 0x04 the debugger (OutputDebugStringA), 0x08 the process's console,
   0x10 assertions and fatal errors answer 0 without asking. */

GROUNDWORK_BEGIN_DECLS

/* Names the log file (default "debug.dat" in the working directory). name
   in: null, the current name, or a name of 1024 bytes or more: nothing;
   otherwise the name is kept and an open log file closed, so the next file
   message starts the new file afresh. */
GROUNDWORK_API void HRSetLogFilename(const char* name);

/* The current log file name. */
GROUNDWORK_API const char* HRGetLogFilename(void);

/* Sets the flag word (flags in); returns flags. */
GROUNDWORK_API int HRSetLogErrFlags(int flags);

/* The flag word. */
GROUNDWORK_API int HRGetLogErrFlags(void);

/* Formats a message (printf format in, then its arguments; cut at 1023
   characters) and delivers it to every sink of the flag word: console,
   message box, debugger, log file (opened with mode "w" on its first
   message, flushed after each). Returns the characters written to the
   log file; 0 when the file sink is off, the file cannot be opened or the
   flag word is 0. */
GROUNDWORK_API int HRlogerror(const char* format, ...) GROUNDWORK_PRINTF(1, 2);

/* Logs "label file(line): Entering...", or without the label when it is
   null or empty. label, file in; line in. Returns as HRlogerror. */
GROUNDWORK_API int HRprologue(const char* label, const char* file, int line);

/* Logs "label file(line): Exiting... hr=0x........", or without the label
   when it is null or empty. label, file, line, hr in. Returns as
   HRlogerror. */
GROUNDWORK_API int HRepilogue(const char* label, const char* file, int line, HRESULT hr);

/* Logs "Assertion Failed: File file, Line line.  text" without the bits 0x02
   and 0x10, then asks Abort/Retry/Ignore under "Assertion
   Failed!". text (may be null), file, line in. Returns 1 for Retry (and
   unasked with flag word 0), 0 for Ignore (and unasked with bit 0x10);
   Abort ends the process with abort(). */
GROUNDWORK_API int HRassert(const char* text, const char* file, int line);

/* Logs "Error 0x........ ([facility] name): File file, Line line.  text"
   with the flag word as it is. hr, text (may be null), file, line in.
   Returns as HRlogerror. */
GROUNDWORK_API int HRerr(HRESULT hr, const char* text, const char* file, int line);

/* As HRerr with "Fatal Error", logged and asked as HRassert does under
   "Fatal Error". Returns the answer as HRassert. */
GROUNDWORK_API int HRfatalerr(HRESULT hr, const char* text, const char* file, int line);

/* Writes the facility name of hr and, right after its terminator, the
   symbolic name (or the interface range's group name, or "") into buffer
   (out, size bytes in all). Unknown facilities give two empty strings.
   Each string is cut to the room left; nothing is written past size bytes
   (size 0: nothing at all). hr, size in. */
GROUNDWORK_API void HRtoString(HRESULT hr, int size, char* buffer);

/* Executes a breakpoint trap: an attached debugger stops, otherwise the
   process ends with SIGTRAP. */
GROUNDWORK_API void HRDebugBreak(void);

/* Diagnoses from HKEY_CLASSES_ROOT\CLSID why creating an object of clsid
   with clsContext (CLSCTX bits 1 in-process server, 2 in-process handler,
   4 local server) failed, and reports the diagnosis as HRfatalerr does.
   clsid, clsContext, hr, file, line in. Returns the answer as HRfatalerr. */
GROUNDWORK_API int RCfatalerr(CLSID clsid, DWORD clsContext, HRESULT hr, const char* file, int line);

GROUNDWORK_END_DECLS

#endif
