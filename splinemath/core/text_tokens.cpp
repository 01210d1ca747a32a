// Token routines of the text form: decimal values, their hexadecimal byte
// copies and line skipping.
#include "splinemath/bs_text.h"

#include "core/detail.h"
#include "core/text_io.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace splinemath::detail {

// Cuts a stream into tokens at white space and turns them into integers, decimals and bytes
// written as 0x numbers. BSreadhexd ties this together: it peeks two tokens ahead, falls back to
// plain decimals when no hex is there, and otherwise takes decimals and byte copies as its mode
// asks. The stream position is all that passes from one call to the next, so a token reader puts
// back the white space that ended its token.
bool read_token(std::FILE* f, char* buf) {
    int c;
    do
        c = text_getc(f);
    while (c != EOF && text_space(c));
    int n = 0;
    while (c != EOF && !text_space(c)) {
        buf[n++] = static_cast<char>(c);
        // c is not white space here, so it is not pushed back below and not read twice; 1200
        // characters in a row give tokens of 999 and 201.
        if (n == kTokenMax) break;
        c = text_getc(f);
    }
    // A newline left unread lets a following BSreadln stop at the end of this line, not the next
    // one.
    if (c != EOF && text_space(c)) std::ungetc(c, f);
    buf[n] = '\0';
    return n > 0;
}

bool read_integer(std::FILE* f, long long* value) {
    char tok[kTokenMax + 1];
    if (!read_token(f, tok)) return false;
    // strtoll does not clear errno on success, so an old ERANGE would reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(tok, &end, 10);
    if (end == tok || *end != '\0' || errno == ERANGE) return false;
    *value = v;
    return true;
}

} // namespace splinemath::detail

using namespace splinemath::detail;

namespace {

int hex_digit(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Look at the next two tokens and give every character back, so that the
// stream is where it was; seeking would fail on pipes. glibc keeps any number
// of pushed-back characters; the look-ahead is bounded all the same, and a
// longer run of white space counts as "no hex bytes follow".
bool hex_bytes_follow(std::FILE* f) {
    constexpr int kMax = 2 * kTokenMax + 2048;
    char seen[kMax];
    int n = 0;
    bool found = false;
    auto take = [&]() {
        if (n == kMax) return EOF;
        int c = text_getc(f);
        if (c != EOF) seen[n++] = static_cast<char>(c);
        return c;
    };
    int c = take();
    for (int token = 0; token < 2 && c != EOF && !found; ++token) {
        while (c != EOF && text_space(c))
            c = take();
        for (int len = 0; c != EOF && !text_space(c); c = take()) {
            // Only the second token is tested, because in both hex modes one token stands before
            // the bytes of a single value.
            if (token == 1 && (c == 'x' || c == 'X')) {
                found = true;
                break;
            }
            if (++len == kTokenMax) {
                c = take();
                break;
            }
        }
    }
    // The last character read goes back first, which restores the order. Without the cast a 0xFF
    // byte in a signed char would equal EOF, which ungetc refuses.
    while (n > 0)
        std::ungetc(static_cast<unsigned char>(seen[--n]), f);
    return found;
}

} // namespace

BSboolean BSreadd(FILE* file, double* value) {
    CLocaleScope c_locale;
    char tok[kTokenMax + 1];
    bool ok = read_token(file, tok);
    if (ok) {
        double v = 0.0;
        int got = std::strpbrk(tok, "eE") ? std::sscanf(tok, "%le", &v) : std::sscanf(tok, "%lf", &v);
        if (got != 1) {
            v = 0.0;
            std::fprintf(stderr, "*** error in f_s_BSreadd: String was \"%s\" ***\n", tok);
            ok = false;
        }
        // A token that does not parse stores 0.0, while end of file leaves *value untouched.
        if (value) *value = v;
    }
    if (!ok) std::fputs("*** error in BSreadd ***\n", stderr);
    return ok ? TRUE : FALSE;
}

int32_t BSreadhex(FILE* file, void* bytes, int32_t n) {
    auto* out = static_cast<unsigned char*>(bytes);
    char tok[kTokenMax + 1];
    int32_t handled = 0;
    for (; handled < n; ++handled) {
        if (!out) {
            if (!read_token(file, tok)) break;
            continue;
        }
        int prev = 0, c;
        while ((c = text_getc(file)) != EOF && !(prev == '0' && c == 'x'))
            prev = c;
        if (c == EOF) break;
        unsigned value = 0;
        int digits = 0;
        // Only the low eight bits are kept, so 0x1ff gives 0xff.
        for (int d; (c = text_getc(file)) != EOF && (d = hex_digit(c)) >= 0; ++digits)
            value = ((value << 4) | static_cast<unsigned>(d)) & 0xFFu;
        if (c != EOF) std::ungetc(c, file);
        if (digits == 0) break;
        out[handled] = static_cast<unsigned char>(value);
    }
    return handled;
}

BSboolean BSreadhexd(FILE* file, int32_t mode, int32_t n, double* values) {
    if (n < 0 || (n > 0 && !values) || n > INT32_MAX / 8) return FALSE;
    if (mode != 0 && !hex_bytes_follow(file)) mode = 0;
    switch (mode) {
    case 0: {
        BSboolean ok = TRUE;
        for (int32_t i = 0; i < n && ok; ++i)
            ok = BSreadd(file, &values[i]);
        return ok;
    }
    case 2: {
        // A decimal that does not parse is a failure here too, not a zero.
        bool ok = true;
        // Unlike mode 0, this goes on after a failed value, so later decimals are still consumed.
        for (int32_t i = 0; i < n; ++i)
            ok = BSreadd(file, &values[i]) && ok;
        return ok && BSreadhex(file, nullptr, 8 * n) == 8 * n ? TRUE : FALSE;
    }
    case 1:
        // The n decimal tokens are dropped and the doubles are filled from the bytes in memory
        // order.
        BSreadhex(file, nullptr, n);
        return BSreadhex(file, values, 8 * n) == 8 * n ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

void BSreadln(FILE* file) {
    int c;
    while ((c = text_getc(file)) != EOF && c != '\n') {
    }
}

// The result counts the characters of the byte texts, without the indents and the newline: bytes
// 1, 16 and 255 give 4 + 5 + 5 = 14.
int32_t BSwritehex(FILE* file, const void* bytes, int32_t count) {
    FILE* out = file ? file : stderr;
    const auto* b = static_cast<const unsigned char*>(bytes);
    int32_t written = 0;
    for (int32_t i = 0; b && i < count; ++i) {
        if (i % 8 == 0) std::fprintf(out, "%*c", 12, ' ');
        int r = std::fprintf(out, " 0x%x", static_cast<unsigned>(b[i]));
        if (r > 0) written += r;
    }
    std::fputc('\n', out);
    return written;
}
