// Owner-drawn combo boxes: YColorComboBox (the 16 standard colours, each a
// sample square and its name; an item's data is its COLORREF),
// YStyleComboBox (the 11 line-style names, the selection the index into
// kDashStyles) and YCustomComboBox (items with an optional client bitmap,
// a group of unsorted items on top, a separator line, then a sorted
// group). Dialog templates use the window classes "YColorComboBox" and
// "YStyleComboBox" (superclasses of "combobox"; give the colour one
// CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, and neither CBS_SORT when the
// selection must map to the table): their selection field is sized from
// the parent's font and their list grows by 150 pixels at the first drop.
#pragma once

#include "control_api.h"
#include "ydropdown.h"

class CONTROL_API YColorComboBox : public CComboBox {
  public:
    YColorComboBox();
    ~YColorComboBox() override;

    // The 16 colours in table order, named by strings 142 to 157 of the
    // resource library; a colour whose name is missing is left out.
    void LoadDefaultColors();
    // Adds name (in) (sorted in a CBS_SORT combo) with colour (in) as its
    // data: the index, or CB_ERR/CB_ERRSPACE.
    int AddColor(COLORREF colour, const char* name);
    // Selects the first item of colour (in), or clears the selection when
    // none has it: CB_SETCURSEL's result.
    int SetCurrentColor(COLORREF colour);
    // The selected item's colour; 0xFFFFFFFF (CB_ERR) with none selected.
    COLORREF GetCurrentColor() const;

    // A sample square (one pixel inside the item in the list, one pixel
    // outside the field's rectangle) and the name beside it.
    void DrawItem(LPDRAWITEMSTRUCT item) override;
    // Keeps the height the combo box offers (its font's + 2).
    void MeasureItem(LPMEASUREITEMSTRUCT item) override;

    // The window class "YColorComboBox" (CS_GLOBALCLASS): nonzero when it
    // is registered with the library's procedure afterwards.
    static int RegisterControlClass();

    int m_bEnlargeList; // windows of the class: the list is still to grow

  protected:
    void Draw(const DRAWITEMSTRUCT& item);

    // Default creation (-1 stops it), empty text, the field sized from the
    // fonts, the colours. Result 1.
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    DECLARE_MESSAGE_MAP()
};

class CONTROL_API YStyleComboBox : public CComboBox {
  public:
    YStyleComboBox();
    ~YStyleComboBox() override;

    // Appends strings 192 to 202 of the resource library (at most 99
    // characters each), the missing ones left out.
    void LoadDefaultStyles();
    // As YStyleDropdown's, on the combo's selection: 0 with nothing
    // selected (record unchanged).
    int GetDashStyle(tagDashStyleStr* record);
    void SetDashStyle(tagDashStyleStr record);

    // The window class "YStyleComboBox" (CS_GLOBALCLASS).
    static int RegisterControlClass();

    int m_bEnlargeList;

  protected:
    afx_msg int OnCreate(LPCREATESTRUCTA cs);
    DECLARE_MESSAGE_MAP()
};

// Create it CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS without
// CBS_SORT. Each item's data is its bitmap (may be null), which stays the
// client's: drawn through a copy, white showing the background (recoloured
// to the highlight colours when selected). CB_ADDSTRING and
// CB_INSERTSTRING become sorted AddItem calls (the index is ignored).
class CONTROL_API YCustomComboBox : public CComboBox {
  public:
    explicit YCustomComboBox(int unused = 0);
    ~YCustomComboBox() override;

    // Adds text (in; null: empty) with bitmap (in) at the end of the top
    // group (sorted (in) 0) or in its place, ignoring case, in the sorted
    // group below the separator. -1 when an item's text begins with text
    // in any case (an empty text matches only an empty item), the combo
    // has no system procedure, or the insertion fails.
    int AddItem(const char* text, int sorted, HBITMAP bitmap);
    // Whether the separator line under the top group is drawn (in).
    void ShowSeparator(int show);
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    int m_bShowSeparator;  // 1 after construction
    int m_nSeparatorIndex; // the top group's last item, -1 for none

  protected:
    // CB_ADDSTRING and CB_INSERTSTRING: AddItem(text, 1, null).
    afx_msg LRESULT OnAddString(WPARAM wParam, LPARAM lParam);
    // Deleting an item of the top group, or all items, moves the
    // separator with them.
    afx_msg LRESULT OnDeleteString(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnResetContent(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

  private:
    void Draw(const DRAWITEMSTRUCT& item);
    // The system combo box's procedure, or null.
    WNDPROC SuperProcedure();
};
