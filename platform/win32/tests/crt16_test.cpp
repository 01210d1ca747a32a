// The 16-bit runtime functions agree with glibc's 32-bit ones on widened
// text, and the formatter with swprintf.
#include "test_util.h"

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <limits>
#include <random>
#include <tuple>

using namespace win32test;

namespace {

// Widens unit by unit and joins no surrogate pairs, so offsets into the wide text equal offsets
// into the original.
std::wstring widen(const std::u16string& s) {
    return std::wstring(s.begin(), s.end());
}

// Owns a locale object for the _l functions, which take their locale as an argument and leave the
// one set for the process alone.
struct CUtf8 {
    locale_t loc = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    ~CUtf8() { freelocale(loc); }
};

} // namespace

// Goes through all 65536 units except the surrogates, which are no characters of their own; one of
// them is checked separately at the end.
TEST(Crt16, ClassesAndCaseAgreeWithGlibcForEveryUnit) {
    CUtf8 c;
    ASSERT_NE(c.loc, nullptr);
    using Test16 = int (*)(unsigned short);
    using Test32 = int (*)(wint_t, locale_t);
    // The class functions promise only zero or nonzero, so the pairs are compared as truth values
    // and not by the number returned.
    const std::pair<Test16, Test32> tests[] = {
        {crt16::iswalnum, iswalnum_l}, {crt16::iswalpha, iswalpha_l},  {crt16::iswcntrl, iswcntrl_l},
        {crt16::iswdigit, iswdigit_l}, {crt16::iswgraph, iswgraph_l},  {crt16::iswlower, iswlower_l},
        {crt16::iswprint, iswprint_l}, {crt16::iswpunct, iswpunct_l},  {crt16::iswspace, iswspace_l},
        {crt16::iswupper, iswupper_l}, {crt16::iswxdigit, iswxdigit_l}};
    for (unsigned u = 0; u < 0x10000; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const auto c16 = static_cast<unsigned short>(u);
        for (size_t t = 0; t < std::size(tests); ++t)
            ASSERT_EQ(tests[t].first(c16) != 0, tests[t].second(u, c.loc) != 0)
                << "class " << t << " unit " << u;
        const wint_t up = towupper_l(u, c.loc), low = towlower_l(u, c.loc);
        // A case partner above 0xFFFF does not fit in one unit, and then the unit must come back
        // unchanged.
        ASSERT_EQ(crt16::towupper(c16), up > 0xFFFF ? u : up) << u;
        ASSERT_EQ(crt16::towlower(c16), low > 0xFFFF ? u : low) << u;
        ASSERT_EQ(crt16::iswascii(c16) != 0, u < 0x80);
    }
    EXPECT_EQ(crt16::iswalpha(0xD800), 0);
}

TEST(Crt16, StringFunctionsAgreeWithGlibc) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    // Few letters make chance matches frequent, and the accented and the Chinese character cover
    // units beyond ASCII.
    const char16_t alphabet[] = u"abcAB\u00E9\u00C9\u4E00 ,.";
    auto random_text = [&](size_t max) {
        std::u16string s;
        // Lengths run from 0 to max - 1, so empty texts occur too. The size of the alphabet counts
        // its terminator, which the - 1 keeps out of the texts.
        for (size_t n = rng() % max; n; --n)
            s += alphabet[rng() % (std::size(alphabet) - 1)];
        return s;
    };
    for (int i = 0; i < 2000; ++i) {
        const std::u16string a = random_text(12), b = random_text(4);
        const std::wstring wa = widen(a), wb = widen(b);
        EXPECT_EQ(crt16::wcslen(w(a)), a.size());
        const WCHAR* found = crt16::wcsstr(w(a), w(b));
        const wchar_t* wfound = std::wcsstr(wa.c_str(), wb.c_str());
        // The two results point into different buffers, so their offsets are compared, with -1 for
        // not found.
        EXPECT_EQ(found ? found - w(a) : -1, wfound ? wfound - wa.c_str() : -1);
        EXPECT_EQ(crt16::wcscspn(w(a), w(b)), std::wcscspn(wa.c_str(), wb.c_str()));
        EXPECT_EQ(crt16::wcsspn(w(a), w(b)), std::wcsspn(wa.c_str(), wb.c_str()));
        // An empty b makes this the terminator, for which both searches must return the end of the
        // text and not null.
        const WCHAR c = b.empty() ? 0 : b[0];
        const WCHAR* first = crt16::wcschr(w(a), c);
        const WCHAR* last = crt16::wcsrchr(w(a), c);
        const wchar_t* wfirst = std::wcschr(wa.c_str(), c);
        const wchar_t* wlast = std::wcsrchr(wa.c_str(), c);
        EXPECT_EQ(first ? first - w(a) : -1, wfirst ? wfirst - wa.c_str() : -1);
        EXPECT_EQ(last ? last - w(a) : -1, wlast ? wlast - wa.c_str() : -1);
        for (const char* loc : {"C.UTF-8", "de_DE.UTF-8"}) {
            // A locale that is not installed on the machine is left out and does not fail the
            // test.
            if (!std::setlocale(LC_COLLATE, loc)) continue;
            const int mine = crt16::wcscoll(w(a), w(b)), theirs = std::wcscoll(wa.c_str(), wb.c_str());
            // Collation functions promise only the sign of their result, not its size.
            EXPECT_EQ((mine > 0) - (mine < 0), (theirs > 0) - (theirs < 0)) << loc;
        }
    }
    // Texts longer than what is widened on the stack.
    std::setlocale(LC_COLLATE, "C.UTF-8");
    // The texts differ only in unit 301, so a comparison that stops early would call them equal.
    const std::u16string long_a = std::u16string(300, u'x') + u"a", long_b = std::u16string(300, u'x') + u"b";
    EXPECT_LT(crt16::wcscoll(w(long_a), w(long_b)), 0);
    EXPECT_EQ(crt16::_wcsicoll(w(long_a), w(std::u16string(300, u'X') + u"A")), 0);
    std::setlocale(LC_COLLATE, "C");
    // Even under the "C" locale the accented letters have to be folded, not just the ASCII ones.
    EXPECT_EQ(crt16::_wcsicoll(w(u"ABC\u00C9"), w(u"abc\u00E9")), 0);
    // A supplementary character collates as one code point.
    const std::u16string pair = u"\U0001F600";
    // By units the pair would come first, as its leading 0xD83D is below 0xFFFD. As the code point
    // 0x1F600 it comes after, so the sign tells which way the text was read.
    EXPECT_GT(crt16::wcscoll(w(pair), w(u"\uFFFD")), 0);
}

namespace {

// Our formatter with the array form against glibc's swprintf: %s there is
// "%ls", %c "%lc".
struct FormatCase {
    const char* ours;
    const char* glibc;
    crt16::FormatArgument arg;
};

// Formats through the array form. A failure becomes the text "<fail>", so that it shows up in the
// comparison, and the result is built from the returned length without relying on a terminator.
std::u16string ours(const char* fmt, const crt16::FormatArgument* args, size_t n) {
    const std::u16string f = u16(fmt);
    WCHAR out[256];
    const int r = crt16::_vsnwprintf(out, 256, w(f), args, n);
    return r < 0 ? u"<fail>" : std::u16string(reinterpret_cast<char16_t*>(out), static_cast<size_t>(r));
}

// Turns plain arguments into the va_list that this form of the formatter takes.
int va_form(WCHAR* out, size_t n, const WCHAR* f, ...) {
    va_list ap;
    va_start(ap, f);
    const int r = crt16::_vsnwprintf(out, n, f, ap);
    va_end(ap);
    return r;
}

} // namespace

TEST(Crt16Format, AgreesWithSwprintf) {
    using A = crt16::FormatArgument;
    static const char16_t kText[] = u"h\u00E9llo";
    static const wchar_t kWide[] = L"h\u00E9llo";
    // These helpers set the kind together with the member that belongs to it. The formatter goes
    // by the kind, and an argument whose kind does not suit the conversion is refused.
    auto I = [](int32_t v) {
        A a{A::Int, {}};
        a.i = v;
        return a;
    };
    auto L = [](int64_t v) {
        A a{A::Int64, {}};
        a.i64 = v;
        return a;
    };
    auto D = [](double v) {
        A a{A::Double, {}};
        a.d = v;
        return a;
    };
    // The left format is ours and the right one is glibc's, which differ only where the spelling
    // does, as with %I64x and %llx. %hd keeps the low 16 bits, so 70000 must print 70000 - 65536 =
    // 4464, and %.0f of 2.5 rounds the tie to the even 2.
    const std::vector<std::tuple<const char*, const wchar_t*, A>> cases = {
        {"%d", L"%d", I(-42)},
        {"%+05d|%-5d|% d", L"%+05d|%-5d|% d", I(7)},
        {"%x %X %o %u", L"%x %X %o %u", I(-1)},
        {"%#x %#o", L"%#x %#o", I(255)},
        {"%lld", L"%lld", L(-9000000000LL)},
        {"%I64x", L"%llx", L(0x123456789ALL)},
        {"%hd", L"%hd", I(70000)},
        {"%.3f %e %g", L"%.3f %e %g", D(1234.56789)},
        {"%10.2e|%-12G|%#g", L"%10.2e|%-12G|%#g", D(-0.000123456)},
        {"%f %e", L"%f %e", D(1e30)},
        {"%a", L"%a", D(0.5)},
        {"%g %f", L"%g %f", D(std::numeric_limits<double>::infinity())},
        {"%.0f %.0f", L"%.0f %.0f", D(2.5)},
        {"100%%", L"100%%", I(0)},
    };
    for (const auto& [mine, theirs, arg] : cases) {
        // Each case repeats its one argument for every conversion.
        size_t convs = 0;
        // Counts the conversions to know how many arguments to supply. A doubled percent sign is
        // stepped over whole, so "100%%" needs none and "%+05d|%-5d|% d" needs three.
        for (const char* p = mine; *p; ++p)
            if (*p == '%' && p[1] != '%')
                ++convs;
            else if (*p == '%')
                ++p;
        std::vector<A> args(convs, arg);
        wchar_t expect[256];
        // Variable arguments must be passed with the type that the format reads, hence one call
        // for each kind. Arguments beyond those the format uses are ignored, so each call passes
        // enough for the longest case of its kind.
        int n;
        if (arg.kind == A::Double)
            n = swprintf(expect, 256, theirs, arg.d, arg.d, arg.d);
        else if (arg.kind == A::Int64)
            n = swprintf(expect, 256, theirs, static_cast<long long>(arg.i64));
        else if (std::wstring(theirs).find(L"hd") != std::wstring::npos)
            n = swprintf(expect, 256, theirs, arg.i);
        else
            n = swprintf(expect, 256, theirs, arg.i, arg.i, arg.i, arg.i);
        ASSERT_GE(n, 0) << mine;
        const std::wstring e(expect, static_cast<size_t>(n));
        EXPECT_EQ(ours(mine, args.data(), args.size()), std::u16string(e.begin(), e.end())) << mine;
    }
    // Texts and characters: s and c are UTF-16, S and C ANSI.
    A s{A::Pointer, {}};
    s.p = kText;
    A narrow{A::Pointer, {}};
    narrow.p = "caf\xE9";
    A ch = I(0x4E00), nch = I(0xE9);
    wchar_t expect[64];
    // The width pads and the precision cuts: the first field is the five letters behind three
    // spaces, the second the first three letters followed by four spaces.
    const int n = swprintf(expect, 64, L"[%8ls][%-7.3ls][%lc]", kWide, kWide, static_cast<wint_t>(0x4E00));
    const std::wstring e(expect, static_cast<size_t>(n));
    const A texts[] = {s, s, ch};
    EXPECT_EQ(ours("[%8s][%-7.3s][%c]", texts, 3), std::u16string(e.begin(), e.end()));
    const A ansi[] = {narrow, nch, narrow};
    // The byte 0xE9 has to be decoded through the ANSI code page, both inside a text and as a
    // single character.
    EXPECT_EQ(ours("%S %C %hs", ansi, 3), u"caf\u00E9 \u00E9 caf\u00E9");
    A null{A::Pointer, {}};
    null.p = nullptr;
    // A null text pointer prints a fixed word and is not read.
    EXPECT_EQ(ours("%s", &null, 1), u"(null)");
}

// Every flag set, width and precision of the number conversions, past
// the digits a double holds exactly too, each cut to every buffer size
// around its length.
TEST(Crt16Format, NumbersAgreeWithSwprintfForEveryFlagWidthAndPrecision) {
    using A = crt16::FormatArgument;
    std::vector<std::string> flag_sets;
    // Each bit of m picks one flag, so the 32 values give all subsets: 5 has bits 0 and 2 set and
    // gives "- ".
    for (int m = 0; m < 32; ++m) {
        std::string f;
        for (int b = 0; b < 5; ++b)
            if (m >> b & 1) f += "-+ #0"[b];
        flag_sets.push_back(f);
    }
    // Builds the start of a conversion, to which the caller adds size and letter. A negative width
    // or precision is left out: "0", 9 and 4 give "%09.4", while "0", 9 and -1 give "%09".
    auto field = [](const std::string& flags, int width, int prec) {
        std::string s = "%" + flags;
        if (width >= 0) s += std::to_string(width);
        if (prec >= 0) s += "." + std::to_string(prec);
        return s;
    };
    // Large enough for the longest text made here, 1e300 with 1500 decimals, which takes about
    // 1800 units.
    static std::vector<WCHAR> out(4096);
    static std::vector<wchar_t> expect(4096);
    // The caller must have put glibc's text into expect, and n is its length. A failed assertion
    // leaves only this lambda, which is why the loops ask HasFatalFailure after each call.
    auto compare = [&](const std::string& f, const A& arg, int n) {
        ASSERT_GE(n, 0) << f;
        const std::u16string want(expect.begin(), expect.begin() + n);
        const std::u16string fmt = u16(f.c_str());
        const int r = crt16::_vsnwprintf(out.data(), out.size(), w(fmt), &arg, 1);
        ASSERT_EQ(r, n) << f;
        ASSERT_EQ(std::u16string(out.begin(), out.begin() + r), want) << f;
        // Cut short: the units that fit, the result telling whether the text did.
        for (size_t count : {size_t(n) + 1, size_t(n), size_t(n) / 2}) {
            // The filler shows which units were written. It reaches one past the terminator, so a
            // write beyond the end is seen too.
            std::fill(out.begin(), out.begin() + n + 2, WCHAR(0xAAAA));
            const int c = crt16::_vsnwprintf(out.data(), count, w(fmt), &arg, 1);
            // A text of 5 units is tried with room for 6, 5 and 2, and must return 5, 5 and -1.
            ASSERT_EQ(c, count >= size_t(n) ? n : -1) << f << " into " << count;
            ASSERT_EQ(std::u16string(out.begin(), out.begin() + std::min(count, size_t(n))),
                      want.substr(0, count))
                << f << " into " << count;
            // The terminator is written only when there is room left after the text. With 5 units
            // and room for 6, unit 5 becomes 0; with room for 5 or 2, the unit just past the room
            // keeps its filler.
            ASSERT_EQ(out[std::min(count, size_t(n))], count > size_t(n) ? 0 : 0xAAAA)
                << f << " into " << count;
            // The first unit that may not be touched in either case: the one after the terminator,
            // or the one at the end of the room.
            ASSERT_EQ(out[count > size_t(n) ? size_t(n) + 1 : count], 0xAAAA) << f << " into " << count;
        }
    };
    const int64_t ints[] = {0, 1, -1, 42, -2147483648LL, 2147483647, 0x1234ABCD, -9000000000LL, INT64_MIN};
    const char* sizes[] = {"", "h", "hh", "ll"};
    for (const char* conv : {"d", "i", "u", "o", "x", "X"})
        for (const char* size : sizes)
            for (const std::string& flags : flag_sets)
                for (int width : {-1, 1, 9, 30})
                    for (int prec : {-1, 0, 4, 25})
                        for (int64_t v : ints) {
                            const bool wide = std::string(size) == "ll";
                            // Without "ll" the argument is an int, so larger values can't be
                            // passed. The sizes "h" and "hh" still get the full int and leave the
                            // narrowing to the formatter.
                            if (!wide && (v < INT32_MIN || v > INT32_MAX)) continue;
                            const std::string f = field(flags, width, prec) + size + conv;
                            // The number conversions are spelled alike on both sides, so one ASCII
                            // format serves both once it is widened.
                            const std::wstring theirs(f.begin(), f.end());
                            A a{wide ? A::Int64 : A::Int, {}};
                            int n;
                            if (wide) {
                                a.i64 = v;
                                n = swprintf(expect.data(), expect.size(), theirs.c_str(),
                                             static_cast<long long>(v));
                            } else {
                                a.i = static_cast<int32_t>(v);
                                n = swprintf(expect.data(), expect.size(), theirs.c_str(),
                                             static_cast<int>(v));
                            }
                            compare(f, a, n);
                            if (HasFatalFailure()) return;
                        }
    const double inf = std::numeric_limits<double>::infinity();
    // Besides ordinary values these are the edges: both zeros, whose sign must show, the smallest
    // subnormal, the largest finite value, the infinities and a NaN.
    const double doubles[] = {0.0,
                              -0.0,
                              1.5,
                              -123.456,
                              0.1,
                              1e-300,
                              5e-324,
                              1.7976931348623157e308,
                              inf,
                              -inf,
                              std::numeric_limits<double>::quiet_NaN()};
    auto one_double = [&](const std::string& f, double v) {
        const std::wstring theirs(f.begin(), f.end());
        A a{A::Double, {}};
        a.d = v;
        // The swprintf call is an argument of compare, so it has filled expect before compare
        // reads it.
        compare(f, a, swprintf(expect.data(), expect.size(), theirs.c_str(), v));
    };
    for (const char* conv : {"e", "E", "f", "F", "g", "G", "a", "A"})
        for (const std::string& flags : flag_sets)
            for (int width : {-1, 0, 8, 30})
                for (int prec : {-1, 0, 1, 6, 17})
                    for (double v : doubles) {
                        // A width of 0 puts a '0' after the flags, where the format reads it as
                        // the zero flag and not as a width.
                        one_double(field(flags, width, prec) + conv, v);
                        if (HasFatalFailure()) return;
                    }
    // Precisions around and past the exact digits, zero-filled fields.
    for (const char* conv : {"e", "f", "g", "G", "a"})
        for (const char* flags : {"", "#", "0", "-", "+#0"})
            for (int width : {-1, 1700})
                for (int prec : {1099, 1100, 1101, 1500})
                    for (double v : {1.5, -1e-310, 1e300, 0.0, inf}) {
                        // The width of 1700 pads most of these texts far out, but 1e300 as %f with
                        // 1500 decimals is longer still and must not be cut to it.
                        one_double(field(flags, width, prec) + conv, v);
                        if (HasFatalFailure()) return;
                    }
}

TEST(Crt16Format, BufferSizesBadFormatsAndTheVaListForm) {
    WCHAR out[8];
    const std::u16string f = u"%d-%s";
    const std::u16string abc = u"abc";
    EXPECT_EQ(va_form(out, 8, w(f), 12, w(abc)), 6);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"12-abc");
    EXPECT_EQ(va_form(out, 6, w(f), 12, w(abc)), 6); // fits without its terminator
    // The text "12-abc" has 6 units, so room for 5 is the first size that fails.
    EXPECT_EQ(va_form(out, 5, w(f), 12, w(abc)), -1);
    const std::u16string star = u"[%*d]";
    // The star takes the width 4 from the arguments ahead of the value 7, and the two brackets
    // bring the length to 6.
    EXPECT_EQ(va_form(out, 8, w(star), 4, 7), 6);
    EXPECT_EQ(std::u16string(reinterpret_cast<char16_t*>(out)), u"[   7]");
    // "%n" and unknown conversions are refused, nothing written.
    for (const char16_t* bad : {u"%n", u"%k", u"%"}) {
        out[0] = 'x';
        errno = 0;
        // Gives "%n" a valid address to write to, so that a formatter which did support it would
        // return normally and fail the check, not crash.
        int dummy = 0;
        EXPECT_EQ(va_form(out, 8, w(bad), &dummy), -1);
        EXPECT_EQ(errno, EINVAL);
        // The marker set before the call must survive, so the refusal may not leave part of a text
        // or a terminator behind.
        EXPECT_EQ(out[0], 'x');
    }
    // The array form reads no argument it was not given, nor one of another kind.
    crt16::FormatArgument d{crt16::FormatArgument::Double, {}};
    d.d = 1.5;
    const std::u16string two = u"%d %d";
    errno = 0;
    // The kind is wrong for the first %d already, so the call fails before the missing second
    // argument matters.
    EXPECT_EQ(crt16::_vsnwprintf(out, 8, w(two), &d, 1), -1);
    EXPECT_EQ(errno, EINVAL);
    crt16::FormatArgument i{crt16::FormatArgument::Int, {}};
    i.i = 3;
    // Here the first %d is served and the second finds no argument. The room of 8 is ample for
    // what comes before it, so the -1 is not due to a short buffer.
    EXPECT_EQ(crt16::_vsnwprintf(out, 8, w(two), &i, 1), -1);
}
