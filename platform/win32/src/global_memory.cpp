// Global memory blocks. A movable block's handle is its record, a fixed
// one's its address; both are looked up, so a stale or foreign handle is
// refused rather than followed.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/memory.h"
#include "sorrelin/win32/testing.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace {

// Allocates, locks, counts and frees memory blocks on the C++ heap, with a mutex-guarded map from
// handle to Block as the record of what is live. GlobalAlloc adds an entry, GlobalLock finds the
// data through it and GlobalUnlock undoes one lock, until GlobalFree removes entry and memory
// together. The one mutex is held for each use of the map.
struct Block {
    unsigned char* data = nullptr;
    unsigned locks = 0;
    bool moveable = false;
};

std::mutex& guard() {
    static auto* m = new std::mutex;
    return *m;
}

// handle -> block. Never destroyed, so that static destructors may free.
std::map<HGLOBAL, Block>& blocks() {
    static auto* map = new std::map<HGLOBAL, Block>;
    return *map;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    if (flags & ~static_cast<UINT>(GMEM_MOVEABLE | GMEM_ZEROINIT)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A block of 0 bytes still has an address of its own.
    auto* data = new (std::nothrow) unsigned char[bytes ? bytes : 1];
    if (!data) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & GMEM_ZEROINIT) std::memset(data, 0, bytes);
    Block* record = nullptr;
    HGLOBAL handle = data;
    if (flags & GMEM_MOVEABLE) {
        // Only this record's address matters, as a handle distinct from the data pointer; the live
        // fields are in the map entry.
        record = new (std::nothrow) Block;
        if (!record) {
            delete[] data;
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        handle = record;
    }
    try {
        std::lock_guard<std::mutex> lock(guard());
        blocks().emplace(handle, Block{data, 0, (flags & GMEM_MOVEABLE) != 0});
    } catch (const std::bad_alloc&) {
        // Nothing was registered, so both allocations are still owned here; record is null for a
        // fixed block.
        delete record;
        delete[] data;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return handle;
}

LPVOID GlobalLock(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(guard());
    auto it = blocks().find(memory);
    if (it == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Fixed blocks are not counted, so GlobalUnlock on one reports ERROR_NOT_LOCKED.
    if (it->second.moveable) ++it->second.locks;
    return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(guard());
    auto it = blocks().find(memory);
    if (it == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (it->second.locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // FALSE with ERROR_SUCCESS means the last lock is gone: after two locks, the first unlock
    // returns TRUE and the second ends here.
    if (--it->second.locks == 0) {
        SetLastError(ERROR_SUCCESS);
        return FALSE;
    }
    return TRUE;
}

// Frees whatever the lock count. Null means success; on failure the handle comes back.
HGLOBAL GlobalFree(HGLOBAL memory) {
    std::lock_guard<std::mutex> lock(guard());
    auto it = blocks().find(memory);
    if (it == blocks().end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    delete[] it->second.data;
    // Read before erase invalidates the iterator.
    const bool moveable = it->second.moveable;
    blocks().erase(it);
    if (moveable) delete static_cast<Block*>(memory);
    return nullptr;
}

int SorrelinGlobalCount() {
    std::lock_guard<std::mutex> lock(guard());
    return static_cast<int>(blocks().size());
}
