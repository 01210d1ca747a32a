// Mini frames and the floating frame of docking.
#include "handle_map.h"
#include "sorrelin/mfc/docking.h"

// Implements small tool-window frames and the one that holds floating control bars. The dock frame
// owns a dock bar as a member, takes its size and caption from the bars in it, and turns caption
// clicks into dragging or docking of its bar. It is created with an empty rectangle, so
// RecalcLayout gives it its real size once a bar is visible. Closing it only hides the bars, and
// once fully created the frame deletes itself after its window is gone.
IMPLEMENT_DYNCREATE(CMiniFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMiniDockFrameWnd, CMiniFrameWnd)

BEGIN_MESSAGE_MAP(CMiniFrameWnd, CFrameWnd)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTestMessage)
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

CMiniFrameWnd::CMiniFrameWnd() = default;

BOOL CMiniFrameWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent, UINT) {
    // The MFS styles are the framework's own; the system draws a sizing border only for
    // WS_THICKFRAME.
    if (style & (MFS_THICKFRAME | MFS_4THICKFRAME)) style |= WS_THICKFRAME;
    // Forced to be a popup whatever the caller passes, so the parent acts as owner and the
    // coordinates are the screen's. The rectangle is turned into a width and height.
    return CreateEx(WS_EX_TOOLWINDOW, className, title, (style | WS_POPUP) & ~WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr, nullptr);
}

LRESULT CMiniFrameWnd::OnNcHitTestMessage(WPARAM, LPARAM) {
    // The system decides first. The codes from HTLEFT to HTBOTTOMRIGHT run without a gap over the
    // four sides and four corners, so one range test covers them.
    const LRESULT hit = Default();
    // A moving frame: its borders drag it like its caption.
    if ((GetStyle() & MFS_MOVEFRAME) && hit >= HTLEFT && hit <= HTBOTTOMRIGHT) return HTCAPTION;
    return hit;
}

LRESULT CMiniFrameWnd::OnFloatStatus(WPARAM wParam, LPARAM) {
    // The bits are tested one after another, so a hide sent along with a show has the last word.
    // SW_SHOWNA shows the frame without taking the activation.
    if (wParam & FS_SHOW) ShowWindow(SW_SHOWNA);
    if (wParam & FS_HIDE) ShowWindow(SW_HIDE);
    // Only the caption's look changes; the real activation stays where it is. With both bits set,
    // activate wins.
    if (wParam & (FS_ACTIVATE | FS_DEACTIVATE)) SendMessage(WM_NCACTIVATE, (wParam & FS_ACTIVATE) ? TRUE : FALSE);
    return 1;
}

// CMiniDockFrameWnd

BEGIN_MESSAGE_MAP(CMiniDockFrameWnd, CMiniFrameWnd)
ON_WM_CLOSE()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONDBLCLK()
END_MESSAGE_MAP()

CMiniDockFrameWnd::CMiniDockFrameWnd() : m_wndDockBar(TRUE) {}

BOOL CMiniDockFrameWnd::Create(CWnd* parent, DWORD barStyle) {
    const CRect none(0, 0, 0, 0);
    const UINT no_id = 0;
    if (!CMiniFrameWnd::Create(nullptr, "", WS_CAPTION | WS_SYSMENU | MFS_MOVEFRAME | MFS_4THICKFRAME, none,
                               parent, no_id))
        return FALSE;
    // A bar with any horizontal orientation bit gets a top-aligned dock bar, any other a
    // left-aligned one.
    const DWORD side = (barStyle & CBRS_ORIENT_HORZ) ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT;
    if (!m_wndDockBar.Create(this, WS_CHILD | WS_VISIBLE | side | (barStyle & CBRS_FLOAT_MULTI),
                             AFX_IDW_DOCKBAR_FLOAT))
        return FALSE;
    // The dock bar belongs to the frame the bars dock in, not to this one.
    m_listControlBars.RemoveAll();
    // The cast is valid only for a frame window, hence the test. With another parent, or none,
    // there is no dock site.
    m_wndDockBar.m_pDockSite = parent && parent->IsFrameWnd() ? static_cast<CFrameWnd*>(parent) : nullptr;
    // Set last, so that a creation failing halfway does not make PostNcDestroy delete an object
    // its caller still holds.
    m_bCreated = TRUE;
    return TRUE;
}

void CMiniDockFrameWnd::PostNcDestroy() {
    // The object must come from new once Create succeeds, and nothing may touch it after this
    // call.
    if (m_bCreated) delete this;
}

void CMiniDockFrameWnd::RecalcLayout(BOOL) {
    // Cleared before the early return as well, so an empty frame does not keep asking for a layout
    // at idle.
    m_nIdleFlags &= ~(idleLayout | idleNotify);
    if (!m_wndDockBar.m_hWnd || !m_wndDockBar.GetDockedVisibleCount()) return;
    // The bars' layout sets the client size; CalcWindowRect then adds the caption and borders to
    // get the outer size.
    const CSize size = m_wndDockBar.LayoutBars(32767, TRUE);
    CRect window(0, 0, size.cx, size.cy);
    CalcWindowRect(&window);
    m_wndDockBar.SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect now;
    GetWindowRect(&now);
    // Only a real change of size resizes the window, which spares needless size messages and
    // repainting.
    if (now.Width() != window.Width() || now.Height() != window.Height())
        SetWindowPos(nullptr, 0, 0, window.Width(), window.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The caption names the bar.
    if (CControlBar* bar = m_wndDockBar.GetFirstBar()) {
        CString title;
        bar->GetWindowText(title);
        CString shown;
        GetWindowText(shown);
        // Setting the same title again would only redraw the caption.
        if (shown != title) SetWindowText(title);
    }
}

// The base class is not called, so the window is not destroyed. Null entries in the bar array are
// passed over.
void CMiniDockFrameWnd::OnClose() {
    // The bars hide; the frame stays for them.
    for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
        if (auto* bar = static_cast<CControlBar*>(m_wndDockBar.m_arrBars[i])) ShowControlBar(bar, FALSE, FALSE);
}

void CMiniDockFrameWnd::OnNcLButtonDown(UINT hitTest, CPoint point) {
    // The hit test reports borders as caption for a moving frame, so a press on a border starts
    // the drag too. A frame for several bars has no single bar to drag and is moved by the base
    // class.
    if (hitTest == HTCAPTION && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
        CControlBar* bar = m_wndDockBar.GetFirstBar();
        if (bar && bar->m_pDockContext) {
            bar->m_pDockContext->StartDrag(point);
            return;
        }
    }
    CMiniFrameWnd::OnNcLButtonDown(hitTest, point);
}

void CMiniDockFrameWnd::OnNcLButtonDblClk(UINT hitTest, CPoint point) {
    if (hitTest == HTCAPTION && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
        CControlBar* bar = m_wndDockBar.GetFirstBar();
        if (bar && bar->m_pDockContext) {
            bar->m_pDockContext->ToggleDocking(); // may destroy this frame
            // Leaves at once, without reading a member of a frame that may be gone.
            return;
        }
    }
    CMiniFrameWnd::OnNcLButtonDblClk(hitTest, point);
}

HCURSOR AFXAPI AfxLoadContextHelpCursor() {
    // An arrow with a question mark beside it, 32 x 32, hot spot at the tip.
    static const HCURSOR cursor = [] {
        // Each row of 32 pixels takes two words, which makes 64 words a mask.
        WORD and_mask[64], xor_mask[64];
        for (int y = 0; y < 32; ++y) {
            // The run of set bits grows by one every two rows: row 0 gives 0x8000 and row 15 gives
            // 0xFF00.
            const WORD arrow = y < 16 ? static_cast<WORD>(0xFFFF << (15 - y / 2)) : 0;
            const WORD mark = y >= 2 && y < 12 ? 0x00F0 : 0;
            // With the XOR mask all zero, a cleared AND bit paints black and a set one lets the
            // screen show through.
            and_mask[2 * y] = static_cast<WORD>(~(arrow | mark));
            and_mask[2 * y + 1] = 0xFFFF;
            xor_mask[2 * y] = 0;
            xor_mask[2 * y + 1] = 0;
        }
        return ::CreateCursor(AfxGetInstanceHandle(), 0, 0, 32, 32, and_mask, xor_mask);
    }();
    // Made on the first call and shared from then on, so callers must not destroy it.
    return cursor;
}
