// The link to the live monitor: a shared block of 30 records, two
// semaphores and six events named after the process id, and the monitor
// program started with the id and the block's address.
#include "groundwork_report.h"
#include "groundwork_trace.h"
#include "trace_detail.h"

#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/file_handles.h"
#include "sorrelin/win32/file_mapping.h"
#include "sorrelin/win32/process.h"
#include "sorrelin/win32/sync_objects.h"

#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

constexpr int batch_size = TRACE_MONITOR_RECORDS;
constexpr uint32_t default_timeout_ms = 5000;
// Five 4-byte numbers and two 260-byte names: 20 + 520 = 540, with no padding. The monitor reads
// this layout, so it must not shift.
static_assert(sizeof(MonitorRecord) == 540);
// 30 x 540 = 16200, so the slot index follows the last record directly.
static_assert(batch_size * sizeof(MonitorRecord) == TRACE_MONITOR_INDEX_OFFSET);

// The order must match exit_app, stop_writing and event_count below, which index link.events.
const char* const event_names[] = {"ADDREF_EVENT",       "ADDREF_FIRST_EVENT", "RELEASE_EVENT",
                                   "RELEASE_LAST_EVENT", "EXIT_APP",           "STOP_WRITING_EVENT"};
constexpr int exit_app = 4, stop_writing = 5, event_count = 6;

// Trivially destructible, as the trace's own state.
struct Link {
    bool active = false;
    // Set before the first attempt and not cleared again, so a failed or closed link is not
    // restarted.
    bool tried = false;
    int batch = 0; // records since the monitor last released the write semaphore
    uint32_t timeout_ms = default_timeout_ms;
    HANDLE mapping = nullptr;
    unsigned char* view = nullptr;
    HANDLE write_semaphore = nullptr, read_semaphore = nullptr;
    HANDLE events[event_count] = {};
    HANDLE monitor = nullptr;
};
static_assert(std::is_trivially_destructible_v<Link>);

Link link;

// Appends the process id in decimal: "SHARED_MEM" in process 1234 becomes "SHARED_MEM1234". The
// monitor gets the id on its command line and can form the same names.
void name_of(char (&out)[64], const char* base) {
    std::snprintf(out, sizeof out, "%s%lu", base, (unsigned long)GetCurrentProcessId());
}

// Works on a partly built link, because members not yet created are null. Nulling everything
// afterwards makes a second call do nothing.
void close_all() {
    for (HANDLE& e : link.events) {
        if (e) CloseHandle(e);
        e = nullptr;
    }
    if (link.read_semaphore) CloseHandle(link.read_semaphore);
    if (link.write_semaphore) CloseHandle(link.write_semaphore);
    if (link.view) UnmapViewOfFile(link.view);
    if (link.mapping) CloseHandle(link.mapping);
    if (link.monitor) CloseHandle(link.monitor);
    link.read_semaphore = link.write_semaphore = link.mapping = link.monitor = nullptr;
    link.view = nullptr;
}

// Used by link_start before a monitor is running, so there is no exit event to signal. A null
// message logs nothing.
bool give_up(const char* message) {
    if (message) HRlogerror("%s", message);
    close_all();
    return false;
}

int32_t& last_slot() {
    return *reinterpret_cast<int32_t*>(link.view + TRACE_MONITOR_INDEX_OFFSET);
}

void copy_name(char (&field)[260], const char* name) {
    // Zeroing the whole field supplies the terminator strncpy omits for a name of 259 characters
    // or more, and clears stack bytes from the shared record.
    std::memset(field, 0, sizeof field);
    if (name) std::strncpy(field, name, sizeof field - 1); // cut at 259 characters
}

void write_slot(int slot, int kind, const void* object, unsigned long count, const char* className,
                const char* memberName, int line, uintptr_t caller) {
    MonitorRecord r;
    r.kind = kind;
    r.object = uint32_t(uintptr_t(object));
    r.count = uint32_t(count);
    r.line = line;
    r.caller = uint32_t(caller);
    copy_name(r.class_name, className);
    copy_name(r.member_name, memberName);
    std::memcpy(link.view + size_t(slot) * sizeof(MonitorRecord), &r, sizeof r);
    // The index is updated after the record, and the read semaphore is released last, so a reader
    // woken by it finds both in place.
    last_slot() = slot;
    ++link.batch;
    if (!ReleaseSemaphore(link.read_semaphore, 1, nullptr))
        HRlogerror("Could not release the Read Semaphore!\n");
}

void shut_down(const char* message) {
    if (message) HRlogerror("%s", message);
    // The exit event must be set before close_all drops its handle. With active cleared, later
    // link_send calls return at once.
    link.active = false;
    if (link.events[exit_app]) SetEvent(link.events[exit_app]);
    close_all();
}

} // namespace

namespace groundwork::detail {

bool link_active() {
    return link.active;
}

// Creates every shared object before starting the monitor, which can then open them by name.
// Returns true only when the monitor was started.
bool link_start() {
    if (link.tried) return false;
    link.tried = true;
    char name[64];
    name_of(name, "SHARED_MEM");
    link.mapping =
        CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, TRACE_MONITOR_BLOCK_SIZE, name);
    // An existing name still yields a valid handle, so only the last error tells the cases apart;
    // it must be read before another call changes it.
    if (link.mapping && GetLastError() == ERROR_ALREADY_EXISTS)
        return give_up(
            "Some other Sorrelin App instance is running! Presently,unable to handle multiple instances");
    if (!link.mapping) return give_up("ERROR!==>Failed on CreateFileMapping...");
    link.view =
        static_cast<unsigned char*>(MapViewOfFileEx(link.mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0, nullptr));
    if (!link.view) return give_up("Failed to get a mapping of the memory!\n");
    // Record 0: its five numbers and the first byte of both names.
    std::memset(link.view, 0, 20);
    link.view[20] = 0;
    // The second name starts at 20 + 260 = 280.
    link.view[280] = 0;
    last_slot() = -1;
    name_of(name, "WRITE_SEMAPHORE");
    // Starts at 0 because the first batch needs no permission; the wait comes only before record
    // 31.
    link.write_semaphore = CreateSemaphoreA(nullptr, 0, 1, name);
    if (!link.write_semaphore) return give_up("Failed to create WRITE SEMAPHORE!\n");
    name_of(name, "READ_SEMAPHORE");
    // The maximum equals the batch size, so a full batch can be pending before the monitor takes
    // any of it.
    link.read_semaphore = CreateSemaphoreA(nullptr, 0, batch_size, name);
    if (!link.read_semaphore) return give_up("Failed to create READ SEMAPHORE!\n");
    for (int i = 0; i < event_count; ++i) {
        name_of(name, event_names[i]);
        // Manual reset: once set, an event stays set, so polling stop_writing does not consume it.
        link.events[i] = CreateEventA(nullptr, TRUE, FALSE, name);
        if (!link.events[i]) return give_up(nullptr);
    }
    const uint32_t timeout = read_switch("TALLYSCOPE_WAITTIMEOUT", default_timeout_ms);
    link.timeout_ms = timeout ? timeout : default_timeout_ms;
    const bool debug_build = read_switch("TALLYSCOPE_USEDEBUGVERSION", 1) != 0;
    char command[128];
    // The block's address goes out in hexadecimal, padded to at least 8 places, for example
    // "Tallyscoped.exe 1234 7F001000".
    std::snprintf(command, sizeof command, "%s %lu %8llX", debug_build ? "Tallyscoped.exe" : "Tallyscope.exe",
                  (unsigned long)GetCurrentProcessId(), (unsigned long long)uintptr_t(link.view));
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
        return give_up(nullptr);
    // The process handle is kept because link_send waits on it to notice that the monitor ended.
    link.monitor = info.hProcess;
    if (info.hThread) CloseHandle(info.hThread);
    link.batch = 0;
    link.active = true;
    return true;
}

void link_send(int kind, const void* object, unsigned long count, const char* className,
               const char* memberName, int line, uintptr_t caller) {
    if (!link.active) return;
    const char* gone = "After wait -  Tallyscope process gone away\n";
    if (link.batch == batch_size) {
        // The monitor takes the batch, says it stops, or ends; one that does
        // none of these within the time-out is taken as gone.
        const HANDLE waits[] = {link.write_semaphore, link.events[stop_writing], link.monitor};
        // When several handles are signalled the lowest index wins, so a released write semaphore
        // comes before a stop request; the next event's poll then sees the stop.
        const DWORD r = WaitForMultipleObjects(3, waits, FALSE, link.timeout_ms);
        if (r == WAIT_OBJECT_0) {
            // The monitor has taken all 30 records, so writing restarts at slot 0 and write_slot
            // raises batch to 1.
            link.batch = 0;
            write_slot(0, kind, object, count, className, memberName, line, caller);
        } else if (r == WAIT_OBJECT_0 + 1 || r == WAIT_OBJECT_0 + 2 || r == WAIT_TIMEOUT) {
            shut_down(gone);
        }
        return;
    }
    // A zero time-out only polls, so events within a batch do not block. Here batch is 0 to 29 and
    // is also the next free slot.
    if (WaitForSingleObject(link.events[stop_writing], 0) == WAIT_OBJECT_0) return shut_down(gone);
    write_slot(link.batch, kind, object, count, className, memberName, line, caller);
}

void link_stop() {
    // An inactive link has nothing left to close: it never started, or give_up or shut_down
    // already closed it.
    if (link.active) shut_down(nullptr);
}

} // namespace groundwork::detail
