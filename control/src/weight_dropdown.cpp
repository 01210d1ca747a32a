// YWeightDropdown: the weight list and the width field under it.
#include "ydropdown.h"

#include "module.h"
#include "picker_loop.h"
#include "ybutton.h"
#include "ystayactive.h"

#include <cmath>

// Runs the line-weight picker, a list of nine preset weights with a field below it for typed
// widths. m_dWeight holds the accepted weight: SetWeight sets it from outside, and Cleanup takes
// it from the field when the picker closes. ShowDropDown hands the picker to a PickerLoop whose
// callbacks lead back into this class. The owner hears of a pick through WM_WEIGHTPICKED, with the
// clicked row or with -1 for a weight read from the field. The table is in metres and ascending,
// while the field works in millimetres.
const double kLineWeights[9] = {0.00013, 0.00018, 0.00025, 0.00035, 0.0005, 0.0007, 0.001, 0.0014, 0.002};

namespace {

constexpr UINT kListId = 1, kFieldId = 11;
constexpr DWORD kListStyle = WS_CHILD | WS_BORDER | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED;
constexpr int kListWidth = 117, kRowHeight = 17;
constexpr UINT kFirstName = 169, kLabel = 181, kFirstBitmap = 155;
constexpr unsigned kMillimetres = 61;

// The first row of weight (in), or -1. A typed width reaches the table's
// values only within rounding (0.13 mm / 1000 is not 0.00013).
int row_of(double weight) {
    // The tolerance is relative: for 0.00025 it is 2.5e-13, far below the gap to the next row, so
    // no weight can match two rows. Zero and NaN match none.
    for (int i = 0; i < 9; ++i)
        if (std::fabs(weight - kLineWeights[i]) <= 1e-9 * kLineWeights[i]) return i;
    return -1;
}

bool alive(const CWnd& w) {
    return w.m_hWnd && ::IsWindow(w.m_hWnd);
}

} // namespace

BEGIN_MESSAGE_MAP(YWeightDropdown, YDropdown)
ON_WM_CREATE()
ON_WM_PAINT()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_FLOATSTATUS, OnFloatStatus)
END_MESSAGE_MAP()

YWeightDropdown::YWeightDropdown() : m_nWidthHeight(25), m_dWeight(0.0), m_bChanged(0), m_hFont(nullptr) {}

YWeightDropdown::~YWeightDropdown() {
    // The window first: the field draws with the font.
    if (m_hWnd) DestroyWindow();
    if (m_hFont) ::DeleteObject(m_hFont);
}

// A weight of 0 means that none is set and shows as an empty field, not as a zero.
void YWeightDropdown::ShowWeight() {
    if (!alive(m_wndEdit)) return;
    if (m_dWeight > 0) {
        m_wndEdit.SetValue(m_dWeight);
    } else {
        m_wndEdit.m_dValue = 0.0;
        m_wndEdit.SetWindowText("");
    }
    // The text just shown is not an edit by the user, so the modified mark is cleared.
    m_wndEdit.m_bModified = 0;
}

int YWeightDropdown::OnCreate(LPCREATESTRUCTA cs) {
    if (YDropdown::OnCreate(cs) == -1) return -1;
    m_dWeight = 0.0;
    m_bChanged = 0;
    // If a child cannot be made, the picker window still lives on; this is why other methods test
    // the list and the field with alive() first.
    if (!m_wndList.Create(kListStyle, CRect(0, 0, 0, 0), this, kListId)) return 0;
    for (UINT i = 0; i < 9; ++i)
        m_wndList.AddBitmap(static_cast<int>(kFirstBitmap + i));
    // Nine rows of 17 pixels need 153 pixels of client height. CalcWindowRect adds the border
    // around them, and the offset then puts the outer corner, not the client corner, at the
    // margins.
    CRect list(0, 0, kListWidth, 9 * kRowHeight);
    m_wndList.CalcWindowRect(&list);
    list.OffsetRect(m_nHorzMargin - list.left, m_nVertMargin - list.top);
    m_wndList.SetWindowPos(nullptr, list.left, list.top, list.Width(), list.Height(),
                           SWP_SHOWWINDOW | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!m_hFont) m_hFont = control_detail::make_picker_font();
    const HFONT font = m_hFont;
    const CSize label = control_detail::string_extent(font, kLabel, 6);
    // The gap left of the field is the measured label plus 5 pixels; OnPaint draws the label
    // there.
    const CRect field(list.left + label.cx + 5, list.bottom + 3, list.right, list.bottom + 3 + label.cy + 8);
    if (!m_wndEdit.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, field, this, kFieldId)) return 0;
    if (font) m_wndEdit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    unsigned units = kMillimetres;
    m_wndEdit.SetLocalUnits(&units, nullptr, nullptr);
    tagUnitbookFormat format = m_wndEdit.GetLocalFormat();
    format.notation = 0;
    format.decimals = 2;
    m_wndEdit.SetLocalFormat(format);
    m_wndEdit.SetUnitDisplayMode(0);
    CRect outer(0, 0, 2 * m_nHorzMargin + list.Width(),
                2 * m_nVertMargin + list.Height() + m_nWidthHeight + 4);
    CalcWindowRect(&outer);
    SetWindowPos(nullptr, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

void YWeightDropdown::OnPaint() {
    // The paint DC comes before the test because it validates the window; otherwise a picker
    // without a field would get WM_PAINT without end.
    CPaintDC dc(this);
    if (!alive(m_wndEdit)) return;
    CRect field;
    m_wndEdit.GetWindowRect(&field);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<LPPOINT>(&field), 2);
    CRect label(0, field.top, field.left, field.bottom);
    GUserText face;
    face.LoadStringResource(YGetResourceHandle(), 179);
    const char* name = face;
    // 8 points in pixels: 8 * 96 / 72 gives 10 at 96 dpi. The minus sign asks for the character
    // height instead of the cell height.
    const int height = -(8 * dc.GetDeviceCaps(LOGPIXELSY) / 72);
    HFONT font =
        ::CreateFontA(height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x22, name ? name : "");
    HGDIOBJ old = font ? ::SelectObject(dc.m_hDC, font) : nullptr;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(COLOR_WINDOWTEXT));
    dc.DrawText("Width:", -1, &label, DT_RIGHT | DT_VCENTER | DT_SINGLELINE);
    if (old) ::SelectObject(dc.m_hDC, old);
    if (font) ::DeleteObject(font);
}

void YWeightDropdown::OnLButtonUp(UINT, CPoint) {
    const int index = alive(m_wndList) ? m_wndList.GetCurSel() : -1;
    ::SendMessageA(OwnerWindow(), WM_WEIGHTPICKED, static_cast<WPARAM>(index), 0);
}

LRESULT YWeightDropdown::OnFloatStatus(WPARAM flags, LPARAM) {
    // The flags are compared as a whole, so FS_SYNCACTIVE combined with another flag gives 0.
    return flags == FS_SYNCACTIVE ? 1 : 0;
}

double YWeightDropdown::GetWeight() {
    return m_dWeight;
}

void YWeightDropdown::SetWeight(double w) {
    // A negative weight or NaN leaves the old one in place; 0 is accepted and clears the choice.
    if (w < 0 || std::isnan(w)) return;
    m_dWeight = w;
    SetCurSel(row_of(w));
    // This follows SetCurSel, which may have put the table's value into the field; the field must
    // end with the exact weight.
    ShowWeight();
}

// Selects a row and copies its value to the field, but leaves m_dWeight alone: Cleanup takes the
// value over from there. An index of -1 clears the selection and keeps the field's text.
void YWeightDropdown::SetCurSel(int index) {
    if (!alive(m_wndList) || m_wndList.GetCurSel() == index) return;
    m_wndList.SetCurSel(index);
    if (index < 0 || index > 8 || !alive(m_wndEdit)) return;
    char name[256] = "";
    ::LoadStringA(YGetResourceHandle(), kFirstName + static_cast<UINT>(index), name, sizeof name);
    m_wndEdit.SetWindowText(name);
    m_wndEdit.SetValue(kLineWeights[index]);
}

void YWeightDropdown::Cleanup() {
    // The field first, while it has the focus: read once it is hidden, a
    // rejected text would take the focus back into the hidden picker.
    if (alive(m_wndEdit)) {
        const double typed = m_wndEdit.GetValue();
        // With 0.00025 kept and 0.5 mm typed, the weight becomes 0.0005 and row 4 is selected. An
        // empty, zero or unchanged value brings the kept weight back instead.
        if (typed > 0 && typed != m_dWeight) {
            m_dWeight = typed;
            m_bChanged = 1;
            SetCurSel(row_of(typed));
            if (alive(m_wndEdit)) m_wndEdit.m_bModified = 0;
        } else {
            ShowWeight();
        }
    }
    if (alive(*this)) ShowWindow(SW_HIDE);
    ::ReleaseCapture();
    YStayActive::SetStayActive(HostFrame(), FALSE);
}

int YWeightDropdown::ShowDropDown(YButton* button) {
    control_detail::PickerLoop loop;
    loop.list = alive(m_wndList) ? m_wndList.m_hWnd : nullptr;
    loop.field = alive(m_wndEdit) ? m_wndEdit.m_hWnd : nullptr;
    loop.skip_first_move = true;
    loop.translate_keys = true;
    loop.keys = control_detail::NavKeys::field;
    const HWND self = m_hWnd;
    control_detail::call_while_alive(loop, this, &YWeightDropdown::SetCurSel, &YWeightDropdown::Cleanup);
    loop.before = [this, self] {
        m_bChanged = 0;
        if (!alive(m_wndEdit)) return;
        m_wndEdit.SetFocus();
        // Setting the focus runs other handlers, which may destroy the picker, so the window
        // handle is tested before a member is read.
        if (!::IsWindow(self) || !alive(m_wndEdit)) return;
        m_wndEdit.SetSel(0, -1);
        m_wndEdit.SendMessage(EM_SCROLLCARET);
    };
    loop.escape = [this, self] {
        if (::IsWindow(self)) ShowWeight();
    };
    // m_bChanged is cleared at the start and set by Cleanup, so Enter reports a weight only once
    // Cleanup has read the field.
    loop.enter = [this, self] {
        if (::IsWindow(self) && m_bChanged)
            ::SendMessageA(OwnerWindow(), WM_WEIGHTPICKED, static_cast<WPARAM>(-1), 0);
    };
    return control_detail::drop_down(this, button, loop, true);
}
