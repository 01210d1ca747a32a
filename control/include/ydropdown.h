// The drop-down pickers of a line weight, a text entry, a line style, a fill
// pattern and an arrow head, and the dash-style record. The client creates
// a picker once with its owner and calls ShowDropDown with its YButton when
// the button reports its drop-down part; the picker shows under the button
// (above it where it would pass the bottom of the screen), runs its own
// loop until a pick, Escape, Enter, a right press, WM_CLOSE, a press
// elsewhere, the application's deactivation or WM_QUIT (posted again), and
// sends the owner the picked list index (wParam; lParam 0). The pickers
// never take activation by the mouse and keep the caption of the frame
// that holds them active (its YStayActive flag; the style picker leaves
// the flag alone). Enter closes without a notification: the client reads a
// selection made with the keys through GetIndex or GetWeight.
#pragma once

#include "control_api.h"
#include "ybitmaplistbox.h"
#include "yunitedit.h"

class YButton;

// The picks, sent to the owner (wParam the item; -1 for a typed weight).
#define WM_STYLEPICKED 0x0478
#define WM_WEIGHTPICKED 0x0479 // the weight picker and the text picker
#define WM_ARROWPICKED 0x047A
#define WM_PATTERNPICKED 0x047B

// A line's dash pattern: kind 1 for the styles 3 and 10, else 0; count (0,
// 2, 4 or 6) entries used, taken in pairs of dash and gap lengths (in the
// base distance unit), -1.0 in a dash place being a dot; entries past the
// count are 0.
struct tagDashStyleStr {
    int kind;
    int count;
    double entries[6];
};

// The dash pattern of each of the 11 line styles, in the style list's order.
CONTROL_API extern const tagDashStyleStr kDashStyles[11];
// The 9 line weights (base distance unit), in the weight list's order.
CONTROL_API extern const double kLineWeights[9];

// What the bitmap pickers share: the pop-up window and the hit test.
class CONTROL_API YDropdown : public CWnd {
  public:
    YDropdown();
    ~YDropdown() override;

    // The pop-up (WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER, size 0) over
    // owner's (in; may be null) window, which hears of the picks. Its
    // WM_CREATE makes the list. 1, or 0 when the window cannot be made.
    int Create(CWnd* owner);
    using CWnd::Create;

  protected:
    // The item of list (in) under point (in, screen) among those that show
    // in the list's client area, or -1.
    int HitTest(const CListBox& list, CPoint point);

    // The owner's window.
    HWND OwnerWindow() const;
    // The frame whose caption stays active while the picker is up.
    HWND HostFrame();

    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    DECLARE_MESSAGE_MAP()

    CWnd* m_pOwner;
    int m_nHorzMargin, m_nVertMargin;

  private:
    HWND m_hOwnerWnd; // told by handle: safe once the owner is gone
};

// A line weight from 9 bitmaps, or any weight typed into the width field
// below them (millimetres). A typed weight is told with wParam -1 when the
// picker closes by Enter or a pick; a weight in the table selects its row.
class CONTROL_API YWeightDropdown : public YDropdown {
  public:
    YWeightDropdown();
    ~YWeightDropdown() override;

    // Shows the picker under button (in) with the focus in the width field,
    // its text selected, and runs it. 1; 0 when it cannot be shown.
    int ShowDropDown(YButton* button);
    // The current weight (base distance unit; 0 for none).
    double GetWeight();
    // Makes w (in) the weight, selecting its row (or none) and showing it
    // in the field (empty for 0); a negative w changes nothing.
    void SetWeight(double w);

  protected:
    // Selects row index (in; -1 none) and shows its weight in the field.
    void SetCurSel(int index);
    // Closes the picker and takes a changed weight from the field.
    void Cleanup();

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnFloatStatus(WPARAM flags, LPARAM);
    DECLARE_MESSAGE_MAP()

    YWeightListBox m_wndList;
    YDistanceEdit m_wndEdit;
    int m_nWidthHeight;
    double m_dWeight;
    int m_bChanged;

  private:
    HFONT m_hFont; // of the field, owned
    // The weight into the field; empty for none.
    void ShowWeight();
};

// A sorted list of the client's strings as the pop-up itself.
class CONTROL_API YTextDropdown : public CListBox {
  public:
    YTextDropdown();
    ~YTextDropdown() override;

    // The pop-up list (WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER | WS_VSCROLL |
    // LBS_HASSTRINGS | LBS_SORT | LBS_NOTIFY) over owner's (in) window. 1,
    // or 0 when it cannot be made.
    int Create(CWnd* owner);
    using CListBox::Create;
    // Shows the list under button (in) and runs it. 1; 0 when it cannot be
    // shown.
    int ShowDropDown(YButton* button);

  protected:
    // The item under point (in, screen) among those that show, or -1.
    int HitTest(CPoint point);
    void Cleanup();
    HWND HostFrame();

    afx_msg int OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message);
    afx_msg void OnActivateApp(BOOL active, DWORD thread);
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnFloatStatus(WPARAM flags, LPARAM);
    DECLARE_MESSAGE_MAP()

    CWnd* m_pOwner;

  private:
    HWND m_hOwnerWnd;
};

// One of the 11 line styles, its name in a box under the list.
class CONTROL_API YStyleDropdown : public YDropdown {
  public:
    YStyleDropdown();
    // Deletes the font.
    ~YStyleDropdown() override;

    int ShowDropDown(YButton* button);
    // The selected style, or -1.
    int GetIndex();
    void SetIndex(int index);
    // The selected style's pattern into record (out): 1, or 0 leaving it
    // for no style selected.
    int GetDashStyle(tagDashStyleStr* record);
    // Selects the style of record (in), or none for a pattern of no style.
    void SetDashStyle(tagDashStyleStr record);

  protected:
    // Selects style index (in) and repaints the name box.
    void SetCurSel(int index);
    void Cleanup();

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnPaint();
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    YBitmapListBox m_wndList;
    int m_nTextHeight;
    HFONT m_hFont;
    RECT m_rectNameBox;
};

// One of 7 fill patterns or the text item.
class CONTROL_API YPatternDropdown : public YDropdown {
  public:
    YPatternDropdown();
    ~YPatternDropdown() override;

    int ShowDropDown(YButton* button);

  protected:
    void SetCurSel(int index);
    void Cleanup();

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnFloatStatus(WPARAM flags, LPARAM);
    DECLARE_MESSAGE_MAP()

    YPatternListBox m_wndList;
    HFONT m_hFont;
};

// One of 6 arrow heads or the text item.
class CONTROL_API YArrowDropdown : public YDropdown {
  public:
    YArrowDropdown();
    ~YArrowDropdown() override;

    int ShowDropDown(YButton* button);
    int GetIndex();
    void SetIndex(int index);

  protected:
    void SetCurSel(int index);
    void Cleanup();

    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnFloatStatus(WPARAM flags, LPARAM);
    DECLARE_MESSAGE_MAP()

    YBitmapListBox m_wndList;
    HFONT m_hFont;
};
