// Conversions in the ANSI code page the process runs with (the runs set
// SORRELIN_ACP to 1252, 932 and 65001).
#include "groundwork_convert.h"

#include "sorrelin/win32/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string wide(const unsigned short* s) {
    return std::u16string(reinterpret_cast<const char16_t*>(s));
}
const unsigned short* units(const std::u16string& s) {
    return reinterpret_cast<const unsigned short*>(s.c_str());
}

struct Case {
    const char* ansi;
    std::u16string utf16;
};

// Texts of the process's page: ASCII, and letters of the page.
std::vector<Case> cases() {
    std::vector<Case> c = {{"", u""}, {"CLSID\\{68532AB0}", u"CLSID\\{68532AB0}"}};
    if (GetACP() == 1252)
        c.push_back({"Gr\xFC\xDF"
                     "e \x80\x9F",
                     u"Gr\u00FC\u00DFe \u20AC\u0178"});
    if (GetACP() == 932)
        c.push_back({"\x93\xFA\x96\x7B"
                     "a\xB1",
                     u"\u65E5\u672Ca\uFF71"});
    if (GetACP() == 65001)
        c.push_back({"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", u"caf\u00E9 \u20AC \U0001F600"});
    return c;
}

} // namespace

TEST(Conversions, RoundTripTextsOfTheCodePage) {
    for (const auto& c : cases()) {
        unsigned short w[64];
        EXPECT_EQ(ConvertStrAtoW(c.ansi, w, 64), w);
        EXPECT_EQ(wide(w), c.utf16);
        char a[64];
        EXPECT_EQ(ConvertStrWtoA(w, a, 64), a);
        EXPECT_STREQ(a, c.ansi);
    }
}

TEST(Conversions, CutTooLongTextAtACharacterBoundary) {
    unsigned short w[4] = {1, 1, 1, 1};
    ConvertStrAtoW("abcdef", w, 4);
    EXPECT_EQ(wide(w), u"abc");
    unsigned short w2[4];
    char a[8];
    ConvertStrWtoA(units(u"abcdef"), a, 4);
    EXPECT_STREQ(a, "abc");
    if (GetACP() == 932) {
        // Two double-byte characters in 4 bytes: the second stays out whole.
        ConvertStrWtoA(units(u"\u65E5\u672C"), a, 4);
        EXPECT_STREQ(a, "\x93\xFA");
        ConvertStrAtoW("\x93\xFA\x96\x7B", w2, 2);
        EXPECT_EQ(wide(w2), u"\u65E5");
    }
    if (GetACP() == 65001) {
        // A surrogate pair that does not fit stays out whole, as does a
        // character of three bytes.
        ConvertStrAtoW("ab\xF0\x9F\x98\x80", w2, 4);
        EXPECT_EQ(wide(w2), u"ab");
        ConvertStrWtoA(units(u"\u00E9\u20AC"), a, 4);
        EXPECT_STREQ(a, "\xC3\xA9");
    }
    ConvertStrWtoA(units(u"xyz"), a, 1);
    EXPECT_STREQ(a, "");
}

TEST(Conversions, NullTextGivesAnEmptyString) {
    unsigned short w[4] = {7, 7, 7, 7};
    char a[4] = "xyz";
    ConvertStrAtoW(nullptr, w, 4);
    ConvertStrWtoA(nullptr, a, 4);
    EXPECT_EQ(w[0], 0);
    EXPECT_EQ(a[0], '\0');
    EXPECT_EQ(ConvertStrAtoW("x", nullptr, 4), nullptr);
    EXPECT_EQ(ConvertStrWtoA(units(u"x"), a, 0), a);
    EXPECT_EQ(a[0], '\0');
}

TEST(Conversions, SharedBuffersHoldTheLastText) {
    unsigned short* first = WideString("first");
    unsigned short* second = WideString("second");
    EXPECT_EQ(first, second);
    EXPECT_EQ(wide(second), u"second");
    char* a1 = AnsiString(units(u"one"));
    char* a2 = AnsiString(units(u"two"));
    EXPECT_EQ(a1, a2);
    EXPECT_STREQ(a2, "two");
    // 1023 characters fit, a longer text is cut to them.
    const std::string longest(1023, 'q'), longer(1500, 'q');
    EXPECT_EQ(wide(WideString(longest.c_str())).size(), 1023u);
    EXPECT_EQ(wide(WideString(longer.c_str())).size(), 1023u);
    EXPECT_EQ(std::string(AnsiString(units(std::u16string(1500, u'z')))), std::string(1023, 'z'));
}
