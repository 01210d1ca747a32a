// The toolbar manager's list of bars, through the manager's window.
#include "toolbar_manager_list.h"

#include "ybitmaplistbox.h"

#include <algorithm>

namespace control_detail {

namespace {

// Adds and removes entries in the manager dialog's list box by window messages. The control id
// stored as item data when a bar is added is what removal searches for, so it must not change in
// between.
constexpr int kBarList = 1014;

} // namespace

void add_to_toolbar_manager(HWND manager, CControlBar* bar) {
    const HWND list = ::GetDlgItem(manager, kBarList);
    if (!list || !bar || !bar->m_hWnd) return;
    CString text;
    bar->GetWindowText(text);
    // The index comes from the list box, which may sort; negative values are its error codes.
    const auto at = static_cast<int>(::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(LPCSTR(text))));
    if (at < 0) return;
    ::SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), bar->GetDlgCtrlID());
    // The permanent map yields null for a window without a lasting CWnd; the entry then stays
    // without a tick.
    if (auto* boxes = dynamic_cast<YCheckBox*>(CWnd::FromHandlePermanent(list)))
        boxes->SetCheck(at, bar->IsWindowVisible() ? 1 : 0);
}

BOOL remove_from_toolbar_manager(HWND manager, CControlBar* bar) {
    const HWND list = ::GetDlgItem(manager, kBarList);
    if (!list || !bar) return FALSE;
    const auto id = static_cast<LRESULT>(bar->GetDlgCtrlID());
    const auto count = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    const auto selected = static_cast<int>(::SendMessageA(list, LB_GETCURSEL, 0, 0));
    int item = -1;
    for (int i = 0; i < count && item < 0; ++i)
        if (::SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == id) item = i;
    if (item < 0 || selected < 0) return FALSE;
    ::SendMessageA(list, LB_DELETESTRING, static_cast<WPARAM>(item), 0);
    // With 3 items and the last selected, left is 2 and the selection moves to 1. LB_SETCURSEL
    // sends no notification itself, hence the WM_COMMAND, which also goes out when the list is
    // empty.
    const int left = count - 1;
    if (left > 0) ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(std::min(selected, left - 1)), 0);
    ::SendMessageA(manager, WM_COMMAND, MAKEWPARAM(kBarList, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    return TRUE;
}

} // namespace control_detail
