// What the combo boxes of the library's window classes share: the
// selection field sized from the fonts, and the list made 150 pixels
// taller the first time it asks for its colours.
#pragma once

#include "control_api.h"
#include "control_class.h"

namespace combo_field {

// Sets combo's (in) selection field to the parent font's height A plus
// min(A, S) / 2, S the system font's height. False when no screen context
// could be had (the field is left as it is).
bool fit_to_fonts(CComboBox& combo);

// For kind (in) CTLCOLOR_LISTBOX while *enlarge (in/out) is set: list (in)
// grows by 150 pixels in place, repainted, and *enlarge is cleared.
void enlarge_once(int* enlarge, CWnd* list, UINT kind);

} // namespace combo_field

// The window class Name (in) of Class, a superclass of "combobox" with
// class style Style, and its self-deleting variant VariantClass, whose
// list grows once (enlarge_once on Class's m_bEnlargeList); defines
// Class::RegisterControlClass.
#define ENLARGING_COMBO_CLASS(Class, VariantClass, Name, Style)                                              \
    class VariantClass;                                                                                      \
    template <> struct YControlTraits<Class> {                                                               \
        static constexpr const char* name = Name;                                                            \
        static constexpr UINT style = Style;                                                                 \
        static constexpr const char* base = "combobox";                                                      \
        using Variant = VariantClass;                                                                        \
    };                                                                                                       \
    class VariantClass : public YSelfDeleting<Class> {                                                       \
      protected:                                                                                             \
        afx_msg HBRUSH OnCtlColor(CDC* dc, CWnd* window, UINT kind) {                                        \
            combo_field::enlarge_once(&m_bEnlargeList, window, kind);                                        \
            return CWnd::OnCtlColor(dc, window, kind);                                                       \
        }                                                                                                    \
        DECLARE_MESSAGE_MAP()                                                                                \
    };                                                                                                       \
    BEGIN_MESSAGE_MAP(VariantClass, YSelfDeleting<Class>)                                                    \
    ON_WM_CTLCOLOR()                                                                                         \
    END_MESSAGE_MAP()                                                                                        \
    int Class::RegisterControlClass() {                                                                      \
        return YControlClass<Class>::Register();                                                             \
    }
