// The reference-count trace: events to the trace and string files, the
// registry switches, and the end of the trace when the library unloads.
#include "groundwork_report.h"
#include "groundwork_trace.h"
#include "trace_detail.h"

#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/file_handles.h"
#include "sorrelin/win32/file_io.h"
#include "sorrelin/win32/file_mapping.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/process.h"
#include "sorrelin/win32/registry.h"
#include "sorrelin/win32/debugging.h"

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// Collects reference-count events in a pair of files in the current directory and, separately,
// sends them over a link. The first trRefCount call runs start_up, which reads the registry
// switches and opens the files. An event bound for the files waits in a one-record buffer until
// the next one decides whether it is written. trProcessTrace, called directly or at unload, writes
// out the buffer, fills in the header, may dump and delete the files, and ends tracing for the
// process. All of this shares one state object, where refcount switches the files and activate the
// link.
constexpr uint32_t addref_mark = 0x80000000u;

// All of it trivially destructible: the trace ends in the library's
// destructor, after the static objects are gone.
struct TraceState {
    uint32_t refcount = 1, filter_level = 1, dump_level = 0, stop_ordinal = 0;
    uint32_t autodump = 1, autocleanup = 1, activate = 1;
    bool started = false;
    bool finished = false;
    DWORD owner = 0; // the process that started the trace: a forked child leaves its files alone
    // Counts each event that reaches trace_to_files, dropped ones included, so ordinals in the
    // file can have gaps; records counts only what was written.
    uint32_t ordinal = 0;
    uint32_t records = 0;
    TraceRecord* buffer = nullptr; // the last event, not yet written
    // False while the buffer holds a Release already cancelled against its AddRef; the next event
    // then replaces it unwritten.
    bool pending = true;
    int last_kind = -1;
    HANDLE trace_file = INVALID_HANDLE_VALUE;
    HANDLE string_file = INVALID_HANDLE_VALUE;
    char* trace_name = nullptr;
    char* string_name = nullptr;
    uint32_t string_offset = 0; // where the next string goes
    TraceHeader header{};
};
static_assert(std::is_trivially_destructible_v<TraceState>);

TraceState state;

const char* const debug_key = "Software\\Orvendel\\DEBUG";

bool write_all(HANDLE file, const void* data, DWORD size) {
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

void close_file(HANDLE& file) {
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
}

// Gives up the file trace at start-up: the message, and what was opened closed.
void give_up(const char* message) {
    HRlogerror("%s", message);
    // With refcount at 0 and handles and pointers reset, trProcessTrace later finds nothing to
    // write, close or free twice. The link may still run.
    state.refcount = 0;
    close_file(state.trace_file);
    close_file(state.string_file);
    std::free(state.trace_name);
    std::free(state.string_name);
    std::free(state.buffer);
    state.trace_name = state.string_name = nullptr;
    state.buffer = nullptr;
}

// dir + "/" + title, its extension (from the last ".") replaced by extension.
char* file_name(const char* dir, const char* title, const char* extension) {
    const char* dot = std::strrchr(title, '.');
    const size_t stem = dot ? size_t(dot - title) : std::strlen(title);
    const size_t d = std::strlen(dir);
    const bool slash = d > 0 && dir[d - 1] == '/';
    // For "/tmp", "app.exe" and ".rct" this is 4 + 1 + 3 + 4 + 1 = 13 bytes, just enough for
    // "/tmp/app.rct" and its terminator.
    char* name = static_cast<char*>(std::malloc(d + 1 + stem + std::strlen(extension) + 1));
    if (name) std::sprintf(name, "%s%s%.*s%s", dir, slash ? "" : "/", int(stem), title, extension);
    return name;
}

// Any failure, or a file that is not a PE program, gives 0, and tracing goes on without a stamp.
uint32_t program_time_stamp(const char* path) {
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        HRlogerror("TRACE REFCNT: Unable to Open Executable\n");
        return 0;
    }
    uint32_t stamp = 0;
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
        HRlogerror("TRACE REFCNT: Unable to Create a File Mapping of the Executable\n");
    } else {
        const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
        if (!view) {
            HRlogerror("TRACE REFCNT: Unable to Map View of Executable\n");
        } else {
            const uint64_t size = groundwork::detail::file_size(file);
            stamp = groundwork::detail::pe_time_stamp(static_cast<const unsigned char*>(view), size_t(size));
            UnmapViewOfFile(view);
        }
        CloseHandle(mapping);
    }
    CloseHandle(file);
    return stamp;
}

void open_files() {
    state.buffer = static_cast<TraceRecord*>(std::calloc(1, sizeof(TraceRecord)));
    if (!state.buffer) return give_up("TRACE REFCNT: Out of memory; tracing terminated\n");
    char path[4096];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    if (n == 0 || n >= sizeof path)
        return give_up("TRACE REFCNT: Unable to determine name of Exe being traced\n");
    char title[4096];
    if (GetFileTitleA(path, title, WORD(sizeof title)) != 0)
        return give_up("TRACE REFCNT: Unable to generate trace file name; tracing terminated\n");
    const DWORD need = GetCurrentDirectoryA(0, nullptr);
    char* dir = need ? static_cast<char*>(std::malloc(need)) : nullptr;
    // The first call counts the terminator and the second does not: 5 and 4 for "/tmp". Any other
    // pair means a failure or a directory changed in between.
    if (!dir || GetCurrentDirectoryA(need, dir) + 1 != need) {
        std::free(dir);
        return give_up("TRACE REFCNT: Can't determine Current Working Directory; tracing terminated\n");
    }
    state.trace_name = file_name(dir, title, ".rct");
    state.string_name = file_name(dir, title, ".rcs");
    std::free(dir);
    if (!state.trace_name || !state.string_name)
        return give_up("TRACE REFCNT: Out of memory; tracing terminated\n");

    state.trace_file = CreateFileA(state.trace_name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state.trace_file == INVALID_HANDLE_VALUE)
        return give_up("TRACE REFCNT: Unable to Open Trace File; Trace Disabled!\n");
    // Leaves room for the header, whose record count and last ordinal are known only when
    // trProcessTrace ends the trace.
    if (SetFilePointer(state.trace_file, sizeof(TraceHeader), nullptr, FILE_BEGIN) ==
        INVALID_SET_FILE_POINTER)
        return give_up("TRACE REFCNT: Unable to Set File Pointer; Trace Disabled!\n");
    state.string_file = CreateFileA(state.string_name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (state.string_file == INVALID_HANDLE_VALUE)
        return give_up("TRACE REFCNT: Unable to Open DB File; Trace Disabled!");
    const DWORD path_size = DWORD(std::strlen(path) + 1);
    if (!write_all(state.string_file, path, path_size))
        return give_up("TRACE REFCNT: Cannot Write Trace Info; Trace Disabled!\n");
    // The program's path takes offset 0 of the string file, so no site text can get that offset,
    // and 0 in a site's cell can mean "not stored yet".
    state.header.program_path = 0;
    state.string_offset = path_size;
    state.header.time_stamp = program_time_stamp(path);
}

void start_up() {
    using groundwork::detail::read_switch;
    state.started = true;
    state.owner = GetCurrentProcessId();
    state.stop_ordinal = read_switch("TRACE_STOPORDINAL", state.stop_ordinal);
    state.dump_level = read_switch("TRACE_DUMPLEVEL", state.dump_level);
    state.filter_level = read_switch("TRACE_FILTERLEVEL", state.filter_level);
    // A dump level turns filtering off, whatever the filter switch says, so no event is dropped as
    // a duplicate or a cancelled pair.
    if (state.dump_level != 0) state.filter_level = 0;
    state.refcount = read_switch("TRACE_REFCOUNT", state.refcount);
    if (state.refcount) open_files();
    state.activate = read_switch("TALLYSCOPE_DOACTIVATE", state.activate);
    if (state.activate && !groundwork::detail::link_start()) state.activate = 0;
}

// Unlike give_up, leaves the files open, so that trProcessTrace can still write the header for the
// records stored so far and close them.
void disable(const char* message) {
    HRlogerror("%s", message);
    state.refcount = 0;
}

// Steps of one event to the files; false when the trace was switched off.
void trace_to_files(int kind, void* object, unsigned long count, const char* className, long* siteText,
                    const char* memberName, int line) {
    ++state.ordinal;
    // Ordinals start at 1, so a stop ordinal of 0 sets no early stop. The switch is read again
    // after the break, so the next stop can be set in the registry meanwhile.
    if (state.ordinal == state.stop_ordinal) {
        DebugBreak();
        state.stop_ordinal = groundwork::detail::read_switch("TRACE_STOPORDINAL", state.stop_ordinal);
    }
    // A site's text is stored once and its cell keeps the offset for later events. After an
    // 11-byte path, "Foo::AddRef(12)" goes to offset 11 and its 16 bytes move string_offset to 27.
    if (*siteText == 0) {
        char text[256];
        std::snprintf(text, sizeof text, "%s::%s(%d)", className ? className : "",
                      memberName ? memberName : "", line);
        const DWORD size = DWORD(std::strlen(text) + 1);
        // Offsets keep bit 31 free for the AddRef mark.
        if (state.string_offset > addref_mark - size || !write_all(state.string_file, text, size))
            return disable("TRACE REFCNT: Unable to Store Trace Record; Trace Disabled\n");
        *siteText = long(state.string_offset);
        state.string_offset += size;
    }
    const uint32_t object32 = uint32_t(uintptr_t(object));
    const uint32_t count32 = uint32_t(count);
    TraceRecord& b = *state.buffer;
    // Decides about the buffered event, not the new one, which is judged when its successor
    // arrives.
    bool write = false;
    if (!state.pending) {
        // The buffered Release is dropped here; the new event becomes pending unless it repeats
        // that object and count without being an AddRef. With AddRef to 2, Release to 1, AddRef to
        // 2 on one object, the first two vanish and the third waits in the buffer.
        if (object32 != b.object || count32 != b.count || kind == 1) state.pending = true;
    } else if (state.filter_level == 0 || object32 != b.object) {
        write = true;
    } else if (count32 == b.count) {
        write = kind != state.last_kind; // the same kind again is a duplicate
    } else if (state.last_kind == 1 && kind == 2) {
        state.pending = false; // an AddRef and its Release cancel
    } else {
        write = true;
    }
    if (write) {
        if (!write_all(state.trace_file, &b, sizeof b))
            return disable("TRACE REFCNT: Unable to write to trace file; Trace Disabled!\n");
        ++state.records;
    }
    // An AddRef whose text is at offset 27 stores 0x8000001B, any other kind 0x0000001B.
    b = TraceRecord{object32, state.ordinal, count32, uint32_t(*siteText) | (kind == 1 ? addref_mark : 0)};
    state.last_kind = kind;
}

// The return address two frames above the function that called trRefCount,
// 0 when the stack does not tell. The walk is found by this function's own
// return address, since a sanitizer's backtrace adds frames of its own.
__attribute__((noinline)) uintptr_t caller_address() {
    void* frames[16];
    // Without extra frames, frames[1] lies in trRefCount and the result is frames[4]; one added
    // frame shifts both by one. This needs trRefCount to call this function directly.
    const int n = backtrace(frames, 16);
    const void* in_trace = __builtin_return_address(0);
    for (int i = 0; i + 3 < n; ++i)
        if (frames[i] == in_trace) return uintptr_t(frames[i + 3]); // trRefCount, its caller, two above
    return 0;
}

} // namespace

namespace groundwork::detail {

// Opens the key anew on each call, so a value changed while the program runs is seen by the next
// read. A value of another type or size is left alone and the fallback used.
uint32_t read_switch(const char* name, uint32_t fallback) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    char key_class[] = "REG_DWORD";
    if (RegCreateKeyExA(HKEY_CURRENT_USER, debug_key, 0, key_class, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
        return fallback;
    uint32_t value = fallback;
    DWORD type = 0, size = sizeof value;
    uint32_t read = 0;
    const LONG r = disposition == REG_CREATED_NEW_KEY
                       ? LONG(ERROR_FILE_NOT_FOUND)
                       : RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&read), &size);
    if (r == ERROR_SUCCESS && type == REG_DWORD && size == sizeof read) {
        value = read;
    } else if (r == ERROR_FILE_NOT_FOUND) {
        // Fill in the default, so the switch can be found and changed.
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&fallback), sizeof fallback);
    }
    RegCloseKey(key);
    return value;
}

// Seeks to the end and back, so the caller's file position is kept. An empty file and a failure
// both give 0.
uint64_t file_size(HANDLE file) {
    LONG high = 0;
    const DWORD here = SetFilePointer(file, 0, &high, FILE_CURRENT);
    // 0xFFFFFFFF can also be the valid low half of a large offset, so the last error has to tell a
    // failure apart.
    if (here == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR) return 0;
    const LONG here_high = high;
    high = 0;
    const DWORD end = SetFilePointer(file, 0, &high, FILE_END);
    const bool ok = !(end == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
    const uint64_t size = ok ? (uint64_t(uint32_t(high)) << 32 | end) : 0;
    high = here_high;
    SetFilePointer(file, LONG(here), &high, FILE_BEGIN);
    return size;
}

int trace_dump_level() {
    return int(state.dump_level);
}

} // namespace groundwork::detail

extern "C" {

void trRefCount(int kind, void* object, unsigned long count, const char* className, long* siteText,
                const char* memberName, int line) {
    // A forked child inherits this state and the parent's open files, so its events are dropped
    // rather than mixed into the parent's trace.
    if (state.finished || (state.started && state.owner != GetCurrentProcessId())) return;
    if (!state.started) start_up();
    if (!state.refcount && !state.activate) return;
    long own_cell = 0; // a site without a cell of its own writes its text each time
    if (state.refcount)
        trace_to_files(kind, object, count, className, siteText ? siteText : &own_cell, memberName, line);
    if (state.activate && groundwork::detail::link_active())
        groundwork::detail::link_send(kind, object, count, className, memberName, line, caller_address());
}

int trSetStop(int ordinal) {
    // Before the first event this is only a fallback: start_up replaces it when the registry
    // already holds TRACE_STOPORDINAL.
    state.stop_ordinal = uint32_t(ordinal);
    return ordinal;
}

// A second call, such as the one at unload after an explicit one, finds no open files, no buffer
// and refcount 0, and so writes nothing.
void trProcessTrace(void) {
    using groundwork::detail::read_switch;
    state.autodump = read_switch("TRACE_AUTODUMP", state.autodump);
    state.autocleanup = read_switch("TRACE_AUTOCLEANUP", state.autocleanup);
    if (state.started && state.owner != GetCurrentProcessId()) {
        state.finished = true;
        return;
    }
    bool cleanup = state.autocleanup != 0;
    bool header = state.trace_file != INVALID_HANDLE_VALUE;
    // Object 0 is taken as a buffer that has held no event. Otherwise the last event is written
    // whatever pending says, so the trace ends with it.
    if (state.refcount && state.buffer && state.buffer->object != 0) {
        if (write_all(state.trace_file, state.buffer, sizeof *state.buffer)) {
            ++state.records;
        } else {
            HRlogerror("TRACE REFCNT: Unable to write to trace file; Trace Disabled!\n");
            cleanup = true;
            header = false;
        }
    }
    if (header) {
        std::memcpy(state.header.magic, "FERP", 4);
        state.header.record_count = state.records;
        state.header.last_ordinal = state.ordinal;
        state.header.reserved = 0;
        if (SetFilePointer(state.trace_file, 0, nullptr, FILE_BEGIN) != 0 ||
            !write_all(state.trace_file, &state.header, sizeof state.header)) {
            HRlogerror("TRACE REFCNT: Unable to write to trace file; Trace File Corrupted!\n");
            cleanup = true;
        } else if (state.autodump) {
            // Needs the finished header and both handles still open, hence its place between the
            // two steps.
            trDumpTrace(state.trace_file, state.string_file);
        }
    }
    if (state.trace_file != INVALID_HANDLE_VALUE && !CloseHandle(state.trace_file))
        HRlogerror("TRACE REFCNT: Unable to close file handle for Trace File\n");
    if (state.string_file != INVALID_HANDLE_VALUE && !CloseHandle(state.string_file))
        HRlogerror("TRACE REFCNT: Unable to close file handle for Info File\n");
    state.trace_file = state.string_file = INVALID_HANDLE_VALUE;
    // The files were opened without sharing, so they are closed before they are deleted. After
    // disable, refcount is 0 and they stay on disk.
    if (cleanup && state.refcount && state.trace_name) {
        if (!DeleteFileA(state.trace_name)) HRlogerror("TRACE REFCNT: Unable to Delete Trace File\n");
        if (!DeleteFileA(state.string_name)) HRlogerror("TRACE REFCNT: Unable to Delete Info File\n");
    }
    std::free(state.trace_name);
    std::free(state.string_name);
    std::free(state.buffer);
    state.trace_name = state.string_name = nullptr;
    state.buffer = nullptr;
    if (groundwork::detail::link_active()) groundwork::detail::link_stop();
    // The trace is over for this process; later events are not recorded.
    state.refcount = 0;
    state.activate = 0;
    state.finished = true;
}

} // extern "C"

namespace {

__attribute__((destructor)) void finish_trace_at_unload() {
    trProcessTrace();
}

} // namespace
