// The 16-bit text functions of the runtime over C.UTF-8's classes.
#include "sorrelin/win32/crt16.h"

#include <locale.h>
#include <wctype.h>

#include <cstdlib>
#include <cwchar>
#include <string>

namespace {

// Passed explicitly to the classification calls, so their answers do not depend on the locale the
// program sets.
locale_t c_utf8() {
    static const locale_t loc = [] {
        locale_t l = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
        return l ? l : newlocale(LC_ALL_MASK, "C", nullptr); // kept for the process
    }();
    return loc;
}

bool surrogate(unsigned short c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

// The result is reduced to 0 or 1. Half of a pair is no character, so a surrogate belongs to no
// class.
int test(unsigned short c, int (*f)(wint_t, locale_t)) {
    return surrogate(c) ? 0 : f(c, c_utf8()) != 0;
}

// The text as wchar_t, pairs joined, lone surrogates kept as they are; on
// the stack when short, since collation runs in sorts.
class Wide {
  public:
    Wide(const WCHAR* s, bool lower) {
        size_t n = 0;
        while (s[n])
            ++n;
        wchar_t* out = small_;
        // The comparison leaves room for the terminator: 127 units stay on the stack, 128 go to
        // the string. Joining pairs only shortens the text, so the unit count is enough.
        if (n >= sizeof small_ / sizeof small_[0]) {
            big_.resize(n + 1);
            out = big_.data();
        }
        size_t k = 0;
        for (; *s; ++s) {
            wchar_t c = *s;
            // Reading s[1] is within bounds, as *s is not the terminator.
            if (*s >= 0xD800 && *s <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
                c = static_cast<wchar_t>(0x10000 + ((*s - 0xD800) << 10) + (s[1] - 0xDC00));
                ++s;
            } else if (lower) {
                // Only units outside a pair are lowered; a character beyond U+FFFF keeps its case.
                c = crt16::towlower(*s);
            }
            out[k++] = c;
        }
        out[k] = 0;
        // Points into this same object, so it is valid only while the object lives and does not
        // carry over to a copy.
        p_ = out;
    }
    const wchar_t* get() const { return p_; }

  private:
    wchar_t small_[128];
    std::wstring big_;
    const wchar_t* p_;
};

} // namespace

namespace crt16 {

size_t wcslen(const WCHAR* s) {
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

WCHAR* wcsstr(const WCHAR* s, const WCHAR* what) {
    if (!*what) return const_cast<WCHAR*>(s);
    for (; *s; ++s) {
        size_t k = 0;
        // The end of s differs from a nonzero what[k], so the comparison stops there without
        // reading further.
        while (what[k] && s[k] == what[k])
            ++k;
        if (!what[k]) return const_cast<WCHAR*>(s);
    }
    return nullptr;
}

WCHAR* wcschr(const WCHAR* s, WCHAR c) {
    for (;; ++s) {
        // Compared before the end test, so searching for 0 finds the terminator.
        if (*s == c) return const_cast<WCHAR*>(s);
        if (!*s) return nullptr;
    }
}

WCHAR* wcsrchr(const WCHAR* s, WCHAR c) {
    const WCHAR* last = nullptr;
    for (;; ++s) {
        // As in wcschr, the terminator itself can be the match.
        if (*s == c) last = s;
        if (!*s) return const_cast<WCHAR*>(last);
    }
}

size_t wcscspn(const WCHAR* s, const WCHAR* set) {
    size_t n = 0;
    for (; s[n]; ++n)
        for (const WCHAR* k = set; *k; ++k)
            if (*k == s[n]) return n;
    return n;
}

size_t wcsspn(const WCHAR* s, const WCHAR* set) {
    size_t n = 0;
    for (; s[n]; ++n) {
        const WCHAR* k = set;
        while (*k && *k != s[n])
            ++k;
        // Reaching the end of set means that the unit is not in it.
        if (!*k) return n;
    }
    return n;
}

int wcscoll(const WCHAR* a, const WCHAR* b) {
    // Both temporaries live until the call returns, so the pointers hold. The order follows the
    // program's current locale, not c_utf8().
    return std::wcscoll(Wide(a, false).get(), Wide(b, false).get());
}

int _wcsicoll(const WCHAR* a, const WCHAR* b) {
    return std::wcscoll(Wide(a, true).get(), Wide(b, true).get());
}

int iswalnum(unsigned short c) {
    return test(c, ::iswalnum_l);
}
int iswascii(unsigned short c) {
    return c < 0x80;
}
int iswalpha(unsigned short c) {
    return test(c, ::iswalpha_l);
}
int iswcntrl(unsigned short c) {
    return test(c, ::iswcntrl_l);
}
int iswdigit(unsigned short c) {
    return test(c, ::iswdigit_l);
}
int iswgraph(unsigned short c) {
    return test(c, ::iswgraph_l);
}
int iswlower(unsigned short c) {
    return test(c, ::iswlower_l);
}
int iswprint(unsigned short c) {
    return test(c, ::iswprint_l);
}
int iswpunct(unsigned short c) {
    return test(c, ::iswpunct_l);
}
int iswspace(unsigned short c) {
    return test(c, ::iswspace_l);
}
int iswupper(unsigned short c) {
    return test(c, ::iswupper_l);
}
int iswxdigit(unsigned short c) {
    return test(c, ::iswxdigit_l);
}

unsigned short towupper(unsigned short c) {
    if (surrogate(c)) return c;
    const wint_t u = ::towupper_l(c, c_utf8());
    // A result that does not fit one unit cannot be returned, so the input is given back
    // unchanged.
    return u > 0xFFFF ? c : static_cast<unsigned short>(u);
}

unsigned short towlower(unsigned short c) {
    if (surrogate(c)) return c;
    const wint_t u = ::towlower_l(c, c_utf8());
    return u > 0xFFFF ? c : static_cast<unsigned short>(u);
}

} // namespace crt16
