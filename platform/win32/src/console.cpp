// Consoles: the standard streams, with a screen-buffer model for the
// console that AllocConsole gives.
#include "sorrelin/win32/console.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/system_testing.h"

#include <cstring>
#include <unistd.h>

namespace {

// The address of an element serves as the handle, so handles are recognized by comparing pointers
// and a foreign one is not dereferenced.
struct StdStream {
    int fd;
};
StdStream std_streams[3] = {{STDIN_FILENO}, {STDOUT_FILENO}, {STDERR_FILENO}};

struct ConsoleModel {
    // FreeConsole clears only this flag; info and title keep their last values until the next
    // AllocConsole.
    bool allocated;
    CONSOLE_SCREEN_BUFFER_INFO info;
    char title[1024];
};
ConsoleModel console;

const StdStream* stream_of(HANDLE h) {
    for (const auto& s : std_streams)
        if (h == &s) return &s;
    return nullptr;
}

// Output and error share the one screen buffer; the input handle is refused.
bool is_console_output(HANDLE h) {
    return console.allocated && (h == &std_streams[1] || h == &std_streams[2]);
}

BOOL fail(DWORD code) {
    SetLastError(code);
    return FALSE;
}

} // namespace

BOOL AllocConsole(void) {
    if (console.allocated) return fail(ERROR_ACCESS_DENIED);
    // Drops everything left from an earlier console, its title included.
    console = ConsoleModel{};
    console.allocated = true;
    console.info.dwSize = {80, 300};
    console.info.wAttributes = 0x07;
    // The edges are inclusive, so this window is 80 columns by 25 rows.
    console.info.srWindow = {0, 0, 79, 24};
    console.info.dwMaximumWindowSize = {80, 300};
    return TRUE;
}

BOOL FreeConsole(void) {
    if (!console.allocated) return fail(ERROR_INVALID_PARAMETER);
    console.allocated = false;
    return TRUE;
}

HANDLE GetStdHandle(DWORD which) {
    switch (which) {
    case STD_INPUT_HANDLE:
        return &std_streams[0];
    case STD_OUTPUT_HANDLE:
        return &std_streams[1];
    case STD_ERROR_HANDLE:
        return &std_streams[2];
    default:
        SetLastError(ERROR_INVALID_HANDLE);
        return INVALID_HANDLE_VALUE;
    }
}

// Writes straight to the descriptor, whether or not a console is allocated, and leaves the
// screen-buffer model unchanged.
BOOL WriteConsoleA(HANDLE handle, const void* buffer, DWORD count, LPDWORD written, LPVOID) {
    const StdStream* s = stream_of(handle);
    if (!s || s == &std_streams[0]) return fail(ERROR_INVALID_HANDLE);
    const char* p = static_cast<const char*>(buffer);
    DWORD done = 0;
    while (done < count) {
        // write may take only part of the data, so the loop goes on from what is done.
        ssize_t w = write(s->fd, p + done, count - done);
        if (w <= 0) break;
        done += DWORD(w);
    }
    // Stored on failure too, so the caller learns how much went out.
    if (written) *written = done;
    return done == count ? TRUE : fail(ERROR_ACCESS_DENIED);
}

BOOL GetConsoleScreenBufferInfo(HANDLE handle, PCONSOLE_SCREEN_BUFFER_INFO info) {
    if (!is_console_output(handle)) return fail(ERROR_INVALID_HANDLE);
    if (!info) return fail(ERROR_INVALID_PARAMETER);
    *info = console.info;
    return TRUE;
}

BOOL SetConsoleScreenBufferSize(HANDLE handle, COORD size) {
    if (!is_console_output(handle)) return fail(ERROR_INVALID_HANDLE);
    const SMALL_RECT& w = console.info.srWindow;
    // The buffer may not become smaller than the window, which also keeps Left and Top from going
    // negative below.
    if (size.X < w.Right - w.Left + 1 || size.Y < w.Bottom - w.Top + 1) return fail(ERROR_INVALID_PARAMETER);
    // The window keeps its size and moves inside the new buffer when needed.
    SMALL_RECT moved = w;
    if (moved.Right >= size.X) {
        moved.Left = SHORT(moved.Left - (moved.Right - size.X + 1));
        moved.Right = SHORT(size.X - 1);
    }
    // Window rows 100 to 124 in a new height of 110 reach 15 rows too far and become 85 to 109.
    // Top is moved first because the shift is computed from the old Bottom.
    if (moved.Bottom >= size.Y) {
        moved.Top = SHORT(moved.Top - (moved.Bottom - size.Y + 1));
        moved.Bottom = SHORT(size.Y - 1);
    }
    console.info.srWindow = moved;
    console.info.dwSize = size;
    console.info.dwMaximumWindowSize = size;
    return TRUE;
}

BOOL SetConsoleWindowInfo(HANDLE handle, BOOL absolute, const SMALL_RECT* window) {
    if (!is_console_output(handle)) return fail(ERROR_INVALID_HANDLE);
    if (!window) return fail(ERROR_INVALID_PARAMETER);
    SMALL_RECT r = *window;
    // Relative values are offsets for each edge: {0, 1, 0, 1} moves the window down one row
    // without resizing it.
    if (!absolute) {
        const SMALL_RECT& w = console.info.srWindow;
        r = {SHORT(w.Left + r.Left), SHORT(w.Top + r.Top), SHORT(w.Right + r.Right),
             SHORT(w.Bottom + r.Bottom)};
    }
    const COORD size = console.info.dwSize;
    // Checked after the offsets are applied, so both forms obey the same bounds. Right and Bottom
    // are inclusive and must stay below the buffer size.
    if (r.Left < 0 || r.Top < 0 || r.Right < r.Left || r.Bottom < r.Top || r.Right >= size.X ||
        r.Bottom >= size.Y)
        return fail(ERROR_INVALID_PARAMETER);
    console.info.srWindow = r;
    return TRUE;
}

BOOL SetConsoleTitleA(LPCSTR title) {
    if (!console.allocated) return fail(ERROR_INVALID_HANDLE);
    if (!title) return fail(ERROR_INVALID_PARAMETER);
    std::strncpy(console.title, title, sizeof console.title - 1);
    // strncpy writes no terminator when the title fills the space; a longer title is cut to 1023
    // bytes.
    console.title[sizeof console.title - 1] = '\0';
    return TRUE;
}

// Either output may be left out. After FreeConsole it still copies the last state, and the return
// value tells that no console is allocated.
int SorrelinGetConsole(CONSOLE_SCREEN_BUFFER_INFO* info, char* title, int titleSize) {
    if (info) *info = console.info;
    if (title && titleSize > 0) {
        std::strncpy(title, console.title, size_t(titleSize) - 1);
        title[titleSize - 1] = '\0';
    }
    return console.allocated ? 1 : 0;
}
