// What a directive costs the formatter: a program of its own, which replaces
// operator new to see every block the formatter asks for while it writes a
// huge width or precision into a small buffer. Only what fits may be built;
// a block above 1 MiB is refused outright, so that a formatter that builds
// the whole field fails at once instead of taking gigabytes.
#include "failing_new.h"
#include "sorrelin/win32.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::u16string text(const WCHAR* s, std::size_t n) {
    return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

TEST(FormatMemory, HugeWidthsAndPrecisionsBuildOnlyWhatFits) {
    using A = crt16::FormatArgument;
    A i{A::Int, {}}, width{A::Int, {}}, d{A::Double, {}}, big{A::Int64, {}};
    i.i = 7;
    width.i = 0x7ffffff0;
    d.d = 1.5;
    big.i64 = -5;
    struct Case {
        const char16_t* format;
        std::vector<A> args;
        std::u16string first16; // the 16 units that fit
    } cases[] = {
        {u"%999999999d", {i}, std::u16string(16, u' ')},
        {u"%-999999999d|", {i}, u"7" + std::u16string(15, u' ')},
        {u"%0999999999lld", {big}, u"-" + std::u16string(15, u'0')},
        {u"%.999999999d", {i}, std::u16string(16, u'0')},
        {u"%*d", {width, i}, std::u16string(16, u' ')},
        {u"%.999999999f", {d}, u"1.50000000000000"},
        {u"%#.999999999e", {d}, u"1.50000000000000"},
        {u"%0999999999.3f", {d}, std::u16string(16, u'0')},
        {u"%999999999s", {A{A::Pointer, {}}}, std::u16string(16, u' ')},
        {u"%999999999c%999999999c", {i, i}, std::u16string(16, u' ')},
    };
    cases[8].args[0].p = u"x";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)));
        WCHAR out[17];
        out[16] = 0x5555;
        using namespace sorrelin_test;
        new_bytes = largest_new = 0;
        refuse_new_above = std::size_t(1) << 20;
        const int r = crt16::_vsnwprintf(out, 16, reinterpret_cast<const WCHAR*>(c.format), c.args.data(),
                                         c.args.size());
        refuse_new_above = 0;
        const std::size_t asked = new_bytes, largest = largest_new;
        EXPECT_EQ(r, -1);
        EXPECT_EQ(text(out, 16), c.first16);
        EXPECT_EQ(out[16], 0x5555);
        // A few small blocks at most (an ANSI character's conversion).
        EXPECT_LT(largest, std::size_t(4096));
        EXPECT_LT(asked, std::size_t(16384));
    }
}

} // namespace
