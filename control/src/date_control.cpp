// The date field: the day's name, then day, month and year in the locale's
// order.
#include "cdatecontrol.h"
#include "field_detail.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

using control_detail::Align;

namespace {

// Reads a numeric locale setting as text and converts it. A failed call gives 0, which SetSettings
// takes as no leading zero or as the order month, day, year.
int locale_number(LCTYPE type) {
    char buffer[25];
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) ? std::atoi(buffer) : 0;
}

// Days of month m of a common (row 0) or leap (row 1) year; entry 0 is 0.
const unsigned char kMonthLengths[2][13] = {
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
};

} // namespace

BEGIN_MESSAGE_MAP(CDateControl, CFieldControl)
ON_WM_KEYDOWN()
ON_WM_CHAR()
ON_MESSAGE(WM_SETFONT, OnSetFont)
ON_WM_LBUTTONDOWN()
ON_NOTIFY(UDN_DELTAPOS, 101, OnSpin)
END_MESSAGE_MAP()

void CDateControl::Init() {
    m_nDay = 1, m_nMonth = 1, m_nYear = 1970;
    m_sizeDayName = CSize(0, 0);
    m_sizeNumber = CSize(0, 0);
    // This order matches m_nDateOrder 0 and stays in force when SetSettings is given an order
    // outside 0 to 2.
    m_fieldOrder[0] = dfDayOfWeek;
    m_fieldOrder[1] = dfMonth;
    m_fieldOrder[2] = dfDay;
    m_fieldOrder[3] = dfYear;
    m_nFieldCount = 4;
    m_strSeparator = "/";
    m_bDayLeadingZero = 0;
    m_bMonthLeadingZero = 0;
    m_bCentury = 0;
    m_nDateOrder = 0;
}

CDateControl::CDateControl() {
    Init();
    const CTime now = CTime::GetCurrentTime();
    SetDate(now.GetMonth(), now.GetDay(), now.GetYear());
    SetSettingsFromRegistry();
}

CDateControl::CDateControl(int month, int day, int year) {
    Init();
    SetDate(month, day, year);
    SetSettingsFromRegistry();
}

CDateControl::~CDateControl() = default;

// Clamps in the order year, month, day, because the day's limit depends on the other two: 31
// February 2023 becomes 28 February. The hundred years from 1970 to 2069 give each two-digit year
// one meaning, which DoPaint and OnChar rely on.
void CDateControl::SetDate(int month, int day, int year) {
    m_nYear = std::clamp(year, 1970, 2069);
    m_nMonth = std::clamp(month, 1, 12);
    m_nDay = std::clamp(day, 1, static_cast<int>(kMonthLengths[IsLeap(m_nYear)][m_nMonth]));
    if (m_hWnd && IsWindowVisible()) InvalidateFields();
}

void CDateControl::GetDate(int& month, int& day, int& year) {
    month = m_nMonth;
    day = m_nDay;
    year = m_nYear;
}

DateField CDateControl::GetFocusField() {
    return m_fieldOrder[m_nFocusIndex];
}

// Moves both the keyboard focus and the highlighted field. A field that is not in m_fieldOrder
// leaves m_nFocusIndex as it was.
void CDateControl::SetFocusField(DateField field) {
    if (!m_hWnd) return;
    // Taking the focus runs other windows' handlers, which may destroy this control, so the handle
    // is kept in a local and tested before members are used again.
    const HWND self = m_hWnd;
    SetFocus();
    if (!::IsWindow(self)) return;
    for (int i = 0; i < m_nFieldCount; ++i)
        if (m_fieldOrder[i] == field) m_nFocusIndex = i;
    InvalidateFields();
}

// dayIndex counts from Sunday as 0, as GetDayOfWeek does, while the locale constants start at
// Monday and end with Sunday as the seventh. out is emptied first, so a failure leaves an empty
// string.
int CDateControl::GetDayOfWeekString(int dayIndex, CString& out) {
    out = "";
    if (dayIndex < 0 || dayIndex > 6) return 0;
    char buffer[25];
    const LCTYPE type =
        dayIndex == 0 ? LOCALE_SDAYNAME7 : LOCALE_SDAYNAME1 + static_cast<LCTYPE>(dayIndex - 1);
    if (!GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer)) return 0;
    out = buffer;
    return 1;
}

// The result is exactly 0 or 1 because it serves as the row index of kMonthLengths.
int CDateControl::IsLeap(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0 ? 1 : 0;
}

// Adds the lengths of the months already past to the day: 1 March 2024 is 1 + 31 + 29 = 61.
int CDateControl::GetDayOfYear() {
    int days = m_nDay;
    for (int m = 1; m < m_nMonth; ++m)
        days += kMonthLengths[IsLeap(m_nYear)][m];
    return days;
}

// Numbers the days so that 1 January of year 1 is 1, counting the leap days of the years before
// this one. For 1 January 1970 that is 1 + 718685 + 492 + 4 - 19 = 719163.
long CDateControl::Date2Long() {
    const long y = m_nYear - 1;
    return GetDayOfYear() + 365 * y + y / 4 + y / 400 - y / 100;
}

// Sunday is 0, since day 1 of the numbering is a Monday. 719163 % 7 is 4, a Thursday.
int CDateControl::GetDayOfWeek() {
    return static_cast<int>(Date2Long() % 7);
}

// The inverse of Date2Long. It estimates the number of full years before the date, takes their
// days off and corrects the estimate where it missed by one. The month and day then come from what
// is left.
void CDateControl::Long2Date(long dayNumber, int& month, int& day, int& year) {
    // The factor is about one over the mean length of a Gregorian year, so e can be one year off
    // close to a year's end.
    const long e = static_cast<long>(static_cast<double>(dayNumber) * 0.0027379075748776237);
    long y = e + 1;
    long rest = dayNumber - (365 * e + e / 4 + e / 400 - e / 100);
    // The estimate already counted the year that ends on this day. For 31 December 2000, day
    // 730485, e is 2000 and nothing is left, so the date is day 366 of 2000 itself.
    if (rest == 0) {
        y = e;
        rest = IsLeap(static_cast<int>(e)) ? 366 : 365;
    } else if (rest == 366 && !IsLeap(static_cast<int>(e + 1))) {
        // Only when the rest was not just made the last day of year e: that
        // day would become 1 January of the year after next.
        y = e + 2;
        rest = 1;
    }
    const int leap = IsLeap(static_cast<int>(y));
    // Entry 0 has length 0, so the first pass moves on to January. The comparison is strict to
    // keep a month's last day in that month: a rest of 31 is 31 January, 32 is 1 February.
    int m = 0;
    while (m < 12 && kMonthLengths[leap][m] < rest) {
        rest -= kMonthLengths[leap][m];
        ++m;
    }
    month = m;
    day = static_cast<int>(rest);
    year = static_cast<int>(y);
}

// A null pointer skips that setting, so a caller can ask for just the ones it needs.
void CDateControl::GetDisplaySettings(CString* separator, int* monthLeadingZero, int* dayLeadingZero,
                                      int* century, int* dateOrder) {
    if (separator) *separator = m_strSeparator;
    if (monthLeadingZero) *monthLeadingZero = m_bMonthLeadingZero;
    if (dayLeadingZero) *dayLeadingZero = m_bDayLeadingZero;
    if (century) *century = m_bCentury;
    if (dateOrder) *dateOrder = m_nDateOrder;
}

// A null pointer leaves that setting unchanged. The day's name stays in slot 0 and the date order
// fills slots 1 to 3, so order 1 gives name, day, month, year.
void CDateControl::SetSettings(const char* separator, int* monthLeadingZero, int* dayLeadingZero,
                               int* century, int* dateOrder) {
    if (separator) m_strSeparator = separator;
    if (monthLeadingZero) m_bMonthLeadingZero = *monthLeadingZero;
    if (dayLeadingZero) m_bDayLeadingZero = *dayLeadingZero;
    if (century) m_bCentury = *century;
    m_nFieldCount = 4;
    m_fieldOrder[0] = dfDayOfWeek;
    static const DateField orders[3][3] = {
        {dfMonth, dfDay, dfYear}, {dfDay, dfMonth, dfYear}, {dfYear, dfMonth, dfDay}};
    if (dateOrder && *dateOrder >= 0 && *dateOrder <= 2) {
        m_nDateOrder = *dateOrder;
        std::copy(orders[m_nDateOrder], orders[m_nDateOrder] + 3, m_fieldOrder + 1);
    }
    // The constructors come through here before there is a window, when nothing can be measured
    // yet.
    if (m_hWnd) RecalcLayout();
}

void CDateControl::SetSettingsFromRegistry() {
    char buffer[25];
    const CString separator = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, buffer, sizeof buffer)
                                  ? CString(buffer)
                                  : CString("/");
    int monthLeadingZero = locale_number(LOCALE_IMONLZERO), dayLeadingZero = locale_number(LOCALE_IDAYLZERO),
        century = locale_number(LOCALE_ICENTURY), dateOrder = locale_number(LOCALE_IDATE);
    SetSettings(separator, &monthLeadingZero, &dayLeadingZero, &century, &dateOrder);
}

// Measures the widest of the seven day names and the number size in the current font. GetFieldRect
// and CalcFixedLayout work from these two sizes, so they must be measured again after a font
// change. The inner block ends the measuring object's life before the base class lays out.
void CDateControl::RecalcLayout() {
    {
        control_detail::MeasureDC measure(m_hWnd, m_hFont);
        m_sizeNumber = measure.numbers();
        m_sizeDayName = CSize(0, 0);
        CString name;
        for (int i = 0; i < 7; ++i) {
            GetDayOfWeekString(i, name);
            m_sizeDayName = control_detail::larger(m_sizeDayName, measure.extent(name));
        }
    }
    CFieldControl::RecalcLayout();
}

CSize CDateControl::CalcFixedLayout() {
    CSize size = CFieldControl::CalcFixedLayout();
    // The 28 is the sum of GetFieldRect's gaps: 4 after the day's name and 12 between each two of
    // the three numbers.
    size.cx += m_sizeDayName.cx + 3 * m_sizeNumber.cx + 28;
    return size;
}

// Slot 0 is the day's name, the later slots are equal number boxes. With a margin of 3, a name 60
// wide and numbers 16 wide, slot 2 starts at 3 + 60 + 4 + 28 = 95.
CRect CDateControl::GetFieldRect(int index) {
    if (index <= 0) return CRect(CPoint(m_cxMargin, m_cyMargin), m_sizeDayName);
    const int x = m_cxMargin + m_sizeDayName.cx + 4 + (index - 1) * (m_sizeNumber.cx + 12);
    return CRect(CPoint(x, m_cyMargin), m_sizeNumber);
}

void CDateControl::DoPaint(CDC* cdc) {
    const HDC dc = cdc->GetSafeHdc();
    const bool focused = ::GetFocus() == m_hWnd;
    char text[16];
    for (int i = 0; i < m_nFieldCount; ++i) {
        const CRect r = GetFieldRect(i);
        control_detail::field_colours(dc, r, focused && i == m_nFocusIndex);
        switch (m_fieldOrder[i]) {
        case dfDay:
            std::snprintf(text, sizeof text, m_bDayLeadingZero ? "%02d" : "%d", m_nDay);
            control_detail::draw_field_text(dc, r, text, Align::centre);
            break;
        case dfMonth:
            std::snprintf(text, sizeof text, m_bMonthLeadingZero ? "%02d" : "%d", m_nMonth);
            control_detail::draw_field_text(dc, r, text, Align::centre);
            break;
        case dfYear:
            // Two digits are shown, 2005 as 05. Adding 100 before the second remainder keeps the
            // value from being negative.
            std::snprintf(text, sizeof text, "%02d", (m_nYear % 100 + 100) % 100);
            control_detail::draw_field_text(dc, r, text, Align::centre);
            break;
        case dfDayOfWeek: {
            CString name;
            GetDayOfWeekString(GetDayOfWeek(), name);
            control_detail::draw_field_text(dc, r, name, Align::left);
            break;
        }
        }
    }
    // With four fields this draws after slots 1 and 2, that is between the numbers, and not after
    // the day's name.
    for (int i = 1; i + 1 < m_nFieldCount; ++i) {
        const CRect r = GetFieldRect(i);
        control_detail::draw_separator(dc, r.right, r.top, r.bottom, m_strSeparator);
    }
}

// Left and right move through the fields and wrap round: adding m_nFieldCount - 1 steps back
// without a negative index, so left from slot 0 gives slot 3. Both branches can run foreign
// handlers, hence the test of the saved handle before the base call.
void CDateControl::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    const HWND self = m_hWnd;
    if (key == VK_LEFT || key == VK_RIGHT)
        SetFocusField(
            m_fieldOrder[(m_nFocusIndex + (key == VK_LEFT ? m_nFieldCount - 1 : 1)) % m_nFieldCount]);
    else if (key == VK_UP || key == VK_DOWN)
        AdjustDate(key == VK_UP ? 1 : -1);
    if (::IsWindow(self)) CFieldControl::OnKeyDown(key, repeat, flags);
}

void CDateControl::OnSpin(NMHDR* notify, LRESULT* result) {
    const int delta = reinterpret_cast<const NMUPDOWN*>(notify)->iDelta;
    *result = 1; // the spin button keeps its position
    AdjustDate(delta);
}

// Steps the focused field, then notifies the parent. Stepping the day's name moves the whole date
// and carries into other months, while day and month wrap within themselves. A year step out of
// range beeps and changes nothing. The result is false when the parent destroyed the control while
// being notified.
bool CDateControl::AdjustDate(int step) {
    const DateField field = GetFocusField();
    if (field == dfDayOfWeek) {
        Long2Date(Date2Long() + step, m_nMonth, m_nDay, m_nYear);
    } else if (field == dfYear) {
        if (m_nYear + step < 1970 || m_nYear + step > 2069) {
            MessageBeep(MB_ICONEXCLAMATION);
            return true;
        }
        m_nYear += step;
    } else {
        // Taking the old month's length keeps a month step from resetting the day to 1. From 31
        // January 2023 up to February, 31 is not above 31, and ValidateDay then cuts it to 28. A
        // day step from 31 gives 32, which wraps to 1.
        const int length = kMonthLengths[IsLeap(m_nYear)][m_nMonth]; // before the step
        if (field == dfMonth) m_nMonth += step;
        if (field == dfDay) m_nDay += step;
        if (m_nDay > length) m_nDay = 1;
        if (m_nMonth > 12) m_nMonth = 1;
        if (m_nMonth < 1) m_nMonth = 12;
        if (m_nDay < 1) m_nDay = kMonthLengths[IsLeap(m_nYear)][m_nMonth];
    }
    // A year step needs this too: 29 February 2024 stepped to 2025 becomes 28 February.
    ValidateDay();
    InvalidateFields();
    // The handle is copied because the parent's handler may destroy this control. After the
    // message only the local is used.
    const HWND self = m_hWnd;
    const UINT_PTR id = static_cast<UINT_PTR>(GetDlgCtrlID());
    NMHDR changed{self, id, FCN_CHANGED};
    ::SendMessageA(::GetParent(self), WM_NOTIFY, id, reinterpret_cast<LPARAM>(&changed));
    return ::IsWindow(self) != FALSE;
}

void CDateControl::ValidateDay() {
    const int length = kMonthLengths[IsLeap(m_nYear)][m_nMonth];
    if (m_nDay >= length) m_nDay = length;
}

void CDateControl::MoveDays(long days) {
    Long2Date(Date2Long() + days, m_nMonth, m_nDay, m_nYear);
    ValidateDay();
    InvalidateFields();
}

// Typing edits the focused field. A letter on the day's name moves forward to the next day
// starting with it, and digits are appended to the number shown or start a new one.
void CDateControl::OnChar(UINT character, UINT, UINT) {
    const DateField field = GetFocusField();
    if (field == dfDayOfWeek) {
        const int today = GetDayOfWeek();
        const int typed = std::toupper(static_cast<unsigned char>(character));
        CString name;
        auto begins = [&](int i) {
            return GetDayOfWeekString(i, name) && !name.IsEmpty() &&
                   std::toupper(static_cast<unsigned char>(static_cast<LPCSTR>(name)[0])) == typed;
        };
        // Later days of this week come first, then the days up to and including today, a week on.
        // With English names, T on a Tuesday moves 2 days to Thursday, and T again moves 2 - 4 + 7
        // = 5 days to Tuesday.
        for (int i = today + 1; i <= 6; ++i)
            if (begins(i)) return MoveDays(i - today);
        for (int i = 0; i <= today; ++i)
            if (begins(i)) return MoveDays(i - today + 7);
        return;
    }
    // Only these are digits: other characters the code page classes so
    // (superscripts) would give values past 9, a month past the table.
    if (character < '0' || character > '9') {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    const int d = static_cast<int>(character - '0');
    if (field == dfDay) {
        // Appends the digit unless the result passes 31: 3 then 1 gives 31, while 15 then 2 starts
        // again at 2. A result of 0 is ignored.
        int typed = m_nDay * 10 + d;
        if (typed >= 32) typed = d;
        if (typed == 0 || typed == m_nDay) return;
        m_nDay = typed;
    } else if (field == dfMonth) {
        int typed = m_nMonth * 10 + d;
        if (typed > 12) typed = d;
        if (typed == 0) return;
        m_nMonth = typed;
    } else {
        // Works on the two digits shown, with 70 to 99 in the 1900s and 0 to 69 in the 2000s. From
        // 1995, typing 0 gives 950, restarts at 0 and means 2000; typing 5 then gives 2005.
        const int two = m_nYear >= 2000 ? m_nYear - 2000 : m_nYear - 1900;
        int typed = two * 10 + d;
        if (typed >= 100) typed = d;
        m_nYear = typed >= 70 ? typed + 1900 : typed + 2000;
    }
    ValidateDay();
    InvalidateFields();
}

// The first field whose right edge lies past the click takes it, so a gap belongs to the field on
// its right. A click beyond the last field does nothing.
void CDateControl::OnLButtonDown(UINT, CPoint point) {
    for (int i = 0; i < m_nFieldCount; ++i)
        if (GetFieldRect(i).right > point.x) {
            SetFocusField(m_fieldOrder[i]);
            return;
        }
}

LRESULT CDateControl::OnSetFont(WPARAM font, LPARAM lParam) {
    CFieldControl::OnSetFont(font, lParam);
    RecalcLayout();
    return 0;
}
