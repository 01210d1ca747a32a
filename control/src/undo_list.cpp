// CUndoList: layout, caption, the drop-down's loop, mouse, keys and the
// automatic scroll.
#include "cundolist.h"

#include "dropdown_loop.h"
#include "picker_loop.h"
#include "module.h"
#include "ystayactive.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kNoneText = 158;
constexpr UINT_PTR kScrollTimer = 1;
constexpr UINT kScrollDelay = 25;
// States of m_nScroll: no scroll, or the direction in which OnTimer moves the list.
constexpr int kIdle = -3, kUp = -1, kDown = -2;
constexpr int kListWidth = 140;
constexpr int kCaptionGap = 3;
constexpr UINT kListId = 1;

// The count picks the none, singular or plural text, and textSet picks between two pairs. For
// example, 3 rows with textSet 0 give 191. OnPaint loads kNoneText plainly and formats the others
// with the count.
UINT caption_string(int selected, int textSet) {
    if (selected == 0) return kNoneText;
    if (textSet) return selected == 1 ? 187 : 188;
    return selected == 1 ? 190 : 191;
}

} // namespace

BEGIN_MESSAGE_MAP(CUndoList, CWnd)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_TIMER()
ON_WM_MOUSEACTIVATE()
ON_WM_ACTIVATEAPP()
ON_MESSAGE(WM_QUERY3DCONTROLS, OnQuery3dControls)
END_MESSAGE_MAP()

CUndoList::CUndoList()
    : m_nVisibleRows(0), m_hFont(nullptr), m_rectCaption{0, 0, 0, 0}, m_nScroll(kIdle), m_cxMargin(2),
      m_cyMargin(2), m_nTextSet(0) {}

// The windows go before the font, since the list box was told to draw with it.
CUndoList::~CUndoList() {
    if (m_hWnd) DestroyWindow();
    if (m_hFont) ::DeleteObject(m_hFont);
}

// The two members are set before CreateEx because OnCreate runs inside that call and sizes the
// list from m_nVisibleRows. The pop-up starts with no size and OnCreate gives it one. Returns 1 on
// success and 0 on failure.
int CUndoList::Create(CWnd* parent, int textSet, int visibleRows) {
    m_nVisibleRows = visibleRows;
    m_nTextSet = textSet;
    LPCSTR cls = nullptr;
    try { // a class that cannot be registered is a pop-up that cannot be made
        cls = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursorA(nullptr, IDC_ARROW),
                                  reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)), nullptr);
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    return CreateEx(0, cls, nullptr, WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER, 0, 0, 0, 0,
                    parent ? parent->GetSafeHwnd() : nullptr, nullptr)
               ? 1
               : 0;
}

int CUndoList::OnCreate(LPCREATESTRUCTA cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    // Row height used when no DC or text metrics can be had.
    int h = 16;
    if (HDC screen = ::GetDC(m_hWnd)) {
        // A negative height asks for the character height without internal leading. 8 points at 96
        // dpi is 8 * 96 / 72, rounded to 11 pixels.
        if (!m_hFont)
            m_hFont = ::CreateFontA(-::MulDiv(8, ::GetDeviceCaps(screen, LOGPIXELSY), 72), 0, 0, 0, FW_BOLD, 0, 0, 0,
                                    ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "MS Dialog");
        HGDIOBJ old = m_hFont ? ::SelectObject(screen, m_hFont) : nullptr;
        TEXTMETRICA tm{};
        if (::GetTextMetricsA(screen, &tm) && tm.tmHeight > 0) h = tm.tmHeight;
        if (old) ::SelectObject(screen, old);
        ::ReleaseDC(m_hWnd, screen);
    }
    // Extended selection lets SelectPrefix mark a range. Without LBS_NOINTEGRALHEIGHT the list
    // would round its height to whole rows and the layout below would no longer match it.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_EXTENDEDSEL | LBS_NOINTEGRALHEIGHT;
    const int rows_height = std::max(m_nVisibleRows, 0) * h;
    if (!m_listBox.Create(style, CRect(0, 0, kListWidth, rows_height), this, kListId)) return -1;
    if (m_hFont) m_listBox.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);
    // The client area is what counts: add whatever the list's frame takes.
    CRect client, window;
    m_listBox.GetClientRect(&client);
    m_listBox.GetWindowRect(&window);
    // A list created 140 wide whose client area is 138 becomes 140 + 140 - 138 = 142 wide, leaving
    // 140 for the client.
    const int width = kListWidth + window.Width() - client.Width();
    const int height = rows_height + window.Height() - client.Height();
    m_listBox.SetWindowPos(nullptr, m_cxMargin, m_cyMargin, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    // The caption is two text lines high, below the list. With h 13, 10 rows and a frame of 2
    // pixels, the list is 132 high and the caption runs from 2 + 132 + 3 = 137 to 163.
    m_rectCaption = CRect(m_cxMargin, m_cyMargin + height + kCaptionGap, m_cxMargin + width,
                          m_cyMargin + height + kCaptionGap + 2 * h);
    // This is the wanted client area; the adjustment adds the border. Only its width and height
    // are used, so a shifted origin does not matter.
    CRect outer(0, 0, width + 2 * m_cxMargin, m_rectCaption.bottom + m_cyMargin);
    ::AdjustWindowRectEx(&outer, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void CUndoList::InvalidateCaption() {
    InvalidateRect(&m_rectCaption, FALSE);
}

// Makes the selection exactly rows 0 to last, the shape the rest of the class counts on: a
// selection count then also tells which rows are selected. With 5 rows and last 2, rows 0 to 2 are
// selected and 3 to 4 cleared. A last beyond the end means the whole list, and a negative one
// clears it.
void CUndoList::SelectPrefix(int last) {
    const int n = m_listBox.GetCount();
    if (n <= 0) return;
    last = std::min(last, n - 1);
    if (last >= 0) m_listBox.SelItemRange(TRUE, 0, last);
    if (last + 1 <= n - 1) m_listBox.SelItemRange(FALSE, last + 1, n - 1);
}

void CUndoList::OnPaint() {
    CPaintDC dc(this);
    CRect caption(m_rectCaption);
    dc.Draw3dRect(&caption, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ old = m_hFont ? ::SelectObject(dc.m_hDC, m_hFont) : nullptr;
    dc.SetBkMode(OPAQUE);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(::GetSysColor(COLOR_BTNFACE));
    // GetSelCount gives LB_ERR, which is negative, on failure; that counts as no selection.
    const int count = m_listBox.m_hWnd ? std::max(m_listBox.GetSelCount(), 0) : 0;
    const UINT id = caption_string(count, m_nTextSet);
    const UINT format = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
    bool drawn = false;
    try {
        GUserText next;
        if (id == kNoneText) next.LoadStringResource(YGetResourceHandle(), id);
        else next.FormatString(YGetResourceHandle(), id, count);
        const char* now = next;
        const char* before = m_strCaption;
        SIZE a{}, b{};
        ::GetTextExtentPoint32A(dc.m_hDC, before, static_cast<int>(std::strlen(before)), &a);
        ::GetTextExtentPoint32A(dc.m_hDC, now, static_cast<int>(std::strlen(now)), &b);
        // before was taken from m_strCaption, so the old text has to be measured before this
        // assignment replaces it.
        m_strCaption = next;
        // Centred opaque text of equal width covers the old text exactly. Only a change of width
        // can leave remains at the sides, and then the inside is cleared, short of the 3D edge.
        if (a.cx != b.cx) {
            CRect inside(caption);
            inside.DeflateRect(1, 1);
            dc.FillSolidRect(&inside, ::GetSysColor(COLOR_BTNFACE));
        }
        // From next, whose narrow form is made: the copy has none yet.
        dc.DrawText(now, -1, &caption, format);
        drawn = true;
    } catch (const GMemoryException&) {
    }
    if (!drawn) {
        // Out of memory before the new caption was whole: the old one again.
        try {
            const char* text = m_strCaption;
            dc.DrawText(text, -1, &caption, format);
        } catch (const GMemoryException&) {
        }
    }
    if (old) ::SelectObject(dc.m_hDC, old);
}

// Takes a screen point and returns the row under it, or -1. The search starts at the first visible
// row, and each row is stretched to the full width of the pop-up, so its margins and the scroll
// bar count as part of the row.
int CUndoList::HitRow(CPoint point) {
    CRect popup;
    GetWindowRect(&popup);
    const int n = m_listBox.GetCount();
    for (int row = std::max(m_listBox.GetTopIndex(), 0); row < n; ++row) {
        CRect r;
        if (m_listBox.GetItemRect(row, &r) == LB_ERR) break;
        // Item rectangles are relative to the list's client area; the offset brings them to screen
        // coordinates like the point.
        POINT corner{0, 0};
        m_listBox.ClientToScreen(&corner);
        r.OffsetRect(corner.x, corner.y);
        r.left = popup.left;
        r.right = popup.right;
        if (r.PtInRect(point)) return row;
    }
    return -1;
}

// Follows the mouse at a screen point. Beside the pop-up the selection is cleared, above or below
// the list a timed scroll starts, and over a row everything down to it is selected. The sideways
// test comes first, so a point both beside and below clears rather than scrolls.
void CUndoList::SelectRows(CPoint point) {
    CRect popup, list;
    GetWindowRect(&popup);
    m_listBox.GetWindowRect(&list);
    if (point.x < popup.left || point.x >= popup.right) {
        if (m_listBox.GetSelCount() > 0) {
            m_listBox.SetSel(-1, FALSE);
            InvalidateCaption();
        }
        return;
    }
    const int n = m_listBox.GetCount();
    if (point.y < list.top) {
        // Nothing to scroll at the top. The idle test keeps further mouse moves from restarting
        // the timer, which would put off its next tick.
        if (m_listBox.GetTopIndex() > 0 && m_nScroll == kIdle) {
            m_nScroll = kUp;
            SetTimer(kScrollTimer, kScrollDelay);
        }
        return;
    }
    if (point.y >= list.bottom) {
        if (m_listBox.GetSelCount() != n && m_nScroll == kIdle) {
            m_nScroll = kDown;
            SetTimer(kScrollTimer, kScrollDelay);
        }
        return;
    }
    const int row = HitRow(point);
    // The empty space below the last row changes nothing.
    if (row < 0) return;
    // Capture keeps the mouse messages coming once the pointer leaves the list. DisplayList also
    // reads it as the sign that a drag is on: only then does releasing the button accept.
    m_listBox.SetCapture();
    // Already the wanted prefix, so no repaint. For row 2 that means 3 rows selected, with rows 0
    // and 2 among them.
    if (m_listBox.GetSelCount() == row + 1 && m_listBox.GetSel(0) > 0 && m_listBox.GetSel(row) > 0) return;
    SelectPrefix(row);
    InvalidateCaption();
    // Painted at once, because WM_PAINT would otherwise wait until the queue has no other messages
    // and lag behind the drag.
    m_listBox.UpdateWindow();
    UpdateWindow();
}

void CUndoList::StopScroll() {
    KillTimer(kScrollTimer);
    m_nScroll = kIdle;
}

// One step of the automatic scroll: move one line, fit the selection to the new position, and stop
// at the end of the list. Drawing is off meanwhile, so the passing states do not flicker.
void CUndoList::OnTimer(UINT_PTR id) {
    CWnd::OnTimer(id);
    if (id != kScrollTimer) return;
    if (m_nScroll != kUp && m_nScroll != kDown) {
        StopScroll();
        return;
    }
    const int n = m_listBox.GetCount();
    m_listBox.SetRedraw(FALSE);
    bool done;
    if (m_nScroll == kDown) {
        m_listBox.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        // The last visible row: with top row 4 and 10 visible rows, rows 0 to 13 are selected.
        // SelectPrefix cuts it off at the end of the list.
        SelectPrefix(m_listBox.GetTopIndex() + m_nVisibleRows - 1);
        done = m_listBox.GetSelCount() >= n;
    } else {
        const int top = std::max(m_listBox.GetTopIndex() - 1, 0);
        m_listBox.SetTopIndex(top);
        // Every row after the new top, not only the old top: the mouse may
        // have jumped here from far down the list.
        SelectPrefix(top);
        done = top == 0;
    }
    InvalidateCaption();
    m_listBox.SetRedraw(TRUE);
    m_listBox.Invalidate(FALSE);
    if (done) StopScroll();
}

// Moves the end of the selected prefix by key. Every return comes before redraw is turned off, and
// every break reaches the lines that turn it on again. A new case must keep to this, or the list
// stops painting.
void CUndoList::ProcessArrowKeys(UINT key, LPARAM lParam) {
    const int n = m_listBox.GetCount();
    const int selected = std::max(m_listBox.GetSelCount(), 0);
    auto through_list = [&] {
        m_listBox.SetRedraw(FALSE);
        m_listBox.SendMessage(WM_KEYDOWN, key, lParam);
    };
    switch (key) {
    case VK_PRIOR:
        if (selected == 1) return;
        through_list();
        // The list's own key handling selects only the row it lands on, so the rows before it have
        // to be selected again. On row 0 there are none, and only row 1 is cleared.
        if (const int at = m_listBox.GetCaretIndex(); at > 0) SelectPrefix(at);
        else m_listBox.SetSel(1, FALSE);
        break;
    case VK_NEXT:
        if (selected == n) return;
        through_list();
        SelectPrefix(m_listBox.GetCaretIndex());
        break;
    case VK_END:
        if (selected == n) return;
        through_list();
        SelectPrefix(n - 1);
        break;
    case VK_HOME:
        if (selected == 1) return;
        m_listBox.SetRedraw(FALSE);
        m_listBox.SetTopIndex(0);
        SelectPrefix(0);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        // The count is also the index of the first unselected row: with rows 0 to 2 selected, it
        // is row 3 that gets added.
        if (selected < n) m_listBox.SetSel(selected, TRUE);
        break;
    case VK_LEFT:
    case VK_UP: {
        // Clears the last selected row but never row 0. With 3 selected, row 2 goes; with 1
        // selected, the index is held at 1, which is not selected anyway. The list then scrolls up
        // if the new last row lies above the top.
        const int last = std::max(selected - 1, 1);
        m_listBox.SetSel(last, FALSE);
        const int now = std::max(m_listBox.GetSelCount(), 1) - 1;
        if (now < m_listBox.GetTopIndex()) m_listBox.SetTopIndex(now);
        break;
    }
    default: return;
    }
    InvalidateCaption();
    m_listBox.SetRedraw(TRUE);
    m_listBox.Invalidate(FALSE);
}

// A click in the pop-up must not take activation away from the frame.
int CUndoList::OnMouseActivate(CWnd*, UINT, UINT) {
    return MA_NOACTIVATE;
}

HWND CUndoList::HostFrame() {
    CFrameWnd* frame = GetParentFrame();
    return frame ? frame->m_hWnd : nullptr;
}

void CUndoList::OnActivateApp(BOOL active, DWORD thread) {
    // Kept because the base handler may lead to the window's end; the handle is tested before it
    // is used again.
    const HWND self = m_hWnd;
    CWnd::OnActivateApp(active, thread);
    if (!active && ::IsWindow(self)) control_detail::picker_deactivated(self, HostFrame());
}

void CUndoList::Cleanup() {
    if (!m_hWnd || !::IsWindow(m_hWnd)) {
        ::ReleaseCapture();
        return;
    }
    // A scroll left running would change the selection the client reads.
    StopScroll();
    // Hidden, not destroyed, so the client can still read the selection after DisplayList returns.
    ShowWindow(SW_HIDE);
    ::ReleaseCapture();
    YStayActive::SetStayActive(HostFrame(), FALSE);
}

// Shows the pop-up and runs its own message loop until the user decides. Returns 1 for Enter or a
// released drag, and 0 for a cancel, a failure or a pop-up destroyed meanwhile. A 1 can come with
// no row selected, for instance when a drag ends beside the pop-up.
int CUndoList::DisplayList(int x, int y, int anchorHeight) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return 0;
    CRect window;
    GetWindowRect(&window);
    // Where it would reach the bottom of the screen, it opens above the anchor. With y 700, height
    // 165, anchor 20 and a screen of 768, y becomes 700 - 20 - 165 = 515.
    if (y + window.Height() >= ::GetSystemMetrics(SM_CYSCREEN)) y = y - anchorHeight - window.Height();
    if (!::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE)) return 0;
    // Copies of the handles, since the window may be destroyed while the loop runs.
    const HWND self = m_hWnd, list = m_listBox.m_hWnd;
    int result = 0;
    using control_detail::LoopStep;
    control_detail::run_dropdown_loop(
        self, HostFrame(),
        [&](const MSG& m) {
            switch (m.message) {
            // Any WM_CLOSE ends the loop, but one for another window (the
            // frame closing) is still delivered, not lost.
            case WM_CLOSE: return m.hwnd == self ? LoopStep::close : LoopStep::close_dispatch;
            case WM_RBUTTONDOWN: return LoopStep::close;
            case WM_NCLBUTTONDOWN:
                // The pop-up's own scroll bar must go on working; a press on another window's
                // frame closes the list and is still delivered there.
                return m.hwnd == self || ::IsChild(self, m.hwnd) ? LoopStep::dispatch : LoopStep::close_dispatch;
            case WM_KEYDOWN:
                if (m.wParam == VK_RETURN) {
                    result = 1;
                    return LoopStep::close;
                }
                if (m.wParam == VK_ESCAPE) return LoopStep::close;
                // Keys do not move the selection during a drag, and either way they are kept from
                // the window that has the focus.
                if (::GetCapture() != list) ProcessArrowKeys(static_cast<UINT>(m.wParam), m.lParam);
                return LoopStep::drop;
            case WM_MOUSEMOVE:
            case WM_LBUTTONDOWN: {
                // Under capture the coordinates can be negative, so each word is read as signed:
                // 0xFFFB is -5, not 65531.
                POINT p{static_cast<short>(LOWORD(m.lParam)), static_cast<short>(HIWORD(m.lParam))};
                ::ClientToScreen(m.hwnd, &p);
                if (m.message == WM_MOUSEMOVE) {
                    // Only a move with the left button alone held selects; with Shift or Ctrl down
                    // as well, wParam differs and the message goes on as usual.
                    if (m.wParam != MK_LBUTTON) return LoopStep::dispatch;
                } else {
                    CRect r;
                    m_listBox.GetWindowRect(&r);
                    // A press outside the list cancels, while a move outside goes on to
                    // SelectRows, which clears or scrolls.
                    if (!r.PtInRect(p)) return LoopStep::close;
                }
                SelectRows(p);
                return LoopStep::drop;
            }
            case WM_LBUTTONUP:
                // A release with no row pressed or dragged over before it does not accept.
                if (::GetCapture() != list) return LoopStep::drop;
                result = 1;
                return LoopStep::close;
            default: return LoopStep::dispatch;
            }
        },
        [this] { Cleanup(); });
    return ::IsWindow(self) ? result : 0;
}
