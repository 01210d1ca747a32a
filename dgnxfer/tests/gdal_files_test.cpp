// Design files written by GDAL's DGN driver (made by make_gdal_fixtures.py
// before the tests run) read back as GDAL wrote them and as GDAL's own reader
// reports them.
#include "read_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace dgntest;

namespace {

// One "W" or "R" line of the report. Lines of written features carry no type, so type stays 0
// there.
struct Feature {
    int key = 0; // creation order ("W") or element number ("R")
    int type = 0, level = 0, group = 0, color = 0, weight = 0, style = 0, parts = 1;
    std::vector<double> pts; // x, y, z triples
};

// Texts are kept apart from the features and found by the same key.
struct Report {
    std::vector<Feature> written, read;
    std::map<int, std::string> written_text, read_text;
};

// A missing report gives empty lists rather than an error; the fixture's SetUp checks for that.
Report load_report(const std::string& path) {
    Report r;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string tag;
        s >> tag;
        Feature f;
        int n = 0;
        if (tag == "W") {
            s >> f.key >> f.level >> f.group >> f.color >> f.weight >> f.style >> f.parts >> n;
        } else if (tag == "R") {
            s >> f.key >> f.type >> f.level >> f.group >> f.color >> f.weight >> f.style >> f.parts >> n;
        } else if (tag == "T" || tag == "RT") {
            int k;
            s >> k;
            std::string text;
            // The rest of the line still begins with the blank after the key. Only that one is
            // dropped, so blanks that belong to the text survive.
            std::getline(s, text);
            (tag == "T" ? r.written_text : r.read_text)[k] = text.substr(1);
            continue;
        }
        // n counts points, and each has three coordinates even in a 2-D file.
        f.pts.resize(size_t(3 * n));
        for (double& v : f.pts)
            s >> v;
        (tag == "W" ? r.written : r.read).push_back(f);
    }
    return r;
}

std::string gdal_file(const char* name) {
    return std::string(DGNXFER_GDAL_DIR) + "/" + name;
}

// The points an element holds, in world units; a complex chain or a cell
// adds the points of its components.
std::vector<double> world_points(const DgnxElem& e, int seq, bool join_components) {
    // Stored integers are gathered first and converted together at the end. A type without a case
    // gives an empty list, so the caller's size check fails if points were expected.
    std::vector<int32_t> ip;
    auto add = [&](const int32_t* p, int n) { ip.insert(ip.end(), p, p + 3 * n); };
    switch (e.type & 0x7F) {
    case 3:
        add(e.body.line.start, 1);
        add(e.body.line.end, 1);
        break;
    case 4:
    case 6:
        add(&e.body.points.points[0][0], e.body.points.num_points);
        break;
    case 17:
        add(e.body.text.origin, 1);
        break;
    case 2:
    case 12:
    case 14: {
        // The cell case uses no component count: 1000 is just an upper bound, and the loop ends at
        // the first element without the component bit 0x80 in its level.
        const int n = (e.type & 0x7F) == 2 ? 1000 : e.body.complex.num_elements;
        for (int k = 1; k <= n; ++k) {
            auto c = new_record();
            if (DGNXget_ele_from_id(seq + k, 0, 0, 0, c.get()) != 0 || !(c->level & 0x80)) break;
            const int16_t np = c->body.points.num_points;
            const bool chain = (e.type & 0x7F) == 12;
            // Consecutive parts of a chain repeat the vertex they share. Two parts of three points
            // give 3 + 2 = 5 points when joined, as the feature was written, and 6 when not, as
            // GDAL's reader lists them.
            const int skip = join_components && chain && k > 1 ? 1 : 0; // shared joint
            add(&c->body.points.points[skip][0], np - skip);
        }
        break;
    }
    default:
        break;
    }
    std::vector<double> w(ip.size());
    if (!ip.empty()) {
        EXPECT_EQ(DGNXtransformReadDatabasePtsToWorld(int32_t(ip.size() / 3), ip.data(), nullptr, w.data()),
                  0);
    }
    return w;
}

// The assertions leave only this function; a caller goes on after a failure. The sizes must agree
// before the loop indexes both lists.
void expect_points(const std::vector<double>& got, const std::vector<double>& want, double tol,
                   const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    // The tolerance is relative above 1 and absolute below: with 1e-9, a coordinate of 2000 may
    // differ by 0.000002.
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " coordinate " << i;
}

// The symbology word holds the colour in its high byte, the weight in bits 3 to 7 and the style in
// the low three bits: 0x0511 is colour 5, weight 2, style 1. The level is masked because its byte
// also carries the component bit.
void expect_symbology(const DgnxElem& e, const Feature& f, const std::string& what) {
    EXPECT_EQ(e.level & 0x3F, f.level) << what;
    EXPECT_EQ(e.graphic_group, f.group) << what;
    EXPECT_EQ(e.symbology >> 8, f.color) << what;
    EXPECT_EQ((e.symbology >> 3) & 0x1F, f.weight) << what;
    EXPECT_EQ(e.symbology & 7, f.style) << what;
}

// The length comes from num_chars, not from a terminator.
std::string text_of(const DgnxElem& e) {
    return std::string(reinterpret_cast<const char*>(e.body.text.text), e.body.text.num_chars);
}

// The parameter is a base name shared by the design (.dgn) and its report (.txt). Each test gets
// its own copy of the report, so looking up a missing text with [] does no harm to the others.
class GdalFiles : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        report = load_report(gdal_file(GetParam()) + ".txt");
        ASSERT_FALSE(report.read.empty()) << "no GDAL report for " << GetParam();
        init_library();
        ASSERT_EQ(DGNXopen_dgnx_file((gdal_file(GetParam()) + ".dgn").c_str()), 0);
    }
    // Runs even when SetUp stopped at a failed assertion, so it may be called with no design open.
    void TearDown() override { DGNXclose_dgnx_file(); }
    Report report;
};

TEST_P(GdalFiles, ElementsMatchWhatGdalsReaderReports) {
    // Both readers turn the same stored integers into world units.
    const double tol = 1e-9;
    // The key is the element number, so components are checked on their own as well as through
    // their header.
    for (const Feature& f : report.read) {
        const std::string what = std::string(GetParam()) + " element " + std::to_string(f.key);
        auto e = new_record();
        ASSERT_EQ(DGNXget_ele_from_id(f.key, 0, 0, 0, e.get()), 0) << what;
        EXPECT_EQ(e->type & 0x7F, f.type) << what;
        expect_symbology(*e, f, what);
        expect_points(world_points(*e, f.key, false), f.pts, tol, what);
        if (f.type == 17) {
            EXPECT_EQ(text_of(*e), report.read_text[f.key]) << what;
        }
    }
}

TEST_P(GdalFiles, TopLevelElementsHoldWhatGdalWrote) {
    // Elements before the first one GDAL reports have no counterpart among the written features.
    const int first = report.read.front().key;
    const double sf = DGNX_getReadScaleFactor();
    ASSERT_GT(sf, 0);
    // GDAL rounds world coordinates to whole units of resolution.
    const double tol = 0.5 / sf + 1e-9;
    size_t k = 0;
    // Elements and features are matched by order, so k moves on only for an element that isn't
    // skipped. If the file runs out first, the read fails and ends the test.
    for (int seq = first; k < report.written.size(); ++seq) {
        auto e = new_record();
        ASSERT_EQ(DGNXget_ele_from_id(seq, 0, 0, 0, e.get()), 0) << seq;
        // The component bit alone doesn't decide: a chain header (type 12) that carries it still
        // stands for a written feature.
        if (e->level & 0x80 && (e->type & 0x7F) != 12) continue; // a component
        const Feature& w = report.written[k];
        const std::string what = std::string(GetParam()) + " feature " + std::to_string(w.key);
        expect_symbology(*e, w, what);
        std::vector<double> got = world_points(*e, seq, true);
        // Both ends must be equal before the second is dropped; the remaining three values are
        // then compared with the single written point.
        if ((e->type & 0x7F) == DGNX_LINE && w.pts.size() == 3) { // a point is a line of no length
            EXPECT_EQ(std::vector<double>(got.begin(), got.begin() + 3),
                      std::vector<double>(got.begin() + 3, got.end()));
            got.resize(3);
        }
        ASSERT_EQ(got.size(), w.pts.size()) << what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], w.pts[i], tol) << what << " coordinate " << i;
        if (report.written_text.count(w.key)) {
            EXPECT_EQ(e->type, DGNX_TEXT) << what;
            EXPECT_EQ(text_of(*e), report.written_text[w.key]) << what;
        }
        ++k;
    }
}

TEST_P(GdalFiles, DesignRangeAndGroupsCoverWhatWasWritten) {
    int32_t r[6];
    ASSERT_EQ(DGNX_getReadDgnRange(r), 0);
    double w[6];
    ASSERT_EQ(DGNXtransformReadDatabasePtsToWorld(2, r, nullptr, w), 0);
    // The limits start inverted, so the first point replaces them.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (const Feature& f : report.written)
        for (size_t i = 0; i < f.pts.size(); ++i) {
            lo[i % 3] = std::min(lo[i % 3], f.pts[i]);
            hi[i % 3] = std::max(hi[i % 3], f.pts[i]);
        }
    // GDAL widens element ranges to whole master units and texts by their
    // size: the design range holds every point and reaches a few units past.
    const double tol = 1.0 / DGNX_getReadScaleFactor(), reach = 5.0;
    // In a 2-D design the z values are not compared.
    for (int i = 0; i < (DGNX_getReadFileDim() == 3 ? 3 : 2); ++i) {
        EXPECT_LE(w[i], lo[i] + tol) << "low " << i;
        EXPECT_GE(w[i], lo[i] - reach) << "low " << i;
        EXPECT_GE(w[3 + i], hi[i] - tol) << "high " << i;
        EXPECT_LE(w[3 + i], hi[i] + reach) << "high " << i;
    }

    // Cells (multi-part shapes) are no graphic type of the group count.
    std::vector<std::pair<int16_t, int32_t>> want;
    for (const Feature& f : report.written) {
        // Group 0 means that the feature belongs to no group.
        if (!f.group || f.parts > 1) continue;
        // Groups are kept in the order of their first appearance, because the lists are compared
        // position by position below; a sorted container would break that.
        auto it = std::find_if(want.begin(), want.end(), [&](auto& p) { return p.first == f.group; });
        if (it == want.end()) {
            want.push_back({int16_t(f.group), 1});
        } else {
            ++it->second;
        }
    }
    ASSERT_EQ(DGNXgetNumberOfGroups(), int32_t(want.size()));
    std::vector<int16_t> groups(want.size());
    std::vector<int32_t> counts(want.size());
    ASSERT_EQ(DGNXgetGroupInfo(groups.data(), counts.data()), 0);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(groups[i], want[i].first);
        EXPECT_EQ(counts[i], want[i].second);
    }
}

TEST_P(GdalFiles, SequenceAndOffsetReadsAgreeWithSequentialReading) {
    std::vector<std::unique_ptr<DgnxElem>> seq;
    std::vector<int32_t> offsets;
    for (;;) {
        // The offset is taken before the read, while it still points at the element about to be
        // read. The one taken before the failing last read is never stored.
        const int32_t off = DGNXget_r_byte_offset();
        auto e = new_record();
        if (DGNXget_ele(e.get(), 1) != 0) break;
        offsets.push_back(off);
        seq.push_back(std::move(e));
    }
    ASSERT_EQ(int32_t(seq.size()), DGNX_getReadNumElements());
    for (size_t i = 0; i < seq.size(); ++i) {
        auto a = new_record(), b = new_record();
        ASSERT_EQ(DGNXget_ele_from_id(int32_t(i), 0, 0, 1, a.get()), 0);
        ASSERT_EQ(DGNXat_offset_get_ele(offsets[i], 1, b.get()), 0);
        // The whole record is compared, including bytes that a read leaves alone, so this also
        // relies on new records starting out alike.
        EXPECT_EQ(std::memcmp(a.get(), seq[i].get(), sizeof(DgnxElem)), 0) << i;
        EXPECT_EQ(std::memcmp(b.get(), seq[i].get(), sizeof(DgnxElem)), 0) << i;
    }
    // The type filter lets the texts through and nothing else.
    DgnxLocateCriteria c = {};
    c.filter = DGNX_LOCATE_TYPE;
    // One bit per type, eight to an entry: text, type 17, is bit 1 of entry 2.
    c.type_mask[DGNX_TEXT / 8] = 1 << (DGNX_TEXT % 8);
    DGNXlocate_load(&c);
    // The loop above stopped at the end of the file, so without rewinding no text would be found.
    DGNXfrewind_r();
    size_t texts = 0;
    for (auto e = new_record(); DGNXget_ele(e.get(), 0) == 0; ++texts)
        EXPECT_EQ(e->type, DGNX_TEXT);
    // The count also catches a filter that lets nothing through, which the loop alone would
    // accept.
    EXPECT_EQ(texts, report.written_text.size());
}

// Each of the four tests runs once per file; a new name needs both its .dgn and its .txt.
INSTANTIATE_TEST_SUITE_P(SeedFiles, GdalFiles, ::testing::Values("gdal3d", "gdal2d", "ogr2d"));

} // namespace
