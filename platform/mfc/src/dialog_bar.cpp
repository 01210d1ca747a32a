// Dialog bars and the update of dialog controls from command handlers.
#include "handle_map.h"
#include "sorrelin/mfc/dialog.h"
#include "sorrelin/mfc/dialog_bar.h"
#include "sorrelin/win32/resources.h"

#include <new>
#include <vector>

void CWnd::UpdateDialogControls(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!m_hWnd) return;
    constexpr UINT kAutoCheckBox = 3, kAuto3State = 6;
    // Handles first: an update handler may create or destroy controls.
    std::vector<HWND> kids;
    try {
        for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT))
            kids.push_back(c);
    } catch (const std::bad_alloc&) {
        return; // out of memory the controls keep their state until the next idle
    }
    const HWND self = m_hWnd;
    for (HWND c : kids) {
        if (!::IsWindow(self)) return;
        if (!::IsWindow(c) || ::GetParent(c) != self) continue;
        CCmdUI state;
        state.m_nID = static_cast<UINT>(::GetDlgCtrlID(c)) & 0xFFFF;
        state.m_pOther = CWnd::FromHandle(c);
        if (CWnd::OnCmdMsg(state.m_nID, CN_UPDATE_COMMAND_UI, &state, nullptr)) continue;
        BOOL disable = disableIfNoHandler;
        if (disable) {
            if (!(::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
                disable = FALSE; // only buttons go grey by themselves
            } else {
                const UINT type = static_cast<UINT>(::GetWindowLongA(c, GWL_STYLE)) & 0x0F;
                if (type == kAutoCheckBox || type == kAuto3State || type == BS_GROUPBOX || type == BS_AUTORADIOBUTTON)
                    disable = FALSE;
            }
        }
        if (::IsWindow(c)) state.DoUpdate(target, disable);
    }
}

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

BEGIN_MESSAGE_MAP(CDialogBar, CControlBar)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

CDialogBar::CDialogBar() : m_sizeDefault(0, 0), m_lpszTemplateName(nullptr) {}

CDialogBar::~CDialogBar() {
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        m_bAutoDelete = FALSE;
        DestroyWindow(); // still a dialog bar while it goes
    }
}

BOOL CDialogBar::Create(CWnd* parent, LPCSTR templateName, UINT style, UINT id) {
    if (m_hWnd || !parent || !parent->m_hWnd) return FALSE;
    const HINSTANCE module = AfxGetResourceHandle();
    HRSRC r = ::FindResourceA(module, templateName, RT_DIALOG);
    const void* bytes = r ? ::LockResource(::LoadResource(module, r)) : nullptr;
    if (!bytes) return FALSE;
    SorrelinDialogInfo info{};
    // A template that makes no child window would be a pop-up, not a bar.
    if (!::SorrelinDialogTemplateInfo(static_cast<LPCDLGTEMPLATEA>(bytes), ::SizeofResource(module, r), &info) ||
        !(info.style & WS_CHILD))
        return FALSE;
    m_dwStyle = style & CBRS_ALL;
    m_lpszTemplateName = templateName;
    if (!sorrelin_mfc::hook_window_create(this)) return FALSE;
    const HWND h = ::CreateDialogIndirectParamA(module, static_cast<LPCDLGTEMPLATEA>(bytes), parent->m_hWnd,
                                                AfxDlgProc, 0);
    sorrelin_mfc::unhook_window_create();
    m_lpszTemplateName = nullptr;
    if (!h) {
        if (m_hWnd) Detach();
        return FALSE;
    }
    ::SetWindowLongPtrA(h, GWLP_ID, static_cast<LONG_PTR>(id));
    CRect rect;
    GetWindowRect(&rect);
    m_sizeDefault = rect.Size();
    ::SetWindowLongA(h, GWL_STYLE, ::GetWindowLongA(h, GWL_STYLE) | WS_CLIPSIBLINGS);
    // The frame's layout gives it its size.
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | ((style & WS_VISIBLE) ? SWP_SHOWWINDOW : 0));
    return ::IsWindow(h);
}

BOOL CDialogBar::Create(CWnd* parent, UINT templateId, UINT style, UINT id) {
    return Create(parent, MAKEINTRESOURCEA(templateId), style, id);
}

LRESULT CDialogBar::HandleInitDialog(WPARAM, LPARAM) {
    Default();
    // Lists the template fills (RT_DLGINIT); a bar whose lists cannot be
    // filled is not made.
    if (m_lpszTemplateName && !ExecuteDlgInit(m_lpszTemplateName)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    if (stretch) return horz ? CSize(32767, m_sizeDefault.cy) : CSize(m_sizeDefault.cx, 32767);
    return m_sizeDefault;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    UpdateDialogControls(target, disableIfNoHandler);
}

BOOL CDialogBar::PreTranslateMessage(MSG* msg) {
    if (!msg || !m_hWnd) return FALSE;
    // Tips and prompts for the controls too, not only the bar's background.
    if (msg->hwnd != m_hWnd) {
        const HWND self = m_hWnd;
        FilterToolTipMessage(msg);
        if (!::IsWindow(self)) return TRUE;
    }
    // The owner's accelerators before the dialog manager eats the keys.
    for (CWnd* owner = GetOwner(); owner; owner = owner->GetParentFrame())
        if (owner->PreTranslateMessage(msg)) return TRUE;
    const bool keys = msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST;
    const bool mouse = msg->message >= WM_MOUSEMOVE && msg->message <= 0x020E;
    if (!keys && !mouse) return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return FALSE;
    for (HWND h = msg->hwnd; h && h != m_hWnd; h = ::GetParent(h)) {
        CWnd* w = CWnd::FromHandlePermanent(h);
        if (w && w->IsKindOf(RUNTIME_CLASS(CDialog))) return FALSE; // a child dialog's own keys
    }
    return ::IsDialogMessageA(m_hWnd, msg);
}
