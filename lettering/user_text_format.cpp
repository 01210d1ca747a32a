// GUserText: string resources, positional formats, numbers, money, dates
// and times.
#include "detail.h"
#include "lettering.h"

#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/crt16.h"
#include "sorrelin/win32/resources.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <utility>

using lettering_detail::allocate;
using lettering_detail::release;

namespace {

// Elements held inside the object itself, so short texts need no allocation.
constexpr int kLocal = 500;

// A buffer that is released unless it is the local one.
template <typename T> struct Buffer {
    T local[kLocal];
    T* p = local;
    size_t size = kLocal;
    // The old contents are not carried over; callers fill the buffer again after growing it.
    void grow(size_t n) {
        T* fresh = static_cast<T*>(allocate(n * sizeof(T)));
        if (p != local) release(p);
        p = fresh;
        size = n;
    }
    ~Buffer() {
        if (p != local) release(p);
    }
};

// String id of module in the ANSI page into b; false when there is none.
bool load_string(HINSTANCE module, unsigned id, Buffer<char>& b) {
    b.local[0] = 0;
    const int n = LoadStringA(module, id, b.local, kLocal);
    if (n == 0) return false;
    // The returned length leaves out the terminator. At 499 the buffer is full and the string may
    // have been cut, so only a shorter result is known to be complete.
    if (n < kLocal - 1) return true;
    // String resources are stored in blocks of 16, numbered from 1, so id 100 lies in block 7. The
    // size of the whole block serves as the first guess for the one string.
    HRSRC block = FindResourceA(module, MAKEINTRESOURCE(id / 16 + 1), RT_STRING);
    if (!block) return false;
    size_t size = static_cast<size_t>(SizeofResource(module, block)) + 1;
    // The ANSI form can be longer than the block's UTF-16 form (UTF-8 as the
    // ANSI page): grow until the whole string fits.
    for (;;) {
        b.grow(size);
        const int got = LoadStringA(module, id, b.p, static_cast<int>(size));
        // Unused room proves that nothing was cut: 600 characters in a buffer of 601 could be a
        // cut string, so the size doubles to 1202. The upper limit ends the loop in any case.
        if (static_cast<size_t>(got) + 1 < size || size > (1u << 24)) return got > 0;
        size *= 2;
    }
}

// Only success yields formatted text. FormatStringWithVargs turns each of the others into an empty
// text and a result of 0.
enum class Outcome { success, too_many, mixed, no_size };

struct Directive {
    int position = -1;
    crt16::FormatArgument::Kind kind = crt16::FormatArgument::Int;
    bool takes = false; // false for "%%"
};

using Text = std::basic_string<unsigned short>;

bool digit(unsigned short c) {
    return c >= '0' && c <= '9';
}

// Parses format: the format without positions into rebuilt, the
// directives in text order into the array.
Outcome parse(const unsigned short* f, Text& rebuilt, Directive* directives, int& count) {
    count = 0;
    for (;;) {
        // Keeps the index below within the caller's 20 slots. The test comes before the rest of
        // the text is looked at, so a twentieth directive already ends in too_many.
        if (count == 20) return Outcome::too_many;
        const unsigned short* pct = f;
        while (*pct && *pct != '%')
            ++pct;
        rebuilt.append(f, static_cast<size_t>(pct - f));
        if (!*pct) break;
        f = pct + 1;
        Directive& s = directives[count++];
        if (*f == '%') {
            rebuilt += static_cast<unsigned short>('%');
            rebuilt += static_cast<unsigned short>('%');
            ++f;
            continue;
        }
        rebuilt += '%';
        bool position_read = false;
        for (;;) {
            std::string seen;
            // The test against 0x80 matters because the cast keeps only the low byte: U+0130 would
            // otherwise pass for '0'. Each flag is taken once; a repeated one stops the loop and
            // is then refused as a conversion letter.
            while (*f && std::strchr("-+ #0", static_cast<char>(*f)) && *f < 0x80 &&
                   seen.find(static_cast<char>(*f)) == std::string::npos) {
                seen += static_cast<char>(*f);
                rebuilt += *f++;
            }
            if (*f == '*') return Outcome::no_size; // no argument slot for it
            const unsigned short* d = f;
            while (digit(*f))
                ++f;
            // Digits are a position only when '$' follows and no flag came before; otherwise they
            // are the width. In "%1$05d" the 1 is the position, and the second round takes 0 as a
            // flag and 5 as the width, giving "%05d".
            if (f > d && *f == '$' && seen.empty() && !position_read) {
                // The value stops growing once it reaches 1000, so a long run of digits cannot
                // overflow. A position that large is beyond any count allowed here and is refused
                // at the end.
                long v = 0;
                for (const unsigned short* q = d; q < f; ++q)
                    v = v < 1000 ? v * 10 + (*q - '0') : v;
                s.position = static_cast<int>(v) - 1;
                position_read = true;
                if (s.position < 0) return Outcome::no_size;
                ++f;
                continue; // flags again; a later run of digits is the width
            }
            rebuilt.append(d, static_cast<size_t>(f - d));
            break;
        }
        if (*f == '.') {
            rebuilt += *f++;
            if (*f == '*') return Outcome::no_size;
            while (digit(*f))
                rebuilt += *f++;
        }
        // One size prefix is accepted and copied. A second one, as in "%lld", reaches the letter
        // test below and is refused.
        if (*f == 'l' || *f == 'h' || *f == 'L') rebuilt += *f++;
        // The letter decides which type is later taken from the argument list, so each accepted
        // letter needs the right kind here. A wrong kind would misread that argument and those
        // after it.
        const unsigned short c = *f;
        if (c && c < 0x80 && std::strchr("CXcdiouxs", static_cast<char>(c))) {
            s.kind = (c == 's') ? crt16::FormatArgument::Pointer : crt16::FormatArgument::Int;
        } else if (c == 'S' || c == 'p') {
            s.kind = crt16::FormatArgument::Pointer;
        } else if (c && c < 0x80 && std::strchr("EGefg", static_cast<char>(c))) {
            s.kind = crt16::FormatArgument::Double;
        } else {
            return Outcome::no_size; // "%n", another letter, a scanset, the end
        }
        s.takes = true;
        rebuilt += *f++;
    }
    // Positions: all given and exactly 0 to count - 1, or one directive.
    bool any_missing = false;
    for (int i = 0; i < count; ++i)
        any_missing = any_missing || directives[i].position < 0;
    if (any_missing) {
        if (count > 1) return Outcome::mixed;
        if (count == 1) directives[0].position = 0;
    }
    // Each position must occur exactly once. "%1$d %1$d" fails because position 0 is seen twice,
    // and "%1$d %3$d" because position 1 is never seen: its type would be unknown and the
    // arguments behind it out of reach.
    for (int p = 0; p < count; ++p) {
        int seen = 0;
        for (int i = 0; i < count; ++i)
            seen += directives[i].position == p;
        if (seen != 1) return Outcome::no_size;
    }
    return Outcome::success;
}

} // namespace

// When the string is missing, the object keeps its former text.
int GUserText::LoadStringResource(HINSTANCE module, unsigned id) {
    Buffer<char> b;
    if (!load_string(module, id, b)) return 0;
    *this = b.p;
    return 1;
}

int GUserText::FormatString(HINSTANCE module, unsigned id, ...) {
    va_list args;
    va_start(args, id);
    const int r = FormatStringWithVargs(module, id, args);
    va_end(args);
    return r;
}

// A missing string returns 0 and leaves the text alone, while a format that cannot be used returns
// 0 and leaves it empty.
int GUserText::FormatStringWithVargs(HINSTANCE module, unsigned id, va_list arguments) {
    Buffer<char> source;
    if (!load_string(module, id, source)) return 0;
    Buffer<unsigned short> format;
    const int units = MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, source.p, -1, nullptr, 0);
    // units includes the terminator, so this is the full size needed.
    if (units >= kLocal) format.grow(static_cast<size_t>(units));
    if (units <= 0 ||
        !MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, source.p, -1, format.p, static_cast<int>(format.size)))
        format.p[0] = 0;
    Text rebuilt;
    Directive directives[20];
    int count = 0;
    Outcome outcome = parse(format.p, rebuilt, directives, count);
    Buffer<unsigned short> out;
    out.p[0] = 0;
    if (outcome == Outcome::success) {
        // Arguments are read in position order and passed in text order.
        crt16::FormatArgument args[20];
        int order[20];
        int n = 0;
        for (int i = 0; i < count; ++i)
            order[i] = directives[i].takes ? n++ : -1;
        va_list ap;
        // Reading from a copy leaves the caller's list where it was.
        va_copy(ap, arguments);
        // The argument list must be read front to back with the right type at each step. For "%2$s
        // has %1$d" the first pass reads the integer into args[1] and the second the pointer into
        // args[0], which is the order the rebuilt format uses them in.
        for (int p = 0; p < count; ++p)
            for (int i = 0; i < count; ++i) {
                if (directives[i].position != p || !directives[i].takes) continue;
                crt16::FormatArgument& a = args[order[i]];
                a.kind = directives[i].kind;
                if (a.kind == crt16::FormatArgument::Double)
                    a.d = va_arg(ap, double);
                else if (a.kind == crt16::FormatArgument::Pointer)
                    a.p = va_arg(ap, const void*);
                else
                    a.i = va_arg(ap, int32_t);
            }
        va_end(ap);
        for (;;) {
            // A negative result means either a short buffer or a bad format, and errno tells them
            // apart. It is cleared first so that an older EINVAL is not mistaken for this call's.
            errno = 0;
            const int r = crt16::_vsnwprintf(out.p, out.size, rebuilt.c_str(), args, static_cast<size_t>(n));
            // A result equal to the size means the units fit but the terminator did not, so that
            // case grows as well. The arguments sit in an array and can be formatted again after
            // each doubling.
            if (r >= 0 && static_cast<size_t>(r) < out.size) break;
            if (r < 0 && errno == EINVAL) {
                outcome = Outcome::no_size;
                out.p[0] = 0;
                break;
            }
            out.grow(out.size * 2);
        }
    }
    *this = out.p;
    return outcome == Outcome::success;
}

namespace {

// The value as "%.20f" prints it in the C locale, without touching the
// process's locale.
void fixed20(double value, char* buf, size_t size) {
    const auto r = std::to_chars(buf, buf + size - 1, value, std::chars_format::fixed, 20);
    *r.ptr = 0;
}

} // namespace

// Calls format (the platform's formatting call, given a buffer and its
// size) twice, sizing then filling, and gives the text or false.
template <typename Call> bool format_with(Call format, Buffer<char>& b) {
    const int n = format(nullptr, 0);
    if (n == 0) return false;
    b.grow(static_cast<size_t>(n) + 1);
    return format(b.p, n + 1) != 0;
}

// The platform call takes the number as plain text, with a minus sign and a point at most, and
// adds grouping and decimals itself. A null format means the user locale's own settings.
int GUserText::FormatNumber(int value, const NUMBERFMTA* format) {
    const std::string text = std::to_string(value);
    Buffer<char> b;
    if (!format_with(
            [&](char* out, int size) {
                return GetNumberFormatA(LOCALE_USER_DEFAULT, 0, text.c_str(), format, out, size);
            },
            b))
        return 0;
    *this = b.p;
    return 1;
}

// Twenty decimals leave the rounding to the platform call, which shortens the text to the digits
// the format asks for.
int GUserText::FormatNumber(double value, const NUMBERFMTA* format) {
    char text[400];
    fixed20(value, text, sizeof text);
    Buffer<char> b;
    if (!format_with(
            [&](char* out, int size) {
                return GetNumberFormatA(LOCALE_USER_DEFAULT, 0, text, format, out, size);
            },
            b))
        return 0;
    *this = b.p;
    return 1;
}

// Same path as FormatNumber, with the currency symbol and its placement supplied by format or,
// when that is null, by the user's locale.
int GUserText::FormatCurrency(int value, const CURRENCYFMTA* format) {
    const std::string text = std::to_string(value);
    Buffer<char> b;
    if (!format_with(
            [&](char* out, int size) {
                return GetCurrencyFormatA(LOCALE_USER_DEFAULT, 0, text.c_str(), format, out, size);
            },
            b))
        return 0;
    *this = b.p;
    return 1;
}

int GUserText::FormatCurrency(double value, const CURRENCYFMTA* format) {
    char text[400];
    fixed20(value, text, sizeof text);
    Buffer<char> b;
    if (!format_with(
            [&](char* out, int size) {
                return GetCurrencyFormatA(LOCALE_USER_DEFAULT, 0, text, format, out, size);
            },
            b))
        return 0;
    *this = b.p;
    return 1;
}

int GUserText::FormatDate(const SYSTEMTIME* time, const char* picture, int flags) {
    // Flags choose among the locale's own date styles and the platform refuses them next to a
    // picture, so a picture takes precedence. A null time means the current date.
    const DWORD f = picture ? 0 : static_cast<DWORD>(flags);
    Buffer<char> b;
    if (!format_with(
            [&](char* out, int size) {
                return GetDateFormatA(LOCALE_USER_DEFAULT, f, time, picture, out, size);
            },
            b))
        return 0;
    *this = b.p;
    return 1;
}

int GUserText::FormatTime(const SYSTEMTIME* time, const char* picture, int flags) {
    // Unlike in FormatDate, the flags are passed on even when a picture is given. A null time
    // means the current time.
    const DWORD f = static_cast<DWORD>(flags);
    Buffer<char> b;
    if (!format_with(
            [&](char* out, int size) {
                return GetTimeFormatA(LOCALE_USER_DEFAULT, f, time, picture, out, size);
            },
            b))
        return 0;
    *this = b.p;
    return 1;
}
