// Cursors: the system's shapes, cursors made from masks, the current
// cursor and WM_SETCURSOR's default answer. Cursors are never drawn (the
// screen holds windows only); tests read the shape back with GetCursor.
#include "user_detail.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <memory>
#include <new>

namespace sorrelin_user {

namespace {

struct Cursor {
    int id; // the system cursor's number, 0 for a made one
    POINT hot{0, 0};
    SIZE size{0, 0};
};

const Cursor kSystem[] = {{32512}, {32642}, {32643}, {32644}, {32645}};

std::vector<std::unique_ptr<Cursor>>& made() {
    static auto* list = new std::vector<std::unique_ptr<Cursor>>;
    return *list;
}

HCURSOR handle_of(const Cursor& c) {
    return reinterpret_cast<HCURSOR>(const_cast<Cursor*>(&c));
}

HCURSOR system_cursor(LPCSTR name) {
    for (const Cursor& c : kSystem)
        if (name == MAKEINTRESOURCE(c.id)) return handle_of(c);
    return nullptr;
}

HCURSOR& current() {
    static HCURSOR cursor = system_cursor(IDC_ARROW);
    return cursor;
}

// The sizing shape of a border or corner hit code, null for others.
HCURSOR sizing_cursor(int hit) {
    switch (hit) {
    case HTLEFT:
    case HTRIGHT: return system_cursor(IDC_SIZEWE);
    case HTTOP:
    case HTBOTTOM: return system_cursor(IDC_SIZENS);
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return system_cursor(IDC_SIZENWSE);
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return system_cursor(IDC_SIZENESW);
    default: return nullptr;
    }
}

} // namespace

LRESULT default_set_cursor(Window* w, WPARAM wParam, LPARAM lParam) {
    // A child's parent may choose first.
    if ((w->style & WS_CHILD) && w->parent && SendMessageA(w->parent->handle(), WM_SETCURSOR, wParam, lParam))
        return TRUE;
    if (!IsWindow(w->handle())) return TRUE;
    const int hit = static_cast<short>(LOWORD(lParam));
    if (hit == HTCLIENT) {
        if (w->cls->cursor) SetCursor(w->cls->cursor);
        return FALSE;
    }
    if (HCURSOR sizing = sizing_cursor(hit)) {
        SetCursor(sizing);
        return TRUE;
    }
    SetCursor(system_cursor(IDC_ARROW));
    return FALSE;
}

void reset_cursor() {
    current() = system_cursor(IDC_ARROW);
}

} // namespace sorrelin_user

using namespace sorrelin_user;

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
    HCURSOR c = module ? nullptr : system_cursor(name);
    if (!c) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return c;
}

HCURSOR CreateCursor(HINSTANCE, int x, int y, int width, int height, const void* andMask, const void* xorMask) {
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andMask || !xorMask || x < 0 || y < 0 ||
        x >= width || y >= height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        made().push_back(std::make_unique<Cursor>(Cursor{0, POINT{x, y}, SIZE{width, height}}));
        return handle_of(*made().back());
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL DestroyCursor(HCURSOR cursor) {
    auto& list = made();
    const auto it = std::find_if(list.begin(), list.end(),
                                 [cursor](const std::unique_ptr<Cursor>& c) { return handle_of(*c) == cursor; });
    if (it == list.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (current() == cursor) current() = nullptr;
    list.erase(it);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR old = current();
    current() = cursor;
    return old;
}

HCURSOR GetCursor(void) {
    return current();
}
