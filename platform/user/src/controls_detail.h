// The window procedures of the standard controls (window_classes.cpp
// registers them) and what they share. Not exported.
#pragma once

#include "user_detail.h"

#include "sorrelin/win32/errors.h"

namespace sorrelin_user {

LRESULT CALLBACK edit_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK static_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK button_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK listbox_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK combobox_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK menu_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window bytes of each control.
constexpr int kEditExtra = sizeof(LONG_PTR);        // its state
constexpr int kStaticExtra = sizeof(LONG_PTR);      // its font
constexpr int kButtonExtra = 2 * sizeof(LONG_PTR);  // its font, its state
constexpr int kListBoxExtra = sizeof(LONG_PTR);     // its state
constexpr int kComboBoxExtra = sizeof(LONG_PTR);    // its state
constexpr int kMenuExtra = sizeof(LONG_PTR);        // its tracking state

// A control's state object at the first pointer of its window bytes: held
// by hold_state (false, and state (in) deleted, when the window has no
// bytes for it), deleted by drop_state at WM_NCDESTROY (state may be null).
template <class T> bool hold_state(HWND h, T* state) {
    SetLastError(0);
    SetWindowLongPtrA(h, 0, reinterpret_cast<LONG_PTR>(state));
    if (GetWindowLongPtrA(h, 0) == reinterpret_cast<LONG_PTR>(state)) return true;
    delete state;
    return false;
}
template <class T> void drop_state(HWND h, T* state) {
    if (!state) return;
    SetWindowLongPtrA(h, 0, 0);
    delete state;
}

// Makes list (in) the drop-down list of combo (in): colours from the combo
// box, no notifications of its own; skipRelease (in): the release of the
// press that opened it picks nothing.
void listbox_serve_combo(HWND list, HWND combo, bool skipRelease);
// The combo box whose list is being created, served from its creation on.
extern HWND combo_list_parent;
// The drop-down list of combo (in) was clicked on item index (in), or
// outside (-1).
void combo_list_done(HWND combo, int index);

// Whether w (in) is a frame drawn over its siblings, a group box: the mouse
// passes through it to what lies under it, and it hides none of them.
bool see_through(const Window* w);

// WM_COMMAND with code (in) from control (in) to its parent.
void notify_parent(HWND control, UINT code);

// What a static and a button do alike: no erasing (they paint whole), text
// and font kept and repainted, repainting when enabled or disabled. False
// for another message.
bool text_control_message(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

// Selects font (in; null, or one GDI refuses: the system font) into dc
// (in); the font selected before.
HGDIOBJ select_font(HDC dc, HFONT font);

// The brush the parent gives for painting control (in) with message (in:
// a WM_CTLCOLOR* one) on dc (in), its colours set; the system's when the
// parent answers none.
HBRUSH control_brush(HWND control, UINT message, HDC dc);

} // namespace sorrelin_user
