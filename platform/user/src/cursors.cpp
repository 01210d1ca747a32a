// Cursors: the system's shapes, cursors made from masks or loaded from a
// module's resources, the current cursor, its display count and
// WM_SETCURSOR's default answer. Cursors are never drawn (the screen holds
// windows only); tests read the shape back with GetCursor and the testing
// hooks.
#include "user_detail.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/resources.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace sorrelin_user {

namespace {

struct Cursor {
    int id; // the system cursor's number, 0 for a made one
    POINT hot{0, 0};
    SIZE size{0, 0};
    // Per pixel, rows top down: bit 0 the XOR mask, bit 1 the AND mask.
    std::vector<uint8_t> shape;
};

const Cursor kSystem[] = {{32512, {}, {}, {}}, {32642, {}, {}, {}}, {32643, {}, {}, {}}, {32644, {}, {}, {}},
                          {32645, {}, {}, {}}};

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

int& display_count() {
    static int count = 0;
    return count;
}

// The masks' bits of a cursor width by height: AND and XOR rows of stride
// bytes each, bottom_up when the rows come last row first.
std::vector<uint8_t> shape_of(const uint8_t* andMask, const uint8_t* xorMask, int width, int height, size_t stride,
                              bool bottom_up) {
    std::vector<uint8_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        const size_t row = stride * static_cast<size_t>(bottom_up ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const int bit = 0x80 >> (x % 8);
            const bool a = andMask[row + x / 8] & bit, b = xorMask[row + x / 8] & bit;
            out[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((a ? 2 : 0) | (b ? 1 : 0));
        }
    }
    return out;
}

HCURSOR keep(Cursor c) {
    try {
        made().push_back(std::make_unique<Cursor>(std::move(c)));
        return handle_of(*made().back());
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

uint32_t field(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int k = bytes - 1; k >= 0; --k)
        v = v << 8 | p[k];
    return v;
}

// The bytes of resource name (in) of type (in) in module (in), or null
// (ERROR_RESOURCE_NAME_NOT_FOUND).
const uint8_t* resource_bytes(HINSTANCE module, LPCSTR name, LPCSTR type, DWORD& size) {
    HRSRC r = FindResourceA(module, name, type);
    const auto* bytes = r ? static_cast<const uint8_t*>(LockResource(LoadResource(module, r))) : nullptr;
    size = r ? SizeofResource(module, r) : 0;
    if (!bytes) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return bytes;
}

// The first image of cursor group name (in) of module (in); every size and
// offset is checked against the resources' own sizes.
HCURSOR load_cursor(HINSTANCE module, LPCSTR name) {
    DWORD size = 0;
    const uint8_t* group = resource_bytes(module, name, RT_GROUP_CURSOR, size);
    if (!group) return nullptr;
    if (size < 6 + 14 || field(group, 2) != 0 || field(group + 2, 2) != 2 || field(group + 4, 2) == 0 ||
        size < 6 + 14 * field(group + 4, 2)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const uint8_t* image = resource_bytes(module, MAKEINTRESOURCE(field(group + 6 + 12, 2)), RT_CURSOR, size);
    if (!image) return nullptr;
    const auto bad = [] {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    };
    if (size < 4 + 40 + 8 || field(image + 4, 4) != 40) return bad();
    const auto width = static_cast<int32_t>(field(image + 8, 4)), twice = static_cast<int32_t>(field(image + 12, 4));
    if (field(image + 16, 2) != 1 || field(image + 18, 2) != 1 || field(image + 20, 4) != 0) return bad();
    if (width <= 0 || width > 256 || twice <= 0 || twice % 2 || twice > 512) return bad();
    const int height = twice / 2;
    const size_t stride = static_cast<size_t>((width + 31) / 32 * 4), masks = 4 + 40 + 8;
    if (size < masks + 2 * stride * height) return bad();
    Cursor c{0, POINT{static_cast<LONG>(field(image, 2)), static_cast<LONG>(field(image + 2, 2))}, SIZE{width, height},
             {}};
    if (c.hot.x >= width || c.hot.y >= height) return bad();
    try {
        c.shape = shape_of(image + masks + stride * height, image + masks, width, height, stride, true);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return keep(std::move(c));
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
    display_count() = 0;
}

} // namespace sorrelin_user

using namespace sorrelin_user;

HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name) {
    if (module) return load_cursor(module, name);
    HCURSOR c = system_cursor(name);
    if (!c) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return c;
}

int ShowCursor(BOOL show) {
    return show ? ++display_count() : --display_count();
}

HCURSOR CreateCursor(HINSTANCE, int x, int y, int width, int height, const void* andMask, const void* xorMask) {
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andMask || !xorMask || x < 0 || y < 0 ||
        x >= width || y >= height) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Cursor c{0, POINT{x, y}, SIZE{width, height}, {}};
    try {
        const size_t stride = static_cast<size_t>((width + 15) / 16 * 2);
        c.shape = shape_of(static_cast<const uint8_t*>(andMask), static_cast<const uint8_t*>(xorMask), width,
                           height, stride, false);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return keep(std::move(c));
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

int SorrelinCursorCount(void) {
    return static_cast<int>(made().size());
}

int SorrelinCursorPixel(HCURSOR cursor, int x, int y, POINT* hotSpot) {
    for (const auto& c : made()) {
        if (handle_of(*c) != cursor) continue;
        if (hotSpot) *hotSpot = c->hot;
        if (x < 0 || y < 0 || x >= c->size.cx || y >= c->size.cy) return -1;
        return c->shape[static_cast<size_t>(y) * c->size.cx + x];
    }
    return -1;
}
