// CPropertySheet and CPropertyPage over the common controls' property
// sheets. A page is a dialog template of the framework's resource handle
// (taken when the page is constructed); its object is attached to the
// page's window at WM_INITDIALOG and its virtual members answer the sheet's
// notifications. A sheet is attached to its window before the window's
// first message, so that a derived class's WM_CREATE handler sees the
// sheet's own creation done when its default processing returns.
#pragma once

#include "dialog.h"

#include "sorrelin/comctl.h"

#include <vector>

class SORRELIN_MFC_API CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
  public:
    // The page of template id or name (in) with the template's caption as
    // its tab, or string captionId (in; 0: none) of the resource handle.
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(LPCSTR templateName, UINT captionId = 0);

    // The record the sheet copies (its lParam is this object).
    PROPSHEETPAGEA m_psp;

    // PSN_SETACTIVE: TRUE shows the page. Here TRUE.
    virtual BOOL OnSetActive();
    // PSN_KILLACTIVE: FALSE keeps the page shown. Here TRUE.
    virtual BOOL OnKillActive();
    // PSN_APPLY: OnOK, then TRUE; FALSE keeps the sheet and shows the page.
    virtual BOOL OnApply();
    // PSN_RESET: OnCancel.
    virtual void OnReset();
    // The sheet's OK and Cancel reach the page here; nothing here (the sheet
    // ends itself).
    void OnOK() override;
    void OnCancel() override;
    // PSM_CHANGED (or PSM_UNCHANGED) to the sheet: Apply is enabled.
    void SetModified(BOOL changed = TRUE);
    // FALSE: the dialog keys are the sheet's (its PreTranslateMessage comes
    // next on the walk up).
    BOOL PreTranslateMessage(MSG* msg) override;

  protected:
    afx_msg LRESULT OnSheetNotify(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    CString m_strCaption;
};

class SORRELIN_MFC_API CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
  public:
    // A sheet with the caption (string captionId (in) of the resource
    // handle, or the text (in)), owned by parent (in; null: the active
    // window when it runs modally) and starting at page selectPage (in).
    explicit CPropertySheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    // Appends page (in; the caller's, which outlives the sheet's window).
    void AddPage(CPropertyPage* page);
    int GetPageCount() const;
    CPropertyPage* GetPage(int index) const;
    // The shown page (before the window exists: the start page), or null.
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const;
    // The sheet's tab control (a temporary object), or null.
    CWnd* GetTabControl() const;
    // Shows the page of index or object (in) as a tab click would: FALSE
    // when a page kept its place or there is no such page.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page);

    // Runs the sheet modally: its owner (the parent, else the active
    // window, and its top-level window) disabled, the sheet shown and
    // activated until OK or Cancel, then the owner enabled and activated
    // again and the sheet destroyed. IDOK or IDCANCEL (IDCANCEL too when a
    // handler destroyed the sheet); -1 when the sheet cannot be made (no
    // window, page or GDI object is left) or the loop meets WM_QUIT.
    virtual INT_PTR DoModal();
    // A modeless sheet, child of or owned by parent (in), style (in; -1:
    // the sheet's) and extended style (in): FALSE when it cannot be made.
    // After OK or Cancel it stays shown and GetActivePage gives null: its
    // owner then destroys it.
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = static_cast<DWORD>(-1), DWORD exStyle = 0);
    using CWnd::Create;

    // Ctrl+Tab, Ctrl+Shift+Tab and the dialog keys (PSM_ISDIALOGMESSAGE).
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL ContinueModal() override;

    PROPSHEETHEADERA m_psh;

  protected:
    void CommonConstruct(CWnd* parent, UINT selectPage);
    CString m_strCaption;
    CWnd* m_pParentWnd;
    std::vector<CPropertyPage*> m_pages;

  private:
    BOOL make(HWND parent, DWORD style, DWORD exStyle);
};
