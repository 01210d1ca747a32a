// YToolbarDlg: the toolbar manager, a modeless dialog (template 141 of the
// resource library) over a CCustomFrame. It lists the frame's toolbars and
// dialog bars, each ticked while visible; renames, creates, deletes and
// resets toolbars; switches the tool-tips, large-buttons and colour-buttons
// settings; and leads on to the customise sheet. While it is open the frame
// is in customise mode and the floating toolbars stay looking active.
// Deletes itself after its window. YToolbarNameDlg: the modal dialog
// (template 142) in which a new toolbar is named.
#pragma once

#include "ybitmaplistbox.h"

#define WM_CUSTOMIZEDONE 0x0484

class CCustomFrame;

class CONTROL_API YToolbarDlg : public CDialog {
    DECLARE_DYNAMIC(YToolbarDlg)
  public:
    // The manager of frame parent (in), made later with Create (template
    // 141).
    explicit YToolbarDlg(CWnd* parent = nullptr);
    ~YToolbarDlg() override;

    // Appends an item for bar (in): its window text, its control id as the
    // item data, ticked when the bar is visible.
    void AddToolbar(CControlBar* bar);
    // Removes the item of bar's (in) control id; with a selection, the item
    // now at the old index is selected (the last one when the index is past
    // the end) and the controls follow it. FALSE when bar is not listed.
    BOOL RemoveToolbarFromList(CControlBar* bar);

    // The bars, bound to control 1014.
    YCheckBox m_lbToolbars;
    // Whether the floating frames are told to stay active.
    BOOL m_bStayActive;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Enters customise mode, lists the bars, selects the first, shows the
    // frame's settings and centres the dialog. A template lacking one of
    // the controls used leaves the frame alone (the frame then destroys
    // the dialog).
    BOOL OnInitDialog() override;
    // Both tell the parent (WM_CUSTOMIZEDONE) and destroy the dialog.
    void OnOK() override;
    void OnCancel() override;
    void PostNcDestroy() override;

    // Keeps stayActive (in) and gives it to the floating frame of every
    // floating toolbar and dialog bar of the frame, sending each
    // WM_FLOATSTATUS with floatStatus (in) when that is nonzero.
    void ActivateFloatingToolbars(BOOL stayActive, UINT floatStatus);

    afx_msg void OnNew();
    afx_msg void OnSelchangeToolbars();
    afx_msg void OnKillfocusToolbarname();
    afx_msg void OnDelete();
    afx_msg void OnReset();
    afx_msg void OnCustomize();
    afx_msg void OnTooltips();
    afx_msg void OnSetButtonStyle();
    afx_msg void OnCheckBox(NMHDR* header, LRESULT* result);
    afx_msg void OnDestroy();
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    afx_msg LRESULT OnStayActive(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    // The frame, looked up by its window each time: null once it is gone
    // or no longer a CCustomFrame (being destroyed).
    CCustomFrame* Frame() const;
    CControlBar* SelectedBar() const;
    HWND m_hWndFrame;
    // Set by the frame while it creates the dialog, so that a window
    // destroyed during creation does not delete the object twice.
    bool* m_pDestroyed = nullptr;
    friend class CCustomFrame;
};

class CONTROL_API YToolbarNameDlg : public CDialog {
  public:
    // The name dialog (template 142) of parent (in).
    explicit YToolbarNameDlg(CWnd* parent = nullptr);
    ~YToolbarNameDlg() override;

    // The name typed; empty after construction.
    CString m_strName;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    // The focus in the name edit, OK disabled, the dialog centred; FALSE
    // (the focus is set).
    BOOL OnInitDialog() override;
    // Any change of the name enables OK.
    afx_msg void OnChangeName();
    DECLARE_MESSAGE_MAP()
};
