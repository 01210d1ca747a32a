// The menus' state, shared by their structure, the pop-up tracking loop
// and the menu bar. Not exported.
#pragma once

#include "sorrelin/user.h"
#include "sorrelin/user/menus.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sorrelin_user {

struct MenuItem {
    UINT flags; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    UINT id;
    std::string text;
    uintptr_t sub = 0; // the owned sub-menu of an MF_POPUP item
};

struct Menu {
    uintptr_t self; // its handle
    bool popup;
    std::vector<MenuItem> items;
    uintptr_t parent = 0; // the menu owning this one, 0 for none
};

std::map<uintptr_t, Menu>& menus();
// The live menu of h, else null (with ERROR_INVALID_MENU_HANDLE when
// report).
Menu* menu_of(HMENU h, bool report = true);

inline bool pickable(const MenuItem& i) {
    return !(i.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED));
}

// The menus' font, DEFAULT_GUI_FONT.
HFONT menu_font();

// Bar and nested pop-ups: tracks the bar menu (in) of window (in) from
// item (in; -1 none), opened at once when open (in), by the mouse held
// when mouse (in) or by keys. A pick is posted as WM_COMMAND (id, 0).
void track_bar(HWND window, HMENU menu, int item, bool open, bool mouse);

} // namespace sorrelin_user
