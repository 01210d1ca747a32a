// InitCustomControls: the library's window classes in their fixed order.
#include "control.h"

#include "sorrelin/comctl.h"

void InitCustomControls() {
    InitCommonControls();
    // Then, in this order: "ybutton", "SPACER", "TREEVIEW",
    // "YUnitEdit", "YDistanceEdit", "YAngleEdit", "YScalarEdit",
    // "YUnitComboBox", "YDistanceComboBox", "YAngleComboBox",
    // "YScalarComboBox", "YWeightComboBox", "YStyleComboBox",
    // "YColorComboBox".
    YButton::RegisterControlClass();       // 1 "ybutton"
    YSpacer::RegisterControlClass();       // 2 "SPACER"
    YTreeView::RegisterControlClass();     // 3 "TREEVIEW"
    YUnitEdit::RegisterControlClass();     // 4 "YUnitEdit"
    YDistanceEdit::RegisterControlClass(); // 5 "YDistanceEdit"
    YAngleEdit::RegisterControlClass();    // 6 "YAngleEdit"
    YScalarEdit::RegisterControlClass();   // 7 "YScalarEdit"
    YUnitComboBox::RegisterControlClass();     // 8 "YUnitComboBox"
    YDistanceComboBox::RegisterControlClass(); // 9 "YDistanceComboBox"
    YAngleComboBox::RegisterControlClass();    // 10 "YAngleComboBox"
    YScalarComboBox::RegisterControlClass();   // 11 "YScalarComboBox"
    YWeightComboBox::RegisterControlClass();   // 12 "YWeightComboBox"
    YStyleComboBox::RegisterControlClass();    // 13 "YStyleComboBox"
    YColorComboBox::RegisterControlClass();    // 14 "YColorComboBox"
}
