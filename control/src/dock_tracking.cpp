// Dock tracking of the toolbars and their floating frame: sizes asked of
// the bar, rows by the floating frame's borders.
#include "control.h"
#include "ydockcontext.h"

// YDockContext

YDockContext::YDockContext(CControlBar* bar) : CDockContext(bar) {}

YDockContext::~YDockContext() = default;

// Nothing is asked of the bar unless BeginDrag succeeds. The bar then gets the same message twice,
// with wParam 1 for its docked size and 0 for its floating one, and SetDragRects needs both
// answers before TrackDrag runs.
void YDockContext::StartDrag(CPoint point) {
    if (!BeginDrag(point)) return;
    SIZE docked{0, 0}, floating{0, 0};
    m_pBar->SendMessage(WM_DOCKCONTEXTGETSIZE, 1, reinterpret_cast<LPARAM>(&docked));
    m_pBar->SendMessage(WM_DOCKCONTEXTGETSIZE, 0, reinterpret_cast<LPARAM>(&floating));
    SetDragRects(point, docked, floating);
    TrackDrag();
}

// YMiniDockFrameWnd

IMPLEMENT_DYNCREATE(YMiniDockFrameWnd, CMiniDockFrameWnd)

BEGIN_MESSAGE_MAP(YMiniDockFrameWnd, CMiniDockFrameWnd)
ON_WM_CREATE()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_MOUSEACTIVATE()
ON_WM_NCACTIVATE()
ON_WM_NCLBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

// Corner codes such as HTTOPLEFT are left out, so a press on a corner does not start
// DockWndTrackSize.
bool sizing_border(UINT hit) {
    return hit == HTLEFT || hit == HTRIGHT || hit == HTTOP || hit == HTBOTTOM;
}

} // namespace

YMiniDockFrameWnd::YMiniDockFrameWnd() : m_rectTrack(0, 0, 0, 0), m_rectLastTrack(0, 0, 0, 0) {}

BOOL YMiniDockFrameWnd::Create(CWnd* parent, DWORD barStyle) {
    // The flag is taken before the window is made, so messages that arrive during creation already
    // see it. A parent that is not a CCustomFrame leaves it unchanged.
    if (auto* frame = dynamic_cast<CCustomFrame*>(parent)) m_bStayActive = frame->m_bCustomizing;
    // MFS_MOVEFRAME goes once the window exists: with it a mini frame reports its sizing borders
    // as the caption, and OnNcLButtonDown would get no border to size by.
    if (!CMiniDockFrameWnd::Create(parent, barStyle)) return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(GetStyle() & ~MFS_MOVEFRAME));
    return TRUE;
}

CControlBar* YMiniDockFrameWnd::FirstBar() const {
    // The dock bar's array also holds null entries, which separate its rows, hence the null test
    // before IsKindOf.
    for (INT_PTR i = 0; i < m_wndDockBar.m_arrBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(m_wndDockBar.m_arrBars[i]);
        if (bar && (bar->IsKindOf(RUNTIME_CLASS(YToolBar)) || bar->IsKindOf(RUNTIME_CLASS(YDialogBar)))) return bar;
    }
    return nullptr;
}

void YMiniDockFrameWnd::DrawFocusRect(CDC* dc, BOOL remove) {
    if (!dc) return;
    // An empty last rectangle means no frame is on the screen, so its thickness is 0 and nothing
    // is inverted back. Removal works the same way round: the new frame gets thickness 0 and only
    // the old one is undone.
    const CSize last = m_rectLastTrack.IsRectEmpty() ? CSize(0, 0) : CSize(3, 3);
    dc->DrawDragRect(&m_rectTrack, remove ? CSize(0, 0) : CSize(3, 3), &m_rectLastTrack, last);
    if (remove)
        m_rectLastTrack.SetRectEmpty();
    else
        m_rectLastTrack = m_rectTrack;
}

void YMiniDockFrameWnd::DockWndTrackSize(CWnd* bar, const CPoint& point, UINT hit) {
    // Another border, or nothing to size: nothing is taken.
    if (!bar || !bar->m_hWnd || !sizing_border(hit)) return;
    // Both handles are copied because the messages sent and dispatched below can destroy either
    // window.
    const HWND self = m_hWnd, bar_window = bar->m_hWnd;
    m_rectLastTrack.SetRectEmpty();
    GetWindowRect(&m_rectTrack);
    const bool from_far = hit == HTLEFT || hit == HTTOP;
    // The corner opposite the dragged border stays fixed: the bottom right one for the left and
    // top borders, the top left one for the others.
    const CPoint anchor = from_far ? m_rectTrack.BottomRight() : m_rectTrack.TopLeft();
    YDockTrackRecord record{point, m_rectTrack, static_cast<int>(hit), anchor, -1};
    SetCapture();
    const HWND desktop = ::GetDesktopWindow();
    const bool locked = ::LockWindowUpdate(desktop) != FALSE;
    CDC dc;
    // DCX_LOCKWINDOWUPDATE lets this DC draw while the desktop is locked; without it the lock
    // would hide the drag frame too.
    dc.Attach(::GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (locked ? DCX_LOCKWINDOWUPDATE : 0)));
    // The frame last drawn, kept here so that it is taken away even when
    // this frame dies inside the loop.
    CRect drawn(0, 0, 0, 0);
    // The order matters: the frame is inverted away while the lock still keeps other windows from
    // painting over it and the DC is still held.
    const auto finish = [&] {
        if (!drawn.IsRectEmpty()) dc.DrawDragRect(nullptr, CSize(0, 0), &drawn, CSize(3, 3));
        drawn.SetRectEmpty();
        if (::IsWindow(self) && ::GetCapture() == self) ::ReleaseCapture();
        // The lock is undone only if it was obtained here, since unlocking otherwise would end
        // someone else's.
        if (locked) ::LockWindowUpdate(nullptr);
        if (HDC h = dc.Detach()) ::ReleaseDC(desktop, h);
    };
    bool resize = false;
    while (::GetCapture() == self) {
        MSG msg;
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        // GetMessageA also runs sent messages, so the capture may have changed since the loop
        // condition was tested.
        if (::GetCapture() != self) {
            ::DispatchMessageA(&msg); // lost meanwhile: a cancel
            break;
        }
        if (msg.message == WM_MOUSEMOVE) {
            record.point = msg.pt;
            record.rect = m_rectTrack;
            // A nonzero answer means the bar has put a new size in record.rect. It is grown by the
            // frame's borders and laid out from the anchor: with a left border drag of
            // (100,100)-(300,200) the anchor is (300,200), and a 150 by 120 result gives
            // (150,80)-(300,200).
            if (::SendMessageA(bar_window, WM_DOCKWNDTRACKSIZE, 0, reinterpret_cast<LPARAM>(&record))) {
                CRect r = record.rect;
                CalcWindowRect(&r);
                m_rectTrack = from_far ? CRect(anchor.x - r.Width(), anchor.y - r.Height(), anchor.x, anchor.y)
                                       : CRect(anchor, r.Size());
            }
            if (!::IsWindow(self) || !::IsWindow(bar_window)) break;
            DrawFocusRect(&dc, FALSE);
            drawn = m_rectLastTrack;
        } else if (msg.message == WM_LBUTTONUP) {
            // The bar is not asked for a size again on release: the rectangle of the last move
            // stands, and only the point is new.
            record.point = msg.pt;
            record.rect = m_rectTrack;
            resize = true;
            break;
        } else if ((msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) || msg.message == WM_RBUTTONDOWN) {
            break;
        } else {
            ::DispatchMessageA(&msg);
            if (!::IsWindow(self) || !::IsWindow(bar_window)) break;
        }
    }
    finish();
    if (!resize || !::IsWindow(self) || !::IsWindow(bar_window)) return;
    m_rectLastTrack.SetRectEmpty();
    ::SendMessageA(bar_window, WM_DOCKWNDRESIZE, 0, reinterpret_cast<LPARAM>(&record));
    if (!::IsWindow(self)) return;
    // Only the position is set here, from the tracked rectangle; the size is left to RecalcLayout,
    // after the bar has handled WM_DOCKWNDRESIZE.
    SetWindowPos(nullptr, m_rectTrack.left, m_rectTrack.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
}

void YMiniDockFrameWnd::OnNcLButtonDblClk(UINT hitTest, CPoint point) {
    if (hitTest == HTCAPTION) {
        if (CControlBar* bar = FirstBar()) bar->SendMessage(WM_CHANGEDOCKSTATE, 1); // docks it again
        return;
    }
    CMiniDockFrameWnd::OnNcLButtonDblClk(hitTest, point);
}

int YMiniDockFrameWnd::OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message) {
    // MA_NOACTIVATE still delivers the click, so the bar's buttons work while the activation stays
    // where it was.
    if (m_bStayActive) return MA_NOACTIVATE;
    return CMiniDockFrameWnd::OnMouseActivate(topLevel, hitTest, message);
}

BOOL YMiniDockFrameWnd::OnNcActivate(BOOL active) {
    // With the flag set, the caption is drawn active even when the window is losing its
    // activation.
    return CMiniDockFrameWnd::OnNcActivate(m_bStayActive ? TRUE : active);
}

void YMiniDockFrameWnd::OnNcLButtonDown(UINT hitTest, CPoint point) {
    const HWND self = m_hWnd;
    // A frame for a single bar starts that bar's drag directly, so the base class does not
    // activate the frame's top-level window first.
    if (m_bStayActive && hitTest == HTCAPTION && !(m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI)) {
        CControlBar* bar = m_wndDockBar.GetFirstBar();
        if (bar && bar->m_pDockContext) {
            bar->m_pDockContext->StartDrag(point);
            return;
        }
    }
    if (sizing_border(hitTest)) {
        if (CControlBar* bar = FirstBar()) DockWndTrackSize(bar, point, hitTest);
        // The tracking loop may have destroyed this frame, and the base class must not be called
        // on it then.
        if (!::IsWindow(self)) return;
    }
    CMiniDockFrameWnd::OnNcLButtonDown(hitTest, point);
}

BOOL YMiniDockFrameWnd::OnSetCursor(CWnd*, UINT hitTest, UINT) {
    HCURSOR cursor = nullptr;
    if (hitTest == HTLEFT || hitTest == HTRIGHT)
        cursor = ::LoadCursorA(nullptr, IDC_SIZEWE);
    else if (hitTest == HTTOP || hitTest == HTBOTTOM)
        cursor = ::LoadCursorA(nullptr, IDC_SIZENS);
    else if (m_wndDockBar.m_pDockSite && m_wndDockBar.m_pDockSite->m_bHelpMode)
        cursor = AfxLoadContextHelpCursor();
    ::SetCursor(cursor ? cursor : ::LoadCursorA(nullptr, IDC_ARROW));
    // TRUE ends the WM_SETCURSOR handling, so the default handler cannot replace the cursor just
    // set.
    return TRUE;
}

void YMiniDockFrameWnd::OnClose() {
    if (CControlBar* bar = FirstBar()) ShowControlBar(bar, FALSE, FALSE); // the frame stays
}
