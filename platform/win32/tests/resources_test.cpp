// Resource files: rescomp's strings come back whole through the data-module
// calls, and damaged files are refused, never read past.
#include "test_util.h"

#include <functional>
#include <random>

using namespace win32test;

namespace {

// Runs the resource compiler on a script and returns the path of the result. Each call uses the
// same two file names, so a later call replaces the earlier output. The status is what std::system
// gives, and callers only compare it with zero.
std::string compile(const std::string& script, int* status = nullptr) {
    const std::string rc = scratch("script.rc"), res = scratch("strings.vlt");
    // Removed first, so that a failed run can't leave an earlier result to be taken for its own.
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
    // The return value is the length without the terminator.
    EXPECT_EQ(LoadStringA(m, 1, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "one");
    // The escapes count as one character each: "tab", the tab, "there", a space, the quoted q, a
    // space, é and A make 15.
    EXPECT_EQ(LoadStringA(m, 17, buf, sizeof buf), 15);
    EXPECT_STREQ(buf, "tab\there \"q\" \xE9"
                      "A");
    // The script gives this id as 0x30, which is 48. Its text is UTF-8 there and comes back with
    // one byte for each character, six in all.
    EXPECT_EQ(LoadStringA(m, 48, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "caf\xE9 \x80"); // the euro sign is 0x80 in 1252
    EXPECT_EQ(LoadStringA(m, 40, buf, sizeof buf), 600);
    EXPECT_EQ(std::string(buf), long_text);
    // A buffer of 10 leaves room for nine characters and the terminator, and the result is the
    // number copied, not the full 600.
    EXPECT_EQ(LoadStringA(m, 40, buf, 10), 9); // cut, terminated
    EXPECT_STREQ(buf, "LLLLLLLLL");
    // The string table block of id 40 (block 3) holds 16 lengths and the text.
    HRSRC block = FindResourceA(m, MAKEINTRESOURCE(40 / 16 + 1), RT_STRING);
    ASSERT_NE(block, nullptr);
    // Sixteen two-byte lengths and 600 two-byte characters make 1232. The other fifteen strings of
    // ids 32 to 47 take up a zero length each and no text.
    EXPECT_EQ(SizeofResource(m, block), 16u * 2 + 2 * 600);
    // "#3" is the text form of number 3 and must find the same block as MAKEINTRESOURCE.
    EXPECT_NE(FindResourceA(m, "#3", RT_STRING), nullptr);
    // Missing strings, blocks and types.
    EXPECT_EQ(LoadStringA(m, 2, buf, sizeof buf), 0);
    // Id 2 lies in the same block as id 1, so the block exists and the string is merely empty. The
    // buffer is emptied, too.
    EXPECT_STREQ(buf, "");
    // Id 500 belongs to block 500 / 16 + 1 = 32, which the file doesn't have, so here the lookup
    // of the block fails and sets the error.
    EXPECT_EQ(LoadStringA(m, 500, buf, sizeof buf), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    // The file holds no bitmaps at all, which gives the error for the type and not the one for the
    // name.
    EXPECT_EQ(FindResourceA(m, MAKEINTRESOURCE(1), RT_BITMAP), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(LoadStringA(nullptr, 1, buf, sizeof buf), 0);
    EXPECT_TRUE(FreeLibrary(m));
    // The first call ended the handle, so a second one must fail and not release anything twice.
    EXPECT_FALSE(FreeLibrary(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The address of a local buffer is no module handle. It has to be recognised as unknown and
    // not read as if a module lay there.
    EXPECT_EQ(LoadStringA(reinterpret_cast<HINSTANCE>(buf), 1, buf, sizeof buf), 0);
}

TEST(Resources, OpeningNeedsADataFileThatExists) {
    EXPECT_EQ(LoadLibraryExA(scratch("absent.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    const std::string res = compile("STRING 1 \"x\"\n");
    // Without the data file flag the call asks for the module to be loaded as code, which is
    // refused even though the file exists.
    EXPECT_EQ(LoadLibraryExA(res.c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // Names match without case when they do not match exactly.
    std::string upper = res;
    // rfind picks the last occurrence, so only the file name changes and the directories keep
    // their case.
    upper.replace(upper.rfind("strings.vlt"), 11, "STRINGS.VLT");
    HMODULE m = LoadLibraryExA(upper.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(m, nullptr);
    FreeLibrary(m);
}

TEST(Resources, RescompRefusesBadScripts) {
    // In turn: a string without its closing quote, an id that is no number, an id above 65535, an
    // unknown keyword, an id used twice, an unknown escape, a UTF-8 sequence cut after its first
    // byte, and text after the end of a statement.
    for (const char* bad : {"STRING 1 \"unterminated\n", "STRING x \"a\"\n", "STRING 70000 \"a\"\n",
                            "STRNG 1 \"a\"\n", "STRING 1 \"a\"\nSTRING 1 \"b\"\n", "STRING 1 \"\\q\"\n",
                            "STRING 1 \"\xC3\"\n", "STRING 1 \"a\" trailing\n"}) {
        int status = 0;
        compile(bad, &status);
        EXPECT_NE(status, 0) << bad;
    }
}

TEST(Resources, DamagedFilesAreRefused) {
    // The offsets below follow from the layout: a magic, the version at 4 and the count at 8, then
    // from 12 on one entry of 16 bytes for each resource, with type, id, offset and size. Ids 1
    // and 20 fall into two blocks, so there are two entries and the data starts at 12 + 32 = 44.
    const std::string good = read_file(compile("STRING 1 \"one\"\nSTRING 20 \"twenty\"\n"));
    // Writes a number over four bytes in place, lowest byte first, as the file stores them.
    auto put32 = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>(v >> (8 * i));
    };
    std::vector<std::pair<const char*, std::string>> cases;
    cases.push_back({"empty", ""});
    cases.push_back({"cut header", good.substr(0, 10)});
    // One missing byte is enough: the last entry then reaches past the end of the file.
    cases.push_back({"cut data", good.substr(0, good.size() - 1)});
    std::string s = good;
    s[0] = 'X';
    cases.push_back({"magic", s});
    s = good;
    put32(s, 4, 3);
    cases.push_back({"version", s});
    s = good;
    // 0x10000000 entries of 16 bytes come to 2 to the power 32, which is 0 in 32-bit arithmetic. A
    // check has to refuse the count without being misled by that wrap.
    put32(s, 8, 0x10000000);
    cases.push_back({"count", s});
    s = good;
    // The first block is 32 + 6 = 38 bytes long. Added to this offset in 32 bits it wraps round to
    // 22, which looks as if it were inside the file, so offset and size can't simply be added and
    // compared.
    put32(s, 12 + 8, 0xFFFFFFF0);
    cases.push_back({"offset past the end", s});
    s = good;
    put32(s, 12 + 12, 0xFFFFFFFF);
    cases.push_back({"size past the end", s});
    s = good;
    // The second entry has id 2, so 9 in the first breaks the ascending order that the loader
    // demands.
    put32(s, 12 + 4, 9); // first entry's id after the second's
    cases.push_back({"unsorted", s});
    s = good;
    // The two bytes make a length of 0x7FFF, or 32767 characters, in a block of 38 bytes. Loading
    // has to look inside string blocks and not only at the table of entries.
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
    // Fourteen strings with ids from 0 to 273 in steps of 21, which spreads them over many blocks.
    for (int i = 0; i < 40; i += 3)
        script += "STRING " + std::to_string(i * 7) + " \"text " + std::to_string(i) + "\"\n";
    const std::string good = read_file(compile(script));
    std::mt19937 rng(11);
    const std::string path = scratch("mutated.vlt");
    int loaded = 0;
    for (int round = 0; round < 400; ++round) {
        std::string s = good;
        // Changes one to four bytes, and about one round in eight also cuts the file. The seed is
        // fixed, so the rounds are the same in each run.
        for (int k = 1 + static_cast<int>(rng() % 4); k; --k)
            s[rng() % s.size()] = static_cast<char>(rng());
        if (rng() % 8 == 0) s.resize(rng() % s.size());
        write_file(path, s);
        HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        // A refusal is a good outcome. Only files that still load go on to the lookups.
        if (!m) continue;
        ++loaded;
        char buf[64];
        // Goes through the ids of the script and beyond. The results are ignored, because a
        // changed file may hold any text: what matters is that the reads stay inside it.
        for (UINT id = 0; id < 300; ++id)
            LoadStringA(m, id, buf, sizeof buf);
        for (WORD b = 0; b < 20; ++b)
            if (HRSRC r = FindResourceA(m, MAKEINTRESOURCE(b), RT_STRING)) SizeofResource(m, r);
        FreeLibrary(m);
    }
    // If each file had been refused, the lookups above would not have been tried at all.
    EXPECT_GT(loaded, 0);
}

namespace {

// Reads a little-endian word at a byte offset. It goes byte by byte, so the address needs no
// alignment.
uint16_t word_at(const uint8_t* p, size_t at) {
    return static_cast<uint16_t>(p[at] | p[at + 1] << 8);
}

} // namespace

TEST(Resources, DialogsByNameAndNumberInTheClassicLayout) {
    const std::string res = compile("DIALOG Panel 1 2 30 40\n"
                                    "STYLE WS_POPUP | WS_BORDER | 0x4\n"
                                    "CAPTION \"Hi\" FONT 8 \"Face\"\n"
                                    "{ CONTROL 9 \"BUTTON\" WS_TABSTOP 3 4 5 6 \"ok\"\n"
                                    "  CONTROL 10 \"Mine\" 0 1 1 1 1 \"\" }\n"
                                    "DIALOG 7 0 0 10 10 { }\n"
                                    "STRING 1 \"after\"\n");
    HMODULE m = LoadLibraryExA(res.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    EXPECT_NE(FindResourceA(m, "#7", RT_DIALOG), nullptr);
    // RT_DIALOG is number 5, so the type can be given as "#5", just as the name can be given as
    // "#7".
    EXPECT_NE(FindResourceA(m, MAKEINTRESOURCE(7), "#5"), nullptr);
    EXPECT_EQ(FindResourceA(m, "SEVEN", RT_DIALOG), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    HRSRC r = FindResourceA(m, "panel", RT_DIALOG); // names without case
    ASSERT_NE(r, nullptr);
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(m, r)));
    ASSERT_NE(p, nullptr);
    const DWORD size = SizeofResource(m, r);
    // The style is WS_POPUP, WS_BORDER, the 4 from the script and 0x40 for DS_SETFONT, low word
    // first. Then follow the extended style, two controls, the position and size, empty menu and
    // class, the caption, the font size and the face.
    const std::vector<uint16_t> head{0x0044, 0x8080, 0, 0, 2, 1, 2, 30, 40, 0, 0, 'H', 'i', 0, 8, 'F', 'a', 'c', 'e', 0};
    for (size_t i = 0; i < head.size(); ++i)
        EXPECT_EQ(word_at(p, 2 * i), head[i]) << i; // style with DS_SETFONT, no extended style
    // The first item, DWORD-aligned: WS_CHILD | WS_TABSTOP, the button atom.
    const size_t item = (2 * head.size() + 3) & ~size_t(3);
    // WS_CHILD is set although the script names only WS_TABSTOP. After the rectangle and the id,
    // FFFF and 0080 stand for the button class in place of a name, and the final zero says that no
    // extra data follows.
    const std::vector<uint16_t> first{0, 0x4001, 0, 0, 3, 4, 5, 6, 9, 0xFFFF, 0x0080, 'o', 'k', 0, 0};
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(word_at(p, item + 2 * i), first[i]) << i;
    // The first item ends at 40 + 30 = 70, so here the rounding matters: the second starts at 72.
    // Its class follows 18 bytes of style, extended style, rectangle and id.
    const size_t second = (item + 2 * first.size() + 3) & ~size_t(3);
    EXPECT_EQ(word_at(p, second + 18), 'M'); // a class by its name
    SIZE_T rest = 0;
    // A pointer into the middle of a resource is accepted, and the result is what is left of it
    // from there, three bytes less than the whole.
    EXPECT_TRUE(SorrelinResourceExtent(p + 3, &rest));
    EXPECT_EQ(rest, size - 3);
    // The address of a local variable lies in no resource: the answer is false and the extent is
    // set to zero.
    EXPECT_FALSE(SorrelinResourceExtent(&rest, &rest));
    EXPECT_EQ(rest, 0u);
    FreeLibrary(m);
    // The pointer is only looked up here, not read through. The extent may be null when the caller
    // just wants to know whether the address is known.
    EXPECT_FALSE(SorrelinResourceExtent(p, nullptr)); // gone with its module
}

TEST(Resources, RescompRefusesBadDialogs) {
    // The first eight are an unknown style, a missing brace, a width of 40000 that is past the
    // signed 16-bit maximum of 32767, an id used twice, a class without quotes, an empty class, a
    // hyphen in a name and a font size of 0.
    for (const char* bad : {"DIALOG 1 0 0 10 10 STYLE WS_NOSUCH { }\n", "DIALOG 1 0 0 10 10 {\n",
                            "DIALOG 1 0 0 40000 10 { }\n", "DIALOG 1 0 0 10 10 { }\nDIALOG 1 0 0 10 10 { }\n",
                            "DIALOG 1 0 0 10 10 { CONTROL 1 Box 0 0 0 1 1 \"\" }\n",
                            "DIALOG 1 0 0 10 10 { CONTROL 1 \"\" 0 0 0 1 1 \"\" }\n", "DIALOG bad-name 0 0 1 1 { }\n",
                            "DIALOG 1 0 0 10 10 FONT 0 \"x\" { }\n",
                            // Initial list items: before their dialog, twice, a bad id, texts that
                            // are not Latin-1 or hold a zero.
                            "DLGINIT 1 { 1 \"a\" }\nDIALOG 1 0 0 10 10 { }\n",
                            "DIALOG 1 0 0 10 10 { }\nDLGINIT 1 { }\nDLGINIT 1 { }\n",
                            "DIALOG 1 0 0 10 10 { }\nDLGINIT 1 { 0 \"a\" }\n",
                            "DIALOG 1 0 0 10 10 { }\nDLGINIT 1 { 1 \"\\u0100\" }\n",
                            "DIALOG 1 0 0 10 10 { }\nDLGINIT 1 { 1 \"a\\0b\" }\n"}) {
        int status = 0;
        compile(bad, &status);
        EXPECT_NE(status, 0) << bad;
    }
}

TEST(Resources, DialogListItemsNameTheirControlAndTheMessageOfItsKind) {
    // The list puts control 2 before control 1 and names a control 7 that the dialog doesn't have,
    // so the expected bytes also fix the order and what happens to an unknown control.
    const std::string res = compile("DIALOG 3 0 0 80 60 {\n"
                                    "  CONTROL 1 \"ComboBox\" 0 0 0 40 40 \"\"\n"
                                    "  CONTROL 2 \"LISTBOX\" 0 0 20 40 30 \"\" }\n"
                                    "DLGINIT 3 { 2 \"\\u00E9\" 1 \"ab\" 7 \"\" }\n");
    HMODULE m = LoadLibraryExA(res.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    // The list items are a resource of their own type under the same number as their dialog.
    HRSRC r = FindResourceA(m, MAKEINTRESOURCE(3), RT_DLGINIT);
    ASSERT_NE(r, nullptr);
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(m, r)));
    // Control, LB_ADDSTRING or CB_ADDSTRING, the length with its zero, the
    // ANSI text; a zero control ends the list.
    const std::vector<uint8_t> expected{2, 0, 0x80, 1, 2, 0, 0, 0, 0xE9, 0, 1, 0, 0x43, 1, 3, 0, 0, 0,
                                        'a', 'b', 0, 7, 0, 0x43, 1, 1, 0, 0, 0, 0, 0, 0};
    // The sizes must agree before the bytes are compared, since the vector below is built by
    // reading that many bytes from p.
    ASSERT_EQ(SizeofResource(m, r), expected.size());
    // Records come in the order of the script. The list box gets 0x0180 and the combo box 0x0143,
    // and control 7 gets 0x0143 as well. An empty text has length 1, its zero.
    EXPECT_EQ(std::vector<uint8_t>(p, p + expected.size()), expected);
    FreeLibrary(m);
}

TEST(Resources, AcceleratorTablesAreEightByteRecordsWithTheLastMarked) {
    // The entries cover the ways to name a key: a VK_ name, a character, a control character, a
    // character as a virtual key, and a plain number.
    const std::string res = compile("ACCELERATORS 7 {\n"
                                    "  VK_F5 100 VIRTKEY CONTROL SHIFT\n"
                                    "  \"a\" 101\n"
                                    "  \"^C\" 102\n"
                                    "  \"x\" 103 VIRTKEY ALT NOINVERT\n"
                                    "  0x2E 104 }\n");
    HMODULE m = LoadLibraryExA(res.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    HRSRC r = FindResourceA(m, MAKEINTRESOURCE(7), RT_ACCELERATOR);
    ASSERT_NE(r, nullptr);
    const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(m, r)));
    // Flags, key, command, pad: a character key given as a virtual key is
    // its capital; a number is a virtual key.
    const std::vector<uint8_t> expected{0x0D, 0, 0x74, 0, 100, 0, 0, 0, 0x00, 0, 'a', 0, 101, 0, 0, 0,
                                        0x00, 0, 0x03, 0, 102, 0, 0, 0, 0x13, 0, 'X', 0, 103, 0, 0, 0,
                                        0x81, 0, 0x2E, 0, 104, 0, 0, 0};
    // Five records of eight bytes. The first one's 0x0D is VIRTKEY 1, SHIFT 4 and CONTROL 8, and
    // "^C" becomes character 3. The fourth one's 0x13 is VIRTKEY 1, NOINVERT 2 and ALT 16, and the
    // last one's 0x81 is VIRTKEY with the end mark 0x80.
    ASSERT_EQ(SizeofResource(m, r), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(p, p + expected.size()), expected);
    FreeLibrary(m);
    // An empty table, a text of two characters, an unknown key name, SHIFT without VIRTKEY, a key
    // above 0xFF, a command above 65535, a table number used twice and a missing command are all
    // refused.
    for (const char* bad : {"ACCELERATORS 1 { }\n", "ACCELERATORS 1 { \"ab\" 1 }\n", "ACCELERATORS 1 { VK_NONE 1 }\n",
                            "ACCELERATORS 1 { \"a\" 1 SHIFT }\n", "ACCELERATORS 1 { 0x100 1 }\n",
                            "ACCELERATORS 1 { \"a\" 70000 }\n", "ACCELERATORS 1 { \"a\" 1 }\nACCELERATORS 1 { \"b\" 2 }\n",
                            "ACCELERATORS 1 { \"a\" }\n"}) {
        int status = 0;
        compile(bad, &status);
        EXPECT_NE(status, 0) << bad;
    }
}

TEST(Resources, FirstVersionFilesLoadAndNamesMustHold) {
    // Version 1: numbers only, as files written before names existed.
    std::string v1("SRES\x01\0\0\0\x01\0\0\0", 12);
    const auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(v >> (8 * i));
    };
    // The single entry: type 6 for strings, block 1, data at 12 + 16 = 28, and a size of 36 for
    // sixteen lengths and two characters.
    put32(v1, 6);
    put32(v1, 1);
    put32(v1, 28);
    put32(v1, 32 + 4);
    // The first string has length 2 and the text "ok". The 30 zero bytes after it are the lengths
    // of the other fifteen strings, and 6 + 30 gives the 36 of the entry.
    v1 += std::string("\x02\0o\0k\0", 6);
    v1 += std::string(30, '\0');
    const std::string path = scratch("v1.vlt");
    write_file(path, v1);
    HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr) << GetLastError();
    char buf[8];
    // Block 1 starts with id 0, so "ok" is string 0.
    EXPECT_EQ(LoadStringA(m, 0, buf, sizeof buf), 2);
    FreeLibrary(m);
    // A name key: inside the file, upper case.
    const std::string good = read_file(compile("DIALOG ABC 0 0 1 1 { }\n"));
    // Puts together the id field of the first entry, at 12 + 4 = 16, from its four bytes. The
    // casts keep bytes above 0x7F from being extended with their sign.
    const uint32_t key = static_cast<uint8_t>(good[16]) | static_cast<uint8_t>(good[17]) << 8 |
                         static_cast<uint8_t>(good[18]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(good[19])) << 24;
    // The top bit marks a name in place of a number. The other 31 bits are then the place of the
    // name in the file.
    ASSERT_TRUE(key & 0x80000000u);
    const size_t at = key & 0x7FFFFFFF;
    // A name is stored as a length word followed by its characters, so at + 2 is the first letter.
    // The second patch makes the place at least 0x7F0000, far beyond this small file. The last
    // sets the version to 1, where names are not allowed.
    for (const auto& [what, patch] : std::vector<std::pair<const char*, std::function<void(std::string&)>>>{
             {"lower case", [&](std::string& s) { s[at + 2] = 'a'; }},
             {"name past the end", [&](std::string& s) { s[19] = '\x80', s[18] = '\x7F'; }},
             {"empty name", [&](std::string& s) { s[at] = 0, s[at + 1] = 0; }},
             {"name in version 1", [&](std::string& s) { s[4] = 1; }}}) {
        std::string s = good;
        patch(s);
        write_file(path, s);
        EXPECT_EQ(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr) << what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT)) << what;
    }
}

// A resource's bytes as a string.
std::string resource_bytes(HMODULE m, LPCSTR name, LPCSTR type) {
    HRSRC r = FindResourceA(m, name, type);
    // A missing resource gives an empty string, so the size checks in the test fail cleanly and no
    // null pointer is read.
    if (!r) return "";
    const auto* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
    // The bytes are copied, so the string remains usable after the module is freed.
    return std::string(p, SizeofResource(m, r));
}

// Reads a little-endian number at a byte offset. The bytes go through uint8_t because char may be
// signed, and the top one is widened first so that the shift by 24 can't overflow an int.
uint32_t dword_at(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 | static_cast<uint8_t>(s[at + 2]) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}

TEST(Resources, BitmapsArePackedDibsFromPicturesAndBmpFiles) {
    // A picture gives its width and height, then a letter and colour for each palette entry, then
    // rows of those letters. The order of the palette lines decides the pixel numbers, here k = 0
    // and w = 1.
    write_file(scratch("two.pix"), "pix 3 2\nk 000000\nw FFFFFF\nkwk\nwww\n");
    write_file(scratch("three.pix"), "pix 2 1\na 102030\nb 405060\nc 708090\ncb\n");
    // A .bmp of 2 by 1 pixels, 4 bits, two colours used, top down.
    std::string bmp = "BM" + std::string(8, '\0');
    const auto put32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>(v >> (8 * i));
    };
    // The place of the pixels: 14 bytes of file header, 40 of info header and two colours of 4
    // bytes, 62 in all.
    put32(bmp, 14 + 40 + 8);
    // The ten fields of the 40-byte info header. The height of -1 means top down, 0x00040001 is
    // one plane with 4 bits for each pixel, and the 2 near the end is the number of colours used.
    for (uint32_t v : {40u, 2u, static_cast<uint32_t>(-1), 0x00040001u, 0u, 4u, 0u, 0u, 2u, 0u})
        put32(bmp, v);
    put32(bmp, 0x00112233);
    put32(bmp, 0x00445566);
    // One row of two pixels, number 1 in the high half of the byte and number 0 in the low half,
    // padded to four bytes.
    bmp += std::string("\x10\0\0\0", 4);
    write_file(scratch("top.bmp"), bmp);
    const std::string res = compile("BITMAP 1 \"two.pix\"\nBITMAP Arrow \"three.pix\" BITS 8\nBITMAP #3 \"top.bmp\"\n"
                                    "BITMAP 4 \"three.pix\" BITS 24\n");
    HMODULE m = LoadLibraryExA(res.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(m, nullptr);
    // Two colours: 1 bit, the palette lines as the table, rows bottom-up and
    // padded to 4 bytes.
    const std::string one = resource_bytes(m, MAKEINTRESOURCE(1), RT_BITMAP);
    // The header, two colours of 4 bytes, and two rows that need 3 bits each but are padded to 4
    // bytes.
    ASSERT_EQ(one.size(), 40u + 8 + 8);
    EXPECT_EQ(dword_at(one, 0), 40u);
    EXPECT_EQ(dword_at(one, 4), 3u);
    EXPECT_EQ(dword_at(one, 8), 2u);
    EXPECT_EQ(dword_at(one, 12), 0x00010001u); // one plane, 1 bit
    EXPECT_EQ(dword_at(one, 16), 0u);          // BI_RGB
    EXPECT_EQ(dword_at(one, 44), 0xFFFFFFu);
    // Three pixels of number 1 fill the top three bits: 111 gives 0xE0. The row "kwk" is 010 and
    // gives 0x40.
    EXPECT_EQ(static_cast<uint8_t>(one[48]), 0xE0); // bottom row "www"
    EXPECT_EQ(static_cast<uint8_t>(one[52]), 0x40); // top row "kwk"
    // BITS 8: the full table of 256, the unused entries 0.
    const std::string arrow = resource_bytes(m, "ARROW", RT_BITMAP);
    // 256 colours of 4 bytes make 1024, so the pixels start at 1064. The name was written "Arrow"
    // and is found as "ARROW".
    ASSERT_EQ(arrow.size(), 40u + 1024 + 4);
    EXPECT_EQ(dword_at(arrow, 40 + 8), 0x708090u);
    EXPECT_EQ(dword_at(arrow, 40 + 12), 0u);
    // The row "cb" holds the third and the second colour, numbers 2 and 1.
    EXPECT_EQ(arrow.substr(1064, 2), std::string("\x02\x01", 2));
    // A .bmp keeps its rows and top-down height; its short table is filled
    // out to 16.
    const std::string top = resource_bytes(m, "#3", RT_BITMAP);
    // The table grows from 2 to 16 colours, 64 bytes, which moves the pixels to 40 + 64 = 104. The
    // first entry added, at 48, is zero.
    ASSERT_EQ(top.size(), 40u + 64 + 4);
    EXPECT_EQ(dword_at(top, 8), static_cast<uint32_t>(-1));
    EXPECT_EQ(dword_at(top, 32), 0u); // colours used: the whole table
    EXPECT_EQ(dword_at(top, 44), 0x445566u);
    EXPECT_EQ(dword_at(top, 48), 0u);
    EXPECT_EQ(static_cast<uint8_t>(top[104]), 0x10);
    const std::string rgb = resource_bytes(m, MAKEINTRESOURCE(4), RT_BITMAP);
    // Two pixels of three bytes make 6, padded to 8, and there is no colour table.
    ASSERT_EQ(rgb.size(), 40u + 8);
    EXPECT_EQ(rgb.substr(40, 6), std::string("\x90\x80\x70\x60\x50\x40", 6)); // blue, green, red
    FreeLibrary(m);
    const struct {
        const char* script;
        const char* why;
    } bad[] = {
        {"BITMAP 1 \"none.pix\"\n", "no file"},
        {"BITMAP 1 \"three.pix\" BITS 1\n", "three colours in 1 bit"},
        {"BITMAP 1 \"three.pix\" BITS 2\n", "2 bits"},
        {"BITMAP 1 \"top.bmp\" BITS 8\n", "BITS for a .bmp"},
        {"BITMAP 1 \"any.pix\"\n", "a '?' pixel"},
        {"BITMAP 1 \"cut.bmp\"\n", "a .bmp cut short"},
        {"BITMAP 1 \"rle.bmp\"\n", "a compressed .bmp"},
        {"BITMAP 1 \"two.pix\"\nBITMAP #1 \"two.pix\"\n", "an id twice"},
        {"BITMAP #x \"two.pix\"\n", "a bad number"},
    };
    write_file(scratch("any.pix"), "pix 1 1\nk 000000\n?\n");
    write_file(scratch("cut.bmp"), bmp.substr(0, bmp.size() - 1));
    std::string rle = bmp;
    // Byte 16 of the info header is the compression field, and 2 marks run-length coding with 4
    // bits.
    rle[14 + 16] = 2;
    write_file(scratch("rle.bmp"), rle);
    for (const auto& b : bad) {
        int status = 0;
        compile(b.script, &status);
        EXPECT_NE(status, 0) << b.why;
    }
}

TEST(CodeModules, HandlesComeFromAddressesAndNameTheirFiles) {
    // A null name stands for the program itself, the handle that the lookups by address are
    // compared with.
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_NE(program, nullptr);
    HMODULE h = nullptr;
    // Static, so that it lies in the program's own image. A local variable would be on the stack,
    // which belongs to no module, as the check near the end shows.
    static const int in_program = 0;
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&in_program), &h));
    EXPECT_EQ(h, program);
    // The function belongs to the library under test, so its address must lead to another module
    // than the program.
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<LPCSTR>(&GetLastError), &h));
    EXPECT_NE(h, program);
    char path[4096];
    const DWORD n = GetModuleFileNameA(h, path, sizeof path);
    ASSERT_GT(n, 0u);
    // Both paths are resolved first, since they may name the same file through different links or
    // spellings.
    EXPECT_EQ(std::filesystem::canonical(path), std::filesystem::canonical(WIN32_LIBRARY_FILE));
    // The module is found by its file name alone and, in the next check, by its full path. Both
    // must give the same handle.
    EXPECT_EQ(GetModuleHandleA(std::filesystem::path(path).filename().c_str()), h);
    EXPECT_EQ(GetModuleHandleA(path), h);
    ASSERT_GT(GetModuleFileNameA(program, path, sizeof path), 0u);
    // On Linux /proc/self/exe is a link to the running program, so the expected path doesn't
    // depend on how the test was started.
    EXPECT_EQ(std::filesystem::path(path), std::filesystem::read_symlink("/proc/self/exe"));
    int on_the_stack = 0;
    // h still holds the library's handle from above, so the null afterwards shows that the failed
    // call cleared it.
    EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&on_the_stack), &h));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(GetModuleHandleA("libno-such-library.so"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    // An address that was not given out as a module handle yields length 0.
    EXPECT_EQ(GetModuleFileNameA(reinterpret_cast<HMODULE>(&on_the_stack), path, sizeof path), 0u);
}
