// Value sets: a grid of image buttons the user picks one of with the mouse
// (or by dragging, with tracking on) or the arrow keys, each change told to
// the owner as WM_COMMAND (wParam: the control id, code 1 for a changed
// selection or 2 for a double click in the high word; lParam: the set's
// window). The client makes the window (Create or SubclassDlgItem); the set
// has no window class of its own. YImagValueSet never takes the focus, for
// a set inside a pop-up; YValueSetDropdown hosts a set under a YButton.
// Hosted sets should enable tracking: without it a click never closes the
// drop-down.
#pragma once

#include "control_api.h"
#include "sorrelin/comctl/imagelist.h"
#include "sorrelin/mfc.h"

class YButton;

#define VSN_SELCHANGE 1
#define VSN_DBLCLK 2

class CONTROL_API YValueSet : public CWnd {
    DECLARE_DYNAMIC(YValueSet)
  public:
    YValueSet();
    // Destroys the image list.
    ~YValueSet() override;

    // Replaces the images by the bitmaps of instance (in) with ids (in; the
    // low 16 bits) or names (in), count (in) of them, in columns (in; below
    // 1 taken as 1). Bitmaps that do not load are skipped; the first loaded
    // fixes the image size; later bitmaps of another width are split by the
    // image list's strip rule. Out of memory keeps the images added so far.
    void SetButtons(const UINT* ids, int count, int columns, HINSTANCE instance);
    void SetButtons(const char* const* names, int count, int columns, HINSTANCE instance);
    void SetSpacing(int horizontal, int vertical);
    // The mask colour of later SetButtons calls.
    void SetTransparentColor(COLORREF colour);
    void EnableTracking(int enable);
    // Selects index (in; -1 none) and redraws the marks; an index outside
    // -1 to count - 1 changes nothing.
    void SetCurSel(int index);
    int GetCurSel() const;
    // Sizes the window to the grid of its images, to the top of the z-order.
    void SizeToContent();

    // Moves point (in/out, client) before the hit test while tracking.
    virtual void AdjustPoint(CPoint& point);

  protected:
    int GetCount();
    int GetNumRows();
    // The cell of index (in) into rect (out, client).
    void GetItemRect(int index, CRect& rect);
    // The first cell holding point (in, client), or -1.
    int HitTest(const CPoint& point);
    // These draw through dc (in), or a context of the window when null.
    void DrawButton(CDC* dc, int index);
    void DrawFocusRect(CDC* dc, int erase);
    void DrawCtrlFocus(CDC* dc, int erase);
    void SendNotification(WORD code);

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

    int m_bTracking;
    int m_nHorzMargin, m_nVertMargin;
    int m_nHorzSpacing, m_nVertSpacing;
    int m_nCurSel;
    int m_nColumns;
    COLORREF m_crTransparent;
    HIMAGELIST m_hImageList;

  private:
    // The images loaded, the column count, a selection kept on the grid.
    void images_set(int columns);
};

// A value set for a pop-up: it never takes the focus, ignores presses off
// its cells and leaves presses to no default processing.
class CONTROL_API YImagValueSet : public YValueSet {
  public:
    YImagValueSet();
    ~YImagValueSet() override;

  protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()
};

// A pop-up holding the client's value set (not owned) under a YButton; the
// set's notifications still reach its owner. The pop-up closes on a pick (a
// release over the set while it tracks), Escape or a right press (both
// restoring the selection it had, unnotified), a press outside (posted
// again unless on the button), a non-client press elsewhere, WM_CLOSE, the
// application's deactivation or WM_QUIT (posted again).
class CONTROL_API YValueSetDropdown : public CWnd {
  public:
    YValueSetDropdown();
    ~YValueSetDropdown() override;

    // The pop-up over owner's (in; may be null) window hosting set (in). 1;
    // 0 for a null set, a set without a window, or no window made.
    int Create(CWnd* owner, YValueSet* set);
    using CWnd::Create;
    // Shows the pop-up under button (in), or above it near the bottom of
    // the screen, and runs it. 1; 0 when it cannot be shown.
    int ShowDropDown(YButton* button);

  protected:
    // Hides the pop-up, releases the capture, and lets the frame's caption
    // follow activation again.
    void Cleanup();

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    DECLARE_MESSAGE_MAP()

    YValueSet* m_pValueSet;
    CWnd* m_pOwner;

  private:
    HWND m_hSetWnd; // told by handle: safe once the set is gone
};
