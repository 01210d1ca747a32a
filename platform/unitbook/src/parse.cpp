// Reading values: a sign, then parts of a number and a unit in falling
// units, summed in base units. Numbers are read without the locale.
#include "unitbook_detail.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <new>
#include <string>

namespace unitbook_detail {

namespace {

bool blank(char16_t c) {
    return c == ' ' || c == '\t' || c == 0xA0;
}

bool digit(char16_t c) {
    return c >= '0' && c <= '9';
}

bool letter(char16_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool symbol(char16_t c) {
    return c == '\'' || c == '"' || c == 0xB0 || c == 0x2032 || c == 0x2033;
}

// A number at s[at]: digits, an optional fraction, an optional exponent
// (only when digits follow it). Its ASCII form into out; false when no
// number starts there.
bool scan_number(const std::u16string& s, size_t& at, std::string& out) {
    size_t i = at;
    size_t digits = 0;
    while (i < s.size() && digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && digit(s[i]))
            ++i, ++digits;
    }
    if (!digits) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        if (j < s.size() && digit(s[j])) {
            while (j < s.size() && digit(s[j]))
                ++j;
            i = j;
        }
    }
    out.assign(s.begin() + static_cast<std::ptrdiff_t>(at), s.begin() + static_cast<std::ptrdiff_t>(i));
    at = i;
    return true;
}

// A unit word at s[at]: a run of letters, or one symbol (two apostrophes
// count as one). Empty when none starts there.
std::u16string scan_unit(const std::u16string& s, size_t& at) {
    const size_t from = at;
    if (at < s.size() && letter(s[at])) {
        while (at < s.size() && letter(s[at]))
            ++at;
    } else if (at < s.size() && symbol(s[at])) {
        ++at;
        if (s[at - 1] == '\'' && at < s.size() && s[at] == '\'') ++at;
    }
    return s.substr(from, at - from);
}

// The number in the "C" locale, whatever the process's is.
double to_double(const std::string& ascii) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    if (!c) return std::atof(ascii.c_str()); // digits and '.' only: the same in C
    return strtod_l(ascii.c_str(), nullptr, c);
}

// The unit a part without one takes, after the unit before it (null for the
// first part).
const Unit* implied(unsigned type, const Unit* before) {
    const Defaults* d = defaults_of(type);
    if (!before) return find_unit(type, d->units[0]);
    for (int i = 0; i < 2; ++i)
        if (d->units[i] == before->code) {
            if (const Unit* u = find_unit(type, d->units[i + 1])) return u;
            break;
        }
    return find_unit(type, before->next);
}

int parse(unsigned type, bool caseSensitive, const std::u16string& s, double& value, unsigned& first_unit) {
    size_t at = 0;
    auto skip = [&] {
        while (at < s.size() && blank(s[at]))
            ++at;
    };
    skip();
    double sign = 1;
    if (at < s.size() && (s[at] == '-' || s[at] == '+')) {
        if (s[at] == '-') sign = -1;
        ++at;
        skip();
    }
    long double sum = 0;
    const Unit* previous = nullptr;
    bool beyond = false;
    std::string number;
    while (at < s.size()) {
        if (!scan_number(s, at, number)) return UNITBOOK_INVALID;
        skip();
        const std::u16string word = scan_unit(s, at);
        const Unit* u = word.empty() ? implied(type, previous) : unit_named(type, word, caseSensitive);
        if (!u || (previous && !(u->factor < previous->factor))) return UNITBOOK_INVALID;
        if (!previous) first_unit = u->code;
        const double n = to_double(number);
        if (!std::isfinite(n)) beyond = true;
        else sum += static_cast<long double>(n) * u->factor;
        previous = u;
        skip();
    }
    if (!previous) return UNITBOOK_INVALID;
    if (beyond || std::fabs(static_cast<double>(sum)) > UNITBOOK_LIMIT) {
        value = sign * UNITBOOK_LIMIT;
        return UNITBOOK_CLAMPED;
    }
    value = sign * static_cast<double>(sum);
    if (value == 0) value = 0; // no negative zero
    return UNITBOOK_VALID;
}

} // namespace

} // namespace unitbook_detail

using namespace unitbook_detail;

int ParseUnit(unsigned type, int caseSensitive, GUserText& text, double* value, unsigned* unit) {
    if (!defaults_of(type)) return UNITBOOK_INVALID;
    double v = 0;
    unsigned u = UNITBOOK_UNIT_NONE;
    int r;
    try {
        r = parse(type, caseSensitive != 0, units_of(text), v, u);
    } catch (const std::bad_alloc&) {
        throw GMemoryException();
    }
    if (r == UNITBOOK_INVALID) return r;
    if (value) *value = v;
    if (unit) *unit = u;
    return r;
}
