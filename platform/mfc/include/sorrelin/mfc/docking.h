// Docking: dock bars along the sides of a frame hold control bars in
// rows; a floating bar lives in a small tool-window frame of its own
// (CMiniDockFrameWnd) holding one floating dock bar; a dock context drags
// a bar between them, showing on the screen where it would go (a thin
// frame where it would dock, a halftone frame where it would float).
#pragma once

#include "control_bars.h"
#include "dc.h"

// Frame window styles of mini frames (low word of the window style).
#define MFS_SYNCACTIVE 0x00000100L
#define MFS_4THICKFRAME 0x00000200L
#define MFS_THICKFRAME 0x00000400L
#define MFS_MOVEFRAME 0x00000800L // the borders move the frame, not size it
#define MFS_BLOCKSYSMENU 0x00001000L

// Floating frames hear of their frame's activation by WM_FLOATSTATUS
// (FS_ACTIVATE, FS_DEACTIVATE; wnd.h).
#define AFX_IDW_DOCKBAR_FLOAT 0xE81F
// The framework's context-help cursor.
#define AFX_IDC_CONTEXTHELP 30977

class CMiniDockFrameWnd;

// A dock bar: the bars docked on one side of a frame (or in a floating
// frame), in rows; m_arrBars holds them row by row, a null entry ending
// each row.
class SORRELIN_MFC_API CDockBar : public CControlBar {
    DECLARE_DYNAMIC(CDockBar)
  public:
    explicit CDockBar(BOOL floating = FALSE);
    BOOL m_bFloating;
    CPtrArray m_arrBars;

    using CWnd::Create;
    // The dock bar of parent (in) with style (in: window styles and one
    // CBRS_ALIGN_ side) and id (in). FALSE when the window cannot be made.
    BOOL Create(CWnd* parent, DWORD style, UINT id);
    // Docks bar (in) here: at rect (in, screen; null: a row of its own at
    // the end) in the row that rect's leading edge falls in, or in a new
    // row before or after them; the bar becomes a child of this dock bar
    // with its side's alignment, and leaves its old dock bar (a floating
    // frame left empty is destroyed). FALSE when memory runs out.
    BOOL DockControlBar(CControlBar* bar, LPCRECT rect = nullptr);
    // Takes bar (in) out of the rows; TRUE when it was here. A floating
    // dock bar left without bars destroys its frame, and hides it when none
    // is visible.
    BOOL RemoveControlBar(CControlBar* bar);
    int GetDockedCount() const;
    int GetDockedVisibleCount() const;
    // The first docked bar, or null.
    CControlBar* GetFirstBar() const;

    // Rows across extent (a horizontal dock bar: as wide as the frame);
    // thickness the sum of the rows' tallest bars.
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    // Places the bars along extent (in): each at its own position along
    // the row, or after the bar before it; moves them when move (in). The
    // size (along, across) the rows take.
    CSize LayoutBars(int extent, BOOL move);

  protected:
    afx_msg LRESULT OnDockSizeParent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// A small frame: a tool window (small caption) whose borders size it, or
// with MFS_MOVEFRAME move it.
class SORRELIN_MFC_API CMiniFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMiniFrameWnd)
  public:
    CMiniFrameWnd();
    using CFrameWnd::Create;
    // A pop-up mini frame with title (in), style (in: window styles and
    // MFS_ bits; MFS_THICKFRAME and MFS_4THICKFRAME give a sizing frame),
    // at rect (in, screen), owned by parent (in). FALSE when the window
    // cannot be made.
    BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent = nullptr,
                UINT id = 0) override;

  protected:
    afx_msg LRESULT OnNcHitTestMessage(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnFloatStatus(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};

// The floating frame of docking: one floating dock bar sized around its
// bars; closing it hides them; a drag of its caption drags its bar; a
// double click on the caption docks it again. Deletes itself with its
// window.
class SORRELIN_MFC_API CMiniDockFrameWnd : public CMiniFrameWnd {
    DECLARE_DYNCREATE(CMiniDockFrameWnd)
  public:
    CMiniDockFrameWnd();
    CDockBar m_wndDockBar;

    using CMiniFrameWnd::Create;
    // The floating frame of parent (in, the dock site) for bars of
    // barStyle (in: CBRS_ALIGN_TOP or _BOTTOM horizontal, else vertical;
    // CBRS_FLOAT_MULTI). FALSE when a window cannot be made.
    virtual BOOL Create(CWnd* parent, DWORD barStyle);
    // Sizes the frame around its dock bar's bars.
    void RecalcLayout(BOOL notify = TRUE) override;

  protected:
    void PostNcDestroy() override;
    afx_msg void OnClose();
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    DECLARE_MESSAGE_MAP()

  private:
    BOOL m_bCreated = FALSE;
};

// The drag of a control bar between its frame's dock bars and floating.
class SORRELIN_MFC_API CDockContext {
  public:
    explicit CDockContext(CControlBar* bar);
    virtual ~CDockContext();
    // Runs the whole drag from point (in, screen): sizes from the bar's
    // CalcFixedLayout; see YDockContext for the sizes asked by message.
    virtual void StartDrag(CPoint point);
    // Docked: floats the bar where it is; floating: docks it into the
    // first dock bar its dock style allows.
    void ToggleDocking();

    CPoint m_ptLast;
    CRect m_rectLast;
    CSize m_sizeLast;
    BOOL m_bDitherLast;
    CRect m_rectDragHorz, m_rectDragVert, m_rectFrameDragHorz, m_rectFrameDragVert;
    CControlBar* m_pBar;
    CFrameWnd* m_pDockSite;
    DWORD m_dwDockStyle;     // the sides the bar may dock to
    DWORD m_dwOverDockStyle; // the side under the cursor, 0 to float
    DWORD m_dwStyle;         // the bar's alignment now
    BOOL m_bFlip, m_bForceFrame;
    CDC* m_pDC;

  protected:
    // Steps of a drag: false when WM_QUIT came while painting what was due
    // (posted again); the state reset at point (in).
    BOOL BeginDrag(CPoint point);
    // The four rectangles from the docked (in) and floating (in) sizes;
    // throws CResourceException* when the floating frame cannot be made.
    void SetDragRects(CPoint point, CSize docked, CSize floating);
    // Locks the screen, tracks until a drop or a cancel and docks or floats
    // the bar on a drop. Returns at once when another window holds the
    // capture.
    void TrackDrag();
    void Move(CPoint point);
    DWORD CanDock();
    void DrawFocusRect(BOOL remove = FALSE);
    void UpdateState(BOOL* flag, BOOL value);
    void EndDrag();
};

// The framework's context-help cursor (AFX_IDC_CONTEXTHELP), made at the
// first call and kept for the process; null when it cannot be made.
SORRELIN_MFC_API HCURSOR AFXAPI AfxLoadContextHelpCursor();
