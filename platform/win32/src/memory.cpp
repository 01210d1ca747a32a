// Virtual memory: reservations as inaccessible mappings, commits as changes
// of protection inside a known reservation.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/memory.h"
#include "sorrelin/win32/system_testing.h"

#include <cstdint>
#include <map>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// base -> length. Never destroyed, so that static destructors may release.
std::map<uintptr_t, size_t>& reservations() {
    static auto* map = new std::map<uintptr_t, size_t>;
    return *map;
}

// Calls left until VirtualAlloc is made to fail; 0 means no failure is planned.
int fail_countdown = 0;

size_t page_size() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}

// Gives -1 for a protection not handled here. PROT_NONE is 0, so callers must test for a negative
// value, not for zero.
int protection(DWORD protect) {
    switch (protect) {
    case PAGE_NOACCESS:
        return PROT_NONE;
    case PAGE_READONLY:
        return PROT_READ;
    case PAGE_READWRITE:
        return PROT_READ | PROT_WRITE;
    default:
        return -1;
    }
}

// The reservation holding [begin, end), or end() of the map.
std::map<uintptr_t, size_t>::iterator holding(uintptr_t begin, uintptr_t end) {
    auto& map = reservations();
    // upper_bound finds the first base above begin, so one step back is the last base at or below
    // it. With bases 0x1000 and 0x5000, begin 0x2000 lands on 0x1000.
    auto it = map.upper_bound(begin);
    if (it == map.begin()) return map.end();
    --it;
    if (end < begin || end > it->first + it->second) return map.end();
    return it;
}

template <class T> T fail(DWORD code, T value) {
    SetLastError(code);
    return value;
}

} // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
    // Counted before the arguments are checked, so invalid calls count too. After
    // SorrelinFailVirtualAlloc(2) the first call leaves 1, the second reaches 0 and fails, and
    // later calls run normally.
    if (fail_countdown > 0 && --fail_countdown == 0) return fail<LPVOID>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    const int prot = protection(protect);
    if (size == 0 || prot < 0 || (type & ~DWORD(MEM_COMMIT | MEM_RESERVE)) ||
        !(type & (MEM_COMMIT | MEM_RESERVE)))
        return fail<LPVOID>(ERROR_INVALID_PARAMETER, nullptr);
    const size_t page = page_size();
    if (type & MEM_RESERVE) {
        if (address) return fail<LPVOID>(ERROR_INVALID_PARAMETER, nullptr);
        // Keeps the rounding below from wrapping to a tiny length.
        if (size > SIZE_MAX - page) return fail<LPVOID>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
        // With pages of 4096, a size of 5000 becomes 8192.
        const size_t length = (size + page - 1) / page * page;
        void* p = mmap(nullptr, length, (type & MEM_COMMIT) ? prot : PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return fail<LPVOID>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
        reservations()[uintptr_t(p)] = length;
        return p;
    }
    // The range grows outward to whole pages: address 0x1FFF with size 2 covers 0x1000 up to
    // 0x3000 when pages are 0x1000 long.
    const uintptr_t begin = uintptr_t(address) / page * page;
    const uintptr_t last = uintptr_t(address) + size;
    if (last < uintptr_t(address)) return fail<LPVOID>(ERROR_INVALID_PARAMETER, nullptr);
    const uintptr_t end = (last + page - 1) / page * page;
    if (!address || holding(begin, end) == reservations().end())
        return fail<LPVOID>(ERROR_INVALID_ADDRESS, nullptr);
    if (mprotect(reinterpret_cast<void*>(begin), end - begin, prot) != 0)
        return fail<LPVOID>(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    return reinterpret_cast<LPVOID>(begin);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
    auto& map = reservations();
    if (type == MEM_RELEASE) {
        auto it = map.find(uintptr_t(address));
        // A release takes the exact base and size 0, and gives back the whole reservation.
        if (size != 0 || it == map.end()) return fail(ERROR_INVALID_PARAMETER, FALSE);
        munmap(address, it->second);
        map.erase(it);
        return TRUE;
    }
    if (type == MEM_DECOMMIT && address) {
        const size_t page = page_size();
        const uintptr_t begin = uintptr_t(address) / page * page;
        auto whole = map.find(begin);
        // Size 0 at the base means the whole reservation. Elsewhere a page-aligned address with
        // size 0 gives an empty range, which is refused below.
        const uintptr_t end = size == 0 && whole != map.end()
                                  ? begin + whole->second
                                  : (uintptr_t(address) + size + page - 1) / page * page;
        if (end <= begin || holding(begin, end) == map.end()) return fail(ERROR_INVALID_PARAMETER, FALSE);
        void* p = reinterpret_cast<void*>(begin);
        // Drops the contents, so private anonymous pages read as zeros when committed again. The
        // reservation stays in the map.
        madvise(p, end - begin, MADV_DONTNEED);
        mprotect(p, end - begin, PROT_NONE);
        return TRUE;
    }
    return fail(ERROR_INVALID_PARAMETER, FALSE);
}

void SorrelinFailVirtualAlloc(int nth) {
    fail_countdown = nth > 0 ? nth : 0;
}
