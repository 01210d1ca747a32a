// CWnd's keyboard, focus and font calls, its part of the pump's
// pre-translation walk, command routing and modal loops.
#include "handle_map.h"

// Returns the window that had the focus before the call, not this one.
CWnd* CWnd::SetFocus() {
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* PASCAL CWnd::GetFocus() {
    return FromHandle(::GetFocus());
}

// A null font is sent as a null handle, which puts a control back to the system font.
void CWnd::SetFont(CFont* font, BOOL redraw) {
    ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), redraw);
}

CFont* CWnd::GetFont() const {
    return CFont::FromHandle(reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

// Offers the message to its window and then to each parent, skipping windows without a permanent
// object, until one takes it. The stop window still gets its turn because it is compared
// afterwards. A message without a window returns FALSE at once.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg) {
    if (!msg) return FALSE;
    for (HWND h = msg->hwnd; h; h = ::GetParent(h)) {
        if (CWnd* w = FromHandlePermanent(h))
            if (w->PreTranslateMessage(msg)) return TRUE;
        if (h == stop) break;
    }
    return FALSE;
}

// A nonzero lParam is the control's handle, and that control is offered the command first. Menus
// and accelerators send zero and go straight to the maps. A wParam of 0x00010064 means ID 100,
// code 1.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (lParam && ReflectLastMsg(reinterpret_cast<HWND>(lParam))) return TRUE;
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, nullptr);
}

BOOL CWnd::ContinueModal() {
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

// The result is stored before the flag is cleared. The empty message wakes a loop that is waiting
// in AfxPumpMessage, which would otherwise not notice the change until some other message came.
void CWnd::EndModalLoop(int result) {
    m_nModalResult = result;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        PostMessage(WM_NULL);
    }
}

// Pumps messages until EndModalLoop clears the flag, the window is destroyed or the pump reports
// quit, which returns -1. The object must outlive its window, because m_nModalResult is read after
// the loop.
int CWnd::RunModalLoop(DWORD flags) {
    const HWND self = m_hWnd;
    const HWND parent = ::GetParent(self);
    m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
    bool idle = true;
    for (;;) {
        MSG m;
        // The parent is told once per quiet spell; idle is set again only after a message that
        // IsIdleMessage accepts. Peeking leaves the message for the pump.
        if (idle && !::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!(flags & MLF_NOIDLEMSG) && parent)
                ::SendMessageA(parent, WM_ENTERIDLE, MSGF_DIALOGBOX, reinterpret_cast<LPARAM>(self));
            idle = false;
        }
        // Tested before pumping because the idle handler may have ended the loop or destroyed the
        // window, and the pump could then block.
        if (!::IsWindow(self) || !ContinueModal()) break;
        if (!AfxPumpMessage()) {
            ::PostQuitMessage(0); // for the loops outside this one
            if (::IsWindow(self)) m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
            return -1;
        }
        if (!::IsWindow(self) || !ContinueModal()) break;
        if (AfxGetThread()->IsIdleMessage(&AfxGetThread()->m_msgCur)) idle = true;
    }
    if (::IsWindow(self)) m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

// Nothing is forwarded to Default(), so an override that passes changed arguments to this base
// handler does not alter the default processing. The same holds for the similar handlers below.
void CWnd::OnKeyDown(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT) {
    Default();
}
void CWnd::OnSetFocus(CWnd*) {
    Default();
}
void CWnd::OnKillFocus(CWnd*) {
    Default();
}

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}

BOOL CWnd::OnNcActivate(BOOL active) {
    // What it is told, not the message's: a frame may keep its caption active.
    return static_cast<BOOL>(DefWindowProc(WM_NCACTIVATE, active, 0));
}

void CWnd::OnNcLButtonDown(UINT, CPoint) {
    Default();
}

void CWnd::OnNcLButtonDblClk(UINT, CPoint) {
    Default();
}

void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
