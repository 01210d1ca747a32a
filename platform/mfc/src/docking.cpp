// Dock bars and the docking operations of frames: rows of bars along the
// frame's sides, floating frames made and dropped as bars come and go.
#include "handle_map.h"
#include "sorrelin/mfc/docking.h"

#include <algorithm>
#include <new>

// Arranges control bars along a frame's sides and in floating frames. A CDockBar keeps its bars in
// one array in which a null entry ends a row; DockControlBar and RemoveControlBar edit that array,
// and LayoutBars turns it into window positions when the frame lays itself out. CFrameWnd makes a
// dock bar for each enabled side and moves bars between them and mini frames, each with a dock bar
// of its own. A bar's m_pDockBar names its present holder and m_pDockSite the frame it belongs to.
// Moving a bar can destroy windows, so several steps keep a handle and test it afterwards.
IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, OnDockSizeParent)
END_MESSAGE_MAP()

namespace {

// The order counts: where several sides would do, the first in this table wins.
const struct {
    UINT id;
    DWORD side;
} kDockBars[] = {{AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
                 {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
                 {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
                 {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT}};

// Null when the frame has no such child or the child is not a dock bar.
CDockBar* dock_bar_of(CFrameWnd* frame, UINT id) {
    CWnd* w = CWnd::FromHandlePermanent(::GetDlgItem(frame->m_hWnd, static_cast<int>(id)));
    return w && w->IsKindOf(RUNTIME_CLASS(CDockBar)) ? static_cast<CDockBar*>(w) : nullptr;
}

bool shown(const CControlBar* bar) {
    // Reads the bar's own style bit, so a bar inside a hidden frame still counts as shown.
    return bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE);
}

} // namespace

CDockBar::CDockBar(BOOL floating) : m_bFloating(floating) {
    m_cxLeftBorder = m_cxRightBorder = m_cyTopBorder = m_cyBottomBorder = 0;
}

BOOL CDockBar::Create(CWnd* parent, DWORD style, UINT id) {
    // The CBRS bits are kept here and taken out of the window style below.
    m_dwStyle = style & CBRS_ALL;
    CRect none(0, 0, 0, 0);
    return CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD | WS_CLIPSIBLINGS, none, parent, id);
}

void CDockBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// Counts hidden bars too, but not the nulls between rows.
int CDockBar::GetDockedCount() const {
    int n = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (m_arrBars[i]) ++n;
    return n;
}

int CDockBar::GetDockedVisibleCount() const {
    int n = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (auto* bar = static_cast<CControlBar*>(m_arrBars[i]); bar && shown(bar)) ++n;
    return n;
}

CControlBar* CDockBar::GetFirstBar() const {
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (m_arrBars[i]) return static_cast<CControlBar*>(m_arrBars[i]);
    return nullptr;
}

// Walks the rows, adding their thicknesses into across and keeping the longest in widest; windows
// are moved if move is set. Bars of 100x26 and 80x30 standing side by side from 0, a null, then
// one of 50x20 give rows 30 and 20 thick, so a horizontal dock bar needs 180x50.
CSize CDockBar::LayoutBars(int extent, BOOL move) {
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    int across = 0, widest = 0, row = 0, along = 0;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i) {
        auto* bar = static_cast<CControlBar*>(m_arrBars[i]);
        if (!bar) {
            across += row;
            widest = std::max(widest, along);
            row = along = 0;
            continue;
        }
        // A hidden bar keeps its place in the array but takes no room.
        if (!shown(bar)) continue;
        const CSize size = bar->CalcFixedLayout(FALSE, horz);
        const int length = horz ? size.cx : size.cy, thick = horz ? size.cy : size.cx;
        // Where the bar stands now (a new bar: where it was dropped), but
        // after the bar before it and inside the row where it fits.
        CRect now;
        bar->GetWindowRect(&now);
        ScreenToClient(&now);
        int at = horz ? now.left : now.top;
        if (m_bFloating) at = 0;
        // In a row of 400, a bar of length 100 dropped at 350 goes back to 300; if the bar before
        // it ends at 320, it stands at 320, as bars may not overlap.
        at = std::max(along, std::min(at, extent - length));
        if (move) {
            const int x = horz ? at : across, y = horz ? across : at;
            CRect want(x, y, x + size.cx, y + size.cy);
            // A floating bar is placed again each time, so that it notes
            // where its frame went.
            if (m_bFloating || !::EqualRect(&now, &want))
                bar->SetWindowPos(nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        }
        along = at + length;
        row = std::max(row, thick);
    }
    // The last row may have no null after it, so it is added here.
    across += row;
    widest = std::max(widest, along);
    return horz ? CSize(widest, across) : CSize(across, widest);
}

CSize CDockBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    // Measures without moving, with room so large that bars are not pushed back for lack of it.
    const CSize size = LayoutBars(32767, FALSE);
    if (!stretch) return size;
    return horz ? CSize(32767, size.cy) : CSize(size.cx, 32767);
}

// Cuts this dock bar's strip from the rectangle the frame has left, so the next bar to answer
// finds less room.
LRESULT CDockBar::OnDockSizeParent(WPARAM, LPARAM lParam) {
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    // A floating dock bar is laid out by its own frame.
    if (!layout || m_bFloating) return 0;
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CRect r = layout->rect;
    const int extent = horz ? r.Width() : r.Height();
    const CSize size = LayoutBars(extent, FALSE);
    // Takes no more than what is left of the parent.
    const int thick = std::min<int>(horz ? size.cy : size.cx, horz ? r.Height() : r.Width());
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        // With top 0 and thickness 28, the strip is 0 to 28 and the remaining rectangle starts at
        // 28.
        r.bottom = r.top + thick;
        layout->rect.top += thick;
    } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        r.top = r.bottom - thick;
        layout->rect.bottom -= thick;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        r.right = r.left + thick;
        layout->rect.left += thick;
    } else {
        r.left = r.right - thick;
        layout->rect.right -= thick;
    }
    // A query wants the remaining rectangle alone, so no window moves.
    if (layout->bQuery) return 0;
    // Kept aside, since this object may be gone once SetWindowPos returns.
    const HWND self = m_hWnd;
    SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (::IsWindow(self)) LayoutBars(extent, TRUE);
    return 0;
}

BOOL CDockBar::RemoveControlBar(CControlBar* bar) {
    INT_PTR at = -1;
    for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
        if (m_arrBars[i] == bar) at = i;
    if (at < 0) return FALSE;
    m_arrBars.RemoveAt(at);
    // A row left empty goes with its end.
    const bool row_start = at == 0 || !m_arrBars[at - 1];
    // From A, null, B, null the removal of A leaves a null in front; dropping it too keeps an
    // empty row from staying behind.
    if (row_start && at < m_arrBars.GetSize() && !m_arrBars[at]) m_arrBars.RemoveAt(at);
    // DockControlBar points the bar at its new holder before calling this, and that must not be
    // undone.
    if (bar->m_pDockBar == this) bar->m_pDockBar = nullptr;
    if (m_bFloating) {
        // A floating frame lives as long as it holds a bar, and hides while its bars are all
        // hidden.
        CWnd* frame = GetParent();
        if (frame && GetDockedCount() == 0)
            frame->DestroyWindow(); // deletes the frame and this dock bar
        else if (frame && GetDockedVisibleCount() == 0)
            frame->ShowWindow(SW_HIDE);
    }
    // No member may be used by now: destroying the frame can have deleted this dock bar.
    return TRUE;
}

BOOL CDockBar::DockControlBar(CControlBar* bar, LPCRECT rect) {
    if (!bar || !bar->m_hWnd) return FALSE;
    CDockBar* old = bar->m_pDockBar;
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    // Which row and where in it.
    INT_PTR insert = m_arrBars.GetSize();
    // Stays so without a rectangle or with a drop past all rows: the bar gets a row of its own at
    // the end.
    bool new_row = true;
    CRect drop;
    if (rect) {
        drop = *rect;
        ScreenToClient(&drop);
        // lead picks the row and pos the place in it; for an upright dock bar x and y change
        // roles.
        const int lead = horz ? drop.top : drop.left, pos = horz ? drop.left : drop.top;
        int across = 0;
        INT_PTR start = 0;
        // Runs one step past the end, for a last row without its null, and stops once insert has
        // been set.
        for (INT_PTR i = 0; i <= m_arrBars.GetSize() && insert == m_arrBars.GetSize(); ++i) {
            if (i < m_arrBars.GetSize() && m_arrBars[i]) continue;
            // Row from start to i (its end).
            int thick = 0;
            INT_PTR before = i;
            for (INT_PTR j = start; j < i; ++j) {
                auto* b = static_cast<CControlBar*>(m_arrBars[j]);
                // The dragged bar is left out, so its row is measured as if it had gone already.
                if (b == bar) continue;
                const CSize s = b->CalcFixedLayout(FALSE, horz);
                thick = std::max<int>(thick, horz ? s.cy : s.cx);
                CRect at;
                b->GetWindowRect(&at);
                ScreenToClient(&at);
                // The first bar that starts at or after the drop point is the one to stand behind
                // the new bar.
                if (before == i && (horz ? at.left : at.top) >= pos) before = j;
            }
            if (i == m_arrBars.GetSize() && start == i) break;
            // With rows 30 and 20 thick, a lead of -5 makes a new row in front, 10 falls in the
            // first row, 35 in the second, and 60 gets a new row at the end.
            if (lead < across) {
                insert = start; // a new row before this one
                break;
            }
            if (lead < across + thick) {
                insert = before;
                new_row = false;
                break;
            }
            across += thick;
            start = i + 1;
        }
    }
    bool inserted = false, taken_out = false;
    try {
        if (old == this) {
            // Taken out first: the indices after it move down.
            for (INT_PTR i = 0; i < m_arrBars.GetSize(); ++i)
                if (m_arrBars[i] == bar) {
                    // Removing entry 1 turns an insert position of 3 into 2.
                    if (i < insert) --insert;
                    m_arrBars.RemoveAt(i);
                    const bool row_start = i == 0 || !m_arrBars[i - 1];
                    if (row_start && i < m_arrBars.GetSize() && !m_arrBars[i]) {
                        m_arrBars.RemoveAt(i);
                        if (i < insert) --insert;
                    }
                    break;
                }
            // Already out of the array, so RemoveControlBar is not called below; in a floating
            // frame it might destroy the frame.
            old = nullptr;
            taken_out = true;
        }
        m_arrBars.InsertAt(insert, bar);
        inserted = true;
        // The null that closes the new row.
        if (new_row) m_arrBars.InsertAt(insert + 1, nullptr);
    } catch (CMemoryException* e) {
        e->Delete();
        // No row may keep a bar that is not docked here.
        if (inserted) m_arrBars.RemoveAt(insert);
        if (taken_out) bar->m_pDockBar = nullptr;
        return FALSE;
    }
    // The bar takes over this dock bar's side, from which its orientation follows.
    bar->m_dwStyle = (bar->m_dwStyle & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | (m_dwStyle & CBRS_ALIGN_ANY) |
                     (m_bFloating ? CBRS_FLOATING : 0);
    // A child of this dock bar before it leaves the old one, which may
    // destroy its floating frame.
    if (::GetParent(bar->m_hWnd) != m_hWnd) ::SetParent(bar->m_hWnd, m_hWnd);
    const CPoint at = rect ? drop.TopLeft() : CPoint(0, 0);
    // The drop point is given as a window position, because LayoutBars reads the place in the row
    // from there.
    bar->SetWindowPos(nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Set before the old holder lets go, so that RemoveControlBar leaves the pointer alone.
    bar->m_pDockBar = this;
    if (old) old->RemoveControlBar(bar);
    bar->m_pDockBar = this;
    bar->Invalidate();
    return TRUE;
}

// CControlBar's docking

void CControlBar::EnableDocking(DWORD dockStyle) {
    m_dwDockStyle = dockStyle;
    // A second call changes the allowed sides and keeps the context.
    if (!m_pDockContext) m_pDockContext = new CDockContext(this);
    // Noted now, because docking will make a dock bar the parent.
    if (!m_hWndOwner && m_hWnd) m_hWndOwner = ::GetParent(m_hWnd);
}

CFrameWnd* CControlBar::GetDockingFrame() const {
    // A floating bar answers with its mini frame, a docked one with its dock site.
    if (m_pDockBar && m_pDockBar->m_bFloating) {
        CWnd* frame = m_pDockBar->GetParent();
        if (frame && frame->IsFrameWnd()) return static_cast<CFrameWnd*>(frame);
    }
    return m_pDockSite ? m_pDockSite : GetParentFrame();
}

void CControlBar::OnLButtonDown(UINT flags, CPoint point) {
    if (m_pDockContext && (m_dwDockStyle & CBRS_ALIGN_ANY)) {
        // The drag works in screen coordinates.
        ClientToScreen(&point);
        m_pDockContext->StartDrag(point);
        // The bar may have died during the drag, so nothing follows.
        return;
    }
    CWnd::OnLButtonDown(flags, point);
}

// CFrameWnd's docking

void CFrameWnd::EnableDocking(DWORD dockStyle) {
    // A frame may have named its own class of floating frames.
    if (!m_pFloatingFrameClass) m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
    for (const auto& d : kDockBars) {
        // Sides that have a dock bar are skipped, so a later call can add others.
        if (!(dockStyle & d.side) || dock_bar_of(this, d.id)) continue;
        auto* bar = new CDockBar;
        if (!bar->Create(this, WS_CHILD | WS_VISIBLE | d.side, d.id)) {
            delete bar;
            AfxThrowResourceException();
        }
        // From here the window deletes the object; before that, a failed Create has to delete it
        // by hand.
        bar->m_bAutoDelete = TRUE;
    }
}

void CFrameWnd::DockControlBar(CControlBar* bar, UINT dockBarId, LPCRECT rect) {
    CDockBar* dock = nullptr;
    // Id 0 means the first side in kDockBars that the bar allows and this frame has. If none is
    // found, nothing happens.
    if (dockBarId) {
        dock = dock_bar_of(this, dockBarId);
    } else if (bar) {
        for (const auto& d : kDockBars)
            if ((bar->m_dwDockStyle & d.side) && (dock = dock_bar_of(this, d.id))) break;
    }
    if (dock) DockControlBar(bar, dock, rect);
}

void CFrameWnd::DockControlBar(CControlBar* bar, CDockBar* dockBar, LPCRECT rect) {
    if (!bar || !dockBar) return;
    const HWND self = m_hWnd;
    // The first frame that docks the bar becomes its site and stays so.
    if (!bar->m_pDockSite) bar->m_pDockSite = this;
    dockBar->DockControlBar(bar, rect);
    if (::IsWindow(self)) RecalcLayout();
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD style) {
    CRuntimeClass* kind = m_pFloatingFrameClass ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
    CObject* made = nullptr;
    try {
        made = kind->CreateObject();
    } catch (CMemoryException* e) {
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    // A named class that is not a mini dock frame gives null here; the object is deleted and the
    // call throws.
    auto* frame = dynamic_cast<CMiniDockFrameWnd*>(made);
    if (!frame) {
        delete made;
        AfxThrowResourceException();
    }
    if (!frame->Create(this, style)) {
        // Not yet deleting itself: a window it made goes first.
        if (frame->m_hWnd) frame->DestroyWindow();
        delete frame;
        AfxThrowResourceException();
    }
    return frame;
}

void CFrameWnd::FloatControlBar(CControlBar* bar, CPoint point, DWORD style) {
    if (!bar || !bar->m_hWnd) return;
    CDockBar* old = bar->m_pDockBar;
    // Compares the top and bottom bits of the two styles: top with top moves the present frame,
    // top with left makes a new one.
    if (old && old->m_bFloating && old->GetDockedCount() == 1 &&
        ((old->m_dwStyle ^ style) & CBRS_ORIENT_HORZ) == 0) {
        // Alone in its floating frame: the frame moves.
        CWnd* frame = old->GetParent();
        frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        static_cast<CFrameWnd*>(frame)->RecalcLayout();
        frame->UpdateWindow();
        return;
    }
    const HWND self = m_hWnd;
    // Throws before the bar is touched, so a failure leaves it docked where it was.
    CMiniDockFrameWnd* frame = CreateFloatingFrame(style);
    frame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!bar->m_pDockSite) bar->m_pDockSite = this;
    if (!frame->m_wndDockBar.DockControlBar(bar)) {
        // An empty frame has no bar whose leaving would close it, so it is destroyed here.
        frame->DestroyWindow();
        AfxThrowMemoryException();
    }
    frame->RecalcLayout();
    // A hidden bar leaves its new frame hidden.
    if (shown(bar)) {
        frame->ShowWindow(SW_SHOWNA);
        // The new caption is drawn active or not to match the main frame, since SW_SHOWNA does not
        // activate.
        const BOOL active = ::IsWindow(self) && ::GetActiveWindow() == self;
        frame->SendMessage(WM_FLOATSTATUS, FS_SYNCACTIVE | (active ? FS_ACTIVATE : FS_DEACTIVATE));
    }
    frame->UpdateWindow();
    // Closes the gap the bar may have left in its old row.
    if (::IsWindow(self)) RecalcLayout();
}

DWORD CFrameWnd::CanDock(CRect rect, DWORD dockStyle, CDockBar** dockBar) {
    for (const auto& d : kDockBars) {
        if (!(dockStyle & d.side)) continue;
        CDockBar* bar = dock_bar_of(this, d.id);
        if (!bar || !shown(bar)) continue;
        CRect at;
        bar->GetWindowRect(&at);
        // An empty dock bar has no thickness and could not be hit, as an empty rectangle meets
        // nothing; one added pixel lets a bar be dropped there.
        if (at.Width() == 0) ++at.right;
        if (at.Height() == 0) ++at.bottom;
        if (::IntersectRect(&at, &at, &rect)) {
            // Filled in on a hit alone, so the caller sets its pointer to null first.
            if (dockBar) *dockBar = bar;
            return d.side;
        }
    }
    return 0;
}

BOOL CFrameWnd::OnNcActivate(BOOL active) {
    // Floating frames owned by this one show its state on their captions.
    std::vector<HWND> floating;
    for (HWND h = ::GetWindow(m_hWnd, GW_HWNDFIRST); h; h = ::GetWindow(h, GW_HWNDNEXT))
        if (::GetWindow(h, GW_OWNER) == m_hWnd) {
            // Collected as handles before the base call, since a frame may be destroyed meanwhile;
            // each is tested again before it gets its message.
            CWnd* w = CWnd::FromHandlePermanent(h);
            if (w && w->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) floating.push_back(h);
        }
    const BOOL r = CWnd::OnNcActivate(active);
    for (HWND h : floating)
        if (::IsWindow(h)) ::SendMessageA(h, WM_FLOATSTATUS, active ? FS_ACTIVATE : FS_DEACTIVATE, 0);
    return r;
}
