// The maps from windows to their objects: permanent (attached) and
// temporary (made by FromHandle, freed at idle).
#pragma once

#include "sorrelin/mfc.h"

#include <unordered_map>
#include <vector>

namespace sorrelin_mfc {

struct HandleMaps {
    std::unordered_map<HWND, CWnd*> permanent;
    std::unordered_map<HWND, CWnd*> temporary;
    std::unordered_map<HDC, CDC*> dcs;                            // temporary
    std::unordered_map<HGDIOBJ, std::vector<CGdiObject*>> gdi; // temporary, one a class
    std::unordered_map<HMENU, CMenu*> menus;                   // temporary
};

HandleMaps& window_maps();

// The message under way and the object a CreateEx is making.
struct ThreadState {
    MSG last_sent{};
    CWnd* window_init = nullptr;
    HHOOK create_hook = nullptr;
};

ThreadState& thread_state();

// Installs the creation hook (once) and names the object to attach to the
// next window made. FALSE when the hook cannot be installed.
bool hook_window_create(CWnd* object);
// Whether the hook took the object (and clears it).
bool unhook_window_create();

// A control's message to parent (in) that its map does not handle
// (WM_CTLCOLOR*, WM_DRAWITEM, WM_MEASUREITEM), offered to the control's
// object; true when it took it, *result (out, may be null) set.
bool reflect_unhandled(CWnd* parent, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The window a modal loop over parent (in; null: the active window) keeps
// disabled: the top-level window holding it, or null.
HWND modal_owner(HWND parent);

} // namespace sorrelin_mfc
