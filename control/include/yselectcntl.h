// YSelectCntl: a control bar showing a row of buttons numbered from 1 for
// choosing one of several items (one of several views, say). Only some of
// the buttons show at once; when there are more, a pair of scroll arrows
// under the row scrolls it, and the outermost drawn buttons are torn in
// half to show that the row goes on. The selection follows the mouse over
// the buttons and every change is sent to the view window
// (WM_SELECTCHANGED); a click sends WM_SELECTCLICKED and hides the bar.
// Both messages carry the selected button's number (its index + 1) in
// wParam, 0 in lParam. Resting on a torn button scrolls the row that way
// every 500 ms; holding an arrow scrolls at once and every 500 ms.
#pragma once

#include "control_api.h"

#define WM_SELECTCHANGED 0x0489
#define WM_SELECTCLICKED 0x048A

class CONTROL_API YSelectCntl : public CControlBar {
    DECLARE_DYNAMIC(YSelectCntl)
  public:
    // Ten buttons, six visible, the first selected; top and bottom borders
    // of 3 pixels. The first bar loads the arrows all bars share (bitmap
    // 138 of the resource library; a bar made while it cannot be loaded
    // tries again, as does its painting).
    YSelectCntl();
    // Deletes the font.
    ~YSelectCntl() override;

    // The bar's window, of class "AfxControlBar" with an empty rectangle,
    // child of parent (in) with id (in); style (in) holds the window style
    // and the bar style (CBRS_); view (in, may be null) is told about the
    // selection. Nonzero on success; 0 when the window cannot be made or
    // the screen cannot measure the digits. Without its font (string 179
    // names the face) the bar measures and draws in the system font.
    virtual int Create(DWORD style, CWnd* parent, CWnd* view, UINT id);
    using CWnd::Create;
    // The selected button (0-based).
    int GetCurSel() const;
    // Selects button (in; an index outside the buttons is ignored),
    // scrolling it into view; with notify (in) nonzero and a view window,
    // sends WM_SELECTCHANGED unless it was selected already.
    void SetCurSel(int button, int notify);
    // The count of buttons becomes n (in, at least 1); the selection and
    // the first drawn button are brought within it, the row kept full.
    void SetNumberBtns(int n);
    // The count of buttons drawn at once becomes n - 1 (in; at least 1).
    void SetNumVisibleBtns(int n);
    // The window told about the selection (in, may be null).
    void SetViewWindow(CWnd* view);

    // Width: the drawn buttons; height: one button, and the arrows under
    // it when not every button shows; the borders added.
    CSize CalcFixedLayout(BOOL stretch, BOOL horz) override;
    // The bar has no command state.
    void OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) override;
    void DoPaint(CDC* dc) override;

    int m_nNumberBtns;
    int m_nNumVisibleBtns;
    int m_nCurSel;
    int m_nFirstButton;
    CSize m_sizeButton;
    HFONT m_hFont;
    CSize m_sizeDigit;
    CRect m_rectScroller;
    // -5 the left arrow, -6 the right one, -7 none: the arrow held down or
    // the direction of the hover scroll.
    int m_nActiveScroller;
    // While an arrow is held: 1 when the mouse has left it.
    int m_bPressedOutside;
    CWnd* m_pViewWnd;

  protected:
    // No tool tips: -1.
    INT_PTR OnCmdHitTest(CPoint point, CPoint* center) const override;

    // Whether some buttons do not show.
    BOOL IsScrollVisible() const;
    void SetFirstButton(int button);
    // The rectangle (out) of drawn position (in): at the inside top-left,
    // buttons touching.
    void GetItemRect(int position, CRect& rect) const;
    // Repaints code (in): an arrow (-5, -6), a shown button, or -7 nothing.
    void InvalidateButton(int code);
    // The button at point (in, client), -5 or -6 for the arrows, -1 none.
    int ButtonFromPoint(CPoint point) const;
    // Whether button (in) is among the drawn ones; without strict (in) the
    // one just after them counts too.
    BOOL IsButtonVisible(int button, BOOL strict) const;
    // Whether button (in) is drawn torn.
    BOOL IsClippedButton(int button) const;
    // Whether the row can scroll left (-5), right (-6) or either (other).
    BOOL CanScroll(int direction) const;
    // Scrolls one button in direction (in), the selection with it.
    void Scroll(int direction);
    // Holds arrow (in: -5, -6) down with the mouse captured and timer 15
    // running, or lets go (-7).
    void Capture(int arrow);
    void ScrollIntoView(int button);
    void DrawScrollers(CDC* dc);
    void DrawButton(CDC* dc, const CRect& rect, int button);
    // The button with only the part right (left) of a jagged line shown.
    void DrawTornLeftEdge(CDC* dc, const CRect& rect, int button);
    void DrawTornEdge(CDC* dc, const CRect& rect, int button);

    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    // A lost capture lets the held arrow go.
    afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
