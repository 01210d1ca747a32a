// The command-update protocol, frames and the layout of control bars.
#include "handle_map.h"
#include "sorrelin/comctl/tooltips.h"
#include "sorrelin/mfc/docking.h"

#include <algorithm>
#include <cstring>
#include <vector>

// CCmdUI

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_nIndexMax(0), m_pOther(nullptr), m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE) {}

// The flag is set even when there is no control to enable, because DoUpdate reads it to learn that
// a handler has already decided the state.
void CCmdUI::Enable(BOOL on) {
    if (m_pOther) m_pOther->EnableWindow(on);
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check) {
    if (m_pOther) m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check));
}

void CCmdUI::SetRadio(BOOL on) {
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR text) {
    if (m_pOther) m_pOther->SetWindowText(text);
}

void CCmdUI::ContinueRouting() {
    m_bContinueRouting = TRUE;
}

// Asks the target to update the item. If nothing handled the update and no handler called Enable,
// a second query follows: CN_COMMAND with a handler-info block, which asks whether the command has
// a handler instead of running it. The item is enabled or greyed by that answer, but the result
// stays FALSE because the update itself went unhandled.
BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler) {
    if (!target) return FALSE;
    m_bEnableChanged = FALSE;
    if (target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr)) return TRUE;
    if (disableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info{};
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return FALSE;
}

// CWnd's layout of bars

BOOL CWnd::IsFrameWnd() const {
    return FALSE;
}

// Climbs from the parent, so a frame never returns itself. The frame test comes before the style
// test so that a top-level frame is still found. The walk then stops at the first window without
// WS_CHILD, since GetParent would go on from there to an owner, which does not contain this
// window.
CFrameWnd* CWnd::GetParentFrame() const {
    for (HWND h = m_hWnd ? ::GetParent(m_hWnd) : nullptr; h; h = ::GetParent(h)) {
        CWnd* w = FromHandlePermanent(h);
        if (w && w->IsFrameWnd()) return static_cast<CFrameWnd*>(w);
        if (!(::GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) break;
    }
    return nullptr;
}

// Passes one shared layout record to the bars in turn, in z-order, and each may cut its own strip
// from the rectangle. What remains goes to the leftOver child. With a client area of 400 by 300
// and one bar taking 30 from the top, the pane ends at 0,30 with size 400 by 270.
void CWnd::RepositionBars(UINT first, UINT last, UINT leftOver, UINT flag, LPRECT rectParam,
                          LPCRECT rectClient, BOOL stretch) {
    AFX_SIZEPARENTPARAMS layout{};
    layout.bQuery = flag == reposQuery;
    layout.bStretch = stretch;
    if (rectClient)
        layout.rect = *rectClient;
    else
        GetClientRect(&layout.rect);
    HWND rest = nullptr;
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const UINT id = static_cast<UINT>(::GetDlgCtrlID(c));
        // This test comes first so that the pane is never asked to size itself as a bar, even if
        // its id lies within the range.
        if (id == leftOver)
            rest = c;
        else if (id >= first && id <= last)
            ::SendMessageA(c, WM_SIZEPARENT, 0, reinterpret_cast<LPARAM>(&layout));
    }
    // A query reports the remaining rectangle and leaves the pane where it is.
    if (layout.bQuery) {
        if (rectParam) *rectParam = layout.rect;
        return;
    }
    if (rest && ::IsWindow(rest)) {
        const RECT& r = layout.rect;
        ::SetWindowPos(rest, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// CFrameWnd

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
ON_WM_SIZE()
ON_WM_DESTROY()
ON_WM_NCACTIVATE()
ON_MESSAGE(WM_SETMESSAGESTRING, OnSetMessageString)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_NOTIFY, OnNotifyMessage)
ON_MESSAGE(WM_ACTIVATE, OnActivateMessage)
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd()
    : m_bAutoMenuEnable(TRUE), m_nIDLastMessage(0), m_nIDTracking(0), m_hMenuDefault(nullptr), m_pFloatingFrameClass(nullptr),
      m_bHelpMode(FALSE), m_hAccelTable(nullptr), m_nIdleFlags(0), m_hWndLastFocus(nullptr) {}

// Remembers which child had the focus when the frame is deactivated, and gives it back on
// activation.
LRESULT CFrameWnd::OnActivateMessage(WPARAM wParam, LPARAM) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        const HWND focus = ::GetFocus();
        m_hWndLastFocus = focus && ::IsChild(m_hWnd, focus) ? focus : nullptr;
        return Default();
    }
    const HWND last = m_hWndLastFocus;
    // Cleared before SetFocus, which sends messages that can come back into this object.
    m_hWndLastFocus = nullptr;
    // While the frame was inactive the child may have been destroyed, moved to another parent or
    // disabled, so the stored handle is checked again.
    if (last && ::IsWindow(last) && ::IsChild(m_hWnd, last) && ::IsWindowEnabled(last)) {
        ::SetFocus(last);
        // Default is skipped here because the system's own handling of WM_ACTIVATE would move the
        // focus to the frame.
        return 0;
    }
    return Default();
}

// Windows destroys the menu attached to a window along with that window. Taking the default menu
// off first keeps m_hMenuDefault valid; a different menu is left to go with the window.
void CFrameWnd::OnDestroy() {
    if (m_hMenuDefault && ::GetMenu(m_hWnd) == m_hMenuDefault) ::SetMenu(m_hWnd, nullptr);
    CWnd::OnDestroy();
}

CFrameWnd::~CFrameWnd() {
    // The bars may outlive this object: they must not reach its list.
    for (INT_PTR i = 0; i < m_listControlBars.GetSize(); ++i)
        if (auto* bar = static_cast<CControlBar*>(m_listControlBars[i])) bar->m_pDockSite = nullptr;
}

BOOL CFrameWnd::IsFrameWnd() const {
    return TRUE;
}

BOOL CFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, LPCSTR,
                       DWORD exStyle) {
    // An all-zero rectangle means that the system picks place and size. Otherwise the corners
    // become a position and a size: 10,20,310,220 gives 300 by 200 at 10,20.
    const bool place = rect.left || rect.top || rect.right || rect.bottom;
    return CreateEx(exStyle, className, title, style, place ? rect.left : CW_USEDEFAULT,
                    place ? rect.top : CW_USEDEFAULT, place ? rect.right - rect.left : CW_USEDEFAULT,
                    place ? rect.bottom - rect.top : CW_USEDEFAULT, parent ? parent->m_hWnd : nullptr,
                    nullptr);
}

// The flags are cleared before the bars are laid out, so a delayed request made by a bar during
// the layout survives to the next idle pass.
void CFrameWnd::RecalcLayout(BOOL) {
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
}

// Just marks the work; OnIdleUpdateCmdUI carries it out, so several requests before the next idle
// pass cost one layout.
void CFrameWnd::DelayRecalcLayout(BOOL notify) {
    m_nIdleFlags |= idleLayout | (notify ? idleNotify : 0);
}

// A command's string holds the prompt, then a newline, then the tooltip: "Open a file\nOpen" gives
// "Open a file" here, and OnToolTipText takes the other part. A missing string gives empty text,
// except for the idle message.
void CFrameWnd::GetMessageString(UINT id, CString& text) const {
    CString s;
    if (!s.LoadString(id)) {
        text = id == AFX_IDS_IDLEMESSAGE ? "Ready" : "";
        return;
    }
    const char* all = s;
    const char* nl = std::strchr(all, '\n');
    text = nl ? CString(all, static_cast<int>(nl - all)) : s;
}

CWnd* CFrameWnd::GetMessageBar() {
    const HWND bar = ::GetDlgItem(m_hWnd, AFX_IDW_STATUS_BAR);
    return bar ? CWnd::FromHandle(bar) : nullptr;
}

// Searches the frame's own list and not its child windows, so a floating bar, whose parent is
// another window, is found as well. Bars without a window are passed over.
CControlBar* CFrameWnd::GetControlBar(UINT id) {
    for (INT_PTR i = 0; i < m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars[i]);
        if (bar && bar->m_hWnd && static_cast<UINT>(bar->GetDlgCtrlID()) == id) return bar;
    }
    return nullptr;
}

// Visibility changes first, because both the layout and the count of visible docked bars depend on
// it. The frame laid out is the one that holds the bar now, which for a floating bar need not be
// this one.
void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL delay) {
    if (!bar || !bar->m_hWnd) return;
    CFrameWnd* frame = bar->GetDockingFrame();
    if (!frame) frame = this;
    bar->SetWindowPos(nullptr, 0, 0, 0, 0,
                      SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                          (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    if (delay)
        frame->DelayRecalcLayout();
    else
        frame->RecalcLayout();
    // A floating frame shows while it holds a visible bar.
    if (bar->IsFloating() && bar->m_pDockBar && bar->m_pDockBar->m_bFloating && ::IsWindow(frame->m_hWnd))
        frame->ShowWindow(bar->m_pDockBar->GetDockedVisibleCount() ? SW_SHOWNA : SW_HIDE);
}

// The base class has first claim on the message. Accelerators are tried just for keyboard
// messages, and only once a table and a window exist.
BOOL CFrameWnd::PreTranslateMessage(MSG* msg) {
    if (CWnd::PreTranslateMessage(msg)) return TRUE;
    return msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST && m_hAccelTable && m_hWnd &&
           ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, msg);
}

BOOL CFrameWnd::OnBarCheck(UINT id) {
    CControlBar* bar = GetControlBar(id);
    if (!bar) return FALSE;
    ShowControlBar(bar, !bar->IsVisible(), FALSE);
    return TRUE;
}

// Handlers found by the base class come first, then the built-in handling of control bars, then
// the application. For a bar's id an update sets the check mark from its visibility, and a query
// with handler info answers TRUE without toggling anything, which lets DoUpdate enable the item.
// The toggle itself happens in OnCommand.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (CWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    if (id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST && GetControlBar(id)) {
        if (code == CN_UPDATE_COMMAND_UI && extra && !handlerInfo) {
            auto* ui = static_cast<CCmdUI*>(extra);
            ui->SetCheck(GetControlBar(id)->IsVisible() ? 1 : 0);
            return TRUE;
        }
        if (code == CN_COMMAND && handlerInfo) return TRUE;
    }
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT id = LOWORD(wParam);
    // A high word of 0 means a menu choice or a button click. If no bar has this id, the command
    // goes on to the normal routing.
    if (HIWORD(wParam) == 0 && id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST) {
        if (OnBarCheck(id)) return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

void CFrameWnd::OnSize(UINT kind, int width, int height) {
    CWnd::OnSize(kind, width, height);
    RecalcLayout();
}

// Text in lParam wins over a string id in wParam, and with both zero the bar is cleared. The ids
// are recorded even without a status bar, and the previous one is returned so that the sender can
// restore it.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    const UINT last = m_nIDLastMessage;
    if (CWnd* bar = GetMessageBar()) {
        CString text;
        if (lParam)
            text = reinterpret_cast<LPCSTR>(lParam);
        else if (wParam)
            GetMessageString(static_cast<UINT>(wParam), text);
        bar->SetWindowText(text);
    }
    m_nIDLastMessage = static_cast<UINT>(wParam);
    m_nIDTracking = static_cast<UINT>(wParam);
    return last;
}

LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    if (m_nIdleFlags & idleLayout) RecalcLayout(m_nIdleFlags & idleNotify);
    // The floating frames of this dock site are pop-ups that the idle pass
    // does not reach: their delayed layouts are done from here.
    std::vector<HWND> floating;
    // Handles are gathered before any message is sent, since handling one may change the bar list
    // or destroy a frame; hence the IsWindow test below. Two bars in the same floating frame add
    // it once.
    for (INT_PTR i = 0; i < m_listControlBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(m_listControlBars[i]);
        if (!bar || !bar->m_hWnd || !bar->IsFloating() || !bar->m_pDockBar) continue;
        CWnd* frame = bar->m_pDockBar->GetParent();
        if (frame && frame != this && std::find(floating.begin(), floating.end(), frame->m_hWnd) == floating.end())
            floating.push_back(frame->m_hWnd);
    }
    for (HWND h : floating)
        if (::IsWindow(h)) ::SendMessageA(h, WM_IDLEUPDATECMDUI, wParam, 0);
    return 0;
}

BOOL CFrameWnd::OnToolTipText(UINT, NMHDR* header, LRESULT* result) {
    auto* tip = reinterpret_cast<TOOLTIPTEXTA*>(header);
    UINT id = static_cast<UINT>(header->idFrom);
    if (header->code != TTN_NEEDTEXTA) return FALSE;
    // With this flag idFrom is a window handle, so the control's id has to be looked up before it
    // can name a string.
    if (tip->uFlags & TTF_IDISHWND)
        id = static_cast<UINT>(::GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)));
    CString full;
    tip->szText[0] = 0;
    if (id && full.LoadString(id)) {
        const char* nl = std::strchr(static_cast<LPCSTR>(full), '\n');
        if (nl) {
            // Copies what follows the first newline and cuts it at the next: "Open a
            // file\nOpen\nMore" gives "Open". strncpy leaves no terminator when the text fills the
            // buffer, so one is written by hand.
            std::strncpy(tip->szText, nl + 1, sizeof tip->szText - 1);
            tip->szText[sizeof tip->szText - 1] = 0;
            if (char* next = std::strchr(tip->szText, '\n')) *next = 0;
        }
    }
    // Points at the buffer inside the structure, which outlives the local string. Without a
    // tooltip part the text stays empty.
    tip->lpszText = tip->szText;
    if (result) *result = 0;
    return TRUE;
}

LRESULT CFrameWnd::OnNotifyMessage(WPARAM wParam, LPARAM lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    LRESULT result = 0;
    if (header && header->code == TTN_NEEDTEXTA && OnToolTipText(static_cast<UINT>(wParam), header, &result))
        return result;
    return Default();
}
