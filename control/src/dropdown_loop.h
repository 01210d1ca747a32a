// What the library's drop-down palettes share: showing one under its
// button without activating it, the stay-active flag of the frame holding
// it, and the message loop it runs until it closes.
#pragma once

#include "sorrelin/mfc.h"

#include <functional>

namespace control_detail {

// Creates popup's (in) pop-up window (WS_POPUP | WS_CLIPSIBLINGS |
// WS_BORDER, size 0; a class saving what it covers, arrow cursor, the
// button face) over owner (in; may be null). False when it cannot be made.
bool create_popup(CWnd& popup, HWND owner);

// Shows popup (in) at the left of button's (in) window, under it, or above
// it when its bottom would reach the bottom of the screen, without
// activating or resizing it. False when it could not be shown.
bool show_under(CWnd* popup, CWnd* button);

// What the loop does with a message.
enum class LoopStep {
    dispatch,       // dispatch it and go on
    drop,           // drop it and go on
    close,          // clean up and end, not dispatching it
    close_dispatch, // clean up, dispatch it and end
    dispatch_close, // dispatch it, then clean up and end
    translate,      // translate and dispatch it and go on
    ended,          // the step closed the palette itself: end at once
};

// Runs popup's (in) loop on GetMessageA, without translation: step (in)
// decides each message, cleanup (in) closes the palette. WM_QUIT cleans up
// and is posted again. When popup's window dies (its owner destroyed it or
// its object) the loop ends without touching the object, only clearing the
// stay-active flag of frame (in). 1.
int run_dropdown_loop(HWND popup, HWND frame, const std::function<LoopStep(const MSG&)>& step,
                      const std::function<void()>& cleanup);

} // namespace control_detail
