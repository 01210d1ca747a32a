/* libstopclock: a stopwatch that sums the elapsed time of repeated
   start/stop pairs on the high-resolution performance counter. */
#ifndef STOPCLOCK_STOPWATCH_H
#define STOPCLOCK_STOPWATCH_H

#include "stopclock_api.h"
#include "sorrelin/win32/types.h"

#ifdef __cplusplus

class STOPCLOCK_API StopWatch {
  public:
    int32_t m_nCount;      /* starts */
    LARGE_INTEGER m_start; /* counter reading at the last start */
    double m_dTotal;       /* elapsed ticks of all start/stop pairs */
    int32_t m_bRunning;    /* 1 between a start and its stop */

    /* Counter ticks per second; 0 until first needed. */
    static double m_frequency;

    /* A stopwatch at zero, not running. */
    StopWatch();
    /* Nothing. */
    ~StopWatch();

    /* Counts a start, marks the watch running and reads the counter. */
    void StartTimer();

    /* Reads the counter and adds the ticks since the last start (their
       64-bit difference) to the total; the watch stops. Returns those ticks. */
    double StopTimer();

    /* The total in seconds (setting m_frequency first when it is 0). */
    double GetElapsedTime();

    /* The number of starts. */
    int GetCount();

    /* Returns GetElapsedTime, then clears count, total and running flag. */
    double ResetElapsedTime();

    /* Writes "| label | count | seconds | seconds per start |" to the
       console handle (in; null: nothing) with WriteConsoleA. label in (null
       as ""). The average of a watch never started is 0. */
    void Print(const char* label, HANDLE console);

    /* Copies every field of other (in). Returns this watch. */
    StopWatch& operator=(const StopWatch& other);
};

#endif /* __cplusplus */

#endif
