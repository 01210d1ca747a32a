// Debugger output, breakpoints and the (absent) active window.
#include "sorrelin/win32/debugging.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

void OutputDebugStringA(LPCSTR text) {
    if (!text) return;
    size_t n = std::strlen(text);
    while (n > 0) {
        // One write may take only part of the text, so the loop moves on by the count accepted. An
        // error or a zero return drops the rest without a report.
        ssize_t w = write(STDERR_FILENO, text, n);
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

void DebugBreak(void) {
    std::raise(SIGTRAP);
}

HWND GetActiveWindow(void) {
    return nullptr;
}

HWND GetLastActivePopup(HWND window) {
    return window;
}
