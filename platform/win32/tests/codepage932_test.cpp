// Shift-JIS as the ANSI code page: every double-byte character agrees with
// Python's cp932 codec.
#include "test_util.h"

using namespace win32test;

TEST(CodePage932, IsTheAnsiPage) {
    ASSERT_EQ(GetACP(), 932u);
    EXPECT_TRUE(IsDBCSLeadByte(0x82));
    EXPECT_TRUE(IsDBCSLeadByte(0xFC));
    EXPECT_FALSE(IsDBCSLeadByte(0xA1)); // half-width katakana are single bytes
    const char* s = "\x82\xA0x";
    EXPECT_EQ(CharNextA(s), s + 2);
    const char* cut = "\x82";
    EXPECT_EQ(CharNextA(cut), cut + 1);
    // Without case by characters: full-width "\x82\x81" (a) and
    // "\x82\x60" (A) are one letter; a trail byte is no character of its
    // own, and a cut lead byte is U+FFFD rather than a prefix.
    EXPECT_EQ(lstrcmpiA("\x82\x81x", "\x82\x60X"), 0);
    EXPECT_NE(lstrcmpiA("\x82\x60", "\x82\x61"), 0);
    EXPECT_GT(lstrcmpiA("\x82", "\x82\x60"), 0);
}

TEST(CodePage932, DecodesEveryDefinedSequenceAsPythonDoes) {
    const auto lines = table("decode_932.txt");
    ASSERT_GT(lines.size(), 15000u);
    size_t checked = 0;
    for (const auto& l : lines) {
        const size_t sp = l.find(' ');
        const std::string expect = l.substr(sp + 1);
        if (expect == "-") continue; // Python's undefined sequences: the platform's own extensions differ
        const auto bytes = hex_bytes(l.substr(0, sp));
        WCHAR out[4];
        // Python's best fit gives private-use units to single bytes that the
        // platform's table leaves undefined.
        if (bytes.size() == 1 && (bytes[0] == 0xA0 || bytes[0] >= 0xFD)) {
            EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS,
                                          reinterpret_cast<const char*>(bytes.data()), 1, out, 4),
                      0)
                << l;
            continue;
        }
        const int n =
            MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes.data()),
                                static_cast<int>(bytes.size()), out, 4);
        ASSERT_EQ(n, 1) << l;
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", out[0]);
        EXPECT_EQ(std::string(hex), expect) << l;
        ++checked;
    }
    EXPECT_GT(checked, 7000u);
}

TEST(CodePage932, EncodesEveryUnitAsPythonDoes) {
    for (const auto& l : table("encode_932.txt")) {
        const WCHAR u = static_cast<WCHAR>(std::stoi(l.substr(0, 4), nullptr, 16));
        const std::string expect = l.substr(5);
        char out[4];
        BOOL used = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, 0, &u, 1, out, 4, nullptr, &used);
        if (expect == "-") {
            EXPECT_TRUE(n == 1 && used && out[0] == '?') << l;
            continue;
        }
        const auto bytes = hex_bytes(expect);
        WCHAR back = 0;
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(bytes.data()),
                            static_cast<int>(bytes.size()), &back, 1);
        if (back != u) continue; // one of Python's one-way (best-fit) mappings, which the layer does not make
        EXPECT_EQ(n, static_cast<int>(bytes.size())) << l;
        if (n != static_cast<int>(bytes.size())) continue;
        EXPECT_FALSE(used) << l;
        EXPECT_EQ(std::vector<uint8_t>(out, out + n), bytes) << l;
    }
}

TEST(CodePage932, BadSequencesAndCutCharacters) {
    WCHAR out[8];
    // A lead byte at the end stands alone; a lead byte with a bad trail gives
    // one replacement and the trail is read again when it is no trail byte.
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x82", 1, out, 8), 1);
    EXPECT_EQ(out[0], 0xFFFD);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "\x82\x20", 2, out, 8), 2);
    EXPECT_EQ(out[1], 0x20);
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\x82", 1, out, 8), 0);
    // The output size of a double-byte text.
    const WCHAR a_ja[] = {'a', 0x3042, 'b', 0};
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, a_ja, -1, nullptr, 0, nullptr, nullptr), 5);
    char c[4];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, a_ja, -1, c, 4, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

using Registry932 = RegistryFile;

TEST_F(Registry932, AKeyNameWhoseTrailByteIsABackslashIsOneName) {
    const char* table = "\x95\x5C"; // U+8868, its trail byte a "\"
    HKEY k;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, table, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    const char value[] = "\x95\x5C\x8E\xA6";
    ASSERT_EQ(RegSetValueExA(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(k);
    char data[16];
    LONG size = sizeof data;
    ASSERT_EQ(RegQueryValueA(HKEY_CURRENT_USER, table, data, &size), ERROR_SUCCESS);
    EXPECT_STREQ(data, value);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "\x95", 0, KEY_READ, &k), ERROR_FILE_NOT_FOUND);
}
