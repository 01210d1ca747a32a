// The button drag's loop and its frame on the screen.
#include "drag_tracker.h"

#include "ytoolbar.h"

namespace {

// The frame's thickness in pixels. It is also what m_sizeLast holds while a frame is on the
// screen.
constexpr SIZE kFrame{3, 3};

} // namespace

YDragTracker::YDragTracker()
    : m_ptLast{0, 0}, m_rectDrag{0, 0, 0, 0}, m_rectButton{0, 0, 0, 0}, m_rectLast{0, 0, 0, 0}, m_sizeLast{0, 0},
      m_pDC(nullptr) {}

// After a finished drag this finds nothing left to give back, because EndDrag clears each thing it
// releases.
YDragTracker::~YDragTracker() {
    EndDrag();
}

BOOL YDragTracker::StartDrag(CPoint point, int index, YToolBar* toolbar) {
    if (!toolbar || !toolbar->m_hWnd || ::GetCapture()) return FALSE;
    const HWND self = toolbar->m_hWnd;
    CRect button(0, 0, 0, 0);
    toolbar->GetItemRect(index, &button);
    toolbar->ClientToScreen(&button);
    m_rectButton = m_rectDrag = button;
    // What is still to be painted is painted first: the frame inverts what
    // the screen shows, and a later paint would leave half of it behind.
    MSG msg;
    // The count ends the loop if a window never validates itself, as Windows would go on producing
    // WM_PAINT for it.
    for (int n = 0; n < 10000 && ::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE); ++n)
        ::DispatchMessageA(&msg);
    // The paint handlers just run may have destroyed the toolbar or taken the capture, so both are
    // tested again.
    if (!::IsWindow(self) || ::GetCapture()) return FALSE;
    CPoint p = point;
    ::ClientToScreen(self, &p);
    // The cursor inside the rectangle it drags.
    CRect& r = *reinterpret_cast<CRect*>(&m_rectDrag);
    // The right and bottom edges lie outside a rectangle, hence the + 1 there: for a button from
    // 100 to 124 and a cursor at 130 the shift is 7, giving 107 to 131, which contains 130.
    if (p.x < r.left) r.OffsetRect(p.x - r.left, 0);
    if (p.x >= r.right) r.OffsetRect(p.x - r.right + 1, 0);
    if (p.y < r.top) r.OffsetRect(0, p.y - r.top);
    if (p.y >= r.bottom) r.OffsetRect(0, p.y - r.bottom + 1);
    m_ptLast = p;
    m_hWndToolbar = self;
    m_hWndDesktop = ::GetDesktopWindow();
    // The lock comes before the DC, whose flags depend on whether it succeeded.
    m_bLocked = ::LockWindowUpdate(m_hWndDesktop) != FALSE;
    HDC dc = ::GetDCEx(m_hWndDesktop, nullptr, DCX_WINDOW | DCX_CACHE | (m_bLocked ? DCX_LOCKWINDOWUPDATE : 0));
    if (!dc) {
        EndDrag();
        return FALSE;
    }
    m_dc.Attach(dc);
    m_pDC = &m_dc;
    ::SetCapture(self);
    const BOOL dropped = Track();
    EndDrag();
    // A drop counts only if the toolbar also outlived EndDrag, since releasing the capture sends
    // it messages.
    return dropped && ::IsWindow(self);
}

BOOL YDragTracker::Track() {
    const HWND self = m_hWndToolbar;
    while (::GetCapture() == self) {
        MSG msg;
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        if (::GetCapture() != self) {
            ::DispatchMessageA(&msg); // taken meanwhile: a cancel
            return FALSE;
        }
        switch (msg.message) {
        case WM_MOUSEMOVE: Move(msg.pt); break;
        // The release moves the rectangle first, so that m_rectDrag is the drop position even if
        // no mouse move came just before.
        case WM_LBUTTONUP: Move(msg.pt); return TRUE;
        case WM_RBUTTONDOWN: return FALSE;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) return FALSE;
            [[fallthrough]];
        case WM_KEYUP:
        case WM_SYSKEYUP:
            // To the toolbar whatever has the focus: Ctrl switches copy mode.
            ::SendMessageA(self, msg.message, msg.wParam, msg.lParam);
            break;
        default: ::DispatchMessageA(&msg);
        }
        if (!::IsWindow(self)) return FALSE;
    }
    return FALSE;
}

// Moving by the difference from the last point keeps the cursor at the same spot within the
// rectangle.
void YDragTracker::Move(CPoint point) {
    ::OffsetRect(&m_rectDrag, point.x - m_ptLast.x, point.y - m_ptLast.y);
    m_ptLast = point;
    DrawDragRect();
}

void YDragTracker::DrawDragRect() {
    if (!m_pDC) return;
    // A positive m_sizeLast.cx means that a frame is on the screen at m_rectLast. Drawing inverts
    // pixels, so that frame has to be undone exactly once, and the branch below sets the size to
    // zero as soon as it is.
    const bool last = m_sizeLast.cx > 0;
    if (::EqualRect(&m_rectDrag, &m_rectButton)) {
        if (last) m_pDC->DrawDragRect(nullptr, CSize(0, 0), &m_rectLast, m_sizeLast);
        m_sizeLast = SIZE{0, 0};
        return;
    }
    m_pDC->DrawDragRect(&m_rectDrag, kFrame, last ? &m_rectLast : nullptr, last ? m_sizeLast : CSize(0, 0));
    m_rectLast = m_rectDrag;
    m_sizeLast = kFrame;
}

// Each step tests its own state, so a call after a partial start or a second call does no harm.
// The frame goes first because undoing it needs the DC and the lock.
void YDragTracker::EndDrag() {
    if (m_pDC && m_sizeLast.cx > 0) m_pDC->DrawDragRect(nullptr, CSize(0, 0), &m_rectLast, m_sizeLast);
    m_sizeLast = SIZE{0, 0};
    if (m_hWndToolbar && ::IsWindow(m_hWndToolbar) && ::GetCapture() == m_hWndToolbar) ::ReleaseCapture();
    m_hWndToolbar = nullptr;
    if (m_bLocked) ::LockWindowUpdate(nullptr);
    m_bLocked = false;
    if (HDC dc = m_dc.Detach()) ::ReleaseDC(m_hWndDesktop, dc);
    m_pDC = nullptr;
}
