// The leak report read from trace and string files made here: counts and
// offsets that the files do not back, and a bounded mutation loop.
#include "groundwork_report.h"
#include "groundwork_trace.h"

#include "sorrelin/win32.h"

#include "scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using sorrelin_test::read_file;

// Builds the bytes of a trace file: the header, then the records as they lie in memory. The count
// is passed apart from the records so that a test can claim more than the file holds, while
// last_ordinal follows the real number.
std::string trace_bytes(uint32_t count, const std::vector<TraceRecord>& records) {
    TraceHeader h{};
    std::memcpy(h.magic, "FERP", 4);
    h.record_count = count;
    h.last_ordinal = uint32_t(records.size());
    std::string b(reinterpret_cast<const char*>(&h), sizeof h);
    b.append(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TraceRecord));
    return b;
}

// Writes both byte strings to scratch files, passes them to trDumpTrace as open handles and
// returns what reached the log. The log settings belong to the whole process, so dump sets them
// anew each time and TearDown switches them off.
class Dump : public ::testing::Test, protected sorrelin_test::ScratchDir {
  protected:
    // Alternates between log0 and log1, so two dumps in a row use different names and a long loop
    // still leaves only two log files.
    int round = 0;
    void SetUp() override { make("trace_dump_test"); }
    void TearDown() override {
        HRSetLogErrFlags(0);
        // This name still lies in dir, so remove() has to come last.
        HRSetLogFilename((dir + "/closed").c_str());
        remove();
    }
    // The report of trDumpTrace over the two files' bytes.
    std::string dump(const std::string& trace, const std::string& strings) {
        const std::string t = dir + "/t.rct", s = dir + "/t.rcs";
        const std::string log = dir + "/log" + std::to_string(round++ % 2); // a new name starts a new file
        // The temporary stream closes at the end of the statement, so the bytes are written out
        // before the file is opened for reading.
        std::ofstream(t, std::ios::binary) << trace;
        std::ofstream(s, std::ios::binary) << strings;
        HRSetLogFilename(log.c_str());
        HRSetLogErrFlags(1);
        HANDLE tf = CreateFileA(t.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        HANDLE sf = CreateFileA(s.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(tf, INVALID_HANDLE_VALUE);
        EXPECT_NE(sf, INVALID_HANDLE_VALUE);
        trDumpTrace(tf, sf);
        CloseHandle(tf);
        CloseHandle(sf);
        HRSetLogFilename((dir + "/other").c_str()); // closes the log, so it reads whole
        return read_file(log);
    }
};

// The explicit length keeps the embedded NULs. The path takes bytes 0 to 8, the first site starts
// at 9 and the second at 22, the offsets the records use.
const std::string strings = std::string("/bin/app\0A::AddRef(1)\0B::AddRef(2)\0", 35);

} // namespace

TEST_F(Dump, CountsAndOffsetsTheFilesDoNotBackAreNotRead) {
    const std::vector<TraceRecord> records = {
        {0, 0, 0, 0}, {0x1000, 1, 1, 0x80000000u | 9}, {0x2000, 2, 1, 0x80000000u | 22}};
    struct Case {
        const char* name;
        std::string trace, strings;
        std::vector<std::string> lines;
    };
    std::vector<TraceRecord> outside = records;
    outside[2].site = 0x80000000u | 5000;
    // The cut at 24 + 16 * 2 + 8 keeps the header, the empty record, the record of 1000 and half
    // of the one of 2000. The strings cut at 30 leave the site at 22 without its NUL, so it is
    // expected as an empty name.
    const Case cases[] = {
        {"as written",
         trace_bytes(3, records),
         strings,
         {"\t    1000 (1) A::AddRef(1)\n", "\t    2000 (1) B::AddRef(2)\n"}},
        {"count past the records",
         trace_bytes(1000000, records),
         strings,
         {"\t    1000 (1) A::AddRef(1)\n", "\t    2000 (1) B::AddRef(2)\n"}},
        {"record cut short",
         trace_bytes(3, records).substr(0, 24 + 16 * 2 + 8),
         strings,
         {"\t    1000 (1) A::AddRef(1)\n"}},
        {"offset outside the string file", trace_bytes(3, outside), strings, {"\t    2000 (1) \n"}},
        {"string unterminated at the end",
         trace_bytes(3, records),
         strings.substr(0, 30),
         {"\t    1000 (1) A::AddRef(1)\n", "\t    2000 (1) \n"}},
        {"header cut short",
         std::string("FERP\0\0\0\0\5", 9),
         strings,
         {"NO REFERENCE COUNT Leaks Detected!!\n"}},
    };
    for (const auto& c : cases) {
        const std::string report = dump(c.trace, c.strings);
        for (const auto& l : c.lines)
            EXPECT_NE(report.find(l), std::string::npos) << c.name << "\n" << report;
        if (std::string(c.name) == "record cut short") {
            EXPECT_EQ(report.find("2000"), std::string::npos) << report;
        }
    }
    // A file of no bytes cannot be mapped. The exact comparison also demands that nothing else is
    // logged.
    EXPECT_EQ(dump(trace_bytes(3, records), ""), "TRACE REFCNT: Unable to Create File Mapping of DB File\n");
    EXPECT_EQ(dump("", strings), "TRACE REFCNT: Unable to Create File Mapping of Trace File\n");
}

TEST_F(Dump, MutatedFilesNeverCrashTheReport) {
    std::vector<TraceRecord> records = {{0, 0, 0, 0}};
    // The 59 records share seven addresses, so objects have histories to walk: i = 3 gives 0x1030,
    // count 3, an AddRef, site 22.
    for (uint32_t i = 1; i < 60; ++i)
        records.push_back(
            TraceRecord{0x1000u + (i % 7) * 16, i, i % 4, (i % 2 ? 0x80000000u : 0) | (i % 3 ? 9 : 22)});
    const std::string trace = trace_bytes(uint32_t(records.size()), records);
    // The fixed seed repeats the same edits in each run, so a failing round can be reached again.
    std::mt19937 random(20261226);
    for (int round = 0; round < 1500; ++round) {
        std::string t = trace, s = strings;
        std::string& target = round % 3 == 0 ? s : t;
        const int edits = 1 + int(random() % 8);
        // A resize to 0 can empty target, and random() % 0 is undefined, so the edits stop there.
        for (int e = 0; e < edits && !target.empty(); ++e) {
            const size_t at = random() % target.size();
            switch (random() % 4) {
            case 0:
                target[at] = char(random());
                break;
            case 1:
                target[at] = char(0xFF);
                break;
            case 2:
                target.resize(at);
                break;
            default:
                target.insert(at, 1 + random() % 20, char(random()));
                break;
            }
        }
        const std::string report = dump(t, s);
        ASSERT_FALSE(report.empty()) << round; // every dump says something
    }
}
