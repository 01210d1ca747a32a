// Drawings written by ezdxf (R12, R2000, R2018, made by ezdxf_oracle.py
// before the tests run) read entity by entity as ezdxf itself reads them.
#include "report.h"

using namespace cadtest;

namespace {

class EzdxfFiles : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override { ASSERT_EQ(ad_genInitRead(), 0); }
    void TearDown() override { ad_genQuitRead(); }
};

std::string fixture(const std::string& name) {
    return std::string(CADXFER_FIXTURE_DIR) + "/" + name;
}

} // namespace

// The values are parsed from the same digits on both sides.
TEST_P(EzdxfFiles, ReadAsEzdxfReportsThem) {
    std::string base = fixture(std::string("ezdxf_") + GetParam());
    auto expected = lines_of(slurp(base + ".txt"));
    ASSERT_FALSE(expected.empty());
    expect_reports_match(expected, cadxfer_report(base + ".dxf"), 1e-12, GetParam());
}

// The same drawings written by ezdxf as binary DXF; reals come as their
// eight bytes, so they agree to the last bit with the ASCII digits only as
// far as those digits go.
TEST_P(EzdxfFiles, BinaryFileReadsAsItsAsciiTwin) {
    std::string base = fixture(std::string("ezdxf_") + GetParam());
    expect_reports_match(lines_of(slurp(base + ".txt")), cadxfer_report(base + "_bin.dxf"), 1e-15,
                         std::string(GetParam()) + " binary");
}

INSTANTIATE_TEST_SUITE_P(Versions, EzdxfFiles, ::testing::Values("R12", "R2000", "R2018"));
