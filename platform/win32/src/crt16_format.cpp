// The runtime's wide formatter. The format is read twice: once to check it
// and its arguments (a bad format writes nothing), once to write into the
// caller's buffer. Output stops counting one unit past the buffer, and no
// directive builds more than that: padding and zeros are written as they
// fit, integers are written here, and floating-point numbers are printed by
// the C library (under the "C" locale of the calling thread, uselocale) at
// a precision past which every digit is zero, the rest of the zeros added.
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/crt16.h"

#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace {

using Text = std::basic_string<WCHAR>;

// Where the arguments come from: a va_list, or a checked array.
struct Source {
    virtual bool get_int(int32_t& v) = 0;
    virtual bool get_int64(int64_t& v) = 0;
    virtual bool get_double(double& v) = 0;
    virtual bool get_pointer(const void*& v) = 0;

  protected:
    ~Source() = default;
};

struct VaSource final : Source {
    va_list ap;
    bool get_int(int32_t& v) override { return v = va_arg(ap, int32_t), true; }
    bool get_int64(int64_t& v) override { return v = va_arg(ap, int64_t), true; }
    bool get_double(double& v) override { return v = va_arg(ap, double), true; }
    bool get_pointer(const void*& v) override { return v = va_arg(ap, const void*), true; }
};

struct ArraySource final : Source {
    const crt16::FormatArgument* args;
    size_t n;
    size_t next = 0;
    const crt16::FormatArgument* take(crt16::FormatArgument::Kind k) {
        if (next >= n || args[next].kind != k) return nullptr;
        return &args[next++];
    }
    bool get_int(int32_t& v) override {
        const auto* a = take(crt16::FormatArgument::Int);
        return a && (v = a->i, true);
    }
    bool get_int64(int64_t& v) override {
        const auto* a = take(crt16::FormatArgument::Int64);
        return a && (v = a->i64, true);
    }
    bool get_double(double& v) override {
        const auto* a = take(crt16::FormatArgument::Double);
        return a && (v = a->d, true);
    }
    bool get_pointer(const void*& v) override {
        const auto* a = take(crt16::FormatArgument::Pointer);
        return a && (v = a->p, true);
    }
};

// The caller's buffer of cap units; n counts the units produced, up to one
// past the buffer, which is all the result needs to know.
class Sink {
  public:
    Sink(WCHAR* buffer, size_t cap) : buf_(buffer), cap_(cap) {}
    // A sink that is full from the start: the checking pass.
    static Sink none() {
        Sink s(nullptr, 0);
        s.n_ = 1;
        return s;
    }
    bool full() const { return n_ > cap_; }
    size_t produced() const { return n_; }
    void put(WCHAR c) {
        if (n_ < cap_) buf_[n_] = c;
        if (n_ <= cap_) ++n_;
    }
    void fill(WCHAR c, size_t k) {
        for (k = std::min(k, room()); k > 0; --k)
            put(c);
    }
    template <typename Unit> void append(const Unit* s, size_t k) {
        k = std::min(k, room());
        for (size_t i = 0; i < k; ++i)
            put(static_cast<WCHAR>(static_cast<std::make_unsigned_t<Unit>>(s[i])));
    }

  private:
    size_t room() const { return full() ? 0 : cap_ + 1 - n_; }
    WCHAR* buf_;
    size_t cap_;
    size_t n_ = 0;
};

// One directive as parsed, with its argument.
struct Directive {
    bool left = false, plus = false, space = false, alt = false, zero = false;
    long width = -1, prec = -1;
    char size = 0;
    WCHAR conv = 0;
    int64_t i = 0;
    double d = 0.0;
    const void* p = nullptr;
};

// Spaces (or zeros) filling a field of width around a body of n units.
size_t fill_for(const Directive& d, size_t n) {
    return d.width > 0 && static_cast<size_t>(d.width) > n ? static_cast<size_t>(d.width) - n : 0;
}

// head, then zeros, then tail, in a field: zero fill when asked goes
// between head and the zeros.
void field(Sink& out, const Directive& d, bool zero_fill, const char* head, size_t nh, size_t zeros,
           const char* tail, size_t nt) {
    const size_t fill = fill_for(d, nh + zeros + nt);
    if (!d.left && !zero_fill) out.fill(u' ', fill);
    out.append(head, nh);
    if (!d.left && zero_fill) out.fill(u'0', fill);
    out.fill(u'0', zeros);
    out.append(tail, nt);
    if (d.left) out.fill(u' ', fill);
}

void integer(Sink& out, const Directive& d) {
    const bool is_signed = d.conv == 'd' || d.conv == 'i';
    uint64_t mag;
    bool negative = false;
    if (is_signed) {
        int64_t v = d.i;
        if (d.size == 'h')
            v = static_cast<int16_t>(v);
        else if (d.size == 'H')
            v = static_cast<int8_t>(v);
        else if (d.size != 'q')
            v = static_cast<int32_t>(v);
        negative = v < 0;
        mag = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    } else {
        mag = static_cast<uint64_t>(d.i);
        if (d.size == 'h')
            mag = static_cast<uint16_t>(mag);
        else if (d.size == 'H')
            mag = static_cast<uint8_t>(mag);
        else if (d.size != 'q')
            mag = static_cast<uint32_t>(mag);
    }
    const unsigned base = d.conv == 'o' ? 8 : (d.conv == 'x' || d.conv == 'X') ? 16 : 10;
    const char* digit_set = d.conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    char digits[24];
    size_t nd = 0;
    for (uint64_t m = mag; m; m /= base)
        digits[sizeof digits - ++nd] = digit_set[m % base];
    const size_t prec = d.prec < 0 ? 1 : static_cast<size_t>(d.prec);
    size_t zeros = prec > nd ? prec - nd : 0;
    if (d.alt && base == 8 && zeros == 0) zeros = 1; // a leading 0 (no digit is one)
    char head[3];
    size_t nh = 0;
    if (negative)
        head[nh++] = '-';
    else if (is_signed && d.plus)
        head[nh++] = '+';
    else if (is_signed && d.space)
        head[nh++] = ' ';
    if (d.alt && base == 16 && mag != 0) head[nh++] = '0', head[nh++] = static_cast<char>(d.conv);
    field(out, d, d.zero && d.prec < 0, head, nh, zeros, digits + sizeof digits - nd, nd);
}

locale_t c_locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr); // kept for the process
    return loc;
}

// Past this many digits after the point (or significant digits) a double's
// exact expansion holds only zeros (it ends within 1074 fraction digits).
constexpr long kExactDigits = 1100;

void floating(Sink& out, const Directive& d) {
    const long prec = std::min(d.prec, kExactDigits);
    char conv_text[16];
    int k = 0;
    conv_text[k++] = '%';
    if (d.plus) conv_text[k++] = '+';
    if (d.space) conv_text[k++] = ' ';
    if (d.alt) conv_text[k++] = '#';
    if (d.prec >= 0)
        k += std::snprintf(conv_text + k, sizeof conv_text - static_cast<size_t>(k), ".%ld", prec);
    conv_text[k++] = static_cast<char>(d.conv);
    conv_text[k] = 0;
    char body[kExactDigits + 400];
    const locale_t old = uselocale(c_locale());
    const int n = std::snprintf(body, sizeof body, conv_text, d.d);
    uselocale(old);
    if (n < 0 || static_cast<size_t>(n) >= sizeof body) return;
    const size_t len = static_cast<size_t>(n);
    const bool finite = std::isfinite(d.d);
    // The zeros of a precision beyond the exact digits: before the exponent
    // (after the digits in fixed form); %g drops them unless '#' keeps them.
    size_t zeros = 0, at = len;
    const WCHAR c = d.conv | 0x20;
    if (finite && d.prec > kExactDigits && (c != 'g' || d.alt)) {
        zeros = static_cast<size_t>(d.prec - kExactDigits);
        const char* e = c == 'a' ? std::strpbrk(body, "pP") : c == 'f' ? nullptr : std::strpbrk(body, "eE");
        if (e) at = static_cast<size_t>(e - body);
    }
    // Zero fill goes after the sign and a hexadecimal prefix.
    size_t lead = 0;
    if (body[0] == '-' || body[0] == '+' || body[0] == ' ') ++lead;
    if (c == 'a' && body[lead] == '0' && (body[lead + 1] | 0x20) == 'x') lead += 2;
    const size_t fill = fill_for(d, len + zeros);
    const bool zero_fill = d.zero && finite && !d.left;
    if (!d.left && !zero_fill) out.fill(u' ', fill);
    out.append(body, lead);
    if (zero_fill) out.fill(u'0', fill);
    out.append(body + lead, at - lead);
    out.fill(u'0', zeros);
    out.append(body + at, len - at);
    if (d.left) out.fill(u' ', fill);
}

Text from_ansi(const char* s, int n) {
    Text t;
    if (n == 0) return t;
    const int units = MultiByteToWideChar(CP_ACP, 0, s, n, nullptr, 0);
    if (units <= 0) return t;
    t.resize(static_cast<size_t>(units));
    MultiByteToWideChar(CP_ACP, 0, s, n, t.data(), units);
    return t;
}

void text(Sink& out, const Directive& d) {
    static const WCHAR null_text[] = {'(', 'n', 'u', 'l', 'l', ')'};
    const bool narrow = (d.conv == 'S' && d.size != 'l' && d.size != 'w') || (d.conv == 's' && d.size == 'h');
    const size_t prec = d.prec < 0 ? SIZE_MAX : static_cast<size_t>(d.prec);
    Text converted;
    const WCHAR* s = null_text;
    size_t n = 6;
    if (d.p && narrow) {
        const char* a = static_cast<const char*>(d.p);
        size_t bytes = 0;
        // A precision bounds what is read of an unterminated text.
        while ((prec == SIZE_MAX || bytes < prec * 2 + 2) && a[bytes])
            ++bytes;
        converted = from_ansi(a, static_cast<int>(std::min<size_t>(bytes, INT_MAX)));
        s = converted.data();
        n = converted.size();
    } else if (d.p) {
        s = static_cast<const WCHAR*>(d.p);
        for (n = 0; n < prec && s[n]; ++n) {
        }
    }
    n = std::min(n, prec);
    const size_t fill = fill_for(d, n);
    if (!d.left) out.fill(u' ', fill);
    out.append(s, n);
    if (d.left) out.fill(u' ', fill);
}

enum class Family { percent, integer, floating, character, pointer, text, bad };

Family family_of(WCHAR conv) {
    switch (conv) {
    case '%':
        return Family::percent;
    case 'd':
    case 'i':
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        return Family::integer;
    case 'e':
    case 'E':
    case 'f':
    case 'F':
    case 'g':
    case 'G':
    case 'a':
    case 'A':
        return Family::floating;
    case 'c':
    case 'C':
        return Family::character;
    case 'p':
        return Family::pointer;
    case 's':
    case 'S':
        return Family::text;
    default:
        return Family::bad;
    }
}

// Reads the directive after a '%' at f, with its argument; false for a bad
// format.
bool parse(const WCHAR*& f, Source& src, Directive& d) {
    for (; *f < 0x80 && *f && std::strchr("-+ #0", static_cast<char>(*f)); ++f)
        switch (*f) {
        case '-':
            d.left = true;
            break;
        case '+':
            d.plus = true;
            break;
        case ' ':
            d.space = true;
            break;
        case '#':
            d.alt = true;
            break;
        default:
            d.zero = true;
            break;
        }
    if (*f == '*') {
        int32_t w;
        if (!src.get_int(w)) return false;
        if (w < 0)
            d.left = true, d.width = w == INT32_MIN ? INT32_MAX : -w;
        else
            d.width = w;
        ++f;
    } else if (*f >= '0' && *f <= '9') {
        long w = 0;
        for (; *f >= '0' && *f <= '9'; ++f)
            w = w < 100000000 ? w * 10 + (*f - '0') : w;
        d.width = w;
    }
    if (*f == '.') {
        ++f;
        d.prec = 0;
        if (*f == '*') {
            int32_t p;
            if (!src.get_int(p)) return false;
            d.prec = p < 0 ? -1 : p;
            ++f;
        } else {
            long p = 0;
            for (; *f >= '0' && *f <= '9'; ++f)
                p = p < 100000000 ? p * 10 + (*f - '0') : p;
            d.prec = p;
        }
    }
    // Size prefix: 'h' (16), 'H' (8), 'l' (32, as LONG), 'q' (64), 'w'
    // (wide text), 'L' (double, as on the platform).
    if (*f == 'h')
        d.size = f[1] == 'h' ? (f += 2, 'H') : (++f, 'h');
    else if (*f == 'l')
        d.size = f[1] == 'l' ? (f += 2, 'q') : (++f, 'l');
    else if (*f == 'L')
        d.size = 'L', ++f;
    else if (*f == 'w')
        d.size = 'w', ++f;
    else if (*f == 'z' || *f == 'j' || *f == 't')
        d.size = 'q', ++f;
    else if (*f == 'I') {
        if (f[1] == '6' && f[2] == '4')
            d.size = 'q', f += 3;
        else if (f[1] == '3' && f[2] == '2')
            d.size = 'l', f += 3;
        else
            d.size = 'q', ++f;
    }
    d.conv = *f;
    if (!d.conv) return false;
    ++f;
    switch (family_of(d.conv)) {
    case Family::percent:
        return true;
    case Family::integer:
        if (d.size == 'q') return src.get_int64(d.i);
        [[fallthrough]];
    case Family::character: {
        int32_t v;
        if (!src.get_int(v)) return false;
        d.i = v;
        return true;
    }
    case Family::floating:
        return src.get_double(d.d);
    case Family::pointer:
    case Family::text:
        return src.get_pointer(d.p);
    default:
        return false; // "%n" and unknown conversions
    }
}

void render(Sink& out, const Directive& d) {
    switch (family_of(d.conv)) {
    case Family::percent:
        out.put(u'%');
        return;
    case Family::integer:
        integer(out, d);
        return;
    case Family::pointer: {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llX",
                      static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(d.p)));
        field(out, d, false, nullptr, 0, 0, hex, 16);
        return;
    }
    case Family::character: {
        const bool narrow =
            (d.conv == 'C' && d.size != 'l' && d.size != 'w') || (d.conv == 'c' && d.size == 'h');
        Text body;
        if (narrow) {
            const char b = static_cast<char>(d.i);
            body = from_ansi(&b, 1);
        } else {
            body = Text(1, static_cast<WCHAR>(d.i));
        }
        const size_t fill = fill_for(d, body.size());
        if (!d.left) out.fill(u' ', fill);
        out.append(body.data(), body.size());
        if (d.left) out.fill(u' ', fill);
        return;
    }
    case Family::text:
        text(out, d);
        return;
    case Family::floating:
        floating(out, d);
        return;
    case Family::bad:
        return;
    }
}

// Formats into out; false for a bad format. Once out is full the rest is
// only checked.
bool format(const WCHAR* f, Source& src, Sink& out) {
    while (*f) {
        if (*f != '%') {
            out.put(*f++);
            continue;
        }
        ++f;
        Directive d;
        if (!parse(f, src, d)) return false;
        if (!out.full()) render(out, d);
    }
    return true;
}

// errno is the caller's unless the format is bad.
int finish(Sink& out, WCHAR* buffer, size_t count, int saved_errno) {
    errno = saved_errno;
    const size_t n = out.produced();
    if (n < count) buffer[n] = 0;
    if (n > count || n > static_cast<size_t>(INT32_MAX)) return -1;
    return static_cast<int>(n);
}

int bad_format() {
    errno = EINVAL;
    return -1;
}

} // namespace

namespace crt16 {

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* fmt, va_list args) {
    if (!fmt || (count && !buffer)) return bad_format();
    Sink check = Sink::none();
    VaSource first;
    va_copy(first.ap, args);
    const bool ok = format(fmt, first, check);
    va_end(first.ap);
    if (!ok) return bad_format();
    const int saved = errno;
    Sink out(buffer, count);
    VaSource second;
    va_copy(second.ap, args);
    format(fmt, second, out);
    va_end(second.ap);
    return finish(out, buffer, count, saved);
}

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* fmt, const FormatArgument* args, size_t nargs) {
    if (!fmt || (count && !buffer) || (nargs && !args)) return bad_format();
    Sink check = Sink::none();
    ArraySource first;
    first.args = args;
    first.n = nargs;
    if (!format(fmt, first, check)) return bad_format();
    const int saved = errno;
    Sink out(buffer, count);
    ArraySource second;
    second.args = args;
    second.n = nargs;
    format(fmt, second, out);
    return finish(out, buffer, count, saved);
}

} // namespace crt16
