// Locale formats: the null formats agree with glibc's en_US.UTF-8, given
// formats and rounding with Python's decimal, weekdays with std::chrono.
#include "test_util.h"

#include <chrono>
#include <clocale>
#include <langinfo.h>
#include <monetary.h>

using namespace win32test;

namespace {

// The small helpers here and below call one formatter with a fixed buffer and return its text, or
// "<fail>" when it returns 0, so the tests can compare successes and failures as plain strings. A
// null format or picture asks for the locale's default. Expected texts come from glibc through a
// locale opened for the test, from a table of rounded decimals, from std::chrono's weekdays, or
// from literals.
std::string number(const char* value, const NUMBERFMTA* f = nullptr) {
    char out[128];
    const int n = GetNumberFormatA(LOCALE_USER_DEFAULT, 0, value, f, out, sizeof out);
    return n ? std::string(out) : "<fail>";
}

std::string money(const char* value, const CURRENCYFMTA* f = nullptr) {
    char out[128];
    const int n = GetCurrencyFormatA(LOCALE_USER_DEFAULT, 0, value, f, out, sizeof out);
    return n ? std::string(out) : "<fail>";
}

std::string date(const SYSTEMTIME& t, DWORD flags, const char* picture = nullptr) {
    char out[128];
    return GetDateFormatA(LOCALE_USER_DEFAULT, flags, &t, picture, out, sizeof out) ? std::string(out)
                                                                                    : "<fail>";
}

std::string time_of(const SYSTEMTIME& t, DWORD flags, const char* picture = nullptr) {
    char out[128];
    return GetTimeFormatA(LOCALE_USER_DEFAULT, flags, &t, picture, out, sizeof out) ? std::string(out)
                                                                                    : "<fail>";
}

// Owns the locale for the length of a test. newlocale gives null when en_US.UTF-8 is not
// installed, so the tests assert on loc before they use it.
struct EnUs {
    locale_t loc = newlocale(LC_ALL_MASK, "en_US.UTF-8", nullptr);
    ~EnUs() {
        if (loc) freelocale(loc);
    }
};

// glibc's strftime in en_US for a SYSTEMTIME.
std::string strf(locale_t loc, const char* fmt, const SYSTEMTIME& t) {
    tm x{};
    // tm counts years from 1900 and months from 0, so December 2026 is stored as 126 and 11.
    x.tm_year = t.wYear - 1900;
    x.tm_mon = t.wMonth - 1;
    x.tm_mday = t.wDay;
    x.tm_hour = t.wHour;
    x.tm_min = t.wMinute;
    x.tm_sec = t.wSecond;
    // strftime prints %A from tm_wday and does not work it out from the date. The tests leave the
    // SYSTEMTIME's weekday at 0, so it is computed here; c_encoding counts from Sunday = 0, as
    // tm_wday does.
    x.tm_wday = static_cast<int>(
        std::chrono::weekday(std::chrono::sys_days(std::chrono::year(t.wYear) / t.wMonth / t.wDay))
            .c_encoding());
    char out[128];
    // The return value is the length, or 0 when the text does not fit. The buffer's contents are
    // then undefined, and an empty string results.
    const size_t n = strftime_l(out, sizeof out, fmt, &x, loc);
    return std::string(out, n);
}

} // namespace

TEST(LocaleFormats, NullFormatsAgreeWithGlibcEnUs) {
    EnUs en;
    ASSERT_NE(en.loc, nullptr) << "glibc's en_US.UTF-8 is made by the win32_en_us_locale fixture";
    // localeconv reads the calling thread's current locale, so en_US is made current for as long
    // as its values are collected.
    const locale_t old = uselocale(en.loc);
    const lconv* lc = localeconv();
    char strf_pos[64], strf_neg[64];
    strfmon_l(strf_pos, sizeof strf_pos, en.loc, "%n", 1234567.891);
    strfmon_l(strf_neg, sizeof strf_neg, en.loc, "%n", -1234567.891);
    // The values are copied before the old locale returns, because a later locale call may
    // overwrite what lc points to.
    const std::string decimal = lc->decimal_point, thousands = lc->thousands_sep;
    const int group = lc->grouping[0], digits = lc->frac_digits;
    uselocale(old);
    EXPECT_EQ(decimal, ".");
    EXPECT_EQ(thousands, ",");
    EXPECT_EQ(number("1234567.891"), "1" + thousands + "234" + thousands + "567" + decimal + "89");
    EXPECT_EQ(group, 3);
    EXPECT_EQ(digits, 2);
    EXPECT_EQ(money("1234567.891"), std::string(strf_pos));
    EXPECT_EQ(money("-1234567.891"), std::string(strf_neg));
    EXPECT_EQ(number("-1.1"), "-1.10");
    // The fields are year, month, weekday, day, hour, minute, second and milliseconds: 6 December
    // 2026, 21:07:09. The one-digit day tells 06 in the short date from 6 in the long one, and
    // hour 21 has to come out as 09 PM.
    const SYSTEMTIME t{2026, 12, 0, 6, 21, 7, 9, 0};
    // d_fmt "%m/%d/%Y", t_fmt "%r" = "%I:%M:%S %p", the long names.
    EXPECT_EQ(date(t, DATE_SHORTDATE), strf(en.loc, nl_langinfo_l(D_FMT, en.loc), t));
    EXPECT_EQ(date(t, 0), strf(en.loc, "%m/%d/%Y", t));
    EXPECT_EQ(time_of(t, 0), strf(en.loc, nl_langinfo_l(T_FMT, en.loc), t));
    EXPECT_EQ(date(t, DATE_LONGDATE), strf(en.loc, "%A, %B %-d, %Y", t));
    EXPECT_EQ(date(t, DATE_YEARMONTH), strf(en.loc, "%B %Y", t));
    for (int m = 1; m <= 12; ++m) {
        const SYSTEMTIME mt{2001, static_cast<WORD>(m), 0, 1, 0, 0, 0, 0};
        EXPECT_EQ(date(mt, 0, "MMMM|MMM"), strf(en.loc, "%B|%b", mt));
    }
    // 1 January 2001 was a Monday, so days 1 to 7 go once through the week.
    for (int d = 1; d <= 7; ++d) {
        const SYSTEMTIME dt{2001, 1, 0, static_cast<WORD>(d), 0, 0, 0, 0};
        EXPECT_EQ(date(dt, 0, "dddd|ddd"), strf(en.loc, "%A|%a", dt));
    }
}

TEST(LocaleFormats, GivenFormatsRoundAsPythonsDecimal) {
    char dot[] = ".", comma[] = ",";
    const auto lines = table("numbers.txt");
    // An empty table would let the loop below pass without checking anything.
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines) {
        std::istringstream in(l);
        std::string value, expect;
        UINT digits;
        in >> value >> digits >> expect;
        // The fields are fraction digits, leading zero, grouping, decimal and thousands
        // separators, and negative order. Order 1 puts the minus directly before the number.
        const NUMBERFMTA f{digits, 1, 3, dot, comma, 1};
        EXPECT_EQ(number(value.c_str(), &f), expect) << value << " to " << digits;
    }
    // A half goes away from zero; rounding half to even would give 0.12.
    EXPECT_EQ(number("0.125"), "0.13");
    EXPECT_EQ(number("2.675"), "2.68"); // the text's digits, not a double's
}

TEST(LocaleFormats, OrdersGroupingAndLeadingZero) {
    char dot[] = ".", comma[] = ",", euro[] = "EUR", space[] = " ";
    const char* const neg[] = {"(1.5)", "-1.5", "- 1.5", "1.5-", "1.5 -"};
    for (UINT o = 0; o < 5; ++o) {
        const NUMBERFMTA f{1, 1, 3, dot, comma, o};
        EXPECT_EQ(number("-1.5", &f), neg[o]);
    }
    const char* const cneg[] = {"(EUR1.5)", "-EUR1.5",  "EUR-1.5",   "EUR1.5-",  "(1.5EUR)", "-1.5EUR",
                                "1.5-EUR",  "1.5EUR-",  "-1.5 EUR",  "-EUR 1.5", "1.5 EUR-", "EUR 1.5-",
                                "EUR -1.5", "1.5- EUR", "(EUR 1.5)", "(1.5 EUR)"};
    const char* const cpos[] = {"EUR1.5", "1.5EUR", "EUR 1.5", "1.5 EUR"};
    // The 16 negative layouts are paired with the 4 positive ones through o % 4. For example, o =
    // 5 expects "-1.5EUR" and, with positive order 1, "1.5EUR".
    for (UINT o = 0; o < 16; ++o) {
        const CURRENCYFMTA f{1, 1, 3, dot, comma, o, o % 4, euro};
        EXPECT_EQ(money("-1.5", &f), cneg[o]) << o;
        EXPECT_EQ(money("1.5", &f), cpos[o % 4]) << o;
    }
    // Grouping 32 means a last group of three and groups of two before it: 123456789 splits into
    // 789, 56, 34 and 12.
    const NUMBERFMTA indian{0, 1, 32, dot, comma, 1};
    EXPECT_EQ(number("123456789", &indian), "12,34,56,789");
    // Leading zero 0 drops the 0 before ".50", and grouping 0 leaves 1234 unbroken although a
    // separator is given.
    const NUMBERFMTA none{2, 0, 0, dot, space, 1};
    EXPECT_EQ(number("0.5", &none), ".50");
    EXPECT_EQ(number("1234", &none), "1234.00");
    EXPECT_EQ(number("-0.001"), "0.00"); // rounded to zero: no sign
    // Rounding carries into a new digit, so the groups have to be formed from the rounded number.
    EXPECT_EQ(number("999.995"), "1,000.00");
}

TEST(LocaleFormats, BadValuesFormatsAndBuffersGiveZero) {
    char dot[] = ".", comma[] = ",";
    // Four formats with one bad field apiece: ten fraction digits, a negative order past the last
    // one (4), a grouping of 34, and a null decimal separator.
    const NUMBERFMTA too_many{10, 1, 3, dot, comma, 1}, bad_order{2, 1, 3, dot, comma, 5},
        bad_group{2, 1, 4 + 30, dot, comma, 1}, no_sep{2, 1, 3, nullptr, comma, 1};
    for (const char* v : {"", "-", "1.2.3", "+1", " 1", "1e5", "abc", "1,000"})
        EXPECT_EQ(number(v), "<fail>") << v;
    for (const NUMBERFMTA* f : {&too_many, &bad_order, &bad_group, &no_sep})
        EXPECT_EQ(number("1", f), "<fail>");
    char out[4];
    // A null buffer of size 0 asks for the size needed: "1,234.00" has 8 characters, and the
    // terminator makes 9. The 4 bytes of out are therefore too few.
    EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234", nullptr, nullptr, 0), 9);
    EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, 0, "1234", nullptr, out, sizeof out), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetNumberFormatA(0x0407, 0, "1", nullptr, nullptr, 0), 0);
    // The flag is refused beside a format of the caller's. That format is bad as well, so the
    // expected ERROR_INVALID_FLAGS also settles which error is reported.
    EXPECT_EQ(GetNumberFormatA(LOCALE_USER_DEFAULT, LOCALE_NOUSEROVERRIDE, "1", &too_many, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    // In turn: 29 February in a common year, month 13, a year before 1601 (the first that
    // SYSTEMTIME covers), 31 April, and month 0.
    const SYSTEMTIME bad_dates[] = {{2023, 2, 0, 29, 0, 0, 0, 0},
                                    {2024, 13, 0, 1, 0, 0, 0, 0},
                                    {1600, 1, 0, 1, 0, 0, 0, 0},
                                    {2024, 4, 0, 31, 0, 0, 0, 0},
                                    {2024, 0, 0, 1, 0, 0, 0, 0}};
    for (const auto& d : bad_dates)
        EXPECT_EQ(date(d, 0), "<fail>") << d.wYear << "-" << d.wMonth << "-" << d.wDay;
    const SYSTEMTIME bad_time{2024, 1, 0, 1, 24, 0, 0, 0};
    EXPECT_EQ(time_of(bad_time, 0), "<fail>");
    const SYSTEMTIME ok{2024, 1, 0, 1, 0, 0, 0, 0};
    // A flag that picks a default picture goes neither with a second such flag nor with a picture
    // of the caller's.
    EXPECT_EQ(date(ok, DATE_SHORTDATE | DATE_LONGDATE), "<fail>");
    EXPECT_EQ(date(ok, DATE_LONGDATE, "d"), "<fail>");
}

TEST(LocaleFormats, WeekdaysAgreeWithChrono) {
    using namespace std::chrono;
    // 37 days are five weeks and two days, so successive dates move on by two weekdays and go
    // through all seven while the loop crosses eight centuries.
    for (sys_days d = sys_days(year(1601) / 1 / 1); d < sys_days(year(2400) / 1 / 1); d += days(37)) {
        const year_month_day ymd(d);
        const SYSTEMTIME t{static_cast<WORD>(static_cast<int>(ymd.year())),
                           static_cast<WORD>(static_cast<unsigned>(ymd.month())),
                           3, // a wrong weekday of the caller's is ignored
                           static_cast<WORD>(static_cast<unsigned>(ymd.day())),
                           0,
                           0,
                           0,
                           0};
        static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
        ASSERT_EQ(date(t, 0, "dddd"), names[weekday(d).c_encoding()]) << date(t, 0, "yyyy-MM-dd");
    }
}

TEST(LocaleFormats, PicturesQuotesAndTimeFlags) {
    const SYSTEMTIME t{2005, 3, 0, 7, 9, 5, 3, 0};
    EXPECT_EQ(date(t, 0, "d dd ddd M MM MMM y yy yyyy gg"), "7 07 Mon 3 03 Mar 5 05 2005 A.D.");
    // '' in quoted text is an apostrophe; outside one, an empty quoted text.
    EXPECT_EQ(date(t, 0, "'day' d 'o''clock' ''"), "day 7 o'clock ");
    const SYSTEMTIME may4{2002, 5, 0, 4, 0, 0, 0, 0};
    // In the run of four quotes the outer two delimit quoted text and the inner two are one
    // apostrophe, which gives '02.
    EXPECT_EQ(date(may4, 0, "ddd',' MMM dd ''''yy"), "Sat, May 04 '02");
    EXPECT_EQ(date(may4, 0, "d''M"), "45");
    // The first quote opens the text, '' is an apostrophe, h is now literal, '' is another
    // apostrophe, and the last quote closes it.
    EXPECT_EQ(time_of(t, 0, "h'''h'''"), "9'h'");
    EXPECT_EQ(time_of(t, 0, "h:m:s t"), "9:5:3 A");
    EXPECT_EQ(time_of(t, 0, "HH:mm"), "09:05");
    EXPECT_EQ(time_of(t, TIME_NOSECONDS), "09:05 AM");
    EXPECT_EQ(time_of(t, TIME_NOMINUTESORSECONDS), "09 AM");
    EXPECT_EQ(time_of(t, TIME_NOTIMEMARKER), "09:05:03");
    const SYSTEMTIME pm{2005, 3, 0, 7, 0, 30, 0, 0};
    // Hour 0 is shown as 12 on the twelve-hour clock.
    EXPECT_EQ(time_of(pm, 0), "12:30:00 AM");
    EXPECT_EQ(time_of(pm, TIME_FORCE24HOURFORMAT, "hh:mm"), "00:30");
    char out[64];
    EXPECT_GT(GetDateFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, out, sizeof out), 0); // today
}

// glibc keeps the LOCPATH search path of each locale it loads from there
// (the en_US.UTF-8 the fixture made) without a pointer the leak checker
// sees; that is glibc's, not ours.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
    // LeakSanitizer leaves out leaks whose call stack has a function matching this pattern.
    return "leak:__argz_add_sep\n";
}

namespace {
std::string info(LCTYPE type) {
    char out[32];
    return GetLocaleInfoA(LOCALE_USER_DEFAULT, type, out, sizeof out) ? std::string(out) : "<fail>";
}
} // namespace

// The markers and day names are glibc's; the numbers agree with the
// default pictures that GetTimeFormatA and GetDateFormatA use.
TEST(LocaleInfo, AgreesWithGlibcAndTheDefaultPictures) {
    EnUs en;
    ASSERT_NE(en.loc, nullptr);
    EXPECT_EQ(info(LOCALE_S1159), nl_langinfo_l(AM_STR, en.loc));
    EXPECT_EQ(info(LOCALE_S2359), nl_langinfo_l(PM_STR, en.loc));
    const nl_item days[] = {DAY_2, DAY_3, DAY_4, DAY_5, DAY_6, DAY_7, DAY_1}; // Monday first, Sunday 7th
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(info(LOCALE_SDAYNAME1 + i), nl_langinfo_l(days[i], en.loc)) << i;

    const SYSTEMTIME t{2026, 3, 0, 4, 7, 5, 9, 0};
    // A one-digit month, day and hour show the padding, so the pictures can be checked against the
    // leading-zero values below.
    const std::string clock = time_of(t, 0), day = date(t, DATE_SHORTDATE);
    EXPECT_EQ(clock, "07" + info(LOCALE_STIME) + "05:09 " + info(LOCALE_S1159));
    EXPECT_EQ(day, "03" + info(LOCALE_SDATE) + "04/2026");
    const std::pair<LCTYPE, const char*> numbers[] = {
        {LOCALE_ITIME, "0"},    {LOCALE_ITLZERO, "1"}, {LOCALE_ITIMEMARKPOSN, "0"}, {LOCALE_IMONLZERO, "1"},
        {LOCALE_IDAYLZERO, "1"}, {LOCALE_ICENTURY, "1"}, {LOCALE_IDATE, "0"}};
    for (const auto& [type, text] : numbers)
        EXPECT_EQ(info(type), text) << std::hex << type;
}

TEST(LocaleInfo, SizesBuffersAndBadArguments) {
    char out[16] = "xxxxxxxx";
    // "Wednesday" is 9 characters and its terminator the tenth, so a size of 9 fails below and 10
    // is enough.
    EXPECT_EQ(GetLocaleInfoA(0x0409, LOCALE_SDAYNAME3 | LOCALE_NOUSEROVERRIDE, nullptr, 0), 10);
    SetLastError(0);
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME3, out, 9), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDAYNAME3, out, 10), 10);
    EXPECT_STREQ(out, "Wednesday");
    EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, out, sizeof out), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
    EXPECT_EQ(GetLocaleInfoA(0x0407, LOCALE_SDATE, out, sizeof out), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    ASSERT_TRUE(SorrelinSetLocaleInfo(LOCALE_STIME, "."));
    EXPECT_EQ(info(LOCALE_STIME), ".");
    EXPECT_FALSE(SorrelinSetLocaleInfo(0x7777, "x"));
    // Type 0 with null text drops the overrides. Without this the "." would stay in force for
    // tests that run later in the same process.
    EXPECT_TRUE(SorrelinSetLocaleInfo(0, nullptr));
    EXPECT_EQ(info(LOCALE_STIME), ":");
}
