// Real AC1009 drawings through the layer's read calls: chains that cross the
// DWG sections, blocks with their inserts, the empty drawing's extents and
// the refusal of later versions.
#include "build.h"
#include "report.h"

#include "sorrelin/autodirect.h"

#include <filesystem>
#include <fstream>

using namespace cadtest;

namespace {

std::string data(const char* name) {
    return std::string(CADXFER_TEST_DIR) + "/data/dwg/" + name;
}

class DwgReading : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ad_genInitRead(), 0); }
    void TearDown() override {
        if (file_) ad_rdCloseFile(file_);
        ad_genQuitRead();
    }
    void open(const std::string& path) {
        ASSERT_EQ(ad_rdOpenFile(path.c_str(), &file_), 0) << adk_last_error();
        ASSERT_EQ(ad_rdInitGetNext(file_), 0);
    }
    int32_t file_ = 0;
};

} // namespace

// The polyline lies in the extra entity section, its vertices back in the
// entity section: one chain of four records all the same.
TEST_F(DwgReading, PolylineAcrossAJumpIsOneChain) {
    open(data("JUMP1.DWG"));
    RecPtr r = new_rec();
    const int64_t* id = nullptr;
    ASSERT_EQ(ad_rdGetNext(file_, &id, r.get()), 0);
    EXPECT_EQ(r->hdr.enttype, ADK_POLYLINE);
    EXPECT_EQ(r->body.polyline.flags & 1, 1);
    const double want[3][2] = {{0, 0}, {1, 1}, {1, 0}};
    const AdEntRec* v = r->next;
    for (const auto& p : want) {
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->hdr.enttype, ADK_VERTEX);
        EXPECT_EQ(v->body.vertex.pt[0], p[0]);
        EXPECT_EQ(v->body.vertex.pt[1], p[1]);
        v = v->next;
    }
    EXPECT_EQ(v, nullptr);
    EXPECT_EQ(ad_rdGetNext(file_, &id, r.get()), -1);
}

TEST_F(DwgReading, BlockAndItsInsert) {
    open(data("INSERT1.DWG"));
    ASSERT_EQ(ad_rdInitGetNextBlock(file_), 0);
    AdBlockRec* b = nullptr;
    ASSERT_EQ(ad_rdGetNextBlock(file_, &b), 0);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->hdr.name, "BLOCK1");
    ASSERT_NE(b->entities, nullptr);
    EXPECT_EQ(b->entities->first->hdr.enttype, ADK_LINE);
    EXPECT_EQ(b->entities->first->body.line.start[2], -1);
    EXPECT_EQ(b->entities->next, nullptr);
    ad_genFreeBlock(b);
    EXPECT_EQ(ad_rdGetNextBlock(file_, &b), -1);
    // the erased LINE before it is not handed out
    ASSERT_EQ(ad_rdInitGetNext(file_), 0);
    RecPtr r = new_rec();
    const int64_t* id = nullptr;
    ASSERT_EQ(ad_rdGetNext(file_, &id, r.get()), 0);
    ASSERT_EQ(r->hdr.enttype, ADK_INSERT);
    EXPECT_STREQ(r->body.insert.name, "BLOCK1");
    EXPECT_EQ(r->body.insert.scale[0], 0.5);
    EXPECT_NEAR(r->body.insert.rotation, 30, 1e-12);
    EXPECT_EQ(r->body.insert.pt[2], 3); // its elevation
    EXPECT_EQ(ad_rdGetNext(file_, &id, r.get()), -1);
}

// An empty drawing states its extents reversed at 1e20; the layer turns them
// as it does for DXF.
TEST_F(DwgReading, EmptyDrawingsExtentsAreTurned) {
    open(data("BLANK.DWG"));
    AdHdrVars* h = nullptr;
    ASSERT_EQ(ad_rdGetHdrVar(file_, &h), 0);
    EXPECT_EQ(h->extmin[0], -1e20);
    EXPECT_EQ(h->extmax[0], 1e20);
    EXPECT_STREQ(h->acadver, "AC1009");
    EXPECT_STREQ(h->clayer, "0");
}

TEST_F(DwgReading, LaterVersionsFailWithTheirReason) {
    std::ifstream in(data("LINE1.DWG"), std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    bytes.replace(0, 6, "AC1015");
    std::string path = scratch("r2000.dwg");
    std::ofstream(path, std::ios::binary) << bytes;
    int32_t f = 0;
    EXPECT_EQ(ad_rdOpenFile(path.c_str(), &f), -1);
    EXPECT_EQ(f, 0);
    EXPECT_STREQ(adk_last_error(), "DWG version AC1015 after AC1009 is not read");
}
