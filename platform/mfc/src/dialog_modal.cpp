// Modal dialogs of the framework, their buttons and their keys.
#include "handle_map.h"
#include "sorrelin/win32/resources.h"

// Runs dialogs modally on top of a modeless window. DoModal disables the top-level owner, creates
// the dialog, runs a message loop until EndDialog stores a result, then restores the owner and
// destroys the window. The message map leads the OK and Cancel buttons to handlers that end that
// loop.
BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA dialogTemplate, CWnd* parent) {
    // The pointer is kept, not the template's contents, so the template must outlive DoModal.
    m_lpDialogTemplate = dialogTemplate;
    if (parent) m_pParentWnd = parent;
    return dialogTemplate != nullptr;
}

HWND sorrelin_mfc::modal_owner(HWND parent) {
    // Climbs out of child windows, because it is the top-level window that has to be disabled.
    HWND top = parent;
    while (top && (::GetWindowLongA(top, GWL_STYLE) & WS_CHILD))
        top = ::GetParent(top);
    return top;
}

INT_PTR CDialog::DoModal() {
    LPCDLGTEMPLATEA tmpl = m_lpDialogTemplate;
    const HINSTANCE module = AfxGetResourceHandle();
    if (!tmpl && m_lpszTemplateName) {
        HRSRC r = FindResourceA(module, m_lpszTemplateName, RT_DIALOG);
        if (r) tmpl = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(module, r)));
    }
    if (!tmpl || m_hWnd) return -1;
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    const HWND top = sorrelin_mfc::modal_owner(parent);
    // An owner that was already disabled is left so at the end.
    const bool enable_again = top && ::IsWindowEnabled(top);
    if (enable_again) ::EnableWindow(top, FALSE);
    m_nModalResult = -1;
    // Set before creation, since OnInitDialog may already call EndDialog, which tests this flag.
    m_nFlags |= WF_CONTINUEMODAL;
    if (!sorrelin_mfc::hook_window_create(this)) {
        if (enable_again) ::EnableWindow(top, TRUE);
        return -1;
    }
    const HWND h = ::CreateDialogIndirectParamA(module, tmpl, parent, AfxDlgProc, 0);
    sorrelin_mfc::unhook_window_create();
    if (!h) {
        if (m_hWnd) Detach();
        m_nFlags &= ~WF_CONTINUEMODAL;
        if (enable_again) ::EnableWindow(top, TRUE);
        return -1;
    }
    // False when the dialog ended during its own initialisation; it is then not shown.
    if (ContinueModal()) {
        ::ShowWindow(h, SW_SHOWNORMAL);
        ::SetActiveWindow(h);
        RunModalLoop(0);
    }
    if (::IsWindow(h)) {
        const bool was_active = ::GetActiveWindow() == h;
        ::ShowWindow(h, SW_HIDE);
        // The owner is enabled before the dialog is destroyed, or Windows would activate some
        // other window.
        if (enable_again && ::IsWindow(top)) ::EnableWindow(top, TRUE);
        if (was_active && top && ::IsWindow(top)) ::SetActiveWindow(top);
        ::DestroyWindow(h);
    } else if (enable_again && ::IsWindow(top)) {
        ::EnableWindow(top, TRUE);
    }
    if (m_hWnd == h) Detach();
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

void CDialog::EndDialog(int result) {
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) EndModalLoop(result);
    ::EndDialog(m_hWnd, result);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd) return FALSE;
    const bool keys = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    const bool mouse = msg->message >= WM_MOUSEMOVE && msg->message <= 0x020E;
    if (!keys && !mouse) return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}

void CDialog::OnOK() {
    // Data that fails its checks keeps the dialog open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}
