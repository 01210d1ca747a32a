// YCustomizeDlg: the modeless customise sheet, its own buttons, its closing
// and the page it remembers, the application's activation and the
// relaying of the pages' menu and accelerator changes to the frame.
#include "ycustomizedlg.h"

#include "ccustomframe.h"
#include "customize_detail.h"
#include "module.h"
#include "ystayactive.h"

#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(YCustomizeDlg, CPropertySheet)

BEGIN_MESSAGE_MAP(YCustomizeDlg, CPropertySheet)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_CLOSE()
ON_WM_ACTIVATEAPP()
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_COMMAND(0xE145, OnHelp)
ON_MESSAGE(WM_STAYACTIVE, OnStayActive)
ON_MESSAGE(WM_MENUCHANGED, OnMenuChanged)
ON_MESSAGE(WM_ACCELERATORSCHANGED, OnAcceleratorsChanged)
END_MESSAGE_MAP()

namespace {

constexpr UINT kCaptionString = 183, kHelpString = 184, kOkString = 61988, kHelpCommand = 0xE145;

int remembered_page = 0;

CString library_string(UINT id) {
    char text[256] = {};
    if (const HINSTANCE res = YGetResourceHandle()) ::LoadStringA(res, id, text, sizeof text);
    return CString(text);
}

// Whether object (in) is of the class named name (in) or derives from it:
// the dialog bars are known by name only.
bool kind_named(const CObject* object, const char* name) {
    for (const CRuntimeClass* c = object ? object->GetRuntimeClass() : nullptr; c;
         c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr)
        if (std::strcmp(c->m_lpszClassName, name) == 0) return true;
    return false;
}

} // namespace

namespace control_detail {

// Sets the stay-active flag (in) of every floating toolbar's (with
// dialogBars (in) also every floating dialog bar's) frame of frame (in) and
// sends it WM_FLOATSTATUS status (in).
void set_floating_status(HWND frame, bool dialogBars, BOOL stayActive, WPARAM status) {
    auto* f = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(frame));
    if (!f) return;
    // Gathered first: a frame told may change the list.
    std::vector<HWND> floating;
    for (INT_PTR i = 0; i < f->m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(f->m_listControlBars[i]);
        if (!bar || !bar->m_hWnd || !bar->IsFloating()) continue;
        if (!bar->IsKindOf(RUNTIME_CLASS(YToolBar)) && !(dialogBars && kind_named(bar, "YDialogBar"))) continue;
        if (CFrameWnd* mini = bar->GetParentFrame()) floating.push_back(mini->m_hWnd);
    }
    for (HWND mini : floating) {
        if (!::IsWindow(mini)) continue;
        YStayActive::SetStayActive(mini, stayActive);
        ::SendMessageA(mini, WM_FLOATSTATUS, status, 0);
    }
}

CFrameWnd* page_frame(HWND page) {
    // The sheet is owned by the frame it customises.
    const HWND sheet = page ? ::GetParent(page) : nullptr;
    const HWND owner = sheet ? ::GetWindow(sheet, GW_OWNER) : nullptr;
    if (auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(owner))) return frame;
    CWinThread* thread = AfxGetThread();
    return thread ? dynamic_cast<CFrameWnd*>(thread->m_pMainWnd) : nullptr;
}

HFONT set_light_font(CWnd& page, int control) {
    CFont* font = page.GetFont();
    LOGFONTA lf{};
    if (!font || !::GetObjectA(font->m_hObject, sizeof lf, &lf)) return nullptr;
    lf.lfWeight = FW_LIGHT;
    HFONT light = ::CreateFontIndirectA(&lf);
    if (light) ::SendDlgItemMessageA(page.m_hWnd, control, WM_SETFONT, reinterpret_cast<WPARAM>(light), TRUE);
    return light;
}

void show_description(HWND page, int control, UINT command, const char* text) {
    CString shown;
    if (text) {
        shown = text;
    } else if (command) {
        if (CFrameWnd* frame = page_frame(page)) frame->GetMessageString(command, shown);
    }
    ::SetDlgItemTextA(page, control, shown);
}

} // namespace control_detail

YCustomizeDlg::YCustomizeDlg(CWnd* parent, int startPage)
    : CPropertySheet("", parent, 0), m_bStayActive(TRUE), m_nStartPage(startPage), m_nActiveAtEnd(-1),
      m_hWndFrame(nullptr), m_bDeleteWithWindow(false) {
    m_strCaption = library_string(kCaptionString);
    m_psh.dwFlags |= PSH_NOAPPLYNOW;
    AddPage(&m_pageButtons);
}

YCustomizeDlg::~YCustomizeDlg() = default;

int YCustomizeDlg::GetRememberedPage() {
    return remembered_page;
}

void YCustomizeDlg::SetRememberedPage(int index) {
    remembered_page = index;
}

BOOL YCustomizeDlg::Create(CWnd* parent, DWORD style, DWORD exStyle) {
    if (parent) m_pParentWnd = parent;
    m_hWndFrame = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    int start = m_nStartPage == -1 ? remembered_page : m_nStartPage;
    // The remembered page may belong to a sheet with more pages.
    if (start < 0 || start >= GetPageCount()) start = 0;
    m_psh.nStartPage = static_cast<UINT>(start);
    if (!CPropertySheet::Create(parent, style, exStyle)) {
        // A page may have disabled the frame before the sheet failed.
        if (m_hWndFrame && ::IsWindow(m_hWndFrame) && !::IsWindowEnabled(m_hWndFrame))
            ::EnableWindow(m_hWndFrame, TRUE);
        return FALSE;
    }
    m_bDeleteWithWindow = true;
    return TRUE;
}

int YCustomizeDlg::OnCreate(LPCREATESTRUCTA cs) {
    if (CPropertySheet::OnCreate(cs) == -1) return -1;
    SetWindowText(m_strCaption);
    // The sheet's own OK and Cancel give their places to Close and Help.
    RECT places[2] = {};
    const int standard[2] = {IDOK, IDCANCEL};
    for (int i = 0; i < 2; ++i) {
        const HWND b = ::GetDlgItem(m_hWnd, standard[i]);
        if (!b) return -1;
        ::GetWindowRect(b, &places[i]);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&places[i]), 2);
        ::DestroyWindow(b);
    }
    const auto font = static_cast<WPARAM>(SendMessage(WM_GETFONT));
    // OK's text from the current resource handle (the resource library
    // while the frame makes the sheet), else from the library.
    char text[256] = {};
    ::LoadStringA(AfxGetResourceHandle(), kOkString, text, sizeof text);
    const CString ok = text[0] ? CString(text) : library_string(kOkString);
    const CString help = library_string(kHelpString);
    const struct {
        const char* text;
        UINT id;
    } buttons[2] = {{ok, IDOK}, {help, kHelpCommand}};
    for (int i = 0; i < 2; ++i) {
        const RECT& r = places[i];
        const HWND b = ::CreateWindowExA(0, "button", buttons[i].text, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP,
                                         r.left, r.top, r.right - r.left, r.bottom - r.top, m_hWnd,
                                         reinterpret_cast<HMENU>(static_cast<uintptr_t>(buttons[i].id)),
                                         YGetModuleInstance(), nullptr);
        if (!b) return -1;
        ::SendMessageA(b, WM_SETFONT, font, FALSE);
    }
    return 0;
}

void YCustomizeDlg::OnDestroy() {
    m_nActiveAtEnd = GetActiveIndex();
    CPropertySheet::OnDestroy();
}

void YCustomizeDlg::PostNcDestroy() {
    if (m_nActiveAtEnd >= 0) remembered_page = m_nActiveAtEnd;
    // Pages other than the buttons page disable the frame while they are
    // shown and never enable it again: whatever pages were made, the frame
    // is usable once the sheet is gone.
    if (m_hWndFrame && ::IsWindow(m_hWndFrame) && !::IsWindowEnabled(m_hWndFrame))
        ::EnableWindow(m_hWndFrame, TRUE);
    CPropertySheet::PostNcDestroy();
    if (m_bDeleteWithWindow) delete this;
}

void YCustomizeDlg::Finish() {
    const HWND self = m_hWnd;
    if (m_hWndFrame && ::IsWindow(m_hWndFrame)) ::SendMessageA(m_hWndFrame, WM_CUSTOMIZEDONE, 0, 0);
    if (::IsWindow(self)) ::DestroyWindow(self);
}

void YCustomizeDlg::OnOK() {
    const HWND self = m_hWnd;
    // A page's OnOK may close the sheet (the object then gone): the count
    // and each page are read again after every call.
    for (int i = 0; ::IsWindow(self) && i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page && page->m_hWnd) page->OnOK();
    }
    if (::IsWindow(self)) Finish();
}

void YCustomizeDlg::OnCancel() {
    Finish();
}

void YCustomizeDlg::OnClose() {
    Finish();
}

void YCustomizeDlg::OnHelp() {}

void YCustomizeDlg::OnActivateApp(BOOL active, DWORD thread) {
    const HWND self = m_hWnd;
    CPropertySheet::OnActivateApp(active, thread);
    if (!::IsWindow(self)) return;
    m_bStayActive = active;
    const bool buttons = GetActivePage() == &m_pageButtons;
    const WPARAM status = active && buttons ? FS_ACTIVATE : FS_DEACTIVATE;
    control_detail::set_floating_status(m_hWndFrame, false, status == FS_ACTIVATE, status);
    if (::IsWindow(self)) SendMessage(WM_NCACTIVATE, active);
}

LRESULT YCustomizeDlg::OnStayActive(WPARAM wParam, LPARAM) {
    m_bStayActive = static_cast<BOOL>(wParam);
    return 1;
}

LRESULT YCustomizeDlg::Relay(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!m_hWnd || !m_hWndFrame || !::IsWindow(m_hWndFrame)) return 0;
    if (!::IsWindowEnabled(m_hWndFrame)) ::EnableWindow(m_hWndFrame, TRUE);
    return ::SendMessageA(m_hWndFrame, message, wParam, lParam);
}

LRESULT YCustomizeDlg::OnMenuChanged(WPARAM wParam, LPARAM lParam) {
    return Relay(WM_MENUCHANGED, wParam, lParam);
}

LRESULT YCustomizeDlg::OnAcceleratorsChanged(WPARAM wParam, LPARAM lParam) {
    return Relay(WM_ACCELERATORSCHANGED, wParam, lParam);
}
