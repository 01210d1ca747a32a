// CFieldControl: the base of the entry controls that show a value split
// into fields (CTimeControl, CDateControl), each selectable on its own,
// with a spin button ("msctls_updown32", id 101) at the right edge. Left
// and Right move between the fields, Up and Down or the spin button step
// the selected one, digits are typed into it; the control draws
// everything itself. Clients create it with Create (no window class).
#pragma once

#include "control_api.h"
#include "sorrelin/comctl.h"

#include <cstddef>

// Window style: a two-pixel sunken border instead of a one-pixel frame.
#define FCS_3DBORDER 0x0001

// WM_NOTIFY codes to the parent (wParam the control's id).
#define FCN_DELTAPOS 1 // NMTIMEDELTA, before a step by key or spin button
#define FCN_CHANGED 2  // NMHDR alone, after every such step

// The record of FCN_DELTAPOS: down 1 for a step down, 0 up; value the hour
// when the hour is selected, else the minute (a parent answering nonzero
// makes value the new hour or minute instead of the step); field the
// selected TimeField.
struct NMTIMEDELTA {
    NMHDR hdr;
    int down;
    int value;
    int field;
};
static_assert(offsetof(NMTIMEDELTA, down) == sizeof(NMHDR), "the ints follow the header");
static_assert(offsetof(NMTIMEDELTA, value) == sizeof(NMHDR) + sizeof(int), "value second");
static_assert(offsetof(NMTIMEDELTA, field) == sizeof(NMHDR) + 2 * sizeof(int), "field third");

class CONTROL_API CFieldControl : public CWnd {
  public:
    CFieldControl();
    ~CFieldControl() override;
    using CWnd::Create;

    // Creates the control at x, y (in, parent client coordinates) with
    // style (in; WS_BORDER dropped, WS_CHILD added; FCS_3DBORDER), as child
    // id (in) of parent (in), sized to CalcFixedLayout, with its spin
    // button. Result: 1, or 0 when the window cannot be created (none is
    // left then); a spin button that cannot be made is not reported.
    int Create(int x, int y, unsigned long style, CWnd* parent, unsigned id);

    // The client size the control needs: margins, the spin button and the
    // font's text height here; the fields in the derived classes.
    virtual CSize CalcFixedLayout();
    // Draws the fields on dc (in), the control's font selected; nothing here.
    virtual void DoPaint(CDC* dc);
    // Grows clientRect (in/out) by the border: 2 pixels with FCS_3DBORDER,
    // else the system border size.
    void CalcWindowRect(LPRECT clientRect, UINT adjustType = adjustBorder) override;

  protected:
    // Resizes the window to CalcFixedLayout with its border and repaints.
    void RecalcLayout();
    void CreateSpinControl();
    // Redraws the fields without erasing (the spin button is left alone).
    void InvalidateFields();
    HWND m_hWndSpin;
    HFONT m_hFont;
    int m_nFocusIndex;
    int m_cxMargin;
    int m_cyMargin;

    afx_msg void OnPaint();
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg LRESULT OnGetFont(WPARAM, LPARAM);
    afx_msg LRESULT OnSetFont(WPARAM font, LPARAM);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnNcCalcSize(BOOL validate, NCCALCSIZE_PARAMS* params);
    afx_msg void OnNcPaint();
    afx_msg void OnSize(UINT kind, int width, int height);
    afx_msg void OnParentNotify(UINT message, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

  private:
    SIZE Border() const;
};
