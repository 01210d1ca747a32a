// Handles of kernel objects (file mappings, semaphores, events, processes)
// and the named shared segments behind mappings, semaphores and events.
// Not exported.
#pragma once

#include "sorrelin/win32/types.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <string>

namespace sorrelin_win32::detail {

enum class ObjectKind : uint32_t { mapping = 1, semaphore = 2, event = 3, process = 4 };

// One handle's object in this process. Views of a mapping hold a reference
// as its handle does, so a mapping lives on while a view is mapped.
struct KernelObject {
    ObjectKind kind;
    int references = 1;
    explicit KernelObject(ObjectKind k) : kind(k) {}
    virtual ~KernelObject() = default;
};

// Registers object as a live handle and returns it as the handle.
HANDLE register_object(KernelObject* object);

// The live object of handle when it is of kind, else null (ERROR_INVALID_HANDLE set).
KernelObject* find_object(HANDLE handle, ObjectKind kind);

// Any live object of handle, else null (no error set).
KernelObject* find_any_object(HANDLE handle);

// Adds a reference to object (a view of a mapping).
void retain_object(KernelObject* object);

// Drops one reference of object (a closed handle or an unmapped view);
// the last one destroys it.
void release_object(KernelObject* object);

// CloseHandle of a handle that is not a file: FALSE with
// ERROR_INVALID_HANDLE when it is no live kernel object.
BOOL close_kernel_object(HANDLE handle);

// A process of CreateProcessA: whether it has ended, and a wait of up to
// milliseconds for its end.
bool process_ended(KernelObject& process);
void wait_for_process(KernelObject& process, uint32_t milliseconds);

// A process that has opened a named segment, by id and start time (so that
// a recycled id does not count as the same process).
struct Holder {
    int32_t pid;
    uint32_t references;
    uint64_t start_time;
};

constexpr int max_holders = 64;
constexpr uint32_t segment_ready = 0x534F4253; // "SOBS"

// The first page of every shared segment. state's layout belongs to the kind.
struct SegmentHeader {
    std::atomic<uint32_t> ready;
    uint32_t kind;
    uint32_t closing;          // the last holder left; the name is going
    std::atomic<uint32_t> seq; // futex word, bumped at every signal
    pthread_mutex_t mutex;     // robust and process-shared
    int32_t holder_count;
    Holder holders[max_holders];
    union {
        struct {
            int32_t count, maximum;
        } semaphore;
        struct {
            uint32_t signalled, manual;
        } event;
        struct {
            uint64_t size;
            uint32_t protect;
        } mapping;
    } state;
};

constexpr size_t header_size = 4096;
static_assert(sizeof(SegmentHeader) <= header_size);

// A segment mapped in this process: the header page, and for mappings the
// descriptor the views map their data from (at offset header_size).
struct Segment {
    SegmentHeader* header = nullptr;
    int fd = -1;
    std::string name; // the shared-memory name, "" when unnamed
};

// How open_segment went.
enum class SegmentResult { created, opened, failed };

// Creates the segment of name (null: unnamed) and kind, or opens it when it
// exists. create false: open only. data_size: the bytes after the header a
// new segment gets. init fills the state of a new (or reclaimed) segment
// under its lock. On failure the last error is set: ERROR_FILE_NOT_FOUND
// (open of a missing name), ERROR_INVALID_HANDLE (a name of another kind),
// ERROR_ACCESS_DENIED (a segment not the user's own), ERROR_INVALID_NAME,
// ERROR_FILENAME_EXCED_RANGE, ERROR_NOT_ENOUGH_MEMORY.
SegmentResult open_segment(const char* name, ObjectKind kind, bool create, uint64_t data_size,
                           void (*init)(SegmentHeader&, const void*), const void* init_arg, Segment& out);

// Leaves a segment: this process's hold is dropped and, when no live
// process holds it any more, its name removed.
void close_segment(Segment& segment);

// Locks a segment's mutex, taking over from an owner that died. False when
// the mutex cannot be used.
bool lock_segment(SegmentHeader& header);
void unlock_segment(SegmentHeader& header);

// Bumps the futex word and wakes every waiter.
void wake_waiters(SegmentHeader& header);

// Waits up to milliseconds for the futex word to move from seen.
void wait_for_change(SegmentHeader& header, uint32_t seen, uint32_t milliseconds);

} // namespace sorrelin_win32::detail
