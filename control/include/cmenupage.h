// CMenuPage: the customise sheet's page on which the frame's menu is edited
// as a tree of pop-ups, commands and separators. Commands come from the
// frame's categories (a category is chosen in the combo box, its commands
// listed with "separator" first); New menu inserts a pop-up and starts its
// label edit, Add puts the chosen command or separator after the selected
// item (or inside a selected pop-up while m_bInsertInto is set, toggled by
// command 1037), Delete removes an item with its subtree after asking,
// labels are edited in place (not those of separators) and items dragged
// with their children. The sheet's OK builds a menu bar from the tree,
// each command followed by a tab and the name of its first key, and sends
// it to the sheet (WM_MENUCHANGED), which hands it to the frame.
//
// Created by its class name; the creator fills m_root, sets m_bHasMenu,
// m_pCategories and m_pAccelerators before the page's window is made, and
// keeps the categories and the accelerator list alive longer than the page.
#pragma once

#include "ccustomframe.h"
#include "control_api.h"
#include "yacceleratorlist.h"
#include "ytreeview.h"

#include "lettering.h"

// One entry of a menu: a pop-up (its children the entries inside it), a
// command or a separator. pName comes from new and pChildren from new[]
// (nChildren entries); the page that holds the root frees them, with the
// children's, when it is destroyed.
struct YMenuNode {
    enum { kPopup = 1, kCommand = 2, kSeparator = 3 };
    GUserText* pName = nullptr;
    int nType = kPopup;
    int nChildren = 0;
    YMenuNode* pChildren = nullptr;
    int nID = 0;
};

class CONTROL_API CMenuPage : public CPropertyPage {
    DECLARE_DYNCREATE(CMenuPage)
  public:
    // Template 135 of the resource library.
    CMenuPage();
    // Frees the nodes under m_root and the light font.
    ~CMenuPage() override;

    // Kept for pages derived from this one; nothing here.
    virtual void OnReserved();
    // Static 1017: text (in) when given, else the frame's prompt of id (in),
    // else empty.
    virtual void SetDescription(UINT id, const char* text);

    // Subclasses 1015 as the tree (without it the page has no tree), gives
    // it the three images (with fewer it stays empty) and m_root's entries
    // when m_bHasMenu; lists the categories with the first one's commands;
    // New menu, Delete and Add disabled. TRUE.
    BOOL OnInitDialog() override;
    // The tree's notifications: selection, label edits, drags.
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // Builds the menu bar from the tree and sends it to the sheet, unless
    // there is no window, no tree, or nothing to show (an empty tree of a
    // page that had no menu, or one whose images failed): the frame keeps
    // its menu then.
    void OnOK() override;
    // With the resource library's handle: the default activation; the
    // description cleared; the frame disabled while the page is shown.
    BOOL OnSetActive() override;
    BOOL OnKillActive() override;

    CListBox m_wndCommands;   // 999
    CComboBox m_wndCategories; // 1013
    CButton m_btnNewMenu;     // 1024
    CButton m_btnAdd;         // 1035
    CButton m_btnDelete;      // 1025
    YTreeView m_wndTree;      // 1015
    int m_nPopupImage;
    int m_nCommandImage;
    int m_nSeparatorImage;
    YMenuNode m_root; // the menu bar; its children the top-level entries
    BOOL m_bDragging;
    HTREEITEM m_hDragItem;
    HIMAGELIST m_hDragImage;
    BOOL m_bInsertInto; // add and drop into a pop-up, as its first entry
    BOOL m_bHasMenu;    // m_root holds a menu to show
    YCategoryList* m_pCategories;
    HFONT m_hLightFont;
    YAcceleratorList* m_pAccelerators;

    // Testing: while positive, counted down by each opening, the tree
    // cannot be subclassed (m_nFailSubclass) or one of the three bitmaps
    // does not load (m_nFailBitmaps).
    static int m_nFailSubclass;
    static int m_nFailBitmaps;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    // Ends a drag without a drop, frees the tree's images and enables the
    // frame again.
    afx_msg void OnDestroy();
    // A lost capture ends a drag without a drop.
    afx_msg void OnCancelMode();
    afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnNewMenu();
    afx_msg void OnAdd();
    afx_msg void OnInsertInto();
    afx_msg void OnDelete();
    afx_msg void OnCategoryChange();
    afx_msg void OnCommandChange();
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    CFrameWnd* Frame() const;
    BOOL HasTree() const;
    void InsertNodes(HTREEITEM parent, const YMenuNode& node);
    int ImageOf(HTREEITEM item);
    HTREEITEM InsertNear(HTREEITEM selected, const char* text, int image, LPARAM data, bool separator);
    void BeginDrag(const NMTREEVIEWA& info);
    // Ends a drag: the image removed, the page repainted, the capture
    // released, the cursor shown.
    void EndDrag();
    HTREEITEM DropTargetAt(CPoint treePoint);
    HTREEITEM CopyItem(HTREEITEM item, HTREEITEM parent, HTREEITEM after);
    BOOL FillMenu(HMENU menu, HTREEITEM first);
};
