// The real AC1009 drawings, read as the independent reader reads them
// (dwg_oracle.mjs prints its values), and damaged or later files refused.
#include "dwg_oracle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

std::string scratch(const std::string& name, const std::string& bytes) {
    std::string p = std::string(DWG_SCRATCH_DIR) + "/" + name;
    std::filesystem::create_directories(DWG_SCRATCH_DIR);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
}

// A later version by its version string, and every truncation of a real
// file and every single-byte damage of its header's addresses and counts:
// each gives a failure with a reason or a reading, never a crash.
TEST_F(DwgFiles, LaterVersionsAndDamagedFilesAreRefused) {
    std::string good = slurp(kData + "/INSERT1.DWG");
    ASSERT_GT(good.size(), 0x700u);
    for (const char* v : {"AC1012", "AC1014", "AC1015", "AC1032"}) {
        std::string later = good;
        later.replace(0, 6, v);
        EXPECT_EQ(adk_rd_open(scratch("later.dwg", later).c_str(), nullptr), 0);
        EXPECT_NE(std::string(adk_last_error()).find("after AC1009"), std::string::npos) << adk_last_error();
    }
    for (size_t n = 0; n < good.size(); n += 7) {
        EXPECT_EQ(adk_rd_open(scratch("cut.dwg", good.substr(0, n)).c_str(), nullptr), 0) << n;
        EXPECT_STRNE(adk_last_error(), "");
    }
    // The header's checksum made to verify again, so that the addresses
    // and counts themselves are what is checked.
    auto rechecksum = [](std::string& b) {
        uint16_t c = 0xC0C1;
        for (size_t i = 0; i < 0x6bd; ++i) {
            c ^= static_cast<uint8_t>(b[i]);
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
        }
        b[0x6bd] = static_cast<char>(c & 0xff), b[0x6be] = static_cast<char>(c >> 8);
    };
    std::string same = good;
    rechecksum(same);
    ASSERT_EQ(same, good) << "the header checksum is not the one the real files carry";
    for (size_t at :
         {0x14, 0x15, 0x17, 0x18,  0x1b,  0x1c,  0x1f,  0x20,  0x22,  0x23,  0x24,  0x27,  0x28, 0x2a,
          0x2b, 0x2c, 0x2e, 0x30,  0x34,  0x36,  0x38,  0x3c,  0x40,  0x42,  0x46,  0x4a,  0x4c, 0x50,
          0x54, 0x56, 0x5a, 0x3ef, 0x3f1, 0x3f5, 0x500, 0x502, 0x512, 0x514, 0x522, 0x524, 0x528})
        for (int v : {0x00, 0x01, 0x7f, 0x80, 0xff}) {
            std::string bad = good;
            bad[at] = static_cast<char>(v);
            rechecksum(bad);
            int32_t f = adk_rd_open(scratch("bad.dwg", bad).c_str(), nullptr);
            if (f)
                adk_rd_close(f);
            else
                EXPECT_STRNE(adk_last_error(), "") << at;
        }
    // A checksum that does not verify, of the header, an entity, a layer and
    // a block entry and the auxiliary header, is said so.
    for (size_t at :
         {size_t{0x100}, size_t{0x6cf + 20}, size_t{0x7ba + 5}, size_t{0x76d + 3}, good.size() - 100}) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0x10);
        EXPECT_EQ(adk_rd_open(scratch("crc.dwg", bad).c_str(), nullptr), 0) << at;
        EXPECT_NE(std::string(adk_last_error()).find("checksum"), std::string::npos) << adk_last_error();
    }
}

} // namespace
