// CCustomFrame: the main frame a client derives from for the toolbars of
// the control library. It holds the command categories (module, bitmaps
// and commands of each group), answers its toolbars' questions about
// command images (WM_GETBITMAPINFO), button sizes (WM_GETBUTTONSIZE),
// prompts and tool tips, and keeps the toolbar settings.
#pragma once

#include "control_api.h"

class YToolBar;

#define WM_GETBITMAPINFO 0x046E
#define WM_STAYACTIVE 0x046F
#define WM_DISPLAYTOOLBARCUSTOMIZE 0x0470
#define WM_GETBUTTONSIZE 0x0471
#define WM_MENUCHANGED 0x0482
#define WM_ACCELERATORSCHANGED 0x0483
#define WM_CUSTOMIZEDONE 0x0484

// What WM_GETBITMAPINFO fills (lParam; wParam the command): the bitmap
// resource, the image's index in it and the module holding it.
struct YBitmapInfo {
    UINT nBitmapID;
    int nImage;
    HINSTANCE hInstance;
};

// A category: its module, name, bitmaps (small mono, small colour, large
// mono, large colour), command ids (0 a separator) and command names
// (parallel to the ids, or none).
struct YCategory {
    HINSTANCE hInstance;
    CString strName;
    UINT nBitmaps[4];
    CUIntArray arrIDs;
    CStringArray arrNames;
};

// The category table: an ordered array of owned category records.
class CONTROL_API YCategoryList {
  public:
    YCategoryList();
    virtual ~YCategoryList();
    YCategoryList(const YCategoryList&) = delete;
    YCategoryList& operator=(const YCategoryList&) = delete;
    INT_PTR GetSize() const;
    YCategory* GetAt(INT_PTR index) const;
    // Appends category (in, owned from now; deleted when memory runs out,
    // throwing CMemoryException*).
    void Add(YCategory* category);
    // Moves entry index (in) to the end.
    void MoveToEnd(INT_PTR index);
    void RemoveAll();

  private:
    CPtrArray m_items;
};

class CONTROL_API CCustomFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CCustomFrame)
  public:
    CCustomFrame();
    ~CCustomFrame() override;

    // Adds a category: name (in), its four bitmaps (in), count (in) ids
    // (in) of instance (in) and, when given, the first count names (in).
    // A category of the same instance and name (case-sensitive) only moves
    // to the end of the table, its data unchanged. Throws CMemoryException*
    // when memory runs out (the table then unchanged).
    void AddCategory(const char* name, UINT smallMono, UINT smallColor, UINT largeMono, UINT largeColor,
                     const UINT* ids, int count, HINSTANCE instance, CStringArray* names);
    void RemoveAllCategories();
    // The instance of the last category holding id (in), or null.
    HINSTANCE GetCategoryInstanceHandle(UINT id) const;
    // Called the first time each flyout opens; nothing here.
    virtual void ActivateFlyoutCommands(YToolBar* flyout);

    // The prompt of id (in) into text (out): from its category's module
    // when its string loads there (up to 255 characters, before the first
    // newline), else the framework's.
    void GetMessageString(UINT id, CString& text) const override;
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result) override;

    // The handlers of WM_SETMESSAGESTRING, WM_GETBITMAPINFO and
    // WM_GETBUTTONSIZE called directly.
    LRESULT SetMessageString(WPARAM wParam, LPARAM lParam);
    LRESULT GetBitmapInfo(WPARAM wParam, LPARAM lParam);
    LRESULT GetButtonSize(WPARAM wParam, LPARAM lParam);
    // Opens the customise sheet modeless on the frame, starting on the page
    // last active in one, and activates it (an open one is only activated);
    // FALSE (nothing left open) when it cannot be made.
    BOOL DisplayCustomizeDialog();

    // Lays the frame out, then docks bar (in) into the dock bar of leftOf
    // (in; by its alignment: top, else bottom, else left, else right) just
    // right of it (its window rectangle moved 1 pixel right).
    void DockControlBarToRight(CToolBar* bar, CToolBar* leftOf);
    // Opens the toolbar manager (template 141 of the resource library),
    // modeless, with this frame as parent; an open one is activated
    // instead. FALSE (the frame out of customise mode) when it cannot be
    // made.
    BOOL DisplayToolbarManager();
    // The pop-up menu of the toolbars at point (in, screen): one entry per
    // toolbar or dialog bar (its text, its id as command), at most
    // m_nMaxMenuBars (then string 57607 with 103), a separator, strings 185
    // (103) and 186 (104); all greyed in customise mode. Picks go to the
    // frame.
    void DisplayToolbarMenu(const CPoint& point);
    // The open toolbar manager, else the open customise sheet (the buttons
    // page's parent), else null.
    HWND GetActiveDlg();

    // Closes an open drop-down list on a click elsewhere, swallows double
    // clicks on dock bars (outside customise mode) and presses on them (in
    // it, raising the active dialog), and opens the toolbar menu on right
    // clicks on dock bars, floating frames and bars.
    BOOL PreTranslateMessage(MSG* msg) override;
    // The bar ids 0xE800 to 0xE8FF: a command toggles that bar, an update
    // request checks the item while the bar is visible.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    BOOL m_bToolTips;
    BOOL m_bLargeButtons;
    BOOL m_bColorButtons;
    BOOL m_bCustomizing;
    HWND m_hWndCustomizePage;
    HWND m_hWndToolbarManager;
    int m_nMaxMenuBars;
    YCategoryList m_categories;

  protected:
    // The toolbar set of the registry: the settings, then each listed
    // toolbar (ids outside 0xE800 to 0xE8FF, the framework's own and
    // repeated ones skipped; at most 256), docked in order, then the bars'
    // state under the profile name "Toolbars". key (in): the open root key.
    void ReadToolbarsFromFile(HKEY& key);
    // Writes the settings and every toolbar that has images or is a default
    // toolbar; empty others are destroyed. Then the bars' state.
    void WriteToolbarsToFile();
    // Called when the registry holds no toolbar set; nothing here.
    void StoreDefaults();

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnClose();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    // In customise mode the caption stays inactive.
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    afx_msg void OnSysCommand(UINT id, LPARAM lParam);
    afx_msg LRESULT DisplayToolbarCustomize(WPARAM wParam, LPARAM lParam);
    // SetMenu with the menu in lParam (in); its result. The menu replaced is
    // destroyed unless it is the same or the frame's m_hMenuDefault.
    afx_msg LRESULT OnMenuChanged(WPARAM wParam, LPARAM lParam);
    // A non-zero lParam (in) becomes the frame's accelerator table (the
    // frame's old one destroyed unless it is the same); the table now. The
    // frame owns the table it holds and destroys it with itself.
    afx_msg LRESULT OnAcceleratorsChanged(WPARAM wParam, LPARAM lParam);
    afx_msg void OnToolbars();
    afx_msg void OnCustomize();
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    // The bar ids but the status bar's show an empty prompt.
    afx_msg LRESULT OnSetMessageString(WPARAM wParam, LPARAM lParam);
    // The image of command wParam (in) into the YBitmapInfo at lParam
    // (out): the last category holding it (which then moves to the end),
    // its bitmap by the colour and large settings and the count of
    // commands before it. 1, or 0 when no category has it (never for 0).
    afx_msg LRESULT OnGetBitmapInfo(WPARAM wParam, LPARAM lParam);
    // 32 x 30 (large buttons) or 24 x 22 into the SIZE at lParam; 1.
    afx_msg LRESULT OnGetButtonSize(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
