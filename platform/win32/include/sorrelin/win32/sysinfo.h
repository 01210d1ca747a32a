/* The performance counter (CLOCK_MONOTONIC in nanoseconds) and the system
 * description. */
#ifndef SORRELIN_WIN32_SYSINFO_H
#define SORRELIN_WIN32_SYSINFO_H

#include "api.h"
#include "types.h"

#define PROCESSOR_ARCHITECTURE_INTEL 0
#define PROCESSOR_ARCHITECTURE_ARM64 12
#define PROCESSOR_ARCHITECTURE_AMD64 9
#define PROCESSOR_ARCHITECTURE_UNKNOWN 0xFFFF
#define PROCESSOR_INTEL_386 386
#define PROCESSOR_INTEL_486 486
#define PROCESSOR_INTEL_PENTIUM 586
#define PROCESSOR_AMD_X8664 8664

typedef struct _SYSTEM_INFO {
    union {
        DWORD dwOemId;
        struct {
            WORD wProcessorArchitecture;
            WORD wReserved;
        } s;
    } u;
    DWORD dwPageSize;
    LPVOID lpMinimumApplicationAddress;
    LPVOID lpMaximumApplicationAddress;
    DWORD_PTR dwActiveProcessorMask;
    DWORD dwNumberOfProcessors;
    DWORD dwProcessorType;
    DWORD dwAllocationGranularity;
    WORD wProcessorLevel;
    WORD wProcessorRevision;
} SYSTEM_INFO, *LPSYSTEM_INFO;

SORRELIN_WIN32_BEGIN

/* The counter's reading in ticks. count out. TRUE. */
SORRELIN_WIN32_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

/* Ticks per second (1000000000). frequency out. TRUE. */
SORRELIN_WIN32_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

/* Describes the machine: architecture, page size (and 65536 as allocation
   granularity), processors, and the processor type (PROCESSOR_AMD_X8664 on
   x86-64, 0 elsewhere). info out. */
SORRELIN_WIN32_API void GetSystemInfo(LPSYSTEM_INFO info);

/* number (in) times numerator (in) divided by denominator (in), in 64 bits,
   rounded half away from zero; -1 for a zero denominator or a result
   outside 32 bits. */
SORRELIN_WIN32_API int MulDiv(int number, int numerator, int denominator);

SORRELIN_WIN32_END

#endif
