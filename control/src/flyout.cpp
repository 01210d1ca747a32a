// YFlyout: placement, the modal loop, highlighting and painting.
#include "yflyout.h"

#include <new>

// Shows a tool bar as a pop-up next to a button of another bar and returns the command picked from
// it, or -1; sending the command is left to the caller. Create must come first: it makes the
// hidden holder and the bar inside it. DisplayFlyout then places the holder through AdjustFly,
// takes the capture and runs its own message loop, whose dispatched mouse messages reach
// OnLButtonDown and OnMouseMove. Those move m_nHighlight, which the loop reads when the button is
// released or Enter is pressed. OnCancelMode ends the loop through m_bEndLoop.
BEGIN_MESSAGE_MAP(YFlyout, YToolBar)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEACTIVATE()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

namespace {

// Lies in the control bar range that AdjustFly passes to RepositionBars, and is also how the
// holder finds the bar in OnActivateApp.
constexpr UINT kFlyoutBarId = 0xE800;

// The hidden pop-up holding the bar. The application losing activation
// cancels the open flyout, as a cancelled mode does, so that it never
// stays over another application.
class FlyoutHolder : public CWnd {
  protected:
    afx_msg void OnActivateApp(BOOL active, DWORD thread) {
        CWnd::OnActivateApp(active, thread);
        if (active || !::IsWindow(m_hWnd)) return;
        if (HWND bar = ::GetDlgItem(m_hWnd, kFlyoutBarId)) ::SendMessageA(bar, WM_CANCELMODE, 0, 0);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(FlyoutHolder, CWnd)
ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

} // namespace

// The borders are zero because CalcFixedLayout counts the buttons alone.
YFlyout::YFlyout() : m_pFlyoutParent(nullptr), m_nHighlight(-1), m_bActivated(FALSE) {
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

YFlyout::~YFlyout() {
    if (m_pFlyoutParent) {
        // The bar goes with its holder; its object stays ours.
        if (m_hWnd) DestroyWindow();
        // A plain CWnd does not delete itself with its window, so the object is deleted
        // separately.
        m_pFlyoutParent->DestroyWindow();
        delete m_pFlyoutParent;
        m_pFlyoutParent = nullptr;
    }
}

// A second call fails while a holder exists. The holder is stored before the bar is created, so
// the destructor frees it even when the bar cannot be made.
BOOL YFlyout::Create(CWnd* frame, BOOL vertical) {
    if (m_pFlyoutParent || !AfxRegisterControlBarClass()) return FALSE;
    auto* holder = new (std::nothrow) FlyoutHolder;
    if (!holder) return FALSE;
    if (!holder->CreateEx(0, "AfxControlBar", nullptr, WS_POPUP, 0, 0, 0, 0, frame ? frame->m_hWnd : nullptr,
                          nullptr)) {
        delete holder;
        return FALSE;
    }
    m_pFlyoutParent = holder;
    // The flyout's prompts and commands go to the frame, not the holder,
    // and the frame's settings (tool tips, large buttons) apply to it.
    if (frame) SetOwner(frame);
    const DWORD align = vertical ? CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT : CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
    return YToolBar::Create(holder, WS_CHILD | WS_VISIBLE | align, kFlyoutBarId);
}

// Neighbouring buttons share a one-pixel edge. Three buttons of 24 by 22 take 3 * 24 - 3 + 1 = 70
// by 22 in a row, or 24 by 64 in a column.
CSize YFlyout::CalcFixedLayout(BOOL horizontal) {
    const int n = m_nCount;
    const int w = m_sizeButton.cx, h = m_sizeButton.cy;
    if (n <= 0) return CSize(0, 0);
    return horizontal ? CSize(n * w - n + 1, h) : CSize(w, n * h - n + 1);
}

BOOL YFlyout::PtInWindow(CPoint screen) {
    CRect r;
    GetWindowRect(&r);
    return r.PtInRect(screen);
}

// The flyout runs across its source: a horizontal bar opens a column, a vertical one a row. It
// opens below a floating or top bar, right of a left bar, left of a right bar and otherwise above.
void YFlyout::AdjustFly(CToolBar* bar, int index) {
    const DWORD source = bar->GetBarStyle();
    const bool across_vertical = (source & CBRS_ORIENT_HORZ) != 0;
    DWORD style = GetBarStyle() & ~CBRS_ALIGN_ANY;
    style |= across_vertical ? CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT : CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM;
    SetBarStyle(style);
    const CSize size = CalcFixedLayout(!across_vertical);
    CRect button;
    bar->GetItemRect(index, &button);
    bar->ClientToScreen(reinterpret_cast<LPPOINT>(&button.left));
    bar->ClientToScreen(reinterpret_cast<LPPOINT>(&button.right));
    CPoint at;
    if (bar->IsFloating() || (source & CBRS_ALIGN_TOP))
        at = CPoint(button.left, button.bottom);
    else if (source & CBRS_ALIGN_LEFT)
        at = CPoint(button.right, button.top);
    else if (source & CBRS_ALIGN_RIGHT)
        at = CPoint(button.left - size.cx, button.top);
    else
        at = CPoint(button.left, button.top - size.cy);
    CRect r(at, size);
    // A flyout leaving the screen flips to the other side of the button. With the button at 980 to
    // 1004, a width of 70 and a screen of 1024, the right edge would be 1074; moving by 24 + 70 =
    // 94 puts it at 910 to 980.
    if (!across_vertical) {
        const int step = button.Width() + size.cx;
        if (r.left < 0)
            r.OffsetRect(step, 0);
        else if (r.right > ::GetSystemMetrics(SM_CXSCREEN))
            r.OffsetRect(-step, 0);
    } else {
        const int step = button.Height() + size.cy;
        if (r.top < 0)
            r.OffsetRect(0, step);
        else if (r.bottom > ::GetSystemMetrics(SM_CYSCREEN))
            r.OffsetRect(0, -step);
    }
    // Neither the move nor the showing activates the holder, so the frame keeps its active
    // caption.
    m_pFlyoutParent->SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOACTIVATE | SWP_NOZORDER);
    m_pFlyoutParent->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
    m_pFlyoutParent->ShowWindow(SW_SHOWNA);
}

void YFlyout::Prompt(UINT id) {
    if (!m_pFlyoutParent) return;
    if (CWnd* frame = m_pFlyoutParent->GetOwner()) frame->SendMessage(WM_SETMESSAGESTRING, id);
}

// Replaces the button's style, keeping its id and image, and paints at once.
void YFlyout::DrawButton(int index, UINT style) {
    if (index < 0 || index >= m_nCount) return;
    UINT id, old;
    int image;
    GetButtonInfo(index, id, old, image);
    SetButtonInfo(index, id, style, image);
    UpdateWindow();
}

// The old button is released before the new one is pressed, so one button at most looks pressed;
// -1 leaves none.
void YFlyout::Highlight(int index) {
    if (m_nHighlight >= 0) DrawButton(m_nHighlight, 0);
    m_nHighlight = index;
    if (index >= 0) DrawButton(index, TBBS_CHECKED);
}

// Releasing the capture and dispatching paints can both run code that destroys the flyout, so the
// saved handle is tested before members are used again.
void YFlyout::CancelFlyout() {
    const HWND self = m_hWnd;
    if (CWnd::GetCapture() == this) ::ReleaseCapture();
    if (!::IsWindow(self)) return;
    m_pFlyoutParent->ShowWindow(SW_HIDE);
    MSG msg;
    // Windows uncovered by the flyout are painted now, before the caller acts on the choice.
    // PeekMessageA returns WM_QUIT whatever the filter, so it is posted again for the outer loop.
    while (::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        ::DispatchMessageA(&msg);
        if (!::IsWindow(self)) return;
    }
    Highlight(-1);
    Prompt(AFX_IDS_IDLEMESSAGE);
}

// Wraps at both ends. With three buttons, Up from 0 or from no highlight goes to 2, and Down from
// 2 or from no highlight goes to 0.
void YFlyout::ProcessArrowKey(UINT key) {
    // Nothing to move to: no button may be highlighted.
    if (m_nCount <= 0 || (key != VK_UP && key != VK_DOWN)) return;
    int next;
    if (key == VK_UP)
        next = m_nHighlight <= 0 ? m_nCount - 1 : m_nHighlight - 1;
    else
        next = m_nHighlight < 0 || m_nHighlight + 1 >= m_nCount ? 0 : m_nHighlight + 1;
    Highlight(next);
}

int YFlyout::DisplayFlyout(CToolBar* bar, int index) {
    if (!m_pFlyoutParent || !m_hWnd || !bar || !::IsWindow(bar->m_hWnd) || m_nCount <= 0) return -1;
    const HWND self = m_hWnd, source = bar->m_hWnd;
    // Clears a cancel left from earlier, which would end the new loop at its first message.
    m_bEndLoop = false;
    Highlight(-1);
    AdjustFly(bar, index);
    // Kept in screen coordinates to recognise a press on the button that opened the flyout.
    CRect button;
    bar->GetItemRect(index, &button);
    bar->ClientToScreen(reinterpret_cast<LPPOINT>(&button.left));
    bar->ClientToScreen(reinterpret_cast<LPPOINT>(&button.right));
    SetCapture();
    // Set once the mouse has been over the flyout. Until then, releasing the button that opened it
    // chooses nothing.
    bool entered = false;
    MSG msg;
    // Whether the loop must end before msg (in hand) is looked at: this
    // flyout or its bar died, the mode was cancelled or the application
    // lost activation (scripted steps and sent messages run inside
    // GetMessageA and DispatchMessageA alike). The flyout, when alive, is
    // closed; msg is dispatched as the application's own.
    const auto gone = [&](bool dispatch) {
        // The order matters: m_bEndLoop is a member and is read after the flyout's window is known
        // to exist.
        if (::IsWindow(self) && ::IsWindow(source) && !m_bEndLoop) return false;
        if (::IsWindow(self)) CancelFlyout();
        if (dispatch) ::DispatchMessageA(&msg);
        return true;
    };
    for (;;) {
        const BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // The quit message is passed on, or the application's main loop would miss it.
            if (got == 0) ::PostQuitMessage(static_cast<int>(msg.wParam));
            if (::IsWindow(self)) CancelFlyout();
            return -1;
        }
        if (gone(true)) return -1;
        bool end = false;
        switch (msg.message) {
        case WM_LBUTTONDOWN:
        case WM_NCLBUTTONDOWN: {
            CPoint p(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
            // Non-client messages already carry screen coordinates.
            if (msg.message == WM_LBUTTONDOWN) ::ClientToScreen(msg.hwnd, &p);
            if (PtInWindow(p)) break;
            CancelFlyout();
            // A press on the source button is swallowed, so that closing the flyout does not press
            // it again.
            if (::IsWindow(self) && !button.PtInRect(p)) ::DispatchMessageA(&msg);
            return -1;
        }
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                CancelFlyout();
                return -1;
            }
            if (msg.wParam == VK_RETURN) {
                end = true;
                break;
            }
            // While the mouse has the capture it decides the highlight; the arrows work after it
            // is released. Keys are not dispatched from here.
            if (CWnd::GetCapture() != this) ProcessArrowKey(static_cast<UINT>(msg.wParam));
            continue;
        case WM_MOUSEMOVE:
            if (!entered) {
                CPoint p(GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam));
                ::ClientToScreen(msg.hwnd, &p);
                // Moves before the first entry are dropped. The entering move is dispatched, so
                // OnMouseMove highlights at once.
                if (!PtInWindow(p)) continue;
                entered = true;
            }
            break;
        case WM_LBUTTONUP:
            // A release after entry ends the loop, with -1 if no button is highlighted. One before
            // entry turns the held press into a flyout that stays open for a click or the
            // keyboard.
            if (entered) {
                end = true;
                break;
            }
            ::ReleaseCapture();
            continue;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            CancelFlyout();
            return -1;
        default:
            break;
        }
        if (end) {
            // Read before CancelFlyout, which resets m_nHighlight.
            const int chosen =
                m_nHighlight >= 0 && m_nHighlight < m_nCount ? static_cast<int>(GetItemID(m_nHighlight)) : -1;
            CancelFlyout();
            return chosen;
        }
        ::DispatchMessageA(&msg);
        if (gone(false)) return -1;
    }
}

// Takes the capture again after an earlier release, so that dragging over the buttons highlights
// them.
void YFlyout::OnLButtonDown(UINT, CPoint point) {
    const int hit = HitTest(point);
    if (hit < 0) return;
    SetCapture();
    Highlight(hit);
    Prompt(GetItemID(hit));
}

void YFlyout::OnMouseMove(UINT, CPoint point) {
    if (CWnd::GetCapture() != this) return;
    const int hit = HitTest(point);
    if (hit == m_nHighlight) return;
    Highlight(hit);
    Prompt(hit < 0 ? AFX_IDS_IDLEMESSAGE : GetItemID(hit));
}

// Sets the flag and leaves the closing to DisplayFlyout.
void YFlyout::OnCancelMode() {
    YToolBar::OnCancelMode();
    m_bEndLoop = true;
    // Wakes an open loop waiting in GetMessageA.
    if (m_pFlyoutParent && m_pFlyoutParent->IsWindowVisible()) PostMessage(WM_NULL);
}

// Keeps the frame active while letting the click through.
int YFlyout::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_NOACTIVATE;
}

void YFlyout::DoPaint(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    HPEN pen = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWFRAME));
    HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
    HGDIOBJ oldPen = pen ? ::SelectObject(dc->m_hDC, pen) : nullptr;
    HGDIOBJ oldBrush = brush ? ::SelectObject(dc->m_hDC, brush) : nullptr;
    ::Rectangle(dc->m_hDC, r.left, r.top, r.right, r.bottom);
    // GDI objects must be deselected before they can be deleted.
    if (oldPen) ::SelectObject(dc->m_hDC, oldPen);
    if (oldBrush) ::SelectObject(dc->m_hDC, oldBrush);
    if (pen) ::DeleteObject(pen);
    if (brush) ::DeleteObject(brush);
    YToolBar::DoPaint(dc);
}
