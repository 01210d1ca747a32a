// Accelerator tables: copied entries behind handles that are never
// reused. Translating keys through them comes with the keyboard page.
#include "user_detail.h"

#include "sorrelin/user/menus.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <map>
#include <new>
#include <vector>

namespace {

std::map<uintptr_t, std::vector<ACCEL>>& tables() {
    static auto* t = new std::map<uintptr_t, std::vector<ACCEL>>; // kept for static destructors
    return *t;
}
uintptr_t next_table = 0x30000;

} // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    if (!entries || count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        const uintptr_t id = next_table++;
        tables().emplace(id, std::vector<ACCEL>(entries, entries + count));
        return reinterpret_cast<HACCEL>(id);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    if (!tables().erase(reinterpret_cast<uintptr_t>(table))) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

int CopyAcceleratorTableA(HACCEL table, ACCEL* entries, int count) {
    auto it = tables().find(reinterpret_cast<uintptr_t>(table));
    if (it == tables().end()) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    const int n = static_cast<int>(it->second.size());
    if (!entries) return n;
    const int copied = std::max(0, std::min(count, n));
    std::copy_n(it->second.begin(), copied, entries);
    return copied;
}

int SorrelinAcceleratorCount(void) {
    return static_cast<int>(tables().size());
}
