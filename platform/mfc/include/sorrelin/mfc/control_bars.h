// Control bars: windows of class "AfxControlBar" laid out along a side of
// their frame (WM_SIZEPARENT), with borders by bar style, updated at idle
// (WM_IDLEUPDATECMDUI) and passing the commands and notifications they
// get on to their owner. CToolBar: a row of buttons drawn from one image
// strip; CStatusBar: one pane of text (the prompts).
#pragma once

#include "frame.h"

// Toolbar button styles.
#define TBBS_BUTTON 0x0000
#define TBBS_SEPARATOR 0x0001
#define TBBS_CHECKBOX 0x0002
#define TBBS_CHECKED 0x0100
#define TBBS_INDETERMINATE 0x0200
#define TBBS_DISABLED 0x0400
#define TBBS_PRESSED 0x0800
#define ID_SEPARATOR 0

class CDockContext;
class CDockBar;

class SORRELIN_MFC_API CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
  public:
    CControlBar();
    ~CControlBar() override;

    int m_cxLeftBorder, m_cxRightBorder, m_cyTopBorder, m_cyBottomBorder;
    int m_cxDefaultGap;
    // Deletes the object after its window (PostNcDestroy).
    BOOL m_bAutoDelete;
    DWORD m_dwStyle;     // the bar style (CBRS_)
    DWORD m_dwDockStyle; // the sides it may dock to
    CFrameWnd* m_pDockSite;
    CDockBar* m_pDockBar;          // the dock bar holding it, or null
    CDockContext* m_pDockContext; // owned: deleted with the bar

    void SetBarStyle(DWORD style);
    DWORD GetBarStyle() const;
    // The bar's count of items (0 here).
    virtual int GetCount() const;
    BOOL IsFloating() const;
    virtual BOOL IsVisible() const;

    // rect (in/out) less the borders: 2 pixels for each CBRS_BORDER_ side,
    // then the four border widths, crosswise for a vertical bar (horz (in)
    // FALSE).
    virtual void CalcInsideRect(CRect& rect, BOOL horz) const;
    // The bar's size: here 32767 along a stretched bar, else 0.
    virtual CSize CalcFixedLayout(BOOL stretch, BOOL horz);
    // Sets the state of the bar's items from target (in).
    virtual void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) = 0;
    // Draws the borders on dc (in).
    virtual void DoPaint(CDC* dc);
    void DrawBorders(CDC* dc, CRect& rect);
    // Commands and notifications the bar does not take go to its owner.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    // Enables docking on the sides of style (in; CBRS_FLOAT_MULTI lets it
    // share a floating frame): keeps the style, makes the bar's dock
    // context when it has none and gives the bar its parent as owner when
    // it has none.
    void EnableDocking(DWORD dockStyle);
    // The frame that lays the bar out: its floating frame while floating,
    // else its dock site (or parent frame).
    CFrameWnd* GetDockingFrame() const;

  protected:
    void PostNcDestroy() override;
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnSizeParent(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    // WM_INITIALUPDATE: the items are brought up to date before the bar is
    // first seen.
    afx_msg LRESULT OnInitialUpdate(WPARAM wParam, LPARAM lParam);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    // A press off the bar's items drags the bar (its dock context).
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    // The command id of the item at point (in), or -1; a tool tip's text
    // comes from it (TTN_NEEDTEXTA to the owner).
    virtual INT_PTR OnCmdHitTest(CPoint point, CPoint* center) const;
    // The tip and fly-by prompt of a mouse message (in) of the bar or of a
    // window inside it (its point taken to the bar's client area).
    void FilterToolTipMessage(const MSG* msg);
    DECLARE_MESSAGE_MAP()

  private:
    HWND m_hWndToolTip = nullptr;
    INT_PTR m_nLastHit = -1;
    void FilterToolTip(CPoint point);
};

// A toolbar button's record.
struct AFX_TBBUTTON {
    UINT nID;
    UINT nStyle;
    int iImage; // the image index; a separator's width
};

class SORRELIN_MFC_API CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
  public:
    CToolBar();
    ~CToolBar() override;

    using CWnd::Create;
    // A child toolbar of parent (in) with style (in) and id (in).
    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                        UINT id = AFX_IDW_TOOLBAR);
    // Button size (24 x 22 at construction) and image size (16 x 15).
    void SetSizes(SIZE button, SIZE image);
    // The buttons of ids (in, count (in); 0 a separator of the default gap;
    // null: count blank records). Image indices count the buttons. FALSE,
    // the old buttons kept, when memory runs out.
    BOOL SetButtons(const UINT* ids, int count);
    int GetCount() const override;
    UINT GetItemID(int index) const;
    // The rectangle (out) of item index (in), client coordinates.
    virtual void GetItemRect(int index, LPRECT rect) const;
    UINT GetButtonStyle(int index) const;
    // A change repaints the button.
    void SetButtonStyle(int index, UINT style);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    // The button at point (in), -1 for a separator or nothing.
    int HitTest(CPoint point);
    void InvalidateButton(int index);
    // Sets button index (in) from its command's update handler.
    void UpdateButton(int index);

    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    void DoPaint(CDC* dc) override;

    AFX_TBBUTTON* m_pData;
    int m_nCount;
    CSize m_sizeButton, m_sizeImage;
    int m_cxSharedBorder, m_cySharedBorder;
    int m_iButtonCapture; // the pressed button, -1 for none
    HBITMAP m_hbmImageWell;

  protected:
    AFX_TBBUTTON* _GetButtonPtr(int index) const;
    INT_PTR OnCmdHitTest(CPoint point, CPoint* center) const override;
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnCancelMode();
    DECLARE_MESSAGE_MAP()
};

// The item state of a toolbar button: Enable sets or clears
// TBBS_DISABLED; SetCheck clears TBBS_CHECKED and TBBS_INDETERMINATE, sets
// the first for 1 and the second for 2 and adds TBBS_CHECKBOX; SetText
// does nothing.
class SORRELIN_MFC_API CToolCmdUI : public CCmdUI {
  public:
    void Enable(BOOL on = TRUE) override;
    void SetCheck(int check = 1) override;
    void SetText(LPCSTR text) override;
};

// A status bar of one pane: its window text, drawn sunken across the bar.
class SORRELIN_MFC_API CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
  public:
    using CWnd::Create;
    virtual BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                        UINT id = AFX_IDW_STATUS_BAR);
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    void DoPaint(CDC* dc) override;

  protected:
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
