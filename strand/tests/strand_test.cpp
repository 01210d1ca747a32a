// BSTRs from multi-byte text agree with iconv's UTF-16 of the same text.
#include "strand.h"

#include "exported_symbols.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <iconv.h>
#include <string>

namespace {

// Naming the byte order in "UTF-16LE" keeps iconv from putting a byte order mark in front, which
// would shift every unit. A UTF-8 byte yields at most two bytes of UTF-16, so the buffer of 4 *
// size + 4 can't fill up, and empty text still has a buffer.
std::u16string iconv_utf16(const std::string& utf8) {
    iconv_t cd = iconv_open("UTF-16LE", "UTF-8");
    EXPECT_NE(cd, (iconv_t)-1);
    std::string in = utf8;
    std::string out(4 * in.size() + 4, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    EXPECT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
    iconv_close(cd);
    // ol now counts the unused bytes: "plain ascii" starts with 48, leaves 26, and so keeps 22
    // bytes, or 11 units.
    out.resize(out.size() - ol);
    std::u16string units(out.size() / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = char16_t((unsigned char)out[2 * i] | (unsigned char)out[2 * i + 1] << 8);
    return units;
}

// Takes the length from the BSTR itself, not from a terminator, so a wrong stored length shows up
// in the comparison.
std::u16string units_of(BSTR b) {
    return std::u16string(reinterpret_cast<const char16_t*>(b), SysStringLen(b));
}

class Utf8Locale : public ::testing::Test {
  protected:
    std::string saved;
    void SetUp() override {
        // Copied at once, since a later setlocale call may overwrite the string it returned.
        saved = std::setlocale(LC_CTYPE, nullptr);
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    }
    void TearDown() override { std::setlocale(LC_CTYPE, saved.c_str()); }
};

} // namespace

TEST(ExportedInterface, DynamicSymbolsEqualDeclaredNames) {
    sorrelin_test::expect_exports_equal_declarations(STRAND_LIBRARY_FILE, STRAND_INCLUDE_DIR, "STRAND_API");
}

TEST_F(Utf8Locale, MultiByteTextBecomesTheSameUtf16AsIconvGives) {
    const std::string texts[] = {
        "",
        "plain ascii",
        "caf\xC3\xA9 \xE2\x82\xAC",                  // two- and three-byte characters
        "\xF0\x9F\x98\x80 and \xF0\x90\x8D\x88",     // beyond the BMP: surrogate pairs
        std::string(5000, 'x') + "\xF4\x8F\xBF\xBF", // long text, the last code point
    };
    for (const auto& t : texts) {
        BSTR b = YSysAllocStringA(t.c_str());
        ASSERT_NE(b, nullptr) << t;
        const std::u16string want = iconv_utf16(t);
        EXPECT_EQ(units_of(b), want);
        EXPECT_EQ(b[want.size()], 0) << "terminated";
        YSysFreeString(b);
    }
}

TEST_F(Utf8Locale, TextTheLocaleRejectsGivesNull) {
    EXPECT_EQ(YSysAllocStringA("bad \xC3 byte"), nullptr);
    // These three bytes would decode to 0xD800, half of a surrogate pair, which UTF-8 doesn't
    // allow.
    EXPECT_EQ(YSysAllocStringA("\xED\xA0\x80"), nullptr); // an encoded surrogate
    EXPECT_EQ(YSysAllocStringA(nullptr), nullptr);
}

TEST(Bstr, WideCopyKeepsUnitsAndByteCount) {
    const OLECHAR text[] = {0x48, 0xD83D, 0xDE00, 0x00E9, 0};
    BSTR b = YSysAllocStringW(text);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 4u);
    uint32_t bytes;
    // The byte count lies in the four bytes before the first unit: four units of two bytes make 8,
    // terminator not counted.
    std::memcpy(&bytes, reinterpret_cast<char*>(b) - 4, 4);
    EXPECT_EQ(bytes, 8u);
    // sizeof text takes in the final 0, so this checks the terminator too.
    EXPECT_EQ(std::memcmp(b, text, sizeof text), 0);
    YSysFreeString(b);
    EXPECT_EQ(YSysAllocStringW(nullptr), nullptr);
    YSysFreeString(nullptr);
}
