// The date field: the date held valid, day numbers against the C++
// calendar, the steps and typing of each field, moves by day names, the
// locale's settings and orders, and the pictures of its states.
#include "field_fixture.h"

#include <chrono>
#include <memory>
#include <tuple>

using namespace field_test;
using sorrelin_ui::capture;
using sorrelin_ui::matches;

namespace {

using DateTest = FieldTest;
using Date = std::tuple<int, int, int>; // month, day, year

Date date_of(CDateControl& d) {
    int m = 0, day = 0, y = 0;
    d.GetDate(m, day, y);
    return {m, day, y};
}

// Each value is brought into its own range and only then is the day cut to the length of the month
// that results. {2, 29, 2100} shows the order: the year drops to 2069 first, and because that
// February has 28 days, the 29 becomes 28. {13, 0, 1900} is off at both ends and gives month 12,
// day 1 and year 1970.
TEST_F(DateTest, SetDateHoldsTheDateValid) {
    const struct {
        Date given, held;
    } cases[] = {
        {{2, 30, 1996}, {2, 29, 1996}}, {{2, 30, 1997}, {2, 28, 1997}},
        {{13, 0, 1900}, {12, 1, 1970}}, {{0, 40, 2070}, {1, 31, 2069}},
        {{4, 31, 2000}, {4, 30, 2000}}, {{2, 29, 2100}, {2, 28, 2069}}, // 2069 is no leap year
    };
    for (const auto& c : cases) {
        CDateControl d(std::get<0>(c.given), std::get<1>(c.given), std::get<2>(c.given));
        EXPECT_EQ(date_of(d), c.held);
        d.SetDate(std::get<0>(c.given), std::get<1>(c.given), std::get<2>(c.given));
        EXPECT_EQ(date_of(d), c.held);
    }
    // With no date given the field must hold 4 March 2026. The expected value is a constant, so
    // the result may not vary with the day on which the tests are run.
    CDateControl today;
    EXPECT_EQ(date_of(today), Date(3, 4, 2026));
}

// Day numbers against std::chrono's proleptic Gregorian calendar: every
// day of 1970 to 2069 there and back (the last days of leap years
// included), the weekday and the day of the year.
TEST_F(DateTest, DayNumbersRoundTripEveryDayOf1970To2069) {
    using namespace std::chrono;
    // Day 1 is 1 January of year 1, hence the + 1 on the difference below: 1 January 1970 lies
    // 719162 days later and has the number 719163.
    const sys_days year_one = sys_days(std::chrono::year(1) / January / 1);
    int wrong = 0;
    for (sys_days t = sys_days(std::chrono::year(1970) / January / 1);
         t <= sys_days(std::chrono::year(2069) / December / 31); t += days(1)) {
        const year_month_day ymd(t);
        CDateControl d(static_cast<int>(unsigned(ymd.month())), static_cast<int>(unsigned(ymd.day())),
                       static_cast<int>(ymd.year()));
        const long n = d.Date2Long();
        int m = 0, day = 0, y = 0;
        CDateControl::Long2Date(n, m, day, y);
        // Weekdays count from Sunday as 0, which is what c_encoding() returns, and days of the
        // year count from 1.
        const bool ok = n == (t - year_one).count() + 1 && Date(m, day, y) == date_of(d) &&
                        d.GetDayOfWeek() == static_cast<int>(weekday(t).c_encoding()) &&
                        d.GetDayOfYear() == (t - sys_days(ymd.year() / January / 1)).count() + 1;
        // A failing conversion could fail on all 36525 days, so just the first four are printed.
        // The && keeps wrong from rising on good days, and the total is checked after the loop.
        if (!ok && ++wrong < 5)
            ADD_FAILURE() << int(ymd.year()) << "-" << unsigned(ymd.month()) << "-" << unsigned(ymd.day())
                          << " gives " << m << "/" << day << "/" << y;
    }
    EXPECT_EQ(wrong, 0);
    CDateControl first(1, 1, 1970);
    EXPECT_EQ(first.GetDayOfWeek(), 4);
    // 31 December is day 366 in these years. A conversion that divided the days left over by 365
    // would land in the following year.
    for (int y : {1980, 2000, 2004}) {
        int m = 0, day = 0, back = 0;
        CDateControl last(12, 31, y);
        CDateControl::Long2Date(last.Date2Long(), m, day, back);
        EXPECT_EQ(Date(m, day, back), Date(12, 31, y));
    }
    // IsLeap takes years outside 1970 to 2069 as well: 1900 falls under the century rule, 2000
    // under the 400-year exception.
    EXPECT_EQ(
        std::make_tuple(CDateControl::IsLeap(1900), CDateControl::IsLeap(2000), CDateControl::IsLeap(2024)),
        std::make_tuple(0, 1, 1));
}

// Day and month wrap in place: 31 January steps up to 1 January, and December to January of the
// same year. Month and year steps cut the day to the new month's length, so 31 January becomes 28
// or 29 February. The year stops with a beep at 1970 and 2069. The day name moves by one whole day
// and carries into month and year, even past those limits to 1969 or 2070, which SetDate would not
// accept.
TEST_F(DateTest, StepsOfEachField) {
    const struct {
        Date from;
        DateField field;
        int step; // +1 Up, -1 Down
        Date to;
        bool beep;
    } cases[] = {
        {{1, 31, 2001}, dfDay, 1, {1, 1, 2001}, false},
        {{3, 1, 2001}, dfDay, -1, {3, 31, 2001}, false},
        {{1, 31, 2001}, dfMonth, 1, {2, 28, 2001}, false},
        {{1, 31, 2004}, dfMonth, 1, {2, 29, 2004}, false},
        {{12, 5, 2001}, dfMonth, 1, {1, 5, 2001}, false},
        {{1, 5, 2001}, dfMonth, -1, {12, 5, 2001}, false},
        {{2, 29, 1996}, dfYear, 1, {2, 28, 1997}, false},
        {{6, 1, 2069}, dfYear, 1, {6, 1, 2069}, true},
        {{6, 1, 1970}, dfYear, -1, {6, 1, 1970}, true},
        {{12, 31, 2069}, dfDayOfWeek, 1, {1, 1, 2070}, false},
        {{1, 1, 1970}, dfDayOfWeek, -1, {12, 31, 1969}, false},
        {{3, 1, 2000}, dfDayOfWeek, -1, {2, 29, 2000}, false},
    };
    for (const auto& c : cases) {
        CDateControl d(std::get<0>(c.from), std::get<1>(c.from), std::get<2>(c.from));
        make(d);
        d.SetFocusField(c.field);
        // Drops whatever creating and focusing the field have sent, so that the comparison below
        // sees the step alone.
        parent.notes.clear();
        // The list of beeps grows from case to case, so each case looks at the increase.
        const size_t before = beeps().size();
        key(c.step > 0 ? VK_UP : VK_DOWN);
        pump();
        EXPECT_EQ(date_of(d), c.to) << std::get<0>(c.from) << "/" << std::get<1>(c.from) << " field "
                                    << c.field;
        EXPECT_EQ(beeps().size() - before, c.beep ? 1u : 0u);
        // A refused year step sends nothing; every other step FCN_CHANGED alone.
        EXPECT_EQ(parent.notes, c.beep ? std::vector<Note>{} : std::vector<Note>{changed()});
    }
}

// With the day name selected the steps carry over the month's end: 31 January goes to 1 February,
// then 2 February, then back to 1 February. Stepping the day field would have wrapped to 1 January
// instead.
TEST_F(DateTest, TheSpinButtonStepsAndKeepsItsPosition) {
    CDateControl d(1, 31, 2001);
    make(d);
    click_arrow(d, true); // focuses the field: the day name is selected
    click_arrow(d, true);
    click_arrow(d, false);
    pump();
    EXPECT_EQ(date_of(d), Date(2, 1, 2001));
    EXPECT_EQ(parent.notes, (std::vector<Note>{changed(), changed(), changed()}));
    // The date lives in the field and not in the spin button, whose position must stay 0 after the
    // clicks. UDM_GETPOS returns the position in the low word.
    EXPECT_EQ(LOWORD(SendMessageA(spin(d), UDM_GETPOS, 0, 0)), 0);
}

// A digit is appended to a one-digit value and replaces a two-digit one: in 1995 a 7 gives 07, so
// 2007, and a following 5 gives 75, so 1975. When the appended value is too large, the digit
// stands alone: 35 as a day becomes 5. In February 3 followed by 1 is still taken as 31 and then
// cut to 28. A new month or year cuts the day likewise.
TEST_F(DateTest, TypingIntoDayMonthAndYear) {
    const struct {
        Date from;
        DateField field;
        const char* typed;
        Date to;
        size_t beeps;
    } cases[] = {
        {{5, 15, 1995}, dfYear, "7", {5, 15, 2007}, 0},  {{5, 15, 1995}, dfYear, "75", {5, 15, 1975}, 0},
        {{5, 15, 1995}, dfDay, "3", {5, 3, 1995}, 0},    {{5, 15, 1995}, dfDay, "35", {5, 5, 1995}, 0},
        {{5, 1, 1995}, dfDay, "0", {5, 10, 1995}, 0},    {{2, 1, 1995}, dfDay, "3", {2, 13, 1995}, 0},
        {{2, 3, 1995}, dfDay, "1", {2, 28, 1995}, 0},    {{5, 1, 1995}, dfMonth, "2", {2, 1, 1995}, 0},
        {{5, 31, 1995}, dfMonth, "6", {6, 30, 1995}, 0}, {{1, 1, 1995}, dfMonth, "0", {10, 1, 1995}, 0},
        {{2, 29, 2004}, dfYear, "5", {2, 28, 2045}, 0},  {{5, 15, 1995}, dfDay, "x-", {5, 15, 1995}, 2},
    };
    for (const auto& c : cases) {
        CDateControl d(std::get<0>(c.from), std::get<1>(c.from), std::get<2>(c.from));
        make(d);
        d.SetFocusField(c.field);
        const size_t before = beeps().size();
        type(c.typed);
        pump();
        EXPECT_EQ(date_of(d), c.to) << c.typed << " field " << c.field;
        EXPECT_EQ(beeps().size() - before, c.beeps);
    }
    // Unlike a step with the arrow keys, typing changes the date without sending the parent a
    // notification. The list is not cleared between cases, so this covers them all.
    EXPECT_TRUE(parent.notes.empty());
}

// A superscript digit read as a digit would make a month of 13 and more,
// past the month-length table.
TEST_F(DateTest, OnlyTheTenDigitsAreDigits) {
    CDateControl d(1, 1, 1995);
    make(d);
    for (DateField f : {dfDay, dfMonth, dfYear}) {
        d.SetFocusField(f);
        // 0xB9 is the superscript one in Latin-1. Subtracting '0' from it would give 137.
        d.SendMessage(WM_CHAR, 0xB9, 1);
    }
    EXPECT_EQ(date_of(d), Date(1, 1, 1995));
    EXPECT_EQ(beeps(), std::vector<UINT>(3, kExclamation));
}

// The search starts on the day after the current one, so M on a Monday moves a full week, from the
// 5th to the 12th. Where two names share a letter the nearer one wins: S goes from Monday to
// Saturday, and from Saturday to Sunday. Case does not matter, and the move may pass the end of
// 2069.
TEST_F(DateTest, LettersMoveToTheNextDayOfThatName) {
    const struct {
        Date from; // Monday 5 January 1998 unless said
        const char* typed;
        Date to;
    } cases[] = {
        {{1, 5, 1998}, "M", {1, 12, 1998}},  {{1, 5, 1998}, "t", {1, 6, 1998}},
        {{1, 5, 1998}, "S", {1, 10, 1998}},  {{1, 10, 1998}, "s", {1, 11, 1998}},
        {{1, 5, 1998}, "x", {1, 5, 1998}},   {{1, 5, 1998}, "1", {1, 5, 1998}},
        {{12, 31, 2069}, "f", {1, 3, 2070}},
    };
    for (const auto& c : cases) {
        CDateControl d(std::get<0>(c.from), std::get<1>(c.from), std::get<2>(c.from));
        make(d);
        d.SetFocusField(dfDayOfWeek);
        type(c.typed);
        pump();
        EXPECT_EQ(date_of(d), c.to) << c.typed;
    }
    // A letter that begins no day name, or a digit, is ignored in silence here, while the number
    // fields beep at a wrong character.
    EXPECT_TRUE(beeps().empty());
}

TEST_F(DateTest, LeftAndRightWrapThroughAllFourPositions) {
    CDateControl d(3, 4, 2026);
    make(d);
    d.SetFocusField(dfDayOfWeek);
    std::vector<DateField> reached;
    for (UINT k : {VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_LEFT}) {
        key(k);
        // The focus is read in turn after each key. Read once after pump(), it would show just the
        // last position.
        then([&] { reached.push_back(d.GetFocusField()); });
    }
    pump();
    EXPECT_EQ(reached, (std::vector<DateField>{dfMonth, dfDay, dfYear, dfDayOfWeek, dfYear}));
}

TEST_F(DateTest, SettingsFromTheLocaleAndDateOrders) {
    CDateControl d(3, 4, 2026);
    CString separator;
    int month_zero = -1, day_zero = -1, century = -1, order = -1;
    d.GetDisplaySettings(&separator, &month_zero, &day_zero, &century, &order);
    EXPECT_EQ(std::make_tuple(std::string(separator), month_zero, day_zero, century, order),
              std::make_tuple(std::string("/"), 1, 1, 1, 0));
    make(d);
    d.SetFocusField(dfDay); // position 2 in month-day-year
    const struct {
        int order;
        std::vector<DateField> fields; // positions 1 to 3 reached by Right
        // An order outside 0 to 2 leaves the one before it in force, so 3 and -1 must follow the
        // case that sets 1.
        int kept;
    } cases[] = {{1, {dfDay, dfMonth, dfYear}, 1},
                 {3, {dfDay, dfMonth, dfYear}, 1},
                 {-1, {dfDay, dfMonth, dfYear}, 1},
                 {2, {dfYear, dfMonth, dfDay}, 2},
                 {0, {dfMonth, dfDay, dfYear}, 0}};
    for (const auto& c : cases) {
        int o = c.order;
        d.SetSettings(nullptr, nullptr, nullptr, nullptr, &o);
        d.GetDisplaySettings(nullptr, nullptr, nullptr, nullptr, &order);
        EXPECT_EQ(order, c.kept) << c.order;
        EXPECT_EQ(d.GetFocusField(), c.fields[1]) << c.order; // the position stays: 2
        d.SetFocusField(dfDayOfWeek);
        std::vector<DateField> reached;
        for (int i = 0; i < 3; ++i) {
            key(VK_RIGHT);
            then([&] { reached.push_back(d.GetFocusField()); });
        }
        // Three times Right ends on position 3. This step back to 2 is what the next case's check
        // of the kept position starts from.
        key(VK_LEFT);
        pump();
        EXPECT_EQ(reached, c.fields) << c.order;
        // The 8-point face: "Wednesday" 54 wide, numbers 12; margins, gaps, spin.
        EXPECT_EQ(d.CalcFixedLayout(), CSize(6 + 19 + 54 + 36 + 28, 17));
    }
}

// The locale is set before the field is constructed, because the settings are already read back
// before the window exists. One unusable text does not spoil the rest: the order 2 is still taken.
// LOCALE_SDAYNAME1 is Monday while GetDayOfWeekString counts from Sunday as 0, yet Wednesday is 3
// in both.
TEST_F(DateTest, LongLocaleTextsKeepTheDefaults) {
    const std::string too_long(25, 'x');
    SorrelinSetLocaleInfo(LOCALE_SDATE, too_long.c_str());
    SorrelinSetLocaleInfo(LOCALE_IDATE, "2");
    SorrelinSetLocaleInfo(LOCALE_SDAYNAME3, too_long.c_str()); // Wednesday
    CDateControl d(3, 4, 2026);
    CString separator, name("?");
    int order = -1;
    d.GetDisplaySettings(&separator, nullptr, nullptr, nullptr, &order);
    EXPECT_STREQ(separator, "/");
    EXPECT_EQ(order, 2);
    // The name starts as "?" to show that a failing call empties the string and does not merely
    // leave it alone.
    EXPECT_EQ(d.GetDayOfWeekString(3, name), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(d.GetDayOfWeekString(7, name), 0);
    EXPECT_EQ(d.GetDayOfWeekString(0, name), 1);
    EXPECT_STREQ(name, "Sunday");
    make(d); // the longest name left is Thursday and Saturday's 8 characters
    // 48 is eight letters of 6, which makes the field 6 narrower than with Wednesday.
    EXPECT_EQ(d.CalcFixedLayout(), CSize(6 + 19 + 48 + 36 + 28, 17));
}

TEST_F(DateTest, PicturesOfItsStates) {
    const struct {
        const char* pix;
        int order;
        int selected; // a DateField, or -1 unfocused
    } cases[] = {
        {"date_mdy.pix", 0, -1},          {"date_dmy.pix", 1, -1},        {"date_ymd.pix", 2, -1},
        {"date_dow.pix", 0, dfDayOfWeek}, {"date_month.pix", 0, dfMonth}, {"date_day.pix", 0, dfDay},
        {"date_year.pix", 0, dfYear},
    };
    for (const auto& c : cases) {
        CDateControl d(3, 4, 2026);
        make(d);
        int order = c.order;
        d.SetSettings(nullptr, nullptr, nullptr, nullptr, &order);
        if (c.selected >= 0) d.SetFocusField(static_cast<DateField>(c.selected));
        pump();
        const auto image = capture(d.m_hWnd);
        EXPECT_TRUE(matches(image, picture(c.pix))) << c.pix;
        // A failed EXPECT_TRUE does not end the test, so the image is written on a mismatch too,
        // when it is needed for comparison.
        sorrelin_ui::write_png(image, c.pix);
    }
}

// After sending FCN_CHANGED the field's code may not touch its own members or window, since the
// object can be gone when the call returns. The key and the spin button are separate ways into
// that code, so both are tried.
TEST_F(DateTest, AParentMayDestroyTheFieldInsideFcnChanged) {
    for (bool by_spin : {false, true}) {
        auto* d = new CDateControl(3, 4, 2026);
        make(*d);
        d->SetFocusField(dfDay);
        parent.answer = [&](NMHDR*) -> LRESULT {
            delete d;
            d = nullptr;
            return 0;
        };
        if (by_spin)
            click_arrow(*d, true);
        else
            key(VK_UP);
        pump();
        // Null proves that the notification arrived and the deletion really took place.
        EXPECT_EQ(d, nullptr);
        // The handler refers to d, which goes out of scope at the end of this pass, so it must be
        // removed first.
        parent.answer = nullptr;
    }
}

TEST_F(DateTest, AThousandFieldsLeaveNoWindowOrGdiObject) {
    const int windows = SorrelinWindowCount(), objects = SorrelinGdiObjectCount(0);
    for (int i = 0; i < 1000; ++i) {
        // Days up to 28 and years 1970 to 2069 are valid in every month. The window has to go with
        // the object at the end of each pass.
        auto d = std::make_unique<CDateControl>(1 + i % 12, 1 + i % 28, 1970 + i % 100);
        make(*d);
        // Pumping here on every hundredth pass only lets the other fields be destroyed with
        // messages possibly still waiting.
        if (i % 100 == 0) pump();
    }
    pump();
    EXPECT_EQ(SorrelinWindowCount(), windows);
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

} // namespace
