// YButton: a small push button showing a bitmap in the flat 3-D look of a
// toolbar button, with an optional drop-down part (the rightmost 14
// pixels) when its window style has bit 0x0001. It can act as a check
// button. Its owner (the window SetOwner gave, else its parent) hears of it
// by SendMessage: WM_SETMESSAGESTRING (the control id when a part is
// pressed, AFX_IDS_IDLEMESSAGE on release and on moves outside a press),
// WM_BUTTONPRESSED (a nonzero answer cancels the press) and WM_NOTIFY with
// code WM_BUTTONPRESSED, WM_BUTTONDROPDOWN and WM_NOTIFY with code
// WM_BUTTONDROPDOWN (during them the drop-down part shows pressed), and
// WM_COMMAND (the control id, notification 0, lParam 0) for a click, sent
// with the new style applied. A button whose window its owner destroys
// while it is told stops there. In a dialog template (window class
// "ybutton") its text names its bitmap resource in the framework's resource
// handle ("#12" or a name) and the low 16 bits of its style are its button
// style.
#pragma once

#include "control_api.h"

#define WM_BUTTONDROPDOWN 0x0464
#define WM_BUTTONPRESSED 0x0465

// Button styles: the framework's toolbar button styles (TBBS_).

class CONTROL_API YButton : public CWnd {
    DECLARE_DYNAMIC(YButton)
  public:
    // No image, drop-down width 14; the first one in the process makes the
    // drawing state all buttons share.
    YButton();
    // Deletes the image.
    ~YButton() override;

    // A child window (WS_CHILD added to style (in)) of parent (in) at
    // rectangle (in) with control id (in), of the framework's default
    // class, without a title: the framework's result.
    int Create(CWnd* parent, CRect rectangle, DWORD style, UINT id);
    using CWnd::Create;

    // Registers the window class "ybutton" (CS_GLOBALCLASS). Nonzero when
    // it is registered with this library's auto-create procedure
    // afterwards.
    static int RegisterControlClass();

    // The image from bitmap resource name (in) of the framework's resource
    // handle, its greys in the system colours (and again after
    // WM_SYSCOLORCHANGE): whether an image resulted; 0, without an image
    // and without a remembered resource, when there is none.
    int LoadBitmapA(const char* name);
    // The same for resource id (in, its low 16 bits).
    int LoadBitmapA(UINT id);
    // The image as a copy, pixel for pixel, of bitmap (in), which stays
    // the caller's; no resource is remembered. 0 (no image) when bitmap
    // cannot be copied.
    int LoadBitmapA(HBITMAP bitmap);

    // Sizes the window to the image plus 6 pixels each way (no move, no
    // z-order change, no activation, no redraw).
    void SizeToContent();

    // Sets the button style (in: TBBS_ bits); a change repaints the button
    // part unless the old and new style both have TBBS_PRESSED.
    void SetButtonStyle(UINT style);
    UINT GetButtonStyle() const;
    // Whether the window style has the drop-down bit 0x0001.
    int IsDropDown();
    // Invalidates the button part without erasing.
    void InvalidateButton();

  protected:
    // Width and height of bitmap (in); 0 by 0 for null.
    CSize GetBitmapSize(HBITMAP bitmap);
    // Whether point (in, client) lies on the button part, or on the
    // drop-down part.
    int HitButton(const CPoint& point) const;
    int HitDropDown(const CPoint& point) const;
    void InvalidateDropDown();
    // The one-pixel frame of rect (in) on dc (in), its corners unpainted.
    void DrawBorder(CDC* dc, const CRect& rect);
    // One part: bitmap (in) on a cx by cy face at x, y (in) of dc (in) in
    // style (in); hasDropDown (in) leaves out the right shadow line. 1.
    int DrawButton(CDC* dc, HBITMAP bitmap, int x, int y, int cx, int cy, UINT style, int hasDropDown);
    // The mask of the image at offset (in): 1 where it has the face colour,
    // with highlight (in) also where it has the highlight colour, with
    // highlightShadow (in) ANDed with itself moved by 1, 1.
    void CreateMask(CPoint offset, int highlight, int highlightShadow);

    afx_msg LRESULT OnSetCheck(WPARAM check, LPARAM);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnSysColorChange();
    afx_msg void OnPaint();
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnEnable(BOOL enable);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnCancelMode();
    DECLARE_MESSAGE_MAP()

    UINT m_nButtonStyle;
    UINT m_nDropDownStyle;
    int m_nDropDownWidth;
    HBITMAP m_hBitmap;
    HRSRC m_hResource; // the resource the image was last loaded from
    HINSTANCE m_hResourceInstance;
    int m_nTracking;  // 0 idle, 1 pressed with the capture, -1 cancelled
    int m_bDropDownActive;

  private:
    // Sends the owner message; false when the window died meanwhile.
    bool TellOwner(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer = nullptr);
};
