// The line parser over the forms of a script line, and the order in which
// deferred entries are written.
#include "script_line.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace keysmith {
namespace {

// A line and what ParseLine should make of it. The root, key, valueName and value are compared for
// the kinds Entry and NoPath alone; printed is compared for every case and is empty where nothing
// may be said.
struct LineCase {
    std::string line;
    LineKind kind;
    HKEY root;
    std::string key, valueName, value;
    std::string printed;
};

// Each line goes through ParseLine with FakeSearch, which knows just app.exe and tool.com, so the
// expected paths do not depend on the machine that runs the test.
TEST(ScriptLine, ParsesEachFormOfLine) {
    const HKEY cr = HKEY_CLASSES_ROOT, cu = HKEY_CURRENT_USER, lm = HKEY_LOCAL_MACHINE, us = HKEY_USERS;
    const LineKind E = LineKind::Entry, N = LineKind::NotEntry, Z = LineKind::Empty;
    // Demo directly under HKEY_USERS is the key itself, since no component would be left for it.
    // The parser keeps a carriage return before the line end as part of the value. The s suffix is
    // needed for the line with a zero byte, which a plain literal would end there. FakeSearch
    // finds neither 1.5 nor data.7z, so the kind Entry shows that they were not taken for file
    // names, whereas gone.exe gives NoPath. The comma in tool.com,1 ends the name to look up just
    // as a blank does.
    const std::vector<LineCase> cases = {
        // The value name is the last component under the deferred roots only.
        {"HKEY_CURRENT_USER\\Software\\Demo\\Level=3\n", E, cu, "Software\\Demo", "Level", "3", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\Demo\\Level=3\n", E, lm, "Software\\Demo\\Level", "", "3", ""},
        {"HKEY_USERS\\.Default\\Env\\Lang=en\n", E, us, ".Default\\Env", "Lang", "en", ""},
        {"HKEY_USERS\\Demo=x\n", E, us, "Demo", "", "x", ""},
        {"HKEY_CLASSES_ROOT\\.ksf\\Shell\n", E, cr, ".ksf\\Shell", "", "", ""},
        {"  HKEY_LOCAL_MACHINE \\ Software\\X =  spaced out \t\n", E, lm, "Software\\X", "", "spaced out",
         ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=a=b\n", E, lm, "Software\\X", "", "a=b", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=kept ; remark\n", E, lm, "Software\\X", "", "kept", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=kept # remark\n", E, lm, "Software\\X", "", "kept", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=v\r\n", E, lm, "Software\\X", "", "v\r", ""},
        {"HKEY_USERS\\x", E, us, "x", "", "", ""},
        {"HKEY_USERS\\", N, nullptr, "", "", "", ""},
        {"hkey_local_machine\\Software\\X=1\n", N, nullptr, "", "", "", ""},
        {"HKEY_LOCAL_MACHINES\\Software\\X=1\n", N, nullptr, "", "", "", ""},
        {"HKEY_LOCAL_MACHINE/Software/X=1\n", N, nullptr, "", "", "", ""},
        {"Software\\X=1\n", N, nullptr, "", "", "", ""},
        {"REGEDIT\n", N, nullptr, "", "", "", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=a\0b\n"s, N, nullptr, "", "", "", ""},
        {"; only a remark\n", Z, nullptr, "", "", "", ""},
        {"# only a remark\n", Z, nullptr, "", "", "", ""},
        {" \t \n", Z, nullptr, "", "", "", ""},
        {"", Z, nullptr, "", "", "", ""},
        // File names are looked up for their first token, the rest kept.
        {"HKEY_LOCAL_MACHINE\\Software\\Run\\App=app.exe -x\n", E, lm, "Software\\Run\\App", "",
         "/opt/tools/app.exe -x", ""},
        {"HKEY_CURRENT_USER\\Software\\Run\\Tool=tool.com,1\n", E, cu, "Software\\Run", "Tool",
         "/opt/tools/tool.com,1", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=1.5\n", E, lm, "Software\\X", "", "1.5", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=v2.1.3\n", E, lm, "Software\\X", "", "v2.1.3", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=.hidden\n", E, lm, "Software\\X", "", ".hidden", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=C:\\Tools\\app.exe -x\n", E, lm, "Software\\X", "",
         "C:\\Tools\\app.exe -x", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=/usr/bin/app.exe\n", E, lm, "Software\\X", "", "/usr/bin/app.exe",
         ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=data.7z\n", E, lm, "Software\\X", "", "data.7z", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=Orvendel.Drawing\n", E, lm, "Software\\X", "", "Orvendel.Drawing",
         ""},
        // Not under a key with a path: left as it is.
        {"HKEY_CLASSES_ROOT\\.ksf=keysmith.exe\n", E, cr, ".ksf", "", "keysmith.exe", ""},
        {"HKEY_LOCAL_MACHINE\\Software\\X=gone.exe -x\n", LineKind::NoPath, lm, "Software\\X", "",
         "gone.exe -x", "Error: no path to gone.exe -x\n"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each case, so that the text compared holds the output of this one
        // call.
        Capture out;
        const ParsedLine parsed = ParseLine(c.line, FakeSearch, out.file());
        EXPECT_EQ(parsed.kind, c.kind);
        EXPECT_EQ(out.text(), c.printed);
        // The other kinds carry no entry to compare. NoPath does: its value is still the text as
        // written, "gone.exe -x".
        if (c.kind != LineKind::Entry && c.kind != LineKind::NoPath) continue;
        EXPECT_EQ(parsed.entry.root, c.root);
        EXPECT_EQ(parsed.entry.key, c.key);
        EXPECT_EQ(parsed.entry.valueName, c.valueName);
        EXPECT_EQ(parsed.entry.value, c.value);
    }
}

// Blanks before the word and a remark after it are allowed, and the line end may be missing. The
// word must match whole: REGEDIT4 is too long and REGEDI too short, and in "; REGEDIT" it is part
// of a remark.
TEST(ScriptLine, TellsTheHeaderLineInAnyCase) {
    for (const char* line : {"REGEDIT\n", "regedit", "  ReGeDiT ; header\n"})
        EXPECT_TRUE(IsHeaderLine(line)) << line;
    for (const char* line : {"REGEDIT4\n", "REGEDI", "; REGEDIT", ""})
        EXPECT_FALSE(IsHeaderLine(line)) << line;
}

// The keys are 12, 20, 12, 5 and 20 characters long. The lengths are mixed in the order added, so
// a list that kept that order would fail, and so would one that swapped the two keys of 20 or the
// two of 12.
TEST(EntryList, WritesLongestKeyPathFirstAndEqualLengthsInFileOrder) {
    EntryList list;
    const std::vector<std::string> added = {"Twelve\\chars", "Software\\TwentyChars", "Twelve\\other",
                                            "Short", "Software\\Twenty\\more"};
    // Root, value name and value are the same for all entries, which leaves the length of the key
    // and the order of adding to decide.
    for (const std::string& key : added)
        list.Add({HKEY_CURRENT_USER, key, "v", "x"});
    std::vector<std::string> written;
    // The visitor notes just the keys, in the order in which ForEach hands out the entries.
    list.ForEach([&](const RegScriptEntry& e) { written.push_back(e.key); });
    EXPECT_EQ(written, (std::vector<std::string>{"Software\\TwentyChars", "Software\\Twenty\\more",
                                                 "Twelve\\chars", "Twelve\\other", "Short"}));
}

} // namespace
} // namespace keysmith
