// DWG files written through the layer, read back by cadxfer and by the
// independent reader (dwg_oracle.mjs): drawings built here for each DWG
// kind, the real drawings read and written again, their structure against
// the real files', the same drawing as DWG and as DXF, and failed writes.
#include "build.h"
#include "dwg_oracle.h"
#include "report.h"

#include "sorrelin/autodirect/testing.h"

#include <filesystem>

using namespace cadtest;

namespace {

std::string data(const std::string& name) {
    return std::string(CADXFER_TEST_DIR) + "/data/dwg/" + name;
}

class DwgWriting : public ReadWrite {
  protected:
    void TearDown() override {
        adk_testing_fail_write(0);
        ReadWrite::TearDown();
    }
};

bool is_dxf(int32_t kind) {
    return kind >= 100;
}

// Reads in through the layer and writes it again as kind to out.
void rewrite(const std::string& in, const std::string& out, int32_t kind) {
    int32_t r = 0, w = 0;
    ASSERT_EQ(ad_rdOpenFile(in.c_str(), &r), 0) << adk_last_error();
    ASSERT_EQ(ad_wrtOpenFile(out.c_str(), &w, kind), 0) << adk_last_error();
    AdHdrVars* h = nullptr;
    ASSERT_EQ(ad_rdGetHdrVar(r, &h), 0);
    AdHdrVars hdr = *h;
    ASSERT_EQ(ad_wrtPutHdrVar(w, &hdr, kind), 0);
    if (is_dxf(kind)) {
        ASSERT_EQ(ad_wrtDxfInitTableSection(w), 0);
    }
    for (int32_t t = 0; t < 8; ++t) {
        int32_t n = 0;
        AdTblRec** e = nullptr;
        ASSERT_EQ(ad_rdGetTbl(r, t, &n, &e), 0);
        EXPECT_EQ(ad_wrtPutTbl(w, kind, t, n, e), 0) << adk_last_error();
        for (int32_t k = 0; k < n; ++k)
            std::free(e[k]);
        std::free(e);
    }
    if (is_dxf(kind)) {
        ASSERT_EQ(ad_wrtDxfEndSection(w), 0);
    }
    std::vector<AdBlockRec*> blocks;
    ASSERT_EQ(ad_rdInitGetNextBlock(r), 0);
    for (AdBlockRec* b = nullptr; ad_rdGetNextBlock(r, &b) == 0;)
        if (b) blocks.push_back(b);
    EXPECT_EQ(ad_wrtPutBlockSection(w, kind, static_cast<int32_t>(blocks.size()), blocks.data()), 0)
        << adk_last_error();
    for (AdBlockRec* b : blocks)
        ad_genFreeBlock(b);
    ASSERT_EQ(ad_wrtInitEntitySection(w), 0);
    ASSERT_EQ(ad_rdInitGetNext(r), 0);
    for (;;) {
        RecPtr rec = new_rec();
        if (ad_rdGetNext(r, nullptr, rec.get()) != 0) break;
        EXPECT_EQ(ad_wrtPutThis(w, rec.get()), 0) << adk_last_error();
    }
    ad_rdCloseFile(r);
    ASSERT_EQ(ad_wrtCloseFile(w), 0) << adk_last_error();
}

std::vector<std::string> fixtures() {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(data("")))
        if (e.path().extension() == ".DWG") files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

// Every real drawing read and written again reads back as the original
// reads, in cadxfer and in the independent reader.
TEST_F(DwgWriting, RealDrawingsWrittenAgainReadBackEqual) {
    std::vector<std::string> written;
    for (const auto& name : fixtures()) {
        written.push_back(scratch("again_" + name));
        rewrite(data(name), written.back(), AD_KIND_DWG);
    }
    ASSERT_EQ(written.size(), 27u);
    auto theirs = dwgoracle::theirs(written);
    ASSERT_EQ(theirs.size(), written.size()) << "the independent reader did not run";
    for (const auto& path : written) {
        std::string name = std::filesystem::path(path).filename().string(), error, error2;
        auto orig = dwgoracle::ours(data(name.substr(6)), error);
        auto again = dwgoracle::ours(path, error2);
        ASSERT_TRUE(error2.empty()) << name << ": " << error2;
        dwgoracle::expect_match(again, orig, name);
        auto t = theirs[name];
        dwgoracle::mend(name, t);
        dwgoracle::expect_match(again, t, name + " (independent reader)");
    }
}
