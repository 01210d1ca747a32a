// CCustomFrame's customise sheet: comes with the customise sheet.
#include "ccustomframe.h"

BOOL CCustomFrame::DisplayCustomizeDialog() {
    return FALSE;
}
