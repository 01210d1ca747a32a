// Window data: the long values, extra bytes and the text.
#include "user_detail.h"
#include "sorrelin/win32/errors.h"

#include <cstring>
#include <new>

namespace sorrelin_user {

// Stores the text without sending WM_SETTEXT, unlike SetWindowTextA, which goes through the
// window's procedure.
void set_text(Window* w, const char* text) {
    w->text = text ? text : "";
}

namespace {

// A top-level window's new owner: the top-level window of owner, or none.
bool set_owner(Window* w, HWND owner) {
    // The relation of a child is its parent, held in another field, so a child is refused here.
    if (w->style & WS_CHILD) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Stays null when owner is null, which removes the present owner.
    Window* o = nullptr;
    if (owner) {
        o = live(owner);
        if (!o) return false;
        // Owners are top-level windows: given a button in a dialog, this climbs to the dialog.
        while (o->parent)
            o = o->parent;
        // The walk starts at o itself, so a window cannot own itself either. If A owns B, making B
        // the owner of A goes from B to A and is refused. A ring would keep walks along owner, as
        // in keep_owned_above, from ending.
        for (Window* a = o; a; a = a->owner)
            if (a == w) { // no owner of its own owner
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
    }
    w->owner = o;
    return true;
}

// The whole value must lie inside the extra bytes: with 8 of them, an 8-byte value fits at index
// 0, but at index 4 it would end at 12 and is refused. The sign is tested before the cast, which
// would turn a negative index into a huge one.
bool extra_slot(Window* w, int index, size_t bytes) {
    if (index < 0 || static_cast<size_t>(index) + bytes > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    return true;
}

// The named indices are negative and stand for fields of the window; others are byte offsets into
// extra. Only for those does bytes matter: 4 from the LONG calls, sizeof(LONG_PTR) from the
// LONG_PTR ones.
bool get(Window* w, int index, size_t bytes, LONG_PTR& value) {
    switch (index) {
    case GWLP_WNDPROC: value = reinterpret_cast<LONG_PTR>(w->proc); return true;
    case GWLP_HINSTANCE: value = reinterpret_cast<LONG_PTR>(w->instance); return true;
    case GWLP_HWNDPARENT:
        value = reinterpret_cast<LONG_PTR>(w->parent ? w->parent->handle() : w->owner ? w->owner->handle() : nullptr);
        return true;
    case GWLP_ID: value = w->child_id; return true;
    case GWL_STYLE: value = static_cast<LONG>(w->style); return true;
    case GWL_EXSTYLE: value = static_cast<LONG>(w->ex_style); return true;
    case GWLP_USERDATA: value = w->user_data; return true;
    }
    if (!extra_slot(w, index, bytes)) return false;
    // An offset need not be aligned for its type, hence memcpy. A 4-byte value is widened with its
    // sign, so a stored -1 reads back as -1.
    if (bytes == 4) {
        int32_t v;
        std::memcpy(&v, w->extra.data() + index, 4);
        value = v;
    } else {
        std::memcpy(&value, w->extra.data() + index, sizeof value);
    }
    return true;
}

bool put(Window* w, int index, size_t bytes, LONG_PTR value) {
    switch (index) {
    case GWLP_WNDPROC: w->proc = reinterpret_cast<WNDPROC>(value); return true;
    case GWLP_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return true;
    case GWLP_ID: w->child_id = value; return true;
    case GWL_STYLE: {
        const DWORD visible = w->style & WS_VISIBLE;
        w->style = static_cast<DWORD>(value);
        // visible_chain requires the window's own WS_VISIBLE, so this repaints only when the bit
        // has just been turned on and the ancestors show as well.
        if ((w->style & WS_VISIBLE) != visible && visible_chain(w)) invalidate_all(w);
        return true;
    }
    case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); return true;
    case GWLP_USERDATA: w->user_data = value; return true;
    case GWLP_HWNDPARENT: return set_owner(w, reinterpret_cast<HWND>(value));
    }
    if (!extra_slot(w, index, bytes)) return false;
    if (bytes == 4) {
        const auto v = static_cast<int32_t>(value);
        std::memcpy(w->extra.data() + index, &v, 4);
    } else {
        std::memcpy(w->extra.data() + index, &value, sizeof value);
    }
    return true;
}

} // namespace

} // namespace sorrelin_user

using namespace sorrelin_user;

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    Window* w = live(window);
    LONG_PTR v = 0;
    return w && get(w, index, sizeof(LONG_PTR), v) ? v : 0;
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    Window* w = live(window);
    LONG_PTR old = 0;
    if (!w || !get(w, index, sizeof(LONG_PTR), old)) return 0;
    if (!put(w, index, sizeof(LONG_PTR), value)) return 0;
    // A result of 0 may be a failure or simply the old value; clearing the error on success lets
    // the caller tell them apart.
    SetLastError(0);
    return old;
}

LONG GetWindowLongA(HWND window, int index) {
    Window* w = live(window);
    LONG_PTR v = 0;
    return w && get(w, index, 4, v) ? static_cast<LONG>(v) : 0;
}

LONG SetWindowLongA(HWND window, int index, LONG value) {
    Window* w = live(window);
    LONG_PTR old = 0;
    if (!w || !get(w, index, 4, old)) return 0;
    if (index == GWLP_WNDPROC) { // a procedure does not fit 32 bits
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (!put(w, index, 4, value)) return 0;
    SetLastError(0);
    return static_cast<LONG>(old);
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    Window* w = live(window);
    return w ? static_cast<BOOL>(deliver(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""))) : FALSE;
}

int GetWindowTextA(HWND window, LPSTR buffer, int size) {
    Window* w = live(window);
    if (!w || !buffer || size <= 0) return 0;
    // If the procedure leaves the buffer alone, the caller still gets an empty string.
    buffer[0] = 0;
    return static_cast<int>(deliver(w, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND window) {
    Window* w = live(window);
    return w ? static_cast<int>(deliver(w, WM_GETTEXTLENGTH, 0, 0)) : 0;
}
