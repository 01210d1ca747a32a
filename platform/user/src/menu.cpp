// Menus and their items, nested pop-ups, a window's menu and the
// foreground window. Menu handles are numbers that are never reused, so a
// destroyed menu's handle stays invalid, also where an item still names it.
#include "menu_detail.h"
#include "user_detail.h"

#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <new>

namespace sorrelin_user {

std::map<uintptr_t, Menu>& menus() {
    // Kept for static destructors, and made without memory: windows ask it
    // as they are created.
    using Map = std::map<uintptr_t, Menu>;
    alignas(Map) static unsigned char storage[sizeof(Map)];
    static Map* m = new (storage) Map;
    return *m;
}

Menu* menu_of(HMENU h, bool report) {
    auto it = menus().find(reinterpret_cast<uintptr_t>(h));
    if (it == menus().end()) {
        if (report) SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    return &it->second;
}

namespace {

uintptr_t next_menu = 0x20000;

HMENU make_menu(bool popup) {
    try {
        const uintptr_t id = next_menu++;
        menus().emplace(id, Menu{id, popup, {}, 0});
        return reinterpret_cast<HMENU>(id);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

HMENU handle(uintptr_t h) {
    return reinterpret_cast<HMENU>(h);
}

// The live sub-menu item (in) of m (in) owns, else null.
Menu* owned_sub(const Menu* m, const MenuItem& item) {
    if (!(item.flags & MF_POPUP)) return nullptr;
    Menu* sub = menu_of(handle(item.sub), false);
    return sub && sub->parent == m->self ? sub : nullptr;
}

struct Found {
    Menu* menu = nullptr; // the menu holding the item
    size_t index = 0;
};

// Item (in) of m (in): by position with MF_BYPOSITION in flags (in), else
// the first command item of that id, depth first through the sub-menus.
// The walk follows the owners back up, so deep menus need no stack.
Found find_item(Menu* m, UINT item, UINT flags) {
    if (!m) return {};
    if (flags & MF_BYPOSITION) return item < m->items.size() ? Found{m, item} : Found{};
    Menu* at = m;
    size_t i = 0;
    for (;;) {
        if (i < at->items.size()) {
            const MenuItem& it = at->items[i];
            if (Menu* sub = owned_sub(at, it)) {
                at = sub;
                i = 0;
                continue;
            }
            if (!(it.flags & (MF_SEPARATOR | MF_POPUP)) && it.id == item) return Found{at, i};
            ++i;
            continue;
        }
        if (at == m) return {};
        // Back in the owner, after the item naming this menu.
        Menu* up = &menus().at(at->parent);
        size_t k = 0;
        while (k < up->items.size() && !(up->items[k].flags & MF_POPUP && up->items[k].sub == at->self))
            ++k;
        at = up;
        i = k + 1;
    }
}

MenuItem* item_of(HMENU menu, UINT item, UINT flags) {
    const Found f = find_item(menu_of(menu), item, flags);
    return f.menu ? &f.menu->items[f.index] : nullptr;
}

// The item to add: a separator, a pop-up owning sub-menu id (in), or a
// string. Fails (ERROR_INVALID_MENU_HANDLE, ERROR_INVALID_PARAMETER) for a
// sub-menu that is no menu, has an owner already, or is menu (in) or one
// of its owners.
bool make_item(uintptr_t menu, UINT flags, UINT_PTR id, LPCSTR text, MenuItem& out) {
    if (flags & MF_SEPARATOR) {
        out = MenuItem{MF_SEPARATOR, 0, {}, 0};
        return true;
    }
    const UINT kept = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (flags & MF_POPUP) {
        Menu* sub = menu_of(handle(id));
        if (!sub) return false;
        for (uintptr_t up = menu; up; up = menus().at(up).parent)
            if (up == id) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return false;
            }
        if (sub->parent) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        out = MenuItem{kept | MF_POPUP, 0, text ? text : "", id};
        return true;
    }
    out = MenuItem{kept, static_cast<UINT>(id), text ? text : "", 0};
    return true;
}

bool insert_item(HMENU menu, Menu* m, size_t at, UINT flags, UINT_PTR id, LPCSTR text) {
    try {
        MenuItem item;
        if (!make_item(reinterpret_cast<uintptr_t>(menu), flags, id, text, item)) return false;
        m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(std::min(at, m->items.size())),
                        std::move(item));
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Owned only once the item is in place.
    if (flags & MF_POPUP && !(flags & MF_SEPARATOR))
        menus().at(id).parent = reinterpret_cast<uintptr_t>(menu);
    return true;
}

} // namespace

} // namespace sorrelin_user

using namespace sorrelin_user;

HMENU CreatePopupMenu(void) {
    return make_menu(true);
}

HMENU CreateMenu(void) {
    return make_menu(false);
}

BOOL DestroyMenu(HMENU menu) {
    if (!menu_of(menu)) return FALSE;
    // Leaves first, climbing back through the owners: no recursion, no
    // memory needed however deep the menu.
    const uintptr_t root = reinterpret_cast<uintptr_t>(menu);
    uintptr_t at = root;
    for (;;) {
        Menu& m = menus().at(at);
        const auto sub = std::find_if(m.items.begin(), m.items.end(),
                                      [&](const MenuItem& i) { return owned_sub(&m, i) != nullptr; });
        if (sub != m.items.end()) {
            at = sub->sub;
            continue;
        }
        const uintptr_t up = m.parent;
        menus().erase(at);
        if (at == root) break;
        at = up;
    }
    for (auto& [id, w] : state().windows)
        if (w->menu == root) w->menu = 0;
    return TRUE;
}

BOOL IsMenu(HMENU menu) {
    return menus().count(reinterpret_cast<uintptr_t>(menu)) != 0;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
    Menu* m = menu_of(menu);
    return m && insert_item(menu, m, m->items.size(), flags, id, text);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    Menu* m = menu_of(menu);
    if (!m) return FALSE;
    if (flags & MF_BYPOSITION) return insert_item(menu, m, position, flags & ~MF_BYPOSITION, id, text);
    const Found f = find_item(m, position, MF_BYCOMMAND);
    if (!f.menu) return FALSE;
    return insert_item(handle(f.menu->self), f.menu, f.index, flags, id, text);
}

int GetMenuItemCount(HMENU menu) {
    const Menu* m = menu_of(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

HMENU GetSubMenu(HMENU menu, int position) {
    const Menu* m = menu_of(menu);
    if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
    const MenuItem& i = m->items[static_cast<size_t>(position)];
    return owned_sub(m, i) ? handle(i.sub) : nullptr;
}

UINT GetMenuItemID(HMENU menu, int position) {
    const MenuItem* i = position < 0 ? nullptr : item_of(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return i && !(i->flags & (MF_SEPARATOR | MF_POPUP)) ? i->id : static_cast<UINT>(-1);
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
    const MenuItem* i = item_of(menu, item, flags);
    if (!i) return static_cast<UINT>(-1);
    if (!(i->flags & MF_POPUP)) return i->flags;
    const Menu* sub = menu_of(handle(i->sub), false);
    const UINT count = sub ? static_cast<UINT>(std::min<size_t>(sub->items.size(), 0xFF)) : 0;
    return (count << 8) | (i->flags & 0xFF);
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR text, int size, UINT flags) {
    const MenuItem* i = item_of(menu, item, flags);
    if (!i) return 0;
    if (text && size > 0) {
        const size_t n = std::min(i->text.size(), static_cast<size_t>(size - 1));
        i->text.copy(text, n);
        text[n] = 0;
        return static_cast<int>(n);
    }
    return static_cast<int>(i->text.size());
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
    MenuItem* i = item_of(menu, item, flags);
    if (!i || (i->flags & MF_SEPARATOR)) return -1;
    const UINT before = i->flags & (MF_GRAYED | MF_DISABLED);
    i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return static_cast<BOOL>(before);
}

BOOL SetMenu(HWND window, HMENU menu) {
    Window* w = live(window);
    if (!w) return FALSE;
    if (w->style & WS_CHILD) {
        SetLastError(ERROR_CHILD_WINDOW_MENU); // a child's "menu" is its id
        return FALSE;
    }
    if (menu && !menu_of(menu)) return FALSE;
    const uintptr_t before = w->menu;
    w->menu = reinterpret_cast<uintptr_t>(menu);
    if (before == w->menu) return TRUE;
    // The bar takes its row from the client area, or gives it back.
    const LONG cx = w->client.right - w->client.left, cy = w->client.bottom - w->client.top;
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if ((w = live(window)) &&
        (w->client.right - w->client.left != cx || w->client.bottom - w->client.top != cy))
        SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(w->client.right - w->client.left, w->client.bottom - w->client.top));
    return TRUE;
}

BOOL DrawMenuBar(HWND window) {
    Window* w = live(window);
    if (!w) return FALSE;
    if (w->menu && visible_chain(w)) w->frame_due = true;
    return TRUE;
}

HMENU GetMenu(HWND window) {
    const Window* w = live(window);
    return w && menu_of(handle(w->menu), false) ? handle(w->menu) : nullptr;
}

BOOL SetForegroundWindow(HWND window) {
    if (!IsWindow(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    HWND top = window;
    while (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) {
        HWND p = GetParent(top);
        if (!p) break;
        top = p;
    }
    if (GetActiveWindow() != top) SetActiveWindow(top);
    return GetActiveWindow() == top;
}

HWND GetForegroundWindow(void) {
    return GetActiveWindow();
}

int SorrelinMenuCount(void) {
    return static_cast<int>(menus().size());
}
