// The time field: hour, minute and the AM/PM marker in the locale's order.
#include "ctimecontrol.h"
#include "field_detail.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

using control_detail::Align;

namespace {

// A locale text of up to 24 characters, else fallback (in).
CString locale_text(LCTYPE type, const char* fallback) {
    // GetLocaleInfoA returns 0 for a text that does not fit, so a longer one gives the fallback.
    // Its count includes the terminator, so an empty locale text returns 1 and stays empty: a
    // locale without AM/PM markers does not get "AM" and "PM" put back.
    char buffer[25];
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) ? CString(buffer)
                                                                            : CString(fallback);
}

// A locale number, 0 when it cannot be read.
int locale_number(LCTYPE type) {
    char buffer[25];
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) ? std::atoi(buffer) : 0;
}

// Compares first bytes without regard to case; an empty text matches nothing. The casts to
// unsigned char matter because toupper is undefined for the negative values a plain char can hold.
bool same_letter(UINT typed, const CString& text) {
    return !text.IsEmpty() && std::toupper(static_cast<unsigned char>(typed)) ==
                                  std::toupper(static_cast<unsigned char>(static_cast<LPCSTR>(text)[0]));
}

} // namespace

BEGIN_MESSAGE_MAP(CTimeControl, CFieldControl)
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_LBUTTONDOWN()
ON_NOTIFY(UDN_DELTAPOS, 101, OnSpin)
END_MESSAGE_MAP()

void CTimeControl::Init() {
    // The sizes stay zero until RecalcLayout has a window and font to measure with.
    m_sizeMarker = CSize(0, 0);
    m_sizeNumber = CSize(0, 0);
    m_fieldOrder[0] = tfHour;
    m_fieldOrder[1] = tfMinute;
    m_fieldOrder[2] = tfMarker;
    m_nFieldCount = 3;
    m_strAM = "AM";
    m_strPM = "PM";
    m_strSeparator = ":";
    m_b24Hour = 0;
    m_bLeadingZero = 0;
    m_nMarkerPos = 0;
}

// Init comes first because SetSettings reads the field order it fills. There is no window yet, so
// SetTime just stores the values and SetSettings skips the layout.
CTimeControl::CTimeControl() : m_nHour(0), m_nMinute(0) {
    Init();
    const CTime now = CTime::GetCurrentTime();
    SetTime(now.GetHour(), now.GetMinute());
    SetSettingsFromRegistry();
}

CTimeControl::CTimeControl(int hour, int minute) : m_nHour(0), m_nMinute(0) {
    Init();
    SetTime(hour, minute);
    SetSettingsFromRegistry();
}

CTimeControl::~CTimeControl() = default;

// Out-of-range values are clamped, not wrapped: hour 25 becomes 23 and minute -1 becomes 0. The
// parent is not notified from here; HandleScroll does that for the user's steps.
void CTimeControl::SetTime(int hour, int minute) {
    m_nHour = std::clamp(hour, 0, 23);
    m_nMinute = std::clamp(minute, 0, 59);
    if (m_hWnd && IsWindowVisible()) InvalidateFields();
}

void CTimeControl::GetTime(int& hour, int& minute) {
    hour = m_nHour;
    minute = m_nMinute;
}

TimeField CTimeControl::GetFocusField() {
    return m_fieldOrder[m_nFocusIndex];
}

// Does nothing without a window. SetFocus runs other windows' handlers, which may destroy this
// one, so the handle is copied first and tested before any member is touched again. A field
// missing from the order leaves the focus index as it was.
void CTimeControl::SetFocusField(TimeField field) {
    if (!m_hWnd) return;
    const HWND self = m_hWnd;
    SetFocus();
    if (!::IsWindow(self)) return;
    for (int i = 0; i < m_nFieldCount; ++i)
        if (m_fieldOrder[i] == field) m_nFocusIndex = i;
    InvalidateFields();
}

void CTimeControl::GetDisplaySettings(CString* am, CString* pm, CString* separator, int* is24Hour,
                                      int* leadingZero, int* markerFirst) {
    if (am) *am = m_strAM;
    if (pm) *pm = m_strPM;
    if (separator) *separator = m_strSeparator;
    if (is24Hour) *is24Hour = m_b24Hour;
    if (leadingZero) *leadingZero = m_bLeadingZero;
    if (markerFirst) *markerFirst = m_nMarkerPos;
}

// A null argument leaves that setting unchanged. The field order is then rebuilt from the marker
// position, and the layout is redone once a window exists.
void CTimeControl::SetSettings(const char* am, const char* pm, const char* separator, int* is24Hour,
                               int* leadingZero, int* markerFirst) {
    if (am) m_strAM = am;
    if (pm) m_strPM = pm;
    if (separator) m_strSeparator = separator;
    if (is24Hour) m_b24Hour = *is24Hour;
    if (leadingZero) m_bLeadingZero = *leadingZero;
    if (markerFirst) m_nMarkerPos = *markerFirst;
    if (m_nMarkerPos) {
        m_fieldOrder[0] = tfMarker, m_fieldOrder[1] = tfHour, m_fieldOrder[2] = tfMinute;
    } else {
        m_fieldOrder[0] = tfHour, m_fieldOrder[1] = tfMinute, m_fieldOrder[2] = tfMarker;
    }
    m_nFieldCount = 3;
    // The focus must not rest on a marker that cannot be edited. It moves to the hour, which is
    // index 1 when the marker comes first and 0 otherwise. With no marker displayed this happens
    // even if the minute had the focus.
    if ((m_b24Hour && m_fieldOrder[m_nFocusIndex] == tfMarker) || !DisplayMarker())
        m_nFocusIndex = m_nMarkerPos ? 1 : 0;
    if (m_hWnd) RecalcLayout();
}

// A number that cannot be read counts as 0, which gives a 12-hour clock, no leading zero and the
// marker last.
void CTimeControl::SetSettingsFromRegistry() {
    const CString am = locale_text(LOCALE_S1159, "AM"), pm = locale_text(LOCALE_S2359, "PM"),
                  separator = locale_text(LOCALE_STIME, ":");
    int is24Hour = locale_number(LOCALE_ITIME), leadingZero = locale_number(LOCALE_ITLZERO),
        markerFirst = locale_number(LOCALE_ITIMEMARKPOSN);
    SetSettings(am, pm, separator, &is24Hour, &leadingZero, &markerFirst);
}

// On a 24-hour clock the PM text alone decides; on a 12-hour clock either text is enough.
int CTimeControl::DisplayMarker() {
    if (m_b24Hour) return !m_strPM.IsEmpty();
    return !m_strAM.IsEmpty() || !m_strPM.IsEmpty();
}

void CTimeControl::RecalcLayout() {
    {
        // The block ends the measuring DC's life before the base layout runs. Both marker texts
        // share one size, so the field keeps its width when AM turns to PM. The sizes must be set
        // first, since CalcFixedLayout and GetFieldRect work from them.
        control_detail::MeasureDC measure(m_hWnd, m_hFont);
        m_sizeNumber = measure.numbers();
        m_sizeMarker = control_detail::larger(measure.extent(m_strAM), measure.extent(m_strPM));
    }
    CFieldControl::RecalcLayout();
}

CSize CTimeControl::CalcFixedLayout() {
    CSize size = CFieldControl::CalcFixedLayout();
    // These gaps must match GetFieldRect: 12 pixels between hour and minute for the separator, 2
    // beside the marker. With numbers 14 wide and a marker 20 wide this adds 28 + 12 + 22 = 62.
    size.cx += 2 * m_sizeNumber.cx + 12;
    if (DisplayMarker()) size.cx += m_sizeMarker.cx + 2;
    return size;
}

// Walks the fields from the left margin, adding widths and gaps. With margin 2, numbers 14 wide
// and the marker last, the hour starts at 2, the minute at 2 + 14 + 12 = 28 and the marker at 28 +
// 14 + 2 = 44. An index outside the order gives an empty rectangle.
CRect CTimeControl::GetFieldRect(int index) {
    int x = m_cxMargin;
    for (int i = 0; i < m_nFieldCount; ++i) {
        const TimeField f = m_fieldOrder[i];
        const CSize size = f == tfMarker ? m_sizeMarker : m_sizeNumber;
        if (i == index) return CRect(CPoint(x, m_cyMargin), size);
        x += size.cx;
        if (f == tfHour) x += 12;
        if (f == tfMinute && !m_nMarkerPos) x += 2;
        if (f == tfMarker && m_nMarkerPos && DisplayMarker()) x += 2;
    }
    return CRect();
}

void CTimeControl::DoPaint(CDC* cdc) {
    const HDC dc = cdc->GetSafeHdc();
    const bool focused = ::GetFocus() == m_hWnd;
    char text[16];
    CRect hourRect;
    for (int i = 0; i < m_nFieldCount; ++i) {
        const CRect r = GetFieldRect(i);
        control_detail::field_colours(dc, r, focused && i == m_nFocusIndex);
        switch (m_fieldOrder[i]) {
        case tfHour: {
            int shown = m_nHour;
            // The stored hour is 0 to 23 in both modes. For a 12-hour clock 0 shows as 12, 12
            // stays 12 and 15 shows as 3.
            if (!m_b24Hour) shown = m_nHour > 12 ? m_nHour - 12 : m_nHour == 0 ? 12 : m_nHour;
            std::snprintf(text, sizeof text, m_bLeadingZero ? "%02d" : "%d", shown);
            control_detail::draw_field_text(dc, r, text, m_b24Hour ? Align::centre : Align::right);
            hourRect = r;
            break;
        }
        case tfMinute:
            std::snprintf(text, sizeof text, "%02d", m_nMinute);
            control_detail::draw_field_text(dc, r, text, Align::centre);
            break;
        case tfMarker:
            control_detail::draw_field_text(dc, r, m_nHour > 11 ? m_strPM : m_strAM, Align::left);
            break;
        }
    }
    // Drawn after the loop because it needs the hour's rectangle: the separator starts at the
    // hour's right edge, in the 12-pixel gap GetFieldRect leaves there.
    control_detail::draw_separator(dc, hourRect.right, hourRect.top, hourRect.bottom, m_strSeparator);
}

void CTimeControl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    const HWND self = m_hWnd;
    if (key == VK_LEFT || key == VK_RIGHT) {
        const bool skip_marker = !DisplayMarker() || m_b24Hour;
        int i = m_nFocusIndex;
        do {
            // Adding the count less one steps left without going negative: from index 0 of 3, (0 +
            // 2) % 3 = 2. Hour and minute are in the order, so skipping the marker still ends.
            i = (i + (key == VK_LEFT ? m_nFieldCount - 1 : 1)) % m_nFieldCount;
        } while (skip_marker && m_fieldOrder[i] == tfMarker);
        SetFocusField(m_fieldOrder[i]);
    } else if (key == VK_UP || key == VK_DOWN) {
        HandleScroll(key == VK_UP, key == VK_UP ? 1 : -1);
    }
    if (::IsWindow(self)) CFieldControl::OnKeyDown(key, repeat, flags);
}

// The parent is asked first through FCN_DELTAPOS and may answer nonzero after putting its own
// number in delta.value. On a zero answer AdjustTime makes the step. FCN_CHANGED follows in either
// case. Both messages can destroy the window, so false tells the caller to leave the object alone.
bool CTimeControl::HandleScroll(BOOL up, int step) {
    const HWND self = m_hWnd, parent = ::GetParent(self);
    const UINT_PTR id = static_cast<UINT_PTR>(GetDlgCtrlID());
    const TimeField field = GetFocusField();
    NMTIMEDELTA delta{};
    delta.hdr = NMHDR{self, id, FCN_DELTAPOS};
    delta.down = up ? 0 : 1;
    delta.value = field == tfHour ? m_nHour : m_nMinute;
    delta.field = field;
    const LRESULT taken = ::SendMessageA(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&delta));
    if (!::IsWindow(self)) return false;
    // A value taken from the parent goes through SetTime and is clamped. For the marker a nonzero
    // answer leaves the time as it is.
    if (!taken)
        AdjustTime(step);
    else if (field == tfHour)
        SetTime(delta.value, m_nMinute);
    else if (field == tfMinute)
        SetTime(m_nHour, delta.value);
    NMHDR changed{self, id, FCN_CHANGED};
    ::SendMessageA(parent, WM_NOTIFY, id, reinterpret_cast<LPARAM>(&changed));
    return ::IsWindow(self) != FALSE;
}

void CTimeControl::AdjustTime(int step) {
    switch (GetFocusField()) {
    case tfHour:
        m_nHour += step;
        if (m_b24Hour) {
            // The hour wraps at midnight in both modes: 23 + 1 gives 0, and 0 - 1 gives 23.
            if (m_nHour > 23) m_nHour = 0;
        } else if (m_nHour == 24) {
            m_nHour = 0;
        } else if (m_nHour > 24) {
            m_nHour = 1;
        }
        if (m_nHour < 0) m_nHour = 23;
        break;
    case tfMinute:
        m_nMinute += step;
        // The minute wraps by itself and carries nothing into the hour: 10:59 steps up to 10:00.
        if (m_nMinute > 59) m_nMinute = 0;
        if (m_nMinute < 0) m_nMinute = 59;
        break;
    case tfMarker:
        // The marker ignores the step's size and direction and just flips: 15 becomes 3, and 3
        // becomes 15.
        SetAM(m_nHour >= 12 ? 1 : 0);
        break;
    }
    InvalidateFields();
}

void CTimeControl::SetAM(int flag) {
    // The hour moves by 12 only when it lies in the other half of the day, so setting the same
    // half twice changes nothing.
    if (flag && m_nHour >= 12) m_nHour -= 12;
    if (!flag && m_nHour < 12) m_nHour += 12;
    InvalidateFields();
}

void CTimeControl::OnSpin(NMHDR* notify, LRESULT* result) {
    const auto* updown = reinterpret_cast<const NMUPDOWN*>(notify);
    *result = 1; // the spin button keeps its position
    HandleScroll(updown->iDelta == 1, updown->iDelta);
}

void CTimeControl::OnChar(UINT character, UINT, UINT) {
    const TimeField field = GetFocusField();
    if (field == tfMarker) {
        // AM is tested first, so it wins when both texts begin with the same letter.
        if (same_letter(character, m_strAM))
            SetAM(1);
        else if (same_letter(character, m_strPM))
            SetAM(0);
        else
            MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // Only these are digits: other characters the code page classes so
    // (superscripts) would give values past 9.
    if (character < '0' || character > '9') {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    const int d = static_cast<int>(character - '0');
    if (field == tfMinute) {
        // Digits shift in from the right. Minute 5 and then 3 gives 53; a further 7 would make
        // 537, so the field starts again at 7.
        const int typed = m_nMinute * 10 + d;
        m_nMinute = typed > 59 ? d : typed;
    } else if (m_b24Hour) {
        const int typed = m_nHour * 10 + d;
        m_nHour = typed > 23 ? d : typed;
    } else {
        // Typing works on the displayed hour and keeps the half of the day. At 13, shown as 1, a 2
        // makes 12 and stores 12; in the morning the same keys store 0. At 15 a 4 makes 34, falls
        // back to 4 and stores 16. A result of 0 is no hour on this clock and is ignored.
        const int shown = m_nHour > 12 ? m_nHour - 12 : m_nHour;
        int typed = shown * 10 + d;
        if (typed > 12) typed = d;
        const bool morning = m_nHour < 12;
        if (typed == 12)
            m_nHour = morning ? 0 : 12;
        else if (typed != 0)
            m_nHour = morning ? typed : typed + 12;
    }
    InvalidateFields();
}

// Takes the first field whose right edge lies past the click, so a click in a gap goes to the
// field on its right. Height is not tested, and a click beyond the last field does nothing.
void CTimeControl::OnLButtonDown(UINT, CPoint point) {
    for (int i = 0; i < m_nFieldCount; ++i)
        if (GetFieldRect(i).right > point.x) {
            if (!(m_fieldOrder[i] == tfMarker && m_b24Hour)) SetFocusField(m_fieldOrder[i]);
            return;
        }
}

LRESULT CTimeControl::OnSetFont(WPARAM font, LPARAM lParam) {
    CFieldControl::OnSetFont(font, lParam);
    // Sizes measured with the earlier font would misplace the fields, so they are measured again
    // after the base handler has had the new font.
    RecalcLayout();
    return 0;
}
