// Drawing toolbar buttons: frame, face, 3-D edges, the glyph from the
// strip, the embossed mask of disabled and indeterminate buttons and the
// dither of checked ones; the shared DCs and brush; the active focus.
#include "toolbar_drawing.h"

#include "bitmap_drawing.h"
#include "ytoolbar.h"

namespace {

// Paints a toolbar's buttons from an image strip, working through memory DCs that all toolbars
// share. DoPaint calls PrepareDrawButton, then DrawButton for the buttons, then EndDrawButton; in
// between, this toolbar's strip and a mono bitmap sit selected in the shared DCs, so the two calls
// must pair up. DrawButton has CreateMask turn a glyph into a black and white stencil for the
// disabled, indeterminate and checked looks. Flyout arrows and the focus frame go straight to the
// target DC afterwards. MakeToolbarDrawing must have succeeded before any painting.
ToolbarDrawing state;

struct Release {
    ~Release() {
        if (state.glyph) DeleteDC(state.glyph);
        if (state.mono) DeleteDC(state.mono);
        if (state.dither) DeleteObject(state.dither);
        state = ToolbarDrawing{};
    }
} release;

HBRUSH make_dither() {
    HBITMAP b = CreateDitherBitmap();
    if (!b) return nullptr;
    HBRUSH brush = CreatePatternBrush(b);
    // The pattern brush keeps its own copy of the pattern, so the bitmap can go at once.
    DeleteObject(b);
    return brush;
}

// Raster operations: the brush where the mono source is black (else the
// destination), and the brush where it is white.
constexpr DWORD kBrushWhereBlack = 0xB8074A;
constexpr DWORD kBrushWhereWhite = 0xE20746;

} // namespace

ToolbarDrawing& SharedToolbarDrawing() {
    return state;
}

// Only parts still missing are made, so a repeated call costs little and a call after a failure
// retries just what failed.
void MakeToolbarDrawing() {
    if (!state.glyph) state.glyph = CreateCompatibleDC(nullptr);
    if (!state.mono) state.mono = CreateCompatibleDC(nullptr);
    if (!state.dither) state.dither = make_dither();
    if (!state.glyph || !state.mono || !state.dither) AfxThrowResourceException();
}

void RebuildToolbarDither() {
    if (HBRUSH b = make_dither()) {
        if (state.dither) DeleteObject(state.dither);
        state.dither = b;
    }
}

// TRUE obliges the caller to call EndDrawButton; after FALSE nothing stays selected. The mono
// bitmap covers the button without its 1 pixel frame: 22 x 20 for a 24 x 22 button.
BOOL YToolBar::PrepareDrawButton() {
    const int w = m_sizeButton.cx - 2, h = m_sizeButton.cy - 2;
    if (!m_hbmImages || w <= 0 || h <= 0) return FALSE;
    m_hbmOldGlyph = static_cast<HBITMAP>(SelectObject(state.glyph, m_hbmImages));
    if (!m_hbmOldGlyph) return FALSE;
    m_hbmMono = CreateBitmap(w, h, 1, 1, nullptr);
    m_hbmOldMono = m_hbmMono ? static_cast<HBITMAP>(SelectObject(state.mono, m_hbmMono)) : nullptr;
    if (!m_hbmOldMono) {
        EndDrawButton();
        return FALSE;
    }
    return TRUE;
}

// The old bitmaps go back first, because GDI does not delete a bitmap that is still selected in a
// DC. Clearing the handles makes a second call harmless and lets this also undo a half-done
// PrepareDrawButton.
void YToolBar::EndDrawButton() {
    if (m_hbmOldMono) SelectObject(state.mono, m_hbmOldMono);
    if (m_hbmMono) DeleteObject(m_hbmMono);
    if (m_hbmOldGlyph) SelectObject(state.glyph, m_hbmOldGlyph);
    m_hbmOldMono = m_hbmMono = m_hbmOldGlyph = nullptr;
}

void YToolBar::CreateMask(int image, CPoint offset, BOOL highlight, BOOL highlightShadow) {
    const int w = m_sizeButton.cx - 2, h = m_sizeButton.cy - 2;
    const int sx = image * m_sizeImage.cx;
    PatBlt(state.mono, 0, 0, w, h, WHITENESS);
    // White where the glyph shows the face (and the highlight).
    SetBkColor(state.glyph, GetSysColor(COLOR_BTNFACE));
    // Copying colour to mono turns source pixels of the source DC's background colour white and
    // the others black, so the SetBkColor before it decides what counts as empty.
    BitBlt(state.mono, offset.x, offset.y, m_sizeImage.cx, m_sizeImage.cy, state.glyph, sx, 0, SRCCOPY);
    if (highlight) {
        SetBkColor(state.glyph, GetSysColor(COLOR_BTNHIGHLIGHT));
        BitBlt(state.mono, offset.x, offset.y, m_sizeImage.cx, m_sizeImage.cy, state.glyph, sx, 0, SRCPAINT);
        // ANDs the mask with itself one pixel right and down. The black shape grows by its own
        // shadow, which is where DrawButton puts the highlight copy of a disabled glyph, so the
        // dither leaves that copy alone.
        if (highlightShadow) BitBlt(state.mono, 1, 1, w - 1, h - 1, state.mono, 0, 0, SRCAND);
    }
}

void YToolBar::DrawButton(CDC* dc, int x, int y, int image, UINT style) {
    const HDC d = dc->GetSafeHdc();
    const int w = m_sizeButton.cx - 2, h = m_sizeButton.cy - 2;
    const COLORREF frame = GetSysColor(COLOR_WINDOWFRAME), face = GetSysColor(COLOR_BTNFACE),
                   shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The frame lines stop one pixel short of the corners, which stay as the background left them.
    dc->FillSolidRect(x + 1, y, w, 1, frame);
    dc->FillSolidRect(x + 1, y + h + 1, w, 1, frame);
    dc->FillSolidRect(x, y + 1, 1, h, frame);
    dc->FillSolidRect(x + w + 1, y + 1, 1, h, frame);
    dc->FillSolidRect(x + 1, y + 1, w, h, face);
    // Relative to the face, not the frame: a 16 x 15 glyph on a 22 x 20 face gets (2, 2), and (3,
    // 3) once the button is pressed or checked.
    CPoint offset((w - m_sizeImage.cx - 1) / 2, (h - m_sizeImage.cy) / 2);
    const bool pressed = style & TBBS_PRESSED, disabled = style & TBBS_DISABLED;
    if (style & (TBBS_PRESSED | TBBS_CHECKED)) {
        dc->Draw3dRect(x + 1, y + 1, w, h, shadow, face);
        offset.Offset(1, 1);
    } else {
        dc->Draw3dRect(x + 1, y + 1, w, h, light, shadow);
        // A second shadow line inside the raised edge; the dither size below has to spare it.
        dc->FillSolidRect(x + 2, y + h - 1, w - 2, 1, shadow);
        dc->FillSolidRect(x + w - 1, y + 2, 1, h - 2, shadow);
    }
    // An image past the strip (a record without its slot) shows no glyph.
    if (image < 0 || image >= GetNumberImages()) return;
    // Pressed wins over disabled: the glyph appears in its own colours and no mask or dither
    // follows.
    if (pressed || !disabled) {
        BitBlt(d, x + 1 + offset.x, y + 1 + offset.y, m_sizeImage.cx, m_sizeImage.cy, state.glyph,
               image * m_sizeImage.cx, 0, SRCCOPY);
        if (pressed) return;
    }
    if (style & (TBBS_DISABLED | TBBS_INDETERMINATE)) {
        CreateMask(image, offset, TRUE, FALSE);
        // A mono source takes the target's text colour for black and its background colour for
        // white. Pure black and white give the raster operations all-zero and all-one bits to
        // choose by.
        SetTextColor(d, RGB(0, 0, 0));
        SetBkColor(d, RGB(255, 255, 255));
        // The highlight copy goes one pixel right and down and must come first, so that the shadow
        // copy lies over it and the glyph looks engraved.
        if (disabled) {
            HGDIOBJ old = SelectObject(d, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            BitBlt(d, x + 2, y + 2, w, h, state.mono, 0, 0, kBrushWhereBlack);
            SelectObject(d, old);
        }
        HGDIOBJ old = SelectObject(d, GetSysColorBrush(COLOR_BTNSHADOW));
        BitBlt(d, x + 1, y + 1, w, h, state.mono, 0, 0, kBrushWhereBlack);
        SelectObject(d, old);
    }
    if (style & (TBBS_CHECKED | TBBS_INDETERMINATE)) {
        HGDIOBJ old = SelectObject(d, state.dither);
        if (!old) return;
        // The mask is built one pixel up and left because it is copied to x + 2, y + 2 instead of
        // x + 1, y + 1; the two shifts cancel and it lines up with the glyph.
        CreateMask(image, CPoint(offset.x - 1, offset.y - 1), TRUE, disabled);
        SetTextColor(d, RGB(0, 0, 0));
        SetBkColor(d, RGB(255, 255, 255));
        // With w = 22 the area inside the edge is x + 2 to x + 21, 20 pixels. An indeterminate
        // button that is not checked is raised, with its inner shadow line at x + 21, so it gets
        // 19.
        const int less = (style & TBBS_INDETERMINATE) ? 3 : 2;
        BitBlt(d, x + 2, y + 2, w - less, h - less, state.mono, 0, 0, kBrushWhereWhite);
        SelectObject(d, old);
    }
}

// The side strips leave out the rows of the top and bottom strips, since a pixel inverted twice
// would be back where it was. For the same reason a second call with the same r removes the frame.
void InvertFocusFrame(HDC dc, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    PatBlt(dc, r.left, r.top, w, 3, DSTINVERT);
    PatBlt(dc, r.left, r.bottom - 3, w, 3, DSTINVERT);
    PatBlt(dc, r.left, r.top + 3, 3, h - 6, DSTINVERT);
    PatBlt(dc, r.right - 3, r.top + 3, 3, h - 6, DSTINVERT);
}

void YToolBar::DoPaint(CDC* dc) {
    CControlBar::DoPaint(dc);
    if (!m_hbmImages || !PrepareDrawButton()) return;
    for (int i = 0; i < m_nCount; ++i) {
        const AFX_TBBUTTON& b = m_pData[i];
        if (b.nStyle & TBBS_SEPARATOR) continue;
        CRect r(0, 0, 0, 0);
        GetItemRect(i, &r);
        if (r.IsRectEmpty()) continue;
        DrawButton(dc, r.left, r.top, ImagePosition(i), b.nStyle);
    }
    EndDrawButton();
    for (int i = 0; i < m_nCount; ++i)
        if (IsFlyout(i)) DrawFlyoutSymbol(dc, i);
    // Comes last because it inverts what is already on dc; anything drawn later would break the
    // frame.
    if (m_pBar == this && m_nIndex >= 0 && m_nIndex < m_nCount) {
        CRect r(0, 0, 0, 0);
        GetItemRect(m_nIndex, &r);
        InvertFocusFrame(dc->GetSafeHdc(), r);
    }
}

// Draws a seven pixel arrow: a black line of three, a row of shadow, black, shadow, and a black
// tip. Pressing moves it one pixel only where it is measured from the right or bottom edge. On an
// unpressed floating button with right 24 and bottom 22 the line runs from (18, 16) to (20, 16)
// and the tip is (19, 18).
void YToolBar::DrawFlyoutSymbol(CDC* dc, int index) {
    if (index < 0 || index >= m_nCount) return;
    CRect r(0, 0, 0, 0);
    GetItemRect(index, &r);
    const bool pressed = (m_pData[index].nStyle & TBBS_PRESSED) != 0;
    // A floating bar has no dock side; top alignment takes the last branch below, so its arrow
    // points down.
    const DWORD align = IsFloating() ? CBRS_ALIGN_TOP : (m_dwStyle & CBRS_ALIGN_ANY);
    // From a corner of the button: the line's start, its direction and the
    // way the arrow points (away from the dock side).
    POINT p{};
    POINT line{}, point{};
    if (align & CBRS_ALIGN_LEFT) {
        p = {r.right - (pressed ? 5 : 6), r.bottom - (pressed ? 3 : 4)};
        line = {0, -1}, point = {1, 0};
    } else if (align & CBRS_ALIGN_RIGHT) {
        p = {r.left + 4, r.bottom - (pressed ? 3 : 4)};
        line = {0, -1}, point = {-1, 0};
    } else if (align & CBRS_ALIGN_BOTTOM) {
        p = {r.right - (pressed ? 5 : 6), r.top + 4};
        line = {1, 0}, point = {0, -1};
    } else {
        p = {r.right - (pressed ? 5 : 6), r.bottom - (pressed ? 5 : 6)};
        line = {1, 0}, point = {0, 1};
    }
    const HDC d = dc->GetSafeHdc();
    const COLORREF black = RGB(0, 0, 0), shadow = ::GetSysColor(COLOR_BTNSHADOW);
    for (int k = 0; k < 3; ++k)
        ::SetPixel(d, p.x + k * line.x, p.y + k * line.y, black);
    const POINT mid{p.x + line.x, p.y + line.y};
    ::SetPixel(d, p.x + point.x, p.y + point.y, shadow);
    ::SetPixel(d, p.x + 2 * line.x + point.x, p.y + 2 * line.y + point.y, shadow);
    ::SetPixel(d, mid.x + point.x, mid.y + point.y, black);
    ::SetPixel(d, mid.x + 2 * point.x, mid.y + 2 * point.y, black);
}
