// CDC, CPaintDC and CClientDC.
#include "handle_map.h"

#include <algorithm>
#include <new>

// Wraps GDI device contexts in objects. CDC keeps one handle in m_hDC and m_hAttribDC, set
// together by Attach and cleared together by Detach, and its drawing calls hand m_hDC to GDI.
// CPaintDC and CClientDC borrow a window's DC in the constructor and return it in the destructor,
// detaching it so that the base destructor finds nothing to delete. The drag frame at the end
// works by inverting pixels, so drawing the same frame twice restores the screen.
IMPLEMENT_DYNAMIC(CDC, CObject)
IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

CDC::CDC() : m_hDC(nullptr), m_hAttribDC(nullptr) {}

CDC::~CDC() {
    // Whatever is still attached is deleted here, so a DC that came from GetDC or BeginPaint must
    // be detached before its object dies.
    if (m_hDC) ::DeleteDC(m_hDC);
}

CDC::operator HDC() const {
    return m_hDC;
}

HDC CDC::GetSafeHdc() const {
    return m_hDC;
}

CDC* PASCAL CDC::FromHandle(HDC dc) {
    if (!dc) return nullptr;
    auto& map = sorrelin_mfc::window_maps().dcs;
    const auto it = map.find(dc);
    if (it != map.end()) return it->second;
    auto* o = new (std::nothrow) CDC;
    if (!o) AfxThrowMemoryException();
    try {
        // Entered in the map before Attach: if the map runs out of memory, the new object is
        // deleted while still empty and the caller's DC survives.
        map.emplace(dc, o);
    } catch (const std::bad_alloc&) {
        delete o;
        AfxThrowMemoryException();
    }
    o->Attach(dc);
    return o;
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
    // Tested before a DC is made, because Attach would refuse it and the new handle would be lost.
    if (m_hDC) return FALSE;
    return Attach(::CreateCompatibleDC(dc ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC() {
    if (!m_hDC) return FALSE;
    // Detach comes first, so the destructor cannot delete the same handle a second time.
    return ::DeleteDC(Detach());
}

CGdiObject* CDC::SelectObject(CGdiObject* object) {
    if (!object) return nullptr;
    // The result stands for the object selected before, which the caller selects back when done.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, object->m_hObject));
}

CBitmap* CDC::SelectObject(CBitmap* bitmap) {
    if (!bitmap) return nullptr;
    // GDI replaces like with like, so what comes back for a bitmap is a bitmap and the cast holds;
    // the brush, pen and font versions rest on the same rule.
    return CBitmap::FromHandle(static_cast<HBITMAP>(::SelectObject(m_hDC, bitmap->m_hObject)));
}

CBrush* CDC::SelectObject(CBrush* brush) {
    if (!brush) return nullptr;
    return CBrush::FromHandle(static_cast<HBRUSH>(::SelectObject(m_hDC, brush->m_hObject)));
}

CPen* CDC::SelectObject(CPen* pen) {
    if (!pen) return nullptr;
    return CPen::FromHandle(static_cast<HPEN>(::SelectObject(m_hDC, pen->m_hObject)));
}

CPoint CDC::MoveTo(int x, int y) {
    // Zeroed so that the returned point is defined even when the call fails.
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::LineTo(int x, int y) {
    return ::LineTo(m_hDC, x, y);
}

BOOL CDC::Rectangle(int left, int top, int right, int bottom) {
    return ::Rectangle(m_hDC, left, top, right, bottom);
}

BOOL CDC::Rectangle(LPCRECT rect) {
    // A null rectangle draws nothing and gives FALSE.
    return rect && ::Rectangle(m_hDC, rect->left, rect->top, rect->right, rect->bottom);
}

void CDC::DrawFocusRect(LPCRECT rect) {
    ::DrawFocusRect(m_hDC, rect);
}

CGdiObject* CDC::SelectStockObject(int index) {
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

COLORREF CDC::GetTextColor() const {
    return ::GetTextColor(m_hDC);
}

COLORREF CDC::GetBkColor() const {
    return ::GetBkColor(m_hDC);
}

CPoint CDC::SetBrushOrg(int x, int y) {
    POINT old{0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

int CDC::GetDeviceCaps(int index) const {
    return ::GetDeviceCaps(m_hDC, index);
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int srcX, int srcY, DWORD rop) {
    // A null source suits raster operations that read none, such as PATCOPY.
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, srcX, srcY, rop);
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF colour) {
    // Size becomes edges: x 10 and cx 5 give right 15, and as FillRect leaves out the right edge,
    // columns 10 to 14 are painted.
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, colour);
}

void CDC::Draw3dRect(LPCRECT rect, COLORREF topLeft, COLORREF bottomRight) {
    if (rect) Draw3dRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF topLeft, COLORREF bottomRight) {
    // The top and left strips stop one pixel short, leaving those corners to bottomRight. With x
    // and y 0, cx 10 and cy 6, the top covers columns 0 to 8, the left rows 0 to 4, the right
    // column 9 and the bottom row 5.
    FillSolidRect(x, y, cx - 1, 1, topLeft);
    FillSolidRect(x, y, 1, cy - 1, topLeft);
    FillSolidRect(x + cx - 1, y, 1, cy, bottomRight);
    FillSolidRect(x, y + cy - 1, cx, 1, bottomRight);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
    return ::SetPixel(m_hDC, x, y, colour);
}

BOOL CDC::Attach(HDC dc) {
    // Refusing a second handle keeps the first from being lost without a delete.
    if (!dc || m_hDC) return FALSE;
    m_hDC = m_hAttribDC = dc;
    return TRUE;
}

HDC CDC::Detach() {
    const HDC dc = m_hDC;
    m_hDC = m_hAttribDC = nullptr;
    return dc;
}

COLORREF CDC::SetTextColor(COLORREF colour) {
    return ::SetTextColor(m_hDC, colour);
}

COLORREF CDC::SetBkColor(COLORREF colour) {
    return ::SetBkColor(m_hDC, colour);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop) {
    return ::PatBlt(m_hDC, x, y, width, height, rop);
}

void CDC::FillSolidRect(LPCRECT rect, COLORREF colour) {
    if (!rect) return;
    HBRUSH brush = CreateSolidBrush(colour);
    // Thrown before anything is painted.
    if (!brush) AfxThrowMemoryException();
    ::FillRect(m_hDC, rect, brush);
    DeleteObject(brush);
}

void CDC::FillRect(LPCRECT rect, HBRUSH brush) {
    ::FillRect(m_hDC, rect, brush);
}

COLORREF CDC::GetPixel(int x, int y) const {
    return ::GetPixel(m_hDC, x, y);
}

// The window must not be null here, unlike in CClientDC.
CPaintDC::CPaintDC(CWnd* window) : m_hWnd(window->m_hWnd) {
    m_ps = PAINTSTRUCT{};
    if (!Attach(::BeginPaint(m_hWnd, &m_ps))) AfxThrowMemoryException();
}

CPaintDC::~CPaintDC() {
    ::EndPaint(m_hWnd, &m_ps);
    // EndPaint has already given the DC back; left attached, it would be deleted by ~CDC.
    Detach();
}

// Without a window, GetDC(nullptr) gives the DC of the whole screen.
CClientDC::CClientDC(CWnd* window) : m_hWnd(window ? window->m_hWnd : nullptr) {
    if (!Attach(::GetDC(m_hWnd))) AfxThrowResourceException();
}

CClientDC::~CClientDC() {
    ::ReleaseDC(m_hWnd, Detach());
}

namespace {

// Inverts the frame of r, size thick, with the brush selected in dc:
// every pixel of the frame once.
void invert_frame(HDC dc, const RECT& r, SIZE size) {
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0 || size.cx <= 0 || size.cy <= 0) return;
    // A frame thicker than the rectangle is cut to its size.
    const LONG cy = std::min<LONG>(size.cy, h), cx = std::min<LONG>(size.cx, w);
    ::PatBlt(dc, r.left, r.top, w, cy, PATINVERT);
    // The lower strip starts no higher than the upper one ends, since pixels inverted twice would
    // vanish. Height 10 and thickness 6 give rows 0 to 5, then 6 to 9, and no middle.
    const LONG bottom = std::max(r.top + cy, r.bottom - cy);
    if (r.bottom > bottom) ::PatBlt(dc, r.left, bottom, w, r.bottom - bottom, PATINVERT);
    const LONG middle = bottom - (r.top + cy);
    if (middle <= 0) return;
    ::PatBlt(dc, r.left, r.top + cy, cx, middle, PATINVERT);
    const LONG right = std::max(r.left + cx, r.right - cx);
    if (r.right > right) ::PatBlt(dc, right, r.top + cy, r.right - right, middle, PATINVERT);
}

} // namespace

void CDC::DrawDragRect(LPCRECT rect, SIZE size, LPCRECT last, SIZE lastSize, CBrush* brush, CBrush* lastBrush) {
    if (!m_hDC) return;
    if (!brush) brush = GetHalftoneBrush();
    if (!lastBrush) lastBrush = brush;
    // The old frame is inverted again to remove it, which works when last, lastSize and lastBrush
    // are what it was drawn with.
    if (last && lastBrush) {
        HGDIOBJ old = ::SelectObject(m_hDC, static_cast<HBRUSH>(lastBrush->m_hObject));
        invert_frame(m_hDC, *last, lastSize);
        if (old) ::SelectObject(m_hDC, old);
    }
    if (rect && brush) {
        HGDIOBJ old = ::SelectObject(m_hDC, static_cast<HBRUSH>(brush->m_hObject));
        invert_frame(m_hDC, *rect, size);
        if (old) ::SelectObject(m_hDC, old);
    }
}

CBrush* PASCAL CDC::GetHalftoneBrush() {
    // Made at the first call and shared by later ones, so callers must not delete it.
    static CBrush* halftone = [] {
        static const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
        auto* brush = new CBrush;
        if (HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, rows)) {
            brush->Attach(::CreatePatternBrush(bits));
            ::DeleteObject(bits);
        }
        return brush;
    }();
    // Null when the brush could not be made; DrawDragRect then skips that frame.
    return halftone->m_hObject ? halftone : nullptr;
}
