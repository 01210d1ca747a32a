// The runtime's wide formatter. Numbers are printed by the C library under
// the "C" locale of the calling thread (uselocale), so that neither the
// process's locale nor another thread changes the text.
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/crt16.h"

#include <locale.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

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

locale_t c_locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", nullptr); // kept for the process
    return loc;
}

// snprintf under the C locale of this thread.
std::string c_printf(const std::string& directive, auto value) {
    const locale_t old = uselocale(c_locale());
    char small[128];
    int n = std::snprintf(small, sizeof small, directive.c_str(), value);
    std::string out;
    if (n >= 0 && static_cast<size_t>(n) < sizeof small)
        out.assign(small, static_cast<size_t>(n));
    else if (n >= 0) {
        out.resize(static_cast<size_t>(n) + 1);
        std::snprintf(out.data(), out.size(), directive.c_str(), value);
        out.resize(static_cast<size_t>(n));
    }
    uselocale(old);
    return out;
}

void pad(Text& out, const Text& body, bool left, int width) {
    const size_t w = width > 0 ? static_cast<size_t>(width) : 0;
    const size_t fill = body.size() < w ? w - body.size() : 0;
    if (!left) out.append(fill, u' ');
    out += body;
    if (left) out.append(fill, u' ');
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

// Formats the whole text; false for a bad format.
bool format(const WCHAR* f, Source& src, Text& out) {
    static const WCHAR null_text[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    while (*f) {
        if (*f != '%') {
            out += *f++;
            continue;
        }
        ++f;
        std::string flags;
        for (; *f && std::strchr("-+ #0", static_cast<char>(*f)) && *f < 0x80; ++f)
            flags += static_cast<char>(*f);
        const bool left = flags.find('-') != std::string::npos;
        int width = -1;
        if (*f == '*') {
            int32_t w;
            if (!src.get_int(w)) return false;
            if (w < 0)
                flags += '-', width = w == INT32_MIN ? INT32_MAX : -w;
            else
                width = w;
            ++f;
        } else if (*f >= '0' && *f <= '9') {
            long w = 0;
            for (; *f >= '0' && *f <= '9'; ++f)
                w = w < 100000000 ? w * 10 + (*f - '0') : w;
            width = static_cast<int>(w);
        }
        int prec = -1;
        if (*f == '.') {
            ++f;
            prec = 0;
            if (*f == '*') {
                int32_t p;
                if (!src.get_int(p)) return false;
                prec = p < 0 ? -1 : p;
                ++f;
            } else {
                long p = 0;
                for (; *f >= '0' && *f <= '9'; ++f)
                    p = p < 100000000 ? p * 10 + (*f - '0') : p;
                prec = static_cast<int>(p);
            }
        }
        // Size prefix: 'h' (16), 'H' (8), 'l' (32, as LONG), 'q' (64), 'w'
        // (wide text), 'L' (double, as on the platform).
        char size = 0;
        if (*f == 'h')
            size = f[1] == 'h' ? (f += 2, 'H') : (++f, 'h');
        else if (*f == 'l')
            size = f[1] == 'l' ? (f += 2, 'q') : (++f, 'l');
        else if (*f == 'L')
            size = 'L', ++f;
        else if (*f == 'w')
            size = 'w', ++f;
        else if (*f == 'z' || *f == 'j' || *f == 't')
            size = 'q', ++f;
        else if (*f == 'I') {
            if (f[1] == '6' && f[2] == '4')
                size = 'q', f += 3;
            else if (f[1] == '3' && f[2] == '2')
                size = 'l', f += 3;
            else
                size = 'q', ++f;
        }
        const WCHAR conv = *f;
        if (!conv) return false;
        ++f;
        std::string directive = "%" + flags;
        if (width >= 0) directive += std::to_string(width);
        if (prec >= 0) directive += "." + std::to_string(prec);
        Text body;
        switch (conv) {
        case '%':
            out += u'%';
            continue;
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            std::string s;
            if (size == 'q') {
                int64_t v;
                if (!src.get_int64(v)) return false;
                s = c_printf(directive + "ll" + static_cast<char>(conv), static_cast<long long>(v));
            } else {
                int32_t v;
                if (!src.get_int(v)) return false;
                const char* len = size == 'h' ? "h" : size == 'H' ? "hh" : "";
                s = c_printf(directive + len + static_cast<char>(conv), static_cast<int>(v));
            }
            out.append(s.begin(), s.end());
            continue;
        }
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            double v;
            if (!src.get_double(v)) return false;
            const std::string s = c_printf(directive + static_cast<char>(conv), v);
            out.append(s.begin(), s.end());
            continue;
        }
        case 'p': {
            const void* v;
            if (!src.get_pointer(v)) return false;
            char hex[32];
            std::snprintf(hex, sizeof hex, "%016llX",
                          static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(v)));
            pad(out, Text(hex, hex + std::strlen(hex)), left, width);
            continue;
        }
        case 'c':
        case 'C': {
            int32_t v;
            if (!src.get_int(v)) return false;
            const bool narrow = (conv == 'C' && size != 'l' && size != 'w') || (conv == 'c' && size == 'h');
            if (narrow) {
                const char b = static_cast<char>(v);
                body = from_ansi(&b, 1);
            } else {
                body = Text(1, static_cast<WCHAR>(v));
            }
            pad(out, body, left, width);
            continue;
        }
        case 's':
        case 'S': {
            const void* v;
            if (!src.get_pointer(v)) return false;
            const bool narrow = (conv == 'S' && size != 'l' && size != 'w') || (conv == 's' && size == 'h');
            if (!v)
                body = null_text;
            else if (narrow) {
                const char* s = static_cast<const char*>(v);
                size_t n = 0;
                // A precision bounds what is read of an unterminated text.
                while ((prec < 0 || n < static_cast<size_t>(prec) * 2 + 2) && s[n])
                    ++n;
                body = from_ansi(s, static_cast<int>(n));
            } else {
                const WCHAR* s = static_cast<const WCHAR*>(v);
                size_t n = 0;
                while ((prec < 0 || n < static_cast<size_t>(prec)) && s[n])
                    ++n;
                body.assign(s, n);
            }
            if (prec >= 0 && body.size() > static_cast<size_t>(prec)) body.resize(static_cast<size_t>(prec));
            pad(out, body, left, width);
            continue;
        }
        default:
            return false; // "%n" and unknown conversions
        }
    }
    return true;
}

int finish(bool ok, const Text& out, WCHAR* buffer, size_t count) {
    if (!ok) {
        errno = EINVAL;
        return -1;
    }
    if (out.size() < count) {
        std::memcpy(buffer, out.data(), out.size() * sizeof(WCHAR));
        buffer[out.size()] = 0;
        return static_cast<int>(out.size());
    }
    if (count > 0) std::memcpy(buffer, out.data(), count * sizeof(WCHAR));
    return out.size() == count && count <= static_cast<size_t>(INT32_MAX) ? static_cast<int>(count) : -1;
}

} // namespace

namespace crt16 {

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* fmt, va_list args) {
    if (!fmt || (count && !buffer)) {
        errno = EINVAL;
        return -1;
    }
    VaSource src;
    va_copy(src.ap, args);
    Text out;
    const bool ok = format(fmt, src, out);
    va_end(src.ap);
    return finish(ok, out, buffer, count);
}

int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* fmt, const FormatArgument* args, size_t nargs) {
    if (!fmt || (count && !buffer) || (nargs && !args)) {
        errno = EINVAL;
        return -1;
    }
    ArraySource src;
    src.args = args;
    src.n = nargs;
    Text out;
    const bool ok = format(fmt, src, out);
    return finish(ok, out, buffer, count);
}

} // namespace crt16
