// The drag of a control bar: a modal loop inside the press that started
// it, drawing on the screen with updates locked, docking or floating the
// bar at the drop.
#include "handle_map.h"
#include "sorrelin/mfc/docking.h"

namespace {

// What a drag holds on the screen, kept apart from the context so that
// it is given back even when the bar (and with it the context) dies
// inside the loop.
struct ScreenHold {
    // Null means there is no DC to draw on or to give back.
    HDC dc = nullptr;
    bool locked = false;
    // True while a frame with some thickness stands on the screen and has to be inverted away.
    bool drawn = false;
    CRect last;
    CSize size;
    bool dither = false;

    // Erases, returns the DC and unlocks, in that order: once windows may paint again, inverting
    // could leave marks instead of removing them. The fields are reset, so a second call does
    // nothing.
    void release() {
        if (dc && drawn) {
            // Inverting once more takes the last frame away.
            CDC d;
            d.Attach(dc);
            CBrush* brush = dither ? CDC::GetHalftoneBrush()
                                   : CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
            d.DrawDragRect(&last, size, nullptr, CSize(0, 0), brush, brush);
            // The DC is borrowed; detaching keeps ~CDC from deleting it before ReleaseDC.
            d.Detach();
        }
        drawn = false;
        if (dc) ::ReleaseDC(::GetDesktopWindow(), dc);
        dc = nullptr;
        if (locked) ::LockWindowUpdate(nullptr);
        locked = false;
    }
};

// Keeps each rectangle under the cursor: moved by how far the cursor lies
// outside it.
void keep_under(CRect& r, CPoint p) {
    // With edges 100 and 200 and the cursor at 250, the rectangle moves by 50 to 150 and 250, so
    // the cursor lies on its edge. Inside, nothing moves.
    if (p.x < r.left)
        r.OffsetRect(p.x - r.left, 0);
    else if (p.x > r.right)
        r.OffsetRect(p.x - r.right, 0);
    if (p.y < r.top)
        r.OffsetRect(0, p.y - r.top);
    else if (p.y > r.bottom)
        r.OffsetRect(0, p.y - r.bottom);
}

} // namespace

CDockContext::CDockContext(CControlBar* bar)
    : m_ptLast(0, 0), m_sizeLast(0, 0), m_bDitherLast(FALSE), m_pBar(bar),
      m_pDockSite(bar ? bar->m_pDockSite : nullptr), m_dwDockStyle(0), m_dwOverDockStyle(0), m_dwStyle(0),
      m_bFlip(FALSE), m_bForceFrame(FALSE), m_pDC(nullptr) {}

CDockContext::~CDockContext() = default;

// A drag in three steps: BeginDrag resets the state, SetDragRects works out the shapes, and
// TrackDrag runs the loop and the drop.
void CDockContext::StartDrag(CPoint point) {
    if (!BeginDrag(point)) return;
    SetDragRects(point, m_pBar->CalcFixedLayout(FALSE, TRUE), m_pBar->CalcFixedLayout(FALSE, TRUE));
    TrackDrag();
}

BOOL CDockContext::BeginDrag(CPoint point) {
    // What waits to be painted first, so that the screen under the drag is
    // current.
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
        // Zero means WM_QUIT was taken from the queue; it is posted again for the outer message
        // loop and the drag is given up.
        if (!::GetMessageA(&msg, nullptr, WM_PAINT, WM_PAINT)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            return FALSE;
        }
        ::DispatchMessageA(&msg);
    }
    if (!m_pBar || !::IsWindow(m_pBar->m_hWnd)) return FALSE;
    // The bar may have got its dock site after this context was made.
    if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite) return FALSE;
    m_dwDockStyle = m_pBar->m_dwDockStyle;
    // The side the bar had when the drag began, from which CanDock takes its first shape.
    m_dwStyle = m_pBar->m_dwStyle & CBRS_ALIGN_ANY;
    // An empty rectangle and a zero size tell the first DrawFocusRect that there is no earlier
    // frame to erase.
    m_rectLast.SetRectEmpty();
    m_sizeLast = CSize(0, 0);
    m_bDitherLast = m_bFlip = m_bForceFrame = FALSE;
    m_dwOverDockStyle = 0;
    m_ptLast = point;
    return TRUE;
}

// Builds four screen rectangles: the bar docked horizontally and vertically, and a floating frame
// around each. Move later shifts them together.
void CDockContext::SetDragRects(CPoint point, CSize docked, CSize floating) {
    const bool horz = (m_pBar->m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CRect r(0, 0, docked.cx, docked.cy);
    // Grows the client size by the window's borders, so the rectangle's corner may become negative
    // before it is moved to the screen position.
    m_pBar->CalcWindowRect(&r);
    CPoint origin(0, 0);
    m_pBar->ClientToScreen(&origin);
    r.OffsetRect(origin.x, origin.y);
    m_rectDragHorz = r;
    if (horz) {
        const CSize vert = m_pBar->CalcFixedLayout(FALSE, FALSE);
        // Puts the upright shape around the cursor by half the thickness of the flat one:
        // thickness 30 and cursor at 400 give left 385.
        const int left = point.x - m_rectDragHorz.Height() / 2;
        m_rectDragVert = CRect(left, m_rectDragHorz.top, left + vert.cx, m_rectDragHorz.top + vert.cy);
    } else {
        // A bar that is already upright lends its own window rectangle.
        m_pBar->GetWindowRect(&m_rectDragVert);
    }
    m_rectFrameDragHorz = CRect(m_rectDragHorz.TopLeft(), floating);
    m_rectFrameDragVert = m_rectDragVert;
    // The floating frame's borders, from a frame made for the purpose.
    CMiniDockFrameWnd* frame = m_pDockSite->CreateFloatingFrame(horz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
    frame->CalcWindowRect(&m_rectFrameDragHorz);
    frame->CalcWindowRect(&m_rectFrameDragVert);
    // The frame served for measuring alone; the real one is made at the drop.
    frame->DestroyWindow();
    // Done last, after the borders have changed the edges.
    keep_under(m_rectDragHorz, point);
    keep_under(m_rectDragVert, point);
    keep_under(m_rectFrameDragHorz, point);
    keep_under(m_rectFrameDragVert, point);
}

// Returns the side the bar would dock on, or 0 for floating. The shape from the start of the drag
// is tried first, against the sides that suit it.
DWORD CDockContext::CanDock() {
    bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    if (m_bFlip) horz = !horz;
    DWORD r = 0;
    if (horz && (m_dwDockStyle & CBRS_ORIENT_HORZ))
        r = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_VERT);
    else if (m_dwDockStyle & CBRS_ORIENT_VERT)
        r = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
    // With the flip on, the user has chosen the shape, so the other one is not tried.
    if (m_bFlip || r) return r;
    // Either shape docks when both agree on the side.
    if (m_dwDockStyle & CBRS_ORIENT_HORZ) {
        const DWORD a = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_VERT);
        const DWORD b = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_VERT);
        // One shape touching a side is not enough: top and top give top, while top and 0 leave r
        // at 0.
        if (a == b) r = a;
    }
    if (!r && (m_dwDockStyle & CBRS_ORIENT_VERT)) {
        const DWORD a = m_pDockSite->CanDock(m_rectDragHorz, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
        const DWORD b = m_pDockSite->CanDock(m_rectDragVert, m_dwDockStyle & ~CBRS_ORIENT_HORZ);
        if (a == b) r = a;
    }
    return r;
}

void CDockContext::DrawFocusRect(BOOL remove) {
    // Set while TrackDrag runs; without it there is no screen to draw on.
    if (!m_pDC) return;
    // One pixel of white marks a docked place; a thick halftone frame marks a floating one.
    CSize size(1, 1);
    CRect rect;
    BOOL dither = FALSE;
    if (m_dwOverDockStyle & CBRS_ORIENT_HORZ) {
        rect = m_rectDragHorz;
    } else if (m_dwOverDockStyle & CBRS_ORIENT_VERT) {
        rect = m_rectDragVert;
    } else {
        rect = m_rectFrameDragHorz;
        size = CSize(::GetSystemMetrics(SM_CXFRAME) - 1, ::GetSystemMetrics(SM_CYFRAME) - 1);
        dither = TRUE;
    }
    // Drawn a pixel inside the window it stands for; the drop takes the
    // window's own corner, so that a press without a move moves nothing.
    rect.InflateRect(-1, -1);
    // A zero size draws no new frame, so the call just erases the last one.
    if (remove) size = CSize(0, 0);
    CBrush* white = CBrush::FromHandle(static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    CBrush* halftone = CDC::GetHalftoneBrush();
    m_pDC->DrawDragRect(&rect, size, &m_rectLast, m_sizeLast, dither ? halftone : white,
                        m_bDitherLast ? halftone : white);
    // These three must describe exactly what was drawn, because the next call erases by drawing it
    // again.
    m_rectLast = rect;
    m_sizeLast = size;
    m_bDitherLast = dither;
}

void CDockContext::Move(CPoint point) {
    // Shifts by the distance since the last point, which keeps the bar where it was gripped: from
    // (100, 100) to (110, 95) all four shapes move by 10 and -5.
    const int dx = point.x - m_ptLast.x, dy = point.y - m_ptLast.y;
    m_rectDragHorz.OffsetRect(dx, dy);
    m_rectDragVert.OffsetRect(dx, dy);
    m_rectFrameDragHorz.OffsetRect(dx, dy);
    m_rectFrameDragVert.OffsetRect(dx, dy);
    m_ptLast = point;
    // Zero stands for no side, so a forced frame floats even over a dock bar.
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

void CDockContext::UpdateState(BOOL* flag, BOOL value) {
    // A repeated key message changes nothing and costs no redraw.
    if (*flag == value) return;
    *flag = value;
    // Flipping needs both shapes.
    if (!((m_dwDockStyle & CBRS_ORIENT_HORZ) && (m_dwDockStyle & CBRS_ORIENT_VERT))) m_bFlip = FALSE;
    m_dwOverDockStyle = m_bForceFrame ? 0 : CanDock();
    DrawFocusRect();
}

void CDockContext::EndDrag() {
    if (m_dwOverDockStyle & CBRS_ALIGN_ANY) {
        CDockBar* dock = nullptr;
        const CRect& at = (m_dwOverDockStyle & CBRS_ORIENT_VERT) ? m_rectDragVert : m_rectDragHorz;
        // Asked again to learn which dock bar it is; the drag itself kept just the side.
        m_pDockSite->CanDock(at, m_dwOverDockStyle, &dock);
        if (dock) {
            CRect rect = at;
            m_pDockSite->DockControlBar(m_pBar, dock, &rect);
            return;
        }
    }
    // Reached with no side under the bar, or when the dock bar is no longer found there.
    m_pDockSite->FloatControlBar(m_pBar, m_rectFrameDragHorz.TopLeft(),
                                 CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI));
}

void CDockContext::TrackDrag() {
    if (::GetCapture()) return; // another window's: no drag
    const HWND bar = m_pBar->m_hWnd;
    ScreenHold hold;
    const HWND desktop = ::GetDesktopWindow();
    // Keeps other windows from painting over the inverted frame. If the lock is refused the drag
    // goes on, with a DC taken without the lock flag.
    hold.locked = ::LockWindowUpdate(desktop) != FALSE;
    hold.dc = ::GetDCEx(desktop, nullptr, DCX_WINDOW | DCX_CACHE | (hold.locked ? DCX_LOCKWINDOWUPDATE : 0));
    if (!hold.dc) {
        hold.release();
        return;
    }
    CDC dc;
    // Every way out from here has to detach, or ~CDC would delete the borrowed DC.
    dc.Attach(hold.dc);
    m_pDC = &dc;
    // Copies the last frame into hold, which lives on the stack and can still erase it when the
    // bar and this context are gone.
    const auto mirror = [&] {
        hold.drawn = m_sizeLast.cx > 0 && m_sizeLast.cy > 0;
        hold.last = m_rectLast;
        hold.size = m_sizeLast;
        hold.dither = m_bDitherLast != FALSE;
    };
    m_dwOverDockStyle = CanDock();
    // A move by nothing, which draws the first frame.
    Move(m_ptLast);
    mirror();
    ::SetCapture(bar);
    bool dropped = false;
    // Losing the capture ends the loop and counts as a cancel.
    while (::GetCapture() == bar) {
        MSG msg;
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (::GetCapture() != bar) {
            // Lost while the message came (the bar cancelled, another window
            // took the capture): a cancel; the message goes where it was sent.
            ::DispatchMessageA(&msg);
            if (!::IsWindow(bar)) {
                dc.Detach();
                hold.release();
                return;
            }
            break;
        }
        bool done = false;
        switch (msg.message) {
        case WM_LBUTTONUP:
            dropped = done = true;
            break;
        case WM_RBUTTONDOWN:
            done = true;
            break;
        case WM_MOUSEMOVE:
            // The message's point is in screen coordinates, like the rectangles.
            Move(msg.pt);
            break;
        case WM_KEYDOWN:
            if (msg.wParam == VK_ESCAPE) {
                done = true;
            } else if (msg.wParam == VK_CONTROL && !m_bForceFrame) {
                // Control forces floating until it is released; for a bar from the left or right
                // side it also turns the shape.
                m_bForceFrame = TRUE;
                if (m_dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) m_bFlip = TRUE;
                m_dwOverDockStyle = 0;
                DrawFocusRect();
            }
            break;
        case WM_KEYUP:
            if (msg.wParam == VK_CONTROL) UpdateState(&m_bForceFrame, FALSE);
            if (msg.wParam == VK_SHIFT) UpdateState(&m_bFlip, FALSE);
            break;
        default:
            ::DispatchMessageA(&msg);
            // A bar gone took this context with it.
            if (!::IsWindow(bar)) {
                // Uses locals alone, as the members went with the context.
                dc.Detach();
                hold.release();
                return;
            }
            break;
        }
        mirror();
        if (done) break;
    }
    // Leaves m_sizeLast at zero, so mirror clears drawn and release does not invert the frame a
    // second time.
    DrawFocusRect(TRUE);
    mirror();
    m_pDC = nullptr;
    dc.Detach();
    if (::GetCapture() == bar) ::ReleaseCapture();
    // The screen is unlocked before EndDrag, so that the windows moved there can paint.
    hold.release();
    if (dropped && ::IsWindow(bar)) EndDrag();
}

void CDockContext::ToggleDocking() {
    if (!m_pBar || !m_pBar->m_hWnd) return;
    if (!m_pDockSite) m_pDockSite = m_pBar->m_pDockSite;
    if (!m_pDockSite) return;
    if (m_pBar->IsFloating()) {
        // Id 0 lets the frame choose the first side the bar allows.
        m_pDockSite->DockControlBar(m_pBar, static_cast<UINT>(0));
        return;
    }
    CRect r;
    m_pBar->GetWindowRect(&r);
    // Floats at the place the bar has now on the screen.
    m_pDockSite->FloatControlBar(m_pBar, r.TopLeft(), CBRS_ALIGN_TOP | (m_dwDockStyle & CBRS_FLOAT_MULTI));
}
