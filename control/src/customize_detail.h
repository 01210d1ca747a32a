// What the customise sheet and its buttons page share. Not exported.
#pragma once

#include "sorrelin/mfc.h"

namespace control_detail {

// Sets the stay-active flag (in) of the floating frame of every floating
// toolbar of frame (in), with dialogBars (in) of every floating dialog bar
// too, and sends that frame WM_FLOATSTATUS status (in).
void set_floating_status(HWND frame, bool dialogBars, BOOL stayActive, WPARAM status);

// The frame a further page of a customise sheet works for: the owner of
// the sheet holding page (in), else the application's main frame; null
// when neither is a frame.
CFrameWnd* page_frame(HWND page);

// A light (FW_LIGHT) copy of the font of page (in), set on its child
// control (in): the font, which the caller deletes, or null.
HFONT set_light_font(CWnd& page, int control);

// Child static control (in) of page (in) shows text (in) when given, else
// the prompt of command (in) from the page's frame, else nothing.
void show_description(HWND page, int control, UINT command, const char* text);

} // namespace control_detail
