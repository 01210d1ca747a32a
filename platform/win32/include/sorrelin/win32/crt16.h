/* The runtime's functions on 16-bit text (wchar_t is 32-bit here), in
 * namespace crt16. Classes and case are those of C.UTF-8; units of a
 * surrogate pair are of no class and keep their case. C++ only. */
#ifndef SORRELIN_WIN32_CRT16_H
#define SORRELIN_WIN32_CRT16_H

#include "api.h"
#include "types.h"

#ifdef __cplusplus
#include <cstdarg>
#include <cstddef>

namespace crt16 {

/* Units of s (in, zero-terminated) before its terminator. */
SORRELIN_WIN32_API size_t wcslen(const WCHAR* s);
/* The first occurrence of what (in) in s (in), s itself for an empty what,
 * else null. */
SORRELIN_WIN32_API WCHAR* wcsstr(const WCHAR* s, const WCHAR* what);
/* The first (wcschr) or last (wcsrchr) unit c (in) of s (in), the
 * terminator counting for c 0; null when there is none. */
SORRELIN_WIN32_API WCHAR* wcschr(const WCHAR* s, WCHAR c);
SORRELIN_WIN32_API WCHAR* wcsrchr(const WCHAR* s, WCHAR c);
/* Length of the leading run of s (in) with no unit of set (wcscspn) or only
 * units of set (wcsspn) (in). */
SORRELIN_WIN32_API size_t wcscspn(const WCHAR* s, const WCHAR* set);
SORRELIN_WIN32_API size_t wcsspn(const WCHAR* s, const WCHAR* set);
/* Order of a and b (in) by the process's collation (LC_COLLATE); _wcsicoll
 * compares their lower-case forms. Negative, 0 or positive. */
SORRELIN_WIN32_API int wcscoll(const WCHAR* a, const WCHAR* b);
SORRELIN_WIN32_API int _wcsicoll(const WCHAR* a, const WCHAR* b);

/* Class tests of one unit c (in): non-zero when c is of the class. */
SORRELIN_WIN32_API int iswalnum(unsigned short c);
SORRELIN_WIN32_API int iswascii(unsigned short c);
SORRELIN_WIN32_API int iswalpha(unsigned short c);
SORRELIN_WIN32_API int iswcntrl(unsigned short c);
SORRELIN_WIN32_API int iswdigit(unsigned short c);
SORRELIN_WIN32_API int iswgraph(unsigned short c);
SORRELIN_WIN32_API int iswlower(unsigned short c);
SORRELIN_WIN32_API int iswprint(unsigned short c);
SORRELIN_WIN32_API int iswpunct(unsigned short c);
SORRELIN_WIN32_API int iswspace(unsigned short c);
SORRELIN_WIN32_API int iswupper(unsigned short c);
SORRELIN_WIN32_API int iswxdigit(unsigned short c);
/* The upper- or lower-case form of c (in), c itself when it has none in 16
 * bits. */
SORRELIN_WIN32_API unsigned short towupper(unsigned short c);
SORRELIN_WIN32_API unsigned short towlower(unsigned short c);

/* One argument of the array form of the formatter. */
struct FormatArgument {
    enum Kind { Int, Int64, Double, Pointer } kind;
    union {
        int32_t i;
        int64_t i64;
        double d;
        const void* p;
    };
};

/* The runtime's wide formatter: writes format (in) with its arguments into
 * buffer (out), at most count (in) units.
 * Conversions: d i u o x X (32-bit; "ll" or "I64" 64-bit; "l" 32-bit as
 * LONG is; "h" 16-bit), e E f g G a A (double, C locale, two exponent
 * digits at least), c (UTF-16 unit), C (ANSI character), s (UTF-16 text),
 * S (ANSI text; "hs"/"ls" select either), p (16 upper-case hex digits),
 * "%%"; flags "-+ #0", width and precision, "*" taking an int argument. A
 * null text prints "(null)".
 * Result: units written without the terminator when the text with its
 * terminator fits; count when it fits without its terminator (none is
 * written); -1 when it does not fit. A bad format (an unknown conversion,
 * "%n") gives -1 with errno EINVAL and nothing written. */
SORRELIN_WIN32_API int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format, va_list args);

/* The same, taking the arguments from args (in, nargs entries) in the order
 * the format consumes them; a missing argument or one of another kind than
 * its conversion needs is a bad format. */
SORRELIN_WIN32_API int _vsnwprintf(WCHAR* buffer, size_t count, const WCHAR* format,
                                   const FormatArgument* args, size_t nargs);

} // namespace crt16
#endif

#endif
