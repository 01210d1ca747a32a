// InitCustomControls: the library's window classes in their fixed order.
#include "control.h"

void InitCustomControls() {
    // The common controls' InitCommonControls goes first once that library
    // is here. Then, in this order: "ybutton", "SPACER", "TREEVIEW",
    // "YUnitEdit", "YDistanceEdit", "YAngleEdit", "YScalarEdit",
    // "YUnitComboBox", "YDistanceComboBox", "YAngleComboBox",
    // "YScalarComboBox", "YWeightComboBox", "YStyleComboBox",
    // "YColorComboBox"; each control puts its call in its place.
    YButton::RegisterControlClass();       // 1 "ybutton"
    YSpacer::RegisterControlClass();       // 2 "SPACER"
    YUnitEdit::RegisterControlClass();     // 4 "YUnitEdit"
    YDistanceEdit::RegisterControlClass(); // 5 "YDistanceEdit"
    YAngleEdit::RegisterControlClass();    // 6 "YAngleEdit"
    YScalarEdit::RegisterControlClass();   // 7 "YScalarEdit"
}
