// InitCustomControls: the library's window classes in their fixed order.
#include "control.h"

void InitCustomControls() {
    // The common controls' InitCommonControls goes first once that library
    // is here. Then, in this order: "ybutton", "SPACER", "TREEVIEW",
    // "YUnitEdit", "YDistanceEdit", "YAngleEdit", "YScalarEdit",
    // "YUnitComboBox", "YDistanceComboBox", "YAngleComboBox",
    // "YScalarComboBox", "YWeightComboBox", "YStyleComboBox",
    // "YColorComboBox"; each control puts its call in its place.
    YButton::RegisterControlClass(); // 1 "ybutton"
    YSpacer::RegisterControlClass(); // 2 "SPACER"
}
