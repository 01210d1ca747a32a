// The units library: texts of each type read to their values in base
// units, values written and read back to the printed precision, defaults
// that rule where units are not given, and texts that are no value.
#include "sorrelin/unitbook.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Outcome of one ParseUnit call. The tests send UTF-16 texts through read() into ParseUnit and
// values through write() into FormatUnit, then check the result code together with what the call
// wrote. The default units are state shared by all of them, so the Unitbook fixture saves them
// before a test and restores them afterwards. One static object formats before the fixture exists,
// which shows the defaults need no setup call.
struct Read {
    int result;
    double value;
    unsigned unit;
};

// Starts from -1, -7.0 and 999, which no case expects from a successful read, so a caller can tell
// an output ParseUnit wrote from one it left alone. A plain 0 would look the same as a parsed
// zero.
Read read(unsigned type, const std::u16string& text, int caseSensitive = 0) {
    GUserText t(reinterpret_cast<const unsigned short*>(text.c_str()));
    Read r{-1, -7.0, 999};
    r.result = ParseUnit(type, caseSensitive, t, &r.value, &r.unit);
    return r;
}

// Stops at the end GetUnicodeCharAt reports or at a zero character, whichever comes first. c has
// no initial value and is read only after the call has succeeded, so the order of the two
// conditions matters.
std::u16string utf16(const GUserText& t) {
    std::u16string s;
    unsigned short c;
    for (int i = 0; t.GetUnicodeCharAt(i, &c) && c; ++i)
        s.push_back(static_cast<char16_t>(c));
    return s;
}

// Makes a text printable in a test message. Each UTF-16 unit from 0x80 up becomes one '#', so
// 30°15' shows as 30#15'. Expected texts that hold a degree sign must go through it too before
// they are compared.
std::string ascii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '#';
    return out;
}

// Formats value, given in base units, with the type's default format except for the number of
// decimals. Units are passed by address even when they are UNITBOOK_UNIT_NONE, so this helper does
// not reach the null-pointer defaults; those have a test of their own.
std::u16string write(unsigned type, double value, int places, unsigned p, unsigned s = UNITBOOK_UNIT_NONE,
                     unsigned t = UNITBOOK_UNIT_NONE, int* result = nullptr) {
    // Old content that a successful FormatUnit has to replace, not append to.
    GUserText text("old");
    tagUnitbookFormat f{};
    GetDefaultUnitFormat(type, &f);
    // The field is 8 bits wide: the case with 200 places still fits, while 256 would wrap to 0.
    f.decimals = static_cast<uint8_t>(places);
    const int r = FormatUnit(type, value, text, &f, &p, &s, &t);
    if (result) *result = r;
    return utf16(text);
}

// Radians in one degree. The radian is the base unit of angles, so 90 degrees is expected as 90 *
// kDegree, about 1.5708.
constexpr double kDegree = 3.14159265358979323846 / 180;

// The defaults are the library's own: every test starts from them.
struct Unitbook : ::testing::Test {
    // saved[i] holds the primary, secondary and tertiary default of types[i]; both loops rely on
    // that shared index.
    unsigned saved[3][3];
    const unsigned types[3] = {UNITBOOK_TYPE_DISTANCE, UNITBOOK_TYPE_ANGLE, UNITBOOK_TYPE_SCALAR};
    void SetUp() override {
        for (int i = 0; i < 3; ++i)
            GetDefaultUnits(types[i], &saved[i][0], &saved[i][1], &saved[i][2]);
    }
    // Google Test runs this after a failed ASSERT as well, so a test that stops halfway does not
    // pass its changed defaults on to the next one.
    void TearDown() override {
        for (int i = 0; i < 3; ++i)
            SetDefaultUnits(types[i], &saved[i][0], &saved[i][1], &saved[i][2]);
    }
};

TEST_F(Unitbook, TextsOfEachTypeGiveTheirValueInBaseUnits) {
    const struct {
        unsigned type;
        std::u16string text;
        // 1 for a value read as written, 2 for one beyond the range, which then comes back as plus
        // or minus UNITBOOK_LIMIT.
        int result;
        // In metres, radians or plain numbers. A leading minus covers every part of the text: "-5
        // ft 6.5 inches" is -(1.524 + 0.1651) = -1.6891, not -1.524 + 0.1651.
        double value;
        // The unit of the first part: "1 m 20 cm" reports metres although centimetres follow. A
        // text without a unit reports the default one.
        unsigned unit;
    } cases[] = {
        {UNITBOOK_TYPE_DISTANCE, u"1.5", 1, 1.5, UNITBOOK_UNIT_METRE}, // the default unit
        {UNITBOOK_TYPE_DISTANCE, u"  -2.5 mm ", 1, -0.0025, UNITBOOK_UNIT_MILLIMETRE},
        {UNITBOOK_TYPE_DISTANCE, u"12cm", 1, 0.12, UNITBOOK_UNIT_CENTIMETRE},
        {UNITBOOK_TYPE_DISTANCE, u"+.5km", 1, 500, UNITBOOK_UNIT_KILOMETRE},
        {UNITBOOK_TYPE_DISTANCE, u"3 in", 1, 0.0762, UNITBOOK_UNIT_INCH},
        {UNITBOOK_TYPE_DISTANCE, u"2 yd", 1, 1.8288, UNITBOOK_UNIT_YARD},
        {UNITBOOK_TYPE_DISTANCE, u"1 mile", 1, 1609.344, UNITBOOK_UNIT_MILE},
        {UNITBOOK_TYPE_DISTANCE, u"5'6\"", 1, 5 * 0.3048 + 6 * 0.0254, UNITBOOK_UNIT_FOOT},
        {UNITBOOK_TYPE_DISTANCE, u"5' 6", 1, 5 * 0.3048 + 6 * 0.0254, UNITBOOK_UNIT_FOOT}, // inches after feet
        {UNITBOOK_TYPE_DISTANCE, u"-5 ft 6.5 inches", 1, -(5 * 0.3048 + 6.5 * 0.0254), UNITBOOK_UNIT_FOOT},
        {UNITBOOK_TYPE_DISTANCE, u"1 m 20 cm", 1, 1.2, UNITBOOK_UNIT_METRE},
        {UNITBOOK_TYPE_DISTANCE, u"1e3 mm", 1, 1.0, UNITBOOK_UNIT_MILLIMETRE},
        {UNITBOOK_TYPE_DISTANCE, u"2 MM", 1, 0.002, UNITBOOK_UNIT_MILLIMETRE}, // without case
        {UNITBOOK_TYPE_DISTANCE, u"1e400", 2, UNITBOOK_LIMIT, UNITBOOK_UNIT_METRE},
        {UNITBOOK_TYPE_DISTANCE, u"-3e14 km", 2, -UNITBOOK_LIMIT, UNITBOOK_UNIT_KILOMETRE},
        {UNITBOOK_TYPE_ANGLE, u"90", 1, 90 * kDegree, UNITBOOK_UNIT_DEGREE},
        {UNITBOOK_TYPE_ANGLE, u"30°15'36\"", 1, (30 + 15 / 60.0 + 36 / 3600.0) * kDegree, UNITBOOK_UNIT_DEGREE},
        {UNITBOOK_TYPE_ANGLE, u"30° 15 36", 1, (30 + 15 / 60.0 + 36 / 3600.0) * kDegree, UNITBOOK_UNIT_DEGREE},
        {UNITBOOK_TYPE_ANGLE, u"12.5 deg", 1, 12.5 * kDegree, UNITBOOK_UNIT_DEGREE},
        {UNITBOOK_TYPE_ANGLE, u"1.5 rad", 1, 1.5, UNITBOOK_UNIT_RADIAN},
        {UNITBOOK_TYPE_ANGLE, u"100 grad", 1, 90 * kDegree, UNITBOOK_UNIT_GRAD},
        {UNITBOOK_TYPE_ANGLE, u"45'", 1, 0.75 * kDegree, UNITBOOK_UNIT_MINUTE},
        {UNITBOOK_TYPE_SCALAR, u"-2.25", 1, -2.25, UNITBOOK_UNIT_NUMBER},
        {UNITBOOK_TYPE_SCALAR, u"4E-2", 1, 0.04, UNITBOOK_UNIT_NUMBER},
    };
    // The tolerance is absolute up to 1 and relative above it: 1e-12 for -0.0025, but about 1.6e-9
    // for the mile's 1609.344.
    for (const auto& c : cases) {
        const Read r = read(c.type, c.text);
        EXPECT_EQ(r.result, c.result) << ascii(c.text);
        // Sums of a few decimal parts: a few ulps.
        EXPECT_NEAR(r.value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value))) << ascii(c.text);
        EXPECT_EQ(r.unit, c.unit) << ascii(c.text);
    }
}

// A text is refused as a whole, even when it starts with a good number: "1e" does not read as 1,
// nor "1.5 parsecs" as 1.5. Units must fall strictly, so a repeated metre is refused like inches
// before feet.
TEST_F(Unitbook, TextsThatAreNoValueGiveZeroAndWriteNothing) {
    const struct {
        unsigned type;
        std::u16string text;
    } cases[] = {
        {UNITBOOK_TYPE_DISTANCE, u""},        {UNITBOOK_TYPE_DISTANCE, u"   "},
        {UNITBOOK_TYPE_DISTANCE, u"-"},       {UNITBOOK_TYPE_DISTANCE, u"m"},
        {UNITBOOK_TYPE_DISTANCE, u"abc"},     {UNITBOOK_TYPE_DISTANCE, u"nan"},
        {UNITBOOK_TYPE_DISTANCE, u"inf"},     {UNITBOOK_TYPE_DISTANCE, u"1.5 parsecs"},
        {UNITBOOK_TYPE_DISTANCE, u"1 2"},     // no unit after metres
        {UNITBOOK_TYPE_DISTANCE, u"6\" 5'"},  // units must fall
        {UNITBOOK_TYPE_DISTANCE, u"1 m 1 m"}, {UNITBOOK_TYPE_DISTANCE, u"1..2"},
        {UNITBOOK_TYPE_DISTANCE, u"1e"},      {UNITBOOK_TYPE_DISTANCE, u"30°"}, // an angle unit
        {UNITBOOK_TYPE_ANGLE, u"3 m"},        {UNITBOOK_TYPE_SCALAR, u"2 m"},
        {UNITBOOK_TYPE_SCALAR, u"1 2"},       {7u, u"1"}, // an unknown type
    };
    for (const auto& c : cases) {
        const Read r = read(c.type, c.text);
        EXPECT_EQ(r.result, 0) << ascii(c.text);
        // An exact comparison is right here, because -7.0 is the untouched start value from read()
        // and not a computed one.
        EXPECT_EQ(r.value, -7.0) << ascii(c.text);
        EXPECT_EQ(r.unit, 999u) << ascii(c.text);
    }
}

TEST_F(Unitbook, CaseSensitiveNamesMatchOnlyAsListed) {
    EXPECT_EQ(read(UNITBOOK_TYPE_DISTANCE, u"2 mm", 1).result, 1);
    // The same text reads as 0.002 when case is ignored, so the refusal comes from the flag alone.
    EXPECT_EQ(read(UNITBOOK_TYPE_DISTANCE, u"2 MM", 1).result, 0);
    EXPECT_EQ(read(UNITBOOK_TYPE_DISTANCE, u"2 Mm", 1).result, 0);
    EXPECT_EQ(read(UNITBOOK_TYPE_ANGLE, u"2 RAD", 0).result, 1);
    EXPECT_EQ(read(UNITBOOK_TYPE_ANGLE, u"2 RAD", 1).result, 0);
}

TEST_F(Unitbook, WrittenValuesReadBackToThePrintedPrecision) {
    const struct {
        unsigned type;
        // Entries left out are 0 by aggregate initialisation and are turned into
        // UNITBOOK_UNIT_NONE below, so a secondary or tertiary unit whose code is 0 could not be
        // listed here.
        unsigned units[3];
    } lists[] = {
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_METRE}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_MILLIMETRE}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_CENTIMETRE}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_KILOMETRE}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_INCH}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_FOOT}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_YARD}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_MILE}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_FOOT, UNITBOOK_UNIT_INCH}},
        {UNITBOOK_TYPE_DISTANCE, {UNITBOOK_UNIT_METRE, UNITBOOK_UNIT_CENTIMETRE, UNITBOOK_UNIT_MILLIMETRE}},
        {UNITBOOK_TYPE_ANGLE, {UNITBOOK_UNIT_DEGREE}},
        {UNITBOOK_TYPE_ANGLE, {UNITBOOK_UNIT_DEGREE, UNITBOOK_UNIT_MINUTE, UNITBOOK_UNIT_SECOND}},
        {UNITBOOK_TYPE_ANGLE, {UNITBOOK_UNIT_RADIAN}},
        {UNITBOOK_TYPE_ANGLE, {UNITBOOK_UNIT_GRAD}},
        {UNITBOOK_TYPE_SCALAR, {UNITBOOK_UNIT_NUMBER}},
    };
    // Base units, used for every list whatever its type. Several force a carry: 59.99999 degrees
    // is 59°59'59.964", which at one decimal rounds to 60.0 seconds and has to become 60°0'0.0".
    // 1.0 / 3 has no finite decimal form.
    const double values[] = {0, 1, -1, 0.1, 1234.5678, -0.000321, 2.999999999, 1.0 / 3, 7e9, 59.99999 * kDegree};
    for (const auto& l : lists) {
        unsigned u[3] = {l.units[0], l.units[1] ? l.units[1] : UNITBOOK_UNIT_NONE,
                         l.units[2] ? l.units[2] : UNITBOOK_UNIT_NONE};
        // The last unit given shows the decimals.
        unsigned last = u[0];
        // Base units in one of the last unit, 0.0254 for inches. It is measured by reading a bare
        // "1" while that unit is the only default, so the test needs no factor table.
        double last_factor = 0;
        for (unsigned x : u)
            if (x != UNITBOOK_UNIT_NONE) last = x;
        {
            GUserText one("1");
            SetDefaultUnits(l.type, &last, nullptr, nullptr);
            ParseUnit(l.type, 0, one, &last_factor, nullptr);
        }
        // Must come after the factor is measured, since that step left a single unit as the
        // default. From here the defaults match the units write() is given.
        SetDefaultUnits(l.type, &u[0], &u[1], &u[2]);
        for (int places = 0; places <= 8; ++places)
            for (double v : values) {
                const std::u16string text = write(l.type, v, places, u[0], u[1], u[2]);
                const Read r = read(l.type, text);
                // Fatal, because after a refused read r.value is still -7.0 and the comparison
                // below would mean nothing.
                ASSERT_EQ(r.result, 1) << ascii(text);
                // Half a step of the last printed place, and rounding of
                // the number itself.
                const double step = std::pow(10.0, -places) * last_factor;
                // For feet and inches at 2 places the step is 0.01 * 0.0254 = 0.000254 m, so
                // 0.000127 m is allowed. The relative term matters for 7e9, where neighbouring
                // doubles are about 1e-6 apart, far more than half a step at 8 places in
                // millimetres.
                EXPECT_LE(std::fabs(r.value - v), 0.5 * step + 1e-12 * std::fabs(v))
                    << ascii(text) << " for " << v << " at " << places;
            }
    }
}

TEST_F(Unitbook, WrittenFormsCarryAndDropTheSignOfZero) {
    const struct {
        unsigned type;
        double value;
        int places;
        unsigned p, s, t;
        std::u16string text;
    } cases[] = {
        {UNITBOOK_TYPE_DISTANCE, 1.5, 3, UNITBOOK_UNIT_METRE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE, u"1.500 m"},
        {UNITBOOK_TYPE_DISTANCE, 0.012, 2, UNITBOOK_UNIT_MILLIMETRE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE,
         u"12.00 mm"},
        {UNITBOOK_TYPE_DISTANCE, 66 * 0.0254, 2, UNITBOOK_UNIT_FOOT, UNITBOOK_UNIT_INCH, UNITBOOK_UNIT_NONE,
         u"5' 6.00\""},
        // 11.999 inches round to a whole foot.
        {UNITBOOK_TYPE_DISTANCE, 11.999 * 0.0254, 2, UNITBOOK_UNIT_FOOT, UNITBOOK_UNIT_INCH, UNITBOOK_UNIT_NONE,
         u"1' 0.00\""},
        {UNITBOOK_TYPE_DISTANCE, -0.0001, 2, UNITBOOK_UNIT_METRE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE,
         u"0.00 m"},
        {UNITBOOK_TYPE_ANGLE, (30 + 15 / 60.0 + 10 / 3600.0) * kDegree, 2, UNITBOOK_UNIT_DEGREE,
         UNITBOOK_UNIT_MINUTE, UNITBOOK_UNIT_SECOND, u"30°15'10.00\""},
        // 59' 59.999" carries through minutes into degrees.
        {UNITBOOK_TYPE_ANGLE, (1 + 59 / 60.0 + 59.999 / 3600.0) * kDegree, 1, UNITBOOK_UNIT_DEGREE,
         UNITBOOK_UNIT_MINUTE, UNITBOOK_UNIT_SECOND, u"2°0'0.0\""},
        {UNITBOOK_TYPE_ANGLE, -0.5, 2, UNITBOOK_UNIT_RADIAN, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE, u"-0.50 rad"},
        {UNITBOOK_TYPE_SCALAR, 2.5, 2, UNITBOOK_UNIT_NUMBER, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE, u"2.50"},
        // An angle unit for a distance gives the default; a larger
        // secondary unit ends the list.
        {UNITBOOK_TYPE_DISTANCE, 2, 1, UNITBOOK_UNIT_DEGREE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE, u"2.0 m"},
        {UNITBOOK_TYPE_DISTANCE, 2, 1, UNITBOOK_UNIT_METRE, UNITBOOK_UNIT_KILOMETRE, UNITBOOK_UNIT_NONE,
         u"2.0 m"},
        // More than 15 places count as 15.
        {UNITBOOK_TYPE_SCALAR, 0.5, 200, UNITBOOK_UNIT_NUMBER, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE,
         u"0.500000000000000"},
    };
    // Both sides pass through ascii(), so the degree sign is '#' in each.
    for (const auto& c : cases)
        EXPECT_EQ(ascii(write(c.type, c.value, c.places, c.p, c.s, c.t)), ascii(c.text)) << c.value;
    int r = 0;
    EXPECT_EQ(ascii(write(UNITBOOK_TYPE_DISTANCE, NAN, 1, UNITBOOK_UNIT_METRE, UNITBOOK_UNIT_NONE,
                          UNITBOOK_UNIT_NONE, &r)),
              "0.0 m");
    // 2 is also what ParseUnit returns for a value out of range. The text is still written: NaN as
    // zero, minus infinity as the lowest value allowed.
    EXPECT_EQ(r, 2);
    EXPECT_EQ(ascii(write(UNITBOOK_TYPE_SCALAR, -INFINITY, 0, UNITBOOK_UNIT_NUMBER, UNITBOOK_UNIT_NONE,
                          UNITBOOK_UNIT_NONE, &r)),
              "-1000000000000000");
    EXPECT_EQ(r, 2);
    GUserText kept("kept");
    // The type alone causes the refusal: the same null pointers are accepted for a known type in
    // the next test.
    EXPECT_EQ(FormatUnit(9, 1.0, kept, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ascii(utf16(kept)), "kept");
}

TEST_F(Unitbook, NullUnitPointersAndNoFormatMeanTheDefaults) {
    unsigned ft = UNITBOOK_UNIT_FOOT, in = UNITBOOK_UNIT_INCH;
    ASSERT_EQ(SetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &ft, &in, nullptr), 1);
    GUserText t;
    // 0.762 m is 2.5 feet, so 2 feet and 6 inches. The three decimals come from the default
    // distance format.
    EXPECT_EQ(FormatUnit(UNITBOOK_TYPE_DISTANCE, 0.3048 * 2.5, t, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(ascii(utf16(t)), "2' 6.000\"");
    // A given primary keeps the default secondary when it is smaller.
    EXPECT_EQ(FormatUnit(UNITBOOK_TYPE_DISTANCE, 0.3048 * 2.5, t, nullptr, &ft, nullptr, nullptr), 1);
    EXPECT_EQ(ascii(utf16(t)), "2' 6.000\"");
    // Unitless parts read in the defaults: feet, then inches.
    EXPECT_NEAR(read(UNITBOOK_TYPE_DISTANCE, u"2 6").value, 0.3048 * 2.5, 1e-15);

    // Zeros, so that the later checks see what GetDefaultUnits wrote. x shows that the null
    // tertiary pointer given above was stored as UNITBOOK_UNIT_NONE.
    unsigned p = 0, s = 0, x = 0;
    EXPECT_EQ(GetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &p, &s, &x), 1);
    EXPECT_EQ(p, ft);
    EXPECT_EQ(s, in);
    EXPECT_EQ(x, UNITBOOK_UNIT_NONE);
    EXPECT_EQ(GetDefaultUnits(UNITBOOK_TYPE_DISTANCE, nullptr, nullptr, nullptr), 1);

    // Bad units and types change nothing.
    unsigned degree = UNITBOOK_UNIT_DEGREE, none = UNITBOOK_UNIT_NONE;
    EXPECT_EQ(SetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &degree, nullptr, nullptr), 0);
    EXPECT_EQ(SetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &none, nullptr, nullptr), 0);
    // A valid primary does not get a call through when its secondary is of another type; the
    // secondary read back below is still inches.
    EXPECT_EQ(SetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &ft, &degree, nullptr), 0);
    EXPECT_EQ(SetDefaultUnits(3, &ft, nullptr, nullptr), 0);
    EXPECT_EQ(GetDefaultUnits(3, &p, nullptr, nullptr), 0);
    GetDefaultUnits(UNITBOOK_TYPE_DISTANCE, &p, &s, &x);
    EXPECT_EQ(p, ft);
    EXPECT_EQ(s, in);

    // Left uninitialised, so the ASSERT has to pass before its fields are read.
    tagUnitbookFormat f;
    ASSERT_EQ(GetDefaultUnitFormat(UNITBOOK_TYPE_ANGLE, &f), 1);
    EXPECT_EQ(f.notation, UNITBOOK_NOTATION_DECIMAL);
    EXPECT_EQ(f.decimals, 2);
    // The format pointer is required here, unlike the unit pointers of GetDefaultUnits, which may
    // all be null.
    EXPECT_EQ(GetDefaultUnitFormat(UNITBOOK_TYPE_ANGLE, nullptr), 0);
    EXPECT_EQ(GetDefaultUnitFormat(0, &f), 0);
}

TEST_F(Unitbook, TypesHaveNames) {
    // One text serves all the calls: each success replaces what it held, and the refused type 4
    // leaves the "Scalar" of the call before.
    GUserText n("unchanged");
    EXPECT_EQ(GetUnitName(UNITBOOK_TYPE_DISTANCE, n), 1);
    EXPECT_EQ(ascii(utf16(n)), "Distance");
    EXPECT_EQ(GetUnitName(UNITBOOK_TYPE_ANGLE, n), 1);
    EXPECT_EQ(ascii(utf16(n)), "Angle");
    EXPECT_EQ(GetUnitName(UNITBOOK_TYPE_SCALAR, n), 1);
    EXPECT_EQ(ascii(utf16(n)), "Scalar");
    EXPECT_EQ(GetUnitName(4, n), 0);
    EXPECT_EQ(ascii(utf16(n)), "Scalar");
}

// A static object of the program formats before main: the defaults are
// there from the start.
struct EarlyUser {
    std::u16string text;
    // Runs during static initialisation, whose order between source files C++ does not fix, so it
    // may come before dynamic initialisers elsewhere. The text is only stored here and checked
    // later inside a test.
    EarlyUser() {
        GUserText t;
        FormatUnit(UNITBOOK_TYPE_DISTANCE, 2.0, t, nullptr, nullptr, nullptr, nullptr);
        text = utf16(t);
    }
} early;

// Compares the text stored before any test changed the defaults, so the order of the tests does
// not matter.
TEST_F(Unitbook, DefaultsServeStaticConstructors) {
    EXPECT_EQ(ascii(early.text), "2.000 m");
}

} // namespace
