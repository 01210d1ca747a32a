// YToolBar's layout: items in rows (floating) or a column, the fixed
// sizes, the rows chosen while a floating frame's border is dragged, and
// the positions remembered for docking again.
#include "ytoolbar.h"

#include "bar_positions.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Measures and places a toolbar's items; a separator's iImage serves as its width, or as its
// height in a column. CalcFixedSize works out the size for a row count, while GetItemRect knows no
// count and wraps by the client width it finds, so the rows on screen follow from the size the
// window was given. During a border drag OnDockWndTrackSize puts a row count in the track record,
// and only OnDockWndResize copies it to m_nRows, which the floating layout then reads.
bool is_separator(const AFX_TBBUTTON& b) {
    return b.nStyle & TBBS_SEPARATOR;
}

} // namespace

// Walks from the first item, since each place depends on those before it. A bad index leaves rect
// untouched, so callers set it beforehand. Neighbours overlap by the shared border: with a border
// of 1, buttons 24 wide start at 0, 23 and 46.
void YToolBar::GetItemRect(int index, LPRECT rect) const {
    if (!rect || index < 0 || index >= m_nCount) return;
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CRect inside(0, 0, 0, 0);
    if (m_hWnd) GetClientRect(&inside);
    CalcInsideRect(inside, horz);
    int x = inside.left, y = inside.top;
    for (int i = 0; i <= index; ++i) {
        const AFX_TBBUTTON& b = m_pData[i];
        if (!horz) {
            const int h = is_separator(b) ? b.iImage : m_sizeButton.cy;
            if (i == index) *rect = RECT{inside.left, y, inside.left + m_sizeButton.cx, y + h};
            y += h - m_cySharedBorder;
            continue;
        }
        const int w = is_separator(b) ? b.iImage : m_sizeButton.cx;
        // The first item of a row never wraps, even when it is wider than the bar; otherwise it
        // would leave an empty row behind.
        if (x + w > inside.right && x != inside.left) {
            x = inside.left;
            y += m_sizeButton.cy + m_cyTopBorder;
            if (is_separator(b)) {
                // A separator on the wrap is skipped: it takes no room.
                if (i == index) *rect = RECT{x, y, x, y};
                continue;
            }
        }
        if (i == index) *rect = RECT{x, y, x + w, y + m_sizeButton.cy};
        x += w - m_cxSharedBorder;
    }
}

// Counts runs of buttons, so leading, trailing and doubled separators add nothing: button,
// separator, separator, button makes 2.
int YToolBar::GetNumberSections() const {
    int sections = 0;
    bool in_section = false;
    for (int i = 0; i < m_nCount; ++i) {
        if (is_separator(m_pData[i])) {
            in_section = false;
        } else if (!in_section) {
            in_section = true;
            ++sections;
        }
    }
    return sections;
}

// The inner max keeps the upper bound at 1 for a toolbar without buttons; std::clamp needs bounds
// in order.
int YToolBar::GetRow(int rows) const {
    return std::clamp(rows, 1, std::max(1, GetNumberSections()));
}

CSize YToolBar::CalcFixedSize(int rows, BOOL horz, BOOL stretch) {
    if (!horz) return CToolBar::CalcFixedLayout(stretch, FALSE);
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, TRUE);
    // Insetting an empty rectangle leaves a negative size, whose negation is the room the borders
    // take.
    const int borders_x = -inside.Width(), borders_y = -inside.Height();
    // The separator count from which separators end a row. For one row and 3 sections joined by 2
    // separators t is 4, so none does.
    const int t = (GetNumberSections() + 1) / std::max(1, rows);
    int widest = 0, row = 0, height = m_sizeButton.cy, separators = 0;
    for (int i = 0; i < m_nCount; ++i) {
        const AFX_TBBUTTON& b = m_pData[i];
        if (is_separator(b) && ++separators >= t) {
            // Ends the row: no width, the top border between the rows.
            widest = std::max(widest, row);
            row = 0;
            height += m_cyTopBorder + m_sizeButton.cy;
            continue;
        }
        row += (is_separator(b) ? b.iImage : m_sizeButton.cx) - m_cxSharedBorder;
    }
    widest = std::max(widest, row);
    // Each item was counted less one shared border, but the last in a row overlaps nothing, so one
    // is given back: three buttons of 24 with a border of 1 make 3 * 23 + 1 = 70.
    return CSize(widest + m_cxSharedBorder + borders_x, height + borders_y);
}

// The base class contributes only the stretch along the bar and 0 otherwise, so the sum is the
// plain size when stretch is off. A docked toolbar ignores m_nRows and has one row.
CSize YToolBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    const CSize base = CControlBar::CalcFixedLayout(stretch, horz);
    const CSize own = CalcFixedSize(IsFloating() ? m_nRows : 1, horz, stretch);
    return CSize(base.cx + own.cx, base.cy + own.cy);
}

LRESULT YToolBar::OnDockContextGetSize(WPARAM wParam, LPARAM lParam) {
    auto* size = reinterpret_cast<SIZE*>(lParam);
    if (size) *size = CalcFixedSize(wParam ? 1 : m_nRows, TRUE, FALSE);
    return 1;
}

// Returns 1 with a new rect and row count in the record, or 0 when the rectangle is to stay as it
// is.
LRESULT YToolBar::OnDockWndTrackSize(WPARAM, LPARAM lParam) {
    auto* track = reinterpret_cast<YDockTrackRecord*>(lParam);
    if (!track) return 0;
    if (track->rows == -1) track->rows = m_nRows;
    // The toolbar's window rectangle on the screen for a count of rows.
    const auto window_for = [this](int rows) {
        const CSize size = CalcFixedSize(rows, TRUE, FALSE);
        CRect r(0, 0, size.cx, size.cy);
        ::AdjustWindowRectEx(&r, GetStyle(), FALSE, GetExStyle());
        // The adjusted rectangle has its client corner at 0, 0. Moving it by the client origin on
        // the screen keeps the toolbar's top left corner in place while the size changes.
        CPoint origin(0, 0);
        ClientToScreen(&origin);
        r.OffsetRect(origin.x, origin.y);
        return r;
    };
    // The distance from anchor to pointer acts as the wanted width: below the present width a row
    // is added, otherwise one is taken away.
    const int distance = std::abs(track->point.x - track->anchor.x);
    const int width = track->rect.right - track->rect.left;
    int rows;
    if (distance < width) {
        rows = GetRow(track->rows + 1);
        if (rows == m_nRows) return 0;
    } else {
        rows = GetRow(track->rows - 1);
        if (rows == track->rows) return 0;
        // The floating frame around the toolbar adds what it adds now.
        CRect bar, frame;
        GetWindowRect(&bar);
        frame = bar;
        if (CWnd* top = GetParentFrame()) top->GetWindowRect(&frame);
        // The wider shape must fit whole, frame included. If it needs 240 and the frame adds 10, a
        // distance of 245 changes nothing and 250 does.
        if (distance < window_for(rows).Width() + (frame.Width() - bar.Width())) return 0;
    }
    track->rect = window_for(rows);
    track->rows = rows;
    return 1;
}

LRESULT YToolBar::OnDockWndResize(WPARAM, LPARAM lParam) {
    auto* track = reinterpret_cast<YDockTrackRecord*>(lParam);
    // A count of -1 means that tracking never set one, so the present rows stay.
    if (track && track->rows != -1) m_nRows = track->rows;
    return 1;
}

// A change with any further flag, such as SWP_SHOWWINDOW, fails the comparison and stores no
// position.
void YToolBar::OnWindowPosChanged(WINDOWPOS* pos) {
    // The bar layout's moves (SWP_NOZORDER | SWP_NOACTIVATE); the window
    // system adds SWP_NOMOVE or SWP_NOSIZE for what did not change.
    if (pos && (pos->flags & ~(SWP_NOMOVE | SWP_NOSIZE)) == (SWP_NOZORDER | SWP_NOACTIVATE))
        StoreLastPosition();
    CToolBar::OnWindowPosChanged(pos);
}

void YToolBar::StoreLastPosition() {
    control_detail::store_last_position(this, m_ptFloatPos, m_ptDockPos, m_nDockID);
}

LRESULT YToolBar::OnChangeDockState(WPARAM, LPARAM) {
    control_detail::change_dock_state(this, IsFloating() ? CalcFixedLayout(FALSE, TRUE) : CSize(0, 0), m_ptFloatPos,
                                      m_ptDockPos, m_nDockID);
    return 1;
}
