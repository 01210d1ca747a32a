// What the list pickers (weight, text, style, pattern, arrow) share: the
// font, the hit test and the one loop they run with its variations.
#pragma once

#include "dropdown_loop.h"

#include <functional>

namespace control_detail {

// The pickers' face: 8 points bold (string 179), null on a double-byte
// system or when it cannot be made.
HFONT make_picker_font();
// The character height of font (in; null the system font).
int font_height(HFONT font);
// The extent of the first n (in; -1 all) characters of string id (in) in
// font (in; null the system font).
CSize string_extent(HFONT font, UINT id, int n = -1);

// The item of list (in) under point (in, screen): only items showing in its
// client area count. -1 for none.
int item_under(HWND list, POINT point);

// The application left while the picker (in) was up: closes it and lets the
// frame (in) look inactive.
void picker_deactivated(HWND popup, HWND frame);

// How the navigation keys (page up to down arrow) work.
enum class NavKeys {
    follow, // sent to the list, whose selection the picker takes
    table,  // the text picker's own moves
    field,  // to the width field
};

struct PickerLoop {
    HWND popup = nullptr;
    HWND list = nullptr;    // the picker itself for the text picker; may be null
    HWND field = nullptr;   // the width field, or null
    HWND button = nullptr;  // the anchor
    bool non_client = true; // a non-client press elsewhere closes
    bool skip_first_move = false;
    bool repost_outside = false; // a press outside is posted again
    bool translate_keys = false;
    NavKeys keys = NavKeys::follow;
    std::function<void(int)> select; // the picker's SetCurSel
    std::function<void()> cleanup;
    std::function<void()> escape; // before the remembered selection comes back; may be empty
    std::function<void()> enter;  // after the cleanup of Enter; may be empty
    std::function<void()> before; // once shown, before the loop; may be empty
};

// Sets loop's (out) select and cleanup to picker's (in) select and cleanup
// members, called only while its window lives (a handler may destroy it).
template <class Picker>
void call_while_alive(PickerLoop& loop, Picker* picker, void (Picker::*select)(int),
                      void (Picker::*cleanup)()) {
    const HWND self = picker->m_hWnd;
    loop.select = [picker, self, select](int index) {
        if (::IsWindow(self)) (picker->*select)(index);
    };
    loop.cleanup = [picker, self, cleanup] {
        if (::IsWindow(self)) (picker->*cleanup)();
    };
}

// Shows picker (in) under button (in), sets its frame's stay-active flag
// when stayActive (in) and runs loop (in; its popup and button are filled
// here) until the picker closes. 1; 0 when it cannot be shown.
int drop_down(CWnd* picker, CWnd* button, PickerLoop loop, bool stayActive);

} // namespace control_detail
