// CCustomFrame's toolbar manager: comes with the toolbar manager dialog.
#include "ccustomframe.h"

BOOL CCustomFrame::DisplayToolbarManager() {
    return FALSE;
}
