// Dialog data exchange and the initial list items of dialog templates.
#include "handle_map.h"
#include "sorrelin/mfc/data_exchange.h"
#include "sorrelin/win32/resources.h"

#include <cstring>
#include <vector>

// Moves values between a dialog's controls and its variables, and fills list controls from the
// template's initial data. UpdateData makes a CDataExchange and passes it to DoDataExchange, where
// the DDX functions copy in the direction of m_bSaveAndValidate: to the variables when set, to the
// controls otherwise. A failure travels as a user exception, which ends the remaining exchanges
// and makes UpdateData return FALSE.
CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog), m_hWndLastControl(nullptr) {}

// Throws when the control is missing, so callers use the handle unchecked. The handle is
// remembered for Fail.
HWND CDataExchange::PrepareCtrl(int id) {
    HWND h = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    if (!h) AfxThrowUserException();
    m_hWndLastControl = h;
    return h;
}

void CDataExchange::Fail() {
    // Brings the user back to the control at fault, but only while saving; filling the dialog must
    // not move the focus.
    if (m_bSaveAndValidate && m_hWndLastControl) ::SetFocus(m_hWndLastControl);
    AfxThrowUserException();
}

void CWnd::DoDataExchange(CDataExchange*) {}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (CUserException*) {
        return FALSE;
    }
    return TRUE;
}

void AFXAPI DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // An attached control is left alone, so repeated UpdateData calls subclass it only once.
    if (control.m_hWnd) return;
    HWND h = dx->PrepareCtrl(id);
    if (!control.SubclassWindow(h)) AfxThrowResourceException();
}

namespace {

bool is_radio(HWND h) {
    return ::SendMessageA(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON;
}

} // namespace

// id names the first button of the group, and value is the position among the radio buttons: with
// the second of three checked it becomes 1, with none checked -1. Other controls in between take
// no number.
void AFXAPI DDX_Radio(CDataExchange* dx, int id, int& value) {
    HWND h = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) value = -1;
    int index = 0;
    do {
        if (is_radio(h)) {
            if (dx->m_bSaveAndValidate) {
                if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED) value = index;
            } else {
                ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        // The group runs in sibling order and ends before the next window with WS_GROUP or at the
        // last sibling.
        h = ::GetWindow(h, GW_HWNDNEXT);
    } while (h && !(::GetWindowLongA(h, GWL_STYLE) & WS_GROUP));
}

void AFXAPI DDX_CBString(CDataExchange* dx, int id, CString& value) {
    HWND h = dx->PrepareCtrl(id);
    const int length = ::GetWindowTextLengthA(h);
    CString shown;
    ::GetWindowTextA(h, shown.GetBuffer(length + 1), length + 1);
    shown.ReleaseBuffer();
    if (dx->m_bSaveAndValidate) {
        value = shown;
        return;
    }
    // Text already shown is not set again, which leaves the present selection alone.
    if (shown == value) return;
    const LRESULT at = ::SendMessageA(h, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(static_cast<LPCSTR>(value)));
    // A matching list item is selected; only a value not in the list is written as plain text.
    if (at != CB_ERR) ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    else ::SetWindowTextA(h, value);
}

void AFXAPI DDX_Text(CDataExchange* dx, int id, CString& value) {
    HWND h = dx->PrepareCtrl(id);
    if (!dx->m_bSaveAndValidate) {
        ::SetWindowTextA(h, value);
        return;
    }
    const int length = ::GetWindowTextLengthA(h);
    ::GetWindowTextA(h, value.GetBuffer(length + 1), length + 1);
    value.ReleaseBuffer();
}

BOOL CWnd::ExecuteDlgInit(LPCSTR templateName) {
    const HINSTANCE module = AfxGetResourceHandle();
    HRSRC r = templateName ? FindResourceA(module, templateName, RT_DLGINIT) : nullptr;
    // A template without initial data is normal and counts as success.
    if (!r) return TRUE;
    const void* data = LockResource(LoadResource(module, r));
    return data ? ExecuteDlgInit(data, SizeofResource(module, r)) : FALSE;
}

// Reads records of a 2-byte control id, a 2-byte message, a 4-byte length and the text, low byte
// first, up to an id of 0. Bytes 0xE9 0x03 give the id 0x03E9 = 1001. Malformed data returns FALSE
// with no list touched.
BOOL CWnd::ExecuteDlgInit(const void* data, DWORD size) {
    if (!data) return TRUE;
    const auto* bytes = static_cast<const unsigned char*>(data);
    struct Item {
        int id;
        UINT message;
        LPCSTR text;
    };
    std::vector<Item> items;
    size_t at = 0;
    // The whole data is checked before any list changes.
    for (;;) {
        // at never passes size, so the unsigned subtraction cannot wrap.
        if (size - at < 2) return FALSE;
        const int id = bytes[at] | bytes[at + 1] << 8;
        if (!id) break;
        if (size - at < 8) return FALSE;
        const UINT message = bytes[at + 2] | bytes[at + 3] << 8;
        const DWORD length = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                             static_cast<DWORD>(bytes[at + 7]) << 24;
        at += 8;
        if (message != LB_ADDSTRING && message != CB_ADDSTRING) return FALSE;
        // The length includes the closing zero, which must be there because the text is used in
        // place as a C string: "One" has length 4.
        if (length == 0 || length > size - at || bytes[at + length - 1] != 0) return FALSE;
        // The text is not copied; data must stay valid until the loop below has sent it.
        items.push_back({id, message, reinterpret_cast<LPCSTR>(bytes + at)});
        at += length;
    }
    bool whole = true;
    for (const Item& it : items) {
        // An item for a control the dialog does not have is skipped and is no failure.
        HWND h = ::GetDlgItem(m_hWnd, it.id);
        // A list out of memory (LB_ERRSPACE, CB_ERRSPACE) would show the rest
        // shifted up.
        if (h && ::SendMessageA(h, it.message, 0, reinterpret_cast<LPARAM>(it.text)) < 0) whole = false;
    }
    return whole;
}
