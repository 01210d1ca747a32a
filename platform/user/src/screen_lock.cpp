// The desktop window, locked updates and DCs on the screen: what a drag
// draws by inverting the screen must not be painted over while it shows.
#include "user_detail.h"
#include "sorrelin/gdi.h"
#include "sorrelin/win32/errors.h"

#include <new>

namespace sorrelin_user {

namespace {

// Odd, so never the id of a window.
constexpr uintptr_t kDesktop = 0x10001;

struct Lock {
    uintptr_t window = 0;
    Region desktop_due; // screen
};

Lock& lock() {
    static auto* l = new Lock;
    return *l;
}

bool is_desktop(HWND h) {
    return reinterpret_cast<uintptr_t>(h) == kDesktop;
}

} // namespace

HWND desktop_handle() {
    return reinterpret_cast<HWND>(kDesktop);
}

bool painting_locked(const Window* w) {
    const uintptr_t locked = lock().window;
    if (!locked) return false;
    if (locked == kDesktop) return true;
    for (const Window* a = w; a; a = a->parent)
        if (a->id == locked) return true;
    return false;
}

void keep_desktop_paint(const Region& area) {
    lock().desktop_due.unite(area);
}

} // namespace sorrelin_user

using namespace sorrelin_user;

HWND GetDesktopWindow(void) {
    return desktop_handle();
}

HDC GetDCEx(HWND window, HRGN clip, DWORD flags) {
    if (clip) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!window || is_desktop(window)) return GetDC(nullptr);
    return (flags & DCX_WINDOW) ? GetWindowDC(window) : GetDC(window);
}

BOOL LockWindowUpdate(HWND window) {
    Lock& l = lock();
    if (!window) {
        if (!l.window) return TRUE;
        l.window = 0;
        Region due = l.desktop_due;
        l.desktop_due.clear();
        // What the desktop would have painted meanwhile, now.
        expose(due, nullptr);
        return TRUE;
    }
    // A locked window that died left no lock behind.
    if (l.window && l.window != kDesktop && !state().windows.count(l.window)) l.window = 0;
    if (l.window) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!is_desktop(window) && !live(window)) return FALSE;
    l.window = reinterpret_cast<uintptr_t>(window);
    return TRUE;
}

HWND SorrelinLockedWindow(void) {
    return reinterpret_cast<HWND>(lock().window);
}
