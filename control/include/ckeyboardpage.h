// CKeyboardPage: the customise sheet's page for shortcut keys. A category
// is chosen, then one of its commands; the command's keys are listed, a
// combination typed into the hot-key field is assigned to it (unless
// another command has it: that command's name is shown instead), a listed
// key removed. The keys live in the creator's YAcceleratorList; the
// sheet's OK sends the table they make to the sheet (WM_ACCELERATORSCHANGED),
// which hands it to the frame. Created by its class name; the creator sets
// m_pCategories and m_pAccelerators before the page's window is made.
#pragma once

#include "ccustomframe.h"
#include "control_api.h"
#include "yacceleratorlist.h"

class CONTROL_API CKeyboardPage : public CPropertyPage {
    DECLARE_DYNCREATE(CKeyboardPage)
  public:
    // Template 101 of the resource library.
    CKeyboardPage();
    ~CKeyboardPage() override;

    // Kept for pages derived from this one; nothing here.
    virtual void OnReserved();
    // Static 1013: text (in) when given, else the frame's prompt of id (in),
    // else empty.
    virtual void SetDescription(UINT id, const char* text);

    BOOL OnInitDialog() override;
    // Builds the table and sends it to the sheet (when the window and the
    // sheet exist).
    void OnOK() override;
    // With the resource library's handle: the default activation; the frame
    // is disabled while the page is shown; the description cleared.
    BOOL OnSetActive() override;

    CListBox m_wndCategories; // 1000
    CListBox m_wndCommands;   // 1002
    CListBox m_wndKeys;       // 1007
    CStatic m_wndAssignedLabel; // 1015
    CStatic m_wndAssignedTo;    // 1010
    CButton m_btnRemove;        // 1005
    CButton m_btnAssign;        // 1004
    YCategoryList* m_pCategories;
    YAcceleratorList* m_pAccelerators;
    HFONT m_hLightFont;
    CWnd m_wndHotKey; // 1014
    CPtrArray m_arrKeys; // copies of the keys listed in 1007 (item data: index)
    GUserText m_strFallbackName;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnNothing();
    afx_msg void OnAssign();
    afx_msg void OnRemove();
    afx_msg void OnCategoryChange();
    afx_msg void OnCommandChange();
    afx_msg void OnKeyChange();
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    CFrameWnd* Frame() const;
    void ClearKeys();
    void ListKeys(UINT command);
};
