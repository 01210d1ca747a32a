// The value set, its pop-up variant and the value-set drop-down.
#include "yvalueset.h"

#include "dropdown_loop.h"
#include "picker_loop.h"
#include "ybutton.h"
#include "ystayactive.h"

#include <algorithm>

namespace {

// Shows bitmaps as a grid of cells, one of which can be selected by mouse or keyboard. The image
// list sets the number of cells, and GetItemRect derives their places from the current client size
// for both painting and hit testing. Input becomes an index, SetCurSel redraws the old and new
// cells, and SendNotification then tells the owner. The drop-down moves an existing set's window
// into a pop-up in Create, which must succeed before ShowDropDown can run its message loop; Escape
// or a right click there restores the earlier selection.
COLORREF sys(int index) {
    return ::GetSysColor(index);
}

void fill(HDC dc, int x, int y, int w, int h, COLORREF colour) {
    const RECT r{x, y, x + w, y + h};
    HBRUSH brush = ::CreateSolidBrush(colour);
    if (!brush) return;
    ::FillRect(dc, &r, brush);
    ::DeleteObject(brush);
}

// One-pixel frame of r (in): top and left in tl (in), bottom and right in br.
void frame(HDC dc, const RECT& r, COLORREF tl, COLORREF br) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // The top and left strips stop one pixel short, which leaves the top right and bottom left
    // corners to br.
    fill(dc, r.left, r.top, w - 1, 1, tl);
    fill(dc, r.left, r.top, 1, h - 1, tl);
    fill(dc, r.right - 1, r.top, 1, h, br);
    fill(dc, r.left, r.bottom - 1, w, 1, br);
}

// Replaces list (in/out) by one of the bitmaps load (in) gives for 0 to
// count - 1 (in), masked with key (in); out of memory keeps those added.
template <class Load>
void load_images(HIMAGELIST& list, COLORREF key, int count, Load load) {
    if (list) ImageList_Destroy(list);
    list = nullptr;
    for (int i = 0; i < count; ++i) {
        HBITMAP bitmap = load(i);
        // A bitmap that fails to load takes no cell, so later ones move up: if the second of three
        // is missing, the third becomes cell 1. The first one loaded fixes the image size.
        if (!bitmap) continue;
        if (!list) {
            BITMAP info{};
            if (::GetObjectA(bitmap, sizeof info, &info))
                list = ImageList_Create(info.bmWidth, info.bmHeight, ILC_MASK, 1, 0);
        }
        // The image list keeps its own copy, so the bitmap is deleted whether or not it was added.
        if (list) ImageList_AddMasked(list, bitmap, key);
        ::DeleteObject(bitmap);
    }
}

// Runs draw (in) on dc (in), or on a context of window (in).
template <class Draw>
void with_dc(HWND window, CDC* dc, Draw draw) {
    // A caller's context stays the caller's; one fetched here is released here. A return inside
    // draw leaves only the lambda, so the release still happens. Without a live window nothing is
    // drawn.
    if (dc) {
        draw(dc->m_hDC);
        return;
    }
    if (!window || !::IsWindow(window)) return;
    HDC own = ::GetDC(window);
    if (!own) return;
    draw(own);
    ::ReleaseDC(window, own);
}

bool contains_screen_point(HWND window, POINT pt) {
    RECT r{};
    return window && ::IsWindow(window) && ::GetWindowRect(window, &r) && ::PtInRect(&r, pt);
}

} // namespace

// YValueSet

IMPLEMENT_DYNAMIC(YValueSet, CWnd)

BEGIN_MESSAGE_MAP(YValueSet, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_KEYDOWN()
ON_WM_GETDLGCODE()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

YValueSet::YValueSet()
    : m_bTracking(0), m_nHorzMargin(2), m_nVertMargin(2), m_nHorzSpacing(3), m_nVertSpacing(3), m_nCurSel(-1),
      m_nColumns(2), m_crTransparent(RGB(255, 255, 255)), m_hImageList(nullptr) {}

YValueSet::~YValueSet() {
    if (m_hImageList) ImageList_Destroy(m_hImageList);
}

void YValueSet::images_set(int columns) {
    m_nColumns = std::max(columns, 1); // no column count of 0 to divide by
    // A selection that still fits is kept: with 4 new cells, 3 stays selected and 5 becomes -1.
    // The owner is not notified.
    if (m_nCurSel >= GetCount()) m_nCurSel = -1;
    if (m_hWnd && ::IsWindow(m_hWnd)) Invalidate(FALSE);
}

void YValueSet::SetButtons(const UINT* ids, int count, int columns, HINSTANCE instance) {
    load_images(m_hImageList, m_crTransparent, count, [&](int i) -> HBITMAP {
        return ids ? ::LoadBitmapA(instance, MAKEINTRESOURCEA(ids[i] & 0xFFFF)) : nullptr;
    });
    images_set(columns);
}

void YValueSet::SetButtons(const char* const* names, int count, int columns, HINSTANCE instance) {
    load_images(m_hImageList, m_crTransparent, count,
                [&](int i) -> HBITMAP { return names && names[i] ? ::LoadBitmapA(instance, names[i]) : nullptr; });
    images_set(columns);
}

void YValueSet::SetSpacing(int horizontal, int vertical) {
    m_nHorzSpacing = horizontal;
    m_nVertSpacing = vertical;
}

// Read while bitmaps are loaded, so it must be set before SetButtons; images already in the list
// keep their mask.
void YValueSet::SetTransparentColor(COLORREF colour) {
    m_crTransparent = colour;
}

void YValueSet::EnableTracking(int enable) {
    m_bTracking = enable;
}

int YValueSet::GetCurSel() const {
    return m_nCurSel;
}

void YValueSet::SetCurSel(int index) {
    if (index < -1 || index >= GetCount()) return; // marks around no cell
    if (!m_hWnd || !::IsWindow(m_hWnd)) {
        m_nCurSel = index;
        return;
    }
    // Erased before m_nCurSel changes, because the drawing methods find the cell through that
    // member. No notification goes out from here; the input handlers send it themselves.
    DrawCtrlFocus(nullptr, 1);
    m_nCurSel = index;
    if (index != -1) DrawCtrlFocus(nullptr, 0);
}

void YValueSet::SizeToContent() {
    int w = 0, h = 0;
    if (m_hImageList) ImageList_GetIconSize(m_hImageList, &w, &h);
    // The 6 gives each image 3 pixels per side: two for the frames of DrawButton and one spare.
    // With 16-pixel images, 2 columns, spacing 3 and margin 2 the width is (3 + 16 + 6) * 2 + 4 -
    // 3 = 51, the last cell having no spacing after it.
    const int width = (m_nHorzSpacing + w + 6) * m_nColumns + 2 * m_nHorzMargin - m_nHorzSpacing;
    const int height = GetNumRows() * (m_nVertSpacing + h + 6) + 2 * m_nVertMargin - m_nVertSpacing;
    ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, width, height, SWP_NOMOVE | SWP_NOACTIVATE);
}

// Leaves the point unchanged. OnMouseMove passes a dragged point through here, by reference,
// before its hit test.
void YValueSet::AdjustPoint(CPoint&) {}

int YValueSet::GetCount() {
    return m_hImageList ? ImageList_GetImageCount(m_hImageList) : 0;
}

int YValueSet::GetNumRows() {
    const int n = GetCount();
    // Rounds up, so 7 cells in 3 columns need 3 rows. images_set keeps the divisor at 1 or more.
    return n / m_nColumns + (n % m_nColumns ? 1 : 0);
}

void YValueSet::GetItemRect(int index, CRect& rect) {
    rect.SetRectEmpty();
    const int rows = GetNumRows();
    if (rows == 0 || index < 0) return;
    CRect client;
    GetClientRect(&client);
    const int k = m_nColumns;
    const int across = client.Width() - 2 * m_nHorzMargin - (k - 1) * m_nHorzSpacing;
    const int down = client.Height() - 2 * m_nVertMargin - (rows - 1) * m_nVertSpacing;
    const int w = across / k, h = down / rows;
    // Pixels that do not divide evenly are split between the two sides. For a client width of 105,
    // 3 columns, margin 2 and spacing 3, across is 95, w is 31 and dx is 1, so cell 1 runs from x
    // = 2 + 34 + 1 = 37 to 68.
    const int dx = (across - k * w) / 2, dy = (down - rows * h) / 2;
    const int x = m_nHorzMargin + (index % k) * (w + m_nHorzSpacing) + dx;
    const int y = m_nVertMargin + (index / k) * (h + m_nVertSpacing) + dy;
    rect.SetRect(x, y, x + w, y + h);
}

int YValueSet::HitTest(const CPoint& point) {
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        CRect r;
        GetItemRect(i, r);
        if (r.PtInRect(point)) return i;
    }
    // Margins and the gaps between cells belong to no cell.
    return -1;
}

void YValueSet::DrawButton(CDC* dc, int index) {
    with_dc(m_hWnd, dc, [&](HDC h) {
        CRect r;
        GetItemRect(index, r);
        if (r.IsRectEmpty()) return;
        fill(h, r.left, r.top, r.Width(), r.Height(), sys(COLOR_WINDOW));
        frame(h, r, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT));
        r.DeflateRect(1, 1);
        frame(h, r, sys(COLOR_WINDOWFRAME), sys(COLOR_BTNFACE));
        r.DeflateRect(1, 1);
        int w = 0, ih = 0;
        if (!m_hImageList || !ImageList_GetIconSize(m_hImageList, &w, &ih)) return;
        const int x = r.left + std::max(0, (r.Width() - w) / 2);
        const int y = r.top + std::max(0, (r.Height() - ih) / 2);
        ImageList_Draw(m_hImageList, index, h, x, y, ILD_NORMAL);
    });
}

void YValueSet::DrawFocusRect(CDC* dc, int erase) {
    if (m_nCurSel < 0) return;
    with_dc(m_hWnd, dc, [&](HDC h) {
        CRect r;
        GetItemRect(m_nCurSel, r);
        r.DeflateRect(3, 3);
        if (!erase) {
            // Only a focused set shows the dotted frame: drawn unfocused it
            // would be inverted away when the focus came after a paint.
            if (::GetFocus() == m_hWnd) ::DrawFocusRect(h, &r);
            return;
        }
        // The dotted frame is drawn by inverting, so repeating it would show one where none was. A
        // solid outline in the cell's background colour removes it whether or not it was there.
        HPEN pen = ::CreatePen(PS_SOLID, 1, sys(COLOR_WINDOW));
        if (!pen) return;
        HGDIOBJ old_pen = ::SelectObject(h, pen);
        HGDIOBJ old_brush = ::SelectObject(h, ::GetStockObject(NULL_BRUSH));
        ::Rectangle(h, r.left, r.top, r.right, r.bottom);
        ::SelectObject(h, old_brush);
        ::SelectObject(h, old_pen);
        ::DeleteObject(pen);
    });
}

void YValueSet::DrawCtrlFocus(CDC* dc, int erase) {
    if (m_nCurSel < 0) return;
    with_dc(m_hWnd, dc, [&](HDC h) {
        CDC over;
        // Only a wrapper for the calls that want a CDC. It must be detached at the end, or its
        // destructor would delete a context it does not own.
        over.Attach(h);
        DrawFocusRect(&over, erase);
        CRect r;
        GetItemRect(m_nCurSel, r);
        r.DeflateRect(4, 4);
        const COLORREF c = sys(erase ? COLOR_WINDOW : COLOR_HIGHLIGHT);
        fill(h, r.left, r.top, r.Width(), 2, c);
        fill(h, r.left, r.bottom - 2, r.Width(), 2, c);
        fill(h, r.left, r.top, 2, r.Height(), c);
        fill(h, r.right - 2, r.top, 2, r.Height(), c);
        // The ring lies over part of the image, so the whole cell is painted again after erasing.
        if (erase) DrawButton(&over, m_nCurSel);
        over.Detach();
    });
}

// Falls back to the parent when there is no owner. The call returns after the receiver has handled
// it, and the receiver may destroy this window meanwhile, so callers must test the handle before
// going on.
void YValueSet::SendNotification(WORD code) {
    CWnd* owner = GetOwner();
    const HWND target = owner ? owner->GetSafeHwnd() : ::GetParent(m_hWnd);
    if (!target) return;
    ::SendMessageA(target, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), code), reinterpret_cast<LPARAM>(m_hWnd));
}

void YValueSet::OnPaint() {
    PAINTSTRUCT ps;
    HDC screen = ::BeginPaint(m_hWnd, &ps);
    if (!screen) return;
    CRect client;
    GetClientRect(&client);
    // Drawn off the screen and copied at once, so the grid never flickers.
    HDC memory = ::CreateCompatibleDC(screen);
    // If either the context or the bitmap cannot be made, nothing is drawn, but EndPaint still
    // runs.
    HBITMAP bitmap = memory ? ::CreateBitmap(client.Width(), client.Height(), ::GetDeviceCaps(screen, PLANES),
                                             ::GetDeviceCaps(screen, BITSPIXEL), nullptr)
                            : nullptr;
    if (bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        fill(memory, 0, 0, client.Width(), client.Height(), sys(COLOR_BTNFACE));
        CDC over;
        over.Attach(memory);
        const int n = GetCount();
        for (int i = 0; i < n; ++i)
            DrawButton(&over, i);
        // Drawn after the cells, which would otherwise paint over the selection ring.
        DrawCtrlFocus(&over, 0);
        over.Detach();
        ::BitBlt(screen, 0, 0, client.Width(), client.Height(), memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteObject(bitmap);
    }
    if (memory) ::DeleteDC(memory);
    ::EndPaint(m_hWnd, &ps);
}

void YValueSet::OnLButtonDown(UINT, CPoint point) {
    const int hit = HitTest(point);
    if (hit < 0) {
        Default();
        return;
    }
    const HWND self = m_hWnd;
    SetFocus();
    // The focus change runs handlers of other windows too, and one of them may destroy this one.
    if (!::IsWindow(self)) return;
    // Captured before the comparison with the selection, so that a drag can also start on the cell
    // already selected.
    if (m_bTracking) SetCapture();
    if (hit == m_nCurSel) return;
    SetCurSel(hit);
    SendNotification(VSN_SELCHANGE);
    if (::IsWindow(self)) Default();
}

void YValueSet::OnKeyDown(UINT key, UINT, UINT) {
    const int n = GetCount();
    const int k = m_nColumns, at = m_nCurSel;
    int to;
    switch (key) {
    case VK_LEFT: to = at == 0 ? n - 1 : at - 1; break;
    case VK_RIGHT: to = at == n - 1 ? 0 : at + 1; break;
    // Up and Down wrap within a column when the last row is full: with 8 cells in 4 columns, Up
    // from 1 gives 1 - 4 + 8 = 5, and Down from 5 gives 9 % 4 = 1. With no selection (-1), Right
    // goes to cell 0, while Left gives -2 and is refused below.
    case VK_UP: to = at - k < 0 ? at - k + n : at - k; break;
    case VK_DOWN: to = at + k >= n ? (at + k) % k : at + k; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = n - 1; break;
    default: Default(); return;
    }
    // While a drag is on, the mouse alone moves the selection.
    if (m_bTracking && ::GetCapture() == m_hWnd) {
        Default();
        return;
    }
    // An empty set, or a move that leaves the grid: nothing to select.
    if (to < 0 || to >= n) return;
    // Also sent when the cell is the same, such as Home pressed on cell 0.
    SetCurSel(to);
    SendNotification(VSN_SELCHANGE);
}

UINT YValueSet::OnGetDlgCode() {
    // Without this flag a dialog would use the arrow keys to move between its controls.
    return static_cast<UINT>(Default()) | DLGC_WANTARROWS;
}

void YValueSet::OnSetFocus(CWnd* old) {
    CWnd::OnSetFocus(old);
    DrawFocusRect(nullptr, 0);
}

void YValueSet::OnKillFocus(CWnd* next) {
    CWnd::OnKillFocus(next);
    DrawFocusRect(nullptr, 1);
}

void YValueSet::OnLButtonDblClk(UINT, CPoint point) {
    const HWND self = m_hWnd;
    if (HitTest(point) >= 0) SendNotification(VSN_DBLCLK);
    if (::IsWindow(self)) Default();
}

void YValueSet::OnMouseMove(UINT, CPoint point) {
    if (m_bTracking && ::GetCapture() == m_hWnd) {
        AdjustPoint(point);
        const int hit = HitTest(point);
        // Only a change of cell is reported, not each move within one. Outside the cells the
        // selection stays as it was.
        if (hit == m_nCurSel && hit >= 0) return;
        if (hit >= 0) {
            SetCurSel(hit);
            SendNotification(VSN_SELCHANGE);
            return;
        }
    }
    Default();
}

void YValueSet::OnLButtonUp(UINT, CPoint) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    Default();
}

BOOL YValueSet::OnEraseBkgnd(CDC*) {
    return TRUE; // painting covers the whole client area
}

// YImagValueSet

BEGIN_MESSAGE_MAP(YImagValueSet, YValueSet)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

YImagValueSet::YImagValueSet() = default;

YImagValueSet::~YImagValueSet() = default;

// Unlike the base class this neither takes the focus nor passes the click on to the default
// handling.
void YImagValueSet::OnLButtonDown(UINT, CPoint point) {
    const int hit = HitTest(point);
    if (hit < 0) return;
    if (m_bTracking) SetCapture();
    if (hit == m_nCurSel) return;
    SetCurSel(hit);
    SendNotification(VSN_SELCHANGE);
}

// YValueSetDropdown

BEGIN_MESSAGE_MAP(YValueSetDropdown, CWnd)
ON_WM_CREATE()
ON_WM_MOUSEACTIVATE()
ON_WM_ACTIVATEAPP()
ON_MESSAGE(WM_QUERY3DCONTROLS, OnQuery3dControls)
END_MESSAGE_MAP()

YValueSetDropdown::YValueSetDropdown() : m_pValueSet(nullptr), m_pOwner(nullptr), m_hSetWnd(nullptr) {}

YValueSetDropdown::~YValueSetDropdown() = default;

int YValueSetDropdown::Create(CWnd* owner, YValueSet* set) {
    const HWND setWnd = set ? set->GetSafeHwnd() : nullptr;
    if (!setWnd || !::IsWindow(setWnd)) return 0;
    // Stored before the pop-up is created, because OnCreate reads them during that call. The set
    // object remains the caller's; its window becomes a child of the pop-up.
    m_pValueSet = set;
    m_hSetWnd = setWnd;
    m_pOwner = owner;
    return control_detail::create_popup(*this, owner ? owner->GetSafeHwnd() : nullptr) ? 1 : 0;
}

int YValueSetDropdown::OnCreate(LPCREATESTRUCTA cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    if (!::IsWindow(m_hSetWnd)) return -1;
    // Asked for before the move: a set with no explicit owner reports its parent, which afterwards
    // would be the pop-up. Setting it again below keeps notifications going to the same window.
    CWnd* notified = m_pValueSet->GetOwner();
    if (!::SetParent(m_hSetWnd, m_hWnd)) return -1;
    m_pValueSet->SetOwner(notified); // kept by handle
    ::SetWindowLongA(m_hSetWnd, GWL_STYLE, ::GetWindowLongA(m_hSetWnd, GWL_STYLE) | WS_VISIBLE);
    CRect r;
    ::GetWindowRect(m_hSetWnd, &r);
    // The grid fills the pop-up, wherever it sat in its old parent.
    ::SetWindowPos(m_hSetWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    CRect outer(0, 0, r.Width(), r.Height());
    // Turns the grid's size into the outer size that leaves the client area just as large.
    CalcWindowRect(&outer, CWnd::adjustBorder);
    SetWindowPos(nullptr, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

int YValueSetDropdown::OnMouseActivate(CWnd*, UINT, UINT) {
    // The click is still delivered, but it does not take the activation away from the current
    // window.
    return MA_NOACTIVATE;
}

void YValueSetDropdown::OnActivateApp(BOOL active, DWORD thread) {
    const HWND self = m_hWnd;
    CWnd::OnActivateApp(active, thread);
    if (active || !::IsWindow(self)) return;
    CFrameWnd* host = GetParentFrame();
    control_detail::picker_deactivated(self, host ? host->m_hWnd : nullptr);
}

// Hides the pop-up without destroying it, so it can be shown again.
void YValueSetDropdown::Cleanup() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
    ::ReleaseCapture();
    CFrameWnd* host = m_hWnd && ::IsWindow(m_hWnd) ? GetParentFrame() : nullptr;
    YStayActive::SetStayActive(host ? host->m_hWnd : nullptr, FALSE);
}

int YValueSetDropdown::ShowDropDown(YButton* button) {
    const HWND popup = GetSafeHwnd();
    const HWND anchor = button ? button->GetSafeHwnd() : nullptr;
    // Handles and pointers are copied to locals because a handler run by the loop may destroy the
    // pop-up and this object.
    const HWND set = m_hSetWnd;
    if (!popup || !::IsWindow(popup) || !anchor || !::IsWindow(anchor) || !::IsWindow(set) ||
        !control_detail::show_under(this, button))
        return 0;
    CFrameWnd* host = GetParentFrame();
    const HWND frame = host ? host->m_hWnd : nullptr;
    const int remembered = m_pValueSet->GetCurSel();
    YValueSet* values = m_pValueSet;
    // Cleanup is a member and needs a live object. If the pop-up is gone, the capture and the
    // frame's stay-active state are reset from the locals instead.
    const auto cleanup = [&] {
        if (::IsWindow(popup)) {
            Cleanup();
        } else {
            ::ReleaseCapture();
            YStayActive::SetStayActive(frame, FALSE);
        }
    };
    const auto restore = [&] {
        cleanup();
        // Puts the selection back silently, as SetCurSel sends no notification.
        if (::IsWindow(set)) values->SetCurSel(remembered);
        return control_detail::LoopStep::ended;
    };
    using control_detail::LoopStep;
    const auto step = [&](const MSG& m) {
        if (!::IsWindow(set)) return LoopStep::close_dispatch; // the owner destroyed the set
        switch (m.message) {
        case WM_CLOSE:
            return m.hwnd == popup ? LoopStep::close : LoopStep::close_dispatch;
        case WM_NCLBUTTONDOWN:
            return m.hwnd == popup ? LoopStep::drop : LoopStep::close_dispatch;
        case WM_KEYDOWN:
            return m.wParam == VK_ESCAPE ? restore() : LoopStep::dispatch;
        case WM_RBUTTONDOWN:
            return restore();
        case WM_MOUSEMOVE: {
            // Handles a drag from the button into the grid with the left button alone down; Shift,
            // Ctrl or another button makes wParam differ. The press sent below lets a tracking set
            // take the capture, after which moves are dispatched normally.
            if (m.wParam != MK_LBUTTON || ::GetCapture() == set || !contains_screen_point(set, m.pt))
                return LoopStep::dispatch;
            // The move belongs to the window holding the capture (the
            // button): the set hears the point in its own coordinates.
            POINT pt = m.pt;
            ::ScreenToClient(set, &pt);
            ::SendMessageA(set, WM_LBUTTONDOWN, m.wParam, MAKELPARAM(pt.x, pt.y));
            return ::IsWindow(popup) ? LoopStep::drop : LoopStep::ended;
        }
        case WM_LBUTTONDOWN:
            if (contains_screen_point(set, m.pt)) return LoopStep::dispatch;
            cleanup();
            // A press elsewhere closes the drop-down and is posted again to reach its target. One
            // on the button is swallowed, since it would otherwise press the button again.
            if (!contains_screen_point(anchor, m.pt)) ::PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
            return LoopStep::ended;
        case WM_LBUTTONUP:
            // The release of the click that opened the drop-down is dropped here. It ends the loop
            // only when the set holds the capture, that is, after a press or drag in a tracking
            // set.
            if (::GetCapture() != set) return LoopStep::drop;
            cleanup();
            if (::IsWindow(popup)) ::SendMessageA(popup, WM_LBUTTONUP, m.wParam, m.lParam);
            return LoopStep::ended;
        default:
            return LoopStep::dispatch;
        }
    };
    return control_detail::run_dropdown_loop(popup, frame, step, cleanup);
}
