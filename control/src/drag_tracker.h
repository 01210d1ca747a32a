// YDragTracker: the modal loop of a toolbar button drag. It moves the
// button's rectangle with the cursor and shows it as the framework's drag
// frame on the desktop, until the release (a drop), Esc, the right button,
// WM_QUIT or a lost capture (no drop).
#pragma once

#include "control_api.h"

class YToolBar;

class YDragTracker {
  public:
    YDragTracker();
    YDragTracker(const YDragTracker&) = delete;
    YDragTracker& operator=(const YDragTracker&) = delete;
    ~YDragTracker();

    // Drags button index (in) of toolbar (in) from its client point (in).
    // TRUE when it ended with a drop, at m_rectDrag. FALSE at once while
    // another window holds the capture. The toolbar may be gone when it
    // returns (a message dispatched in the loop destroyed it): then FALSE.
    BOOL StartDrag(CPoint point, int index, YToolBar* toolbar);

    POINT m_ptLast;
    RECT m_rectDrag;
    RECT m_rectButton;
    RECT m_rectLast;
    SIZE m_sizeLast;
    CDC* m_pDC;

  private:
    // The drag rectangle moved with the cursor to point (in, screen), drawn.
    void Move(CPoint point);
    // The frame taken away, the capture, lock and DC given back.
    void EndDrag();
    // The frame at m_rectDrag drawn in place of the last one; none while
    // the rectangle is back on the button.
    void DrawDragRect();
    // The loop; TRUE for a drop.
    BOOL Track();

    HWND m_hWndToolbar = nullptr;
    HWND m_hWndDesktop = nullptr;
    bool m_bLocked = false;
    CDC m_dc;
};
