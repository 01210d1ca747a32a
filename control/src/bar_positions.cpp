// The last dock and float positions of the library's bars.
#include "bar_positions.h"

#include <algorithm>

namespace control_detail {

void store_last_position(CControlBar* bar, CPoint& float_pos, CPoint& dock_pos, UINT& dock_id) {
    if (!bar || !bar->m_hWnd) return;
    CRect r;
    if (bar->IsFloating()) {
        if (CWnd* frame = bar->GetParentFrame()) {
            frame->GetWindowRect(&r);
            float_pos = r.TopLeft();
        }
        return;
    }
    bar->GetWindowRect(&r);
    dock_pos = r.TopLeft();
    const UINT dock = static_cast<UINT>(::GetDlgCtrlID(::GetParent(bar->m_hWnd)));
    if (dock >= AFX_IDW_DOCKBAR_TOP && dock <= AFX_IDW_DOCKBAR_BOTTOM) dock_id = dock;
}

void change_dock_state(CControlBar* bar, CSize docked, CPoint& float_pos, CPoint dock_pos, UINT& dock_id) {
    CFrameWnd* site = bar ? bar->m_pDockSite : nullptr;
    if (!site) return;
    if (bar->IsFloating()) {
        // A dock id from elsewhere (the registry) may name no dock bar here.
        CWnd* dock = CWnd::FromHandlePermanent(::GetDlgItem(site->m_hWnd, static_cast<int>(dock_id)));
        if (!dock || !dock->IsKindOf(RUNTIME_CLASS(CDockBar))) dock_id = AFX_IDW_DOCKBAR_TOP;
        const CRect rect(dock_pos, docked);
        site->DockControlBar(bar, dock_id, dock_pos.x == -1 && dock_pos.y == -1 ? nullptr : &rect);
        return;
    }
    if (float_pos.x == -1 && float_pos.y == -1) {
        CWnd* owner = bar->GetOwner();
        CPoint origin(0, 0);
        if (owner) owner->ClientToScreen(&origin);
        float_pos = origin;
    }
    const HWND self = bar->m_hWnd;
    site->FloatControlBar(bar, float_pos, CBRS_ALIGN_TOP);
    // A place from elsewhere (the registry) may lie off the screen: the
    // frame is brought onto it whole.
    CWnd* frame = ::IsWindow(self) && bar->IsFloating() ? bar->GetParentFrame() : nullptr;
    if (frame) {
        CRect r;
        frame->GetWindowRect(&r);
        const int sw = ::GetSystemMetrics(SM_CXSCREEN), sh = ::GetSystemMetrics(SM_CYSCREEN);
        const int x = std::max(0, std::min<int>(r.left, sw - r.Width()));
        const int y = std::max(0, std::min<int>(r.top, sh - r.Height()));
        if (x != r.left || y != r.top)
            frame->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace control_detail
