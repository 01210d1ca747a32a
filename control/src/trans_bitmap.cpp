// CTransBitmap: transparent drawing through a cached mask.
#include "ctransbitmap.h"

#include <typeinfo>

namespace {

// A memory DC like dc holding bitmap, both given back at the end.
class Holding {
  public:
    // If the DC cannot be made, or the bitmap cannot be selected (a null handle, or one already
    // selected into another DC), old_ stays null and ok() is false.
    Holding(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)) {
        if (dc_) old_ = SelectObject(dc_, bitmap);
    }
    // The old object goes back in first, so that the bitmap is free to be deleted or selected
    // elsewhere once this object has gone.
    ~Holding() {
        if (old_) SelectObject(dc_, old_);
        if (dc_) DeleteDC(dc_);
    }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;
    bool ok() const { return old_ != nullptr; }
    operator HDC() const { return dc_; }

  private:
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

CGdiObject* make_trans() {
    return new CTransBitmap;
}
// Only an exact CTransBitmap matches, not a class derived from it.
bool is_trans(const CGdiObject* o) {
    return typeid(*o) == typeid(CTransBitmap);
}

} // namespace

CTransBitmap::CTransBitmap() {
    CommonConstruct();
}

CTransBitmap::~CTransBitmap() {
    if (m_hMask) ::DeleteObject(m_hMask);
}

void CTransBitmap::CommonConstruct() {
    m_nWidth = 0;
    m_nHeight = 0;
    m_hMask = nullptr;
    m_clrTransparent = RGB(255, 255, 255);
}

// The cast relies on make_trans and is_trans naming the same class as this function; change them
// together.
CTransBitmap* PASCAL CTransBitmap::FromHandle(HBITMAP bitmap) {
    return static_cast<CTransBitmap*>(AfxTemporaryGdiObject(bitmap, &make_trans, &is_trans));
}

// The mask and the cached size belong to the bitmap being deleted. Dropping them here makes the
// next bitmap measure itself and build its own mask.
int CTransBitmap::DeleteObject() {
    if (m_hMask) ::DeleteObject(m_hMask);
    m_hMask = nullptr;
    m_nWidth = m_nHeight = 0;
    return CGdiObject::DeleteObject();
}

void CTransBitmap::GetMetrics() {
    BITMAP bm{};
    // With no bitmap, or on a failed query, both sizes become 0, which GetWidth and GetHeight take
    // as not yet measured.
    if (!m_hObject || !::GetObjectA(m_hObject, sizeof bm, &bm)) bm = BITMAP{};
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
}

int CTransBitmap::GetWidth() {
    if (!m_nWidth || !m_nHeight) GetMetrics();
    return m_nWidth;
}

int CTransBitmap::GetHeight() {
    if (!m_nWidth || !m_nHeight) GetMetrics();
    return m_nHeight;
}

void CTransBitmap::SetTransparencyColor(COLORREF colour) {
    // A mask made for another colour would keep the old colour's pixels.
    if (colour != m_clrTransparent && m_hMask) {
        ::DeleteObject(m_hMask);
        m_hMask = nullptr;
    }
    m_clrTransparent = colour;
}

void CTransBitmap::Draw(CDC* target, int x, int y, int transparent) {
    Draw(target, x, y, GetWidth(), GetHeight(), 0, 0, transparent);
}

void CTransBitmap::Draw(CDC* target, int x, int y, int cx, int cy, int sx, int sy, int transparent) {
    if (transparent)
        DrawTransBitmap(target, x, y, cx, cy, sx, sy);
    else
        DrawBitmap(target, x, y, cx, cy, sx, sy);
}

void CTransBitmap::DrawBitmap(CDC* target, int x, int y, int cx, int cy, int sx, int sy) {
    if (!target) return;
    Holding image(target->m_hDC, static_cast<HBITMAP>(m_hObject));
    if (image.ok()) ::BitBlt(target->m_hDC, x, y, cx, cy, image, sx, sy, SRCCOPY);
}

// Blitting colour to monochrome turns each pixel equal to the source DC's background colour into 1
// and the others into 0. With that colour set to m_clrTransparent, 1 marks transparent pixels. On
// failure m_hMask ends up null and the callers draw nothing.
void CTransBitmap::CreateMask(HDC dc) {
    if (m_hMask) ::DeleteObject(m_hMask);
    m_hMask = ::CreateBitmap(GetWidth(), GetHeight(), 1, 1, nullptr);
    if (!m_hMask) return;
    Holding image(dc, static_cast<HBITMAP>(m_hObject));
    Holding mask(dc, m_hMask);
    if (!image.ok() || !mask.ok()) {
        ::DeleteObject(m_hMask);
        m_hMask = nullptr;
        return;
    }
    ::SetBkColor(image, m_clrTransparent);
    ::BitBlt(mask, 0, 0, GetWidth(), GetHeight(), image, 0, 0, SRCCOPY);
}

void CTransBitmap::DrawTransBitmap(CDC* target, int x, int y, int cx, int cy, int sx, int sy) {
    if (!target) return;
    const HDC t = target->m_hDC;
    if (!m_hMask) CreateMask(t);
    if (!m_hMask) return;
    // The steps are combined in a bitmap of the target's own format, so the target changes in a
    // single blit and does not flicker.
    HBITMAP off = ::CreateBitmap(cx, cy, ::GetDeviceCaps(t, PLANES), ::GetDeviceCaps(t, BITSPIXEL), nullptr);
    if (!off) return;
    {
        // This block ends before off is deleted, because a bitmap still selected into a DC cannot
        // be deleted.
        Holding work(t, off);
        Holding image(t, static_cast<HBITMAP>(m_hObject));
        Holding mask(t, m_hMask);
        // XOR, AND, XOR: where the mask is 1 it blits as white and the target survives, where it
        // is 0 it blits as black and the image replaces it. With target 0x0F and image 0x3C, the
        // first XOR gives 0x33; kept, 0x33 ^ 0x3C is 0x0F again, while cleared, 0 ^ 0x3C is 0x3C.
        if (work.ok() && image.ok() && mask.ok()) {
            ::BitBlt(work, 0, 0, cx, cy, t, x, y, SRCCOPY);
            ::SetBkColor(work, RGB(255, 255, 255));
            ::SetTextColor(work, RGB(0, 0, 0));
            ::BitBlt(work, 0, 0, cx, cy, image, sx, sy, SRCINVERT);
            ::BitBlt(work, 0, 0, cx, cy, mask, sx, sy, SRCAND);
            ::BitBlt(work, 0, 0, cx, cy, image, sx, sy, SRCINVERT);
            ::BitBlt(t, x, y, cx, cy, work, 0, 0, SRCCOPY);
        }
    }
    ::DeleteObject(off);
}

// The same three blits as DrawTransBitmap, but straight on the target: no work bitmap is needed,
// though the steps in between can show on a screen. The target's two colours are put back
// afterwards.
void CTransBitmap::DrawOnDC(CDC* target, int x, int y, int cx, int cy, int sx, int sy) {
    if (!target) return;
    const HDC t = target->m_hDC;
    if (!m_hMask) CreateMask(t);
    if (!m_hMask) return;
    Holding image(t, static_cast<HBITMAP>(m_hObject));
    Holding mask(t, m_hMask);
    if (!image.ok() || !mask.ok()) return;
    // Black and white for the mask's two values, whatever the target had.
    const COLORREF background = ::SetBkColor(t, RGB(255, 255, 255));
    const COLORREF text = ::SetTextColor(t, RGB(0, 0, 0));
    ::BitBlt(t, x, y, cx, cy, image, sx, sy, SRCINVERT);
    ::BitBlt(t, x, y, cx, cy, mask, sx, sy, SRCAND);
    ::BitBlt(t, x, y, cx, cy, image, sx, sy, SRCINVERT);
    ::SetBkColor(t, background);
    ::SetTextColor(t, text);
}
