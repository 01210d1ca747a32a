// The stopwatch on the performance counter.
#include "stopwatch.h"

#include "sorrelin/win32/console.h"
#include "sorrelin/win32/sysinfo.h"

#include <cstdio>
#include <cstring>

// Sums raw counter ticks over start and stop pairs and converts them to seconds only when a time
// is asked for. The tick rate is shared by all watches and fetched on demand by GetElapsedTime,
// which Print and ResetElapsedTime go through.
double StopWatch::m_frequency = 0;

StopWatch::StopWatch() : m_nCount(0), m_start{}, m_dTotal(0), m_bRunning(0) {}

StopWatch::~StopWatch() {}

void StopWatch::StartTimer() {
    ++m_nCount;
    m_bRunning = 1;
    QueryPerformanceCounter(&m_start);
}

double StopWatch::StopTimer() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    // Unsigned, so that a wrap of the reading still gives the true difference.
    const double elapsed = double(int64_t(uint64_t(now.QuadPart) - uint64_t(m_start.QuadPart)));
    m_dTotal += elapsed;
    m_bRunning = 0;
    return elapsed;
}

double StopWatch::GetElapsedTime() {
    if (m_frequency == 0) {
        LARGE_INTEGER f;
        if (QueryPerformanceFrequency(&f)) m_frequency = double(f.QuadPart);
        // A failed query leaves the rate at 0, so the next call asks again.
        if (m_frequency == 0) return 0;
    }
    return m_dTotal / m_frequency;
}

int StopWatch::GetCount() {
    return m_nCount;
}

double StopWatch::ResetElapsedTime() {
    // Must be read before the total is cleared.
    const double seconds = GetElapsedTime();
    m_nCount = 0;
    m_dTotal = 0;
    m_bRunning = 0;
    return seconds;
}

void StopWatch::Print(const char* label, HANDLE console) {
    if (!console) return;
    const double seconds = GetElapsedTime();
    char line[256];
    const int n = std::snprintf(line, sizeof line, "| %-20s | %6d | %17lf | %17lf |\n", label ? label : "",
                                m_nCount, seconds, m_nCount ? seconds / m_nCount : 0.0);
    // snprintf returns the length the whole line would have had, so a cut line counts as 255
    // characters and loses its newline.
    const DWORD length = n < 0 ? 0 : DWORD(n < int(sizeof line) ? n : int(sizeof line) - 1);
    DWORD written = 0;
    WriteConsoleA(console, line, length, &written, nullptr);
}

StopWatch& StopWatch::operator=(const StopWatch& other) {
    m_nCount = other.m_nCount;
    // A copy of a running watch goes on from the same start reading.
    m_start = other.m_start;
    m_dTotal = other.m_dTotal;
    m_bRunning = other.m_bRunning;
    return *this;
}
