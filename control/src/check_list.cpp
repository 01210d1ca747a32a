// The check-list box: a check box before each item, states kept parallel
// to the items, toggles told to the parent by WM_NOTIFY.
#include "ybitmaplistbox.h"

namespace {

constexpr int kItemHeight = 16;
constexpr UINT kToggled = 1;
constexpr int kTextGap = 2;

} // namespace

// The list box messages themselves are handled, not just the class's methods. CListBox::AddString
// and its relatives send these same messages, so a string that arrives by either way gets its
// entry in m_aChecks.
BEGIN_MESSAGE_MAP(YCheckBox, CListBox)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
ON_WM_CHAR()
ON_MESSAGE(LB_ADDSTRING, OnAddString)
ON_MESSAGE(LB_INSERTSTRING, OnInsertString)
ON_MESSAGE(LB_DELETESTRING, OnDeleteString)
ON_MESSAGE(LB_RESETCONTENT, OnResetContent)
END_MESSAGE_MAP()

YCheckBox::YCheckBox(int wholeItem) : m_bWholeItem(wholeItem), m_nItemHeight(kItemHeight) {}
YCheckBox::~YCheckBox() = default;

// An index out of range reads as 0, the same as an unchecked item.
int YCheckBox::GetCheck(int index) const {
    if (index < 0 || index >= m_aChecks.GetSize()) return 0;
    return static_cast<int>(m_aChecks.GetAt(index));
}

// Stores the value as given, and any nonzero value is drawn as checked. The parent is not
// notified; only Toggle does that.
void YCheckBox::SetCheck(int index, int state) {
    if (index < 0 || index >= m_aChecks.GetSize()) return;
    m_aChecks.SetAt(index, static_cast<DWORD>(state));
    InvalidateCheckBox(index);
}

void YCheckBox::InvalidateCheckBox(int index) {
    CRect box;
    // No background erase is needed, since DrawCheckBox fills the whole square again.
    if (m_hWnd && GetItemBox(index, box) == 0) ::InvalidateRect(m_hWnd, &box, FALSE);
}

// Returns 0 on success and -1 on failure. The box is a square at the item's left edge, as wide as
// the item is high: 16 by 16 for the default height.
int YCheckBox::GetItemBox(int index, CRect& box) const {
    if (GetItemRect(index, &box) == LB_ERR) return -1;
    box.right = box.left + (box.bottom - box.top);
    return 0;
}

int YCheckBox::HitTest(const CPoint& point) const {
    const int n = GetCount();
    if (n <= 0 || m_nItemHeight <= 0) return -1;
    // Counts pixels from the first item of the list. With items 16 high, top index 3 and y = 20,
    // (48 + 20) / 16 gives item 4.
    const int index = (m_nItemHeight * GetTopIndex() + point.y) / m_nItemHeight;
    // The test of y is needed because integer division rounds towards zero: y = -5 with top index
    // 0 would otherwise hit item 0.
    if (point.y < 0 || index >= n) return -1;
    CRect area;
    if (m_bWholeItem) {
        if (GetItemRect(index, &area) == LB_ERR) return -1;
    } else if (GetItemBox(index, area) != 0) {
        return -1;
    }
    return area.PtInRect(point) ? index : -1;
}

void YCheckBox::DrawCheckBox(CDC* const dc, int index) {
    CRect box;
    if (GetItemBox(index, box) != 0) return;
    ++box.left;
    ++box.top;
    CPen pen;
    CBrush brush;
    if (!pen.CreatePen(PS_SOLID, 0, ::GetSysColor(COLOR_WINDOWTEXT)) ||
        !brush.CreateSolidBrush(::GetSysColor(COLOR_WINDOW)))
        return;
    CPen* oldPen = dc->SelectObject(&pen);
    CBrush* oldBrush = dc->SelectObject(&brush);
    dc->Rectangle(&box);
    if (GetCheck(index)) {
        dc->MoveTo(box.left, box.top);
        dc->LineTo(box.right, box.bottom);
        // LineTo leaves out its end point, so both strokes aim one pixel past the corner. For a
        // box from 1 to 16 this one runs from (1,15) and last paints (15,1).
        dc->MoveTo(box.left, box.bottom - 1);
        dc->LineTo(box.right, box.top - 1);
    }
    // The old objects go back first because a pen or brush still selected into a device context
    // cannot be deleted, and both locals are deleted on return.
    if (oldPen) dc->SelectObject(oldPen);
    if (oldBrush) dc->SelectObject(oldBrush);
}

void YCheckBox::MeasureItem(LPMEASUREITEMSTRUCT item) {
    item->itemHeight = static_cast<UINT>(m_nItemHeight);
}

void YCheckBox::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = CDC::FromHandle(item->hDC);
    CRect rect(item->rcItem);
    // An item id of -1 comes from an empty list that has the focus; there is no text or box, only
    // a focus rectangle the height of one row.
    if (item->itemID == static_cast<UINT>(-1)) {
        rect.bottom = m_nItemHeight;
        if (item->itemAction & ODA_FOCUS) dc->DrawFocusRect(&rect);
        return;
    }
    const int index = static_cast<int>(item->itemID);
    CString text;
    GetText(index, text);
    CRect box;
    // Text, highlight and focus rectangle start right of the box, so a change of selection never
    // paints over the check box.
    if (GetItemBox(index, box) == 0) rect.left = box.right + kTextGap;
    const UINT format = DT_SINGLELINE | DT_VCENTER;
    dc->SetBkMode(TRANSPARENT);
    const bool selected = item->itemState & ODS_SELECTED;
    if (item->itemAction & ODA_DRAWENTIRE) {
        DrawCheckBox(dc, index);
        dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        dc->DrawText(text, -1, &rect, format);
    }
    // Runs after the plain drawing above when a selected item is drawn entire, and covers it with
    // the highlighted text. A mere selection change enters just one of these two branches.
    if (selected && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
        dc->FillSolidRect(&rect, ::GetSysColor(COLOR_HIGHLIGHT));
        dc->SetTextColor(::GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc->DrawText(text, -1, &rect, format);
    } else if (!selected && (item->itemAction & ODA_SELECT)) {
        dc->FillSolidRect(&rect, ::GetSysColor(COLOR_WINDOW));
        dc->SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
        dc->DrawText(text, -1, &rect, format);
    }
    // DrawFocusRect inverts pixels, so the same call draws the rectangle when focus comes and
    // removes it when focus goes.
    if (item->itemAction & ODA_FOCUS) dc->DrawFocusRect(&rect);
}

// Changes the state, repaints, takes the focus and then tells the parent, which therefore sees the
// new state on screen and in the record. False means that the window is gone and the caller must
// not touch the object again.
bool YCheckBox::Toggle(int index) {
    const HWND self = m_hWnd;
    SetCheck(index, !GetCheck(index));
    UpdateWindow();
    if (!::IsWindow(self)) return false;
    SetFocus();
    if (!::IsWindow(self)) return false;
    // Lives on the stack for the length of the SendMessage call, so the parent must copy what it
    // wants to keep.
    NMCHECKBOX record{};
    record.hdr.hwndFrom = self;
    record.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    record.hdr.code = kToggled;
    record.nIndex = index;
    record.nState = GetCheck(index);
    const HWND parent = ::GetParent(self);
    if (parent) ::SendMessageA(parent, WM_NOTIFY, record.hdr.idFrom, reinterpret_cast<LPARAM>(&record));
    // The parent may have destroyed the list, and this object with it.
    return ::IsWindow(self) != FALSE;
}

void YCheckBox::OnLButtonDown(UINT, CPoint point) {
    const int index = HitTest(point);
    if (index < 0) {
        Default();
        return;
    }
    // In whole-item mode the click also selects the item. Otherwise a click on the box toggles it
    // and leaves the selection alone.
    if (Toggle(index) && m_bWholeItem) Default();
}

// The second press of a quick pair arrives as a double click; treating it as a press makes two
// fast clicks toggle twice.
void YCheckBox::OnLButtonDblClk(UINT flags, CPoint point) {
    OnLButtonDown(flags, point);
}

void YCheckBox::OnChar(UINT character, UINT, UINT) {
    if (character != ' ') {
        Default();
        return;
    }
    const int selected = GetCurSel();
    if (selected < 0) return; // swallowed: nothing to toggle
    if (Toggle(selected)) Default();
}

// The state for a string the list took at index (in; an error passes
// through). When no state can be kept the string goes again, so the two
// stay parallel.
LRESULT YCheckBox::Inserted(LRESULT index) {
    // Both list errors, LB_ERR and LB_ERRSPACE, are negative.
    if (index < 0) return index;
    try {
        m_aChecks.InsertAt(static_cast<INT_PTR>(index), 0);
    } catch (CMemoryException* e) {
        e->Delete();
        // Goes straight to the list's own procedure. Sent as a normal message it would reach
        // OnDeleteString, which would also remove a state, though none was added for this string.
        CListBox::DefWindowProc(LB_DELETESTRING, static_cast<WPARAM>(index), 0);
        return LB_ERRSPACE;
    }
    return index;
}

LRESULT YCheckBox::OnAddString(WPARAM, LPARAM) {
    // The list acts first because only its answer tells the position; a sorted list chooses the
    // place itself.
    return Inserted(Default());
}

LRESULT YCheckBox::OnInsertString(WPARAM, LPARAM) {
    // The returned index is used rather than wParam, since -1 there means "at the end".
    return Inserted(Default());
}

LRESULT YCheckBox::OnDeleteString(WPARAM wParam, LPARAM) {
    const LRESULT result = Default();
    const auto index = static_cast<INT_PTR>(wParam);
    // A failed deletion leaves the states as they are, so both sides keep the same length.
    if (result != LB_ERR && index >= 0 && index < m_aChecks.GetSize()) m_aChecks.RemoveAt(index);
    return result;
}

LRESULT YCheckBox::OnResetContent(WPARAM, LPARAM) {
    m_aChecks.RemoveAll();
    return Default();
}
