// Loading a script from its bytes: what is written, in which order, and what
// is printed, with a writer that records instead of the registry.
#include "line_reader.h"
#include "loader.h"
#include "test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <vector>

using namespace std::string_literals;

namespace keysmith {
namespace {

struct Written {
    HKEY root;
    std::string key, valueName, value;
    bool operator==(const Written&) const = default;
};

// Used by the test framework to show a mismatch. The root is not printed, so two entries that
// differ only in root look alike.
std::ostream& operator<<(std::ostream& os, const Written& w) {
    return os << w.key << " [" << w.valueName << "] = " << w.value;
}

// Loads bytes as a script, recording the writes; failAt names a key whose
// write fails.
struct Load {
    bool ok = false;
    std::vector<Written> written;
    std::string printed;
};

// Runs LoadScript over bytes in memory with a fake search and a writer that records, then gathers
// the result, the writes and the printed text. No registry is touched.
Load LoadBytes(const std::string& bytes, const char* failAt = nullptr) {
    Load load;
    Capture out;
    Session session;
    session.out = out.file();
    session.resolve = FakeSearch;
    session.write = [&](const RegScriptEntry& e) {
        // Recorded before the answer is chosen, so a write made to fail is listed as well.
        load.written.push_back({e.root, e.key, e.valueName, e.value});
        return !failAt || e.key != failAt;
    };
    FILE* in = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
    // fmemopen may refuse a length of 0, so an empty script is read from /dev/null.
    if (bytes.empty()) in = std::fopen("/dev/null", "rb");
    load.ok = LoadScript(in, "dir/s.ksf", session);
    std::fclose(in);
    load.printed = out.text();
    return load;
}

const HKEY lm = HKEY_LOCAL_MACHINE, cu = HKEY_CURRENT_USER, us = HKEY_USERS;

// Key lengths decide the deferred order: "Software\TwentyChars" has 20 characters, "Software\Demo"
// 13, and "Twelve\chars" and "Twelve\other" 12 each, so those two keep their file order. The two
// immediate entries come first, although deferred lines stand before them in the script.
TEST(LoadScript, WritesImmediateEntriesAtOnceAndDeferredOnesLongestKeyFirst) {
    const Load load = LoadBytes("REGEDIT\n"
                                "; deferred to the end of the script\n"
                                "HKEY_CURRENT_USER\\Twelve\\chars\\A=1\n"
                                "HKEY_LOCAL_MACHINE\\Software\\Demo\\Level=3\n"
                                "HKEY_USERS\\Software\\TwentyChars\\B=2\n"
                                "HKEY_CURRENT_USER\\Twelve\\other\\C=3\n"
                                "HKEY_CURRENT_USER\\Software\\Demo\\Level=3\n"
                                "HKEY_CLASSES_ROOT\\.ksf=keysmith\n");
    EXPECT_TRUE(load.ok);
    EXPECT_EQ(load.printed, "");
    EXPECT_EQ(load.written, (std::vector<Written>{
                                {lm, "Software\\Demo\\Level", "", "3"},
                                {HKEY_CLASSES_ROOT, ".ksf", "", "keysmith"},
                                {us, "Software\\TwentyChars", "B", "2"},
                                {cu, "Software\\Demo", "Level", "3"},
                                {cu, "Twelve\\chars", "A", "1"},
                                {cu, "Twelve\\other", "C", "3"},
                            }));
}

// Mixes three kinds of bad line: a root in the wrong letter case, a file that is not found and
// text without a root. The good lines around them are written all the same, and the deferred first
// line comes last.
TEST(LoadScript, BadLinesFailTheScriptAndLoseNothingElse) {
    const Load load = LoadBytes("HKEY_CURRENT_USER\\Software\\First\\V=1\n"
                                "hkey_local_machine\\Software\\Lower=1\r\n"
                                "HKEY_LOCAL_MACHINE\\Software\\Before=1\n"
                                "HKEY_LOCAL_MACHINE\\Software\\Run=gone.exe -x ; remark\n"
                                "HKEY_LOCAL_MACHINE\\Software\\After=app.exe -x\n"
                                "not an entry");
    EXPECT_FALSE(load.ok);
    // A missing file prints two messages: ParseLine shows the value without its comment,
    // LoadScript the line as read. The last line has no line end, so its echo has none either.
    EXPECT_EQ(load.printed, "Error: cannot parse...\n\thkey_local_machine\\Software\\Lower=1\n"
                            "Error: no path to gone.exe -x\n"
                            "Error parsing:\n\tHKEY_LOCAL_MACHINE\\Software\\Run=gone.exe -x ; remark\n"
                            "Error: cannot parse...\n\tnot an entry");
    EXPECT_EQ(load.written, (std::vector<Written>{
                                {lm, "Software\\Before", "", "1"},
                                {lm, "Software\\After", "", "/opt/tools/app.exe -x"},
                                {cu, "Software\\First", "V", "1"},
                            }));
}

TEST(LoadScript, FailedWritesDoNotFailTheScript) {
    // One key is written at once and the other at the end, so both places that drop the writer's
    // result are covered; two recorded writes show that loading went on.
    for (const char* key : {"Software\\Now", "Software\\Later"}) {
        const Load load =
            LoadBytes("HKEY_LOCAL_MACHINE\\Software\\Now=1\nHKEY_USERS\\Software\\Later\\V=2\n", key);
        EXPECT_TRUE(load.ok) << key;
        EXPECT_EQ(load.written.size(), 2u) << key;
    }
}

TEST(LoadScript, ALineOfMoreThanAThousandCharactersIsOneErrorAndWritesNothing) {
    const std::string entry = "HKEY_LOCAL_MACHINE\\Software\\Long=";
    const std::string fits = entry + std::string(1000 - entry.size(), 'v');
    // Read in pieces of a thousand, the tail would be an entry of its own.
    const std::string tooLong = ";" + std::string(999, 'x') + "HKEY_LOCAL_MACHINE\\Software\\Tail=1";
    // The CR LF after the first line does not count towards its length. The second line is refused
    // although it starts as a comment, since the length is tested before parsing. The last two are
    // one character over, with and without a line end.
    const Load load = LoadBytes(fits + "\r\n" + tooLong + "\n" + fits + "v\n" + fits + "v");
    EXPECT_FALSE(load.ok);
    // Echoed short: the first 80 characters, "..." and the line end.
    EXPECT_EQ(load.printed, "Error: cannot parse...\n\t" + tooLong.substr(0, 80) + "...\n" +
                                "Error: cannot parse...\n\t" + fits.substr(0, 80) + "...\n" +
                                "Error: cannot parse...\n\t" + fits.substr(0, 80) + "...");
    ASSERT_EQ(load.written.size(), 1u);
    EXPECT_EQ(load.written[0].value, std::string(1000 - entry.size(), 'v'));
}

// Hands out count bytes of 'x', then a line end and one more line.
struct LongLine {
    std::size_t left;
    std::string tail = "\nnext\n";
};

// Read function for fopencookie: a return of 0, once both the x bytes and the tail are used up, is
// the end of the file. The long line is made up piece by piece, so its size costs the test no
// memory.
ssize_t ReadLongLine(void* cookie, char* buffer, size_t size) {
    auto* line = static_cast<LongLine*>(cookie);
    if (line->left) {
        const size_t n = std::min(size, line->left);
        std::memset(buffer, 'x', n);
        line->left -= n;
        return static_cast<ssize_t>(n);
    }
    const size_t n = std::min(size, line->tail.size());
    line->tail.copy(buffer, n);
    line->tail.erase(0, n);
    return static_cast<ssize_t>(n);
}

TEST(LineReader, KeepsNoMoreOfAHugeLineThanItsLimitAndReadsOnToItsEnd) {
    LongLine source{std::size_t{64} << 20};
    cookie_io_functions_t io{};
    io.read = ReadLongLine;
    FILE* in = fopencookie(&source, "r", io);
    ASSERT_NE(in, nullptr);
    LineReader reader(in);
    std::string line;
    bool tooLong = false;
    ASSERT_EQ(reader.Next(line, tooLong, kMaxLineChars), LineReader::Result::Line);
    EXPECT_TRUE(tooLong);
    EXPECT_EQ(line, std::string(kMaxLineChars, 'x') + "\n");
    // At most 1004 characters are kept while reading the first line (1000, a CR and a byte-order
    // mark), so 4096 leaves room for how the string grows.
    EXPECT_LE(line.capacity(), std::size_t{4096}) << "the whole line was held";
    ASSERT_EQ(reader.Next(line, tooLong, kMaxLineChars), LineReader::Result::Line);
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(line, "next\n");
    EXPECT_EQ(reader.Next(line, tooLong, kMaxLineChars), LineReader::Result::End);
    std::fclose(in);
}

TEST(LoadScript, TakesUntrustedBytesWithClearMessages) {
    struct Case {
        std::string bytes;
        bool ok;
        std::string printed;
        std::size_t written;
    };
    // Each case gives the bytes, the result, the printed text and the number of writes. The s
    // suffix keeps the NUL and what follows it in the string; in that case the one write comes
    // from the second line. Bytes above 0x7F are fine in a value but do not make an entry by
    // themselves.
    const std::vector<Case> cases = {
        {"", true, "", 0},
        {"\xEF\xBB\xBFREGEDIT\r\nHKEY_LOCAL_MACHINE\\Software\\Bom=1", true, "", 1},
        {"\xEF\xBB\xBF", true, "", 0},
        {"HKEY_LOCAL_MACHINE\\Software\\X=a\0b\nHKEY_USERS\\S\\V=1\n"s, false,
         "Error: cannot parse...\n\tHKEY_LOCAL_MACHINE\\Software\\X=a\0b\n"s, 1},
        {"\x01\xff\x80\x7f\n", false, "Error: cannot parse...\n\t\x01\xff\x80\x7f\n", 0},
        {"HKEY_LOCAL_MACHINE\\Software\\Ansi=\xe9\xff\n", true, "", 1},
        {"\n\n\r\n;\n#\n", true, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const Load load = LoadBytes(c.bytes);
        EXPECT_EQ(load.ok, c.ok);
        EXPECT_EQ(load.printed, c.printed);
        EXPECT_EQ(load.written.size(), c.written);
    }
}

TEST(LoadScript, ManyLinesAreAllWrittenInOrder) {
    std::string script;
    // The seven key names K0 to K6 differ but give keys of 16 characters each, so the writes must
    // not come out grouped by key.
    for (int i = 0; i < 20000; ++i)
        script += "HKEY_CURRENT_USER\\Software\\Many\\K" + std::to_string(i % 7) + "\\V" + std::to_string(i) +
                  "=" + std::to_string(i) + "\n";
    const Load load = LoadBytes(script);
    EXPECT_TRUE(load.ok);
    ASSERT_EQ(load.written.size(), 20000u);
    // One key length: file order.
    for (int i = 0; i < 20000; ++i)
        ASSERT_EQ(load.written[i].value, std::to_string(i));
}

// Hands out its bytes, then fails as a disk does.
ssize_t ReadThenFail(void* cookie, char* buffer, size_t size) {
    auto* rest = static_cast<std::string*>(cookie);
    // With errno set, -1 makes the stream report an error rather than the end of the file.
    if (rest->empty()) {
        errno = EIO;
        return -1;
    }
    const size_t n = std::min(size, rest->size());
    rest->copy(buffer, n);
    rest->erase(0, n);
    return static_cast<ssize_t>(n);
}

TEST(LoadScript, AReadFailureFailsTheScriptAndWritesTheDeferredEntriesRead) {
    // The last line breaks off in the middle of a root name; Next returns the error instead of
    // this piece, so no parse message is printed for it.
    std::string bytes =
        "HKEY_USERS\\Software\\Read\\V=1\nHKEY_LOCAL_MACHINE\\Software\\Read=1\nHKEY_LOCAL_MA";
    cookie_io_functions_t io{};
    io.read = ReadThenFail;
    FILE* in = fopencookie(&bytes, "r", io);
    ASSERT_NE(in, nullptr);
    Capture out;
    std::vector<std::string> written;
    Session session;
    session.out = out.file();
    session.resolve = FakeSearch;
    session.write = [&](const RegScriptEntry& e) {
        written.push_back(e.key);
        return true;
    };
    EXPECT_FALSE(LoadScript(in, "dir/s.ksf", session));
    std::fclose(in);
    EXPECT_EQ(out.text(), "Error: cannot read dir/s.ksf -- registration failed\n");
    // The same key twice: first the HKEY_LOCAL_MACHINE line, written at once, then the HKEY_USERS
    // line, whose V became the value name.
    EXPECT_EQ(written, (std::vector<std::string>{"Software\\Read", "Software\\Read"}));
}

// Mutated scripts never crash the loader (the sanitizers watch every access),
// and whatever it writes is a well-formed entry.
TEST(LoadScript, SurvivesRandomlyMutatedScripts) {
    const std::string seed = "REGEDIT\n"
                             "HKEY_CLASSES_ROOT\\.ksf=keysmith ; remark\n"
                             "HKEY_CURRENT_USER\\Software\\Demo\\Level=3\n"
                             "HKEY_LOCAL_MACHINE\\Software\\Run\\App=app.exe -x # remark\n"
                             "HKEY_USERS\\.Default\\Env\\Lang=en\r\n"
                             "HKEY_LOCAL_MACHINE\\Software\\Ver=1.5\n";
    // A fixed seed, so that a failing round comes up again on the next run.
    std::mt19937 rng(20261226);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes = seed;
        const int edits = 1 + static_cast<int>(rng() % 8);
        // An edit may erase everything; the loop stops then, as rng() % 0 is undefined.
        for (int e = 0; e < edits && !bytes.empty(); ++e) {
            const size_t at = rng() % bytes.size();
            switch (rng() % 4) {
            case 0:
                bytes[at] = static_cast<char>(rng());
                break;
            case 1:
                bytes.insert(at, 1, "\\=;#\n\r\0 ."[rng() % 10]);
                break;
            case 2:
                bytes.erase(at, 1 + rng() % 16);
                break;
            default:
                // Up to 1199 characters are copied, so lines longer than the limit can come up
                // too.
                bytes.insert(at, bytes.substr(rng() % bytes.size(), rng() % 1200));
                break;
            }
        }
        SCOPED_TRACE(bytes);
        const Load load = LoadBytes(bytes);
        // Failures are exactly the scripts with messages.
        ASSERT_EQ(load.ok, load.printed.empty());
        for (const Written& w : load.written) {
            ASSERT_TRUE(w.root == HKEY_CLASSES_ROOT || w.root == cu || w.root == lm || w.root == us);
            for (const std::string* field : {&w.key, &w.valueName, &w.value}) {
                // The s suffix puts the NUL into the set searched for; without it the set would be
                // empty.
                ASSERT_EQ(field->find_first_of("\0\n"s), std::string::npos) << *field;
                ASSERT_LE(field->size(), kMaxLineChars);
            }
            if (w.root == lm || w.root == HKEY_CLASSES_ROOT) {
                ASSERT_EQ(w.valueName, "");
            }
        }
    }
}

} // namespace
} // namespace keysmith
