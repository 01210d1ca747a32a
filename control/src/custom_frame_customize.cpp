// CCustomFrame's customise sheet: the sheet comes with the customise
// dialog; an open one is only brought forward.
#include "ccustomframe.h"

BOOL CCustomFrame::DisplayCustomizeDialog() {
    if (m_hWndCustomizePage && ::IsWindow(m_hWndCustomizePage)) {
        ::SetActiveWindow(::GetParent(m_hWndCustomizePage));
        return TRUE;
    }
    return FALSE;
}
