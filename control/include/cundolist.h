// CUndoList: the pop-up that drops from an undo or redo button: the steps
// that can be undone, most recent first, in a list box the client fills and
// reads, and under it a caption counting the selected steps. The selection
// is always a run from row 0: the user grows and shrinks it by dragging the
// mouse (the list scrolls by itself, one row every 25 ms, while the mouse
// is held above or below it) or with the arrow and paging keys, and
// confirms with a release or Enter. The pop-up never takes activation.
#pragma once

#include "control_api.h"
#include "lettering.h"

class CONTROL_API CUndoList : public CWnd {
  public:
    // No window yet: automatic scroll idle, margins 2 and 2, no font.
    CUndoList();
    // Destroys the window and deletes the font.
    ~CUndoList() override;

    // Makes the hidden pop-up owned by parent (in), showing visible rows
    // (in) rows; a nonzero text set (in) counts with strings 187 and 188
    // (undo), 0 with 190 and 191 (redo). Nonzero on success.
    int Create(CWnd* parent, int textSet, int visibleRows);
    using CWnd::Create;

    // Shows the pop-up at x, y (in; screen), or above the anchor of anchor
    // height (in) when it would reach the bottom of the screen, and runs
    // until the user decides. 1 when a selection was confirmed (a release
    // after a press in the list, or Enter; the selection may then be
    // empty), 0 when cancelled (Escape, a right press, a press outside the
    // list, a non-client press on another window, WM_CLOSE (one for
    // another window is delivered after the pop-up closed), the
    // application's deactivation, WM_QUIT, which is posted again, the
    // pop-up destroyed meanwhile) or when it could not be shown.
    int DisplayList(int x, int y, int anchorHeight);

    CListBox m_listBox; // id 1; filled and read by the client

  protected:
    // The row under point (in, screen), rows widened to the pop-up's
    // width, or -1.
    int HitRow(CPoint point);
    // The mouse held at point (in, screen): the selection up to the row
    // under it, automatic scroll above or below the list, nothing selected
    // left or right of the pop-up.
    void SelectRows(CPoint point);
    // A key (in) of the loop other than Enter and Escape, with its
    // message's lParam (in).
    void ProcessArrowKeys(UINT key, LPARAM lParam);
    // Hides the pop-up, stops the automatic scroll, releases the mouse and
    // clears the frame's stay-active flag.
    void Cleanup();

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR id);
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    DECLARE_MESSAGE_MAP()

    int m_nVisibleRows;
    HFONT m_hFont;
    RECT m_rectCaption;
    GUserText m_strCaption;
    int m_nScroll; // -3 idle, -1 scrolling up, -2 down
    int m_cxMargin, m_cyMargin;
    int m_nTextSet;

  private:
    HWND HostFrame();
    void SelectPrefix(int last); // rows 0 to last (in; -1 none) and no other
    void InvalidateCaption();
    void StopScroll();
};
