// Resource files: rescomp's strings come back whole through the data-module
// calls, and damaged files are refused, never read past.
#include "test_util.h"

#include <random>

using namespace win32test;

namespace {

std::string compile(const std::string& script, int* status = nullptr) {
    const std::string rc = scratch("script.rc"), res = scratch("strings.vlt");
    std::filesystem::remove(res);
    write_file(rc, script);
    const int s = std::system((std::string(WIN32_RESCOMP) + " " + rc + " " + res + " 2>/dev/null").c_str());
    if (status) *status = s;
    return res;
}

} // namespace

TEST(Resources, CompiledStringsLoadWhole) {
    const std::string long_text(600, 'L');
    const std::string res =
        compile("// a comment\n\nSTRING 1 \"one\"\nSTRING 17 \"tab\\there \\\"q\\\" \\u00e9\\x41\"\n"
                "STRING 0x30 \"caf\xC3\xA9 \xE2\x82\xAC\"\nSTRING 40 \"" +
                long_text + "\"\n");
    HMODULE m = LoadLibraryExA(res.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr) << GetLastError();
    char buf[1000];
    EXPECT_EQ(LoadStringA(m, 1, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "one");
    EXPECT_EQ(LoadStringA(m, 17, buf, sizeof buf), 15);
    EXPECT_STREQ(buf, "tab\there \"q\" \xE9"
                      "A");
    EXPECT_EQ(LoadStringA(m, 48, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "caf\xE9 \x80"); // the euro sign is 0x80 in 1252
    EXPECT_EQ(LoadStringA(m, 40, buf, sizeof buf), 600);
    EXPECT_EQ(std::string(buf), long_text);
    EXPECT_EQ(LoadStringA(m, 40, buf, 10), 9); // cut, terminated
    EXPECT_STREQ(buf, "LLLLLLLLL");
    // The string table block of id 40 (block 3) holds 16 lengths and the text.
    HRSRC block = FindResourceA(m, MAKEINTRESOURCE(40 / 16 + 1), RT_STRING);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(SizeofResource(m, block), 16u * 2 + 2 * 600);
    EXPECT_NE(FindResourceA(m, "#3", RT_STRING), nullptr);
    // Missing strings, blocks and types.
    EXPECT_EQ(LoadStringA(m, 2, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadStringA(m, 500, buf, sizeof buf), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(FindResourceA(m, MAKEINTRESOURCE(1), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(LoadStringA(nullptr, 1, buf, sizeof buf), 0);
    EXPECT_TRUE(FreeLibrary(m));
    EXPECT_FALSE(FreeLibrary(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(LoadStringA(reinterpret_cast<HINSTANCE>(buf), 1, buf, sizeof buf), 0);
}

TEST(Resources, OpeningNeedsADataFileThatExists) {
    EXPECT_EQ(LoadLibraryExA(scratch("absent.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    const std::string res = compile("STRING 1 \"x\"\n");
    EXPECT_EQ(LoadLibraryExA(res.c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // Names match without case when they do not match exactly.
    std::string upper = res;
    upper.replace(upper.rfind("strings.vlt"), 11, "STRINGS.VLT");
    HMODULE m = LoadLibraryExA(upper.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(m, nullptr);
    FreeLibrary(m);
}

TEST(Resources, RescompRefusesBadScripts) {
    for (const char* bad : {"STRING 1 \"unterminated\n", "STRING x \"a\"\n", "STRING 70000 \"a\"\n",
                            "STRNG 1 \"a\"\n", "STRING 1 \"a\"\nSTRING 1 \"b\"\n", "STRING 1 \"\\q\"\n",
                            "STRING 1 \"\xC3\"\n", "STRING 1 \"a\" trailing\n"}) {
        int status = 0;
        compile(bad, &status);
        EXPECT_NE(status, 0) << bad;
    }
}

TEST(Resources, DamagedFilesAreRefused) {
    const std::string good = read_file(compile("STRING 1 \"one\"\nSTRING 20 \"twenty\"\n"));
    auto put32 = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
    };
    std::vector<std::pair<const char*, std::string>> cases;
    cases.push_back({"empty", ""});
    cases.push_back({"cut header", good.substr(0, 10)});
    cases.push_back({"cut data", good.substr(0, good.size() - 1)});
    std::string s = good;
    s[0] = 'X';
    cases.push_back({"magic", s});
    s = good;
    put32(s, 4, 3);
    cases.push_back({"version", s});
    s = good;
    put32(s, 8, 0x10000000);
    cases.push_back({"count", s});
    s = good;
    put32(s, 12 + 8, 0xFFFFFFF0);
    cases.push_back({"offset past the end", s});
    s = good;
    put32(s, 12 + 12, 0xFFFFFFFF);
    cases.push_back({"size past the end", s});
    s = good;
    put32(s, 12 + 4, 9); // first entry's id after the second's
    cases.push_back({"unsorted", s});
    s = good;
    s[12 + 32] = '\xFF'; // the first string's length
    s[12 + 33] = '\x7F';
    cases.push_back({"string past its block", s});
    for (const auto& [what, bytes] : cases) {
        const std::string path = scratch("bad.vlt");
        write_file(path, bytes);
        EXPECT_EQ(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr) << what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT)) << what;
    }
}

TEST(Resources, MutatedFilesNeverCrash) {
    std::string script;
    for (int i = 0; i < 40; i += 3)
        script += "STRING " + std::to_string(i * 7) + " \"text " + std::to_string(i) + "\"\n";
    const std::string good = read_file(compile(script));
    std::mt19937 rng(11);
    const std::string path = scratch("mutated.vlt");
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        std::string s = good;
        for (int k = 1 + static_cast<int>(rng() % 4); k; --k)
            s[rng() % s.size()] = static_cast<char>(rng());
        if (rng() % 8 == 0) s.resize(rng() % s.size());
        write_file(path, s);
        HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (!m) continue;
        ++loaded;
        char buf[64];
        for (UINT id = 0; id < 300; ++id)
            LoadStringA(m, id, buf, sizeof buf);
        for (WORD b = 0; b < 20; ++b)
            if (HRSRC r = FindResourceA(m, MAKEINTRESOURCE(b), RT_STRING)) SizeofResource(m, r);
        FreeLibrary(m);
    }
    EXPECT_GT(loaded, 0);
}
