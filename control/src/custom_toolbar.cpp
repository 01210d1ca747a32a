// YCustomToolbar: the palettes of the customise sheet's buttons page.
#include "ycustomizedlg.h"

#include "toolbar_drawing.h"

// Shows a wrapping palette of buttons that can be dragged off as copies, while the palette itself
// stays unchanged. GetItemRect computes the layout afresh on each call, and painting and hit
// testing both rely on it, so what is drawn and what is clicked agree. Hovering and hiding report
// to the window two levels up through WM_SETMESSAGESTRING, and the focused button is tracked in
// the inherited m_pBar and m_nIndex.
IMPLEMENT_DYNAMIC(YCustomToolbar, YToolBar)

BEGIN_MESSAGE_MAP(YCustomToolbar, YToolBar)
ON_MESSAGE(WM_SHOWWINDOW, OnShowWindowMessage)
ON_WM_KEYUP()
ON_WM_LBUTTONDOWN()
ON_WM_WINDOWPOSCHANGING()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEACTIVATE()
END_MESSAGE_MAP()

int YCustomToolbar::m_nFailCreate = 0;

YCustomToolbar::YCustomToolbar() = default;

YCustomToolbar::~YCustomToolbar() = default;

CWnd* YCustomToolbar::Page() const {
    CWnd* holder = GetParent();
    return holder ? holder->GetParent() : nullptr;
}

BOOL YCustomToolbar::PreCreateWindow(CREATESTRUCTA& cs) {
    // While the counter is positive, creation fails and counts it down: set to 2, it makes the
    // next two creations fail.
    if (m_nFailCreate > 0) {
        --m_nFailCreate;
        return FALSE;
    }
    // Not YToolBar's class: a palette has no use for double clicks.
    if (!CToolBar::PreCreateWindow(cs)) return FALSE;
    WNDCLASSA wc{};
    if (!GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &wc)) return FALSE;
    // Without CS_DBLCLKS the second press of a quick pair arrives as another WM_LBUTTONDOWN, so it
    // can start a drag too.
    if (wc.style & CS_DBLCLKS) {
        try {
            cs.lpszClass = AfxRegisterWndClass(wc.style & ~CS_DBLCLKS, wc.hCursor, wc.hbrBackground, wc.hIcon);
        } catch (CResourceException* e) {
            e->Delete();
            return FALSE;
        }
    }
    return TRUE;
}

// For an index out of range the rectangle is left untouched, which is why callers clear theirs
// first.
void YCustomToolbar::GetItemRect(int index, LPRECT rect) const {
    if (!rect || index < 0 || index >= m_nCount) return;
    CRect client(0, 0, 0, 0);
    if (m_hWnd) GetClientRect(&client);
    const int left = m_cxLeftBorder;
    int x = left, y = m_cyTopBorder;
    for (int i = 0; i <= index; ++i) {
        const bool separator = (m_pData[i].nStyle & TBBS_SEPARATOR) != 0;
        const int w = separator ? m_cxDefaultGap : m_sizeButton.cx;
        // With a left border of 6, a top border of 2, no shared border, 24 by 22 buttons and a
        // client width of 60, two buttons end at 54; the third would reach 78, so it starts again
        // at x 6, y 26. The test against left keeps a button wider than the window from wrapping
        // forever onto empty rows.
        if (x + w > client.right && x != left) {
            x = left;
            y += m_sizeButton.cy + m_cyTopBorder;
            if (separator) {
                // A separator at the wrap takes no room.
                if (i == index) *rect = RECT{x, y, x, y};
                continue;
            }
        }
        if (i == index) *rect = RECT{x, y, x + w, y + m_sizeButton.cy};
        x += w - m_cxSharedBorder;
    }
}

int YCustomToolbar::HitTest(CPoint point) {
    for (int i = 0; i < m_nCount; ++i) {
        CRect r(0, 0, 0, 0);
        GetItemRect(i, &r);
        if (r.PtInRect(point)) return (m_pData[i].nStyle & TBBS_SEPARATOR) ? -1 : i;
    }
    return -1;
}

// On a sheet a drop counts only when it misses the sheet's client area entirely. With that area
// ending at x 500, a drop rectangle starting at 499 is refused and one starting at 500 is
// accepted.
BOOL YCustomToolbar::IsValidDrop(CRect buttonRect, CRect dropRect) {
    CWnd* page = Page();
    const HWND sheet = page && page->m_hWnd ? ::GetParent(page->m_hWnd) : nullptr;
    // Not on a sheet: only the toolbar's own rule (not back onto itself).
    if (!sheet) return YToolBar::IsValidDrop(buttonRect, dropRect);
    RECT client{};
    ::GetClientRect(sheet, &client);
    ::MapWindowPoints(sheet, nullptr, reinterpret_cast<LPPOINT>(&client), 2);
    RECT both{};
    return !::IntersectRect(&both, &client, &dropRect);
}

void YCustomToolbar::DoPaint(CDC* dc) {
    if (!m_hbmImages || !PrepareDrawButton()) return;
    int image = 0;
    for (int i = 0; i < m_nCount; ++i) {
        const AFX_TBBUTTON& b = m_pData[i];
        if (b.nStyle & TBBS_SEPARATOR) continue;
        CRect r(0, 0, 0, 0);
        GetItemRect(i, &r);
        // The image number advances for buttons alone: button, separator, button use images 0 and
        // 1.
        DrawButton(dc, r.left, r.top, image++, b.nStyle);
    }
    EndDrawButton();
    if (m_pBar == this && m_nIndex >= 0 && m_nIndex < m_nCount) {
        CRect r(0, 0, 0, 0);
        GetItemRect(m_nIndex, &r);
        InvertFocusFrame(dc->GetSafeHdc(), r);
    }
}

LRESULT YCustomToolbar::OnShowWindowMessage(WPARAM wParam, LPARAM) {
    if (!wParam && m_pBar == this) {
        // The page's handler may destroy this window, so the handle is kept in a local and tested
        // before any member is touched again.
        const HWND self = m_hWnd;
        if (CWnd* page = Page()) page->SendMessage(WM_SETMESSAGESTRING, 0);
        if (!::IsWindow(self)) return 0;
        ClearActiveFocus(this);
    }
    return Default();
}

void YCustomToolbar::OnKeyUp(UINT, UINT, UINT) {
    // Not YToolBar's: releasing Ctrl does not end the copy.
    Default();
}

void YCustomToolbar::OnLButtonDown(UINT, CPoint point) {
    const int hit = HitTest(point);
    if (hit < 0) {
        Default();
        return;
    }
    StartCopy(point, hit);
}

void YCustomToolbar::StartCopy(CPoint point, int index) {
    // Always a copy: the palette is only a source and never changes.
    DoDrag(point, index, TRUE);
}

void YCustomToolbar::OnWindowPosChanging(WINDOWPOS* pos) {
    // The palette window's layout: the palette fills its height.
    if (pos && pos->flags == (SWP_NOZORDER | SWP_NOACTIVATE))
        if (CWnd* holder = GetParent()) {
            CRect r;
            holder->GetClientRect(&r);
            pos->cy = r.Height();
        }
    YToolBar::OnWindowPosChanging(pos);
}

void YCustomToolbar::OnMouseMove(UINT flags, CPoint point) {
    const int hit = HitTest(point);
    // Over a gap or separator nothing is sent, so the last button's ID remains the latest one
    // reported.
    if (hit >= 0) {
        const HWND self = m_hWnd;
        if (CWnd* page = Page()) page->SendMessage(WM_SETMESSAGESTRING, m_pData[hit].nID);
        if (!::IsWindow(self)) return;
    }
    YToolBar::OnMouseMove(flags, point);
}

int YCustomToolbar::OnMouseActivate(CWnd*, UINT, UINT) {
    return static_cast<int>(Default());
}
