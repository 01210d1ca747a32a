// GDAL's DXF driver as a second reader: it agrees with cadxfer on the
// geometry of ezdxf's files, and a file GDAL writes reads as GDAL wrote it.
#include "report.h"

using namespace cadtest;

namespace {

// Holds only the reader's init and quit; each test opens and closes its own file between them.
struct DxfGdalFiles : ::testing::Test {
    void SetUp() override { ASSERT_EQ(ad_genInitRead(), 0); }
    void TearDown() override { ad_genQuitRead(); }
};

// Folds the handle's bytes into one number, most significant first, and prints it without leading
// zeros, the form in which the GDAL report is looked up. Final bytes 01 and 2F after zeros give
// 0x01 << 8 | 0x2F = 0x12F, printed as 12F.
std::string hex_handle(const AdEntRec* r) {
    uint64_t h = 0;
    for (uint8_t b : r->hdr.handle)
        h = h << 8 | b;
    // A 64-bit number takes at most 16 hex digits and the closing zero, so 24 is enough.
    char s[24];
    std::snprintf(s, sizeof s, "%llX", static_cast<unsigned long long>(h));
    return s;
}

// Vertices of the kinds whose GDAL geometry is their own points: lines,
// points, texts and inserts (their insertion point), straight polylines.
bool own_points(const AdEntRec* r, std::vector<double>& v) {
    // On false, v may already hold some points, as when a later vertex of a polyline has a bulge,
    // so a caller must drop v then.
    switch (r->hdr.enttype) {
    case ADK_LINE:
        add(v, r->body.line.start), add(v, r->body.line.end);
        return true;
    case ADK_POINT:
        add(v, r->body.point.pt);
        return true;
    case ADK_TEXT:
        add(v, r->body.text.pt);
        return true;
    case ADK_INSERT:
        if (r->body.insert.cols > 1 || r->body.insert.rows > 1) return false; // a point a copy
        add(v, r->body.insert.pt);
        return true;
    case ADK_POLYLINE:
        // The mask is 81. An open 3D polyline has flag 8, and 8 & 81 is 0, so it is still
        // compared.
        if (r->body.polyline.flags & (1 | 16 | 64)) return false; // closed rings and meshes come as faces
        // Starts at r->next because the head record is the polyline itself; its vertices follow it
        // in the chain.
        for (const AdEntRec* p = r->next; p; p = p->next) {
            if (p->body.vertex.bulge != 0) return false; // arcs are tessellated
            add(v, p->body.vertex.pt);
        }
        return true;
    default:
        return false;
    }
}

std::string joined(const std::vector<double>& v) {
    std::string s;
    for (double x : v)
        s += (s.empty() ? "" : " ") + fmt(x);
    return s;
}

} // namespace

TEST_F(DxfGdalFiles, GdalAgreesOnTheGeometryOfEzdxfFiles) {
    for (const char* version : {"R12", "R2000"}) {
        std::string path = std::string(CADXFER_FIXTURE_DIR) + "/ezdxf_" + version + ".dxf";
        int32_t f = 0;
        ASSERT_EQ(ad_rdOpenFile(path.c_str(), &f), 0);
        ASSERT_EQ(ad_rdInitGetNext(f), 0);
        std::map<std::string, std::string> ours;
        for (;;) {
            RecPtr r = new_rec();
            // Stops at the end code and at a failure alike; a walk cut short shows up as too few
            // matches below.
            if (ad_rdGetNext(f, nullptr, r.get()) != 0) break;
            std::vector<double> v;
            if (own_points(r.get(), v)) ours[hex_handle(r.get())] = joined(v);
        }
        ad_rdCloseFile(f);
        size_t matched = 0;
        // The script's error output is thrown away. If it fails to run there are no lines, matched
        // stays 0 and the check after the loop fails.
        for (const auto& l : lines_of(run("/usr/bin/python3 " CADXFER_TEST_DIR "/gdal_oracle.py report '" +
                                          path + "' 2>/dev/null"))) {
            auto g = split(l, '|', 4);
            // Handles that own_points turned down are passed over. Asking count first also keeps
            // ours[...] below from adding empty entries.
            if (g.size() != 4 || !ours.count(g[1])) continue;
            // both parse the same digits
            EXPECT_TRUE(numbers_close(ours[g[1]], g[3], 1e-12))
                << version << " " << l << "\n ours: " << ours[g[1]];
            ++matched;
        }
        EXPECT_GE(matched, 10u) << version;
    }
}

TEST_F(DxfGdalFiles, GdalWrittenFileReadsAsGdalWroteIt) {
    auto written = lines_of(slurp(std::string(CADXFER_FIXTURE_DIR) + "/gdal.txt"));
    ASSERT_EQ(written.size(), 4u);
    int32_t f = 0;
    ASSERT_EQ(ad_rdOpenFile(CADXFER_FIXTURE_DIR "/gdal.dxf", &f), 0);
    ASSERT_EQ(ad_rdInitGetNext(f), 0);
    std::vector<std::string> read;
    for (;;) {
        RecPtr r = new_rec();
        int rc = ad_rdGetNext(f, nullptr, r.get());
        // Leaves the loop on any code but 0, yet accepts only -1, the end, as the reason.
        if (rc != 0) {
            EXPECT_EQ(rc, -1);
            break;
        }
        std::vector<double> v;
        // Takes the vertices directly, since own_points would refuse a closed or bulged polyline.
        if (r->hdr.enttype == ADK_POLYLINE)
            for (const AdEntRec* p = r->next; p; p = p->next)
                add(v, p->body.vertex.pt);
        else
            ASSERT_TRUE(own_points(r.get(), v)) << r->hdr.enttype;
        // A LINE and a POLYLINE both become LINESTRING, so either kind can match that name in
        // GDAL's list.
        read.push_back(std::string(r->hdr.enttype == ADK_POINT ? "POINT" : "LINESTRING") + "|" + joined(v));
    }
    ad_rdCloseFile(f);
    ASSERT_EQ(read.size(), written.size());
    for (size_t k = 0; k < read.size(); ++k) {
        // Paired by place in the file, not by handle. The written lines have one field more in
        // front, so w[1] and w[2] stand against r[0] and r[1].
        auto w = split(written[k], '|', 3), r = split(read[k], '|', 2);
        EXPECT_EQ(w[1], r[0]) << k;
        EXPECT_TRUE(numbers_close(w[2], r[1], 1e-9)) << written[k] << "\n read: " << read[k];
    }
}
