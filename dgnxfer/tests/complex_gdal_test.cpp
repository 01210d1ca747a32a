// B-spline curves and surfaces we write are read by GDAL's DGN reader: their
// pole elements as line strings through the poles with the header's
// symbology, and the elements after them as written.
#include "complex_helpers.h"
#include "gdal_reader.h"

#include <cmath>
#include <cstring>

using namespace dgntest;

namespace {

class ComplexForGdal : public ::testing::TestWithParam<int> {};

TEST_P(ComplexForGdal, PoleElementsAreLineStringsAndLaterElementsStayInPlace) {
    const int dim = GetParam();
    init_library();
    const std::string out = scratch_path("complex.dgn");
    ASSERT_EQ(DGNXcreate_dgnx_file(gdal_seed(dim).c_str(), out.c_str(), nullptr), 0);
    const int first = int(stored_elements(gdal_seed(dim)).elements.size());
    Curve curve(dim, 6, 10, true);
    Surface sf(dim, 3, 2, 5, 4, true, {4, 160});
    auto line = new_record();
    line->type = DGNX_LINE;
    line->level = 9;
    line->symbology = uint16_t(3 << 8 | 1 << 3 | 2);
    const Pts ends = poles(2, dim, 7);
    std::memcpy(line->body.line.start, ends[0].data(), sizeof line->body.line.start);
    std::memcpy(line->body.line.end, ends[1].data(), sizeof line->body.line.end);
    ASSERT_EQ(DGNXput_complex_data(curve.rec.get()), 0);
    ASSERT_EQ(DGNXput_ele(line.get(), 0), 0);
    ASSERT_EQ(DGNXput_complex_data(sf.rec.get()), 0);
    ASSERT_EQ(DGNXput_ele(line.get(), 0), 0);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);

    // What each element should be to GDAL: its points and symbology.
    struct Want {
        int type;
        const DgnxElem* from;
        std::vector<int32_t> pts;
    };
    std::map<int, Want> want;
    int fid = first + 2; // the curve's pole element
    want[fid++] = {DGNX_POLE, curve.rec.get(), flat(&curve.poles[0][0], 18)};
    want[++fid] = {DGNX_LINE, line.get(), flat(&ends[0][0], 6)};
    fid += 5;                                   // the surface's header, knots and three boundary elements
    for (size_t row = 0; row < 2; ++row, ++fid) // each row's poles, then its weights
        want[++fid] = {DGNX_POLE, sf.rec.get(), flat(&sf.poles[3 * row][0], 9)};
    want[++fid] = {DGNX_LINE, line.get(), flat(&ends[0][0], 6)};
    ASSERT_EQ(int(stored_elements(out).elements.size()), fid + 1);

    ASSERT_EQ(DGNXopen_dgnx_file(out.c_str()), 0);
    const auto gdal = read_with_gdal(out);
    std::vector<int> found;
    for (const auto& [k, f] : gdal)
        if (k >= first) found.push_back(k);
    std::vector<int> wanted;
    for (const auto& [k, w] : want)
        wanted.push_back(k);
    EXPECT_EQ(found, wanted) << "GDAL shows the pole elements and the lines only";
    for (const auto& [k, w] : want) {
        const std::string what = std::to_string(dim) + "-D element " + std::to_string(k);
        auto it = gdal.find(k);
        ASSERT_NE(it, gdal.end()) << what;
        const GdalFeature& g = it->second;
        EXPECT_EQ(g.type, w.type) << what;
        EXPECT_EQ(g.level, w.from->level & 0x3F) << what;
        EXPECT_EQ(g.color, w.from->symbology >> 8) << what;
        EXPECT_EQ(g.weight, (w.from->symbology >> 3) & 0x1F) << what;
        EXPECT_EQ(g.style, w.from->symbology & 7) << what;
        std::vector<double> world(w.pts.size());
        ASSERT_EQ(DGNXtransformReadDatabasePtsToWorld(int32_t(w.pts.size() / 3), w.pts.data(), nullptr,
                                                      world.data()),
                  0);
        ASSERT_EQ(g.pts.size(), world.size()) << what;
        for (size_t i = 0; i < world.size(); ++i) {
            if (dim == 2 && i % 3 == 2) continue;
            // Both readers scale the same stored integers.
            EXPECT_NEAR(g.pts[i], world[i], 1e-9 * std::max(1.0, std::fabs(world[i]))) << what << " " << i;
        }
    }
    DGNXclose_dgnx_file();
}

INSTANTIATE_TEST_SUITE_P(GdalSeeds, ComplexForGdal, ::testing::Values(3, 2));

} // namespace
