// The real AC1009 drawings, read as the independent reader reads them
// (dwg_oracle.mjs prints its values), and damaged or later files refused.
#include "dwg_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kData = DWG_DATA_DIR;

class DwgFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(adk_start(1, 1, 1, 1), 0);
        adk_install_dwg_reader();
    }
    void TearDown() override { adk_stop(); }
};

// Every fixture, value for value. The oracle reports neither an elevation
// in a 2-D centre nor colours by layer; those are compared elsewhere.
TEST_F(DwgFiles, ReadAsTheIndependentReaderReadsThem) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(kData))
        if (e.path().extension() == ".DWG") files.push_back(e.path().string());
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 27u);
    auto theirs = dwgoracle::theirs(files);
    ASSERT_EQ(theirs.size(), files.size()) << "the independent reader did not run";
    for (const auto& f : files) {
        std::string name = std::filesystem::path(f).filename().string(), error;
        std::vector<std::string> mine = dwgoracle::ours(f, error);
        ASSERT_TRUE(error.empty()) << name << ": " << error;
        auto t = theirs[name];
        dwgoracle::mend(name, t);
        dwgoracle::mend_layers(mine, t);
        dwgoracle::expect_match(mine, t, name);
    }
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Tests run in parallel processes: each names its files after itself.
std::string scratch(const std::string& name, const std::string& bytes) {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string p = std::string(DWG_SCRATCH_DIR) + "/" + (t ? t->name() + std::string(".") : "") + name;
    std::filesystem::create_directories(DWG_SCRATCH_DIR);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

uint16_t le16(const std::string& d, size_t at) {
    return static_cast<uint8_t>(d[at]) | static_cast<uint16_t>(static_cast<uint8_t>(d[at + 1]) << 8);
}
uint32_t le32(const std::string& d, size_t at) {
    return le16(d, at) | static_cast<uint32_t>(le16(d, at + 2)) << 16;
}
void put16(std::string& d, size_t at, uint32_t v) {
    d[at] = static_cast<char>(v & 0xff), d[at + 1] = static_cast<char>((v >> 8) & 0xff);
}
void put32(std::string& d, size_t at, uint32_t v) {
    put16(d, at, v & 0xffff), put16(d, at + 2, v >> 16);
}
// The checksum of the n bytes at at, stored after them, as the real files
// carry it (the damage test below checks it on a real header).
void checksum(std::string& d, size_t at, size_t n) {
    uint16_t c = 0xC0C1;
    for (size_t i = at; i < at + n; ++i) {
        c ^= static_cast<uint8_t>(d[i]);
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
    }
    put16(d, at + n, c);
}
void header_checksum(std::string& d) {
    checksum(d, 0, 0x6bd);
}

std::string error_of(const std::string& bytes) {
    int32_t f = adk_rd_open(scratch("damaged.dwg", bytes).c_str(), nullptr);
    if (f) adk_rd_close(f);
    return f ? "" : adk_last_error();
}

// Versions before and after AC1009 by their version string, named so, and
// every truncation of a real file: refused with a reason.
TEST_F(DwgFiles, OtherVersionsAndTruncatedFilesAreRefused) {
    std::string good = slurp(kData + "/INSERT1.DWG");
    ASSERT_GT(good.size(), 0x700u);
    const std::pair<const char*, const char*> versions[] = {{"AC1012", "after"},  {"AC1015", "after"},
                                                            {"AC1032", "after"},  {"AC1006", "before"},
                                                            {"AC2.10", "before"}, {"AC1.50", "before"}};
    for (const auto& [v, when] : versions) {
        std::string other = good;
        other.replace(0, 6, v);
        EXPECT_EQ(error_of(other), std::string("DWG version ") + v + " " + when + " AC1009 is not read");
    }
    for (size_t n = 0; n < good.size(); n += 7) {
        EXPECT_EQ(adk_rd_open(scratch("cut.dwg", good.substr(0, n)).c_str(), nullptr), 0) << n;
        EXPECT_STRNE(adk_last_error(), "");
    }
    // A checksum that does not verify, of the header, an entity, a layer and
    // a block entry and the auxiliary header, is said so.
    for (size_t at :
         {size_t{0x100}, size_t{0x6cf + 20}, size_t{0x7ba + 5}, size_t{0x76d + 3}, good.size() - 100}) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x10);
        EXPECT_NE(error_of(bad).find("checksum"), std::string::npos) << at << ": " << adk_last_error();
    }
}

// Every byte of the header's section addresses and sizes and of its table
// descriptors, damaged and the header's checksum made right again. What must
// come back: a byte left as it was reads as the file does; a section's
// address or size refuses the file, naming the section; the flag bytes above
// the block and extra section sizes and a descriptor's two unused bytes are
// not read, nor are the item size and address of an empty table; a table's
// item size or address refuses the file naming the table, and so does a
// count past the entries the file holds or below an entry the drawing names
// (INSERT1 names its block, its layer, that layer's line type and the header's
// text style); a count below entries nothing names reads the drawing with
// the table cut to it.
TEST_F(DwgFiles, DamagedHeaderAddressesAndCountsGiveWhatTheyMust) {
    const std::string good = slurp(kData + "/INSERT1.DWG");
    std::string same = good;
    header_checksum(same);
    ASSERT_EQ(same, good) << "the header checksum is not the one the real files carry";
    std::string error;
    const auto original = dwgoracle::ours(scratch("good.dwg", good), error);
    ASSERT_TRUE(error.empty()) << error;
    struct Table {
        size_t at;
        int type; // the kit's, -1 the block table
        const char* name;
        bool named;
    };
    const Table tables[] = {{0x2c, -1, "block", true},
                            {0x36, ADK_TBL_LAYER, "layer", true},
                            {0x40, ADK_TBL_STYLE, "style", true},
                            {0x4a, ADK_TBL_LTYPE, "line type", true},
                            {0x54, ADK_TBL_VIEW, "view", false},
                            {0x3ef, ADK_TBL_UCS, "UCS", false},
                            {0x500, ADK_TBL_VPORT, "viewport", false},
                            {0x512, ADK_TBL_APPID, "application", false},
                            {0x522, ADK_TBL_DIMSTYLE, "dimension style", false}};
    const char* sections[] = {"entity section", "entity section",       "block section",
                              "block section",  "extra entity section", "extra entity section"};
    auto entities = [](const std::vector<std::string>& lines) {
        std::vector<std::string> e;
        for (const auto& l : lines)
            if (l.rfind("E|", 0) == 0 || l.rfind("B|", 0) == 0) e.push_back(l);
        return e;
    };
    int reads = 0, refusals = 0, cuts = 0;
    auto damage = [&](size_t at, const std::string& refusal, const Table* cut_table) {
        for (int v : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
            std::string bad = good;
            bad[at] = static_cast<char>(v);
            header_checksum(bad);
            const std::string what = "byte " + std::to_string(at) + " = " + std::to_string(v);
            error.clear();
            auto got = dwgoracle::ours(scratch("damaged.dwg", bad), error);
            if (bad == good || refusal.empty()) {
                EXPECT_TRUE(error.empty()) << what << ": " << error;
                EXPECT_EQ(got, original) << what;
                ++reads;
            } else if (refusal == "cut") {
                const uint16_t count = le16(bad, cut_table->at + 2);
                if (count > le16(good, cut_table->at + 2)) {
                    EXPECT_NE(error.find(std::string("the ") + cut_table->name + " table"), std::string::npos)
                        << what << ": " << error;
                    ++refusals;
                    continue;
                }
                ASSERT_TRUE(error.empty()) << what << ": " << error;
                EXPECT_EQ(entities(got), entities(original)) << what;
                int32_t f = adk_rd_open(scratch("damaged.dwg", bad).c_str(), nullptr), n = -1;
                ASSERT_NE(f, 0);
                ASSERT_EQ(adk_rd_table_begin(f, cut_table->type, &n), 0);
                EXPECT_EQ(n, count) << what;
                adk_rd_close(f);
                ++cuts;
            } else {
                EXPECT_NE(error.find(refusal), std::string::npos) << what << ": " << error;
                ++refusals;
            }
        }
    };
    for (size_t at = 0x14; at < 0x2c; ++at) {
        bool flag = at == 0x23 || at == 0x2b;
        damage(at, flag ? "" : std::string("the ") + sections[(at - 0x14) / 4], nullptr);
    }
    for (const Table& t : tables) {
        const std::string refusal = std::string("the ") + t.name + " table";
        const bool empty = le16(good, t.at + 2) == 0;
        for (size_t at = t.at; at < t.at + 10; ++at) {
            const size_t field = at - t.at; // 0-1 item size, 2-3 count, 4-5 unused, 6-9 address
            if (field == 4 || field == 5)
                damage(at, "", nullptr);
            else if (field == 2 || field == 3)
                damage(at, t.named ? refusal : "cut", &t);
            else
                damage(at, empty ? "" : refusal, nullptr);
        }
    }
    // every outcome is met, each more than once
    EXPECT_GT(reads, 10);
    EXPECT_GT(refusals, 100);
    EXPECT_GT(cuts, 1);
}

// The guards of the entity sections, each met by a real file damaged at
// that field with its checksum made right again: an entity reaching past
// the end of its section, a handle longer than 8 bytes, and jumps to the
// end of the extra entity section and of the entity section.
TEST_F(DwgFiles, DamagedEntityFieldsAreRefusedWithTheirReason) {
    struct Case {
        const char* file;
        const char* what;
        std::function<void(std::string&)> damage;
        const char* reason;
    };
    const Case cases[] = {
        {"INSERT1.DWG", "the block section's last entity made to reach into the auxiliary header",
         [](std::string& d) {
             size_t bs = le32(d, 0x1c), end = bs + (le32(d, 0x20) & 0xffffff), last = bs;
             for (size_t p = bs; p < end; p += le16(d, p + 2))
                 last = p;
             size_t aux = le32(d, 0x24) + (le32(d, 0x28) & 0xffffff) + 16;
             size_t land = aux + 20; // past its sentinel and counts: no reader checks those bytes
             put16(d, last + 2, static_cast<uint32_t>(land + 2 - last));
             checksum(d, last, land - last);
             checksum(d, aux + 16, 170 - 34); // the auxiliary header's own
         },
         "bad entity size"},
        {"LINE1.DWG", "a handle of 9 bytes",
         [](std::string& d) {
             size_t p = le32(d, 0x14);
             ASSERT_EQ(static_cast<uint8_t>(d[p + 1]), 0x24); // no z stored, a handle: it follows the flags
             d[p + 8] = 9;
             checksum(d, p, le16(d, p + 2) - 2u);
         },
         "handle longer than 8 bytes"},
        {"JUMP1.DWG", "a jump to the end of the extra entity section",
         [](std::string& d) {
             size_t p = le32(d, 0x14);
             ASSERT_EQ(d[p], 18);
             put32(d, p + 4, 0x80000000u | (le32(d, 0x28) & 0xffffff));
             checksum(d, p, 8);
         },
         "jump outside the extra entity section"},
        {"JUMP1.DWG", "a jump back to the end of the entity section",
         [](std::string& d) {
             size_t xs = le32(d, 0x24), p = xs + le16(d, xs + 2); // after the polyline
             ASSERT_EQ(d[p], 18);
             put32(d, p + 4, le32(d, 0x18));
             checksum(d, p, 8);
         },
         "jump outside the entity section"},
    };
    for (const Case& c : cases) {
        std::string bytes = slurp(kData + "/" + c.file);
        ASSERT_TRUE(error_of(bytes).empty()) << c.file;
        c.damage(bytes);
        EXPECT_EQ(error_of(bytes), c.reason) << c.file << ": " << c.what;
    }
}

} // namespace
