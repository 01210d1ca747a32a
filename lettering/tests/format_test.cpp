// GUserText: string resources, positional formats, numbers, money, dates.
#include "test_util.h"

#include <clocale>
#include <cstdio>
#include <limits>

using namespace lettest;

namespace {

// Compiles one resource module for the whole suite. The tests pick strings by number, so
// renumbering a STRING line changes what they check.
struct Formats : ::testing::Test {
    static HMODULE module;
    static void SetUpTestSuite() {
        std::string script = "STRING 1 \"plain text\"\n"
                             "STRING 2 \"%d items\"\n"
                             "STRING 3 \"%1$d %2$s\"\n"
                             "STRING 4 \"%2$s %1$d\"\n"
                             "STRING 5 \"%1$f %2$d\"\n"
                             "STRING 6 \"%d %d\"\n"
                             "STRING 7 \"%1$d %3$d\"\n"
                             "STRING 8 \"%1$d%%\"\n"
                             "STRING 9 \"%%\"\n"
                             "STRING 10 \"%*d\"\n"
                             "STRING 11 \"%n\"\n"
                             "STRING 12 \"%1$s\"\n"
                             "STRING 13 \"%1$S and %2$c\"\n"
                             "STRING 14 \"%1$5.2f|%2$-4d|%3$x\"\n"
                             "STRING 15 \"%1$q\"\n"
                             "STRING 16 \"%2$s %1$s %2$s\"\n";
        // Nineteen positions are accepted and twenty are refused; these two strings stand on
        // either side of that limit.
        std::string many19, many20;
        for (int i = 1; i <= 20; ++i) {
            if (i <= 19) many19 += "%" + std::to_string(i) + "$d ";
            many20 += "%" + std::to_string(i) + "$d ";
        }
        script += "STRING 19 \"" + many19 + "\"\nSTRING 20 \"" + many20 + "\"\n";
        script += "STRING 40 \"" + std::string(600, 'x') + "\"\n";
        script += "STRING 41 \"%1$s" + std::string(690, '.') + "\"\n";
        std::string euros;
        for (int i = 0; i < 600; ++i)
            euros += "\xE2\x82\xAC";
        script += "STRING 42 \"" + euros + "\"\n";
        module = resources("formats", script);
    }
    static void TearDownTestSuite() { FreeLibrary(module); }
};
HMODULE Formats::module = nullptr;

} // namespace

TEST_F(Formats, LoadStringResource) {
    Peek t(w(u"old"));
    EXPECT_EQ(t.LoadStringResource(module, 1), 1);
    EXPECT_EQ(t.str(), u"plain text");
    // Loading sizes the block to the text, with no spare room.
    EXPECT_EQ(t.capacity(), t.length());
    // An absent string returns 0 and must leave the earlier text in place.
    EXPECT_EQ(t.LoadStringResource(module, 99), 0);
    EXPECT_EQ(t.str(), u"plain text");
    EXPECT_EQ(t.LoadStringResource(module, 40), 1);
    EXPECT_EQ(t.length(), 600); // whole, through the block's size
}

TEST_F(Formats, PositionalArguments) {
    const unsigned short* world = w(u"world");
    Peek t;
    EXPECT_EQ(t.FormatString(module, 1), 1); // no directive: copied
    EXPECT_EQ(t.str(), u"plain text");
    EXPECT_EQ(t.FormatString(module, 2, 3), 1);
    EXPECT_EQ(t.str(), u"3 items");
    EXPECT_EQ(t.FormatString(module, 3, 5, world), 1);
    EXPECT_EQ(t.str(), u"5 world");
    // The arguments keep their order while the format swaps them: string 4 prints the second one
    // first.
    EXPECT_EQ(t.FormatString(module, 4, 5, world), 1);
    EXPECT_EQ(t.str(), u"world 5");
    EXPECT_EQ(t.FormatString(module, 5, 2.5, 7), 1);
    EXPECT_EQ(t.str(), u"2.500000 7");
    // In these formats %s takes UTF-16 text and %S takes a char string, which is why "ansi" is
    // passed without w().
    EXPECT_EQ(t.FormatString(module, 13, "ansi", 'Z'), 1);
    EXPECT_EQ(t.str(), u"ansi and Z");
    // 3.14159 becomes 3.14 padded to five columns, 42 is left-aligned in four, and 255 prints as
    // hexadecimal ff.
    EXPECT_EQ(t.FormatString(module, 14, 3.14159, 42, 255), 1);
    EXPECT_EQ(t.str(), u" 3.14|42  |ff");
    // A lone %% is accepted and gives one percent sign. Next to a positional directive, as in
    // string 8, it is refused.
    EXPECT_EQ(t.FormatString(module, 9), 1);
    EXPECT_EQ(t.str(), u"%");
    EXPECT_EQ(t.FormatString(module, 12, static_cast<const unsigned short*>(nullptr)), 1);
    EXPECT_EQ(t.str(), u"(null)");
    EXPECT_EQ(t.FormatString(module, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19),
              1);
    EXPECT_EQ(t.str(), u"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 ");
    // A text of 700 units needs the second, larger buffer.
    EXPECT_EQ(t.FormatString(module, 41, w(u"0123456789")), 1);
    // The argument's 10 units replace the directive in front of 690 dots.
    EXPECT_EQ(t.length(), 700);
}

TEST_F(Formats, RefusedFormatsEmptyTheText) {
    Peek t(w(u"old"));
    // A single directive may go without a position, as in string 2, but string 6 has two of them
    // and is refused.
    struct Case {
        unsigned id;
        const char* why;
    } cases[] = {{6, "mixed"},
                 {7, "a missing position"},
                 {8, "a percent counts without position"},
                 {10, "a star"},
                 {11, "%n"},
                 {15, "an unknown letter"},
                 {16, "a repeated position"}};
    for (const auto& c : cases) {
        // Set again on each turn: the refusal before has emptied the text, and the length check
        // would otherwise pass by itself.
        t = w(u"old");
        // The same three ints go to every format, even where it names a pointer, as %n and %s do.
        // The refusal therefore has to come before any argument is used.
        EXPECT_EQ(t.FormatString(module, c.id, 1, 2, 3), 0) << c.why;
        EXPECT_EQ(t.length(), 0) << c.why;
    }
    t = w(u"old");
    EXPECT_EQ(
        t.FormatString(module, 20, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20), 0);
    EXPECT_EQ(t.length(), 0);
    t = w(u"old");
    // A missing string keeps the text while a refused format empties it, although both return 0.
    EXPECT_EQ(t.FormatString(module, 77, 1), 0); // missing: unchanged
    EXPECT_EQ(t.str(), u"old");
}

TEST(UserTextNumbers, FormatNumberAndCurrency) {
    Peek t;
    EXPECT_EQ(t.FormatNumber(1234.5, nullptr), 1);
    EXPECT_EQ(t.str(), u"1,234.50");
    EXPECT_EQ(t.FormatNumber(-7, nullptr), 1);
    EXPECT_EQ(t.str(), u"-7.00");
    EXPECT_EQ(t.FormatCurrency(-1234.5, nullptr), 1);
    EXPECT_EQ(t.str(), u"-$1,234.50");
    EXPECT_EQ(t.FormatCurrency(3, nullptr), 1);
    EXPECT_EQ(t.str(), u"$3.00");
    // Arrays, because the structure takes non-const char pointers, to which a literal doesn't
    // convert.
    char dec[] = ",", sep[] = ".";
    // One decimal, no leading zero, and negative order 0, which means parentheses: -0.25 rounds
    // away from zero to 0.3, loses its zero and prints as (,3).
    NUMBERFMTA f{1, 0, 3, dec, sep, 0};
    EXPECT_EQ(t.FormatNumber(-0.25, &f), 1);
    EXPECT_EQ(t.str(), u"(,3)");
    // Twelve decimals lie outside the 0 to 9 that the structure allows, so the call fails and the
    // text stays.
    NUMBERFMTA bad{12, 0, 3, dec, sep, 0};
    t = w(u"kept");
    EXPECT_EQ(t.FormatNumber(1.0, &bad), 0);
    EXPECT_EQ(t.str(), u"kept");
    EXPECT_EQ(t.FormatNumber(std::numeric_limits<double>::infinity(), nullptr), 0);
}

TEST(UserTextNumbers, DoublesGiveOneTextUnderAnyLocaleAndLeaveItAlone) {
    const char* const locales[] = {"C", "C.UTF-8", "de_DE.UTF-8"};
    for (const char* name : locales) {
        // A locale that isn't installed is passed over, so the test covers those the machine has.
        if (!std::setlocale(LC_ALL, name)) continue;
        // Copied into a string, because a later setlocale call may overwrite the buffer it
        // returns.
        const std::string before = std::setlocale(LC_ALL, nullptr);
        Peek t;
        EXPECT_EQ(t.FormatNumber(1234.5, nullptr), 1);
        EXPECT_EQ(t.str(), u"1,234.50") << name;
        // The nearest double lies just below the tie and must round down. Rounding the short
        // decimal form 2.675 instead would give 2.68.
        EXPECT_EQ(t.FormatNumber(2.675, nullptr), 1);
        EXPECT_EQ(t.str(), u"2.67") << name; // 2.67499999999999982236...
        EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), before);
    }
    // Puts the user's locale back for tests that run later in the same process.
    std::setlocale(LC_ALL, "");
}

TEST(UserTextDates, PicturesIgnoreFlagsAndTimesPassThem) {
    // The third field, the day of the week, is 0 for Sunday, yet Thursday is expected: the weekday
    // must come from the date itself.
    const SYSTEMTIME st{2024, 2, 0, 29, 15, 4, 5, 0};
    Peek t;
    EXPECT_EQ(t.FormatDate(&st, nullptr, DATE_LONGDATE), 1);
    EXPECT_EQ(t.str(), u"Thursday, February 29, 2024");
    EXPECT_EQ(t.FormatDate(&st, "yyyy-MM-dd", DATE_LONGDATE), 1); // flags ignored with a picture
    EXPECT_EQ(t.str(), u"2024-02-29");
    EXPECT_EQ(t.FormatTime(&st, nullptr, TIME_NOSECONDS), 1);
    EXPECT_EQ(t.str(), u"03:04 PM");
    SYSTEMTIME bad = st;
    // February 2024 has 29 days, so this date is invalid and the earlier text must survive the
    // call.
    bad.wDay = 30;
    t = w(u"kept");
    EXPECT_EQ(t.FormatDate(&bad, nullptr, 0), 0);
    EXPECT_EQ(t.str(), u"kept");
}
