// B-spline curves and surfaces written with their components read back as
// they were written; what cannot be written whole is not written at all.
#include "complex_helpers.h"

#include <cstring>

using namespace dgntest;

namespace {

// Writes the records, each followed by a line, and reads them back with their
// components; the line after each must come next.
std::vector<std::unique_ptr<DgnxElem>> write_and_read(int dim, const std::vector<DgnxElem*>& recs,
                                                      const std::string& name) {
    // The design file stays open for reading on return, and the records hold arrays from the
    // library: the caller must release each record and close the file.
    const std::string out = create_from_header(dim, name);
    auto line = new_record();
    line->type = DGNX_LINE;
    line->level = 7;
    for (DgnxElem* r : recs) {
        EXPECT_EQ(DGNXput_complex_data(r), 0);
        EXPECT_EQ(DGNXput_ele(line.get(), 0), 0);
    }
    // Ends the write file before the same path is opened for reading.
    EXPECT_EQ(DGNXwrtEofClose(nullptr), 0);
    init_library();
    EXPECT_EQ(DGNXopen_dgnx_file(out.c_str()), 0);
    std::vector<std::unique_ptr<DgnxElem>> got;
    auto skip = new_record();
    EXPECT_EQ(DGNXget_ele(skip.get(), 0), 0); // the design-file header
    for (size_t i = 0; i < recs.size(); ++i) {
        auto r = new_record();
        EXPECT_EQ(DGNXget_ele(r.get(), 0), 0);
        EXPECT_EQ(r->type, recs[i]->type);
        EXPECT_EQ(DGNXget_complex_data(r.get()), 0);
        auto l = new_record();
        EXPECT_EQ(DGNXget_ele(l.get(), 0), 0);
        EXPECT_EQ(l->type, DGNX_LINE) << "element after complex element " << i;
        got.push_back(std::move(r));
    }
    return got;
}

void expect_header_fields(const DgnxElem& got, const DgnxElem& want) {
    EXPECT_EQ(got.level, want.level);
    EXPECT_EQ(got.graphic_group, want.graphic_group);
    EXPECT_EQ(got.symbology, want.symbology);
    // The six values are the three low limits and then the three high ones.
    EXPECT_EQ(std::vector<int32_t>(got.range, got.range + 6),
              std::vector<int32_t>(want.range, want.range + 6));
}

struct CurveCase {
    int dim;
    size_t poles, knots;
    bool rational;
    int attr_bytes;
};

TEST(ComplexRoundTrip, CurvesReadBackAsWritten) {
    // Several cases sit at the limit of one 768-word element: 124 poles in 3-D take 19 + 124 * 6 =
    // 763 words, 187 in 2-D take 19 + 187 * 4 = 767, and 375 knots take 18 + 375 * 2 = 768.
    // ComponentsThatDoNotFitOneElementWriteNothing tries one more of each.
    const CurveCase cases[] = {
        {3, 5, 3, false, 0}, {3, 124, 0, true, 0}, {2, 187, 40, true, 0},
        {2, 6, 0, false, 0}, {3, 7, 11, true, 6},  {2, 1, 375, false, 0},
    };
    for (const CurveCase& c : cases) {
        const std::string what = std::to_string(c.dim) + "-D curve of " + std::to_string(c.poles) +
                                 " poles, " + std::to_string(c.knots) + " knots" +
                                 (c.rational ? ", rational" : "");
        Curve curve(c.dim, c.poles, c.knots, c.rational);
        const int16_t link = 77;
        // The step is the 16 bytes that one linkage takes, so attr_bytes of 6 adds one linkage and
        // 0 adds none.
        for (int a = 0; a < c.attr_bytes; a += 16)
            ASSERT_EQ(DGNX_putLinkage(&curve.rec->attr_len, 2, &link), 0);
        auto before = new_record();
        // A bytewise copy, pointers included, so that the comparison after the write notices a
        // change to any field of the caller's record.
        std::memcpy(before.get(), curve.rec.get(), sizeof(DgnxElem));
        auto got = write_and_read(c.dim, {curve.rec.get()}, "curve.dgn");
        ASSERT_EQ(got.size(), 1u) << what;
        EXPECT_EQ(std::memcmp(before.get(), curve.rec.get(), sizeof(DgnxElem)), 0)
            << what << ": the record is kept";
        DgnxElem& r = *got[0];
        expect_header_fields(r, *curve.rec);
        const DgnxBsplineCurveBody& b = r.body.bsp_curve;
        EXPECT_EQ(b.num_poles, int16_t(c.poles)) << what;
        EXPECT_EQ(b.flags, curve.rec->body.bsp_curve.flags) << what;
        EXPECT_EQ(flat(&b.poles[0][0], 3 * c.poles), flat(&curve.poles[0][0], 3 * c.poles)) << what;
        EXPECT_EQ(flat(b.knots, c.knots), curve.knots) << what;
        EXPECT_EQ(flat(b.weights, c.rational ? c.poles : 0), curve.weights) << what;
        // Checked separately, because flat gives an empty vector for a null pointer and for a
        // count of 0 alike.
        EXPECT_EQ(b.knots == nullptr, c.knots == 0) << what;
        EXPECT_EQ(b.weights == nullptr, !c.rational) << what;
        DGNXfree_complex_data(&r);
        EXPECT_EQ(b.poles, nullptr);
        DGNXclose_dgnx_file();
    }
}

TEST(ComplexRoundTrip, StoredCurveHasItsComponentsAndDescriptionWords) {
    // 3 knots and 5 poles in 3-D: 23 + 24 + 49 words, 76 after the header's word 19.
    Curve curve(3, 5, 3, false);
    const std::string out = create_from_header(3, "curve.dgn");
    ASSERT_EQ(DGNXput_complex_data(curve.rec.get()), 0);
    // The same record again: its header is no component.
    ASSERT_EQ(DGNXput_complex_data(curve.rec.get()), 0);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);
    const Stored s = stored_elements(out);
    // Each of the two writes adds a header, a knot element and a pole element.
    ASSERT_EQ(s.elements.size(), kSeedElements + 6);
    for (size_t h : {kSeedElements, kSeedElements + 3}) {
        const Bytes& e = s.elements[h];
        EXPECT_EQ(e[0], 12) << "header level byte";
        EXPECT_EQ(e[1], DGNX_BSPCURHDR);
        // The 32-bit length is stored with its high word first, each word low byte first: 76 is
        // the bytes 0, 0, 76, 0.
        EXPECT_EQ((e[36] | e[37] << 8) << 16 | (e[38] | e[39] << 8), 76);
        EXPECT_EQ(s.elements[h + 1][1], DGNX_SURFKNO);
        EXPECT_EQ(s.elements[h + 1].size(), 2u * 24);
        EXPECT_EQ(s.elements[h + 2][1], DGNX_POLE);
        EXPECT_EQ(s.elements[h + 2].size(), 2u * 49);
        for (size_t k = h + 1; k <= h + 2; ++k) {
            // A component has the header's level with the complex bit 0x80 added, here 0x8C.
            EXPECT_EQ(s.elements[k][0], 0x80 | 12) << "component " << k;
            EXPECT_EQ(Bytes(s.elements[k].begin() + 4, s.elements[k].begin() + 30),
                      Bytes(e.begin() + 4, e.begin() + 30))
                << "component " << k << " takes the header's range and group";
            EXPECT_EQ(s.elements[k][34] | s.elements[k][35] << 8, curve.rec->symbology);
        }
    }
}

TEST(ComplexRoundTrip, SurfacesWithRowsAndBoundariesReadBackAsWritten) {
    // The boundaries lie around the 151 pairs an element takes: 151 needs one element, 152 two and
    // 400 three. The others have a row at the 2-D limit with an empty boundary, 200 + 175 knots
    // that fill one element, and a surface without rows, whose poles and weights are null although
    // it is rational.
    struct Case {
        int dim;
        size_t nu, nv, ku, kv;
        bool rational;
        std::vector<size_t> bounds;
    } cases[] = {
        {3, 4, 3, 7, 6, true, {1, 151, 152, 400}},
        {2, 187, 2, 0, 0, false, {0, 5}},
        {3, 124, 1, 200, 175, false, {}},
        {2, 3, 0, 2, 2, true, {3}},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.dim) + "-D surface of " + std::to_string(c.nu) + " x " +
                                 std::to_string(c.nv) + " poles, " + std::to_string(c.bounds.size()) +
                                 " boundaries";
        Surface sf(c.dim, c.nu, c.nv, c.ku, c.kv, c.rational, c.bounds);
        auto got = write_and_read(c.dim, {sf.rec.get()}, "surface.dgn");
        ASSERT_EQ(got.size(), 1u) << what;
        DgnxElem& r = *got[0];
        expect_header_fields(r, *sf.rec);
        const DgnxBsplineSurfaceBody& b = r.body.bsp_surface;
        const size_t n = c.nu * c.nv;
        EXPECT_EQ(b.w24, 3) << what;
        // Both sides test for no poles first, because the surface with nv = 0 has no element 0 to
        // take the address of.
        EXPECT_EQ(flat(b.poles ? &b.poles[0][0] : nullptr, 3 * n), flat(n ? &sf.poles[0][0] : nullptr, 3 * n))
            << what;
        EXPECT_EQ(flat(b.knots, c.ku + c.kv), sf.knots) << what;
        EXPECT_EQ(flat(b.weights, c.rational ? n : 0), sf.weights) << what;
        // The counts are asserted, not just expected, since the loop uses them to index the
        // boundary array.
        ASSERT_EQ(b.num_boundaries, int16_t(c.bounds.size())) << what;
        for (size_t i = 0; i < c.bounds.size(); ++i) {
            ASSERT_NE(b.boundaries, nullptr) << what;
            ASSERT_EQ(b.boundaries[i]->num_points, int16_t(c.bounds[i])) << what << " boundary " << i;
            EXPECT_EQ(
                flat(b.boundaries[i]->points ? &b.boundaries[i]->points[0][0] : nullptr, 2 * c.bounds[i]),
                flat(c.bounds[i] ? &sf.bounds[i][0][0] : nullptr, 2 * c.bounds[i]))
                << what << " boundary " << i;
        }
        DGNXfree_complex_data(&r);
        // b refers into the record, so it sees the pointer that the release has cleared.
        EXPECT_EQ(b.boundaries, nullptr);
        DGNXclose_dgnx_file();
    }
}

TEST(ComplexRoundTrip, LongBoundaryIsStoredInElementsOf151Pairs) {
    Surface sf(3, 2, 1, 0, 0, false, {3, 400});
    const std::string out = create_from_header(3, "surface.dgn");
    ASSERT_EQ(DGNXput_complex_data(sf.rec.get()), 0);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);
    const Stored s = stored_elements(out);
    std::vector<std::pair<int, int>> bounds; // (number, pairs)
    for (const Bytes& e : s.elements)
        if (e[1] == DGNX_SURFBOU) bounds.emplace_back(e[36] | e[37] << 8, e[38] | e[39] << 8);
    // Boundary numbers start at 1, and the 400 pairs are split into 151 + 151 + 98 under the same
    // number, which is how a reader knows to join them.
    EXPECT_EQ(bounds, (std::vector<std::pair<int, int>>{{1, 3}, {2, 151}, {2, 151}, {2, 98}}));
    const Bytes& h = s.elements[kSeedElements];
    size_t words = 0;
    for (size_t i = kSeedElements; i < s.elements.size(); ++i)
        words += s.elements[i].size() / 2;
    // The header's length leaves out its own first 20 words and covers the rest up to the last
    // component. The sum over the file works only because no other element is written after the
    // surface.
    EXPECT_EQ(size_t((h[36] | h[37] << 8) << 16 | (h[38] | h[39] << 8)), words - 20);
}

TEST(ComplexRoundTrip, HeaderReadByIdOrOffsetFindsItsComponentsAndKeepsThePosition) {
    Curve curve(3, 9, 4, true);
    Surface sf(2, 3, 2, 1, 1, false, {2});
    // Both go into a 2-D file, where the curve's z values are not stored, so the checks below look
    // at weights and counts and not at poles.
    auto got = write_and_read(2, {curve.rec.get(), sf.rec.get()}, "both.dgn");
    for (auto& g : got)
        DGNXfree_complex_data(g.get());
    // The file is still open, with the position after the last line; reading the headers and their
    // components must not move it.
    const int32_t before = DGNXget_r_byte_offset();
    // The curve's header by sequence number and by offset (after the
    // seed's elements), the surface's by sequence number.
    const int32_t first = int32_t(kSeedElements), after_seed = 1536 + 3 * 80;
    // The curve takes four elements (header, knots, poles, weights) and its line one, which puts
    // the surface header at first + 5. The value -1 selects the read by offset.
    for (int32_t seq : {first, -1, first + 5}) {
        auto r = new_record();
        ASSERT_EQ(seq < 0 ? DGNXat_offset_get_ele(after_seed, 0, r.get())
                          : DGNXget_ele_from_id(seq, 0, 0, 0, r.get()),
                  0);
        ASSERT_EQ(DGNXget_complex_data(r.get()), 0) << seq;
        EXPECT_EQ(DGNXget_r_byte_offset(), before) << seq;
        if (seq != first + 5) {
            EXPECT_EQ(flat(r->body.bsp_curve.weights, 9), curve.weights);
        } else {
            ASSERT_NE(r->body.bsp_surface.boundaries, nullptr);
            EXPECT_EQ(r->body.bsp_surface.boundaries[0]->num_points, 2);
        }
        DGNXfree_complex_data(r.get());
    }
    DGNXclose_dgnx_file();
}

// A size is tested for every component before anything goes out, so a refused record leaves no
// header without its components in the file. Attribute data counts in the components as well: 124
// poles take 763 words, and the 8 of one linkage bring them to 771, above 768.
TEST(ComplexWrite, ComponentsThatDoNotFitOneElementWriteNothing) {
    Curve c3(3, 125, 0, false), c2(2, 188, 0, false), knots(3, 4, 376, false), weights(3, 124, 0, true);
    Curve with_attr(3, 124, 0, false), negative(3, 4, 2, false), missing(3, 4, 2, false);
    const int16_t link = 1;
    ASSERT_EQ(DGNX_putLinkage(&with_attr.rec->attr_len, 2, &link), 0);
    // The record is altered after construction, so its count no longer agrees with the array of 2
    // knots; in missing the count stays at 2 and the pointer is null.
    negative.rec->body.bsp_curve.num_knots = -2;
    missing.rec->body.bsp_curve.knots = nullptr;
    Surface row(3, 125, 2, 0, 0, false, {}), bound(3, 2, 2, 0, 0, false, {400}),
        nob(3, 2, 2, 0, 0, false, {4});
    nob.rec->body.bsp_surface.boundaries[0] = nullptr;
    // A boundary element of 151 pairs is 624 words: with 145 words of attributes it passes 768.
    for (int i = 0; i < 18; ++i)
        ASSERT_EQ(DGNX_putLinkage(&bound.rec->attr_len, 2, &link), 0);
    // 18 linkages of 16 bytes are 144 words, and these 2 bytes make the 145th. The total is 624 +
    // 145 = 769, while fits, without them, comes to exactly 768 and is written.
    bound.rec->attr_len += 2;
    Surface fits(3, 2, 2, 0, 0, false, {400});
    for (int i = 0; i < 18; ++i)
        ASSERT_EQ(DGNX_putLinkage(&fits.rec->attr_len, 2, &link), 0);
    const struct {
        const char* what;
        DgnxElem* rec;
        int dim, code;
    } cases[] = {
        {"125 poles in 3-D", c3.rec.get(), 3, 1},
        {"188 poles in 2-D", c2.rec.get(), 2, 1},
        {"188 poles in 3-D", c2.rec.get(), 3, 1},
        {"376 knots", knots.rec.get(), 3, 1},
        {"124 poles and weights", weights.rec.get(), 3, 0},
        {"124 poles and attribute data", with_attr.rec.get(), 3, 1},
        {"negative knot count", negative.rec.get(), 3, 1},
        {"no knot array", missing.rec.get(), 3, 1},
        {"row of 125 poles", row.rec.get(), 3, 1},
        {"no boundary", nob.rec.get(), 3, 1},
        {"boundary and attribute data", bound.rec.get(), 3, 1},
        {"boundary and less attribute data", fits.rec.get(), 3, 0},
        {"null", nullptr, 3, 1},
    };
    for (const auto& c : cases) {
        // A new file for each case, since the dimension decides how many poles fit and belongs to
        // the file.
        create_from_header(c.dim, "refused.dgn");
        const int32_t at = DGNXget_w_byte_offset();
        EXPECT_EQ(DGNXput_complex_data(c.rec), c.code) << c.what;
        if (c.code) {
            EXPECT_EQ(DGNXget_w_byte_offset(), at) << c.what;
        }
        EXPECT_EQ(DGNXwrtEofClose(nullptr), 0) << c.what;
    }
    // Other types write nothing; without a write file nothing can be written.
    auto line = new_record();
    line->type = DGNX_LINE;
    create_from_header(3, "other.dgn");
    const int32_t at = DGNXget_w_byte_offset();
    EXPECT_EQ(DGNXput_complex_data(line.get()), 0);
    EXPECT_EQ(DGNXget_w_byte_offset(), at);
    EXPECT_EQ(DGNXwrtEofClose(nullptr), 0);
    // No write file is open now. The curve of 125 poles still gets the code for a record that does
    // not fit, so that test comes first; the one that fits gets as far as the missing file and
    // returns 6.
    EXPECT_EQ(DGNXput_complex_data(c3.rec.get()), 1);
    EXPECT_EQ(DGNXput_complex_data(weights.rec.get()), 6);
}

} // namespace
