/*
 * Measures the parent's font and the system font to set the height of a combo box's selection
 * field, and enlarges a drop-down list. The caller holds the flag that limits the growth to one
 * time.
 */
#include "combo_field.h"

namespace combo_field {

namespace {
constexpr int kEnlargement = 150;
}

bool fit_to_fonts(CComboBox& combo) {
    HDC dc = ::GetDC(combo.m_hWnd);
    if (!dc) return false;
    const auto font = reinterpret_cast<HFONT>(::SendMessageA(::GetParent(combo.m_hWnd), WM_GETFONT, 0, 0));
    HGDIOBJ system = GetStockObject(SYSTEM_FONT);
    HGDIOBJ old = SelectObject(dc, font ? font : system);
    // If the parent's font cannot be selected, the system font is measured in its place.
    if (!old) old = SelectObject(dc, system);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    const LONG a = tm.tmHeight;
    SelectObject(dc, system);
    GetTextMetricsA(dc, &tm);
    const LONG s = tm.tmHeight;
    SelectObject(dc, old);
    ::ReleaseDC(combo.m_hWnd, dc);
    // Index -1 addresses the selection field. Heights 20 and 16 give 20 + 8 = 28.
    combo.SetItemHeight(-1, static_cast<UINT>(a + (a < s ? a : s) / 2));
    return true;
}

void enlarge_once(int* enlarge, CWnd* list, UINT kind) {
    if (kind != CTLCOLOR_LISTBOX || !*enlarge || !list) return;
    *enlarge = 0;
    RECT r;
    ::GetWindowRect(list->m_hWnd, &r);
    ::SetWindowPos(list->m_hWnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top + kEnlargement,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::InvalidateRect(list->m_hWnd, nullptr, TRUE);
}

} // namespace combo_field
