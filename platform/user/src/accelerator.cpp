// Accelerator tables: copied entries behind handles that are never
// reused, loaded from resources and translating key messages into
// commands.
#include "user_detail.h"

#include "sorrelin/user/menus.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/resources.h"

#include <algorithm>
#include <map>
#include <new>
#include <vector>

namespace {

std::map<uintptr_t, std::vector<ACCEL>>& tables() {
    static auto* t = new std::map<uintptr_t, std::vector<ACCEL>>; // kept for static destructors
    return *t;
}
// Counts up and is never wound back, so a stale handle finds no table instead of somebody else's.
uintptr_t next_table = 0x30000;

} // namespace

HACCEL CreateAcceleratorTableA(const ACCEL* entries, int count) {
    // An empty table is a table: removing every key must reach the frame.
    if ((!entries && count > 0) || count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        const uintptr_t id = next_table++;
        // With a count of 0 entries is not read, so null is accepted there. The table holds its
        // own copy, and the caller may free the array afterwards.
        tables().emplace(id, count ? std::vector<ACCEL>(entries, entries + count) : std::vector<ACCEL>());
        return reinterpret_cast<HACCEL>(id);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL DestroyAcceleratorTable(HACCEL table) {
    // erase gives the number removed, so a null, unknown or already destroyed handle ends up here
    // with 0.
    if (!tables().erase(reinterpret_cast<uintptr_t>(table))) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// With null entries the result is the table's full size, so a caller can measure before copying.
// Otherwise count is clamped: for a table of 5, a count of 3 copies 3 and a count of -1 copies
// none.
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

namespace {

constexpr size_t kRecord = 8; // flags, key, command, pad; the last flagged 0x80
constexpr size_t kMostEntries = 32767;

// Built byte by byte, low byte first, so the data needs no alignment: bytes 34 12 (hex) give
// 0x1234.
WORD word_at(const BYTE* p) {
    return static_cast<WORD>(p[0] | p[1] << 8);
}

} // namespace

HACCEL LoadAcceleratorsA(HINSTANCE module, LPCSTR name) {
    HRSRC r = FindResourceA(module, name, RT_ACCELERATOR);
    if (!r) return nullptr;
    const DWORD size = SizeofResource(module, r);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, r)));
    // Only whole records up to the one marked last; anything else is not a table.
    if (!data || size == 0 || size % kRecord != 0 || size / kRecord > kMostEntries) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    std::vector<ACCEL> entries;
    try {
        for (size_t at = 0; at < size; at += kRecord) {
            const WORD flags = word_at(data + at);
            // The end mark is stripped from the stored flags: 0x89 is kept as 0x09 and ends the
            // table at this entry. Records after the marked one are ignored.
            entries.push_back(ACCEL{static_cast<BYTE>(flags & 0x7F), word_at(data + at + 2), word_at(data + at + 4)});
            if (flags & 0x80) return CreateAcceleratorTableA(entries.data(), static_cast<int>(entries.size()));
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Reached when no record carried the end mark; the entries gathered so far are dropped.
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
}

int TranslateAcceleratorA(HWND window, HACCEL table, LPMSG msg) {
    if (!msg) return 0;
    // The handle is checked before the kind of message, so a dead table sets the error even for
    // messages that are no keys.
    auto it = tables().find(reinterpret_cast<uintptr_t>(table));
    if (it == tables().end()) {
        SetLastError(ERROR_INVALID_ACCEL_HANDLE);
        return 0;
    }
    const UINT m = msg->message;
    const bool key = m == WM_KEYDOWN || m == WM_SYSKEYDOWN, character = m == WM_CHAR || m == WM_SYSCHAR;
    if (!key && !character) return 0;
    // The modifiers down now, in the same bits as an entry's fVirt so that the two compare
    // directly.
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) held |= FCONTROL;
    if (GetKeyState(VK_MENU) & 0x8000) held |= FALT;
    for (const ACCEL& a : it->second) {
        // A virtual key entry needs exactly the held modifiers: one for Ctrl+S does not fire on
        // Ctrl+Shift+S. A character entry ignores Shift and Ctrl, and its FALT must agree with the
        // message being WM_SYSCHAR.
        bool match;
        if (a.fVirt & FVIRTKEY) match = key && a.key == msg->wParam && (a.fVirt & (FSHIFT | FCONTROL | FALT)) == held;
        else match = character && a.key == msg->wParam && ((a.fVirt & FALT) != 0) == (m == WM_SYSCHAR);
        if (!match) continue;
        if (!IsWindow(window)) return 0;
        // The handler may destroy this very table, so neither the iterator nor the entry is
        // touched after the call. The high word 1 marks the command as coming from an accelerator.
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(a.cmd, 1), 0);
        return 1;
    }
    return 0;
}
