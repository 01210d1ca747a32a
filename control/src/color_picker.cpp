// YColorPicker: its items, layout, painting, mouse and keys, the colour
// dialog and the drop-down.
#include "ycolorpicker.h"

#include "dropdown_loop.h"
#include "picker_loop.h"
#include "module.h"
#include "ybutton.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Swatches 0 to 17 hold the fixed colours and 18 to 29 the user's, 30 in all. These are swatch
// numbers; with a default item in front, the index in m_arrItems is one higher.
constexpr int kFirstUserSlot = 18;
constexpr int kLastUserSlot = 29;
constexpr UINT kEmptySlotName = 57605;
constexpr UINT kDefaultText = 161;
constexpr UINT kOtherText = 57607;
constexpr UINT kNothingName = 158;
constexpr UINT kFontFace = 179;

struct FixedColour {
    COLORREF colour;
    UINT name;
};

// The order here is the order on screen, six to a row. A COLORREF has red in its low byte, so
// 0x0000FF is red; the second number is the string resource with the colour's name.
const FixedColour kFixed[18] = {
    {0x000000, 142}, {0xFFFFFF, 149}, {0xC0C0C0, 157}, {0x949494, 159}, {0x808080, 156}, {0x3F3F3F, 160},
    {0x0000FF, 147}, {0x00FFFF, 148}, {0x00FF00, 145}, {0xFFFF00, 144}, {0xFF0000, 143}, {0xFF00FF, 146},
    {0x000080, 154}, {0x008080, 155}, {0x008000, 152}, {0x808000, 151}, {0x800000, 150}, {0x800080, 153},
};

COLORREF sys(int index) {
    return ::GetSysColor(index);
}

} // namespace

YStayActive::YStayActive() : m_bStayActive(FALSE) {}

YStayActive::~YStayActive() = default;

// The flag belongs to a mix-in class, so it is found by dynamic_cast on the permanent window
// object. Windows that lack the mix-in are passed over silently.
void YStayActive::SetStayActive(HWND frame, BOOL on) {
    if (!frame || !::IsWindow(frame)) return;
    if (auto* f = dynamic_cast<YStayActive*>(CWnd::FromHandlePermanent(frame))) f->m_bStayActive = on;
}

IMPLEMENT_DYNAMIC(YColorPicker, CWnd)

BEGIN_MESSAGE_MAP(YColorPicker, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_CREATE()
ON_WM_GETDLGCODE()
ON_WM_MOUSEACTIVATE()
ON_WM_ACTIVATEAPP()
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

YColorPicker::YColorPicker()
    : m_nButtonWidth(19), m_nButtonHeight(19), m_nColumns(6), m_nColorCount(30), m_nMargin(2), m_nHorzGap(1),
      m_nVertGap(1), m_nTextHeight(19), m_nTextGap(5), m_nCurSel(-1), m_nPrevSel(-1), m_nPickerStyle(0), m_nID(0),
      m_nNextUserSlot(kFirstUserSlot), m_pOwner(nullptr), m_hFont(nullptr), m_rectNameBox{0, 0, 0, 0},
      m_dwStyle(0), m_hOwner(nullptr) {}

YColorPicker::~YColorPicker() {
    // While the object is whole, so that its handlers see it so.
    if (m_hWnd) DestroyWindow();
    DeleteItems();
    if (m_hFont) ::DeleteObject(m_hFont);
}

// The array stores plain pointers that the picker owns. OnCreate and ShowDropDown call this too,
// so that a window made again starts with an empty list.
void YColorPicker::DeleteItems() {
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i)
        delete static_cast<COLOR_INFO*>(m_arrItems.GetAt(i));
    m_arrItems.RemoveAll();
}

// Returns 1 on success and 0 if no window could be made. The owner's handle is kept beside its
// pointer because a handle can still be tested after the owner has gone.
int YColorPicker::Create(CWnd* owner, int x, int y, DWORD style, UINT id) {
    m_pOwner = owner;
    m_hOwner = owner ? owner->GetSafeHwnd() : nullptr;
    // The picker's own YCPS flags sit in the low word of the style. The full value is kept in
    // m_dwStyle so that ShowDropDown can create the window again.
    m_nPickerStyle = LOWORD(style);
    m_dwStyle = style;
    m_nID = id;
    LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS, ::LoadCursorA(nullptr, IDC_ARROW),
                                     reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)), nullptr);
    // Made with no size at first. OnCreate runs inside this call and measures the font, and only
    // then can CalcFixedLayout give the right height.
    if (!CreateEx(0, cls, nullptr, style, x, y, 0, 0, m_hOwner, nullptr)) return 0;
    const CSize size = CalcFixedLayout();
    CRect r(0, 0, size.cx, size.cy);
    CalcWindowRect(&r);
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Needs the items that OnCreate has added; without them SetColorInfo would find nothing to
    // fill.
    LoadDefaultColors();
    return 1;
}

int YColorPicker::OnCreate(LPCREATESTRUCTA cs) {
    if (CWnd::OnCreate(cs) == -1) return -1;
    DeleteItems();
    // Systems with double-byte characters get no font of the picker's own, and m_nTextHeight keeps
    // its initial value. An existing font is used again when the window is created anew.
    if (!::GetSystemMetrics(SM_DBCSENABLED) && !m_hFont) {
        HDC screen = ::GetDC(m_hWnd);
        const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
        const CString face = LoadStringA(kFontFace);
        // Converts 8 points to pixels: at 96 dpi, 8 * 96 / 72 rounds to 11. The minus sign asks
        // for character height rather than cell height.
        m_hFont = ::CreateFontA(-::MulDiv(8, dpi, 72), 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x22, face);
        if (m_hFont && screen) {
            HGDIOBJ old = ::SelectObject(screen, m_hFont);
            TEXTMETRICA tm{};
            // Must happen before the layout below, which uses the text height for its rows. A font
            // 14 pixels high gives rows of 18.
            if (::GetTextMetricsA(screen, &tm)) m_nTextHeight = tm.tmHeight + 4;
            ::SelectObject(screen, old);
        }
        if (screen) ::ReleaseDC(m_hWnd, screen);
    }
    // Width of a full row: five gaps of 1 and six buttons of 19 make 119 pixels.
    const int grid = m_nHorzGap * (m_nColumns - 1) + m_nColumns * m_nButtonWidth;
    // Moves the rectangle in by the margin and then grows it by one pixel on each side. A 19 by 19
    // button becomes 1 to 22 both ways, while the next starts at 21, so neighbours share a pixel
    // line.
    auto place = [this](int width, int height) {
        CRect r(0, 0, width, height);
        r.OffsetRect(m_nMargin, m_nMargin);
        r.InflateRect(1, 1);
        return r;
    };
    // The item is held by a smart pointer until the array has accepted it, because Add can throw.
    auto add = [this](COLORREF colour, const CString& name, const CRect& r) {
        auto item = std::make_unique<COLOR_INFO>(COLOR_INFO{colour, name, r});
        m_arrItems.Add(item.get());
        item.release();
    };
    int bottom = 0;
    const bool with_default = (m_nPickerStyle & YCPS_DEFAULT) != 0;
    if (with_default) {
        const CRect r = place(grid, m_nTextHeight);
        // Has to be the first item: SetColorInfo and DrawButton rely on index 0 being the default
        // whenever the style has that flag.
        add(YCOLOR_DEFAULT, LoadStringA(kDefaultText), r);
        bottom = r.bottom;
    }
    const CString empty = LoadStringA(kEmptySlotName);
    for (int k = 0; k < m_nColorCount; ++k) {
        CRect r = place(m_nButtonWidth, m_nButtonHeight);
        // Column is the remainder and row the quotient: swatch 8 sits in column 2, row 1, and
        // moves 40 pixels right and 20 down.
        r.OffsetRect((k % m_nColumns) * (m_nHorzGap + m_nButtonWidth), (k / m_nColumns) * (m_nVertGap + m_nButtonHeight));
        if (with_default) r.OffsetRect(0, m_nTextHeight + m_nTextGap);
        // Swatches start with the face colour and the empty-slot name. LoadDefaultColors replaces
        // the first 18; the name left in the others is how SaveColors recognises a free slot.
        add(sys(COLOR_BTNFACE), empty, r);
        bottom = r.bottom;
    }
    if (m_nPickerStyle & YCPS_OTHER) {
        CRect r = place(grid, m_nTextHeight);
        r.OffsetRect(0, bottom);
        // Has to be the last item, since DrawButton knows it by its position at the end of the
        // array.
        add(YCOLOR_OTHER, LoadStringA(kOtherText), r);
        bottom += m_nTextHeight + m_nTextGap;
    }
    if (m_nPickerStyle & YCPS_NAMEBOX) {
        CRect r = place(grid, m_nTextHeight);
        r.OffsetRect(0, bottom);
        // Only a rectangle and not an item, so HitTest never returns it and it cannot be selected.
        m_rectNameBox = r;
    }
    return 0;
}

// Gives the client size for the same metrics that OnCreate lays out, so the two must be changed
// together. With the initial values the grid takes 123 by 103 pixels, and each text row that is
// switched on adds 24.
CSize YColorPicker::CalcFixedLayout() const {
    // A last row that is only partly filled still counts as a row.
    const int rows = m_nColorCount / m_nColumns + (m_nColorCount % m_nColumns ? 1 : 0);
    int height = (rows - 1) * m_nVertGap + rows * m_nButtonHeight + 2 * m_nMargin;
    for (UINT bit : {YCPS_DEFAULT, YCPS_OTHER, YCPS_NAMEBOX})
        if (m_nPickerStyle & bit) height += m_nTextHeight + m_nTextGap;
    return CSize(m_nHorzGap * (m_nColumns - 1) + m_nColumns * m_nButtonWidth + 2 * m_nMargin, height);
}

// Rewrites the fixed swatches only. User swatches keep their contents, but the next new colour
// goes to the first user slot again.
void YColorPicker::LoadDefaultColors() {
    for (int k = 0; k < 18; ++k)
        SetColorInfo(k, kFixed[k].colour, LoadStringA(kFixed[k].name));
    m_nNextUserSlot = kFirstUserSlot;
}

// Takes a swatch number, not an item index, and returns 1 if the swatch was set, else 0. It does
// not repaint.
int YColorPicker::SetColorInfo(int swatch, COLORREF colour, const char* name) {
    if (swatch < 0 || swatch >= m_nColorCount) return 0;
    COLOR_INFO* item = _GetButtonPtr((m_nPickerStyle & YCPS_DEFAULT) ? swatch + 1 : swatch);
    if (!item) return 0;
    item->color = colour;
    item->name = name ? name : "";
    return 1;
}

// Selects the first item with this colour, or nothing if none has it. The default value is ignored
// when the picker has no default item.
void YColorPicker::SetCurrentColor(COLORREF colour) {
    if (!(m_nPickerStyle & YCPS_DEFAULT) && colour == YCOLOR_DEFAULT) return;
    int found = -1;
    if (colour != YCOLOR_NONE)
        for (INT_PTR i = 0; i < m_arrItems.GetSize() && found < 0; ++i)
            if (static_cast<COLOR_INFO*>(m_arrItems.GetAt(i))->color == colour) found = static_cast<int>(i);
    SetCurSel(found);
}

// More than a getter: when the "other" item is selected it opens the colour dialog, and an
// accepted colour goes into a user slot, becomes the selection and is saved if a registry name is
// set.
COLORREF YColorPicker::GetCurrentColor() {
    const COLOR_INFO* item = _GetButtonPtr(m_nCurSel);
    if (!item) return YCOLOR_NONE;
    if (item->color != YCOLOR_OTHER) return item->color;
    CColorDialog dialog(YCOLOR_OTHER, 0, nullptr);
    const HWND self = m_hWnd;
    const INT_PTR answer = dialog.DoModal();
    if (self && !::IsWindow(self)) return YCOLOR_NONE; // closed meanwhile
    if (answer == IDOK) {
        const COLORREF colour = dialog.GetColor();
        if (colour == YCOLOR_NONE) return colour;
        CString name;
        // Slot 18 is named #1 and slot 29 is #12.
        name.Format("User Color #%d", m_nNextUserSlot - 17);
        SetColorInfo(m_nNextUserSlot, colour, name);
        // After slot 29 the count returns to 18, so a thirteenth colour replaces the first.
        m_nNextUserSlot = m_nNextUserSlot >= kLastUserSlot ? kFirstUserSlot : m_nNextUserSlot + 1;
        SetCurrentColor(colour);
        if (!m_strRegistryName.IsEmpty()) SaveColors(m_strRegistryName);
        return colour;
    }
    // The dialog was left without a colour, so the selection from before the click returns and its
    // colour is the answer.
    SetCurSel(m_nPrevSel);
    const COLOR_INFO* previous = _GetButtonPtr(m_nPrevSel);
    return previous ? previous->color : YCOLOR_NONE;
}

int YColorPicker::SetRegistryName(const char* name) {
    // An empty name switches storage off: GetCurrentColor and ShowDropDown touch the registry only
    // when it is set.
    m_strRegistryName = name ? name : "";
    return 0;
}

int YColorPicker::GetRegistryName(char* buffer, UINT size) {
    if (!buffer || size == 0) return 0;
    // Leaves room for the terminator: a buffer of 8 receives at most 7 characters. Longer names
    // are cut without notice, and the return value is 0 either way.
    const UINT n = std::min<UINT>(static_cast<UINT>(m_strRegistryName.GetLength()), size - 1);
    std::memcpy(buffer, static_cast<LPCSTR>(m_strRegistryName), n);
    buffer[n] = 0;
    return 0;
}

// A missing string comes back empty instead of as an error, and text beyond 255 characters is cut.
CString YColorPicker::LoadStringA(UINT id) {
    char buffer[256];
    const int n = ::LoadStringA(YGetResourceHandle(), id, buffer, 256);
    return n > 0 ? CString(buffer) : CString();
}

// Takes an index into the array, default item included. Null for an index outside it lets callers
// pass m_nCurSel as it is, even when it is -1 for no selection.
COLOR_INFO* YColorPicker::_GetButtonPtr(int index) {
    if (index < 0 || index >= m_arrItems.GetSize()) return nullptr;
    return static_cast<COLOR_INFO*>(m_arrItems.GetAt(index));
}

void YColorPicker::_GetItemRect(int index, CRect& rect) {
    if (const COLOR_INFO* item = _GetButtonPtr(index)) rect = item->rect;
    else rect.SetRectEmpty();
}

// Items overlap by a pixel at their edges, and there the one that comes first in the array wins.
// Gaps and the name box give -1.
int YColorPicker::HitTest(CPoint point) {
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i)
        if (CRect(static_cast<COLOR_INFO*>(m_arrItems.GetAt(i))->rect).PtInRect(point)) return static_cast<int>(i);
    return -1;
}

void YColorPicker::InvalidateButton(int index) {
    if (const COLOR_INFO* item = _GetButtonPtr(index)) InvalidateRect(&item->rect, FALSE);
}

// Both the old and the new item are marked for repainting, and the name box as well if there is
// one. Without a live window the selection does not change.
void YColorPicker::SetCurSel(int index) {
    if (!m_hWnd || !::IsWindow(m_hWnd) || index == m_nCurSel) return;
    InvalidateButton(m_nCurSel);
    InvalidateButton(index);
    m_nCurSel = index;
    if (m_nPickerStyle & YCPS_NAMEBOX) InvalidateRect(&m_rectNameBox, FALSE);
}

void YColorPicker::OnPaint() {
    CPaintDC dc(this);
    for (INT_PTR i = 0; i < m_arrItems.GetSize(); ++i)
        DrawButton(&dc, static_cast<int>(i));
    // Drawn after all the items, because a neighbour sharing the edge would otherwise paint over
    // part of the frame.
    if (const COLOR_INFO* item = _GetButtonPtr(m_nCurSel)) DrawFocusRect(&dc, CRect(item->rect));
    if (m_nPickerStyle & YCPS_NAMEBOX) {
        const COLOR_INFO* item = _GetButtonPtr(m_nCurSel);
        // Kept in a named local so that the text pointer passed below stays valid during the call.
        const CString nothing = item ? CString() : LoadStringA(kNothingName);
        DrawTextButton(&dc, CRect(m_rectNameBox), item ? static_cast<LPCSTR>(item->name) : static_cast<LPCSTR>(nothing),
                       sys(COLOR_BTNFACE));
    }
}

void YColorPicker::DrawButton(CDC* const dc, int index) {
    const COLOR_INFO* item = _GetButtonPtr(index);
    if (!item) return;
    // The default and "other" items hold marker values in place of real colours, so they are told
    // apart by position and drawn as text.
    const bool text_item = ((m_nPickerStyle & YCPS_DEFAULT) && index == 0) ||
                           ((m_nPickerStyle & YCPS_OTHER) && index == m_arrItems.GetSize() - 1);
    CRect r(item->rect);
    if (text_item) {
        DrawTextButton(dc, r, item->name, sys(COLOR_WINDOW));
        return;
    }
    dc->Draw3dRect(&r, sys(COLOR_BTNFACE), sys(COLOR_BTNFACE));
    r.DeflateRect(1, 1);
    dc->Draw3dRect(&r, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT));
    r.DeflateRect(1, 1);
    dc->FillSolidRect(&r, item->color);
}

// Three nested frames of one pixel each. DrawButton repaints that same area with its two borders
// and its fill, so an item that loses the selection needs no separate erasing.
void YColorPicker::DrawFocusRect(CDC* dc, CRect rect) {
    dc->Draw3dRect(&rect, sys(COLOR_HIGHLIGHT), sys(COLOR_HIGHLIGHT));
    rect.DeflateRect(1, 1);
    dc->Draw3dRect(&rect, sys(COLOR_HIGHLIGHT), sys(COLOR_HIGHLIGHT));
    rect.DeflateRect(1, 1);
    dc->Draw3dRect(&rect, sys(COLOR_BTNHIGHLIGHT), sys(COLOR_BTNHIGHLIGHT));
}

void YColorPicker::DrawTextButton(CDC* const dc, CRect rect, const char* text, COLORREF colour) {
    CRect r(rect);
    dc->Draw3dRect(&r, sys(COLOR_BTNFACE), sys(COLOR_BTNFACE));
    r.DeflateRect(1, 1);
    dc->Draw3dRect(&r, sys(COLOR_BTNSHADOW), sys(COLOR_BTNHIGHLIGHT));
    r.DeflateRect(1, 1);
    dc->FillSolidRect(&r, colour);
    dc->Draw3dRect(&r, colour, sys(COLOR_BTNFACE));
    CRect t(rect);
    t.left += 2;
    // Without a font of its own the picker draws with whatever the device context has. The old
    // font goes back at the end, so m_hFont is free to be deleted later.
    HGDIOBJ old = m_hFont ? ::SelectObject(dc->m_hDC, m_hFont) : nullptr;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(sys(COLOR_WINDOWTEXT));
    dc->DrawText(text ? text : "", -1, &t, DT_SINGLELINE | DT_VCENTER);
    if (old) ::SelectObject(dc->m_hDC, old);
}

void YColorPicker::OnLButtonDown(UINT, CPoint point) {
    // Saved before anything changes; Escape, a release with nothing selected and a cancelled
    // colour dialog all return to it.
    m_nPrevSel = m_nCurSel;
    const int hit = HitTest(point);
    if (hit >= 0) {
        const HWND self = m_hWnd;
        SetFocus();
        if (!::IsWindow(self)) return; // closed by whoever lost the focus
        SetCurSel(hit);
    }
    // Taken even when the press misses every item, so a drag can begin in a gap and the release
    // still arrives here.
    SetCapture();
}

void YColorPicker::OnMouseMove(UINT, CPoint point) {
    // The selection follows the mouse only during a drag that this window has captured.
    if (GetCapture() != this) return;
    const int hit = HitTest(point);
    if (hit >= 0) {
        SetCurSel(hit);
        return;
    }
    CRect client;
    GetClientRect(&client);
    // With a name box, crossing the gaps above it keeps the last selection. Elsewhere off the
    // items the selection is cleared.
    if ((m_nPickerStyle & YCPS_NAMEBOX) && client.PtInRect(point) && point.y < m_rectNameBox.top) return;
    SetCurSel(-1);
}

void YColorPicker::OnLButtonUp(UINT, CPoint) {
    if (GetCapture() != this) return;
    ::ReleaseCapture();
    // Releasing with nothing selected counts as cancelling: the earlier selection returns and the
    // owner hears nothing.
    if (m_nCurSel == -1) {
        SetCurSel(m_nPrevSel);
        return;
    }
    const HWND self = m_hWnd;
    ::SendMessageA(m_hOwner, WM_COMMAND, MAKEWPARAM(m_nID, 1), reinterpret_cast<LPARAM>(self));
    // Updated only after the command, because the owner may call GetCurrentColor while handling
    // it, and a cancelled dialog there still needs the earlier selection.
    if (::IsWindow(self)) m_nPrevSel = m_nCurSel; // the owner may have closed the picker
}

void YColorPicker::OnKeyDown(UINT key, UINT, UINT) {
    switch (key) {
    case VK_ESCAPE:
        ::ReleaseCapture();
        SetCurSel(m_nPrevSel);
        return;
    // With nothing selected (-1) either arrow goes to item 0, and the left arrow stops there.
    case VK_LEFT: SetCurSel(std::max(m_nCurSel - 1, 0)); break;
    case VK_RIGHT: SetCurSel(std::min(m_nCurSel + 1, m_nColorCount - 1)); break;
    // These keys do not move the selection; they only go on to the default handling.
    case VK_UP:
    case VK_DOWN: break;
    default: return;
    }
    if (::IsWindow(m_hWnd)) Default();
}

UINT YColorPicker::OnGetDlgCode() {
    // Without this flag a dialog would use the arrow keys to move between controls, and OnKeyDown
    // would not see them.
    return static_cast<UINT>(Default()) | DLGC_WANTARROWS;
}

int YColorPicker::OnMouseActivate(CWnd*, UINT, UINT) {
    // A click must not activate the drop-down, so the frame under it keeps its activation.
    return MA_NOACTIVATE;
}

LRESULT YColorPicker::OnFloatStatus(WPARAM flags, LPARAM) {
    // MFC sends this query to ask whether a window wants its frame to go on looking active; the
    // picker says yes and answers 0 to other flags.
    return flags == FS_SYNCACTIVE ? 1 : 0;
}

HWND YColorPicker::HostFrame() {
    CFrameWnd* frame = GetParentFrame();
    return frame ? frame->m_hWnd : nullptr;
}

void YColorPicker::OnActivateApp(BOOL active, DWORD thread) {
    const HWND self = m_hWnd;
    CWnd::OnActivateApp(active, thread);
    // Only the loss of activation matters, and the base call may already have ended the window, so
    // it is tested again.
    if (!active && ::IsWindow(self)) control_detail::picker_deactivated(self, HostFrame());
}

// Undoes what an open drop-down has set up: the visible window, the mouse capture and the frame's
// stay-active flag. The window is tested again before the flag because hiding it sends messages.
void YColorPicker::Cleanup() {
    if (m_hWnd && ::IsWindow(m_hWnd)) ShowWindow(SW_HIDE);
    ::ReleaseCapture();
    if (m_hWnd && ::IsWindow(m_hWnd)) YStayActive::SetStayActive(HostFrame(), FALSE);
}

// Returns 0 when the window is gone and cannot be made again, 1 when there is no button to show it
// under or showing fails, and otherwise the result of the message loop.
int YColorPicker::ShowDropDown(YButton* button) {
    if (!m_hWnd || !::IsWindow(m_hWnd)) {
        // The handle no longer names a window, so it is detached from the object before Create can
        // attach a new one.
        if (m_hWnd) Detach();
        if (m_hOwner && !::IsWindow(m_hOwner)) return 0; // nobody left to tell
        DeleteItems();
        if (!Create(m_hOwner ? CWnd::FromHandle(m_hOwner) : nullptr, 0, 0, m_dwStyle, m_nID)) return 0;
    }
    // Read at each opening, after a possible new Create, which has just put the fixed colours
    // back.
    if (!m_strRegistryName.IsEmpty()) LoadColors(m_strRegistryName);
    if (!button || !::IsWindow(button->GetSafeHwnd()) || !control_detail::show_under(this, button)) return 1;
    const HWND self = m_hWnd;
    const HWND frame = HostFrame();
    // Set before the loop starts and cleared by Cleanup, which the loop is given as its last
    // argument.
    YStayActive::SetStayActive(frame, TRUE);
    using control_detail::LoopStep;
    return control_detail::run_dropdown_loop(
        self, frame,
        [this, self](const MSG& m) {
            switch (m.message) {
            case WM_NCLBUTTONDOWN: return m.hwnd == self ? LoopStep::drop : LoopStep::close_dispatch;
            case WM_KEYDOWN: return m.wParam == VK_ESCAPE ? LoopStep::close : LoopStep::dispatch;
            case WM_MOUSEMOVE:
                // Takes the capture when the mouse is dragged onto the picker with just the left
                // button down, so that the release comes to this window and can make the choice.
                if (m.hwnd == self && m.wParam == MK_LBUTTON && ::GetCapture() != self) ::SetCapture(self);
                return LoopStep::dispatch;
            case WM_LBUTTONDOWN: {
                // The message carries screen coordinates, while HitTest expects client ones; the
                // window rectangle is compared in screen coordinates.
                CPoint p(m.pt);
                CRect window;
                GetWindowRect(&window);
                CPoint client(p);
                ScreenToClient(&client);
                return HitTest(client) >= 0 || window.PtInRect(p) ? LoopStep::dispatch : LoopStep::close_dispatch;
            }
            // The step asks for dispatch before closing, since OnLButtonUp has to run to send the
            // owner its command.
            case WM_LBUTTONUP: return ::GetCapture() == self ? LoopStep::dispatch_close : LoopStep::dispatch;
            case WM_CLOSE:
            case WM_RBUTTONDOWN: return LoopStep::close;
            default: return LoopStep::dispatch;
            }
        },
        [this] { Cleanup(); });
}
