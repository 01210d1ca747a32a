// The menus' state, shared by their structure, the pop-up tracking loop
// and the menu bar. Not exported.
#pragma once

#include "sorrelin/gdi.h"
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
// A screen DC with the menus' font selected, for measuring; given back
// however the measuring ends.
class MeasuringDC {
  public:
    MeasuringDC() : dc_(GetDC(nullptr)), old_(SelectObject(dc_, menu_font())) {}
    ~MeasuringDC() {
        SelectObject(dc_, old_);
        ReleaseDC(nullptr, dc_);
    }
    MeasuringDC(const MeasuringDC&) = delete;
    MeasuringDC& operator=(const MeasuringDC&) = delete;
    operator HDC() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ old_;
};
// Width of text (in) as DrawTextA lays it out in the menus' font ("&"
// prefixes taken out).
int menu_text_width(HDC dc, const std::string& text);

struct Window;
// The menu bar of a top-level window with a live menu: its height (0 for
// none), its rectangle in window coordinates, drawn into the window's DC
// (in), the item under screen point (in; -1 for none) and an item's
// rectangle on the screen. The item lit (shown open) is set by the
// tracking loop: -1 for none, redrawn at once.
LONG menu_bar_height(const Window* w);
RECT menu_bar_rect(const Window* w);
void draw_menu_bar(Window* w, HDC dc);
int menu_bar_item_at(HWND window, POINT screen);
bool menu_bar_item_rect(HWND window, int item, RECT& screen);
void light_menu_bar_item(HWND window, int item);

// Tracks the bar menu (in) of window (in) with item (in) open, after
// WM_INITMENU; a pick is posted to window as WM_COMMAND (id, 0).
void track_bar(HWND window, HMENU menu, int item);

} // namespace sorrelin_user
