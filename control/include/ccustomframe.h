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
    // Opens the toolbar manager (template 141 of the resource library),
    // modeless, with this frame as parent; an open one is activated
    // instead. FALSE (the frame out of customise mode) when it cannot be
    // made.
    BOOL DisplayToolbarManager();

    BOOL m_bToolTips;
    BOOL m_bLargeButtons;
    BOOL m_bColorButtons;
    BOOL m_bCustomizing;
    HWND m_hWndCustomizePage;
    HWND m_hWndToolbarManager;
    int m_nMaxMenuBars;
    YCategoryList m_categories;

  protected:
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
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
