// The framework's toolbar: button records, the press of a button and its
// command, the item state from the update handlers, a single row (or
// column) of items.
#include "handle_map.h"

#include <new>

// Keeps a bar's buttons as an array of records and derives their rectangles, hit tests and layout
// size from it. A press runs from button down through mouse moves to button up, with
// m_iButtonCapture holding the pressed index and -1 meaning no press. Frame handlers set the
// button states through CToolCmdUI, both in OnUpdateCmdUI and just before a press is accepted or
// its command sent. Because those handlers can destroy the bar, the window handle is checked again
// after they run. The status bar that follows is simpler: its single pane shows the window's own
// text.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

CToolBar::CToolBar()
    : m_pData(nullptr), m_nCount(0), m_sizeButton(24, 22), m_sizeImage(16, 15), m_cxSharedBorder(1),
      m_cySharedBorder(1), m_iButtonCapture(-1), m_hbmImageWell(nullptr) {
    // These members come from the base class, so the initializer list above cannot set them.
    m_cyTopBorder = m_cyBottomBorder = 3;
    m_cxDefaultGap = 6;
}

CToolBar::~CToolBar() {
    delete[] m_pData;
    if (m_hbmImageWell) ::DeleteObject(m_hbmImageWell);
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    // The CBRS bits describe the bar and stay in m_dwStyle; only the remaining bits reach the
    // window as its style.
    m_dwStyle = style & CBRS_ALL;
    const RECT none{0, 0, 0, 0};
    return CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, none, parent, id);
}

void CToolBar::SetSizes(SIZE button, SIZE image) {
    m_sizeButton = button;
    m_sizeImage = image;
    if (m_hWnd) Invalidate();
}

// Replaces all the buttons. With ids, images are numbered over real buttons only: button,
// separator, button gives images 0 and 1, and the separator's iImage holds its width instead.
// Without ids the records stay zeroed for SetButtonInfo to fill.
BOOL CToolBar::SetButtons(const UINT* ids, int count) {
    AFX_TBBUTTON* made = count > 0 ? new (std::nothrow) AFX_TBBUTTON[static_cast<size_t>(count)]() : nullptr;
    if (count > 0 && !made) return FALSE; // the old buttons stay
    delete[] m_pData;
    m_pData = made;
    m_nCount = count > 0 ? count : 0;
    if (count <= 0) return TRUE;
    if (ids) {
        int image = 0;
        for (int i = 0; i < count; ++i) {
            AFX_TBBUTTON& b = m_pData[i];
            b.nID = ids[i];
            if (b.nID == ID_SEPARATOR) {
                b.nStyle = TBBS_SEPARATOR;
                b.iImage = m_cxDefaultGap;
            } else {
                b.nStyle = TBBS_BUTTON;
                b.iImage = image++;
            }
        }
    }
    if (m_hWnd) Invalidate();
    return TRUE;
}

int CToolBar::GetCount() const {
    return m_nCount;
}

// The range check that the index-based accessors rely on. The pointer goes stale at the next
// SetButtons, which deletes the array.
AFX_TBBUTTON* CToolBar::_GetButtonPtr(int index) const {
    return index >= 0 && index < m_nCount ? &m_pData[index] : nullptr;
}

UINT CToolBar::GetItemID(int index) const {
    const AFX_TBBUTTON* b = _GetButtonPtr(index);
    return b ? b->nID : 0;
}

UINT CToolBar::GetButtonStyle(int index) const {
    const AFX_TBBUTTON* b = _GetButtonPtr(index);
    return b ? b->nStyle : 0;
}

void CToolBar::SetButtonStyle(int index, UINT style) {
    AFX_TBBUTTON* b = _GetButtonPtr(index);
    // An unchanged style causes no repaint, so repeated updates from the handlers cost no drawing.
    if (!b || b->nStyle == style) return;
    b->nStyle = style;
    InvalidateButton(index);
}

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const {
    const AFX_TBBUTTON* b = _GetButtonPtr(index);
    id = b ? b->nID : 0;
    style = b ? b->nStyle : 0;
    image = b ? b->iImage : 0;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image) {
    AFX_TBBUTTON* b = _GetButtonPtr(index);
    if (!b) return;
    b->nID = id;
    b->nStyle = style;
    b->iImage = image;
    InvalidateButton(index);
}

// Adds up the extents of the items before index, each overlapping the next by the shared border.
// With the default sizes a button, a 6-wide separator and a button start at offsets 0, 23 and 28.
// A bad index leaves rect untouched.
void CToolBar::GetItemRect(int index, LPRECT rect) const {
    if (!rect || index < 0 || index >= m_nCount) return;
    // Horizontal unless only the vertical flag is set.
    const bool horz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || !(m_dwStyle & CBRS_ORIENT_VERT);
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, horz);
    int at = horz ? inside.left : inside.top;
    for (int i = 0; i < index; ++i) {
        const AFX_TBBUTTON& b = m_pData[i];
        const int extent = (b.nStyle & TBBS_SEPARATOR) ? b.iImage : horz ? m_sizeButton.cx : m_sizeButton.cy;
        at += extent - (horz ? m_cxSharedBorder : m_cySharedBorder);
    }
    const AFX_TBBUTTON& b = m_pData[index];
    if (horz) {
        const int w = (b.nStyle & TBBS_SEPARATOR) ? b.iImage : m_sizeButton.cx;
        *rect = RECT{at, inside.top, at + w, inside.top + m_sizeButton.cy};
    } else {
        const int h = (b.nStyle & TBBS_SEPARATOR) ? b.iImage : m_sizeButton.cy;
        *rect = RECT{inside.left, at, inside.left + m_sizeButton.cx, at + h};
    }
}

int CToolBar::HitTest(CPoint point) {
    for (int i = 0; i < m_nCount; ++i) {
        CRect r(0, 0, 0, 0);
        GetItemRect(i, &r);
        // Neighbours overlap by the shared border and the first match wins, so a point on that
        // border belongs to the earlier item. A separator counts as a miss.
        if (r.PtInRect(point)) return (m_pData[i].nStyle & TBBS_SEPARATOR) ? -1 : i;
    }
    return -1;
}

INT_PTR CToolBar::OnCmdHitTest(CPoint point, CPoint*) const {
    const int hit = const_cast<CToolBar*>(this)->HitTest(point);
    return hit < 0 ? -1 : static_cast<INT_PTR>(m_pData[hit].nID);
}

void CToolBar::InvalidateButton(int index) {
    if (!m_hWnd || index < 0 || index >= m_nCount) return;
    CRect r(0, 0, 0, 0);
    GetItemRect(index, &r);
    InvalidateRect(&r, FALSE);
}

CSize CToolBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    CSize size = CControlBar::CalcFixedLayout(stretch, horz);
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, horz);
    // Starting with one shared border makes up for the last item, which has no neighbour to
    // overlap: three 24-wide buttons give 1 + 3 * 23 = 70, which is 72 less two overlaps.
    int along = horz ? m_cxSharedBorder : m_cySharedBorder;
    for (int i = 0; i < m_nCount; ++i) {
        const AFX_TBBUTTON& b = m_pData[i];
        const int extent = (b.nStyle & TBBS_SEPARATOR) ? b.iImage : horz ? m_sizeButton.cx : m_sizeButton.cy;
        along += extent - (horz ? m_cxSharedBorder : m_cySharedBorder);
    }
    if (horz) {
        // The inside rectangle began empty, so whatever CalcInsideRect took off for borders is
        // added back by the subtraction.
        size.cx += along - inside.Width();
        size.cy += m_sizeButton.cy - inside.Height();
    } else {
        size.cx += m_sizeButton.cx - inside.Width();
        size.cy += along - inside.Height();
    }
    return size;
}

// Runs the update handlers for one button, so that a press acts on its present state and not on
// that of the last idle update. The owner is asked if it is a frame window, otherwise the parent
// frame.
void CToolBar::UpdateButton(int index) {
    CWnd* target = GetOwner();
    if (!target || !target->IsFrameWnd()) target = GetParentFrame();
    if (!target || index < 0 || index >= m_nCount) return;
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndex = static_cast<UINT>(index);
    state.m_nIndexMax = static_cast<UINT>(m_nCount);
    state.m_nID = GetItemID(index);
    state.DoUpdate(target, static_cast<CFrameWnd*>(target)->m_bAutoMenuEnable);
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler) {
    CToolCmdUI state;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(m_nCount);
    const HWND self = m_hWnd;
    // A handler may destroy the bar, so the loop ends once its window is gone.
    for (int i = 0; i < m_nCount && ::IsWindow(self); ++i) {
        if (m_pData[i].nStyle & TBBS_SEPARATOR) continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = m_pData[i].nID;
        state.DoUpdate(target, disableIfNoHandler);
    }
}

void CToolBar::DoPaint(CDC* dc) {
    CControlBar::DoPaint(dc);
}

void CToolBar::OnLButtonDown(UINT flags, CPoint point) {
    m_iButtonCapture = HitTest(point);
    if (m_iButtonCapture < 0) {
        CControlBar::OnLButtonDown(flags, point);
        return;
    }
    const HWND self = m_hWnd;
    // The handlers run before the button is judged, since they may disable it.
    UpdateButton(m_iButtonCapture);
    if (!::IsWindow(self)) return;
    // Looked up only now, because a handler may have replaced the button array.
    AFX_TBBUTTON* b = _GetButtonPtr(m_iButtonCapture);
    if (!b || (b->nStyle & TBBS_DISABLED)) {
        m_iButtonCapture = -1;
        return;
    }
    b->nStyle |= TBBS_PRESSED;
    InvalidateButton(m_iButtonCapture);
    UpdateWindow();
    // With the capture held, moves and the release reach the bar even when the pointer has left
    // it.
    SetCapture();
    if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, b->nID);
}

void CToolBar::OnMouseMove(UINT flags, CPoint point) {
    if (m_iButtonCapture < 0) {
        CControlBar::OnMouseMove(flags, point);
        return;
    }
    if (CWnd::GetCapture() != this) {
        m_iButtonCapture = -1;
        if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
        return;
    }
    const UINT style = GetButtonStyle(m_iButtonCapture);
    // The button looks pressed only while the pointer is over it; sliding back on presses it
    // again.
    const UINT now = HitTest(point) == m_iButtonCapture ? style | TBBS_PRESSED : style & ~TBBS_PRESSED;
    if (now != style) {
        SetButtonStyle(m_iButtonCapture, now);
        UpdateWindow();
    }
}

// Ends the press. A command results only if the bar still has the capture, the pointer is over the
// button first pressed, and that button is still enabled after a fresh update.
void CToolBar::OnLButtonUp(UINT flags, CPoint point) {
    if (m_iButtonCapture < 0) {
        CControlBar::OnLButtonUp(flags, point);
        return;
    }
    const HWND self = m_hWnd;
    const int index = m_iButtonCapture;
    UINT command = 0;
    UINT style = GetButtonStyle(index) & ~TBBS_PRESSED;
    if (CWnd::GetCapture() == this) {
        ReleaseCapture();
        if (HitTest(point) == index) {
            UpdateButton(index);
            if (!::IsWindow(self)) return;
            style = GetButtonStyle(index) & ~TBBS_PRESSED;
            if (!(style & TBBS_DISABLED)) {
                command = GetItemID(index);
                // The third state is dropped and the check flipped: checked becomes unchecked,
                // while unchecked or indeterminate becomes checked.
                if (style & TBBS_CHECKBOX) style = (style & ~TBBS_INDETERMINATE) ^ TBBS_CHECKED;
            }
        }
    }
    if (CWnd* owner = GetOwner()) owner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
    if (!::IsWindow(self)) return;
    SetButtonStyle(index, style);
    UpdateWindow();
    // Cleared before the command goes out, so a handler that runs its own message loop finds no
    // press in progress.
    m_iButtonCapture = -1;
    // Sent last, as the handler may destroy the bar. An ID of 0 sends nothing.
    if (command)
        if (CWnd* owner = GetOwner()) owner->SendMessage(WM_COMMAND, command, reinterpret_cast<LPARAM>(self));
}

void CToolBar::OnCancelMode() {
    CControlBar::OnCancelMode();
    if (m_iButtonCapture >= 0) {
        // A cancelled press releases the button without sending its command.
        SetButtonStyle(m_iButtonCapture, GetButtonStyle(m_iButtonCapture) & ~TBBS_PRESSED);
        m_iButtonCapture = -1;
        UpdateWindow();
    }
}

// CToolCmdUI

void CToolCmdUI::Enable(BOOL on) {
    m_bEnableChanged = TRUE;
    auto* bar = static_cast<CToolBar*>(m_pOther);
    const UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~TBBS_DISABLED;
    bar->SetButtonStyle(static_cast<int>(m_nIndex), on ? style : style | TBBS_DISABLED);
}

void CToolCmdUI::SetCheck(int check) {
    auto* bar = static_cast<CToolBar*>(m_pOther);
    UINT style = bar->GetButtonStyle(static_cast<int>(m_nIndex)) & ~(TBBS_CHECKED | TBBS_INDETERMINATE);
    if (check == 1)
        style |= TBBS_CHECKED;
    else if (check == 2)
        style |= TBBS_INDETERMINATE;
    // Any use of SetCheck makes the item a check box, which OnLButtonUp then toggles on each
    // click. Values other than 1 and 2 leave it unchecked.
    bar->SetButtonStyle(static_cast<int>(m_nIndex), style | TBBS_CHECKBOX);
}

void CToolCmdUI::SetText(LPCSTR) {}

// CStatusBar

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    m_dwStyle = style & CBRS_ALL;
    m_cyTopBorder = m_cyBottomBorder = 2;
    m_cxLeftBorder = m_cxRightBorder = 2;
    const RECT none{0, 0, 0, 0};
    return CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, none, parent, id);
}

// Pane 0 is the only pane, and its text is the window text, so SetWindowText from elsewhere
// changes it as well.
BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update) {
    if (index != 0) return FALSE;
    SetWindowText(text);
    if (update) UpdateWindow();
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
    CString text;
    if (index == 0) GetWindowText(text);
    return text;
}

CSize CStatusBar::CalcFixedLayout(BOOL stretch, BOOL horz) {
    CSize size = CControlBar::CalcFixedLayout(stretch, horz);
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, TRUE);
    // The pane: the text's height and a sunken edge above and below it.
    size.cy += 13 + 2 + 2 - inside.Height();
    return size;
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

void CStatusBar::DoPaint(CDC* dc) {
    CRect r;
    GetClientRect(&r);
    // The pane fills what the layout reserved for it inside the borders.
    CRect pane = r;
    CalcInsideRect(pane, TRUE);
    DrawBorders(dc, r);
    // Shadow at the top and left with highlight at the bottom and right makes the pane look
    // sunken.
    dc->Draw3dRect(&pane, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    pane.DeflateRect(2, 1);
    CString text;
    GetWindowText(text);
    HGDIOBJ old = ::SelectObject(dc->GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
    dc->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    dc->SetBkMode(TRANSPARENT);
    // DT_NOPREFIX shows an ampersand as it is instead of underlining the next character.
    dc->DrawText(text, text.GetLength(), &pane, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    ::SelectObject(dc->GetSafeHdc(), old);
}

LRESULT CStatusBar::OnSetText(WPARAM, LPARAM) {
    // The default handling stores the new text first; the repaint then reads it back in DoPaint.
    const LRESULT r = Default();
    Invalidate();
    return r;
}
