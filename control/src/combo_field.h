// What the combo boxes of the library's window classes share: the
// selection field sized from the fonts, and the list made 150 pixels
// taller the first time it asks for its colours.
#pragma once

#include "control_api.h"

namespace combo_field {

// Sets combo's (in) selection field to the parent font's height A plus
// min(A, S) / 2, S the system font's height. False when no screen context
// could be had (the field is left as it is).
bool fit_to_fonts(CComboBox& combo);

// For kind (in) CTLCOLOR_LISTBOX while *enlarge (in/out) is set: list (in)
// grows by 150 pixels in place, repainted, and *enlarge is cleared.
void enlarge_once(int* enlarge, CWnd* list, UINT kind);

} // namespace combo_field
