// Control bars: layout along a side of the frame, borders, idle updates,
// tool tips and fly-by prompts, and the path of commands to the owner.
#include "handle_map.h"
#include "sorrelin/comctl.h"
#include "sorrelin/comctl/tooltips.h"
#include "sorrelin/mfc/docking.h"

#include <algorithm>

// Gives every bar its common behaviour: it enters itself in the frame's list on creation, takes
// its strip when the frame lays out its children, and leaves list and dock bar again on
// destruction. Mouse messages pass through WindowProc to the tip and prompt filter before normal
// handling. Commands and notifications go to the bar's own message map first and then to its
// owner. Derived bars supply the size through CalcFixedLayout and the items through OnCmdHitTest.
IMPLEMENT_DYNAMIC(CControlBar, CWnd)

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEACTIVATE()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_cxLeftBorder(6), m_cxRightBorder(6), m_cyTopBorder(1), m_cyBottomBorder(1), m_cxDefaultGap(2),
      m_bAutoDelete(FALSE), m_dwStyle(0), m_dwDockStyle(0), m_pDockSite(nullptr), m_pDockBar(nullptr),
      m_pDockContext(nullptr) {}

CControlBar::~CControlBar() {
    // The window goes while the bar is still a bar: it leaves its dock bar
    // (and an emptied floating frame) through OnDestroy.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        m_bAutoDelete = FALSE; // being deleted already
        DestroyWindow();
    }
    delete m_pDockContext;
    // Matters for a bar that has no window: where a window was destroyed above, OnDestroy has
    // already cleared the pointer.
    if (m_pDockBar) m_pDockBar->RemoveControlBar(this);
    if (m_hWndToolTip && ::IsWindow(m_hWndToolTip)) ::DestroyWindow(m_hWndToolTip);
    if (m_pDockSite) {
        auto& list = m_pDockSite->m_listControlBars;
        // Runs backwards so that removing an entry does not shift one not yet looked at.
        for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
            if (list[i] == this) list.RemoveAt(i);
    }
}

void CControlBar::SetBarStyle(DWORD style) {
    if (m_dwStyle == style) return;
    m_dwStyle = style;
    if (m_hWnd) Invalidate();
}

DWORD CControlBar::GetBarStyle() const {
    return m_dwStyle;
}

int CControlBar::GetCount() const {
    return 0;
}

BOOL CControlBar::IsFloating() const {
    return (m_dwStyle & CBRS_FLOATING) != 0;
}

BOOL CControlBar::IsVisible() const {
    return m_hWnd && (GetStyle() & WS_VISIBLE);
}

// Shrinks rect to the part left for the items: 2 pixels for each drawn border, then the margins.
// With the default margins and a top border, a horizontal 100 by 30 bar leaves left 6, top 2 + 1 =
// 3, right 94 and bottom 29.
void CControlBar::CalcInsideRect(CRect& rect, BOOL horz) const {
    const DWORD s = m_dwStyle;
    if (s & CBRS_BORDER_LEFT) rect.left += 2;
    if (s & CBRS_BORDER_TOP) rect.top += 2;
    if (s & CBRS_BORDER_RIGHT) rect.right -= 2;
    if (s & CBRS_BORDER_BOTTOM) rect.bottom -= 2;
    if (horz) {
        rect.left += m_cxLeftBorder;
        rect.top += m_cyTopBorder;
        rect.right -= m_cxRightBorder;
        rect.bottom -= m_cyBottomBorder;
    } else {
        // A vertical bar turns the margins with it: the left and right ones apply to its top and
        // bottom ends, the top and bottom ones to its sides.
        rect.left += m_cyTopBorder;
        rect.top += m_cxLeftBorder;
        rect.right -= m_cyBottomBorder;
        rect.bottom -= m_cxRightBorder;
    }
}

// The base bar has no thickness of its own. 32767 stands for as long as possible; OnSizeParent
// cuts it down to the space there is.
CSize CControlBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    return CSize(stretch && horz ? 32767 : 0, stretch && !horz ? 32767 : 0);
}

// Takes the drawn borders off rect, so the caller goes on with the inside. Top and bottom come
// first, and the side borders therefore run only between them.
void CControlBar::DrawBorders(CDC* dc, CRect& rect) {
    const DWORD s = m_dwStyle;
    const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    // Each border a groove: shadow outside, highlight inside.
    if (s & CBRS_BORDER_TOP) {
        dc->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        dc->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
        rect.top += 2;
    }
    if (s & CBRS_BORDER_BOTTOM) {
        dc->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, shadow);
        dc->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, light);
        rect.bottom -= 2;
    }
    if (s & CBRS_BORDER_LEFT) {
        dc->FillSolidRect(rect.left, rect.top, 1, rect.Height(), shadow);
        dc->FillSolidRect(rect.left + 1, rect.top, 1, rect.Height(), light);
        rect.left += 2;
    }
    if (s & CBRS_BORDER_RIGHT) {
        dc->FillSolidRect(rect.right - 2, rect.top, 1, rect.Height(), shadow);
        dc->FillSolidRect(rect.right - 1, rect.top, 1, rect.Height(), light);
        rect.right -= 2;
    }
}

void CControlBar::DoPaint(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    DrawBorders(dc, r);
}

BOOL CControlBar::PreCreateWindow(CREATESTRUCTA& cs) {
    if (!cs.lpszClass) {
        // The class must be registered before the window is created with it; failure stops the
        // creation.
        if (!AfxRegisterControlBarClass()) return FALSE;
        cs.lpszClass = "AfxControlBar";
    }
    return TRUE;
}

int CControlBar::OnCreate(LPCREATESTRUCTA cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // Only a bar whose parent is the frame itself is in its list: bars of
    // floating frames and pop-up holders are not.
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    if (parent && parent->IsFrameWnd()) {
        auto* frame = static_cast<CFrameWnd*>(parent);
        frame->m_listControlBars.Add(this);
        m_pDockSite = frame;
    }
    return 0;
}

void CControlBar::OnDestroy() {
    // The tip window is destroyed with the bar, and the handle is cleared so that the destructor
    // does not try again.
    if (m_hWndToolTip && ::IsWindow(m_hWndToolTip)) ::DestroyWindow(m_hWndToolTip);
    m_hWndToolTip = nullptr;
    if (m_pDockSite) {
        auto& list = m_pDockSite->m_listControlBars;
        for (INT_PTR i = list.GetSize() - 1; i >= 0; --i)
            if (list[i] == this) list.RemoveAt(i);
        m_pDockSite = nullptr;
    }
    // Cleared before the dock bar is told, so that a destructor running inside RemoveControlBar
    // does not call it a second time.
    CDockBar* dock = m_pDockBar;
    m_pDockBar = nullptr;
    CWnd::OnDestroy();
    // Last: a dock bar keeps no dead bar, and a floating frame left empty
    // goes too, which may delete this bar (auto-delete) on the way.
    if (dock) dock->RemoveControlBar(this);
}

void CControlBar::PostNcDestroy() {
    // Nothing may touch the bar after this. The destructor turns the flag off before it destroys
    // the window, which keeps a bar from being deleted twice.
    if (m_bAutoDelete) delete this;
}

void CControlBar::OnPaint() {
    CPaintDC dc(this);
    DoPaint(&dc);
}

BOOL CControlBar::OnEraseBkgnd(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

// lParam points to the space still free in the parent. Each visible, aligned bar that is not
// floating cuts its strip from it and adds to the total. With (0,0)-(400,300) free, a stretched
// top bar 30 high gets (0,0)-(400,30), leaves (0,30)-(400,300) and adds 30 to sizeTotal.cy.
LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
    auto* layout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    if (!layout || !(GetStyle() & WS_VISIBLE) || !(m_dwStyle & CBRS_ALIGN_ANY) || IsFloating()) return 0;
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
    CSize size = CalcFixedLayout(layout->bStretch, horz);
    CRect r = layout->rect;
    // A bar never gets more than what is left, which also turns the 32767 of a stretched bar into
    // the real length.
    size.cx = std::min<LONG>(size.cx, r.Width());
    size.cy = std::min<LONG>(size.cy, r.Height());
    if (m_dwStyle & CBRS_ALIGN_TOP) {
        r.bottom = r.top + size.cy;
        layout->rect.top += size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        r.top = r.bottom - size.cy;
        layout->rect.bottom -= size.cy;
    } else if (m_dwStyle & CBRS_ALIGN_LEFT) {
        r.right = r.left + size.cx;
        layout->rect.left += size.cx;
    } else {
        r.left = r.right - size.cx;
        layout->rect.right -= size.cx;
    }
    // Across the bar the thicknesses add up; along it the longest bar counts.
    if (horz) {
        r.right = r.left + size.cx;
        layout->sizeTotal.cy += size.cy;
        layout->sizeTotal.cx = std::max<LONG>(layout->sizeTotal.cx, size.cx);
    } else {
        r.bottom = r.top + size.cy;
        layout->sizeTotal.cx += size.cx;
        layout->sizeTotal.cy = std::max<LONG>(layout->sizeTotal.cy, size.cy);
    }
    // A query only measures. Otherwise the present place is brought into the parent's coordinates
    // and the window moves only if it differs, which saves needless repainting.
    if (!layout->bQuery) {
        CRect now;
        GetWindowRect(&now);
        ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&now), 2);
        if (!::EqualRect(&now, &r))
            SetWindowPos(nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return 0;
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    if (!(GetStyle() & WS_VISIBLE)) return 0;
    CWnd* owner = GetOwner();
    // Commands are updated against the owner if it is a frame, else against the frame around the
    // bar.
    CFrameWnd* target = owner && owner->IsFrameWnd() ? static_cast<CFrameWnd*>(owner) : GetParentFrame();
    if (target) OnUpdateCmdUI(target, static_cast<BOOL>(wParam));
    return 0;
}

LRESULT CControlBar::OnInitialUpdate(WPARAM, LPARAM) {
    // The first update is the same as an idle one, with the wParam flag set.
    return OnIdleUpdateCmdUI(TRUE, 0);
}

void CControlBar::OnMouseMove(UINT flags, CPoint point) {
    CWnd::OnMouseMove(flags, point);
}

int CControlBar::OnMouseActivate(CWnd* topLevel, UINT hitTest, UINT message) {
    return CWnd::OnMouseActivate(topLevel, hitTest, message);
}

// -1 means no item at the point; bars with items override this.
INT_PTR CControlBar::OnCmdHitTest(CPoint, CPoint*) const {
    return -1;
}

// Acts only when the item under the cursor changes. It replaces the tip's tool and tells the owner
// which prompt to show.
void CControlBar::FilterToolTip(CPoint point) {
    const INT_PTR hit = OnCmdHitTest(point, nullptr);
    if (hit == m_nLastHit) return;
    const INT_PTR last = m_nLastHit;
    m_nLastHit = hit;
    // The tip window is made at the first change of item, so a bar the mouse never visits has
    // none.
    if ((m_dwStyle & CBRS_TOOLTIPS) && (!m_hWndToolTip || !::IsWindow(m_hWndToolTip))) {
        InitCommonControls();
        m_hWndToolTip = ::CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0,
                                          m_hWnd, nullptr, AfxGetInstanceHandle(), nullptr);
    }
    // One tool at a time: the item under the cursor, over the whole bar,
    // so that the tip changes exactly when the item does.
    if (m_hWndToolTip) {
        TOOLINFOA ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hWnd;
        ti.uId = static_cast<UINT_PTR>(last);
        // The old tool goes before the new one is added. Only ids above 0 are ever added, so only
        // those are removed.
        if (last > 0) ::SendMessageA(m_hWndToolTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        if (hit > 0 && (m_dwStyle & CBRS_TOOLTIPS)) {
            ti.uId = static_cast<UINT_PTR>(hit);
            ::GetClientRect(m_hWnd, &ti.rect);
            // The tip asks for its text by notification when it needs it, so none has to be found
            // here.
            ti.lpszText = LPSTR_TEXTCALLBACKA;
            ::SendMessageA(m_hWndToolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    if (m_dwStyle & CBRS_FLYBY) {
        CWnd* owner = GetOwner();
        // Off the items the owner gets the idle message back.
        if (owner)
            owner->SendMessage(WM_SETMESSAGESTRING, hit > 0 ? static_cast<WPARAM>(hit) : AFX_IDS_IDLEMESSAGE);
    }
}

// Takes mouse messages for the bar or its children, updates the item under the cursor and then
// relays the message to the tip.
void CControlBar::FilterToolTipMessage(const MSG* msg) {
    if (!msg || !m_hWnd || !(m_dwStyle & (CBRS_TOOLTIPS | CBRS_FLYBY))) return;
    if (msg->message < WM_MOUSEMOVE || msg->message > WM_MBUTTONDBLCLK) return;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd)) return;
    POINT p{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
    // A child's message carries the child's coordinates, while the hit test and the tool's
    // rectangle use the bar's.
    if (msg->hwnd != m_hWnd) ::MapWindowPoints(msg->hwnd, m_hWnd, &p, 1);
    const HWND self = m_hWnd;
    // While some window of the thread has the mouse captured, as during a drag or a button press,
    // the current item stays.
    if (msg->message == WM_MOUSEMOVE && !::GetCapture()) FilterToolTip(CPoint(p));
    // The prompt sent to the owner may have destroyed the bar, so the window is checked before a
    // member is read.
    if (::IsWindow(self) && m_hWndToolTip && ::IsWindow(m_hWndToolTip)) {
        MSG m{self, msg->message, msg->wParam, MAKELPARAM(p.x, p.y), static_cast<DWORD>(::GetMessageTime()), {0, 0}};
        ::GetCursorPos(&m.pt);
        ::SendMessageA(m_hWndToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
    }
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    const HWND self = m_hWnd;
    const bool mouse = message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK;
    if (mouse && (m_dwStyle & (CBRS_TOOLTIPS | CBRS_FLYBY))) {
        const MSG m{self, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {0, 0}};
        FilterToolTipMessage(&m);
        // The filter calls into the owner, and after the bar's window is gone no more handling may
        // follow.
        if (!::IsWindow(self)) return 0;
    }
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        LRESULT result = 0;
        // The owner sees only what the bar's own map does not handle; its answer becomes the
        // bar's, or 0 without an owner.
        if (OnWndMsg(message, wParam, lParam, &result)) return result;
        CWnd* owner = GetOwner();
        return owner ? owner->SendMessage(message, wParam, lParam) : 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
