// Dock tracking of the library's bars and their floating frame.
//
// YDockContext drags a toolbar by its border: the bar reports its docked
// (one row) and floating sizes by WM_DOCKCONTEXTGETSIZE; a thin white
// frame shows where it would dock, a halftone frame where it would float;
// Ctrl forces floating (and flips a left or right bar), Esc and the right
// button cancel. A floated bar is always horizontal.
//
// YMiniDockFrameWnd is the floating frame of CCustomFrame: its borders
// size a floating toolbar by rows (WM_DOCKWNDTRACKSIZE while dragged,
// WM_DOCKWNDRESIZE at the end), a caption double click docks the bar where
// it was docked last, closing it only hides the bar, and while
// m_bStayActive is set it is never activated by the mouse and draws its
// caption active.
#pragma once

#include "control_api.h"
#include "ystayactive.h"

class CONTROL_API YDockContext : public CDockContext {
  public:
    explicit YDockContext(CControlBar* bar);
    ~YDockContext() override;
    // The whole drag from point (in, screen): returns after docking,
    // floating or cancelling. Throws CResourceException* when the
    // floating frame used for measuring cannot be made (nothing locked or
    // captured then).
    void StartDrag(CPoint point) override;
};

class CONTROL_API YMiniDockFrameWnd : public CMiniDockFrameWnd, public YStayActive {
    DECLARE_DYNCREATE(YMiniDockFrameWnd)
  public:
    YMiniDockFrameWnd();

    using CMiniDockFrameWnd::Create;
    // The framework's floating frame; a CCustomFrame parent (in) gives
    // m_bStayActive its customise-mode flag; the borders then size the
    // frame (MFS_MOVEFRAME removed). FALSE when a window cannot be made.
    BOOL Create(CWnd* parent, DWORD barStyle) override;
    // Sizes bar (in) by its rows while border hit (in: HTLEFT, HTRIGHT,
    // HTTOP, HTBOTTOM; others do nothing) is dragged from point (in,
    // screen), the opposite corner fixed; the frame moves to the new
    // rectangle at the release. Esc and the right button cancel.
    void DockWndTrackSize(CWnd* bar, const CPoint& point, UINT hit);
    // Draws the tracked rectangle on dc (in), erasing the one drawn before;
    // remove (in) only erases.
    void DrawFocusRect(CDC* dc, BOOL remove);

    CRect m_rectTrack;
    CRect m_rectLastTrack;

  protected:
    afx_msg void OnNcLButtonDblClk(UINT hitTest, CPoint point);
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg BOOL OnNcActivate(BOOL active);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    afx_msg void OnClose();
    DECLARE_MESSAGE_MAP()

  private:
    // The first toolbar of the frame, or null.
    CControlBar* FirstBar() const;
};
