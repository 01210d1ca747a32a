// Owner-drawn list boxes of the resource library's bitmaps and the
// check-list box. Each bitmap list item's value is the id of its bitmap
// (create the lists LBS_OWNERDRAWFIXED without LBS_HASSTRINGS); the value
// -1 makes a text item showing the library's string 57607. Bitmaps are
// drawn black on white in the resource and recoloured to the system
// colours at each drawing; a bitmap that does not load leaves its item
// blank.
#pragma once

#include "control_api.h"

// A bitmap centred in each item (the style and arrow drop-downs).
class CONTROL_API YBitmapListBox : public CListBox {
  public:
    YBitmapListBox();
    ~YBitmapListBox() override;
    // Adds an item showing bitmap id (in): its index, or LB_ERR/LB_ERRSPACE.
    int AddBitmap(int bitmapId);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // The item height: m_nItemHeight.
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

    // Item height (17 after construction), read when the list is created.
    int m_nItemHeight;
};

// A weight bitmap at each item's left with the weight's name (string 169 +
// index) beside it, in a small bold face (string 179); text items stay
// empty.
class CONTROL_API YWeightListBox : public CListBox {
  public:
    YWeightListBox();
    // Deletes the font.
    ~YWeightListBox() override;
    int AddBitmap(int bitmapId);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // The item height: 17.
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

  protected:
    // After the default creation, the font; without it the system font.
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    DECLARE_MESSAGE_MAP()

    HFONT m_hFont;
};

// A pattern bitmap at each item's left with a label (string 169 + index).
class CONTROL_API YPatternListBox : public CListBox {
  public:
    YPatternListBox();
    ~YPatternListBox() override;
    int AddBitmap(int bitmapId);
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

  protected:
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    DECLARE_MESSAGE_MAP()

    HFONT m_hFont;
};

// What YCheckBox tells its parent by WM_NOTIFY (wParam the control id) for
// each toggle: code 1, the item and its new state.
struct NMCHECKBOX {
    NMHDR hdr;
    int nIndex;
    int nState;
};

// A list box (LBS_OWNERDRAWFIXED | LBS_HASSTRINGS) whose items carry a
// check box toggled by a click or the space bar. In box-only mode (the
// default) only a click on the box toggles, and the list does not see that
// click; in whole-item mode a click anywhere on an item toggles it and
// selects it. The states follow the items through adding, inserting,
// deleting and emptying.
class CONTROL_API YCheckBox : public CListBox {
  public:
    explicit YCheckBox(int wholeItem = 0);
    ~YCheckBox() override;

    // The state of item index (in); 0 for no such item.
    int GetCheck(int index) const;
    // Sets item index's (in) state (in) and redraws its box later; nothing
    // for no such item.
    void SetCheck(int index, int state);

    // The square at the left of item index's (in) rectangle into box
    // (out): 0, or -1 for no item rectangle.
    virtual int GetItemBox(int index, CRect& box) const;
    // The item whose box (whole item in whole-item mode) holds point (in,
    // client), else -1. Rows are m_nItemHeight high.
    virtual int HitTest(const CPoint& point) const;
    // Draws item index's (in) box, crossed when checked, on dc (in).
    virtual void DrawCheckBox(CDC* const dc, int index);

    void MeasureItem(LPMEASUREITEMSTRUCT item) override;
    void DrawItem(LPDRAWITEMSTRUCT item) override;

  protected:
    void InvalidateCheckBox(int index);
    // Toggles item index (in) and tells the parent: false when the parent
    // destroyed the list meanwhile.
    bool Toggle(int index);

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT flags, CPoint point);
    afx_msg void OnChar(UINT character, UINT repeat, UINT flags);
    afx_msg LRESULT OnAddString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnInsertString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDeleteString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnResetContent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    int m_bWholeItem;
    int m_nItemHeight;
    CDWordArray m_aChecks;

  private:
    LRESULT Inserted(LRESULT index);
};
