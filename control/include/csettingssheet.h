// CSettingsSheet: a property sheet with a tree at its left for navigating
// among the settings. When its window is created it widens itself by the
// panel width + 12 + the gap, moves its tab row and active page right by as
// much, and makes a raised panel (left at the page's left - 2, top at the
// tab row's top + 2, panel width + 12 wide, down to the page's bottom + 3)
// holding a caption (string 178 of the resource library, in the sheet's
// font, one "M" high) and, in a sunken well below it, a tree-view control
// (id 10, the tree style) that a derived class fills and answers (its
// notifications reach the sheet as WM_NOTIFY). The buttons keep their
// places. The sheet's creation fails when the caption or the tree cannot be
// made. A derived class may change the panel width, the gap and the tree
// style before the window is created; a negative width is taken as given.
#pragma once

#include "control_api.h"

class CONTROL_API CSettingsSheet : public CPropertySheet {
    DECLARE_DYNAMIC(CSettingsSheet)
  public:
    // Those of CPropertySheet (caption id or text (in), parent (in), first
    // page (in)), then CommonConstruct.
    explicit CSettingsSheet(UINT captionId, CWnd* parent = nullptr, UINT firstPage = 0);
    explicit CSettingsSheet(const char* caption, CWnd* parent = nullptr, UINT firstPage = 0);
    ~CSettingsSheet() override;

  protected:
    // The values below as after construction: panel width 200, gap 5, the
    // tree style WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS |
    // TVS_HASLINES | TVS_LINESATROOT, the caption from the resource library
    // (at most 255 characters; empty without it).
    void CommonConstruct();

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    // The sheet's own painting, then the raised panel and the sunken well
    // round the tree.
    afx_msg void OnPaint();

    RECT m_rectTree;     // the panel, client coordinates (set at creation)
    int m_nTreeWidth;    // the panel's width less 12
    int m_nGap;          // between the panel and the pages
    HWND m_hWndTree;     // null until creation
    DWORD m_dwTreeStyle; // the tree's style
    CString m_strCaption;

    DECLARE_MESSAGE_MAP()
};
