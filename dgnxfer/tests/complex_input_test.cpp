// Complex elements made by hand: components that are short, missing, of
// another type or past their counts leave their arrays null and are not
// swallowed; surfaces and solids group their boundaries and rule lines; cells
// are grouped holes or not.
#include "complex_elements.h"

#include <cstring>

using namespace dgntest;

namespace {

// Opens the file, reads the header after the design-file header and its
// components; returns the code and the type of the element read next.
int read_complex(const std::string& path, DgnxElem* r, int* next_type) {
    // The element read after the components shows where the call left the read position. It goes
    // into a record of its own, so r keeps its arrays for the caller, who must release them and
    // close the file. next_type becomes -1 when no further element can be read.
    init_library();
    EXPECT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
    auto skip = new_record();
    EXPECT_EQ(DGNXget_ele(skip.get(), 0), 0);
    EXPECT_EQ(DGNXget_ele(r, 0), 0);
    const int rc = DGNXget_complex_data(r);
    auto next = new_record();
    *next_type = DGNXget_ele(next.get(), 0) == 0 ? next->type : -1;
    return rc;
}

TEST(ComplexInput, CurveComponentsThatDoNotMatchTheirHeader) {
    // Two poles would follow the three knots; taking 4 bytes off the end leaves the file stopping
    // inside the pole element.
    Bytes cut = design({header(3), curve_header(2, 3, false), values(26, 3), pole_element(2, 2)}, false);
    cut.resize(cut.size() - 4);
    // Components are taken in the order knots, poles, weights, and arrays filled before the first
    // mismatch stay: "k--" when the poles fail, "-p-" when the weights do. An element of the right
    // type that is too short has been consumed, so the line (type 3) comes next; one of another
    // type, or without the complex bit, is still there to be read. A count of 0x8000 is refused
    // before any component is read, so its pole element comes next.
    const struct {
        const char* what;
        std::vector<Element> els;
        Bytes bytes; // in place of els
        int code, next;
        const char* arrays; // knots, poles, weights: k, p, w when there, '-' when null
    } cases[] = {
        {"whole",
         {curve_header(4, 3, true), values(26, 3), pole_element(4, 4), values(28, 4), line_element()},
         {},
         0,
         3,
         "kpw"},
        {"no knots: one component",
         {curve_header(4, 0, false), pole_element(4, 4), line_element()},
         {},
         0,
         3,
         "-p-"},
        {"pole count above the poles stored",
         {curve_header(5, 3, false), values(26, 3), pole_element(5, 4), line_element()},
         {},
         1,
         3,
         "k--"},
        {"pole element's own count short",
         {curve_header(5, 0, false), pole_element(4, 5), line_element()},
         {},
         1,
         3,
         "---"},
        {"count above 32767", {curve_header(0x8000, 0, false), pole_element(4, 4)}, {}, 1, DGNX_POLE, "---"},
        {"more knots than stored",
         {curve_header(2, 4, false), values(26, 3), pole_element(2, 2)},
         {},
         1,
         DGNX_POLE,
         "---"},
        {"weights missing", {curve_header(4, 0, true), pole_element(4, 4), line_element()}, {}, 1, 3, "-p-"},
        {"weights of another type",
         {curve_header(4, 0, true), pole_element(4, 4), values(26, 4)},
         {},
         1,
         DGNX_SURFKNO,
         "-p-"},
        {"pole element not a component",
         {curve_header(4, 0, false), plain(pole_element(4, 4))},
         {},
         1,
         DGNX_POLE,
         "---"},
        {"knots in place of poles", {curve_header(2, 0, false), values(26, 6)}, {}, 1, DGNX_SURFKNO, "---"},
        {"design ends", {curve_header(2, 3, false), values(26, 3)}, {}, DGNX_ENDOFDESIGN, -1, "k--"},
        {"file ends inside the poles", {}, cut, DGNX_PREMATUREEOF, -1, "k--"},
    };
    for (const auto& c : cases) {
        std::vector<Element> els{header(3)};
        els.insert(els.end(), c.els.begin(), c.els.end());
        const std::string path = scratch_path("curve.dgn");
        // A case without elements supplies its bytes as they are, since a file that breaks off
        // inside an element cannot be built from whole ones.
        write_bytes(path, c.els.empty() ? c.bytes : design(els));
        auto r = new_record();
        int next = 0;
        EXPECT_EQ(read_complex(path, r.get(), &next), c.code) << c.what;
        EXPECT_EQ(next, c.next) << c.what << ": the element after";
        const DgnxBsplineCurveBody& b = r->body.bsp_curve;
        const std::string arrays = {b.knots ? 'k' : '-', b.poles ? 'p' : '-', b.weights ? 'w' : '-'};
        EXPECT_EQ(arrays, c.arrays) << c.what;
        // The last pole is the one a short copy would miss: pole i has z = 3 * i, so with 4 poles
        // the last z is 9.
        if (b.poles) {
            EXPECT_EQ(b.poles[b.num_poles - 1][2], 3 * (b.num_poles - 1)) << c.what;
        }
        // Needed after a failed read too, because a result such as "k--" still holds the knots.
        DGNXfree_complex_data(r.get());
        DGNXclose_dgnx_file();
    }
}

TEST(ComplexInput, FailedReadLeavesARecordSafeToRelease) {
    // A record whose array fields hold something else, as a raw read leaves them.
    const std::string path =
        write_design("raw.dgn", {header(3), curve_header(0x8000, 0, false), line_element()});
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
    auto r = new_record();
    // The first read takes the design-file header, the second the curve header into the same
    // record.
    ASSERT_EQ(DGNXget_ele(r.get(), 0), 0);
    ASSERT_EQ(DGNXget_ele(r.get(), 0), 0);
    // Fills three pointers in a row, starting at poles, with a pattern that is neither null nor an
    // address from an allocation.
    std::memset(&r->body.bsp_curve.poles, 0x5A, 3 * sizeof(void*));
    // The pole count 0x8000 makes the call fail before it has arrays to store. It must set the
    // pointers to null all the same, or the release below would work on the 0x5A pattern.
    EXPECT_EQ(DGNXget_complex_data(r.get()), DGNX_BADARG);
    EXPECT_EQ(r->body.bsp_curve.poles, nullptr);
    EXPECT_EQ(r->body.bsp_curve.weights, nullptr);
    DGNXfree_complex_data(r.get());
    DGNXclose_dgnx_file();
}

TEST(ComplexInput, TwoDimensionalPolesAreWidened) {
    const std::string path = write_design(
        "curve2d.dgn", {header(2), curve_header(150, 0, false), pole_element(150, 150, 2), line_element()});
    // 150 poles are more than a 3-D pole element can take (124), so the element has to be read
    // with two coordinates per pole. Pole 149 comes back as {149, 298, 0}.
    auto r = new_record();
    int next = 0;
    ASSERT_EQ(read_complex(path, r.get(), &next), 0);
    ASSERT_NE(r->body.bsp_curve.poles, nullptr);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(flat(r->body.bsp_curve.poles[i], 3), (std::vector<int32_t>{i, 2 * i, 0})) << i;
    DGNXfree_complex_data(r.get());
    DGNXclose_dgnx_file();
}

TEST(ComplexInput, SurfaceComponentsThatDoNotMatchTheirHeader) {
    std::vector<Element> long_boundary;
    // The elements share boundary number 1 and so belong to one boundary: 175 of them hold 32725
    // pairs, which fits in 16 bits, and the 176th brings 32912, above 32767.
    for (int i = 0; i < 176; ++i) // 176 x 187 pairs pass a 16-bit count
        long_boundary.push_back(boundary(1, 187));
    // The order is knots, boundaries, then for each row its poles and, if rational, its weights.
    // Knots and boundaries stay when a later row fails. Poles and weights stand or fall together:
    // missing row weights leave the poles null as well, where a curve keeps them. A knot element
    // has to cover both directions, so 3 + 3 knots are not met by 5. The count 0xFFFF is read as
    // -1.
    const struct {
        const char* what;
        std::vector<Element> els;
        int code;
        const char* arrays;         // knots, boundaries, poles and weights: k, b, p when there
        // Elements with the same boundary number are joined. In the first case 5 and 2 pairs give
        // 7 points, and as pair i of an element has -i as its second value, the last is -1, from
        // the second element.
        int points = 0, last_v = 0; // of the first boundary when there are boundaries
    } cases[] = {
        {"whole",
         {surface_header(3, 2, 2, 2, 2, true), values(26, 4), boundary(1, 5), boundary(1, 2), boundary(2, 3),
          pole_element(3, 3), values(28, 3), pole_element(3, 3), values(28, 3)},
         0,
         "kbp",
         7,
         -1},
        {"row shorter than the poles in u",
         {surface_header(3, 2, 1, 1, 1, false), values(26, 2), boundary(1, 4), pole_element(3, 3),
          pole_element(2, 2)},
         1,
         "kb-",
         4,
         -3},
        {"row weights missing",
         {surface_header(3, 1, 0, 0, 0, true), pole_element(3, 3), line_element()},
         1,
         "---",
         0},
        {"fewer knots stored",
         {surface_header(1, 1, 3, 3, 0, false), values(26, 5), pole_element(1, 1)},
         1,
         "---",
         0},
        {"boundary missing",
         {surface_header(1, 1, 0, 0, 2, false), boundary(1, 4), pole_element(1, 1)},
         1,
         "---",
         0},
        {"boundary count above its pairs",
         {surface_header(1, 1, 0, 0, 1, false), boundary(1, 3).word(19, 9), pole_element(1, 1)},
         1,
         "---",
         0},
        {"more rows than the file holds",
         {surface_header(100, 30000, 0, 0, 0, false), pole_element(100, 100)},
         1,
         "---",
         0},
        {"negative count",
         {surface_header(1, 1, 0, 0xFFFF, 0, false), values(26, 2), pole_element(1, 1)},
         1,
         "---",
         0},
    };
    for (const auto& c : cases) {
        std::vector<Element> els{header(3)};
        els.insert(els.end(), c.els.begin(), c.els.end());
        const std::string path = write_design("surface.dgn", els);
        auto r = new_record();
        int next = 0;
        EXPECT_EQ(read_complex(path, r.get(), &next), c.code) << c.what;
        const DgnxBsplineSurfaceBody& b = r->body.bsp_surface;
        const std::string arrays = {b.knots ? 'k' : '-', b.boundaries ? 'b' : '-', b.poles ? 'p' : '-'};
        EXPECT_EQ(arrays, c.arrays) << c.what;
        // Weights must be there exactly when the poles are and the header has its rational bit
        // 0x40, also after a failure.
        EXPECT_EQ(b.weights != nullptr, b.poles && (b.flags & 0x40)) << c.what;
        if (b.boundaries) {
            // Stops the test on a wrong count, because the next check uses the expected count as
            // an index.
            ASSERT_EQ(b.boundaries[0]->num_points, c.points) << c.what;
            EXPECT_EQ(b.boundaries[0]->points[c.points - 1][1], c.last_v) << c.what << ": its last pair";
        }
        DGNXfree_complex_data(r.get());
        DGNXclose_dgnx_file();
    }

    std::vector<Element> els{header(3), surface_header(1, 1, 0, 0, 1, false)};
    els.insert(els.end(), long_boundary.begin(), long_boundary.end());
    els.push_back(pole_element(1, 1));
    auto r = new_record();
    int next = 0;
    // The pole element after the boundary is whole, so the code 1 can only come from the joined
    // count.
    EXPECT_EQ(read_complex(write_design("long.dgn", els), r.get(), &next), 1);
    EXPECT_EQ(r->body.bsp_surface.boundaries, nullptr) << "a boundary keeps to its 16-bit count";
    DGNXfree_complex_data(r.get());
    DGNXclose_dgnx_file();
}

TEST(ComplexInput, SolidGroupsBoundariesAndRuleLinesAndReadsExactlyItsComponents) {
    // Two boundary elements per boundary; three rule lines between the first
    // two boundaries, one of another class passed over, two after the third.
    // Type 22 has no decoder: it is still a component and keeps its header.
    const std::vector<Element> parts = {part(0), part(2), part(0), part(0),     part(4), part(6),
                                        part(1), part(4), part(0), part(0, 22), part(6), part(4)};
    // The component count is 12 with 2 elements per boundary; the last argument is the length of
    // the parts in words, 31 for each.
    std::vector<Element> els{header(3), solid(DGNX_SOLID, int(parts.size()), 2, 31 * 12)};
    els.insert(els.end(), parts.begin(), parts.end());
    els.push_back(line_element());
    auto r = new_record();
    int next = 0;
    ASSERT_EQ(read_complex(write_design("solid.dgn", els), r.get(), &next), 0);
    EXPECT_EQ(next, DGNX_LINE) << "nothing after the solid is consumed";
    const DgnxSurfaceBody& s = r->body.surface;
    ASSERT_NE(s.components, nullptr);
    EXPECT_EQ(s.components[9].type, 22) << "the component without a decoder keeps its header";
    // The level keeps the complex bit: 0x80 with level 2 below it.
    EXPECT_EQ(s.components[9].level, 0x82);
    EXPECT_EQ(s.components[0].body.points.num_points, 2);
    EXPECT_EQ(s.num_boundaries, 3);
    ASSERT_NE(s.boundaries, nullptr);
    // Classes 0 and 2 make boundary elements, in file order. These six at two per boundary give
    // the 3 of num_boundaries. Part 6, of class 1, goes into neither list.
    const size_t boundary_parts[] = {0, 1, 2, 3, 8, 9};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(s.boundaries[i], &s.components[boundary_parts[i]]) << i;
    ASSERT_EQ(s.num_rule_lines, 5);
    ASSERT_NE(s.rule_lines, nullptr);
    // last is the number, from 0, of the last boundary element before the rule line, counting
    // elements and not boundaries. Four of them precede part 4, which gives 3; parts 8 and 9 raise
    // it to 5 for the last two lines.
    const struct {
        int16_t last;
        size_t part;
    } rules[] = {{3, 4}, {3, 5}, {3, 7}, {5, 10}, {5, 11}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(s.rule_lines[i].last_boundary, rules[i].last) << i;
        EXPECT_EQ(s.rule_lines[i].previous, rules[i].last - 1) << i;
        EXPECT_EQ(s.rule_lines[i].record, &s.components[rules[i].part]) << i;
    }
    // Counts the rule lines between the second boundary and the third: parts 4, 5 and 7. Without a
    // third boundary it counts those up to the end, as the surface below shows.
    EXPECT_EQ(s.rule_lines_first, 3);
    DGNXfree_complex_data(r.get());
    EXPECT_EQ(r->body.surface.components, nullptr);
    DGNXclose_dgnx_file();

    // A surface of two boundaries that ends with their rule lines.
    els = {header(3), solid(DGNX_SURF, 4, 1, 31 * 4), part(0), part(0), part(4), part(4), line_element()};
    // The record can be used again because the release above has set its component array to null;
    // otherwise this read would overwrite the pointer to memory still held.
    ASSERT_EQ(read_complex(write_design("surf.dgn", els), r.get(), &next), 0);
    EXPECT_EQ(r->body.surface.rule_lines_first, 2);
    EXPECT_EQ(r->body.surface.num_boundaries, 2);
    DGNXfree_complex_data(r.get());
    DGNXclose_dgnx_file();

    // A solid is taken whole or not at all. In the last case the one part present is still the
    // next element, so the failed read has left it unread. In the first case 62 words have room
    // for two parts of 31, and the count of 65535 must be refused.
    const struct {
        const char* what;
        std::vector<Element> els;
        int code, next;
    } bad[] = {
        {"more components than its words hold",
         {solid(DGNX_SOLID, 65535, 1, 62), part(0), part(0), line_element()},
         1,
         DGNX_LINESTRING},
        {"a component without the complex bit",
         {solid(DGNX_SOLID, 3, 1, 93), part(0), plain(part(0)), line_element()},
         1,
         DGNX_LINESTRING},
        {"more components than the file holds", {solid(DGNX_SOLID, 3, 1, 93), part(0)}, 1, DGNX_LINESTRING},
    };
    for (const auto& c : bad) {
        els = {header(3)};
        els.insert(els.end(), c.els.begin(), c.els.end());
        auto b = new_record();
        EXPECT_EQ(read_complex(write_design("bad.dgn", els), b.get(), &next), c.code) << c.what;
        EXPECT_EQ(next, c.next) << c.what;
        EXPECT_EQ(b->body.surface.components, nullptr) << c.what;
        DGNXfree_complex_data(b.get());
        DGNXclose_dgnx_file();
    }
}

TEST(GroupedHole, SolidShapeThenHolesAndEveryWayNotToBeOne) {
    constexpr uint16_t kHole = 0x8000;
    // The negative description length would lead a walk that trusts it back over elements it has
    // already passed.
    Element back = curve_header(3, 0, false, -30).byte(40, 0x80).properties(kHole);
    // Its description words cover the header's 23 words and its pole element's 37, less 20.
    Element bsp = curve_header(3, 0, false, 23 + 37 - 20).byte(40, 0x80).properties(kHole);
    // count includes the solid shape and is set to 0 when a cell with bit 15 turns out not to be a
    // grouped hole; without the bit it is left alone, hence 99. A component belongs to the cell
    // when it begins inside the area, even if the area ends within it, so 80 words still give 2.
    // With 400 words the line after the cell counts as a component and spoils the answer. The
    // B-spline's pole element is stepped over with its header and not counted.
    const struct {
        const char* what;
        uint16_t cell_props;
        std::vector<Element> parts;
        int answer, count;
        int words = -1; // of the area, when not those of the parts
    } cases[] = {
        {"solid and two holes", kHole, {shape(0), shape(kHole), shape(kHole)}, 1, 3},
        {"first shape a hole", kHole, {shape(kHole), shape(kHole)}, 0, 0},
        {"second shape solid", kHole, {shape(0), shape(0)}, 0, 0},
        {"a shape with 0x2000", kHole, {shape(0), shape(kHole | 0x2000)}, 0, 0},
        {"a line", kHole, {shape(0), line_element().properties(kHole)}, 0, 0},
        {"no component in its area", kHole, {shape(0), shape(kHole)}, 0, 0, 0},
        {"area ends inside the last shape", kHole, {shape(0), shape(kHole)}, 1, 2, 80},
        {"area reaches the line after", kHole, {shape(0), shape(kHole)}, 0, 0, 400},
        {"B-spline hole with its poles", kHole, {shape(0), bsp, pole_element(3, 3)}, 1, 2},
        {"B-spline that steps back", kHole, {shape(0), back, shape(kHole)}, 0, 0},
        {"cell without bit 15", 0, {shape(0), shape(kHole)}, 0, 99},
    };
    for (const auto& c : cases) {
        std::vector<Element> els{header(3), cell(c.cell_props, c.words >= 0 ? c.words : words_of(c.parts))};
        els.insert(els.end(), c.parts.begin(), c.parts.end());
        els.push_back(line_element());
        init_library();
        ASSERT_EQ(DGNXopen_dgnx_file(write_design("cell.dgn", els).c_str()), 0);
        // The walk does not see the client's filter, which lets lines only through.
        DgnxLocateCriteria only_lines = {};
        // A mask entry covers eight types, so type 9 is bit 1 of the second. It has to pass,
        // because the two reads below expect the design-file header before the cell. The shapes do
        // not pass, so a walk through this filter would miss them.
        only_lines.filter = DGNX_LOCATE_TYPE;
        only_lines.type_mask[0] = (1 << DGNX_CELL) | (1 << DGNX_LINE);
        only_lines.type_mask[1] = 1 << (DGNX_TYPE9 - 8);
        DGNXlocate_load(&only_lines);
        auto r = new_record();
        ASSERT_EQ(DGNXget_ele(r.get(), 0), 0);
        ASSERT_EQ(DGNXget_ele(r.get(), 0), 0);
        ASSERT_EQ(r->type, DGNX_CELL);
        // The position just after the cell; the walk moves through the components and must come
        // back here.
        const int32_t at = DGNXget_r_byte_offset();
        int32_t count = 99;
        EXPECT_EQ(DGNXcellIsGroupedHole(r.get(), &count), c.answer) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_EQ(DGNXget_r_byte_offset(), at) << c.what;
        // Read again by sequence number, the position elsewhere: the same answer.
        auto again = new_record();
        // The design-file header is number 0 and the cell number 1. The cell's place must now be
        // found from the record, not from the read position.
        ASSERT_EQ(DGNXget_ele_from_id(1, 0, 0, 0, again.get()), 0);
        count = 99;
        EXPECT_EQ(DGNXcellIsGroupedHole(again.get(), &count), c.answer) << c.what << " by sequence number";
        EXPECT_EQ(count, c.count) << c.what << " by sequence number";
        // With the shapes filtered out again the next read skips them and stops at the line after
        // the cell.
        auto next = new_record();
        EXPECT_EQ(DGNXget_ele(next.get(), 0), 0);
        EXPECT_EQ(next->type, DGNX_LINE) << c.what << ": the filter is the client's again";
        DGNXclose_dgnx_file();
    }
    // A null record is answered with 0 and the count is not written.
    int32_t count = 5;
    EXPECT_EQ(DGNXcellIsGroupedHole(nullptr, &count), 0);
    EXPECT_EQ(count, 5);
}

// GDAL writes a polygon with a hole as a cell of a solid shape and a hole,
// its header's bit 15 clear; with the bit set the cell is a grouped hole.
TEST(GroupedHole, GdalsPolygonWithAHole) {
    for (const char* name : {"gdal3d", "gdal2d"}) {
        const std::string original = std::string(DGNXFER_GDAL_DIR) + "/" + name + ".dgn";
        Bytes f = load_file(original);
        size_t cell_at = 0;
        // Bytes 2 and 3 hold the number of 16-bit words after the first two, low byte first, so a
        // value of 17 means a step of 4 + 34 = 38 bytes. The walk ends at the mark FF FF or when
        // fewer than 4 bytes remain. If there are several cells the last one is kept; 0 can stand
        // for none, as the file's first element is not a cell.
        for (size_t off = 0; off + 4 <= f.size() && !(f[off] == 0xFF && f[off + 1] == 0xFF);
             off += 4 + 2 * size_t(f[off + 2] | f[off + 3] << 8))
            if ((f[off + 1] & 0x7F) == DGNX_CELL) cell_at = off;
        ASSERT_NE(cell_at, 0u) << name;
        // Byte 33 is the high byte of the little-endian word at 32, so 0x80 here is bit 15 of that
        // word. The change is made in memory and saved under a scratch path, leaving the original
        // file as it was for the first of the two runs.
        f[cell_at + 33] |= 0x80;
        const std::string marked = scratch_path(std::string(name) + ".dgn");
        write_bytes(marked, f);
        for (const auto& [path, answer] : {std::pair{original, 0}, {marked, 1}}) {
            init_library();
            ASSERT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
            // Goes straight to the cell by its byte offset, so the elements before it need not be
            // read.
            ASSERT_EQ(DGNXfseek_r(int32_t(cell_at)), 0);
            auto r = new_record();
            ASSERT_EQ(DGNXget_ele(r.get(), 0), 0);
            int32_t count = 99;
            EXPECT_EQ(DGNXcellIsGroupedHole(r.get(), &count), answer) << path;
            // Without the bit the count keeps its starting value of 99; with it the solid shape
            // and its hole make 2.
            EXPECT_EQ(count, answer ? 2 : 99) << path;
            DGNXclose_dgnx_file();
        }
    }
}

} // namespace
