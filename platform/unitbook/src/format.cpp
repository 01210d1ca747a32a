// Writing values: the last unit with the format's decimal places, the
// larger ones of a compound form as whole numbers; the rounding of the last
// unit carries into the ones before it.
#include "unitbook_detail.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <new>
#include <string>

namespace unitbook_detail {

namespace {

// x (>= 0) with places decimals, rounded to nearest, without the locale.
std::string fixed(double x, int places) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, places);
    return std::string(buf, r.ptr);
}

bool all_zero(const std::string& s) {
    return s.find_first_not_of("0.") == std::string::npos;
}

// The parts of |v| in the units: whole numbers of all but the last, the
// last in its printed form.
// How many of the smaller unit (in) make one of the larger (in); whole
// when it is one but for rounding.
double ratio(const Unit* larger, const Unit* smaller) {
    const double r = larger->factor / smaller->factor;
    return std::fabs(r - std::round(r)) < 1e-9 * r ? std::round(r) : r;
}

std::vector<std::string> parts(double v, const std::vector<const Unit*>& units, int places) {
    const size_t n = units.size();
    std::vector<double> whole(n, 0);
    double rest = v / units[0]->factor;
    for (size_t i = 0; i + 1 < n; ++i) {
        whole[i] = std::trunc(rest);
        rest = (rest - whole[i]) * ratio(units[i], units[i + 1]);
    }
    std::string last = fixed(std::max(rest, 0.0), places);
    // A last part that rounds up to a whole larger unit carries into it.
    for (size_t i = n - 1; i > 0; --i) {
        const double r = ratio(units[i - 1], units[i]);
        double shown = 0;
        std::from_chars(last.data(), last.data() + last.size(), shown);
        if (shown < r) break;
        last = fixed(std::max(shown - r, 0.0), places);
        whole[i - 1] += 1;
        // the carry may fill the next larger part in turn
        for (size_t k = i - 1; k > 0; --k) {
            const double rk = ratio(units[k - 1], units[k]);
            if (whole[k] < rk) break;
            whole[k] -= rk;
            whole[k - 1] += 1;
        }
    }
    std::vector<std::string> out;
    for (size_t i = 0; i + 1 < n; ++i)
        out.push_back(fixed(whole[i], 0));
    out.push_back(last);
    return out;
}

std::string format(double v, const std::vector<const Unit*>& units, int places) {
    const bool negative = v < 0;
    const std::vector<std::string> p = parts(std::fabs(v), units, places);
    std::string s;
    bool zero = true;
    for (const std::string& x : p)
        zero = zero && all_zero(x);
    if (negative && !zero) s = "-";
    const bool compound = units.size() > 1;
    for (size_t i = 0; i < units.size(); ++i) {
        const Unit* u = units[i];
        const char* name = compound && u->compound ? u->compound : u->written;
        if (i && compound && u->spaced) s += ' ';
        s += p[i];
        if (*name) {
            if (u->spaced && !(compound && u->compound)) s += ' ';
            s += name;
        }
    }
    return s;
}

// UTF-8 (ASCII and the few symbols of the unit names) to UTF-16 units.
std::u16string utf16(const std::string& s) {
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0xE0 && i + 2 < s.size()) {
            out.push_back(static_cast<char16_t>((c & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F)));
            i += 3;
        } else if (c >= 0xC0 && i + 1 < s.size()) {
            out.push_back(static_cast<char16_t>((c & 0x1F) << 6 | (s[i + 1] & 0x3F)));
            i += 2;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

} // namespace

} // namespace unitbook_detail

using namespace unitbook_detail;

int FormatUnit(unsigned type, double value, GUserText& text, tagUnitbookFormat* format, unsigned* primary,
               unsigned* secondary, unsigned* tertiary) {
    const Defaults* d = defaults_of(type);
    if (!d) return UNITBOOK_INVALID;
    int result = UNITBOOK_VALID;
    if (std::isnan(value)) {
        value = 0;
        result = UNITBOOK_CLAMPED;
    } else if (std::fabs(value) > UNITBOOK_LIMIT) {
        value = std::copysign(UNITBOOK_LIMIT, value);
        result = UNITBOOK_CLAMPED;
    }
    const tagUnitbookFormat& f = format ? *format : d->format;
    const int places = std::min<int>(f.decimals, 15);
    std::u16string units;
    try {
        units = utf16(::unitbook_detail::format(value, unit_list(type, primary, secondary, tertiary), places));
    } catch (const std::bad_alloc&) {
        throw GMemoryException();
    }
    text = reinterpret_cast<const unsigned short*>(units.c_str());
    return result;
}
