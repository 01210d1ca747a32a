// Handles of kernel objects, and the shared segments that named mappings,
// semaphores and events live in. A segment records which processes hold it,
// so that one left by a process that died is reclaimed, and its name goes
// with the last live holder, as the platform drops an object with its last
// handle.
#include "kernel_objects.h"

#include "sorrelin/win32/errors.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <unordered_set>

namespace sorrelin_win32::detail {

namespace {

// Keeps this process's table of live kernel-object handles and manages the shared-memory segments
// behind objects that processes share. A handle is a KernelObject's address, checked against the
// table and reference-counted under the table's mutex. A segment is created or joined by
// open_segment and left by close_segment; its header page carries a process-shared mutex, the list
// of holding processes and a futex word. Once a segment is ready, its holder list is changed under
// lock_segment, while wake_waiters and wait_for_change signal between processes.
struct HandleTable {
    std::mutex mutex;
    std::unordered_set<KernelObject*> live;
};

HandleTable& table() {
    static auto* t = new HandleTable; // never destroyed: handles close in static destructors too
    return *t;
}

} // namespace

// The object's initial reference now belongs to the handle, and release_object deletes the object
// when the count reaches zero.
HANDLE register_object(KernelObject* object) {
    std::lock_guard<std::mutex> lock(table().mutex);
    table().live.insert(object);
    return object;
}

// The handle is compared with the table's entries, not followed. No reference is added, so the
// result stays valid only while one is held elsewhere.
KernelObject* find_any_object(HANDLE handle) {
    auto* object = static_cast<KernelObject*>(handle);
    std::lock_guard<std::mutex> lock(table().mutex);
    return table().live.count(object) ? object : nullptr;
}

KernelObject* find_object(HANDLE handle, ObjectKind kind) {
    KernelObject* object = find_any_object(handle);
    if (!object || object->kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return object;
}

void retain_object(KernelObject* object) {
    std::lock_guard<std::mutex> lock(table().mutex);
    ++object->references;
}

// The count and the table entry change in one locked step, so a lookup cannot find an object whose
// last reference is gone. The delete comes after the unlock because the mutex is not recursive: a
// destructor that used the table would otherwise deadlock.
void release_object(KernelObject* object) {
    {
        std::lock_guard<std::mutex> lock(table().mutex);
        if (--object->references > 0) return;
        table().live.erase(object);
    }
    delete object;
}

BOOL close_kernel_object(HANDLE handle) {
    KernelObject* object = find_any_object(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    release_object(object);
    return TRUE;
}

namespace {

// Start time (clock ticks after boot) of process pid, 0 when it is gone or
// a zombie.
uint64_t start_time_of(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", int(pid));
    FILE* f = std::fopen(path, "re");
    if (!f) return 0;
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // The process name may itself contain spaces or ")", so parsing starts after the last one: in
    // "42 (a) b) S 1" at " S 1".
    const char* p = std::strrchr(buf, ')');
    if (!p) return 0;
    char state = 0;
    unsigned long long start = 0;
    // Fields after the name: state is the 3rd, the start time the 22nd.
    if (std::sscanf(p + 1, " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                    &state, &start) != 2)
        return 0;
    // A zombie still has a stat entry but must not count as a holder.
    if (state == 'Z' || state == 'X') return 0;
    return start;
}

// Cached per pid, and read again when the pid differs, as in a child after fork.
uint64_t own_start_time() {
    static pid_t pid = 0;
    static uint64_t start = 0;
    if (pid != getpid()) {
        pid = getpid();
        start = start_time_of(pid);
    }
    return start;
}

bool holder_alive(const Holder& h) {
    if (h.pid == getpid()) return h.start_time == own_start_time();
    // start_time_of gives 0 for a process that is gone, which would equal a stored 0 without the
    // first test.
    return h.start_time != 0 && start_time_of(h.pid) == h.start_time;
}

// Compacts in place under the segment's lock; kept never passes i, so no unread entry is
// overwritten. With entries live, dead, live, the third moves to slot 1 and the count becomes 2.
void prune_holders(SegmentHeader& header) {
    int kept = 0;
    for (int i = 0; i < header.holder_count && i < max_holders; ++i)
        if (holder_alive(header.holders[i])) header.holders[kept++] = header.holders[i];
    header.holder_count = kept;
}

// A process takes one entry however often it opens the segment, so max_holders limits processes,
// not handles. On false the list is unchanged.
bool add_holder(SegmentHeader& header) {
    const pid_t pid = getpid();
    const uint64_t start = own_start_time();
    for (int i = 0; i < header.holder_count; ++i)
        if (header.holders[i].pid == pid && header.holders[i].start_time == start) {
            ++header.holders[i].references;
            return true;
        }
    if (header.holder_count >= max_holders) return false;
    header.holders[header.holder_count++] = Holder{pid, 1, start};
    return true;
}

void drop_holder(SegmentHeader& header) {
    const pid_t pid = getpid();
    for (int i = 0; i < header.holder_count; ++i)
        if (header.holders[i].pid == pid && header.holders[i].start_time == own_start_time()) {
            if (--header.holders[i].references == 0) {
                // The order of holders has no meaning, so the last entry fills the gap.
                header.holders[i] = header.holders[header.holder_count - 1];
                --header.holder_count;
            }
            return;
        }
}

// "/sorrelin-obj-<uid>-" and the name with "/" and "%" escaped; "" when too long.
std::string segment_name(const char* name) {
    std::string out = "/sorrelin-obj-" + std::to_string(geteuid()) + "-";
    for (const char* p = name; *p; ++p) {
        // Escaping "%" too keeps names apart: "a/b" becomes "a%2Fb", while "a%2Fb" becomes
        // "a%252Fb".
        if (*p == '/' || *p == '%') {
            char esc[4];
            std::snprintf(esc, sizeof esc, "%%%02X", unsigned((unsigned char)*p));
            out += esc;
        } else {
            out += *p;
        }
    }
    return out.size() <= NAME_MAX ? out : std::string();
}

SegmentResult fail(DWORD code) {
    SetLastError(code);
    return SegmentResult::failed;
}

DWORD error_of(int e) {
    switch (e) {
    case ENOENT:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
        return ERROR_FILENAME_EXCED_RANGE;
    case EINVAL:
        return ERROR_INVALID_NAME;
    default:
        // Any other error, such as ENOSPC, is reported as a lack of memory.
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

// Robust, so that when an owner dies the next locker gets EOWNERDEAD, which lock_segment handles,
// instead of blocking forever.
bool init_mutex(pthread_mutex_t& m) {
    pthread_mutexattr_t a;
    if (pthread_mutexattr_init(&a) != 0) return false;
    const bool ok = pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED) == 0 &&
                    pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST) == 0 &&
                    pthread_mutex_init(&m, &a) == 0;
    pthread_mutexattr_destroy(&a);
    return ok;
}

SegmentHeader* map_header(int fd) {
    void* p = mmap(nullptr, header_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    return p == MAP_FAILED ? nullptr : static_cast<SegmentHeader*>(p);
}

// A fresh segment in fd: its size, header and state, with this process as
// its one holder.
bool make_segment(int fd, ObjectKind kind, uint64_t data_size, void (*init)(SegmentHeader&, const void*),
                  const void* init_arg, Segment& out) {
    // Sized before mapping, since touching a page past the end of the file raises SIGBUS. The new
    // bytes read as zero, so ready does not hold segment_ready until it is set below.
    if (ftruncate(fd, off_t(header_size + data_size)) != 0) return false;
    SegmentHeader* h = map_header(fd);
    if (!h) return false;
    h->kind = uint32_t(kind);
    h->closing = 0;
    h->seq.store(0);
    h->holder_count = 0;
    if (!init_mutex(h->mutex)) {
        munmap(h, header_size);
        return false;
    }
    add_holder(*h);
    init(*h, init_arg);
    // Stored last and with release order: an opener whose acquire load sees the value also sees
    // everything written above.
    h->ready.store(segment_ready, std::memory_order_release);
    out.header = h;
    out.fd = fd;
    return true;
}

// ms must stay below 1000, as tv_nsec may not reach a full second.
void sleep_ms(int ms) {
    timespec t{0, long(ms) * 1000000L};
    nanosleep(&t, nullptr);
}

} // namespace

bool lock_segment(SegmentHeader& header) {
    const int r = pthread_mutex_lock(&header.mutex);
    // The lock is already held in this case, but unless the mutex is marked consistent before it
    // is unlocked, it becomes unusable for every process.
    if (r == EOWNERDEAD) return pthread_mutex_consistent(&header.mutex) == 0;
    return r == 0;
}

void unlock_segment(SegmentHeader& header) {
    pthread_mutex_unlock(&header.mutex);
}

void wake_waiters(SegmentHeader& header) {
    // Bumped before the wake, so a waiter that read the old value but is not yet asleep returns at
    // once from FUTEX_WAIT and does not miss the signal.
    header.seq.fetch_add(1, std::memory_order_release);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&header.seq), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// 1500 ms becomes 1 s and 500000000 ns. The wait can end early, for instance on a signal, so
// callers must test their condition again; seen has to be read before that test.
void wait_for_change(SegmentHeader& header, uint32_t seen, uint32_t milliseconds) {
    timespec t{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&header.seq), FUTEX_WAIT, seen, &t, nullptr, 0);
}

SegmentResult open_segment(const char* name, ObjectKind kind, bool create, uint64_t data_size,
                           void (*init)(SegmentHeader&, const void*), const void* init_arg, Segment& out) {
    if (!name || !*name) {
        if (!create) return fail(ERROR_INVALID_PARAMETER);
        const int fd = memfd_create("sorrelin-obj", MFD_CLOEXEC);
        if (fd < 0) return fail(error_of(errno));
        if (!make_segment(fd, kind, data_size, init, init_arg, out)) {
            close(fd);
            return fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        out.name.clear();
        return SegmentResult::created;
    }
    const std::string shm = segment_name(name);
    if (shm.empty()) return fail(ERROR_FILENAME_EXCED_RANGE);
    // Each round either settles or meets a segment another process is just
    // making or removing; a bounded number of rounds settles any such race.
    for (int round = 0; round < 200; ++round) {
        if (create) {
            // O_EXCL lets one process win the creation; the others get EEXIST and go on to open
            // the segment below.
            const int fd = shm_open(shm.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                if (!make_segment(fd, kind, data_size, init, init_arg, out)) {
                    shm_unlink(shm.c_str());
                    close(fd);
                    return fail(ERROR_NOT_ENOUGH_MEMORY);
                }
                out.name = shm;
                return SegmentResult::created;
            }
            if (errno != EEXIST) return fail(error_of(errno));
        }
        const int fd = shm_open(shm.c_str(), O_RDWR | O_CLOEXEC, 0);
        if (fd < 0) {
            // The name vanished between the two calls, so the next round tries to create it again.
            if (errno == ENOENT && create) continue;
            return fail(error_of(errno));
        }
        // Only a segment of the user's own that no one else may open is trusted.
        struct stat st;
        if (fstat(fd, &st) != 0 || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
            close(fd);
            return fail(ERROR_ACCESS_DENIED);
        }
        // A segment just made is ready within moments; one never ready was
        // left half-made by a creator that died, and is removed.
        SegmentHeader* h = nullptr;
        for (int wait = 0; wait < 1000; ++wait) {
            // The creator may not have sized the file yet, and the header may be touched only once
            // its page exists.
            if (fstat(fd, &st) == 0 && uint64_t(st.st_size) >= header_size) {
                if (!h) h = map_header(fd);
                if (h && h->ready.load(std::memory_order_acquire) == segment_ready) break;
            }
            sleep_ms(1);
        }
        if (!h || h->ready.load(std::memory_order_acquire) != segment_ready) {
            if (h) munmap(h, header_size);
            close(fd);
            shm_unlink(shm.c_str());
            if (create) continue;
            return fail(ERROR_FILE_NOT_FOUND);
        }
        if (!lock_segment(*h)) {
            munmap(h, header_size);
            close(fd);
            return fail(ERROR_ACCESS_DENIED);
        }
        if (h->closing) { // its name is going: make it anew
            unlock_segment(*h);
            munmap(h, header_size);
            close(fd);
            sleep_ms(1);
            continue;
        }
        if (h->kind != uint32_t(kind)) {
            unlock_segment(*h);
            munmap(h, header_size);
            close(fd);
            return fail(ERROR_INVALID_HANDLE);
        }
        // Dead holders go first, so that a count of zero means no live process has the segment.
        prune_holders(*h);
        SegmentResult result = SegmentResult::opened;
        if (h->holder_count == 0) { // left by processes that died
            if (!create) {
                // Set under the lock, so a process that has already opened this segment and waits
                // for its mutex starts over instead of joining one without a name.
                h->closing = 1;
                shm_unlink(shm.c_str());
                unlock_segment(*h);
                munmap(h, header_size);
                close(fd);
                return fail(ERROR_FILE_NOT_FOUND);
            }
            // A new object: zero data of the size asked for.
            if (ftruncate(fd, off_t(header_size)) != 0 ||
                ftruncate(fd, off_t(header_size + data_size)) != 0) {
                unlock_segment(*h);
                munmap(h, header_size);
                close(fd);
                return fail(ERROR_NOT_ENOUGH_MEMORY);
            }
            // Cutting the file to its header dropped the old data and growing it gave zeros: with
            // data_size 8192 it went to 4096, then 12288 bytes. The header page kept its held
            // mutex and ready mark, so init has just the state to fill.
            init(*h, init_arg);
            result = SegmentResult::created;
        }
        // Done under the same lock as the closing test, so the last holder cannot remove the name
        // in between.
        const bool held = add_holder(*h);
        unlock_segment(*h);
        if (!held) {
            munmap(h, header_size);
            close(fd);
            return fail(ERROR_TOO_MANY_OPEN_FILES);
        }
        out.header = h;
        out.fd = fd;
        out.name = shm;
        return result;
    }
    return fail(ERROR_NOT_ENOUGH_MEMORY);
}

// A second call does nothing, as header is null by then. If the lock cannot be taken the holder
// list stays as it is, but the mapping and descriptor are still released.
void close_segment(Segment& segment) {
    if (!segment.header) return;
    SegmentHeader& h = *segment.header;
    if (lock_segment(h)) {
        drop_holder(h);
        // Entries of dead processes must not keep the name once the last live holder leaves.
        prune_holders(h);
        if (h.holder_count == 0) {
            h.closing = 1;
            if (!segment.name.empty()) shm_unlink(segment.name.c_str());
        }
        unlock_segment(h);
    }
    munmap(segment.header, header_size);
    if (segment.fd >= 0) close(segment.fd);
    segment.header = nullptr;
    segment.fd = -1;
}

} // namespace sorrelin_win32::detail
