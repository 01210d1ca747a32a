// Number, currency, date and time formats of en-US. Numbers are formatted
// from their text digit by digit, so no floating point or locale enters.
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/nls.h"
#include "sorrelin/win32/testing.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>
#include <sys/time.h>

namespace {

constexpr LCID kEnUs = 0x0409;

const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Zero and both defaults are taken as en-US; other locales are refused.
bool known_locale(LCID lcid) {
    return lcid == 0 || lcid == LOCALE_USER_DEFAULT || lcid == LOCALE_SYSTEM_DEFAULT || lcid == kEnUs;
}

// Zero is the failure result of the formatting functions, which otherwise return at least 1.
int fail(DWORD code) {
    SetLastError(code);
    return 0;
}

// Copies text out as the platform's formatting functions do.
int deliver(const std::string& text, LPSTR out, int outChars) {
    // Counts the closing null: "1,234.50" needs 9. A capacity of 0 asks for this size and writes
    // nothing, and a short buffer is left untouched.
    const int need = static_cast<int>(text.size()) + 1;
    if (outChars == 0) return need;
    if (outChars < need) return fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, text.c_str(), static_cast<size_t>(need));
    return need;
}

// The part that number and currency formats share. The separators are borrowed from the caller's
// format, so a Shape must not outlive it.
struct Shape {
    UINT digits, leading_zero, grouping;
    const char* decimal;
    const char* thousand;
};

// The digits of value in shape, without sign; negative set when the value
// is below zero after rounding. False for a value that is no number.
bool shape_number(const char* value, const Shape& s, std::string& out, bool& negative) {
    // Takes an optional minus, digits, and an optional point with digits. "-.5" and "1." pass; "",
    // ".", "+1", " 1" and "1e3" do not.
    const char* p = value;
    negative = *p == '-';
    if (negative) ++p;
    std::string whole, frac;
    while (*p >= '0' && *p <= '9')
        whole += *p++;
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9')
            frac += *p++;
    }
    if (*p || (whole.empty() && frac.empty())) return false;
    // Half away from zero on the given digits.
    bool carry = frac.size() > s.digits && frac[s.digits] >= '5';
    // Cuts or pads to the wanted length, so the rounding digit must be read before this. For
    // "1.995" with 2 digits, the third digit 5 sets carry and "99" remains.
    frac.resize(s.digits, '0');
    // Moves the carry leftward until a digit below 9 absorbs it. In the example "99" becomes "00"
    // with the carry still set, and the next loop turns "1" into "2", giving 2.00.
    for (size_t i = frac.size(); carry && i-- > 0;) {
        if (frac[i] == '9')
            frac[i] = '0';
        else
            ++frac[i], carry = false;
    }
    for (size_t i = whole.size(); carry && i-- > 0;) {
        if (whole[i] == '9')
            whole[i] = '0';
        else
            ++whole[i], carry = false;
    }
    // The carry ran through all the whole digits: "999.9" with no decimals becomes "000" and then
    // "1000".
    if (carry) whole.insert(whole.begin(), '1');
    const size_t nz = whole.find_first_not_of('0');
    // Drops leading zeros, so "007" becomes "7" and a zero whole part becomes empty. The sign test
    // and the leading zero below depend on that.
    whole = nz == std::string::npos ? "" : whole.substr(nz);
    // A value that rounds to zero loses its sign: "-0.001" with 2 digits gives 0.00.
    if (whole.empty() && frac.find_first_not_of('0') == std::string::npos) negative = false;
    std::string grouped;
    if (whole.empty()) {
        // With no decimals the zero is written even if leading_zero is off, since the result would
        // otherwise be empty.
        if (s.leading_zero || s.digits == 0) grouped = "0";
    } else if (s.grouping == 0) {
        grouped = whole;
    } else {
        // Groups from the right: grouping digits, or for 32 three then twos.
        size_t group = s.grouping == 32 ? 3 : s.grouping;
        size_t end = whole.size();
        std::string rev;
        // Strictly greater, so that "123" gets no separator in front. "1234567" becomes 1,234,567
        // with grouping 3 and 12,34,567 with grouping 32.
        while (end > group) {
            grouped.insert(0, s.thousand + whole.substr(end - group, group));
            end -= group;
            if (s.grouping == 32) group = 2;
        }
        grouped.insert(0, whole.substr(0, end));
    }
    out = grouped;
    if (s.digits) out += s.decimal + frac;
    return true;
}

// Null separators are refused here because shape_number appends them unchecked. Grouping 0 means
// no groups.
bool valid_shape(const Shape& s) {
    return s.digits <= 9 && s.leading_zero <= 1 && (s.grouping <= 9 || s.grouping == 32) && s.decimal &&
           s.thousand;
}

// The month indexes the table, so callers must have checked that it is 1 to 12. February has 28
// days in 1900 but 29 in 2000.
int days_in_month(int y, int m) {
    static const int d[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : d[m - 1];
}

// 0 Sunday to 6 Saturday, from the civil-date day count.
int weekday(int y, int m, int d) {
    // Counts years from March, so January and February belong to the year before and a leap day
    // falls at the year's end.
    y -= m <= 2;
    // The calendar repeats after 400 years, or 146097 days. The adjustment makes the division
    // round down for negative years.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    // Days since 1 March. March counts as month 0 and April as month 1, for which (153 + 2) / 5
    // gives the 31 days of March.
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = era * 146097 + doe - 719468; // 1970-01-01 was a Thursday
    // 11 is 4 for Thursday plus 7 to keep a negative remainder above zero. Day 0 gives 4, and day
    // -1 gives 10 % 7 = 3, a Wednesday.
    return static_cast<int>(((days % 7) + 11) % 7);
}

// The current local time. tm counts years from 1900 and months from 0, hence the additions.
SYSTEMTIME now() {
    timeval tv;
    gettimeofday(&tv, nullptr);
    tm t;
    localtime_r(&tv.tv_sec, &t);
    SYSTEMTIME s;
    s.wYear = static_cast<WORD>(t.tm_year + 1900);
    s.wMonth = static_cast<WORD>(t.tm_mon + 1);
    s.wDayOfWeek = static_cast<WORD>(t.tm_wday);
    s.wDay = static_cast<WORD>(t.tm_mday);
    s.wHour = static_cast<WORD>(t.tm_hour);
    s.wMinute = static_cast<WORD>(t.tm_min);
    s.wSecond = static_cast<WORD>(t.tm_sec);
    s.wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
    return s;
}

// Pads to two digits and does not cut longer numbers.
std::string two(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

// One picture element or piece of literal text.
struct Element {
    char letter; // 0 for literal text
    // Length of the run of the letter, which selects the form of the field; 0 for literal text.
    size_t count;
    std::string text;
};

// Splits a picture into runs of the given letters and the text between them. Other letters stay
// literal, so dates and times can share it. With the date letters, "dd 'of' MMM" gives d twice, "
// of ", and M three times.
std::vector<Element> split_picture(const char* p, const char* letters) {
    std::vector<Element> out;
    auto literal = [&](char c) {
        // Adjoining literal text is joined into one element, whether quoted or not. GetTimeFormatA
        // relies on this to remove a whole separator at once.
        if (out.empty() || out.back().letter) out.push_back({0, 0, {}});
        out.back().text += c;
    };
    while (*p) {
        if (*p == '\'') {
            // Quoted text, in which '' is an apostrophe; '' outside one is an
            // empty quoted text.
            ++p;
            // Without a closing quote, the rest of the picture is literal.
            while (*p) {
                if (*p == '\'' && p[1] == '\'')
                    literal('\''), p += 2;
                else if (*p == '\'') {
                    ++p;
                    break;
                } else
                    literal(*p++);
            }
        } else if (std::strchr(letters, *p)) {
            const char c = *p;
            size_t n = 0;
            // Only an unbroken run counts as one field: "MM" is one element, while "M''M" is two
            // of length 1.
            while (*p == c)
                ++p, ++n;
            out.push_back({c, n, {}});
        } else {
            literal(*p++);
        }
    }
    return out;
}

} // namespace

int GetNumberFormatA(LCID locale, DWORD flags, LPCSTR value, const NUMBERFMTA* format, LPSTR out,
                     int outChars) {
    if (!known_locale(locale) || !value || outChars < 0 || (outChars > 0 && !out))
        return fail(ERROR_INVALID_PARAMETER);
    // An explicit format leaves nothing to override, so it cannot be combined with the flag.
    if ((flags & ~LOCALE_NOUSEROVERRIDE) || (flags && format)) return fail(ERROR_INVALID_FLAGS);
    // Used when no format is given: two decimals, a leading zero and groups of three. Order 1 is
    // the "-%" pattern.
    Shape s{2, 1, 3, ".", ","};
    UINT order = 1;
    if (format) {
        s = {format->NumDigits, format->LeadingZero, format->Grouping, format->lpDecimalSep,
             format->lpThousandSep};
        order = format->NegativeOrder;
        if (!valid_shape(s) || order > 4) return fail(ERROR_INVALID_PARAMETER);
    }
    std::string n;
    bool negative;
    if (!shape_number(value, s, n, negative)) return fail(ERROR_INVALID_PARAMETER);
    if (negative) {
        // Indexed by NegativeOrder, already limited to 4. With order 0, 1,234.50 below zero
        // becomes (1,234.50).
        static const char* const pattern[] = {"(%)", "-%", "- %", "%-", "% -"};
        std::string p = pattern[order];
        p.replace(p.find('%'), 1, n);
        n = p;
    }
    return deliver(n, out, outChars);
}

int GetCurrencyFormatA(LCID locale, DWORD flags, LPCSTR value, const CURRENCYFMTA* format, LPSTR out,
                       int outChars) {
    if (!known_locale(locale) || !value || outChars < 0 || (outChars > 0 && !out))
        return fail(ERROR_INVALID_PARAMETER);
    if ((flags & ~LOCALE_NOUSEROVERRIDE) || (flags && format)) return fail(ERROR_INVALID_FLAGS);
    Shape s{2, 1, 3, ".", ","};
    // The defaults select "-$%" and "$%".
    UINT neg = 1, pos = 0;
    const char* symbol = "$";
    if (format) {
        s = {format->NumDigits, format->LeadingZero, format->Grouping, format->lpDecimalSep,
             format->lpThousandSep};
        neg = format->NegativeOrder;
        pos = format->PositiveOrder;
        symbol = format->lpCurrencySymbol;
        if (!valid_shape(s) || neg > 15 || pos > 3 || !symbol) return fail(ERROR_INVALID_PARAMETER);
    }
    std::string n;
    bool negative;
    if (!shape_number(value, s, n, negative)) return fail(ERROR_INVALID_PARAMETER);
    // '$' stands for the symbol, '%' for the number.
    static const char* const negative_pattern[] = {"($%)", "-$%",  "$-%",   "$%-",  "(%$)", "-%$",
                                                   "%-$",  "%$-",  "-% $",  "-$ %", "% $-", "$ %-",
                                                   "$ -%", "%- $", "($ %)", "(% $)"};
    static const char* const positive_pattern[] = {"$%", "%$", "$ %", "% $"};
    // The sign is the one left after rounding, so "-0.001" takes the positive pattern and gives
    // $0.00.
    const std::string p = negative ? negative_pattern[neg] : positive_pattern[pos];
    std::string text;
    // Built character by character, so a '$' or '%' inside the symbol or the separators is copied
    // and not replaced again. Pattern 5, "-%$", turns 1.00 into -1.00$.
    for (char c : p) {
        if (c == '$')
            text += symbol;
        else if (c == '%')
            text += n;
        else
            text += c;
    }
    return deliver(text, out, outChars);
}

int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR out,
                   int outChars) {
    if (!known_locale(locale) || outChars < 0 || (outChars > 0 && !out)) return fail(ERROR_INVALID_PARAMETER);
    const DWORD formats = DATE_SHORTDATE | DATE_LONGDATE | DATE_YEARMONTH;
    const DWORD known =
        formats | DATE_USE_ALT_CALENDAR | DATE_LTRREADING | DATE_RTLREADING | LOCALE_NOUSEROVERRIDE;
    const DWORD chosen = flags & formats;
    // chosen & (chosen - 1) clears the lowest set bit, so a nonzero result means that more than
    // one standard format was asked for. A picture excludes them all, as well as
    // LOCALE_NOUSEROVERRIDE.
    if ((flags & ~known) || (chosen & (chosen - 1)) ||
        (picture && (chosen || (flags & LOCALE_NOUSEROVERRIDE))) ||
        ((flags & DATE_LTRREADING) && (flags & DATE_RTLREADING)))
        return fail(ERROR_INVALID_FLAGS);
    const SYSTEMTIME t = time ? *time : now();
    // The order matters: the month must be known to be in range before days_in_month uses it as an
    // index.
    if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
        t.wDay > days_in_month(t.wYear, t.wMonth))
        return fail(ERROR_INVALID_PARAMETER);
    // Without a chosen format the short date is used.
    if (!picture)
        picture = chosen == DATE_LONGDATE    ? "dddd, MMMM d, yyyy"
                  : chosen == DATE_YEARMONTH ? "MMMM yyyy"
                                             : "MM/dd/yyyy";
    std::string text;
    for (const Element& e : split_picture(picture, "dMyg")) {
        const size_t n = e.count;
        switch (e.letter) {
        case 0:
            text += e.text;
            break;
        // For 4 July 2024, one to four letters give 4, 04, Thu and Thursday. The weekday is
        // computed from the date, so the caller's wDayOfWeek has no effect.
        case 'd':
            if (n == 1)
                text += std::to_string(t.wDay);
            else if (n == 2)
                text += two(t.wDay);
            else if (n == 3)
                text += std::string(kDays[weekday(t.wYear, t.wMonth, t.wDay)], 3);
            else
                text += kDays[weekday(t.wYear, t.wMonth, t.wDay)];
            break;
        case 'M':
            if (n == 1)
                text += std::to_string(t.wMonth);
            else if (n == 2)
                text += two(t.wMonth);
            else if (n == 3)
                text += std::string(kMonths[t.wMonth - 1], 3);
            else
                text += kMonths[t.wMonth - 1];
            break;
        // For 2005, one letter gives 5, two give 05, and three or more give 2005.
        case 'y':
            if (n == 1)
                text += std::to_string(t.wYear % 100);
            else if (n == 2)
                text += two(t.wYear % 100);
            else
                text += std::to_string(t.wYear);
            break;
        // The years accepted above start at 1601, so one era is enough.
        case 'g':
            text += "A.D.";
            break;
        }
    }
    return deliver(text, out, outChars);
}

int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR picture, LPSTR out,
                   int outChars) {
    if (!known_locale(locale) || outChars < 0 || (outChars > 0 && !out)) return fail(ERROR_INVALID_PARAMETER);
    const DWORD known = TIME_NOMINUTESORSECONDS | TIME_NOSECONDS | TIME_NOTIMEMARKER |
                        TIME_FORCE24HOURFORMAT | LOCALE_NOUSEROVERRIDE;
    if ((flags & ~known) || (picture && (flags & LOCALE_NOUSEROVERRIDE))) return fail(ERROR_INVALID_FLAGS);
    const SYSTEMTIME t = time ? *time : now();
    // The date fields are not checked, as the picture letters for times do not use them.
    if (t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 || t.wMilliseconds > 999)
        return fail(ERROR_INVALID_PARAMETER);
    if (!picture) picture = "hh:mm:ss tt";
    std::vector<Element> parts = split_picture(picture, "hHmst");
    std::string text;
    size_t literal_start = std::string::npos; // where the text before the element began
    for (const Element& e : parts) {
        const size_t n = e.count;
        // TIME_NOMINUTESORSECONDS drops seconds as well as minutes.
        const bool drop = (e.letter == 'm' && (flags & TIME_NOMINUTESORSECONDS)) ||
                          (e.letter == 's' && (flags & (TIME_NOMINUTESORSECONDS | TIME_NOSECONDS))) ||
                          (e.letter == 't' && (flags & TIME_NOTIMEMARKER));
        if (e.letter == 0) {
            literal_start = text.size();
            text += e.text;
            continue;
        }
        if (drop) {
            // A dropped field takes its separator with it.
            if (literal_start != std::string::npos) text.resize(literal_start);
            literal_start = std::string::npos;
            continue;
        }
        // A kept field ends the reach of the separator before it. Otherwise dropping the seconds
        // of "hh:mmss" would also cut away the colon and the minutes.
        literal_start = std::string::npos;
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int h12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        // TIME_FORCE24HOURFORMAT changes what 'h' prints but leaves the AM or PM marker in place.
        const bool h24 = e.letter == 'H' || (flags & TIME_FORCE24HOURFORMAT);
        switch (e.letter) {
        case 'h':
        case 'H': {
            const int h = h24 ? t.wHour : h12;
            text += n == 1 ? std::to_string(h) : two(h);
            break;
        }
        case 'm':
            text += n == 1 ? std::to_string(t.wMinute) : two(t.wMinute);
            break;
        case 's':
            text += n == 1 ? std::to_string(t.wSecond) : two(t.wSecond);
            break;
        case 't':
            // Midnight is AM and noon is PM.
            text += n == 1 ? (t.wHour < 12 ? "A" : "P") : (t.wHour < 12 ? "AM" : "PM");
            break;
        }
    }
    return deliver(text, out, outChars);
}

namespace {

// LOCALE_SDAYNAME1 is Monday while kDays starts with Sunday, so LOCALE_SDAYNAME7 takes kDays[0].
struct LocaleDatum {
    LCTYPE type;
    const char* text;
};

// en-US as this platform fixes it ("hh:mm:ss tt", "MM/dd/yyyy").
const LocaleDatum kLocaleData[] = {
    {LOCALE_IDATE, "0"},     {LOCALE_ITIME, "0"},         {LOCALE_ICENTURY, "1"},
    {LOCALE_ITLZERO, "1"},   {LOCALE_IDAYLZERO, "1"},     {LOCALE_IMONLZERO, "1"},
    {LOCALE_SDATE, "/"},     {LOCALE_STIME, ":"},         {LOCALE_S1159, "AM"},
    {LOCALE_S2359, "PM"},    {LOCALE_SDAYNAME1, kDays[1]}, {LOCALE_SDAYNAME2, kDays[2]},
    {LOCALE_SDAYNAME3, kDays[3]}, {LOCALE_SDAYNAME4, kDays[4]}, {LOCALE_SDAYNAME5, kDays[5]},
    {LOCALE_SDAYNAME6, kDays[6]}, {LOCALE_SDAYNAME7, kDays[0]}, {LOCALE_ITIMEMARKPOSN, "0"},
};
constexpr size_t kLocaleCount = sizeof kLocaleData / sizeof kLocaleData[0];

// Testing overrides, by the index of the datum.
struct LocaleOverride {
    // Kept apart from the text so that an empty string can be an override.
    bool set = false;
    std::string text;
};
LocaleOverride g_overrides[kLocaleCount];

int locale_index(LCTYPE type) {
    for (size_t i = 0; i < kLocaleCount; ++i)
        if (kLocaleData[i].type == type) return static_cast<int>(i);
    return -1;
}

} // namespace

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR out, int outChars) {
    if (!known_locale(locale) || outChars < 0 || (outChars > 0 && !out)) return fail(ERROR_INVALID_PARAMETER);
    // The flag is removed for the lookup only; testing overrides still apply when it is given.
    const int i = locale_index(type & ~LOCALE_NOUSEROVERRIDE);
    if (i < 0) return fail(ERROR_INVALID_FLAGS);
    try {
        return deliver(g_overrides[i].set ? g_overrides[i].text : std::string(kLocaleData[i].text), out, outChars);
    } catch (const std::bad_alloc&) {
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// Null text removes the override of one type, or of all types when type is 0. The type must match
// the table exactly, since no flag is removed here.
BOOL SorrelinSetLocaleInfo(LCTYPE type, LPCSTR text) {
    if (type == 0 && !text) {
        for (LocaleOverride& o : g_overrides)
            o = LocaleOverride{};
        return TRUE;
    }
    const int i = locale_index(type);
    if (i < 0) return FALSE;
    try {
        // The text is copied before set changes, so a failed allocation does not switch an
        // override on.
        g_overrides[i].text = text ? text : "";
        g_overrides[i].set = text != nullptr;
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}
