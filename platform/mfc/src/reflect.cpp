// Reflection of a control's messages to its parent back to the control's
// own object, so that a control class can handle its notifications itself.
#include "handle_map.h"

using sorrelin_mfc::thread_state;

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* result) {
    const MSG& m = thread_state().last_sent;
    LRESULT ignored = 0;
    return OnChildNotify(m.message, m.wParam, m.lParam, result ? result : &ignored);
}

BOOL PASCAL CWnd::ReflectLastMsg(HWND child, LRESULT* result) {
    CWnd* object = child ? CWnd::FromHandlePermanent(child) : nullptr;
    return object ? object->SendChildNotifyLastMsg(result) : FALSE;
}

namespace sorrelin_mfc {

bool reflect_unhandled(CWnd* parent, UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    HWND child = nullptr;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) child = reinterpret_cast<HWND>(lParam);
    else if (message == WM_DRAWITEM && lParam) child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
    else if (message == WM_MEASUREITEM && lParam)
        child = ::GetDlgItem(parent->m_hWnd, static_cast<int>(reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam)->CtlID));
    // Only a parent's own message: the one being handled.
    const MSG& m = thread_state().last_sent;
    if (!child || m.message != message || m.hwnd != parent->m_hWnd) return false;
    return CWnd::ReflectLastMsg(child, result) != FALSE;
}

} // namespace sorrelin_mfc
