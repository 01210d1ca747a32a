// The base of the field controls: creation, font, border, focus and the
// spin button; the fields are the derived classes'.
#include "cfieldcontrol.h"
#include "field_detail.h"
#include "sorrelin/comctl.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {
// Builds the child window that holds the fields. Create makes the window with no size; during that
// call OnCreate takes over the parent's font, after which CalcFixedLayout can measure,
// CalcWindowRect adds the border and the spin button is made last. Border is shared:
// CalcWindowRect adds it and OnNcCalcSize takes it off again, so the client area comes out at the
// measured size. OnPaint selects m_hFont and hands the DC to DoPaint; the control_detail helpers
// draw and measure text.
constexpr int kSpinWidth = 19;
constexpr int kSpinId = 101;
} // namespace

namespace control_detail {

// In a rectangle from 10 to 50, text 16 wide starts at 10, at 10 + (40 - 16) / 2 = 22 or at 50 -
// 16 = 34. Centred text wider than the rectangle starts left of it and is clipped at both ends.
void draw_field_text(HDC dc, const RECT& rect, const char* text, Align align) {
    const int n = static_cast<int>(std::strlen(text));
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, n, &size);
    int x = rect.left;
    if (align == Align::centre) x = rect.left + (rect.right - rect.left - size.cx) / 2;
    if (align == Align::right) x = rect.right - size.cx;
    const int y = rect.top + (rect.bottom - rect.top - size.cy) / 2;
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &rect, text, static_cast<UINT>(n), nullptr);
}

void field_colours(HDC dc, const RECT& rect, bool selected) {
    // Redraws do not erase: every field paints its whole rectangle, so that
    // a highlight taken away leaves nothing behind.
    const int back = selected ? COLOR_HIGHLIGHT : COLOR_WINDOW;
    FillRect(dc, &rect, GetSysColorBrush(back));
    SetBkColor(dc, GetSysColor(back));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
}

// Text 4 wide in a gap starting at 100 is drawn at 100 + 6 - 2 = 104. The gap itself is not
// filled.
void draw_separator(HDC dc, int gap_left, int top, int bottom, const char* text) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    const int n = static_cast<int>(std::strlen(text));
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, n, &size);
    const RECT gap{gap_left, top, gap_left + 12, bottom};
    ExtTextOutA(dc, gap_left + 6 - size.cx / 2, top + (bottom - top - size.cy) / 2, ETO_CLIPPED, &gap, text,
                static_cast<UINT>(n), nullptr);
}

MeasureDC::MeasureDC(HWND window, HFONT font) : window_(window), dc_(::GetDC(window)) {
    if (dc_ && font) old_ = SelectObject(dc_, font);
}

// The old font goes back before the DC is released, so that the caller's font is no longer
// selected anywhere and can be deleted.
MeasureDC::~MeasureDC() {
    if (!dc_) return;
    if (old_) SelectObject(dc_, old_);
    ::ReleaseDC(window_, dc_);
}

CSize MeasureDC::extent(const char* text) const {
    SIZE s{0, 0};
    if (dc_) GetTextExtentPoint32A(dc_, text, static_cast<int>(std::strlen(text)), &s);
    return CSize(s);
}

// Each number is measured because digits may differ in width in a proportional font.
CSize MeasureDC::numbers() const {
    CSize most;
    char text[8];
    for (int i = 10; i <= 98; ++i) {
        std::snprintf(text, sizeof text, "%02d", i);
        most = larger(most, extent(text));
    }
    return most;
}

} // namespace control_detail

BEGIN_MESSAGE_MAP(CFieldControl, CWnd)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_ERASEBKGND()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_MESSAGE(WM_GETFONT, OnGetFont)
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_GETDLGCODE()
ON_WM_NCCALCSIZE()
ON_WM_NCPAINT()
ON_WM_SIZE()
ON_WM_PARENTNOTIFY()
END_MESSAGE_MAP()

CFieldControl::CFieldControl()
    : m_hWndSpin(nullptr), m_hFont(nullptr), m_nFocusIndex(0), m_cxMargin(3), m_cyMargin(2) {}

CFieldControl::~CFieldControl() = default;

// Returns 1, or 0 when no window was made. WS_BORDER is stripped because OnNcPaint draws the frame
// itself; left in, Windows would take its own border off the client area as well.
int CFieldControl::Create(int x, int y, unsigned long style, CWnd* parent, unsigned id) {
    LPCSTR cls = nullptr;
    try { // a class that cannot be registered makes no field, as any other failure of Create
        cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, IDC_ARROW),
                                  reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1)), nullptr);
    } catch (CException* e) {
        e->Delete();
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!CreateEx(0, cls, nullptr, (style & ~static_cast<unsigned long>(WS_BORDER)) | WS_CHILD, x, y, 0, 0,
                  parent ? parent->GetSafeHwnd() : nullptr,
                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(id))))
        return 0;
    const CSize size = CalcFixedLayout();
    CRect r(0, 0, size.cx, size.cy);
    CalcWindowRect(&r);
    // The position given to CreateEx is kept. The WM_SIZE sent here finds m_hWndSpin still null,
    // and the spin button is then created against the final client rectangle.
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    CreateSpinControl();
    return 1;
}

// A failure leaves m_hWndSpin null, which OnSize checks for.
void CFieldControl::CreateSpinControl() {
    InitCommonControls();
    CRect c;
    GetClientRect(&c);
    m_hWndSpin = ::CreateWindowExA(
        0, UPDOWN_CLASSA, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | UDS_WRAP, c.right - kSpinWidth,
        0, kSpinWidth, c.Height(), m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(kSpinId)),
        AfxGetInstanceHandle(), nullptr);
    // MAKELONG(1, 0) means an upper limit of 1 and a lower limit of 0. With UDS_WRAP the two
    // positions follow each other endlessly, so neither arrow comes to a stop.
    if (m_hWndSpin) ::SendMessageA(m_hWndSpin, UDM_SETRANGE, 0, MAKELONG(1, 0));
}

// Margins of 3 and 2 and a font 16 high give 2 * 3 + 19 = 25 by 2 * 2 + 16 = 20. Without a font
// the height is the margins alone.
CSize CFieldControl::CalcFixedLayout() {
    CSize size(2 * m_cxMargin + kSpinWidth, 2 * m_cyMargin);
    if (m_hFont) {
        control_detail::MeasureDC measure(m_hWnd, m_hFont);
        TEXTMETRICA tm{};
        if (measure.dc() && GetTextMetricsA(measure.dc(), &tm)) size.cy += tm.tmHeight;
    }
    return size;
}

void CFieldControl::DoPaint(CDC*) {}

// The 2 pixels of the 3D border are the two nested one-pixel frames drawn by OnNcPaint; the two
// must change together.
SIZE CFieldControl::Border() const {
    if (GetStyle() & FCS_3DBORDER) return SIZE{2, 2};
    return SIZE{GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER)};
}

void CFieldControl::CalcWindowRect(LPRECT clientRect, UINT) {
    const SIZE b = Border();
    ::InflateRect(clientRect, b.cx, b.cy);
}

void CFieldControl::RecalcLayout() {
    const CSize size = CalcFixedLayout();
    CRect r(0, 0, size.cx, size.cy);
    CalcWindowRect(&r);
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Invalidate(TRUE);
}

// The background is not erased, which avoids flicker but relies on the fields filling their own
// rectangles. The spin button is left out.
void CFieldControl::InvalidateFields() {
    if (m_hWnd) ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}

void CFieldControl::OnPaint() {
    CPaintDC dc(this);
    HGDIOBJ old = m_hFont ? ::SelectObject(dc.GetSafeHdc(), m_hFont) : nullptr;
    DoPaint(&dc);
    if (old) ::SelectObject(dc.GetSafeHdc(), old);
}

// A parent that answers WM_GETFONT with null gets the stock system font used instead. The font is
// passed on as a message, so it takes the same path as one set from outside.
int CFieldControl::OnCreate(LPCREATESTRUCTA cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    auto font = reinterpret_cast<HFONT>(::SendMessageA(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    return 0;
}

BOOL CFieldControl::OnEraseBkgnd(CDC* dc) {
    CRect c;
    GetClientRect(&c);
    ::FillRect(dc->GetSafeHdc(), &c, GetSysColorBrush(COLOR_WINDOW));
    return TRUE;
}

void CFieldControl::OnSetFocus(CWnd* old) {
    CWnd::OnSetFocus(old);
    InvalidateFields();
}

void CFieldControl::OnKillFocus(CWnd* next) {
    CWnd::OnKillFocus(next);
    InvalidateFields();
}

LRESULT CFieldControl::OnGetFont(WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>(m_hFont);
}

// Stores the handle without resizing or repainting; RecalcLayout does both. The font is not
// deleted here and must outlive its use by the control.
LRESULT CFieldControl::OnSetFont(WPARAM font, LPARAM) {
    m_hFont = reinterpret_cast<HFONT>(font);
    return 0;
}

// Without these flags a dialog would use the arrows to move between controls and treat letters as
// mnemonics.
UINT CFieldControl::OnGetDlgCode() {
    return static_cast<UINT>(Default()) | DLGC_WANTARROWS | DLGC_WANTCHARS;
}

void CFieldControl::OnNcCalcSize(BOOL validate, NCCALCSIZE_PARAMS* params) {
    // When validate is false the message carries a plain RECT in place of the structure, hence the
    // cast.
    RECT* r = !params ? nullptr : validate ? &params->rgrc[0] : reinterpret_cast<RECT*>(params);
    if (r) {
        const SIZE b = Border();
        ::InflateRect(r, -b.cx, -b.cy);
    }
    Default();
}

// A window DC has its origin at the window's top left corner, so the screen rectangle is used for
// its size alone.
void CFieldControl::OnNcPaint() {
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc) return;
    CRect w;
    GetWindowRect(&w);
    CRect r(0, 0, w.Width(), w.Height());
    CDC cdc;
    cdc.Attach(dc);
    if (GetStyle() & FCS_3DBORDER) {
        cdc.Draw3dRect(&r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        r.DeflateRect(1, 1);
        cdc.Draw3dRect(&r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_BTNFACE));
    } else {
        cdc.Draw3dRect(&r, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOWFRAME));
    }
    // Detached first because the CDC destructor would delete the DC, whereas one from GetWindowDC
    // must be released.
    cdc.Detach();
    ::ReleaseDC(m_hWnd, dc);
}

void CFieldControl::OnSize(UINT kind, int width, int height) {
    CWnd::OnSize(kind, width, height);
    if (m_hWndSpin) ::MoveWindow(m_hWndSpin, width - kSpinWidth, 0, kSpinWidth, height, TRUE);
}

// Windows reports a press on the spin button to its parent this way, so clicking an arrow also
// gives the control the focus.
void CFieldControl::OnParentNotify(UINT message, LPARAM lParam) {
    CWnd::OnParentNotify(message, lParam);
    if (message == WM_LBUTTONDOWN) SetFocus();
}
