// Design files we write from GDAL's seed files, read by GDAL's DGN reader
// (read_with_gdal.py), hold what we wrote; GDAL's own files read and
// written again equal the originals.
#include "command_output.h"
#include "gdal_reader.h"

#include <cmath>
#include <cstring>

using namespace dgntest;

namespace {

// What we wrote as one feature, for comparison with what GDAL reads.
struct Expected {
    int fid, type, level, group, color, weight, style;
    std::string rgb;
    std::vector<double> world; // the points we asked for, in master units
    std::vector<int32_t> db;   // the points stored
    std::string text;
    std::vector<uint16_t> ulink;
    const DgnxArcBody* arc = nullptr;
    int fill = -1; // colour number of the fill linkage
    bool curve = false;
};

std::string hex_rgb(int r, int g, int b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", r, g, b);
    return hex;
}

class WriteForGdal : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        dim = GetParam();
        const std::string dir = scratch_path("lib");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // A palette of 20 colours; the rest black.
        DgnxColorTable palette = {};
        for (int i = 0; i < 21; ++i) {
            palette.red[i] = uint8_t(10 + 11 * i);
            palette.green[i] = uint8_t(250 - 7 * i);
            palette.blue[i] = uint8_t(3 * i + 1);
        }
        ASSERT_EQ(DGNXcreateColorTableFile((dir + "/color_w.tbl").c_str(), palette), 0);
        ASSERT_EQ(DGNX_initialize((dir + "/").c_str()), 0);
        out = scratch_path("ours.dgn");
        ASSERT_EQ(DGNXcreate_dgnx_file(gdal_seed(dim).c_str(), out.c_str(), &t9), 0);
        fid = int(stored_elements(gdal_seed(dim)).elements.size());
        // Another scale and origin, which the points take at once.
        t9.body.scale[1] = 25;
        t9.body.scale[2] = 40;
        t9.body.global_origin[0] = 12345;
        t9.body.global_origin[1] = -6789;
        t9.body.global_origin[2] = dim == 3 ? 1000 : 0;
        DgnxGlobalData d;
        DGNX_getWriteGlobalData(&d);
        d.type9 = t9;
        ASSERT_EQ(DGNX_putWriteGlobalData(&d), 0);
    }

    int colour(int r, int g, int b, std::string& rgb) {
        int32_t n = -1;
        EXPECT_EQ(DGNX_getWriteColorNumberFromRGB(r, g, b, &n), 0);
        rgb = hex_rgb(r, g, b);
        return n;
    }

    // A record of the type with header fields and points set from world points.
    std::unique_ptr<DgnxElem> record(int type, int level, int group, int rgb_index, int weight, int style,
                                     const std::vector<double>& world, Expected& e) {
        static const int rgbs[][3] = {{21, 243, 4}, {200, 100, 50}, {65, 215, 16}, {1, 2, 3}};
        const int* c = rgbs[rgb_index];
        e = Expected{fid,   type, level, group, colour(c[0], c[1], c[2], e.rgb), weight, style, e.rgb,
                     world, {},   {},    {}};
        e.db.resize(world.size());
        if (!world.empty()) {
            EXPECT_EQ(DGNXtransformWorldToWriteDatabasePts(int32_t(world.size() / 3), world.data(), 0,
                                                           e.db.data(), nullptr),
                      0);
        }
        if (dim == 2)
            for (size_t i = 2; i < e.db.size(); i += 3)
                e.db[i] = 0;
        auto r = new_record();
        r->type = uint8_t(type);
        r->level = uint8_t(level);
        r->graphic_group = int16_t(group);
        r->symbology = uint16_t(e.color << 8 | weight << 3 | style);
        DGNXinit_range(r->range);
        if (!e.db.empty()) DGNXpoints_range(int32_t(e.db.size() / 3), e.db.data(), r->range, r->range + 3);
        return r;
    }

    void put(DgnxElem* r) {
        ASSERT_EQ(DGNXput_ele(r, 0), 0) << int(r->type);
        ++fid;
    }

    // A line string, shape or component of either.
    std::unique_ptr<DgnxElem> points(int type, int level, int group, int rgb,
                                     const std::vector<double>& world, Expected& e) {
        auto r = record(type, level, group, rgb, 1, 0, world, e);
        r->body.points.num_points = int16_t(world.size() / 3);
        std::memcpy(r->body.points.points, e.db.data(), e.db.size() * sizeof(int32_t));
        return r;
    }

    int dim = 3, fid = 0;
    std::string out;
    DgnxType9 t9;
};

TEST_P(WriteForGdal, GdalReadsWhatWeWrote) {
    std::vector<Expected> want;
    std::vector<std::unique_ptr<DgnxElem>> keep; // arcs stay for the comparison
    Expected e;

    auto line = record(DGNX_LINE, 3, 5, 0, 2, 1, {1.5, 2.25, 3, -4.125, 5, 6.5}, e);
    std::memcpy(line->body.line.start, e.db.data(), 3 * sizeof(int32_t));
    std::memcpy(line->body.line.end, e.db.data() + 3, 3 * sizeof(int32_t));
    put(line.get());
    want.push_back(e);

    // A line string with a fill linkage and a user linkage.
    auto ls = points(DGNX_LINESTRING, 4, 0, 1, {0, 0, 0, 10, 0, 1, 10, 10, 2, 0, 10, 3, -5.5, 7.25, 4}, e);
    const int16_t v = 0x1234;
    ASSERT_EQ(DGNX_putLinkage(&ls->attr_len, 2, &v), 0);
    const uint16_t user[4] = {0x1003, 0x2222, 0x0005, 0x0006};
    std::memcpy(ls->attr_data + ls->attr_len, user, sizeof user);
    ls->attr_len += int32_t(sizeof user);
    for (int i = 0; i < ls->attr_len / 2; ++i)
        e.ulink.push_back(uint16_t(ls->attr_data[2 * i] | ls->attr_data[2 * i + 1] << 8));
    e.fill = v;
    put(ls.get());
    want.push_back(e);

    auto shape = points(DGNX_SHAPE, 5, 9, 2, {0, 0, 0, 30, 0, 0, 30, 20, 0, 0, 0, 0}, e);
    put(shape.get());
    want.push_back(e);

    auto curve = points(DGNX_CURVE, 5, 0, 0, {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 1, 0, 4, 0, 0, 5, 1, 0}, e);
    put(curve.get());
    e.curve = true;
    want.push_back(e);

    // A complex chain of two line strings and a complex shape of two, each
    // with a fill linkage and without linkage data.
    for (const auto& [type, linked] : {std::pair{DGNX_CPLXSTR, true}, std::pair{DGNX_CPLXSHAPE, true},
                                       std::pair{DGNX_CPLXSTR, false}, std::pair{DGNX_CPLXSHAPE, false}}) {
        const std::vector<double> a = {100, 100, 0, 110, 100, 0, 110, 105, 0},
                                  b = {110, 105, 0, 100, 110, 0, 100, 100, 0};
        Expected ea, eb;
        auto ca = points(DGNX_LINESTRING, 0x80 | 6, 11, 3, a, ea);
        auto cb = points(DGNX_LINESTRING, 0x80 | 6, 11, 3, b, eb);
        // GDAL joins the parts of a shape at their shared point.
        std::vector<double> all = a;
        all.insert(all.end(), b.begin() + (type == DGNX_CPLXSHAPE ? 3 : 0), b.end());
        auto h = record(type, 6, 11, 3, 0, 0, all, e);
        h->body.complex.num_elements = 2;
        h->body.complex.num_words = int16_t(2 * (19 + (dim == 3 ? 6 : 4) * 3));
        if (linked) {
            const int16_t link = 7;
            ASSERT_EQ(DGNX_putLinkage(&h->attr_len, 2, &link), 0);
            for (int i = 0; i < h->attr_len / 2; ++i)
                e.ulink.push_back(uint16_t(h->attr_data[2 * i] | h->attr_data[2 * i + 1] << 8));
            e.fill = link;
        } else {
            e.ulink = {0, 0, 0, 0}; // the header's four zero words of attribute data
        }
        put(h.get());
        want.push_back(e);
        put(ca.get());
        put(cb.get());
    }

    // An arc and an ellipse; rotated by 30 degrees in 2-D (GDAL takes no
    // rotation of 3-D arcs).
    for (int type : {DGNX_ARC, DGNX_ELLIPSE}) {
        const std::vector<double> centre = {50, -20, dim == 3 ? 2.0 : 0.0};
        auto a = record(type, 7, 0, 1, 0, 0, centre, e);
        DgnxArcBody& arc = a->body.arc;
        arc.start_angle = 10 * 360000;
        arc.sweep_angle = type == DGNX_ARC ? -120 * 360000 : 360 * 360000;
        arc.primary_axis = 8 * DGNX_getWriteScaleFactor();
        arc.secondary_axis = 3 * DGNX_getWriteScaleFactor();
        if (dim == 3) {
            DGNXmatrix_to_quaternion(nullptr, arc.rotation);
        } else {
            arc.rotation[0] = 30 * 360000;
        }
        for (int i = 0; i < 3; ++i)
            arc.origin[i] = e.db[size_t(i)];
        put(a.get());
        e.arc = &a->body.arc;
        want.push_back(e);
        keep.push_back(std::move(a));
    }

    auto text = record(DGNX_TEXT, 8, 0, 2, 0, 0, {-7, 8.5, 0}, e);
    DgnxTextBody& t = text->body.text;
    std::memcpy(t.origin, e.db.data(), 3 * sizeof(int32_t));
    t.length_mult = t.height_mult = 2 * DGNX_getWriteScaleFactor();
    t.font = 1;
    t.rotation[0] = dim == 3 ? 2147483647 : 0;
    e.text = "Written by us";
    t.num_chars = uint8_t(e.text.size());
    std::memcpy(t.text, e.text.data(), e.text.size());
    put(text.get());
    want.push_back(e);

    // A cell of one shape.
    auto cell = record(DGNX_CELL, 9, 0, 0, 0, 0, {}, e);
    cell->body.cell.matrix[0] = cell->body.cell.matrix[4] = cell->body.cell.matrix[8] = 214748;
    put(cell.get());
    auto part = points(DGNX_SHAPE, 0x80 | 9, 0, 3, {1, 1, 0, 2, 1, 0, 2, 2, 0, 1, 1, 0}, e);
    put(part.get());
    want.push_back(e);

    DgnxColorTable table;
    ASSERT_EQ(DGNX_getWriteColorTable(&table), 0);
    ASSERT_EQ(DGNXwrtEofClose(&t9), 0);

    // GDAL reads every element without a warning.
    EXPECT_EQ(testsupport::command_output("ogrinfo -ro -al -q '" + out + "' 2>&1 >/dev/null"), "");
    const std::map<int, GdalFeature> gdal = read_with_gdal(out);
    ASSERT_FALSE(gdal.empty()) << "GDAL read nothing of " << out;
    const double sf = 25 * 40;
    const double o[3] = {12345, -6789, dim == 3 ? 1000.0 : 0.0};
    for (const Expected& w : want) {
        const std::string what = std::to_string(dim) + "-D element " + std::to_string(w.fid);
        auto it = gdal.find(w.fid);
        ASSERT_NE(it, gdal.end()) << what;
        const GdalFeature& g = it->second;
        EXPECT_EQ(g.type, w.type) << what;
        EXPECT_EQ(g.level, w.level & 0x3F) << what;
        EXPECT_EQ(g.group, w.group) << what;
        EXPECT_EQ(g.color, w.color) << what;
        EXPECT_EQ(g.weight, w.weight) << what;
        EXPECT_EQ(g.style, w.style) << what;
        EXPECT_EQ(g.rgb, w.rgb) << what;
        if (w.fill >= 0 && w.type != DGNX_LINESTRING) { // GDAL fills closed shapes only
            const int i = w.fill + 1;
            EXPECT_EQ(g.fill, hex_rgb(table.red[i], table.green[i], table.blue[i])) << what;
        }
        EXPECT_EQ(g.text, w.text) << what;
        EXPECT_EQ(g.ulink, w.ulink) << what;
        if (w.arc) {
            // GDAL strokes the arc: every point it gives lies on our ellipse.
            const DgnxArcBody& a = *w.arc;
            const double rot = dim == 3 ? 0 : a.rotation[0] / 360000.0 * M_PI / 180;
            ASSERT_GT(g.pts.size(), 9u) << what;
            for (size_t i = 0; i < g.pts.size(); i += 3) {
                const double x = g.pts[i] - (a.origin[0] - o[0]) / sf,
                             y = g.pts[i + 1] - (a.origin[1] - o[1]) / sf;
                const double u = std::cos(rot) * x + std::sin(rot) * y,
                             v = -std::sin(rot) * x + std::cos(rot) * y;
                // Axes of 8 and 3 units: the stroked points lie on the curve to rounding.
                EXPECT_NEAR(std::hypot(u / 8, v / 3), 1.0, 1e-9) << what << " point " << i / 3;
            }
            continue;
        }
        if (w.curve) {
            // GDAL strokes a curve from its third point to its third last.
            const size_t n = w.db.size() / 3;
            ASSERT_GE(g.pts.size(), 6u) << what;
            for (int k = 0; k < (dim == 3 ? 3 : 2); ++k) {
                EXPECT_NEAR(g.pts[size_t(k)], (w.db[6 + size_t(k)] - o[k]) / sf, 1e-9) << what;
                EXPECT_NEAR(g.pts[g.pts.size() - 3 + size_t(k)], (w.db[3 * (n - 3) + size_t(k)] - o[k]) / sf,
                            1e-9)
                    << what;
            }
            continue;
        }
        ASSERT_EQ(g.pts.size(), w.world.size()) << what;
        for (size_t i = 0; i < g.pts.size(); ++i) {
            if (dim == 2 && i % 3 == 2) continue;
            // Exactly the stored units, and within one unit of what we asked for.
            EXPECT_NEAR(g.pts[i], (w.db[i] - o[i % 3]) / sf, 1e-9) << what << " coordinate " << i;
            EXPECT_NEAR(g.pts[i], w.world[i], 1.0 / sf + 1e-12) << what << " coordinate " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(GdalSeeds, WriteForGdal, ::testing::Values(3, 2));

} // namespace

namespace {

// GDAL's own files (the fixtures), read element by element after their seed
// part and written again from the same seed, decoded and raw.
class RewriteGdalFiles : public ::testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(RewriteGdalFiles, EqualTheOriginalElementByElement) {
    const auto [name, raw] = GetParam();
    const int dim = std::string(name) == "gdal3d" ? 3 : 2;
    const std::string original = std::string(DGNXFER_GDAL_DIR) + "/" + name + ".dgn";
    const std::string copy = scratch_path(std::string(name) + ".dgn");
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(original.c_str()), 0);
    // GDAL's 3-D seed is one element short of a seed: its file's first four
    // elements are the seed then
    std::string seed = gdal_seed(dim);
    if (dim == 3) {
        const Stored own = stored_elements(original);
        Bytes four;
        for (size_t i = 0; i < 4; ++i)
            four.insert(four.end(), own.elements[i].begin(), own.elements[i].end());
        seed = scratch_path("seed_of_" + std::string(name) + ".dgn");
        write_bytes(seed, four);
    }
    const int seed_count = int(stored_elements(seed).elements.size());
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), copy.c_str(), nullptr), 0);
    const int32_t n = DGNX_getReadNumElements();
    for (int32_t seq = seed_count; seq < n; ++seq) {
        auto r = new_record();
        ASSERT_EQ(DGNXget_ele_from_id(seq, 0, 0, raw, r.get()), 0) << seq;
        EXPECT_EQ(DGNXput_ele(r.get(), raw), 0) << seq << " type " << int(r->type);
    }
    DgnxType9 header;
    DGNX_getReadType9(&header);
    DGNXclose_dgnx_file();
    ASSERT_EQ(DGNXwrtEofClose(&header), 0);

    const Stored a = stored_elements(original), b = stored_elements(copy);
    ASSERT_EQ(a.elements.size(), b.elements.size());
    for (size_t i = 0; i < a.elements.size(); ++i)
        EXPECT_EQ(a.elements[i], b.elements[i]) << name << " element " << i;
    // GDAL's writer ends with the end-of-file word, ours adds the padding.
    EXPECT_EQ(a.size, a.eof_at + 2);
    EXPECT_EQ(b.size, b.eof_at + 2 + 5120);

    const auto ga = read_with_gdal(original), gb = read_with_gdal(copy);
    ASSERT_FALSE(ga.empty());
    ASSERT_EQ(ga.size(), gb.size());
    for (const auto& [fid, f] : ga) {
        const GdalFeature& g = gb.at(fid);
        EXPECT_EQ(
            std::tie(f.type, f.level, f.group, f.color, f.weight, f.style, f.pts, f.rgb, f.text, f.ulink),
            std::tie(g.type, g.level, g.group, g.color, g.weight, g.style, g.pts, g.rgb, g.text, g.ulink))
            << name << " feature " << fid;
    }
}

INSTANTIATE_TEST_SUITE_P(GdalFiles, RewriteGdalFiles,
                         ::testing::Combine(::testing::Values("gdal3d", "gdal2d"), ::testing::Values(0, 1)));

} // namespace
