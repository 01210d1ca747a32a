// CDialog: dialogs from templates of the framework's resource handle.
// Create makes a modeless dialog with this object attached from its first
// message, DoModal a modal one; WM_INITDIALOG calls OnInitDialog; the
// buttons IDOK and IDCANCEL call OnOK and OnCancel; key messages pass
// through IsDialogMessageA in PreTranslateMessage.
#pragma once

#include "wnd.h"

SORRELIN_MFC_API INT_PTR CALLBACK AfxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

class SORRELIN_MFC_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
  public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);

    // A modeless dialog from the template name or id (in) of the resource
    // handle, child of or owned by parent (in). FALSE when the template is
    // missing or creation fails.
    using CWnd::Create;
    virtual BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // As Create from template (in) in memory.
    virtual BOOL CreateIndirect(LPCDLGTEMPLATEA dialogTemplate, CWnd* parent = nullptr);
    // The answer to WM_INITDIALOG (after the template's RT_DLGINIT lists
    // are filled): the members written to the controls (UpdateData(FALSE)),
    // TRUE. When the lists cannot be filled (ExecuteDlgInit FALSE) or this
    // throws, the dialog ends with -1.
    virtual BOOL OnInitDialog();

    // Runs the dialog modally: made from the template (or the one given to
    // InitModalIndirect) with the parent (else the active window) and its
    // top-level window disabled, shown and activated, RunModalLoop until
    // EndDialog, then hidden, the parent enabled and activated again, and
    // destroyed. Result: EndDialog's; -1 when the template is missing, the
    // dialog cannot be made or the loop meets WM_QUIT.
    virtual INT_PTR DoModal();
    // Uses template (in) for DoModal.
    BOOL InitModalIndirect(LPCDLGTEMPLATEA dialogTemplate, CWnd* parent = nullptr);
    // Ends the modal loop (or a modeless dialog's ::EndDialog) with
    // result (in).
    void EndDialog(int result);
    // Key and mouse messages for the dialog go through IsDialogMessageA.
    BOOL PreTranslateMessage(MSG* msg) override;

  protected:
    // UpdateData(TRUE), then EndDialog(IDOK) unless it failed; and
    // EndDialog(IDCANCEL).
    virtual void OnOK();
    virtual void OnCancel();
    LPCDLGTEMPLATEA m_lpDialogTemplate;
    DECLARE_MESSAGE_MAP()

  protected:
    friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
    LPCSTR m_lpszTemplateName;
    CWnd* m_pParentWnd;
};

// The dialog procedure of the framework's dialogs.
SORRELIN_MFC_API INT_PTR CALLBACK AfxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
