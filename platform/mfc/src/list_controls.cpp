// CListBox and CComboBox: their calls are their controls' messages.
#include "sorrelin/mfc.h"

#include <utility>

// Wraps the system list box and combo box: a method call becomes one or two messages to m_hWnd,
// and the control's answer comes back as the result, error codes included. The contents live in
// the control, so nothing is cached here. Item data and the edit selection bypass the shared
// int-returning helper because they need their full width. Owner drawing runs the other way: the
// parent's unhandled draw and measure messages are offered to OnChildNotify, which hands them to
// the DrawItem and MeasureItem overrides.
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)

namespace {

// Narrows the answer to int, which suits counts, indices and the negative error codes. An answer
// that can be as wide as a pointer must call SendMessageA directly, as GetItemData does.
int send(HWND w, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return static_cast<int>(::SendMessageA(w, message, wParam, lParam));
}

// Widens with the sign, so that -1 stays -1 at pointer width. A direct cast from unsigned int
// would give 0xFFFFFFFF on 64 bits, which is another value.
WPARAM index_of(int index) {
    return static_cast<WPARAM>(static_cast<INT_PTR>(index));
}

LPARAM text_of(LPCSTR text) {
    return reinterpret_cast<LPARAM>(text);
}

// An item's text (of index (in), by the length and text messages (in))
// into text (out); empty for no such item.
void item_text(HWND w, UINT lengthMessage, UINT textMessage, int index, CString& text) {
    // The control answers with a negative code for an index it does not have, and that must not
    // reach GetBuffer as a length.
    const int n = send(w, lengthMessage, index_of(index));
    if (n < 0) {
        text.Empty();
        return;
    }
    send(w, textMessage, index_of(index), reinterpret_cast<LPARAM>(text.GetBuffer(n)));
    // Without a length, ReleaseBuffer measures up to the terminator the control wrote, so a
    // reported length larger than the text does no harm.
    text.ReleaseBuffer();
}

} // namespace

CListBox::CListBox() = default;

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("LISTBOX", nullptr, style, rect, parent, id);
}
int CListBox::AddString(LPCSTR text) {
    return send(m_hWnd, LB_ADDSTRING, 0, text_of(text));
}
// An index of -1 appends. Unlike AddString, this places the item where it is told even in a sorted
// list.
int CListBox::InsertString(int index, LPCSTR text) {
    return send(m_hWnd, LB_INSERTSTRING, index_of(index), text_of(text));
}
// The index is unsigned and goes out as it is. The result is the number of items left, or a
// negative code.
int CListBox::DeleteString(UINT index) {
    return send(m_hWnd, LB_DELETESTRING, index);
}
void CListBox::ResetContent() {
    send(m_hWnd, LB_RESETCONTENT);
}
int CListBox::GetCount() const {
    return send(m_hWnd, LB_GETCOUNT);
}
int CListBox::GetCurSel() const {
    return send(m_hWnd, LB_GETCURSEL);
}
// An index of -1 clears the selection, and the control then answers with its error code although
// nothing failed.
int CListBox::SetCurSel(int index) {
    return send(m_hWnd, LB_SETCURSEL, index_of(index));
}
// No size is sent with the buffer, so the caller must provide GetTextLen(index) characters and one
// more for the terminator.
int CListBox::GetText(int index, LPSTR buffer) const {
    return send(m_hWnd, LB_GETTEXT, index_of(index), reinterpret_cast<LPARAM>(buffer));
}
// Sizes the string from the control's own answer; text ends up empty when there is no such item.
void CListBox::GetText(int index, CString& text) const {
    item_text(m_hWnd, LB_GETTEXTLEN, LB_GETTEXT, index, text);
}
int CListBox::GetTextLen(int index) const {
    return send(m_hWnd, LB_GETTEXTLEN, index_of(index));
}
// The search begins after startAfter and wraps round to the top; -1 searches from the first item.
// It matches beginnings, where FindStringExact wants the whole text.
int CListBox::FindString(int startAfter, LPCSTR text) const {
    return send(m_hWnd, LB_FINDSTRING, index_of(startAfter), text_of(text));
}
int CListBox::FindStringExact(int startAfter, LPCSTR text) const {
    return send(m_hWnd, LB_FINDSTRINGEXACT, index_of(startAfter), text_of(text));
}
// Sent directly, since the helper would cut a stored pointer to 32 bits. An error and a stored
// value of -1 look alike here.
DWORD_PTR CListBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, LB_GETITEMDATA, index_of(index), 0));
}
int CListBox::SetItemData(int index, DWORD_PTR data) {
    return send(m_hWnd, LB_SETITEMDATA, index_of(index), static_cast<LPARAM>(data));
}
int CListBox::GetItemRect(int index, LPRECT rect) const {
    return send(m_hWnd, LB_GETITEMRECT, index_of(index), reinterpret_cast<LPARAM>(rect));
}
int CListBox::GetTopIndex() const {
    return send(m_hWnd, LB_GETTOPINDEX);
}
int CListBox::SetTopIndex(int index) {
    return send(m_hWnd, LB_SETTOPINDEX, index_of(index));
}
int CListBox::GetSel(int index) const {
    return send(m_hWnd, LB_GETSEL, index_of(index));
}
// In this message the flag travels in wParam and the index in lParam, the reverse of most calls
// here. The int widens with its sign, so -1 still means all items.
int CListBox::SetSel(int index, BOOL select) {
    return send(m_hWnd, LB_SETSEL, select, index);
}
int CListBox::GetSelCount() const {
    return send(m_hWnd, LB_GETSELCOUNT);
}
// Works on a multiple-selection list, taking the two ends in either order and including both. The
// direction in which the ends are sent tells the control whether to select or deselect.
int CListBox::SelItemRange(BOOL select, int first, int last) {
    // After this first <= last holds, which the choice of direction below relies on: 5 and 2
    // become 2 and 5.
    if (first > last) std::swap(first, last);
    // The range message selects a range of one whichever way it is given.
    if (!select && first == last) return send(m_hWnd, LB_SETSEL, FALSE, first);
    // Ascending ends select and descending ends deselect. For 2 to 5, selecting sends 2 then 5,
    // and deselecting sends 5 then 2.
    return select ? send(m_hWnd, LB_SELITEMRANGEEX, index_of(first), last)
                  : send(m_hWnd, LB_SELITEMRANGEEX, index_of(last), first);
}
int CListBox::GetCaretIndex() const {
    return send(m_hWnd, LB_GETCARETINDEX);
}
// The height travels in the low word only, so just its lower 16 bits reach the control.
int CListBox::SetItemHeight(int index, UINT height) {
    return send(m_hWnd, LB_SETITEMHEIGHT, index_of(index), MAKELPARAM(height, 0));
}
int CListBox::GetItemHeight(int index) const {
    return send(m_hWnd, LB_GETITEMHEIGHT, index_of(index));
}

// The defaults draw nothing and leave the measure record as it came, yet the message still counts
// as handled. An owner-drawn list overrides them.
void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

namespace {

// The owner-drawing messages go to draw (in) and measure (in); true when
// the message was one of them.
template <class Draw, class Measure>
bool owner_draw_notify(UINT message, LPARAM lParam, LRESULT* result, Draw draw, Measure measure) {
    // A message without its record is declined, so the callbacks can rely on a non-null pointer.
    if (message == WM_DRAWITEM && lParam) draw(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    else if (message == WM_MEASUREITEM && lParam) measure(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
    else return false;
    // The caller may not want the answer and pass null. TRUE is the reply that tells the system
    // the message was processed.
    if (result) *result = TRUE;
    return true;
}

} // namespace

// Returning TRUE ends the matter for the parent; whatever is not owner drawing goes on to the base
// class.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (owner_draw_notify(
            message, lParam, result, [this](LPDRAWITEMSTRUCT d) { DrawItem(d); },
            [this](LPMEASUREITEMSTRUCT m) { MeasureItem(m); }))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Same route as in CListBox. The lambdas call through this, so overrides in a derived combo box
// are reached.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (owner_draw_notify(
            message, lParam, result, [this](LPDRAWITEMSTRUCT d) { DrawItem(d); },
            [this](LPMEASUREITEMSTRUCT m) { MeasureItem(m); }))
        return TRUE;
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

CComboBox::CComboBox() = default;

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create("COMBOBOX", nullptr, style, rect, parent, id);
}
int CComboBox::AddString(LPCSTR text) {
    return send(m_hWnd, CB_ADDSTRING, 0, text_of(text));
}
int CComboBox::InsertString(int index, LPCSTR text) {
    return send(m_hWnd, CB_INSERTSTRING, index_of(index), text_of(text));
}
int CComboBox::DeleteString(UINT index) {
    return send(m_hWnd, CB_DELETESTRING, index);
}
void CComboBox::ResetContent() {
    send(m_hWnd, CB_RESETCONTENT);
}
int CComboBox::GetCount() const {
    return send(m_hWnd, CB_GETCOUNT);
}
int CComboBox::GetCurSel() const {
    return send(m_hWnd, CB_GETCURSEL);
}
// As in the list box, -1 clears the selection and is answered with the error code.
int CComboBox::SetCurSel(int index) {
    return send(m_hWnd, CB_SETCURSEL, index_of(index));
}
// The caller's buffer must hold GetLBTextLen(index) characters and a terminator, as the control is
// not told its size.
int CComboBox::GetLBText(int index, LPSTR buffer) const {
    return send(m_hWnd, CB_GETLBTEXT, index_of(index), reinterpret_cast<LPARAM>(buffer));
}
void CComboBox::GetLBText(int index, CString& text) const {
    item_text(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, index, text);
}
int CComboBox::GetLBTextLen(int index) const {
    return send(m_hWnd, CB_GETLBTEXTLEN, index_of(index));
}
int CComboBox::FindString(int startAfter, LPCSTR text) const {
    return send(m_hWnd, CB_FINDSTRING, index_of(startAfter), text_of(text));
}
int CComboBox::FindStringExact(int startAfter, LPCSTR text) const {
    return send(m_hWnd, CB_FINDSTRINGEXACT, index_of(startAfter), text_of(text));
}
// Kept at full width for the same reason as the list box's item data.
DWORD_PTR CComboBox::GetItemData(int index) const {
    return static_cast<DWORD_PTR>(::SendMessageA(m_hWnd, CB_GETITEMDATA, index_of(index), 0));
}
int CComboBox::SetItemData(int index, DWORD_PTR data) {
    return send(m_hWnd, CB_SETITEMDATA, index_of(index), static_cast<LPARAM>(data));
}
// The two positions are packed into 16 bits each, start low and end high. With 0 and -1 the high
// word is 0xFFFF, which selects everything.
BOOL CComboBox::SetEditSel(int start, int end) {
    // The error code is -1, which is not zero, so comparing with TRUE keeps a failure from reading
    // as success.
    return send(m_hWnd, CB_SETEDITSEL, 0, MAKELPARAM(start, end)) == TRUE;
}
// The answer holds the start in the low word and the end in the high word. For 2 to 5 it is
// 0x00050002.
DWORD CComboBox::GetEditSel() const {
    return static_cast<DWORD>(::SendMessageA(m_hWnd, CB_GETEDITSEL, 0, 0));
}
BOOL CComboBox::LimitText(int chars) {
    return send(m_hWnd, CB_LIMITTEXT, static_cast<WPARAM>(chars)) == TRUE;
}
// An index of -1 addresses the selection field rather than a list item. The height goes out whole
// here, not packed into a word.
int CComboBox::SetItemHeight(int index, UINT height) {
    return send(m_hWnd, CB_SETITEMHEIGHT, index_of(index), static_cast<LPARAM>(height));
}
int CComboBox::GetItemHeight(int index) const {
    return send(m_hWnd, CB_GETITEMHEIGHT, index_of(index));
}
void CComboBox::ShowDropDown(BOOL show) {
    send(m_hWnd, CB_SHOWDROPDOWN, static_cast<WPARAM>(show));
}
BOOL CComboBox::GetDroppedState() const {
    return send(m_hWnd, CB_GETDROPPEDSTATE);
}
void CComboBox::GetDroppedControlRect(LPRECT rect) const {
    send(m_hWnd, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}
