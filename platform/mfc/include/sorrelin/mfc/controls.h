// The standard controls as classes: CEdit, CStatic, CButton. Create makes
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
