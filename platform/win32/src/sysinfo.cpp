// The performance counter and the system description.
#include "sorrelin/win32/sysinfo.h"
#include "sorrelin/win32/system_testing.h"

#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace {
// While this is true, QueryPerformanceCounter hands out counter_value and never reads the clock,
// so time stands still between calls.
bool counter_set = false;
LONGLONG counter_value = 0;
} // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (!count) return FALSE;
    if (counter_set) {
        count->QuadPart = counter_value;
        return TRUE;
    }
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Nanoseconds, to match the frequency reported below: 2 s and 5 ns give 2000000005. Change the
    // two together.
    count->QuadPart = LONGLONG(t.tv_sec) * 1000000000 + t.tv_nsec;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    frequency->QuadPart = 1000000000;
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info) {
    if (!info) return;
    *info = SYSTEM_INFO{};
#if defined(__x86_64__)
    info->u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
#elif defined(__aarch64__)
    info->u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
#else
    info->u.s.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
    const long page = sysconf(_SC_PAGESIZE);
    info->dwPageSize = DWORD(page);
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFFULL);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    if (n < 1) n = 1;
    info->dwNumberOfProcessors = DWORD(n);
    // One bit per processor, so 4 give 0xF. Shifting by 64 would be undefined, hence the separate
    // case.
    info->dwActiveProcessorMask = n >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << n) - 1;
    info->dwAllocationGranularity = 65536;
}

void SorrelinSetPerformanceCounter(LONGLONG value) {
    counter_value = value;
    counter_set = true;
}

void SorrelinClearPerformanceCounter(void) {
    counter_set = false;
}

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    long long p = static_cast<long long>(number) * numerator;
    long long d = denominator;
    // The sign moves to the product, as the rounding below needs a positive divisor.
    if (d < 0) p = -p, d = -d;
    // Half the divisor is added away from zero before the truncating division: 5 * 1 / 2 becomes
    // (5 + 1) / 2 = 3, and -5 * 1 / 2 becomes -3.
    const long long q = (p >= 0 ? p + d / 2 : p - d / 2) / d;
    // A quotient of -1 looks the same to the caller as an overflow.
    return q < INT32_MIN || q > INT32_MAX ? -1 : static_cast<int>(q);
}
