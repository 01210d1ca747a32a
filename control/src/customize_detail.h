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

} // namespace control_detail
