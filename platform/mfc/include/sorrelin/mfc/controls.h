// The standard controls as classes: CEdit, CStatic, CButton, CListBox,
// CComboBox. Create makes
// a child window of the system class with the style given (WS_CHILD
// added) attached to the object.
#pragma once

#include "wnd.h"

class SORRELIN_MFC_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
  public:
    CEdit();
    using CWnd::Create;
    // An "edit" window of style (in) at rect (in) in parent (in) with id
    // (in). FALSE when it cannot be made.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The selection: start in the low word, end in the high one.
    DWORD GetSel() const;
    void GetSel(int& start, int& end) const;
    // Selects start to end (in; 0, -1 all; -1 none).
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    // Deletes the selection (WM_CLEAR).
    void Clear();
    void LimitText(int chars = 0);
    UINT GetLimitText() const;
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    BOOL GetModify() const;
    void SetModify(BOOL modified = TRUE);
};

class SORRELIN_MFC_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
  public:
    CStatic();
    using CWnd::Create;
    virtual BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
};

class SORRELIN_MFC_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
  public:
    CButton();
    using CWnd::Create;
    virtual BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    UINT GetState() const;
    void SetState(BOOL pushed);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const;
    void SetButtonStyle(UINT style, BOOL redraw = TRUE);
};

// The list box's calls answer as its messages do (LB_ERR, LB_ERRSPACE).
class SORRELIN_MFC_API CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
  public:
    CListBox();
    using CWnd::Create;
    // A "listbox" window of style (in) at rect (in) in parent (in) with id
    // (in). FALSE when it cannot be made.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetText(int index, LPSTR buffer) const;
    void GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int FindString(int startAfter, LPCSTR text) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    int GetItemRect(int index, LPRECT rect) const;
    int GetTopIndex() const;
    int SetTopIndex(int index);
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    // Multiple-selection lists (LBS_EXTENDEDSEL): index -1 of SetSel is
    // every item; SelItemRange selects (select (in) TRUE) or deselects
    // first to last (in).
    int GetSel(int index) const;
    int SetSel(int index, BOOL select = TRUE);
    int GetSelCount() const;
    int SelItemRange(BOOL select, int first, int last);
    int GetCaretIndex() const;

    // An owner-drawn list's WM_DRAWITEM and WM_MEASUREITEM, reflected from
    // its parent; the defaults draw nothing and keep the height offered.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);

  protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

// The combo box's calls answer as its messages do (CB_ERR, CB_ERRSPACE);
// index -1 of the heights is the selection field.
class SORRELIN_MFC_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
  public:
    CComboBox();
    using CWnd::Create;
    // A "combobox" window of style (in) at rect (in; its height includes
    // the list's) in parent (in) with id (in). FALSE when it cannot be
    // made.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, LPSTR buffer) const;
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int startAfter, LPCSTR text) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    DWORD_PTR GetItemData(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    // Selects start to end (in; 0, -1: all) of the edit part; FALSE
    // without one.
    BOOL SetEditSel(int start, int end);
    DWORD GetEditSel() const;
    BOOL LimitText(int chars);
    int SetItemHeight(int index, UINT height);
    int GetItemHeight(int index) const;
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    void GetDroppedControlRect(LPRECT rect) const;

    // An owner-drawn combo box's WM_DRAWITEM and WM_MEASUREITEM, reflected
    // from its parent; the defaults draw nothing and keep the height
    // offered.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);

  protected:
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
