// Dialog data exchange: the DDX_ routines a DoDataExchange calls, each
// moving one value between a control of the dialog and a member.
#pragma once

#include "string.h"
#include "wnd.h"

class SORRELIN_MFC_API CDataExchange {
  public:
    // An exchange for dialog (in): reading the controls (saveAndValidate
    // TRUE) or writing them.
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The child control id (in) of the dialog, made the control that Fail
    // gives the focus; throws CUserException* when there is none.
    HWND PrepareCtrl(int id);
    // Gives the last prepared control the focus and throws
    // CUserException*.
    [[noreturn]] void Fail();

  private:
    HWND m_hWndLastControl;
};

// Binds control (in/out) to the child id (in) of the dialog: subclassed
// once, on the first exchange that finds it unbound.
SORRELIN_MFC_API void AFXAPI DDX_Control(CDataExchange* dx, int id, CWnd& control);
// value (in/out): the index of the checked radio button of the group that
// starts at id (in), counting the radio buttons up to the next WS_GROUP; -1
// when none is checked. Writing checks the button of that index and
// unchecks the others.
SORRELIN_MFC_API void AFXAPI DDX_Radio(CDataExchange* dx, int id, int& value);
// value (in/out): the text of combo box id (in). Writing leaves a combo box
// showing exactly that text alone (so that typing keeps its text and
// caret); otherwise it selects the item of exactly that text, else sets the
// text.
SORRELIN_MFC_API void AFXAPI DDX_CBString(CDataExchange* dx, int id, CString& value);
// value (in/out): the window text of control id (in).
SORRELIN_MFC_API void AFXAPI DDX_Text(CDataExchange* dx, int id, CString& value);
