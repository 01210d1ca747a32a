// Modeless dialogs of the framework.
#include "handle_map.h"
#include "sorrelin/win32/resources.h"

#include <new>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

CDialog::CDialog() : m_lpDialogTemplate(nullptr), m_lpszTemplateName(nullptr), m_pParentWnd(nullptr) {}

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpDialogTemplate(nullptr), m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_pParentWnd(parent) {}

CDialog::CDialog(LPCSTR templateName, CWnd* parent)
    : m_lpDialogTemplate(nullptr), m_lpszTemplateName(templateName), m_pParentWnd(parent) {}

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent) {
    m_lpszTemplateName = templateName;
    const HINSTANCE module = AfxGetResourceHandle();
    HRSRC r = FindResourceA(module, templateName, RT_DIALOG);
    if (!r) return FALSE;
    const void* bytes = LockResource(LoadResource(module, r));
    if (!bytes) return FALSE;
    return CreateIndirect(static_cast<LPCDLGTEMPLATEA>(bytes), parent);
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    return Create(MAKEINTRESOURCEA(templateId), parent);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA dialogTemplate, CWnd* parent) {
    if (m_hWnd) return FALSE;
    if (parent) m_pParentWnd = parent;
    if (!sorrelin_mfc::hook_window_create(this)) return FALSE;
    const HWND h = ::CreateDialogIndirectParamA(AfxGetResourceHandle(), dialogTemplate,
                                                m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, AfxDlgProc, 0);
    sorrelin_mfc::unhook_window_create();
    // A window made and destroyed again on the way was detached then, and
    // a self-deleting object is gone with it: nothing more to touch here.
    return h != nullptr;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

INT_PTR CALLBACK AfxDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    CWnd* w = CWnd::FromHandlePermanent(dialog);
    if (!w || !w->IsKindOf(RUNTIME_CLASS(CDialog))) return FALSE;
    auto* d = static_cast<CDialog*>(w);
    try {
        // The lists of the template are filled before the dialog's own
        // initialisation.
        if (d->ExecuteDlgInit(d->m_lpszTemplateName)) return d->OnInitDialog();
    } catch (CException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    // A dialog that could not be set up whole does not run.
    d->EndDialog(-1);
    return FALSE;
}
