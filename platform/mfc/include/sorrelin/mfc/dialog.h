// CDialog: dialogs from templates of the framework's resource handle.
// Modeless here: Create makes the dialog with this object attached from
// its first message; WM_INITDIALOG calls OnInitDialog.
#pragma once

#include "wnd.h"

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
    // The answer to WM_INITDIALOG: TRUE.
    virtual BOOL OnInitDialog();

  protected:
    LPCSTR m_lpszTemplateName;
    CWnd* m_pParentWnd;
};

// The dialog procedure of the framework's dialogs.
SORRELIN_MFC_API INT_PTR CALLBACK AfxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
