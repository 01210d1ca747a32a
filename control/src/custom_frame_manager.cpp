// CCustomFrame's toolbar manager: the dialog comes with the toolbar
// manager; an open one is only brought forward.
#include "ccustomframe.h"

BOOL CCustomFrame::DisplayToolbarManager() {
    if (m_hWndToolbarManager && ::IsWindow(m_hWndToolbarManager)) {
        ::SetActiveWindow(m_hWndToolbarManager);
        return TRUE;
    }
    return FALSE;
}
