// Debug messages, assertion failures and HRESULT errors, delivered to the
// sinks of the flag word.
#include "groundwork_report.h"

#include "report_detail.h"

#include "sorrelin/win32/console.h"
#include "sorrelin/win32/debugging.h"
#include "sorrelin/win32/messagebox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Formats debug messages, assertion failures and HRESULT errors and hands them to the sinks chosen
// by one global flag word, which starts at 0 and so keeps everything silent until HRSetLogErrFlags
// sets it. The reporting functions pass their text to HRlogerror, which cuts it to 1023 characters
// and calls deliver. Assertions and fatal errors go through log_and_ask, which logs first and may
// then ask whether to abort. The log file and the console are opened on first use and kept for
// later messages.
constexpr int flag_file = 0x01, flag_box = 0x02, flag_debugger = 0x04, flag_console = 0x08, flag_noask = 0x10;
constexpr int name_size = 1024;

// Trivially destructible, so that reports from static destructors still work.
int flags = 0;
char log_name[name_size] = "debug.dat";
FILE* log_file = nullptr;
HANDLE console = INVALID_HANDLE_VALUE;

const char* or_empty(const char* s) {
    return s ? s : "";
}

HWND owner() {
    HWND active = GetActiveWindow();
    return active ? GetLastActivePopup(active) : nullptr;
}

// A console of 35 x 11 cells titled "DEBUG info". The window must always lie
// inside the buffer, so a larger buffer loses its window first.
void set_up_console(HANDLE out) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out, &info)) return;
    const COORD size{35, 11};
    const SMALL_RECT window{0, 0, 34, 10};
    const int area = int(info.dwSize.X) * int(info.dwSize.Y);
    // 80 x 25 is 2000 cells, so the window shrinks first; a smaller buffer has to grow before the
    // window can. An area of exactly 385 is left as it is.
    if (area > 385) {
        SetConsoleWindowInfo(out, TRUE, &window);
        SetConsoleScreenBufferSize(out, size);
    } else if (area < 385) {
        SetConsoleScreenBufferSize(out, size);
        SetConsoleWindowInfo(out, TRUE, &window);
    }
    SetConsoleTitleA("DEBUG info");
}

void to_console(const char* message) {
    if (console == INVALID_HANDLE_VALUE || !console) {
        const BOOL allocated = AllocConsole();
        console = GetStdHandle(STD_OUTPUT_HANDLE);
        // Only a console allocated here is resized; one the process already had keeps its layout.
        if (allocated && console != INVALID_HANDLE_VALUE && console) set_up_console(console);
    }
    if (console == INVALID_HANDLE_VALUE || !console) return;
    DWORD written = 0;
    WriteConsoleA(console, message, DWORD(std::strlen(message)), &written, nullptr);
}

int to_file(const char* message) {
    // Mode "w" empties an existing file at the first message; the stream then stays open. A failed
    // open is tried again with the next message.
    if (!log_file) log_file = std::fopen(log_name, "w");
    if (!log_file) return 0;
    const int n = std::fputs(message, log_file) >= 0 ? int(std::strlen(message)) : 0;
    std::fflush(log_file);
    return n;
}

// The result comes from the file sink alone, so 0 does not mean that nobody saw the message. The
// box blocks, so the debugger and the file get the text after it is closed.
int deliver(const char* message) {
    if (flags == 0) return 0;
    if (flags & flag_console) to_console(message);
    if (flags & flag_box) MessageBoxA(owner(), message, "DEBUG info", MB_OK);
    if (flags & flag_debugger) OutputDebugStringA(message);
    return (flags & flag_file) ? to_file(message) : 0;
}

// Logs message without the box and no-ask bits, then asks as the flag word
// before the call says.
int log_and_ask(const char* message, const char* caption) {
    const int saved = flags;
    // 0xD keeps file, debugger and console. Flags of 0x13 become 0x01 here, so the text goes to
    // the file only; the no-ask bit in saved then returns 0 without a box.
    flags &= 0xD;
    HRlogerror("%s", message);
    flags = saved;
    if (saved == 0) return 1;
    if (saved & flag_noask) return 0;
    const int answer = MessageBoxA(owner(), message, caption,
                                   MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_TASKMODAL | MB_SETFOREGROUND);
    if (answer == IDABORT) std::abort();
    // Retry gives 1, as a flag word of 0 does above; Ignore or a box that failed gives 0.
    return answer == IDRETRY ? 1 : 0;
}

} // namespace

namespace groundwork::detail {

void compose(char (&out)[compose_size], const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(out, compose_size, format, args);
    va_end(args);
}

} // namespace groundwork::detail

using groundwork::detail::compose;
using groundwork::detail::compose_size;

extern "C" {

void HRSetLogFilename(const char* name) {
    // The same name returns early, since closing the log would let the next message reopen and
    // empty it.
    if (!name || std::strcmp(name, log_name) == 0) return;
    const size_t n = strnlen(name, name_size);
    if (n >= size_t(name_size)) return; // too long for the buffer: keep the current name
    std::memcpy(log_name, name, n + 1);
    if (log_file) {
        std::fclose(log_file);
        log_file = nullptr;
    }
}

const char* HRGetLogFilename(void) {
    return log_name;
}

int HRSetLogErrFlags(int f) {
    // Returns the new flags, not the old ones; to restore them later, read them with
    // HRGetLogErrFlags first.
    return flags = f;
}

int HRGetLogErrFlags(void) {
    return flags;
}

int HRlogerror(const char* format, ...) {
    if (flags == 0 || !format) return 0;
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    return deliver(message);
}

int HRprologue(const char* label, const char* file, int line) {
    char m[compose_size];
    if (label && *label)
        compose(m, "%s %s(%d): Entering...\n", label, or_empty(file), line);
    else
        compose(m, "%s(%d): Entering...\n", or_empty(file), line);
    // Passed through "%s", so that a percent sign in a label or path is not read as a format.
    return HRlogerror("%s", m);
}

int HRepilogue(const char* label, const char* file, int line, HRESULT hr) {
    char m[compose_size];
    if (label && *label)
        compose(m, "%s %s(%d): Exiting... hr=0x%.8x\n", label, or_empty(file), line, unsigned(hr));
    else
        compose(m, "%s(%d): Exiting... hr=0x%.8x\n", or_empty(file), line, unsigned(hr));
    return HRlogerror("%s", m);
}

int HRassert(const char* text, const char* file, int line) {
    char m[compose_size];
    compose(m, "Assertion Failed: File %s, Line %d.  %s\n", or_empty(file), line, or_empty(text));
    return log_and_ask(m, "Assertion Failed!");
}

namespace {

void compose_error(char (&m)[compose_size], const char* kind, HRESULT hr, const char* text, const char* file,
                   int line) {
    char names[256];
    HRtoString(hr, sizeof names, names);
    // The names buffer is read as two strings back to back, the second starting just past the
    // first one's terminator.
    const char* symbol = names + std::strlen(names) + 1;
    compose(m, "%s 0x%.8x ([%s] %s): File %s, Line %d.  %s\n", kind, unsigned(hr), names, symbol,
            or_empty(file), line, or_empty(text));
}

} // namespace

int HRerr(HRESULT hr, const char* text, const char* file, int line) {
    char m[compose_size];
    compose_error(m, "Error", hr, text, file, line);
    return HRlogerror("%s", m);
}

int HRfatalerr(HRESULT hr, const char* text, const char* file, int line) {
    char m[compose_size];
    compose_error(m, "Fatal Error", hr, text, file, line);
    return log_and_ask(m, "Fatal Error");
}

void HRDebugBreak(void) {
    DebugBreak();
}

} // extern "C"
