// YButton, its drawing and its self-deleting variant.
#include "ybutton.h"

#include "bitmap_drawing.h"
#include "button_drawing.h"
#include "control_class.h"

namespace {

// Implements a toolbar-like push button with an image, check states and an optional drop-down part
// at its right. m_nButtonStyle holds the TBBS_ flags of the main part and m_nDropDownStyle those
// of the arrow part; the mouse handlers change them and invalidate, and OnPaint draws both parts
// from them. A press on the main part takes the capture, and the click goes to the owner as
// WM_COMMAND on release, while a press on the arrow is reported at once. Messages to the owner
// pass through TellOwner, whose result must be checked before the object is used again, since the
// owner may destroy the button meanwhile.
constexpr DWORD kDropDownBit = 0x0001;

COLORREF sys(int index) {
    return GetSysColor(index);
}

} // namespace

// Declared ahead because the traits name this class as their Variant, while its definition needs
// YButton's traits to be in place.
class YButtonAutoCreated;

template <> struct YControlTraits<YButton> {
    static constexpr const char* name = "ybutton";
    static constexpr UINT style = CS_GLOBALCLASS;
    static constexpr const char* base = nullptr;
    using Variant = YButtonAutoCreated;
};

// A "ybutton" of a template: its image from the window text, its button
// style from the window style's low word.
class YButtonAutoCreated : public YSelfDeleting<YButton> {
  protected:
    afx_msg BOOL OnNcCreate(LPCREATESTRUCTA cs);
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(YButtonAutoCreated, YSelfDeleting<YButton>)
ON_WM_NCCREATE()
END_MESSAGE_MAP()

BOOL YButtonAutoCreated::OnNcCreate(LPCREATESTRUCTA cs) {
    if (cs) {
        LoadBitmapA(cs->lpszName);
        // TBBS_CHECKED, TBBS_PRESSED and TBBS_DISABLED lie in the high word, so a template can
        // give kind bits such as TBBS_CHECKBOX, and the button starts with no state set.
        m_nButtonStyle = LOWORD(static_cast<DWORD>(cs->style));
    }
    return static_cast<BOOL>(Default());
}

IMPLEMENT_DYNAMIC(YButton, CWnd)

BEGIN_MESSAGE_MAP(YButton, CWnd)
ON_MESSAGE(BM_SETCHECK, OnSetCheck)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SYSCOLORCHANGE()
ON_WM_PAINT()
ON_WM_LBUTTONDBLCLK()
ON_WM_ENABLE()
ON_WM_GETDLGCODE()
ON_WM_CANCELMODE()
END_MESSAGE_MAP()

YButton::YButton()
    : m_nButtonStyle(0), m_nDropDownStyle(0), m_nDropDownWidth(14), m_hBitmap(nullptr), m_hResource(nullptr),
      m_hResourceInstance(nullptr), m_nTracking(0), m_bDropDownActive(0) {
    MakeButtonDrawing();
}

YButton::~YButton() {
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
}

int YButton::Create(CWnd* parent, CRect rectangle, DWORD style, UINT id) {
    return CWnd::Create(nullptr, nullptr, style | WS_CHILD, rectangle, parent, id);
}

int YButton::RegisterControlClass() {
    return YControlClass<YButton>::Register();
}

// Replaces the image by a bitmap resource mapped to the system colours. The old image goes first,
// so after a failure the button has none and 0 is returned.
int YButton::LoadBitmapA(const char* name) {
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    const HINSTANCE instance = AfxGetResourceHandle();
    HRSRC r = FindResourceA(instance, name, RT_BITMAP);
    // Without a resource nothing is remembered, so that a change of the
    // system colours brings no older image back.
    m_hResource = r;
    m_hResourceInstance = r ? instance : nullptr;
    if (!r) return 0;
    m_hBitmap = LoadSysColorBitmap(instance, r);
    return m_hBitmap != nullptr;
}

int YButton::LoadBitmapA(UINT id) {
    // The number travels as a resource name in pointer form, which has room for 16 bits.
    return LoadBitmapA(MAKEINTRESOURCEA(LOWORD(id)));
}

// Copies the given bitmap, so the caller keeps its own and the button owns the copy. On failure
// the button is left without an image.
int YButton::LoadBitmapA(HBITMAP bitmap) {
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    m_hBitmap = nullptr;
    // The copy is not the resource's image: a change of the system colours
    // must not put that back.
    m_hResource = nullptr;
    m_hResourceInstance = nullptr;
    const CSize size = GetBitmapSize(bitmap);
    if (size.cx <= 0 || size.cy <= 0) return 0;
    HBITMAP copy = nullptr;
    if (HDC screen = ::GetDC(nullptr)) {
        // Made for the screen DC: a new memory DC holds a monochrome bitmap, and a copy compatible
        // with it would lose the colours.
        copy = ::CreateCompatibleBitmap(screen, size.cx, size.cy);
        ::ReleaseDC(nullptr, screen);
    }
    if (!copy) return 0;
    HDC from = ::CreateCompatibleDC(nullptr), to = ::CreateCompatibleDC(nullptr);
    const HGDIOBJ old_from = from ? ::SelectObject(from, bitmap) : nullptr;
    const HGDIOBJ old_to = to ? ::SelectObject(to, copy) : nullptr;
    const bool copied = old_from && old_to && ::BitBlt(to, 0, 0, size.cx, size.cy, from, 0, 0, SRCCOPY);
    // Both bitmaps leave their DCs before the copy may be deleted below, as GDI does not delete a
    // bitmap that is still selected.
    if (old_from) ::SelectObject(from, old_from);
    if (old_to) ::SelectObject(to, old_to);
    if (from) ::DeleteDC(from);
    if (to) ::DeleteDC(to);
    if (!copied) {
        ::DeleteObject(copy);
        return 0;
    }
    m_hBitmap = copy;
    return 1;
}

void YButton::SizeToContent() {
    const CSize size = GetBitmapSize(m_hBitmap);
    // A 16 by 15 image gives a button of 22 by 21. DrawButton then computes an offset of (1, 2)
    // and puts the image at (2, 3), inside the frame and the raised edges.
    SetWindowPos(nullptr, 0, 0, size.cx + 6, size.cy + 6, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

void YButton::SetButtonStyle(UINT style) {
    if (style == m_nButtonStyle) return;
    const UINT old = m_nButtonStyle;
    m_nButtonStyle = style;
    // A pressed button looks the same whatever its other flags are, since DrawButton skips the
    // disabled, checked and indeterminate effects then. Going from pressed to pressed therefore
    // needs no repaint.
    if (!((old & TBBS_PRESSED) && (style & TBBS_PRESSED))) InvalidateButton();
}

UINT YButton::GetButtonStyle() const {
    return m_nButtonStyle;
}

int YButton::IsDropDown() {
    // The bit is read from the window style, not from m_nButtonStyle, so SetButtonStyle cannot add
    // or remove the arrow part.
    return (GetStyle() & kDropDownBit) ? 1 : 0;
}

void YButton::InvalidateButton() {
    CRect r;
    GetClientRect(&r);
    if (IsDropDown()) r.right -= m_nDropDownWidth + 1;
    // No erasing is asked for, because DrawButton fills the whole face itself and an erase before
    // it would flicker.
    InvalidateRect(&r, FALSE);
}

void YButton::InvalidateDropDown() {
    CRect r;
    GetClientRect(&r);
    r.left = r.right - m_nDropDownWidth;
    InvalidateRect(&r, FALSE);
}

CSize YButton::GetBitmapSize(HBITMAP bitmap) {
    BITMAP bm{};
    if (!bitmap || !::GetObjectA(bitmap, sizeof bm, &bm)) return CSize(0, 0);
    return CSize(bm.bmWidth, bm.bmHeight);
}

// Together with HitDropDown this splits the client area without overlap: at a width of 40 and an
// arrow width of 14, x from 0 to 25 is the main part and 26 to 39 the arrow.
int YButton::HitButton(const CPoint& point) const {
    CRect r;
    GetClientRect(&r);
    if (GetStyle() & kDropDownBit) r.right -= m_nDropDownWidth;
    return r.PtInRect(point) ? 1 : 0;
}

int YButton::HitDropDown(const CPoint& point) const {
    if (!(GetStyle() & kDropDownBit)) return 0;
    CRect r;
    GetClientRect(&r);
    r.left = r.right - m_nDropDownWidth;
    return r.PtInRect(point) ? 1 : 0;
}

// The four lines stop one pixel short of the corners, which leaves the corner pixels untouched and
// makes the frame look rounded.
void YButton::DrawBorder(CDC* dc, const CRect& rect) {
    const int w = rect.Width(), h = rect.Height();
    const COLORREF frame = sys(COLOR_WINDOWFRAME);
    dc->FillSolidRect(rect.left + 1, rect.top, w - 2, 1, frame);
    dc->FillSolidRect(rect.left + 1, rect.top + h - 1, w - 2, 1, frame);
    dc->FillSolidRect(rect.left, rect.top + 1, 1, h - 2, frame);
    dc->FillSolidRect(rect.left + w - 1, rect.top + 1, 1, h - 2, frame);
}

// Builds a monochrome mask of the image in which background is white and ink is black. DrawButton
// must have selected the image and the mask bitmap first. The sizes come from m_hBitmap and the
// client area, so it suits the main part, not the arrow.
void YButton::CreateMask(CPoint offset, int highlight, int highlightShadow) {
    ButtonDrawing& d = SharedButtonDrawing();
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    const CSize image = GetBitmapSize(m_hBitmap);
    PatBlt(d.mask, 0, 0, w - 2, h - 2, WHITENESS);
    // In a copy from colour to monochrome, pixels equal to the source's background colour turn
    // white and the others black. The face colour thus becomes background.
    SetBkColor(d.glyph, sys(COLOR_BTNFACE));
    BitBlt(d.mask, offset.x, offset.y, image.cx, image.cy, d.glyph, 0, 0, SRCCOPY);
    if (highlight) {
        SetBkColor(d.glyph, sys(COLOR_BTNHIGHLIGHT));
        // The second copy is ORed in, so highlight-coloured pixels count as background too.
        BitBlt(d.mask, offset.x, offset.y, image.cx, image.cy, d.glyph, 0, 0, SRCPAINT);
    }
    // ANDing the mask with itself moved by (1, 1) lets the black ink grow one pixel to the right
    // and down.
    if (highlightShadow) BitBlt(d.mask, 1, 1, w - 3, h - 3, d.mask, 0, 0, SRCAND);
}

namespace {

// The image in the glyph DC and a monochrome bitmap in the mask DC for one
// part, given back (the bitmap deleted) however the drawing ends: a
// framework exception from a fill must leave no bitmap selected or made.
class PartSelections {
  public:
    PartSelections(const ButtonDrawing& d, HBITMAP image, int cx, int cy) : d_(d) {
        glyph_ = d.glyph && image ? SelectObject(d.glyph, image) : nullptr;
        // One pixel less on each side than the part, because the frame is not masked; a part of 2
        // pixels or less gets no bitmap.
        mono_ = d.mask && cx > 2 && cy > 2 ? CreateBitmap(cx - 2, cy - 2, 1, 1, nullptr) : nullptr;
        mask_ = mono_ ? SelectObject(d.mask, mono_) : nullptr;
    }
    ~PartSelections() {
        if (glyph_) SelectObject(d_.glyph, glyph_);
        // The mask bitmap is deselected before it is deleted, as the delete would fail otherwise.
        if (mask_) SelectObject(d_.mask, mask_);
        if (mono_) ::DeleteObject(mono_);
    }
    // A copy would restore the DCs and delete the same bitmap a second time.
    PartSelections(const PartSelections&) = delete;
    PartSelections& operator=(const PartSelections&) = delete;
    bool image() const { return glyph_ != nullptr; }
    bool masks() const { return glyph_ && mask_; }

  private:
    // Held by reference, so the drawing must outlive this object.
    const ButtonDrawing& d_;
    HGDIOBJ glyph_ = nullptr, mask_ = nullptr;
    HBITMAP mono_ = nullptr;
};

} // namespace

// Draws one part, the face first, then the edges, the image and the state effects. The outermost
// pixel ring is left to DrawBorder. With no image or mask bitmap the face and edges still appear.
int YButton::DrawButton(CDC* dc, HBITMAP bitmap, int x, int y, int cx, int cy, UINT style, int hasDropDown) {
    ButtonDrawing& d = SharedButtonDrawing();
    const HDC target = dc->m_hDC;
    const PartSelections selected(d, bitmap, cx, cy);
    const bool masks = selected.masks(); // the steps that need both

    dc->FillSolidRect(x + 1, y + 1, cx - 2, cy - 2, sys(COLOR_BTNFACE));
    const CSize image = GetBitmapSize(bitmap);
    CPoint offset((cx - image.cx - 3) / 2, (cy - 2 - image.cy) / 2);
    if (style & (TBBS_PRESSED | TBBS_CHECKED)) {
        dc->Draw3dRect(x + 1, y + 1, cx - 2, cy - 2, sys(COLOR_BTNSHADOW), sys(COLOR_BTNFACE));
        // The image moves with the sunken face by one pixel to the right and down.
        offset.Offset(1, 1);
    } else {
        dc->Draw3dRect(x + 1, y + 1, cx - 2, cy - 2, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNSHADOW));
        dc->FillSolidRect(x + 2, y + cy - 3, cx - 4, 1, sys(COLOR_BTNSHADOW));
        // The second shadow line at the right is left out beside an arrow part, which begins
        // there.
        if (!hasDropDown) dc->FillSolidRect(x + cx - 3, y + 2, 1, cy - 4, sys(COLOR_BTNSHADOW));
    }
    if ((style & TBBS_PRESSED) || !(style & TBBS_DISABLED)) {
        if (selected.image())
            BitBlt(target, x + 1 + offset.x, y + 1 + offset.y, image.cx, image.cy, d.glyph, 0, 0, SRCCOPY);
    }
    if (!(style & TBBS_PRESSED) && masks) {
        if (style & (TBBS_DISABLED | TBBS_INDETERMINATE)) {
            CreateMask(offset, 1, 0);
            // A monochrome source takes the target's text colour for its 0 bits and the background
            // colour for its 1 bits; black and white keep the mask's values exact for the raster
            // operation.
            SetTextColor(target, RGB(0, 0, 0));
            SetBkColor(target, RGB(255, 255, 255));
            const HGDIOBJ old_brush = SelectObject(target, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
            // The highlight pass lies one pixel right of and below the shadow pass and comes
            // first, so that the shadow ends on top and the image looks engraved.
            if (style & TBBS_DISABLED) BitBlt(target, x + 2, y + 2, cx - 2, cy - 2, d.mask, 0, 0, 0x00B8074A);
            SelectObject(target, GetSysColorBrush(COLOR_BTNSHADOW));
            BitBlt(target, x + 1, y + 1, cx - 2, cy - 2, d.mask, 0, 0, 0x00B8074A);
            SelectObject(target, old_brush);
        }
        if ((style & (TBBS_CHECKED | TBBS_INDETERMINATE)) && d.dither) {
            // The pattern below is drawn from x + 2 instead of x + 1, so the offset loses one
            // pixel to keep the mask over the image: 2 + (offset - 1) equals 1 + offset.
            offset.Offset(-1, -1);
            // For a disabled button the ink is widened by one pixel, so that the mask also covers
            // the highlight copy drawn above.
            CreateMask(offset, 1, style & TBBS_DISABLED);
            SetTextColor(target, RGB(0, 0, 0));
            SetBkColor(target, RGB(255, 255, 255));
            // The pattern must stop before the edge. At a width of 22, the indeterminate state
            // fills columns 2 to 18, before the inner shadow line at 19; the checked state has no
            // such line and fills up to 19.
            const int m = (style & TBBS_INDETERMINATE) ? 3 : 2;
            const HGDIOBJ old_brush = SelectObject(target, d.dither);
            BitBlt(target, x + 2, y + 2, cx - 2 - m, cy - 2 - m, d.mask, 0, 0, 0x00E20746);
            SelectObject(target, old_brush);
        }
    }
    return 1;
}

void YButton::OnPaint() {
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    DrawBorder(&dc, r);
    const int w = r.Width(), h = r.Height(), dw = m_nDropDownWidth;
    const int drop = IsDropDown();
    // At a width of 40 and an arrow width of 14 the main part is 27 wide and the arrow part starts
    // at 25 with a width of 15. Their faces cover 1 to 25 and 26 to 38, so they meet without a gap
    // inside the common frame.
    DrawButton(&dc, m_hBitmap, 0, 0, drop ? w + 1 - dw : w, h, m_nButtonStyle, drop);
    if (drop) DrawButton(&dc, SharedButtonDrawing().arrow, w - dw - 1, 0, dw + 1, h, m_nDropDownStyle, 0);
}

// Sends a message to the owner and returns false once the button's window is gone. The handle is
// saved first because m_hWnd may not be readable afterwards; answer must point to the caller's own
// variable, not to a member.
bool YButton::TellOwner(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer) {
    const HWND self = m_hWnd;
    CWnd* owner = GetOwner();
    const LRESULT r = ::SendMessageA(owner ? owner->m_hWnd : nullptr, message, wParam, lParam);
    if (answer) *answer = r;
    // The owner may have destroyed the button (and with it, maybe, this
    // object): nothing more is done then.
    return ::IsWindow(self) != FALSE;
}

void YButton::OnLButtonDown(UINT, CPoint point) {
    if (m_nButtonStyle & TBBS_DISABLED) return;
    const UINT id = static_cast<UINT>(GetDlgCtrlID());
    if (HitButton(point)) {
        SetButtonStyle(m_nButtonStyle | TBBS_PRESSED);
        UpdateWindow();
        LRESULT answer = 0;
        if (!TellOwner(WM_SETMESSAGESTRING, id, 0)) return;
        if (!TellOwner(WM_BUTTONPRESSED, id, 0, &answer)) return;
        // The owner may refuse the press: a nonzero answer to WM_BUTTONPRESSED, or else to the
        // WM_NOTIFY sent after a zero, releases the button again. No capture is taken then, so no
        // click follows.
        if (!answer) {
            NMHDR nm{m_hWnd, id, WM_BUTTONPRESSED};
            if (!TellOwner(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm), &answer)) return;
        }
        if (answer) {
            SetButtonStyle(m_nButtonStyle & ~TBBS_PRESSED);
            return;
        }
        SetCapture();
        m_nTracking = 1;
    } else if (HitDropDown(point)) {
        // The arrow part stays pressed while the owner handles the two messages, and is released
        // when they return. Unlike for a press of the main part, their answers are not looked at.
        m_nDropDownStyle |= TBBS_PRESSED;
        InvalidateDropDown();
        UpdateWindow();
        m_bDropDownActive = 1;
        if (!TellOwner(WM_SETMESSAGESTRING, id, 0)) return;
        if (!TellOwner(WM_BUTTONDROPDOWN, id, 0)) return;
        NMHDR nm{m_hWnd, id, WM_BUTTONDROPDOWN};
        if (!TellOwner(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&nm))) return;
        m_nDropDownStyle &= ~TBBS_PRESSED;
        InvalidateDropDown();
        UpdateWindow();
    }
}

void YButton::OnLButtonDblClk(UINT flags, CPoint point) {
    // The second press of a quick pair comes as a double click; handled as a plain press, it still
    // gives a click of its own.
    OnLButtonDown(flags, point);
}

void YButton::OnMouseMove(UINT, CPoint point) {
    if (!HitButton(point) && !m_nTracking) return;
    if (::GetCapture() == m_hWnd) {
        UINT style = m_nButtonStyle;
        if (m_nTracking) {
            style &= ~TBBS_PRESSED;
            // While tracking, the button looks pressed just as long as the pointer is over it, so
            // the user can drag off to give up the click.
            if (HitButton(point)) style |= TBBS_PRESSED;
        }
        SetButtonStyle(style);
        UpdateWindow();
    } else {
        TellOwner(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
    }
}

void YButton::OnLButtonUp(UINT, CPoint point) {
    m_nTracking = 0;
    m_bDropDownActive = 0;
    // Without the capture there was no accepted press, or it was cancelled, so this release is no
    // click.
    if (::GetCapture() != m_hWnd) {
        TellOwner(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0);
        return;
    }
    ::ReleaseCapture();
    UINT style = m_nButtonStyle;
    const bool click = HitButton(point) && !(style & TBBS_DISABLED);
    if (click && (style & TBBS_CHECKBOX))
        style = (style & ~(TBBS_PRESSED | TBBS_INDETERMINATE)) ^ TBBS_CHECKED;
    else
        style &= ~TBBS_PRESSED;
    const UINT id = static_cast<UINT>(GetDlgCtrlID());
    if (!TellOwner(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE, 0)) return;
    // The new style before WM_COMMAND, so that the owner reads it there.
    SetButtonStyle(style);
    UpdateWindow();
    // Last on purpose, since the owner may destroy the button in its command handler.
    if (click) TellOwner(WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void YButton::OnCancelMode() {
    Default();
    if (m_nTracking != 1) return;
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    SetButtonStyle(m_nButtonStyle & ~TBBS_PRESSED);
    // -1 marks a press that was cancelled while the mouse button may still be down; the next
    // OnLButtonUp sets it to 0.
    m_nTracking = -1;
    UpdateWindow();
}

void YButton::OnEnable(BOOL enable) {
    // Keeps TBBS_DISABLED in step with the window's enabled state, because drawing and mouse
    // handling look at the flag.
    SetButtonStyle(enable ? m_nButtonStyle & ~TBBS_DISABLED : m_nButtonStyle | TBBS_DISABLED);
}

LRESULT YButton::OnSetCheck(WPARAM check, LPARAM) {
    // Any BM_SETCHECK makes the button a checkbox. 1 checks it, 2 makes it indeterminate, and
    // other values clear both states.
    UINT style = (m_nButtonStyle & ~(TBBS_CHECKED | TBBS_INDETERMINATE)) | TBBS_CHECKBOX;
    if (check == 1) style |= TBBS_CHECKED;
    if (check == 2) style |= TBBS_INDETERMINATE;
    SetButtonStyle(style);
    return 1;
}

UINT YButton::OnGetDlgCode() {
    return static_cast<UINT>(Default()) | DLGC_BUTTON;
}

void YButton::OnSysColorChange() {
    RebuildDitherBrush();
    if (m_hBitmap && m_hResource)
        if (HBITMAP b = LoadSysColorBitmap(m_hResourceInstance, m_hResource)) {
            ::DeleteObject(m_hBitmap);
            m_hBitmap = b;
        }
    ReloadArrow();
}
