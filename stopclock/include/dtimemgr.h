/* libstopclock: a process-wide tree of named timers. Starting a timer
   inside another nests it, stopping returns to the enclosing one; the tree
   prints as an indented or a flat table to a console and/or a file. The
   registry values "TIMING_ON", "TIMING_FILE" and "TIMING_CONSOLE" under
   HKEY_CURRENT_USER\Software\Orvendel\Penmark\DEBUG (REG_DWORD, or REG_SZ
   holding a decimal number; missing: 0) switch timing and the outputs.
   Timing is off until TimeClear or TimeOpenOStream reads "TIMING_ON". One
   thread at a time. */
#ifndef STOPCLOCK_DTIMEMGR_H
#define STOPCLOCK_DTIMEMGR_H

#include "stopclock_api.h"

#ifdef __cplusplus
extern "C" {
#endif

/* TimeClear, then opens or closes the outputs by the switches:
   "TIMING_FILE" non-zero opens path (in; null: no file) for writing when no
   file is open, zero closes an open file; "TIMING_CONSOLE" non-zero
   allocates a console when none is held and keeps its standard output,
   zero releases a held console. */
STOPCLOCK_API void TimeOpenOStream(const char* path);

/* Releases the console, closes the file and lets TimeCommentBuildInfo
   write again. */
STOPCLOCK_API void TimeCloseOStream(void);

/* Writes text (in) unchanged to the open outputs. */
STOPCLOCK_API void TimeComment(const char* text);

/* Once until TimeCloseOStream: writes the date of the build file
   "x:\BSCFILES.TXT" (when it exists) as month/day/year (the year as years
   since 1900 before 2000, in full from 2000 on) and the test machine's
   processor line for 486 and Pentium processors. */
STOPCLOCK_API void TimeCommentBuildInfo(void);

/* With timing on: finds the timer name (in; its first 25 characters) in
   the current level, or appends a new one there, makes it current and
   starts it. A timer that cannot be allocated is not started. */
STOPCLOCK_API void TimeStartTimer(const char* name);

/* With timing on: stops the current timer and returns to its parent when
   its name is name (in; first 25 characters); otherwise stops and marks
   the timers inside the named one until it is found. Writes a message when
   no timer runs, or when no running timer has that name. */
STOPCLOCK_API void TimeStopTimer(const char* name);

/* Deletes every timer (reporting a running one) and reads "TIMING_ON". */
STOPCLOCK_API void TimeClear(void);

/* With timing on and timers: writes the tree depth first, each row's label
   the indent text (in; 1 to 7 characters, else ".") once per level and the
   name, a label starting with "?" for a timer stopped implicitly. */
STOPCLOCK_API void TimePrintIndented(const char* indent);

/* With timing on and timers: writes one row per timer name, counts and
   totals of equal names summed, in the order first seen depth first. */
STOPCLOCK_API void TimePrint(void);

#ifdef __cplusplus
}
#endif

#endif
