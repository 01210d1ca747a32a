// Caller-owned and scratch allocators with guarded blocks at debug level 20.
#include "splinemath/bs_memory.h"

#include "core/alloc_hooks.h"
#include "core/block_room.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Hands out, resizes and releases memory blocks of two kinds, owned and scratch, and reports
// misuse of them on stdout. While BSdbglev is 20, each block carries guard bytes on both sides and
// is entered in BSlist_al and list_sizes; releasing or resizing it looks it up there, tests the
// guards and ends the process on a fault. At other levels the calls go almost straight to the C
// runtime. The level must therefore not change while blocks are live: a plain block is not in the
// list, and a guarded one starts 16 bytes before the pointer the caller holds.
int32_t BSdbglev = 0;
// Entries stay in order of listing, and entry i belongs to list_sizes[i], so the two arrays have
// to change together.
BSallocated_list BSlist_al = {0, 0, nullptr};
// Set by a request for less than one byte and by a free of null. Nothing here clears the two
// flags, so BSmemclean repeats its warnings on later calls.
int16_t BSalloczero = 0;
int16_t BSfreezero = 0;
void* BSlmemptr = nullptr;
// Size in bytes, not words, of the block at BSlmemptr.
int32_t BSlmemnumb = 0;

namespace splinemath::detail {
namespace {
long fail_at = 0;
long requests = 0;
} // namespace

// Arms one simulated failure, counted from this call: with n = 3 the next two requests pass and
// the third fails. Zero or a negative n disarms it.
void fail_allocation_at(long n) {
    fail_at = n;
    requests = 0;
}

long allocation_requests() { return requests; }

// Counts each request that gets this far. Callers ask only after turning away sizes that allocate
// nothing, so those do not shift the count.
bool allocation_should_fail() {
    ++requests;
    if (fail_at > 0 && requests == fail_at) {
        // Disarming here makes the failure happen once, so code that recovers from it can allocate
        // again.
        fail_at = 0;
        return true;
    }
    return false;
}
} // namespace splinemath::detail

namespace {

using splinemath::detail::allocation_should_fail;

constexpr int kDebugLevel = 20;
// The header holds the 4-byte size, 4 unused bytes and the 8-byte front guard. Keeping it at 16
// preserves malloc's usual 16-byte alignment for the caller's part.
constexpr int kHeader = 16;
// Header plus the 8-byte rear guard. A request for 10 bytes takes 34: the caller's bytes lie at
// offsets 16 to 25 and the rear guard at 26 to 33.
constexpr int kOverhead = 24;
constexpr int kListStep = 5000;

// Letters repeated eight times before and after a block. The two kinds share no letter, so the
// guards also tell which routine made the block.
struct GuardKind {
    char front;
    char rear;
};
constexpr GuardKind kOwned{'b', 'e'};
constexpr GuardKind kScratch{'d', 'f'};

// Sizes of the listed blocks, parallel to BSlist_al.pointers. The size stored
// in a block's header can be overwritten by the very damage being reported, so
// rear guards are located through this copy.
int32_t* list_sizes = nullptr;

unsigned char* base_of(void* p) { return static_cast<unsigned char*>(p) - kHeader; }

void print_address(const void* p) {
    std::printf(" *** pointer in question is: 0x%.16" PRIxPTR "\n", reinterpret_cast<uintptr_t>(p));
}

// Ends the process with status 11, so callers need no path for continuing with a damaged heap.
[[noreturn]] void die() {
    std::fflush(stdout);
    std::exit(11);
}

bool guard_is(const unsigned char* g, char c) {
    for (int i = 0; i < 8; ++i)
        if (g[i] != static_cast<unsigned char>(c)) return false;
    return true;
}

// Searches from the newest entry, which finds blocks quickly when they are released in reverse
// order of allocation.
int find_listed(const void* p) {
    for (int i = BSlist_al.count - 1; i >= 0; --i)
        if (BSlist_al.pointers[i] == p) return i;
    return -1;
}

// Closes the gap by shifting the later entries, in both arrays alike. With 5 entries and index 1,
// three entries move down. Indices above the removed one are stale afterwards.
void unlist(int index) {
    int later = BSlist_al.count - index - 1;
    if (later > 0) {
        std::memmove(&BSlist_al.pointers[index], &BSlist_al.pointers[index + 1], later * sizeof(void*));
        std::memmove(&list_sizes[index], &list_sizes[index + 1], later * sizeof(int32_t));
    }
    --BSlist_al.count;
}

bool list_append(void* p, int32_t size) {
    if (BSlist_al.count >= BSlist_al.capacity) {
        int32_t cap = BSlist_al.capacity + kListStep;
        void** ptrs = static_cast<void**>(std::realloc(BSlist_al.pointers, cap * sizeof(void*)));
        if (!ptrs) return false;
        BSlist_al.pointers = ptrs;
        int32_t* sizes = static_cast<int32_t*>(std::realloc(list_sizes, cap * sizeof(int32_t)));
        if (!sizes) return false;
        list_sizes = sizes;
        // Raised only once both arrays have grown. If the second realloc fails, the pointer array
        // is merely longer than recorded and the list remains valid.
        BSlist_al.capacity = cap;
    }
    BSlist_al.pointers[BSlist_al.count] = p;
    list_sizes[BSlist_al.count] = size;
    ++BSlist_al.count;
    return true;
}

// Needs size + 24 bytes at base. The caller's bytes are left alone, so a resized block can be
// guarded again without losing its contents.
void write_guards(unsigned char* base, int32_t size, GuardKind kind) {
    std::memcpy(base, &size, sizeof size);
    std::memset(base + 8, kind.front, 8);
    std::memset(base + kHeader + size, kind.rear, 8);
}

void* guarded_alloc(int32_t size, GuardKind kind) {
    if (size < 1) {
        // Negative sizes set this flag as well as zero.
        BSalloczero = 1;
        return nullptr;
    }
    if (allocation_should_fail()) return nullptr;
    if (BSdbglev != kDebugLevel) return std::malloc(size);
    auto* base = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + kOverhead));
    if (!base) return nullptr;
    // Makes use of unset memory show up: a double read from these bytes is a NaN and an int32_t is
    // -1.
    std::memset(base + kHeader, 0xFF, size);
    write_guards(base, size, kind);
    void* p = base + kHeader;
    if (!list_append(p, size)) {
        // An unlisted block could not be released later, since lookup_or_die would end the
        // process, so it is given back at once.
        std::free(base);
        return nullptr;
    }
    return p;
}

// Checks a listed block released through a routine of kind `own`; reports and
// ends the process on any fault.
void check_release(void* p, int index, GuardKind own, GuardKind other, bool scratch_routine) {
    unsigned char* base = base_of(p);
    const unsigned char* front = base + 8;
    const unsigned char* rear = base + kHeader + list_sizes[index];
    bool front_own = guard_is(front, own.front), rear_own = guard_is(rear, own.rear);
    if (front_own && rear_own) return;
    const char* where = scratch_routine ? "stackallocated" : "allocated";
    // This test has to come before the damage tests. A sound block of the other kind fails both of
    // its own guard checks and would otherwise be reported as overwritten on both sides.
    if (guard_is(front, other.front) && guard_is(rear, other.rear)) {
        std::printf(scratch_routine ? " *** attempt to stackdeallocate allocated memory ***\n"
                                    : " *** attempt to deallocate stackallocated memory ***\n");
    } else if (!front_own && rear_own) {
        std::printf(" *** memory scratch before %s memory ***\n", where);
    } else if (front_own) {
        std::printf(" *** memory scratch after %s memory ***\n", where);
    } else {
        std::printf(" *** memory scratch before and after %s memory ***\n", where);
    }
    print_address(p);
    die();
}

// Ends the process for a pointer that is not listed, such as one already released or one pointing
// into the middle of a block.
int lookup_or_die(void* p) {
    int index = find_listed(p);
    if (index < 0) {
        std::printf(" *** attempt to deallocate an invalid pointer ***\n");
        die();
    }
    return index;
}

void guarded_free(void* p, GuardKind own, GuardKind other, bool scratch_routine) {
    if (!p) {
        // Freeing null is harmless but recorded at every debug level, for BSmemclean to report.
        BSfreezero = 1;
        return;
    }
    if (BSdbglev != kDebugLevel) {
        std::free(p);
        return;
    }
    // Look the block up before touching it: a stale pointer must be reported,
    // not read or handed to the runtime.
    int index = lookup_or_die(p);
    // The check must precede unlist, which shifts list_sizes and makes index refer to another
    // block.
    check_release(p, index, own, other, scratch_routine);
    unlist(index);
    std::free(base_of(p));
}

constexpr uint32_t kPoison = 0x7FFFFFFF;

void fill_poison(void* p, int32_t words) {
    // The volatile stores keep the compiler from dropping the fill as dead, since BSpoisonmem
    // frees the block and BSpoisonstk leaves its buffer right afterwards. The memory must be
    // aligned for 32-bit words.
    auto* w = static_cast<volatile uint32_t*>(p);
    for (int32_t i = 0; i < words; ++i) w[i] = kPoison;
}

// Checks shared by BSlockmem and BSpoisonmem; returns null after a message.
void* poison_block(int32_t n) {
    if (n < 1) {
        std::printf("n is a negative number.");
        return nullptr;
    }
    if (n % 4 != 0) {
        std::printf("*** The number of allocated bytes must be divisible by 4.\n");
        return nullptr;
    }
    // Taken straight from malloc, so the block is neither listed nor counted as a request, and
    // BSchkmemo and BSmemclean do not see it.
    void* p = std::malloc(n);
    if (!p) {
        std::printf("*** insufficient memory\n");
        return nullptr;
    }
    fill_poison(p, n / 4);
    return p;
}

// Kind of a listed block by its front guard, or null when the front is damaged.
const GuardKind* kind_of(const unsigned char* front) {
    if (front[0] == 'd' && guard_is(front, 'd')) return &kScratch;
    if (front[0] == 'b' && guard_is(front, 'b')) return &kOwned;
    return nullptr;
}

// Prefers the listed size and falls back on the one in the header for a pointer that is not
// listed, which then must have a readable header in front of it.
int32_t block_size(void* p) {
    int index = find_listed(p);
    if (index >= 0) return list_sizes[index];
    int32_t size;
    std::memcpy(&size, base_of(p), sizeof size);
    return size;
}

} // namespace

void* BSdbgalloc(int32_t size) { return guarded_alloc(size, kOwned); }
void* BSdbgsalloc(int32_t size) { return guarded_alloc(size, kScratch); }
void BSdbgfree(void* pointer) { guarded_free(pointer, kOwned, kScratch, false); }
void BSdbgsfree(void* pointer) { guarded_free(pointer, kScratch, kOwned, true); }

// Resizes an owned block; null allocates and size 0 releases. When it returns null for a negative
// size or for lack of memory, the old block is still valid and still belongs to the caller.
void* BSdbgralloc(void* pointer, int32_t size) {
    if (size < 0) {
        std::printf("Warning: there has been an attempt to allocate negative bytes of memory.\n\n");
        return nullptr;
    }
    if (BSdbglev != kDebugLevel) {
        // Handled apart because the result of realloc with size 0 depends on the runtime.
        if (size == 0) {
            std::free(pointer);
            return nullptr;
        }
        if (allocation_should_fail()) return nullptr;
        return std::realloc(pointer, size);
    }
    int index = -1;
    if (pointer) {
        index = lookup_or_die(pointer);
        // Damage is reported before realloc can move the block and its evidence.
        check_release(pointer, index, kOwned, kScratch, false);
    }
    if (size == 0) {
        if (pointer) {
            unlist(index);
            std::free(base_of(pointer));
        }
        return nullptr;
    }
    if (allocation_should_fail()) return nullptr;
    if (!pointer) {
        // A fresh block: guarded like BSdbgalloc's, but the caller's bytes are
        // not filled.
        auto* base = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size) + kOverhead));
        if (!base) return nullptr;
        write_guards(base, size, kOwned);
        if (!list_append(base + kHeader, size)) {
            std::free(base);
            return nullptr;
        }
        return base + kHeader;
    }
    // Make room in the list first so that a moved block can always be listed.
    if (BSlist_al.count >= BSlist_al.capacity) {
        // Appends the pointer a second time only to make both arrays grow, then drops the extra
        // entry by lowering the count. At 5000 of 5000 entries the capacity becomes 10000 and the
        // count stays 5000.
        if (!list_append(pointer, size)) return nullptr;
        --BSlist_al.count;
    }
    auto* base = static_cast<unsigned char*>(std::realloc(base_of(pointer), static_cast<size_t>(size) + kOverhead));
    if (!base) return nullptr;
    // The rear guard moves with the end: growing from 8 to 32 bytes shifts it from offset 24 to
    // 48. The old guard letters stay inside the caller's part, and the added bytes are not filled
    // with 0xFF.
    write_guards(base, size, kOwned);
    void* moved = base + kHeader;
    if (moved == pointer) {
        list_sizes[index] = size;
        return pointer;
    }
    // A moved block leaves its old place and becomes the newest entry. The append needs no check
    // because unlist has just freed a slot.
    unlist(index);
    list_append(moved, size);
    return moved;
}

// Only prints its finding and does not end the process. The front guard decides the kind and with
// it the letter expected at the rear, so a damaged front ends the check early.
void BSchkmem1(void* pointer) {
    if (!pointer) {
        std::printf(" *** input pointer is NULL ***\n");
        return;
    }
    if (BSdbglev != kDebugLevel) {
        std::printf(" *** BSdbglev is NOT 20 ***\n");
        return;
    }
    unsigned char* base = base_of(pointer);
    const GuardKind* kind = kind_of(base + 8);
    if (!kind) {
        std::printf(" *** memory scratch before allocated memory ***\n");
        return;
    }
    if (!guard_is(base + kHeader + block_size(pointer), kind->rear)) {
        std::printf(" *** memory scratch after allocated memory ***\n");
        return;
    }
    std::printf(kind == &kOwned ? " *** allocated memory not scratched ***\n"
                                : " *** stackallocated memory not scratched ***\n");
}

// Checks listed blocks of both kinds from the oldest on and stops at the first damaged one. The
// closing message appears only if the whole list passed, or was empty.
void BSchkmemo(void) {
    if (BSdbglev != kDebugLevel) {
        std::printf(" *** BSdbglev is NOT 20 ***\n");
        return;
    }
    if (BSlist_al.count == 0)
        std::printf(" *** NO memory currently allocated\n");
    else
        std::printf(" *** checking %d pointer(s) of allocated memory ...\n", BSlist_al.count);
    for (int i = 0; i < BSlist_al.count; ++i) {
        void* p = BSlist_al.pointers[i];
        unsigned char* base = base_of(p);
        const GuardKind* kind = kind_of(base + 8);
        if (!kind) {
            std::printf(" *** memory scratch BEFORE allocated memory ***\n");
            print_address(p);
            return;
        }
        if (!guard_is(base + kHeader + list_sizes[i], kind->rear)) {
            std::printf(" *** memory scratch AFTER allocated memory: ***\n");
            print_address(p);
            return;
        }
    }
    std::printf(" *** NO allocated memory scratched ***\n");
}

// Keeps one poisoned block at a time; while it is held, another call prints a message and changes
// nothing.
void BSlockmem(int32_t size) {
    if (BSlmemptr) {
        std::printf("*** Memory has already been allocated and locked.\n");
        return;
    }
    void* p = poison_block(size);
    if (!p) return;
    BSlmemptr = p;
    BSlmemnumb = size;
    std::printf("Poisoning is complete. Address = 0x%.16" PRIxPTR "\n", reinterpret_cast<uintptr_t>(p));
}

void BSchklmem(void) {
    if (!BSlmemptr) return;
    const auto* bytes = static_cast<const unsigned char*>(BSlmemptr);
    // The bytes of kPoison as a little-endian machine stores them.
    static constexpr unsigned char pattern[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    for (int32_t w = 0; w < BSlmemnumb / 4; ++w) {
        if (std::memcmp(bytes + 4 * w, pattern, 4) != 0) {
            std::printf("The locked memory has been corrupted.\n");
            return;
        }
    }
}

// Frees the block right after filling it, so the pattern is left in heap memory that a later
// malloc may hand out again.
void BSpoisonmem(int32_t size) {
    void* p = poison_block(size);
    if (!p) return;
    std::printf("Poisoning is completed. Address = 0x%.16" PRIxPTR "\n", reinterpret_cast<uintptr_t>(p));
    std::free(p);
}

void BSpoisonstk(int32_t size) {
    constexpr int32_t kStack = 100000;
    if (size > kStack) {
        std::printf("*** stack is too small\n");
        return;
    }
    alignas(4) unsigned char buffer[kStack];
    // Rounds down to whole words: a size of 10 fills 8 bytes, and a size below 4 fills nothing.
    // The buffer takes its full length on the stack either way.
    if (size >= 4) fill_poison(buffer, size / 4);
    std::printf("Poisoning is completed. address = 0x%.16" PRIxPTR "\n", reinterpret_cast<uintptr_t>(buffer));
}

// Each warning has its own decimal digit in the result: 101 means an empty request and unfreed
// blocks, but no freed null. Blocks are counted only if they were listed, that is, allocated at
// debug level 20.
int32_t BSmemclean(void) {
    int32_t flags = 0;
    if (BSalloczero) {
        std::printf("Warning: there has been an attempt to allocate 0 bytes of memory.\n\n");
        flags += 1;
    }
    if (BSfreezero) {
        std::printf("Warning: there has been an attempt to free a NULL pointer.\n\n");
        flags += 10;
    }
    if (BSlist_al.count != 0) {
        std::printf("Warning: there are %d unfreed pointers.\n\n", BSlist_al.count);
        flags += 100;
    }
    return flags;
}

namespace splinemath::detail {

// Bytes the caller may use at pointer, or -1 for null. At debug level 20 this is the size asked
// for, and a scratch block, an unlisted one or one with a damaged front guard also gives -1.
int32_t owned_block_room(const void* pointer) {
    if (!pointer) return -1;
    void* p = const_cast<void*>(pointer);
    if (BSdbglev != kDebugLevel) {
        // The runtime may report more than was requested. The result is capped to fit int32_t.
        const size_t room = malloc_usable_size(p);
        return room > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(room);
    }
    const int index = find_listed(p);
    if (index < 0 || kind_of(base_of(p) + 8) != &kOwned) return -1;
    return list_sizes[index];
}

} // namespace splinemath::detail
