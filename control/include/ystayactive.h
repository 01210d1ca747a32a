// YStayActive: the flag by which a frame keeps looking active while one of
// the library's drop-down palettes is up (the palette is a window of its
// own that never takes activation). A frame that hosts a palette derives
// from it as well as from its window class and, while m_bStayActive is
// set, answers WM_MOUSEACTIVATE with MA_NOACTIVATE and passes WM_NCACTIVATE
// on as active. The palettes find the frame with GetParentFrame and set and
// clear the flag themselves.
#pragma once

#include "control_api.h"

class CONTROL_API YStayActive {
  public:
    YStayActive();
    virtual ~YStayActive();

    BOOL m_bStayActive;

    // Sets the flag (in) of frame's (in) permanent object when it has one
    // of this kind; nothing for a null, dead or other window.
    static void SetStayActive(HWND frame, BOOL on);
};
