// The timing outputs, the registry switches and the build information.
#include "dtimemgr.h"
#include "timer_tree.h"

#include "sorrelin/win32/console.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/file_handles.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/sysinfo.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace stopclock::detail {

// Returns one registry switch as an integer. A missing key or value, another type or text that is
// no number all give 0, so callers see a switch that isn't set as off.
int read_switch(const char* name) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvendel\\Penmark\\DEBUG", 0, KEY_QUERY_VALUE, &key) !=
        ERROR_SUCCESS)
        return 0;
    unsigned char data[4] = {0, 0, 0, 0};
    // size goes in as the buffer's capacity and comes back as the number of bytes stored.
    DWORD type = 0, size = sizeof data;
    const LONG rc = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    // A value longer than four bytes fails the query and counts as 0: "1" with its terminator
    // takes two bytes and is read, "1000" with its terminator takes five and is not.
    if (rc != ERROR_SUCCESS || size > sizeof data) return 0;
    if (type == REG_DWORD) {
        uint32_t v;
        std::memcpy(&v, data, sizeof v);
        return int(v);
    }
    if (type == REG_SZ) {
        // Only the bytes read: four digits need not carry a terminator.
        char text[sizeof data + 1];
        std::memcpy(text, data, size);
        text[size] = '\0';
        int v = 0;
        return std::sscanf(text, "%d", &v) == 1 ? v : 0;
    }
    return 0;
}

} // namespace stopclock::detail

using namespace stopclock::detail;

namespace {

void release_console() {
    if (!manager.console) return;
    FreeConsole();
    manager.console = nullptr;
}

// The build file's date as month, day and years since 1900.
bool build_date(int& month, int& day, int& year) {
    HANDLE h = CreateFileA("x:\\BSCFILES.TXT", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILETIME write, local;
    WORD date = 0, time = 0;
    // File times are kept in UTC, so the conversion to local time makes the printed day the local
    // one.
    const bool ok = GetFileTime(h, nullptr, nullptr, &write) && FileTimeToLocalFileTime(&write, &local) &&
                    FileTimeToDosDateTime(&local, &date, &time);
    CloseHandle(h);
    if (!ok) return false;
    // The packed date holds the day in bits 0-4, the month in bits 5-8 and the years since 1980
    // above them. 9317 gives month 3, day 5 and 18 + 80 = 98.
    month = (date >> 5) & 0x0F;
    day = date & 0x1F;
    year = (date >> 9) + 80;
    return true;
}

} // namespace

extern "C" {

void TimeOpenOStream(const char* path) {
    TimeClear();
    if (read_switch("TIMING_FILE")) {
        // Mode "w" empties the file, so one that is already open is kept, whatever path a later
        // call passes.
        if (!manager.file && path) manager.file = std::fopen(path, "w");
    } else if (manager.file) {
        std::fclose(manager.file);
        manager.file = nullptr;
    }
    if (read_switch("TIMING_CONSOLE")) {
        if (!manager.console) {
            AllocConsole();
            HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
            manager.console = out == INVALID_HANDLE_VALUE ? nullptr : out;
        }
    } else {
        release_console();
    }
}

void TimeCloseOStream(void) {
    release_console();
    if (manager.file) {
        std::fclose(manager.file);
        manager.file = nullptr;
    }
    // Lets the build information be printed again after the outputs are next opened.
    manager.build_info_printed = 0;
}

void TimeComment(const char* text) {
    if (text) emit(text);
}

void TimeCommentBuildInfo(void) {
    if (manager.build_info_printed) return;
    int month, day, year;
    if (build_date(month, day, year)) {
        // Years since 1900 read as two digits before 2000; in full after.
        char line[96];
        std::snprintf(line, sizeof line, "\n***** Testing on build dated: %d/%d/%d *****\n", month, day,
                      year < 100 ? year : year + 1900);
        emit(line);
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    if (info.dwProcessorType == PROCESSOR_INTEL_486)
        emit("\n***** TEST MACHINE: 486 based (WX1) *****\n");
    else if (info.dwProcessorType == PROCESSOR_INTEL_PENTIUM)
        emit("\n***** TEST MACHINE: Pentium based (WX2 and above) *****\n");
    // Set even when no build date could be read, so the file isn't tried again until
    // TimeCloseOStream clears the flag.
    manager.build_info_printed = 1;
}

} // extern "C"
