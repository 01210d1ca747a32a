// File mappings: read-only views of files, and shared memory in segments
// (the data after the segment's header page).
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/file_mapping.h"
#include "detail.h"
#include "kernel_objects.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <new>

using namespace sorrelin_win32::detail;

namespace {

constexpr uint64_t granularity = 65536;

// Backs both kinds of mapping, and file_fd tells them apart: zero or more is a view source on a
// file, -1 means shared memory in segment. The object owns its descriptor and segment and gives
// them up in the destructor, so deleting a half-built one is enough to clean up.
struct Mapping : KernelObject {
    int file_fd = -1; // a file's own descriptor; shared memory uses the segment's
    Segment segment;
    uint64_t size = 0;
    bool writable = false; // made PAGE_READWRITE and opened for writing
    Mapping() : KernelObject(ObjectKind::mapping) {}
    ~Mapping() override {
        if (file_fd >= 0) close(file_fd);
        close_segment(segment);
    }
};

struct View {
    size_t length;
    Mapping* mapping;
};

// UnmapViewOfFile gets only a base address, so this table keeps the length and the mapping for it.
// Hold the mutex for each access to by_base.
struct Views {
    std::mutex mutex;
    std::map<const void*, View> by_base;
};

Views& views() {
    static auto* v = new Views; // never destroyed, as the handle table
    return *v;
}

struct MappingState {
    uint64_t size;
    uint32_t protect;
};

// Callback for open_segment: puts the size and protection in the segment header, where
// shared_mapping reads them back.
void init_mapping(SegmentHeader& h, const void* arg) {
    const auto* s = static_cast<const MappingState*>(arg);
    h.state.mapping.size = s->size;
    h.state.mapping.protect = s->protect;
}

HANDLE fail(DWORD code) {
    SetLastError(code);
    return nullptr;
}

HANDLE file_mapping(HANDLE file, DWORD protect, uint64_t size, LPCSTR name) {
    const int fd = file_descriptor(file);
    if (fd < 0) return fail(ERROR_INVALID_HANDLE);
    if (name && *name) return fail(ERROR_NOT_SUPPORTED);
    if ((protect & 0xFF) != PAGE_READONLY) return fail(ERROR_INVALID_PARAMETER);
    // Even a read-only mmap needs a descriptor open for reading, so a write-only file is turned
    // away before a mapping is made.
    if ((fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY) return fail(ERROR_ACCESS_DENIED);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail(ERROR_INVALID_HANDLE);
    const uint64_t file_size = uint64_t(st.st_size);
    // Size 0 asks for the whole file, which leaves nothing to map when the file is empty. A size
    // beyond the end is refused next, as the file is not grown.
    if (size == 0 && file_size == 0) return fail(ERROR_FILE_INVALID);
    if (size > file_size) return fail(ERROR_NOT_ENOUGH_MEMORY);
    auto* m = new (std::nothrow) Mapping;
    if (!m) return fail(ERROR_NOT_ENOUGH_MEMORY);
    // The mapping takes its own descriptor, so the caller may close the file handle while the
    // mapping is still in use.
    m->file_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (m->file_fd < 0) {
        delete m;
        return fail(ERROR_TOO_MANY_OPEN_FILES);
    }
    m->size = size ? size : file_size;
    return register_object(m);
}

// Shared memory made or opened; exists tells which.
HANDLE shared_mapping(const char* name, bool create, uint64_t size, uint32_t protect, bool want_write,
                      bool& exists) {
    auto* m = new (std::nothrow) Mapping;
    if (!m) return fail(ERROR_NOT_ENOUGH_MEMORY);
    const MappingState state{size, protect};
    const SegmentResult r =
        open_segment(name, ObjectKind::mapping, create, size, init_mapping, &state, m->segment);
    if (r == SegmentResult::failed) {
        // The error is saved before the delete, so nothing the destructor does can replace it.
        const DWORD e = GetLastError();
        delete m;
        return fail(e);
    }
    exists = r == SegmentResult::opened;
    // Size and protection come from the header, not from the arguments: OpenFileMappingA passes 0
    // for both, and a segment that already exists keeps its own. Asking for PAGE_READWRITE on one
    // made PAGE_READONLY therefore fails with ERROR_ACCESS_DENIED.
    m->size = m->segment.header->state.mapping.size;
    const bool made_writable = (m->segment.header->state.mapping.protect & 0xFF) == PAGE_READWRITE;
    if (want_write && !made_writable) {
        delete m;
        return fail(ERROR_ACCESS_DENIED);
    }
    m->writable = made_writable && want_write;
    return register_object(m);
}

} // namespace

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumHigh,
                          DWORD maximumLow, LPCSTR name) {
    const uint64_t size = uint64_t(maximumHigh) << 32 | maximumLow;
    // INVALID_HANDLE_VALUE asks for shared memory rather than a file. That needs a size other than
    // 0, since there is no file to take one from.
    if (file != INVALID_HANDLE_VALUE) return file_mapping(file, protect, size, name);
    const DWORD page = protect & 0xFF;
    if ((page != PAGE_READONLY && page != PAGE_READWRITE) || size == 0) return fail(ERROR_INVALID_PARAMETER);
    bool exists = false;
    HANDLE h = shared_mapping(name, true, size, page, page == PAGE_READWRITE, exists);
    // The handle is valid in both cases, so the last error is the only sign of whether the memory
    // is new. It is set on success too, so an old code cannot mislead the caller.
    if (h) SetLastError(exists ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name) {
    if (!name || !*name) return fail(ERROR_INVALID_PARAMETER);
    bool exists = false;
    return shared_mapping(name, false, 0, 0, (access & FILE_MAP_WRITE) != 0, exists);
}

LPVOID MapViewOfFileEx(HANDLE handle, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes,
                       LPVOID address) {
    auto* m = static_cast<Mapping*>(find_object(handle, ObjectKind::mapping));
    if (!m) return nullptr;
    if (access == FILE_MAP_COPY) return fail(ERROR_INVALID_PARAMETER); // copy-on-write views are not provided
    const bool write = access & FILE_MAP_WRITE;
    if (!write && !(access & FILE_MAP_READ)) return fail(ERROR_INVALID_PARAMETER);
    if (write && !m->writable) return fail(ERROR_ACCESS_DENIED);
    const uint64_t offset = uint64_t(offsetHigh) << 32 | offsetLow;
    // Offsets go in steps of 64 KiB: 65536 is accepted and 4096 is not.
    if (offset % granularity) return fail(ERROR_MAPPED_ALIGNMENT);
    // Subtracting after the offset check avoids the overflow that offset + bytes could cause. With
    // size 100000 and offset 65536, up to 34464 bytes may be mapped, and bytes 0 takes all of
    // them.
    if (offset >= m->size || bytes > m->size - offset) return fail(ERROR_ACCESS_DENIED);
    const size_t length = bytes ? bytes : size_t(m->size - offset);
    const int fd = m->file_fd >= 0 ? m->file_fd : m->segment.fd;
    // Shared memory starts after the segment's header, so the header is skipped here; a file's
    // data starts at 0.
    const uint64_t at = (m->file_fd >= 0 ? 0 : header_size) + offset;
    // MAP_FIXED_NOREPLACE fails if the wanted range is in use, where plain MAP_FIXED would replace
    // what is mapped there.
    void* p = mmap(address, length, write ? PROT_READ | PROT_WRITE : PROT_READ,
                   MAP_SHARED | (address ? MAP_FIXED_NOREPLACE : 0), fd, off_t(at));
    if (p == MAP_FAILED) return fail(address ? ERROR_INVALID_ADDRESS : ERROR_NOT_ENOUGH_MEMORY);
    if (address && p != address) { // a kernel that only takes the address as a hint
        munmap(p, length);
        return fail(ERROR_INVALID_ADDRESS);
    }
    {
        std::lock_guard<std::mutex> lock(views().mutex);
        views().by_base[p] = View{length, m};
    }
    // The view holds its own reference, given back in UnmapViewOfFile, so the mapping's handle can
    // be closed while the view is still in use.
    retain_object(m);
    return p;
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes) {
    return MapViewOfFileEx(mapping, access, offsetHigh, offsetLow, bytes, nullptr);
}

BOOL UnmapViewOfFile(LPCVOID base) {
    View view;
    {
        std::lock_guard<std::mutex> lock(views().mutex);
        auto it = views().by_base.find(base);
        if (it == views().by_base.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        view = it->second;
        // The entry must go before munmap: once the range is free, another thread could map at the
        // same base, and a later erase would remove that thread's entry.
        views().by_base.erase(it);
    }
    munmap(const_cast<void*>(base), view.length);
    release_object(view.mapping);
    return TRUE;
}
