/* libgroundwork: the reference-count trace. Object code reports each AddRef
   and Release with trRefCount; the events go to a trace file and a string
   file named after the program in the working directory ("app.rct",
   "app.rcs"), and to a live monitor program when one is switched on. When
   the library unloads, trProcessTrace completes the trace, reports objects
   whose count never came back to zero through HRlogerror, and deletes the
   files. REG_DWORD switches under HKEY_CURRENT_USER\Software\Orvendel\DEBUG
   (a missing one is written with its default): TRACE_REFCOUNT (1),
   TRACE_FILTERLEVEL (1), TRACE_DUMPLEVEL (0), TRACE_STOPORDINAL (0),
   TRACE_AUTODUMP (1), TRACE_AUTOCLEANUP (1), TALLYSCOPE_DOACTIVATE (1),
   TALLYSCOPE_USEDEBUGVERSION (1), TALLYSCOPE_WAITTIMEOUT (5000: how many
   milliseconds the trace waits for the monitor to take a full batch before
   it drops the link; 0 means the default). One thread at a time.

   Object addresses (and the monitor's caller addresses) are stored as
   their low 32 bits: the layouts below are those every reader of the files
   and every monitor speaks. */
#ifndef GROUNDWORK_TRACE_H
#define GROUNDWORK_TRACE_H

#include "groundwork_api.h"
#include "sorrelin/win32/types.h"

#include <stdint.h>

/* Trace file (.rct), little-endian: this header, then record_count records. */
typedef struct TraceHeader {
    char magic[4];         /* "FERP" */
    uint32_t time_stamp;   /* link time stamp of a PE program file; 0 here */
    uint32_t record_count; /* records after the header */
    uint32_t last_ordinal; /* ordinal of the last event */
    uint32_t program_path; /* string-file offset of the program's path: 0 */
    uint32_t reserved;     /* 0 */
} TraceHeader;

typedef struct TraceRecord {
    uint32_t object;  /* low 32 bits of the object's address */
    uint32_t ordinal; /* event ordinal, 1 for the first event */
    uint32_t count;   /* reference count after the event */
    uint32_t site;    /* string-file offset of "class::member(line)"; bit 31 set for an AddRef */
} TraceRecord;

/* The string file (.rcs) holds zero-terminated strings: the program's path
   at offset 0, then one "class::member(line)" per call site. */

/* The monitor's shared block "SHARED_MEM<pid>": 30 records, then at 16200
   the slot written last (-1 before the first). */
typedef struct MonitorRecord {
    int32_t kind;    /* 1 AddRef, 2 Release */
    uint32_t object; /* low 32 bits of the object's address */
    uint32_t count;  /* reference count after the event */
    int32_t line;
    uint32_t caller;      /* low 32 bits of a return address above the caller; 0 when unknown */
    char class_name[260]; /* zero-terminated, cut at 259 characters */
    char member_name[260];
} MonitorRecord;

#define TRACE_MONITOR_RECORDS 30
#define TRACE_MONITOR_INDEX_OFFSET 16200
#define TRACE_MONITOR_BLOCK_SIZE 16204

GROUNDWORK_BEGIN_DECLS

/* Records one reference-count event; the first call of the process starts
   the trace (and the monitor). kind in: 1 AddRef, 2 Release. object in: the
   object. count in: its count after the event. className, memberName, line
   in: the call site (null names count as empty). siteText in/out: the
   site's own cell, initially 0, that keeps the string-file offset of its
   text. At the stop ordinal (TRACE_STOPORDINAL or trSetStop) it breaks into
   the debugger (SIGTRAP: without one the process ends). Failures are
   logged and switch the file trace off. */
GROUNDWORK_API void trRefCount(int kind, void* object, unsigned long count, const char* className,
                               long* siteText, const char* memberName, int line);

/* Sets the event ordinal at which trRefCount breaks (0: never); before the
   first event it is also the default of TRACE_STOPORDINAL. ordinal in.
   Returns ordinal. */
GROUNDWORK_API int trSetStop(int ordinal);

/* Finishes the trace: reads TRACE_AUTODUMP and TRACE_AUTOCLEANUP, writes the
   last record and the header, reports leaks with trDumpTrace (when
   TRACE_AUTODUMP), closes and (when TRACE_AUTOCLEANUP) deletes the files,
   and tells the monitor to exit. A process that never traced only reads
   the two switches. Runs by itself when the library unloads; later calls
   trace nothing more. */
GROUNDWORK_API void trProcessTrace(void);

/* Replays the trace file traceFile (in: a handle of CreateFileA opened for
   reading) against its string file stringFile (in) and logs, through
   HRlogerror, "NO REFERENCE COUNT Leaks Detected!!" or each object left
   with a count under "Detected Leaks" or "Possible Aggregation Problems"
   (with the event lists at TRACE_DUMPLEVEL 2). Counts and offsets of the
   files are checked against their sizes: records past the end are not
   read, and a text outside the string file prints as empty. */
GROUNDWORK_API void trDumpTrace(HANDLE traceFile, HANDLE stringFile);

GROUNDWORK_END_DECLS

#endif
