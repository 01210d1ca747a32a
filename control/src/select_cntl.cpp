// The numbered selection bar: layout, selection, scrolling by the arrows
// and by resting on a torn button, and its painting.
#include "yselectcntl.h"

#include "module.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr UINT kArrowsBitmap = 138, kFaceName = 179;
constexpr int kLeft = -5, kRight = -6, kNone = -7;
constexpr UINT_PTR kHoldTimer = 15, kHoverTimer = 16;
constexpr UINT kRepeat = 500;

// The arrows all bars share: five frames side by side (both usable, left
// pressed, left end reached, right pressed, right end reached). Freed when
// the library unloads.
struct Arrows {
    HBITMAP bitmap = nullptr;
    ~Arrows() {
        if (bitmap) DeleteObject(bitmap);
        bitmap = nullptr;
    }
} arrows;

// Loads the arrows while they are missing (the resource library may be
// attached only after the first bar was made).
void load_arrows() {
    if (arrows.bitmap) return;
    if (const HINSTANCE res = YGetResourceHandle())
        arrows.bitmap = LoadBitmapA(res, MAKEINTRESOURCEA(kArrowsBitmap));
}

// One frame's size; 0 by 0 without the bitmap.
CSize arrow_frame() {
    BITMAP b{};
    if (!arrows.bitmap || !GetObjectA(arrows.bitmap, sizeof b, &b)) return CSize(0, 0);
    return CSize(b.bmWidth / 5, b.bmHeight);
}

// The arrows centred under the row (from the bar's inside less a pixel),
// or nothing when every button shows.
void place_scroller(YSelectCntl& bar) {
    bar.m_rectScroller.SetRectEmpty();
    if (bar.m_nNumberBtns <= bar.m_nNumVisibleBtns) return;
    CRect inside;
    bar.GetClientRect(&inside);
    bar.CalcInsideRect(inside, TRUE);
    inside.DeflateRect(1, 1);
    const int n = std::min(bar.m_nNumberBtns, bar.m_nNumVisibleBtns);
    const CSize frame = arrow_frame();
    const int x = inside.left + (n * bar.m_sizeButton.cx - frame.cx) / 2;
    const int y = inside.top + bar.m_sizeButton.cy + 3;
    bar.m_rectScroller.SetRect(x, y, x + frame.cx, y + frame.cy);
}

// After the counts changed on a live bar: the arrows placed again and the
// frame laid out around the new size.
void relayout(YSelectCntl& bar) {
    if (!bar.m_hWnd || !::IsWindow(bar.m_hWnd)) return;
    place_scroller(bar);
    if (CFrameWnd* frame = bar.GetDockingFrame()) frame->RecalcLayout();
    bar.Invalidate();
}

// A jagged vertical line of 3-pixel dashes at c plus 0, -1, 0, +1 (left
// variant) or 0, +1, 0, -1, from the top to height: the x of each dash.
std::vector<int> jag(int c, int height, bool left) {
    std::vector<int> xs;
    for (int y = 0, k = 0; y < height; y += 3, ++k) {
        const int step = k % 4 == 1 ? -1 : k % 4 == 3 ? 1 : 0;
        xs.push_back(c + (left ? step : -step));
    }
    return xs;
}

// The torn button's outlines in bitmap coordinates: the jagged line, each
// dash from its top to its bottom row with diagonal steps between them so
// that every dash is exactly 3 pixels, and the torn side, which follows
// the line's pixels a step a dash (on the right one pixel further, so that
// the line stays). Throws std::bad_alloc.
void torn_outlines(int w, int h, bool left, std::vector<POINT>& line, std::vector<POINT>& side) {
    const std::vector<int> xs = jag(w / 2 + (left ? -2 : 2), h, left);
    const int shift = left ? 0 : 1;
    for (size_t k = 0; k < xs.size(); ++k) {
        const int top = static_cast<int>(k) * 3, bottom = std::min(top + 3, h);
        line.push_back(POINT{xs[k], top});
        line.push_back(POINT{xs[k], bottom - 1});
        side.push_back(POINT{xs[k] + shift, top});
        side.push_back(POINT{xs[k] + shift, bottom});
    }
    line.push_back(POINT{xs.back(), h}); // the last pixel, LineTo leaving its end out
    const int edge = left ? 0 : w;
    side.push_back(POINT{edge, h});
    side.push_back(POINT{edge, 0});
}

// Draws the button (draw (CDC*, rect)) into an off-screen bitmap, the
// jagged line in black across it and the button face over the side that
// is torn away, then copies it to rect of dc. Without the bitmap, the
// brush or memory for the outlines the button is drawn plainly.
template <class Draw> void draw_torn(CDC* dc, const CRect& rect, bool left, Draw draw) {
    const int w = rect.Width(), h = rect.Height();
    std::vector<POINT> line, side;
    try {
        if (w > 0 && h > 0) torn_outlines(w, h, left, line, side);
    } catch (const std::bad_alloc&) {
        line.clear();
    }
    // The off-screen objects go on every path, the framework's exceptions
    // (a drawing call out of memory) included.
    struct OffScreen {
        CDC mem;
        HBITMAP bitmap = nullptr;
        HBRUSH face = nullptr;
        HGDIOBJ old_bitmap = nullptr, old_brush = nullptr, old_pen = nullptr;
        ~OffScreen() {
            if (old_pen) SelectObject(mem.m_hDC, old_pen);
            if (old_brush) SelectObject(mem.m_hDC, old_brush);
            if (old_bitmap) SelectObject(mem.m_hDC, old_bitmap);
            if (face) DeleteObject(face);
            if (bitmap) DeleteObject(bitmap);
        }
    } o;
    if (!line.empty() && o.mem.CreateCompatibleDC(dc)) o.bitmap = CreateCompatibleBitmap(dc->m_hDC, w, h);
    if (o.bitmap) o.face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    if (o.face) o.old_bitmap = SelectObject(o.mem.m_hDC, o.bitmap);
    if (!o.old_bitmap) {
        draw(dc, rect);
        return;
    }
    draw(&o.mem, CRect(0, 0, w, h));
    o.old_pen = SelectObject(o.mem.m_hDC, GetStockObject(BLACK_PEN));
    Polyline(o.mem.m_hDC, line.data(), static_cast<int>(line.size()));
    o.old_brush = SelectObject(o.mem.m_hDC, o.face);
    SelectObject(o.mem.m_hDC, GetStockObject(NULL_PEN));
    Polygon(o.mem.m_hDC, side.data(), static_cast<int>(side.size()));
    dc->BitBlt(rect.left, rect.top, w, h, &o.mem, 0, 0, SRCCOPY);
}

} // namespace

IMPLEMENT_DYNAMIC(YSelectCntl, CControlBar)

BEGIN_MESSAGE_MAP(YSelectCntl, CControlBar)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_CREATE()
ON_WM_TIMER()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
END_MESSAGE_MAP()

YSelectCntl::YSelectCntl()
    : m_nNumberBtns(10), m_nNumVisibleBtns(6), m_nCurSel(0), m_nFirstButton(0), m_sizeButton(0, 0),
      m_hFont(nullptr), m_sizeDigit(0, 0), m_rectScroller(0, 0, 0, 0), m_nActiveScroller(kNone),
      m_bPressedOutside(0), m_pViewWnd(nullptr) {
    m_cyTopBorder = 3;
    m_cyBottomBorder = 3;
    load_arrows();
}

YSelectCntl::~YSelectCntl() {
    // The window goes first, so that nothing paints with a deleted font.
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        m_bAutoDelete = FALSE;
        DestroyWindow();
    }
    if (m_hFont) DeleteObject(m_hFont);
}

int YSelectCntl::Create(DWORD style, CWnd* parent, CWnd* view, UINT id) {
    m_pViewWnd = view;
    m_dwStyle = style & CBRS_ALL;
    const RECT none{0, 0, 0, 0};
    return CWnd::Create(nullptr, nullptr, (style & ~CBRS_ALL) | WS_CHILD, none, parent, id) ? 1 : 0;
}

int YSelectCntl::OnCreate(LPCREATESTRUCTA cs) {
    if (CControlBar::OnCreate(cs) == -1) return -1;
    LOGFONTA lf{};
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    lf.lfHeight = -::MulDiv(8, dpi, 72);
    lf.lfWeight = FW_LIGHT;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    if (const HINSTANCE res = YGetResourceHandle())
        ::LoadStringA(res, kFaceName, lf.lfFaceName, LF_FACESIZE);
    if (m_hFont) DeleteObject(m_hFont);
    m_hFont = ::CreateFontIndirectA(&lf);
    // Without the font the screen's own (the system font) measures and
    // draws.
    m_sizeDigit = CSize(0, 0);
    if (screen) {
        const HGDIOBJ old = m_hFont ? ::SelectObject(screen, m_hFont) : nullptr;
        for (int d = 0; d <= 8; ++d) {
            char digit[4];
            std::snprintf(digit, sizeof digit, "%d", d);
            SIZE s{0, 0};
            if (::GetTextExtentPoint32A(screen, digit, 1, &s)) {
                m_sizeDigit.cx = std::max<LONG>(m_sizeDigit.cx, s.cx);
                m_sizeDigit.cy = std::max<LONG>(m_sizeDigit.cy, s.cy);
            }
        }
        if (old) ::SelectObject(screen, old);
        ::ReleaseDC(nullptr, screen);
    }
    // Nothing measured (no screen DC, out of memory): no bar of empty
    // buttons.
    if (m_sizeDigit.cx <= 0 || m_sizeDigit.cy <= 0) return -1;
    m_sizeButton = CSize(2 * m_sizeDigit.cx + 8, m_sizeDigit.cy + 8);
    place_scroller(*this);
    return 0;
}

int YSelectCntl::GetCurSel() const {
    return m_nCurSel;
}

void YSelectCntl::SetCurSel(int button, int notify) {
    // No such button: nothing to select or report.
    if (button < 0 || button >= m_nNumberBtns) return;
    if (!IsButtonVisible(button, TRUE)) ScrollIntoView(button);
    if (button == m_nCurSel) return;
    InvalidateButton(m_nCurSel);
    InvalidateButton(button);
    m_nCurSel = button;
    if (notify && m_pViewWnd && ::IsWindow(m_pViewWnd->m_hWnd))
        ::SendMessageA(m_pViewWnd->m_hWnd, WM_SELECTCHANGED, static_cast<WPARAM>(button + 1), 0);
}

void YSelectCntl::SetNumberBtns(int n) {
    m_nNumberBtns = std::max(1, n);
    m_nCurSel = std::min(m_nCurSel, m_nNumberBtns - 1);
    m_nFirstButton = std::max(0, std::min(m_nFirstButton, m_nNumberBtns - m_nNumVisibleBtns));
    relayout(*this);
}

void YSelectCntl::SetNumVisibleBtns(int n) {
    // One visible at least: with none no button could ever show.
    m_nNumVisibleBtns = std::max(1, n - 1);
    m_nFirstButton = std::max(0, std::min(m_nFirstButton, m_nNumberBtns - m_nNumVisibleBtns));
    relayout(*this);
}

void YSelectCntl::SetViewWindow(CWnd* view) {
    m_pViewWnd = view;
}

CSize YSelectCntl::CalcFixedLayout(BOOL, BOOL) {
    CRect inside(0, 0, 0, 0);
    CalcInsideRect(inside, TRUE);
    CSize size(std::min(m_nNumberBtns, m_nNumVisibleBtns) * m_sizeButton.cx - inside.Width(),
               m_sizeButton.cy - inside.Height());
    if (IsScrollVisible()) size.cy += arrow_frame().cy + 3;
    return size;
}

void YSelectCntl::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

INT_PTR YSelectCntl::OnCmdHitTest(CPoint, CPoint*) const {
    return -1;
}

BOOL YSelectCntl::IsScrollVisible() const {
    return m_nNumVisibleBtns < m_nNumberBtns;
}

void YSelectCntl::SetFirstButton(int button) {
    const int first = std::max(0, std::min(button, m_nNumberBtns - m_nNumVisibleBtns));
    if (first == m_nFirstButton) return;
    m_nFirstButton = first;
    if (m_hWnd) Invalidate();
}

void YSelectCntl::GetItemRect(int position, CRect& rect) const {
    CRect inside;
    GetClientRect(&inside);
    CalcInsideRect(inside, TRUE);
    const int x = inside.left + position * m_sizeButton.cx;
    rect.SetRect(x, inside.top, x + m_sizeButton.cx, inside.top + m_sizeButton.cy);
}

void YSelectCntl::InvalidateButton(int code) {
    if (!m_hWnd || code == kNone) return;
    if (code == kLeft || code == kRight) {
        InvalidateRect(&m_rectScroller, FALSE);
        return;
    }
    if (!IsButtonVisible(code, FALSE)) return;
    CRect r;
    GetItemRect(code - m_nFirstButton, r);
    r.DeflateRect(4, 4);
    InvalidateRect(&r, TRUE);
}

int YSelectCntl::ButtonFromPoint(CPoint point) const {
    if (CanScroll(0) && m_rectScroller.PtInRect(point))
        return point.x < m_rectScroller.left + m_rectScroller.Width() / 2 ? kLeft : kRight;
    for (int p = 0; p < m_nNumVisibleBtns; ++p) {
        CRect r;
        GetItemRect(p, r);
        if (r.PtInRect(point)) return p + m_nFirstButton < m_nNumberBtns ? p + m_nFirstButton : -1;
    }
    return -1;
}

BOOL YSelectCntl::IsButtonVisible(int button, BOOL strict) const {
    const int end = m_nFirstButton + m_nNumVisibleBtns;
    return button >= m_nFirstButton && (button < end || (!strict && button == end));
}

BOOL YSelectCntl::IsClippedButton(int button) const {
    const int last = std::min(m_nFirstButton + m_nNumVisibleBtns, m_nNumberBtns) - 1;
    return (button == m_nFirstButton && CanScroll(kLeft)) || (button == last && CanScroll(kRight));
}

BOOL YSelectCntl::CanScroll(int direction) const {
    const bool left = !IsButtonVisible(0, FALSE), right = !IsButtonVisible(m_nNumberBtns - 1, TRUE);
    if (direction == kLeft) return left;
    if (direction == kRight) return right;
    return left || right;
}

void YSelectCntl::Scroll(int direction) {
    const HWND self = m_hWnd;
    if ((direction == kLeft || direction == kRight) && CanScroll(direction)) {
        const int step = direction == kRight ? 1 : -1;
        m_nFirstButton += step;
        SetCurSel(m_nCurSel + step, TRUE);
        if (!::IsWindow(self)) return; // the view destroyed the bar
    }
    if (!m_hWnd) return;
    CRect above;
    GetClientRect(&above);
    above.bottom = m_rectScroller.IsRectEmpty() ? above.bottom : m_rectScroller.top;
    InvalidateRect(&above, FALSE);
}

void YSelectCntl::Capture(int arrow) {
    if (arrow == kLeft || arrow == kRight) {
        SetCapture();
        SetTimer(kHoldTimer, kRepeat);
        InvalidateButton(arrow);
    } else {
        // Releasing tells OnCaptureChanged, which forgets the arrow: keep
        // it to redraw it.
        const int held = m_nActiveScroller;
        if (GetCapture() == this) ::ReleaseCapture();
        KillTimer(kHoldTimer);
        InvalidateButton(held);
    }
    m_bPressedOutside = 0;
    m_nActiveScroller = arrow;
}

void YSelectCntl::ScrollIntoView(int button) {
    if (button < 0 || button >= m_nNumberBtns || IsButtonVisible(button, TRUE)) return;
    const int step = button < m_nFirstButton ? -1 : 1;
    bool moved = false;
    while (!IsButtonVisible(button, TRUE) && m_nFirstButton != button) {
        m_nFirstButton += step;
        moved = true;
    }
    if (moved && m_hWnd) Invalidate(TRUE);
}

void YSelectCntl::DrawScrollers(CDC* dc) {
    if (!arrows.bitmap || m_rectScroller.IsRectEmpty()) return;
    int frame = 0;
    if (!CanScroll(kLeft))
        frame = 2;
    else if (!CanScroll(kRight))
        frame = 4;
    if (!m_bPressedOutside && m_nActiveScroller == kLeft) frame = 1;
    if (!m_bPressedOutside && m_nActiveScroller == kRight) frame = 3;
    CDC mem;
    if (!mem.CreateCompatibleDC(dc)) return;
    const HGDIOBJ old = SelectObject(mem.m_hDC, arrows.bitmap);
    if (!old) return; // selected elsewhere
    dc->BitBlt(m_rectScroller.left, m_rectScroller.top, m_rectScroller.Width(), m_rectScroller.Height(), &mem,
               frame * m_rectScroller.Width(), 0, SRCCOPY);
    SelectObject(mem.m_hDC, old);
}

void YSelectCntl::DrawButton(CDC* dc, const CRect& rect, int button) {
    CRect r = rect;
    dc->Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    r.DeflateRect(1, 1);
    dc->Draw3dRect(&r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
    r.DeflateRect(1, 1);
    dc->FillSolidRect(&r, GetSysColor(COLOR_WINDOW));
    char label[16];
    const int length = std::snprintf(label, sizeof label, "%d", button + 1);
    CRect text = rect;
    text.DeflateRect(4, 4);
    const HGDIOBJ old = m_hFont ? SelectObject(dc->m_hDC, m_hFont) : nullptr;
    const SIZE extent = dc->GetTextExtent(label, length);
    const bool selected = button == m_nCurSel;
    dc->SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetBkMode(OPAQUE);
    dc->ExtTextOut(text.left + (text.Width() - extent.cx) / 2, text.top + (text.Height() - extent.cy) / 2,
                   ETO_CLIPPED, &text, label, static_cast<UINT>(length), nullptr);
    if (old) SelectObject(dc->m_hDC, old);
}

void YSelectCntl::DrawTornLeftEdge(CDC* dc, const CRect& rect, int button) {
    draw_torn(dc, rect, true, [&](CDC* to, const CRect& r) { DrawButton(to, r, button); });
}

void YSelectCntl::DrawTornEdge(CDC* dc, const CRect& rect, int button) {
    draw_torn(dc, rect, false, [&](CDC* to, const CRect& r) { DrawButton(to, r, button); });
}

void YSelectCntl::DoPaint(CDC* dc) {
    CControlBar::DoPaint(dc);
    if (!arrows.bitmap) {
        load_arrows();
        if (arrows.bitmap) place_scroller(*this);
    }
    if (CanScroll(0)) DrawScrollers(dc);
    const int end = std::min(m_nFirstButton + m_nNumVisibleBtns, m_nNumberBtns);
    for (int b = m_nFirstButton; b < end; ++b) {
        CRect r;
        GetItemRect(b - m_nFirstButton, r);
        if (b == m_nFirstButton && CanScroll(kLeft))
            DrawTornLeftEdge(dc, r, b);
        else if (b == end - 1 && CanScroll(kRight))
            DrawTornEdge(dc, r, b);
        else if (IsButtonVisible(b, TRUE))
            DrawButton(dc, r, b);
    }
}

void YSelectCntl::OnMouseMove(UINT flags, CPoint point) {
    const HWND self = m_hWnd;
    const int b = ButtonFromPoint(point);
    if (GetCapture() == this && (m_nActiveScroller == kLeft || m_nActiveScroller == kRight)) {
        const bool inside = b == m_nActiveScroller;
        if (inside == !m_bPressedOutside) return;
        if (inside) {
            SetTimer(kHoldTimer, kRepeat);
            Scroll(m_nActiveScroller);
            if (!::IsWindow(self)) return;
        } else {
            KillTimer(kHoldTimer);
        }
        m_bPressedOutside = inside ? 0 : 1;
        InvalidateButton(m_nActiveScroller);
    } else {
        const bool hovering = m_nActiveScroller == kLeft || m_nActiveScroller == kRight;
        if (hovering && (b < 0 || !IsClippedButton(b))) {
            KillTimer(kHoverTimer);
            InvalidateButton(m_nActiveScroller);
            m_nActiveScroller = kNone;
        }
        if (b >= 0 && IsButtonVisible(b, FALSE)) {
            SetCurSel(b, TRUE);
            if (!::IsWindow(self)) return;
            if (IsClippedButton(b) && m_nActiveScroller == kNone) {
                SetTimer(kHoverTimer, kRepeat);
                m_nActiveScroller = b == m_nFirstButton ? kLeft : kRight;
                InvalidateButton(m_nActiveScroller);
            }
        }
    }
    CControlBar::OnMouseMove(flags, point);
}

void YSelectCntl::OnLButtonDown(UINT flags, CPoint point) {
    const HWND self = m_hWnd;
    const int b = ButtonFromPoint(point);
    if ((m_nActiveScroller == kLeft || m_nActiveScroller == kRight) && GetCapture() != this) {
        KillTimer(kHoverTimer);
        InvalidateButton(m_nActiveScroller);
        m_nActiveScroller = kNone;
    }
    if (b == kLeft || b == kRight) {
        if (!CanScroll(b)) return;
        Scroll(b);
        if (::IsWindow(self)) Capture(b);
        return;
    }
    if (b == -1) {
        CControlBar::OnLButtonDown(flags, point);
        return;
    }
    if (!IsButtonVisible(b, FALSE)) return;
    SetCurSel(b, FALSE);
    if (m_pViewWnd && ::IsWindow(m_pViewWnd->m_hWnd))
        ::SendMessageA(m_pViewWnd->m_hWnd, WM_SELECTCLICKED, static_cast<WPARAM>(b + 1), 0);
    if (!::IsWindow(self)) return; // the view destroyed the bar
    if (CFrameWnd* frame = GetParentFrame()) frame->ShowControlBar(this, FALSE, FALSE);
}

void YSelectCntl::OnLButtonUp(UINT, CPoint) {
    Capture(kNone);
}

void YSelectCntl::OnTimer(UINT_PTR id) {
    const HWND self = m_hWnd;
    if (id == kHoldTimer) {
        if (GetCapture() == this && (m_nActiveScroller == kLeft || m_nActiveScroller == kRight) &&
            !m_bPressedOutside)
            Scroll(m_nActiveScroller);
        else
            KillTimer(kHoldTimer);
        return;
    }
    if (id == kHoverTimer) {
        const int direction = m_nActiveScroller;
        POINT cursor{0, 0};
        ::GetCursorPos(&cursor);
        if ((direction != kLeft && direction != kRight) || ::WindowFromPoint(cursor) != m_hWnd) {
            KillTimer(kHoverTimer);
            InvalidateButton(direction);
            m_nActiveScroller = kNone;
            return;
        }
        SetCurSel(direction == kLeft ? m_nFirstButton - 1 : m_nFirstButton + m_nNumVisibleBtns, TRUE);
        if (!::IsWindow(self)) return;
        if (!CanScroll(direction)) {
            KillTimer(kHoverTimer);
            m_nActiveScroller = kNone;
        }
        InvalidateButton(direction);
        return;
    }
    CControlBar::OnTimer(id);
}

LRESULT YSelectCntl::OnCaptureChanged(WPARAM, LPARAM lParam) {
    // Another window took the capture (or a cancelled mode ended it) while
    // an arrow was held: it comes up and stops repeating.
    if (reinterpret_cast<HWND>(lParam) != m_hWnd && (m_nActiveScroller == kLeft || m_nActiveScroller == kRight)) {
        KillTimer(kHoldTimer);
        InvalidateButton(m_nActiveScroller);
        m_nActiveScroller = kNone;
        m_bPressedOutside = 0;
    }
    return 0;
}
