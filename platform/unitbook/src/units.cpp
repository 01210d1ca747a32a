// The units and the process-wide defaults. The defaults are constant data,
// initialised before any static constructor runs.
#include "unitbook_detail.h"

#include <cmath>
#include <new>

namespace unitbook_detail {

namespace {

// Holds the table of units and the changeable defaults that reading and writing values share.
// Units are found by code when formatting or applying defaults, and by spelling when parsing; both
// searches are limited to one type, because "'" means feet in a distance and minutes in an angle.
// Pointers to units refer to the constant table and stay valid, while the defaults are one shared
// record per type, so a change made through SetDefaultUnits shows in the next parse or format that
// relies on them.
constexpr double kPi = 3.14159265358979323846;

// Largest unit first within each type, so that a compound form falls.
const Unit kUnits[] = {
    {UNITBOOK_UNIT_MILE, UNITBOOK_TYPE_DISTANCE, 1609.344, "mi", nullptr, true, UNITBOOK_UNIT_NONE,
     {"mi", "mile", "miles"}},
    {UNITBOOK_UNIT_KILOMETRE, UNITBOOK_TYPE_DISTANCE, 1000.0, "km", nullptr, true, UNITBOOK_UNIT_NONE,
     {"km", "kilometre", "kilometres", "kilometer", "kilometers"}},
    {UNITBOOK_UNIT_METRE, UNITBOOK_TYPE_DISTANCE, 1.0, "m", nullptr, true, UNITBOOK_UNIT_NONE,
     {"m", "metre", "metres", "meter", "meters"}},
    {UNITBOOK_UNIT_YARD, UNITBOOK_TYPE_DISTANCE, 0.9144, "yd", nullptr, true, UNITBOOK_UNIT_NONE,
     {"yd", "yard", "yards"}},
    {UNITBOOK_UNIT_FOOT, UNITBOOK_TYPE_DISTANCE, 0.3048, "ft", "'", true, UNITBOOK_UNIT_INCH,
     {"ft", "foot", "feet", "'", "\xE2\x80\xB2"}},
    {UNITBOOK_UNIT_INCH, UNITBOOK_TYPE_DISTANCE, 0.0254, "in", "\"", true, UNITBOOK_UNIT_NONE,
     {"in", "inch", "inches", "\"", "''", "\xE2\x80\xB3"}},
    {UNITBOOK_UNIT_CENTIMETRE, UNITBOOK_TYPE_DISTANCE, 0.01, "cm", nullptr, true, UNITBOOK_UNIT_NONE,
     {"cm", "centimetre", "centimetres", "centimeter", "centimeters"}},
    {UNITBOOK_UNIT_MILLIMETRE, UNITBOOK_TYPE_DISTANCE, 0.001, "mm", nullptr, true, UNITBOOK_UNIT_NONE,
     {"mm", "millimetre", "millimetres", "millimeter", "millimeters"}},
    {UNITBOOK_UNIT_RADIAN, UNITBOOK_TYPE_ANGLE, 1.0, "rad", nullptr, true, UNITBOOK_UNIT_NONE,
     {"rad", "radian", "radians"}},
    {UNITBOOK_UNIT_DEGREE, UNITBOOK_TYPE_ANGLE, kPi / 180.0, "\xC2\xB0", nullptr, false, UNITBOOK_UNIT_MINUTE,
     {"\xC2\xB0", "deg", "degree", "degrees"}},
    {UNITBOOK_UNIT_GRAD, UNITBOOK_TYPE_ANGLE, kPi / 200.0, "grad", nullptr, true, UNITBOOK_UNIT_NONE,
     {"grad", "grads", "gon"}},
    {UNITBOOK_UNIT_MINUTE, UNITBOOK_TYPE_ANGLE, kPi / 10800.0, "'", nullptr, false, UNITBOOK_UNIT_SECOND,
     {"'", "\xE2\x80\xB2"}},
    {UNITBOOK_UNIT_SECOND, UNITBOOK_TYPE_ANGLE, kPi / 648000.0, "\"", nullptr, false, UNITBOOK_UNIT_NONE,
     {"\"", "''", "\xE2\x80\xB3"}},
    {UNITBOOK_UNIT_NUMBER, UNITBOOK_TYPE_SCALAR, 1.0, "", nullptr, false, UNITBOOK_UNIT_NONE, {}},
};

// Type order: distance, angle, scalar.
Defaults defaults[3] = {
    {{UNITBOOK_UNIT_METRE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE}, {UNITBOOK_NOTATION_DECIMAL, 3, {}}},
    {{UNITBOOK_UNIT_DEGREE, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE}, {UNITBOOK_NOTATION_DECIMAL, 2, {}}},
    {{UNITBOOK_UNIT_NUMBER, UNITBOOK_UNIT_NONE, UNITBOOK_UNIT_NONE}, {UNITBOOK_NOTATION_DECIMAL, 2, {}}},
};

// UTF-8 spelling (ASCII or one of a few symbols) against UTF-16 units.
bool same_spelling(const char* utf8, const std::u16string& word, bool caseSensitive) {
    size_t at = 0;
    for (const auto* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        char32_t c = *p++;
        // Three-byte form: E2 80 B2 gives 0x2000, 0 and 0x32, together 0x2032. The table's
        // spellings are complete sequences, so the following bytes can be read without a check.
        if (c >= 0xE0) {
            c = (c & 0x0F) << 12 | (p[0] & 0x3Fu) << 6 | (p[1] & 0x3Fu);
            p += 2;
        } else if (c >= 0xC0) {
            // Two-byte form: C2 B0 gives 0x80 and 0x30, together 0xB0, the degree sign.
            c = (c & 0x1F) << 6 | (p[0] & 0x3Fu);
            p += 1;
        }
        if (at >= word.size()) return false;
        char32_t w = word[at++];
        // Only the word is folded, since the table's spellings are already lower case; "MM"
        // therefore matches "mm" only when case is ignored.
        if (!caseSensitive && w >= 'A' && w <= 'Z') w += 'a' - 'A';
        if (w != c) return false;
    }
    // The whole word must be used up, or "mm" would match the spelling "m".
    return at == word.size();
}

} // namespace

// Both code and type must match. UNITBOOK_UNIT_NONE has no table entry and so gives null, which is
// how callers notice that a list of units ends.
const Unit* find_unit(unsigned type, unsigned code) {
    for (const Unit& u : kUnits)
        if (u.code == code && u.type == type) return &u;
    return nullptr;
}

const Unit* unit_named(unsigned type, const std::u16string& word, bool caseSensitive) {
    for (const Unit& u : kUnits) {
        if (u.type != type) continue;
        // Unused name slots are null and skipped. The scalar unit has no names at all, so a number
        // followed by any word is refused for that type.
        for (const char* n : u.names)
            if (n && same_spelling(n, word, caseSensitive)) return &u;
    }
    return nullptr;
}

Defaults* defaults_of(unsigned type) {
    switch (type) {
    case UNITBOOK_TYPE_DISTANCE: return &defaults[0];
    case UNITBOOK_TYPE_ANGLE: return &defaults[1];
    case UNITBOOK_TYPE_SCALAR: return &defaults[2];
    default: return nullptr;
    }
}

// The type must be a known one, because its defaults are used here without a check; FormatUnit
// tests it first. For a known type the list holds at least one unit, which the formatting code
// needs since it reads the first entry directly.
std::vector<const Unit*> unit_list(unsigned type, const unsigned* primary, const unsigned* secondary,
                                   const unsigned* tertiary) {
    const Defaults* d = defaults_of(type);
    std::vector<const Unit*> out;
    const unsigned* given[3] = {primary, secondary, tertiary};
    for (int i = 0; i < 3; ++i) {
        const Unit* u = find_unit(type, given[i] ? *given[i] : d->units[i]);
        // A primary of another type is replaced by the default primary, which SetDefaultUnits
        // keeps valid for the type.
        if (!u && i == 0) u = find_unit(type, d->units[0]);
        // Each unit must be strictly smaller than the last: foot then inch passes (0.0254 <
        // 0.3048), but a yard after the foot ends the list, and a repeated unit does too.
        if (!u || (!out.empty() && !(u->factor < out.back()->factor))) break;
        out.push_back(u);
    }
    return out;
}

std::u16string units_of(const GUserText& text) {
    std::u16string out;
    unsigned short c;
    // Stops at the first zero unit or when no character can be fetched at i.
    for (int i = 0; text.GetUnicodeCharAt(i, &c) && c; ++i)
        out.push_back(static_cast<char16_t>(c));
    return out;
}

} // namespace unitbook_detail

using namespace unitbook_detail;

int GetDefaultUnits(unsigned type, unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    const Defaults* d = defaults_of(type);
    if (!d) return 0;
    if (primary) *primary = d->units[0];
    if (secondary) *secondary = d->units[1];
    if (tertiary) *tertiary = d->units[2];
    return 1;
}

int SetDefaultUnits(unsigned type, unsigned* primary, unsigned* secondary, unsigned* tertiary) {
    Defaults* d = defaults_of(type);
    if (!d) return 0;
    const unsigned* given[3] = {primary, secondary, tertiary};
    // Everything is checked before anything is stored, so a bad tertiary leaves the primary and
    // secondary as they were. UNITBOOK_UNIT_NONE is refused as primary.
    for (int i = 0; i < 3; ++i)
        if (given[i] && !find_unit(type, *given[i]) && (i == 0 || *given[i] != UNITBOOK_UNIT_NONE)) return 0;
    // Order of size is not checked here. Metre followed by kilometre is stored, and unit_list
    // later cuts it to metre alone.
    for (int i = 0; i < 3; ++i)
        if (given[i]) d->units[i] = *given[i];
    return 1;
}

// The caller gets a copy, so editing it leaves the default alone; the edited copy can be passed to
// FormatUnit.
int GetDefaultUnitFormat(unsigned type, tagUnitbookFormat* format) {
    const Defaults* d = defaults_of(type);
    if (!d || !format) return 0;
    *format = d->format;
    return 1;
}

int GetUnitName(unsigned type, GUserText& name) {
    switch (type) {
    case UNITBOOK_TYPE_DISTANCE: name = "Distance"; return 1;
    case UNITBOOK_TYPE_ANGLE: name = "Angle"; return 1;
    case UNITBOOK_TYPE_SCALAR: name = "Scalar"; return 1;
    default: return 0;
    }
}
