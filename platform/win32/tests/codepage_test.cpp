// Code pages against Python's codecs, and the documented edge cases.
#include "test_util.h"

#include <climits>

using namespace win32test;

namespace {

// Writes units as four-digit hex separated by single spaces, the form the tables use, so a
// surrogate pair reads "D83D DE00". A count of 0 gives an empty string, which makes a failed
// conversion show up as a mismatch in the callers.
std::string unit_text(const WCHAR* u, int n) {
    std::string s;
    char b[8];
    for (int i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%s%04X", i ? " " : "", u[i]);
        s += b;
    }
    return s;
}

} // namespace

// Each row is two hex digits, a separator and the expected unit, and the count of 256 makes sure
// that no byte is left out.
TEST(CodePage1252, DecodesEveryByteAsPythonDoes) {
    const auto lines = table("decode_1252.txt");
    ASSERT_EQ(lines.size(), 256u);
    for (const auto& l : lines) {
        const auto bytes = hex_bytes(l.substr(0, 2));
        std::string expect = l.substr(3);
        const int b = bytes[0];
        // The five bytes the page leaves undefined map to the C1 controls.
        if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) {
            // The table must have no mapping here. If it ever gains one, the replaced expectation
            // below would hide it, so the test stops instead. For 0x81 the new expectation is
            // "0081".
            ASSERT_EQ(expect, "-");
            char hex[8];
            std::snprintf(hex, sizeof hex, "%04X", b);
            expect = hex;
        }
        WCHAR out[4] = {};
        // The strict flag makes an unmapped byte fail with 0 units, so a silent replacement can't
        // pass.
        const int n = MultiByteToWideChar(1252, MB_ERR_INVALID_CHARS,
                                          reinterpret_cast<const char*>(bytes.data()), 1, out, 4);
        EXPECT_EQ(unit_text(out, n), expect) << "byte " << l.substr(0, 2);
    }
}

TEST(CodePage1252, EncodesEveryUnitAsPythonDoes) {
    const auto lines = table("encode_1252.txt");
    // A cut or empty table would let the loop pass while checking next to nothing.
    ASSERT_GT(lines.size(), 60000u);
    for (const auto& l : lines) {
        const WCHAR u = static_cast<WCHAR>(std::stoi(l.substr(0, 4), nullptr, 16));
        std::string expect = l.substr(5);
        // The reverse of the decoding rule: these five units go back to the byte of the same
        // value, so U+0081 is expected as "81".
        if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D) {
            ASSERT_EQ(expect, "-");
            char hex[8];
            std::snprintf(hex, sizeof hex, "%02X", u);
            expect = hex;
        }
        char out[4];
        BOOL used = FALSE;
        const int n = WideCharToMultiByte(1252, 0, &u, 1, out, 4, nullptr, &used);
        ASSERT_EQ(n, 1);
        if (expect == "-") {
            // Both signs of a replacement are needed, because '?' is also the right encoding of
            // U+003F. That unit has the row "3F" and must leave the flag clear.
            EXPECT_TRUE(used && out[0] == '?') << l;
        } else {
            EXPECT_FALSE(used) << l;
            EXPECT_EQ(static_cast<uint8_t>(out[0]), std::stoi(expect, nullptr, 16)) << l;
        }
    }
}

// Each row holds the input bytes in hex, a space and the units expected from the lenient
// conversion. The same bytes then go through the strict conversion, which must fail exactly when
// the lenient one had to replace something.
TEST(CodePageUtf8, BadInputGivesReplacementsAsPythonDoes) {
    for (const auto& l : table("utf8_bad.txt")) {
        const size_t sp = l.find(' ');
        const auto bytes = hex_bytes(l.substr(0, sp));
        const char* in = reinterpret_cast<const char*>(bytes.data());
        const int len = static_cast<int>(bytes.size());
        WCHAR out[32];
        const int n = MultiByteToWideChar(CP_UTF8, 0, in, len, out, 32);
        EXPECT_EQ(unit_text(out, n), l.substr(sp + 1)) << l;
        // Whether the input is good is read from the row itself. A row for a correctly encoded
        // U+FFFD would therefore count as bad input.
        const bool valid = l.find("FFFD") == std::string::npos;
        // Clears what an earlier row left behind, so the error read below comes from the strict
        // call.
        SetLastError(0);
        EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, in, len, out, 32) != 0, valid) << l;
        if (!valid) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
        }
    }
}

TEST(CodePageUtf8, RoundTripsSupplementaryCharactersAndReplacesLoneSurrogates) {
    // U+1F600, and U+10000, the first code point of four bytes and of two units.
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF0\x90\x80\x80";
    WCHAR units[16];
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, units, 16);
    ASSERT_EQ(n, 8); // a, é, €, two surrogate pairs, the terminator
    // The first three characters take one unit each, so the pair of U+1F600 starts at index 3:
    // 0x1F600 - 0x10000 is 0xF600, whose upper ten bits 0x3D give 0xD83D.
    EXPECT_EQ(units[3], 0xD83D);
    EXPECT_EQ(units[5], 0xD800);
    EXPECT_EQ(units[6], 0xDC00);
    char back[16];
    // The bytes are 1 + 2 + 3 + 4 + 4 = 14, and the terminator makes 15, which still fits the 16
    // of the buffer.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, units, -1, back, 16, nullptr, nullptr),
              static_cast<int>(text.size()) + 1);
    EXPECT_EQ(std::string(back), text);
    const WCHAR lone[] = {'x', 0xDC00, 0};
    // One byte for x, three for the encoded U+FFFD and the terminator.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, lone, -1, back, 16, nullptr, nullptr), 5);
    EXPECT_EQ(std::string(back), "x\xEF\xBF\xBD");
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, -1, back, 16, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePageCalls, SizeQueriesShortBuffersAndBadArguments) {
    WCHAR w[8];
    char c[8];
    const WCHAR abc[] = {'a', 'b', 'c', 0};
    // Size queries count the terminator of a zero-terminated text.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, "abc", -1, nullptr, 0), 4);
    // With an explicit length only the given bytes count, and no terminator is added.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 0), 3);
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, abc, -1, nullptr, 0, nullptr, nullptr), 4);
    struct Case {
        int result;
        DWORD error;
    };
    // The calls run while the array is being filled, so the loop below only looks at their
    // results. Buffers of 3 are one short here, as "abc" needs 4 with its terminator.
    const Case cases[] = {
        {MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 3), ERROR_INSUFFICIENT_BUFFER},
        {WideCharToMultiByte(CP_ACP, 0, abc, -1, c, 3, nullptr, nullptr), ERROR_INSUFFICIENT_BUFFER},
        {MultiByteToWideChar(12345, 0, "abc", -1, w, 8), ERROR_INVALID_PARAMETER},
        {WideCharToMultiByte(1, 0, abc, -1, c, 8, nullptr, nullptr), ERROR_INVALID_PARAMETER},
        {MultiByteToWideChar(CP_ACP, 0, nullptr, -1, w, 8), ERROR_INVALID_PARAMETER},
        {MultiByteToWideChar(CP_ACP, 0, "abc", 0, w, 8), ERROR_INVALID_PARAMETER},
        {MultiByteToWideChar(CP_ACP, 0x100, "abc", -1, w, 8), ERROR_INVALID_FLAGS},
        {MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED | MB_COMPOSITE, "abc", -1, w, 8), ERROR_INVALID_FLAGS},
        {WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, abc, -1, c, 8, nullptr, nullptr),
         ERROR_INVALID_FLAGS},
        {WideCharToMultiByte(CP_UTF8, 0, abc, -1, c, 8, "?", nullptr), ERROR_INVALID_PARAMETER},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        EXPECT_EQ(cases[i].result, 0) << "case " << i;
    }
    // Each call below is followed at once by a look at its error, since the next failing call
    // overwrites it.
    SetLastError(0);
    MultiByteToWideChar(CP_ACP, 0, "abc", -1, w, 3);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    MultiByteToWideChar(12345, 0, "abc", -1, w, 8);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, abc, -1, c, 8, nullptr, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST(CodePageCalls, AnsiPageIs1252AndHasNoLeadBytes) {
    EXPECT_EQ(GetACP(), 1252u);
    for (int b = 0; b < 256; ++b)
        EXPECT_FALSE(IsDBCSLeadByte(static_cast<BYTE>(b)));
    EXPECT_TRUE(IsDBCSLeadByteEx(932, 0x82));
    EXPECT_FALSE(IsDBCSLeadByteEx(932, 0xA1));
    // An unknown page is told from a byte that is no lead byte by the last error alone, as both
    // return FALSE.
    EXPECT_FALSE(IsDBCSLeadByteEx(4242, 0x82));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    const char* s = "ab";
    EXPECT_EQ(CharNextA(s), s + 1);
    // At the terminator the pointer stays where it is, so a loop can't step past the end of the
    // text.
    EXPECT_EQ(CharNextA(s + 2), s + 2);
    // Comparison without case goes by the page's characters, not by bytes:
    // 1252's "\xE4" and "\xC4" are one letter in two cases.
    const struct {
        const char *a, *b;
        // Only the sign is compared. The pair "a_" and "aZ" pins the direction of the folding: '_'
        // (0x5F) comes after 'Z' (0x5A) but before 'z' (0x7A), so folding to lower case would turn
        // the result round. A null text counts as an empty one.
        int sign;
    } kCompare[] = {{"Abc", "aBC", 0},       {"\xE4x", "\xC4X", 0}, {"abc", "abd", -1}, {"ab", "abc", -1},
                    {"b", "A", 1},           {"", nullptr, 0},        {"\x81", "\x8D", -1}, {"a_", "aZ", 1},
                    {"10.000 M", "10.000 m", 0}};
    for (const auto& c : kCompare) {
        const int r = lstrcmpiA(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a;
        // Swapping the texts must turn the sign round and keep equal texts equal.
        EXPECT_EQ((lstrcmpiA(c.b, c.a) > 0) - (lstrcmpiA(c.b, c.a) < 0), -c.sign) << c.a;
    }
    // A default character of the caller's replaces what the page lacks.
    const WCHAR snowman[] = {0x2603, 0};
    char out[4];
    // The two bytes are the '#' and the terminator.
    EXPECT_EQ(WideCharToMultiByte(1252, 0, snowman, -1, out, 4, "#", nullptr), 2);
    EXPECT_EQ(out[0], '#');
}

TEST(CodePageCalls, AnyNegativeLengthReadsToTheTerminator) {
    const WCHAR abc[] = {'a', 'b', 'c', 0};
    // INT_MIN is included because negating it overflows, so an implementation that works with -n
    // would fail here.
    for (const int n : {-1, -2, -1000, INT_MIN}) {
        WCHAR w[8];
        char c[8];
        EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", n, w, 8), 4) << n;
        EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, abc, n, c, 8, nullptr, nullptr), 4) << n;
        EXPECT_STREQ(c, "abc");
    }
}

// Each byte is converted twice, strictly and leniently. An undefined one must fail the first way
// and become U+FFFD the second, while a defined one must pass the strict conversion with its unit.
TEST(CodePageCalls, BytesAPageLeavesUndefinedFailUnderStrictConversion) {
    struct Case {
        UINT page;
        uint8_t byte;
        int unit; // -1: undefined
    };
    const Case cases[] = {
        {932, 0x80, 0x0080},  {932, 0xA0, -1}, {932, 0xFD, -1},  {932, 0xFE, -1},  {932, 0xFF, -1},
        {1252, 0x90, 0x0090}, {874, 0xDB, -1}, {1253, 0xAA, -1}, {1255, 0xFF, -1}, {1257, 0xA5, -1},
        {936, 0xFF, -1},      {949, 0xFF, -1}, {950, 0xFF, -1},
    };
    for (const Case& c : cases) {
        // The 'a' behind the byte shows that the byte is taken alone: the lenient result has to be
        // 2 units, which would not hold if the byte swallowed its neighbour as a trail byte.
        const char in[] = {static_cast<char>(c.byte), 'a'};
        WCHAR out[4] = {};
        // The error of the previous case would otherwise satisfy the check below.
        SetLastError(0);
        const int strict = MultiByteToWideChar(c.page, MB_ERR_INVALID_CHARS, in, 2, out, 4);
        if (c.unit < 0) {
            EXPECT_EQ(strict, 0) << c.page << " " << int(c.byte);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.page;
            EXPECT_EQ(MultiByteToWideChar(c.page, 0, in, 2, out, 4), 2);
            EXPECT_EQ(out[0], 0xFFFD) << c.page << " " << int(c.byte);
        } else {
            EXPECT_EQ(strict, 2) << c.page << " " << int(c.byte);
            EXPECT_EQ(out[0], c.unit) << c.page;
        }
    }
    // Nor do the private-use units that a best fit gives those bytes of 932
    // go back to them.
    const WCHAR pua[] = {0xF8F2, 0};
    char back[4];
    BOOL used = FALSE;
    // The replacement and the terminator make 2, so the count alone does not show a replacement
    // and the flag and the byte are checked as well.
    EXPECT_EQ(WideCharToMultiByte(932, 0, pua, -1, back, 4, nullptr, &used), 2);
    EXPECT_TRUE(used);
    EXPECT_EQ(back[0], '?');
}
