/*
 * Keeps one error code per thread, zero until first set.
 */
#include "sorrelin/win32/errors.h"

namespace {
thread_local DWORD last_error = 0;
}

DWORD GetLastError(void) {
    return last_error;
}

void SetLastError(DWORD code) {
    last_error = code;
}
