// The region allocator: reserve address space, commit as allocations reach it.
#include "groundwork_valloc.h"

#include "sorrelin/win32/memory.h"
#include "sorrelin/win32/sysinfo.h"

#include <cstdint>
#include <new>

// g++ says AddressSanitizer is on by a macro, clang by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define GROUNDWORK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GROUNDWORK_ASAN 1
#endif
#endif

#if defined(GROUNDWORK_ASAN)
#include <sanitizer/asan_interface.h>
#define GROUNDWORK_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GROUNDWORK_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GROUNDWORK_POISON(p, n) ((void)(p), (void)(n))
#define GROUNDWORK_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

constexpr uint32_t granule = 65536;

// Rounds up to 64 KB in 32-bit arithmetic, so 0 stays 0 (and so does a size
// within 64 KB of 4 GB).
uint32_t round_reserve(uint32_t n) {
    return ((n - 1) & ~(granule - 1)) + granule;
}

uintptr_t page_end(uintptr_t address) {
    static const uintptr_t page = [] {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        return uintptr_t(info.dwPageSize);
    }();
    return (address + page - 1) / page * page;
}

YVAllocStore::Region* new_region(uint32_t size) {
    auto* r = new (std::nothrow) YVAllocStore::Region{nullptr, nullptr, 0, nullptr};
    if (!r) return nullptr;
    if (size != 0) r->base = VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS);
    if (r->base) {
        r->nextFree = r->base;
        r->remaining = size;
    }
    return r;
}

// Commits n bytes at the region's next free byte and hands them out.
void* take(YVAllocStore::Region* r, uint32_t n) {
    if (!VirtualAlloc(r->nextFree, n, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
    auto* result = static_cast<unsigned char*>(r->nextFree);
    r->nextFree = result + n;
    r->remaining -= n;
    // The rest of the committed page is not handed out yet.
    const uintptr_t end = uintptr_t(result) + n;
    GROUNDWORK_UNPOISON(result, n);
    GROUNDWORK_POISON(reinterpret_cast<void*>(end), page_end(end) - end);
    return result;
}

void release(YVAllocStore::Region* r) {
    if (r->base) {
        const uintptr_t base = uintptr_t(r->base);
        GROUNDWORK_UNPOISON(r->base, page_end(uintptr_t(r->nextFree)) - base);
        VirtualFree(r->base, 0, MEM_RELEASE);
    }
    delete r;
}

void release_list(YVAllocStore::Region* r) {
    while (r) {
        YVAllocStore::Region* next = r->next;
        release(r);
        r = next;
    }
}

} // namespace

void YVAllocStore::Initialize(unsigned long initialReserve) {
    // Beyond 32 bits rounds like the largest value: to nothing reserved.
    m_nReserveSize = round_reserve(initialReserve > UINT32_MAX ? UINT32_MAX : uint32_t(initialReserve));
    m_pCurrent = new_region(m_nReserveSize);
}

void* YVAllocStore::Alloc(unsigned size, unsigned count) {
    const uint64_t product = uint64_t(size) * count;
    if (product == 0 || product > UINT32_MAX || !m_pCurrent) return nullptr;
    const uint32_t n = uint32_t(product);

    for (Region** link = &m_pPartial; *link; link = &(*link)->next) {
        Region* r = *link;
        if (r->remaining < n) continue;
        void* result = take(r, n);
        if (result && r->remaining == 0) {
            *link = r->next;
            r->next = m_pFull;
            m_pFull = r;
        }
        return result;
    }
    if (m_pCurrent->remaining >= n) return take(m_pCurrent, n);

    // A new region: at least double the last reservation, enough for n.
    uint32_t reserve = m_nReserveSize;
    if (reserve == 0) {
        reserve = round_reserve(n);
    } else {
        do {
            if (reserve > UINT32_MAX / 2) {
                reserve = round_reserve(n);
                break;
            }
            reserve *= 2;
        } while (reserve < n);
    }
    Region* fresh = new_region(reserve);
    if (!fresh) return nullptr; // the current region stays current
    m_nReserveSize = reserve;
    Region* old = m_pCurrent;
    Region** list = old->remaining != 0 ? &m_pPartial : &m_pFull;
    old->next = *list;
    *list = old;
    m_pCurrent = fresh;
    if (fresh->remaining < n) return nullptr;
    return take(fresh, n);
}

YVAllocStore::~YVAllocStore() {
    if (m_pCurrent) release(m_pCurrent);
    release_list(m_pFull);
    release_list(m_pPartial);
    m_pCurrent = m_pPartial = m_pFull = nullptr;
}
