// Element bodies decoded from hand-made elements laid out by type.
#include "read_helpers.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace dgntest;

namespace {

// Elements are built from a type, a level and a length in words. word() takes a word index, while
// the other setters take byte offsets, so word 20 is byte 40.
TEST(Bodies, ArcsAndEllipsesIn3DAnd2D) {
    Element arc3(16, 1, 50);
    // The sweep is stored as sign and magnitude, not two's complement. 90 degrees is 32400000, or
    // 0x01EE6280, and the top bit of the high word makes it negative, so the words are 0x81EE and
    // 0x6280.
    arc3.hilo(36, 45 * 360000)
        .word(20, 0x8000 | uint16_t((90 * 360000) >> 16))
        .word(21, uint16_t(90 * 360000));
    arc3.vaxd(44, 10.5).vaxd(52, 4.25);
    arc3.hilo(60, 2147483647).hilo(64, 0).hilo(68, 0).hilo(72, 0);
    arc3.vaxd(76, 1).vaxd(84, -2).vaxd(92, 3.5);
    // An ellipse stores no angles, so its rotation starts at byte 52 where an arc has it at 60.
    // The decoder must fill in start 0 and a sweep of 360 * 360000 = 129600000.
    Element ell3(15, 1, 46);
    ell3.vaxd(36, 7).vaxd(44, 3).hilo(52, 1).vaxd(68, 9).vaxd(76, 8).vaxd(84, 7);
    auto e = open_and_read(write_design("arcs3.dgn", {header(3), arc3, ell3}));
    ASSERT_EQ(e.size(), 2u);
    const DgnxArcBody& a = e[0]->body.arc;
    EXPECT_EQ(a.start_angle, 45 * 360000);
    EXPECT_EQ(a.sweep_angle, -90 * 360000);
    EXPECT_EQ(a.primary_axis, 10.5);
    EXPECT_EQ(a.secondary_axis, 4.25);
    EXPECT_EQ(a.rotation[0], 2147483647);
    EXPECT_EQ(std::vector<double>(a.origin, a.origin + 3), (std::vector<double>{1, -2, 3.5}));
    const DgnxArcBody& el = e[1]->body.arc;
    EXPECT_EQ(el.start_angle, 0);
    EXPECT_EQ(el.sweep_angle, 129600000);
    EXPECT_EQ(el.primary_axis, 7);
    EXPECT_EQ(el.rotation[0], 1);
    EXPECT_EQ(std::vector<double>(el.origin, el.origin + 3), (std::vector<double>{9, 8, 7}));

    // In 2-D one rotation angle takes the place of the four rotation values, which moves the
    // origin of the arc up to byte 64 and that of the ellipse to 56. The missing z must come back
    // as 0.
    Element arc2(16, 1, 40);
    arc2.hilo(36, -1000)
        .hilo(40, 360000)
        .vaxd(44, 2)
        .vaxd(52, 1)
        .hilo(60, 30 * 360000)
        .vaxd(64, 5)
        .vaxd(72, 6);
    Element ell2(15, 1, 36);
    ell2.vaxd(36, 4).vaxd(44, 2).hilo(52, 0).vaxd(56, -1).vaxd(64, -2);
    e = open_and_read(write_design("arcs2.dgn", {header(2), arc2, ell2}));
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->body.arc.start_angle, -1000);
    EXPECT_EQ(e[0]->body.arc.sweep_angle, 360000);
    EXPECT_EQ(e[0]->body.arc.rotation[0], 30 * 360000);
    EXPECT_EQ(std::vector<double>(e[0]->body.arc.origin, e[0]->body.arc.origin + 3),
              (std::vector<double>{5, 6, 0}));
    EXPECT_EQ(std::vector<double>(e[1]->body.arc.origin, e[1]->body.arc.origin + 3),
              (std::vector<double>{-1, -2, 0}));
}

TEST(Bodies, CellsWidenTheirTwoDimensionalMatrix) {
    // 46 words are 92 bytes: ten 4-byte values from byte 52 fill the element exactly.
    Element c2(2, 3, 46);
    for (int i = 0; i < 4; ++i)
        c2.le32(36 + 4 * i, 0x11111111u * uint32_t(i + 1));
    // range low, high, matrix rows 1 and 2, origin: x, y each
    const int32_t v2[10] = {-5, -6, 5, 6, 214748, 1, 2, 214748, 100, 200};
    for (int i = 0; i < 10; ++i)
        c2.hilo(52 + 4 * i, v2[i]);
    auto e = open_and_read(write_design("cell2.dgn", {header(2), c2}));
    ASSERT_EQ(e.size(), 1u);
    const DgnxCellBody& c = e[0]->body.cell;
    EXPECT_EQ(c.stored[1], int32_t(0x22222222));
    EXPECT_EQ(std::vector<int32_t>(c.range_low, c.range_low + 3), (P{-5, -6, 0}));
    EXPECT_EQ(std::vector<int32_t>(c.range_high, c.range_high + 3), (P{5, 6, 0}));
    // The 2 by 2 matrix lands in the upper left of a 3 by 3 one. The added row and column are zero
    // except on the diagonal, which holds the same 214748 as the other two diagonal entries.
    EXPECT_EQ(std::vector<int32_t>(c.matrix, c.matrix + 9), (P{214748, 1, 0, 2, 214748, 0, 0, 0, 214748}));
    EXPECT_EQ(std::vector<int32_t>(c.origin, c.origin + 3), (P{100, 200, 0}));
    // A 2-D cell reports dimension 0, not 2; a 3-D one reports 3.
    EXPECT_EQ(c.dimension, 0);

    // The 3-D layout has 18 values: range 0 to 5, matrix 6 to 14, origin 15 to 17. The last matrix
    // entry is therefore value 14 and the origin's z is value 17.
    Element c3(2, 3, 62);
    for (int i = 0; i < 18; ++i)
        c3.hilo(52 + 4 * i, i * 1000 - 7);
    e = open_and_read(write_design("cell3.dgn", {header(3), c3}));
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->body.cell.matrix[8], 14 * 1000 - 7);
    EXPECT_EQ(e[0]->body.cell.origin[2], 17 * 1000 - 7);
    EXPECT_EQ(e[0]->body.cell.dimension, 3);
}

TEST(Bodies, BsplineHeadersBoundariesAndKnots) {
    Element curve(27, 1, 23);
    curve.hilo(36, 76).byte(40, 0x40).byte(41, 2).word(21, 5).word(22, 3);
    Element surf(24, 1, 29);
    surf.hilo(36, 1234);
    // These fill words 20 to 27. The values differ so that a swapped field shows: u poles and
    // knots are words 21 and 22, v poles and knots are words 25 and 26, and the 9 in word 27 comes
    // out as w27.
    const uint16_t sw[8] = {0x40, 4, 6, 1, 2, 3, 5, 9};
    for (int i = 0; i < 8; ++i)
        surf.word(20 + i, sw[i]);
    surf.word(28, 2);
    // The pairs start at byte 40 and the element ends at byte 64, which leaves 24 bytes, or three
    // pairs of 8 bytes.
    Element bound(25, 1, 20 + 4 * 3);
    bound.word(18, 1).word(19, 500); // claims 500 pairs, holds 3
    for (int i = 0; i < 6; ++i)
        bound.hilo(40 + 4 * i, i * 10 - 20);
    // Each value has one bit set in a different byte, so wrong byte or word order would show. The
    // four values end at byte 52, where the attributes begin.
    Element knots(26, 1, 18 + 8);
    for (int i = 0; i < 4; ++i)
        knots.hilo(36 + 4 * i, 1 << (i * 8));
    knots.attributes({0x1003, 0x7D2F, 1, 0}); // the values end where the attributes start
    auto e = open_and_read(write_design("bspline.dgn", {header(3), curve, surf, bound, knots}));
    ASSERT_EQ(e.size(), 4u);
    const DgnxBsplineCurveBody& c = e[0]->body.bsp_curve;
    EXPECT_EQ(c.num_words, 76);
    EXPECT_EQ(c.flags, 0x40);
    EXPECT_EQ(c.value, 2);
    EXPECT_EQ(c.num_poles, 5);
    EXPECT_EQ(c.num_knots, 3);
    // A curve header on its own brings no poles, so the pointer must stay null.
    EXPECT_EQ(c.poles, nullptr);
    const DgnxBsplineSurfaceBody& s = e[1]->body.bsp_surface;
    EXPECT_EQ(s.num_words, 1234);
    EXPECT_EQ(s.u_poles, 4);
    EXPECT_EQ(s.u_knots, 6);
    EXPECT_EQ(s.v_poles, 3);
    EXPECT_EQ(s.v_knots, 5);
    EXPECT_EQ(s.w27, 9);
    EXPECT_EQ(s.num_boundaries, 2);
    const DgnxSurfaceBoundaryBody& b = e[2]->body.surf_boundary;
    EXPECT_EQ(b.number, 1);
    EXPECT_EQ(b.num_pairs, 3);
    EXPECT_EQ(b.pairs[2][1], 30);
    EXPECT_EQ(b.pairs[0][0], -20);
    const DgnxValuesBody& k = e[3]->body.values;
    // The fifth value is 0, which shows that the attribute words were not read as one more value.
    EXPECT_EQ(std::vector<int32_t>(k.values, k.values + 5), (P{1, 256, 65536, 16777216, 0}));
}

TEST(Bodies, PointListsAreClampedAndWidenedBeyond128Points) {
    // 187 points go past the 128 of the test's name. Nineteen words lead up to byte 38, and each
    // 2-D point takes four more.
    Element ls2(4, 2, 19 + 4 * 187);
    ls2.word(18, 187);
    std::vector<std::vector<int32_t>> pts;
    for (int i = 0; i < 187; ++i)
        pts.push_back({i * 3 - 100, 70000 + i, 0});
    // The x values begin below zero and the y values need more than 16 bits, so both the sign and
    // the high word of each coordinate are tested.
    ls2.points(38, pts, 2);
    Element liar(6, 2, 19 + 4 * 3); // count says 1000, three points stored
    liar.word(18, 1000);
    liar.points(38, {{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}, 2);
    auto e = open_and_read(write_design("points2.dgn", {header(2), ls2, liar}));
    ASSERT_EQ(e.size(), 2u);
    ASSERT_EQ(e[0]->body.points.num_points, 187);
    for (int i = 0; i < 187; ++i) {
        const int32_t* p = e[0]->body.points.points[i];
        ASSERT_EQ((P{p[0], p[1], p[2]}), (P{i * 3 - 100, 70000 + i, 0})) << i;
    }
    // The count comes from the space in the element, (62 - 38) / 8 = 3, and not from the stored
    // 1000.
    EXPECT_EQ(e[1]->body.points.num_points, 3);
    EXPECT_EQ(e[1]->body.points.points[2][1], 6);
}

TEST(Bodies, TextNodeTextAndItsClampedCounts) {
    // 41 words are 82 bytes: the characters start at byte 76, so "Hello" is followed by one byte
    // of padding.
    Element text(17, 4, 38 + 3);
    text.byte(36, 3).byte(37, 2).hilo(38, 1000).hilo(42, 2000);
    text.hilo(46, 2147483647).points(62, {{10, 20, 30}}, 3);
    text.byte(74, 5).byte(75, 0);
    const char hello[] = "Hello";
    for (int i = 0; i < 5; ++i)
        text.byte(76 + i, uint8_t(hello[i]));
    // 40 words end at byte 80, so only bytes 76 to 79 can be text. The characters take all four
    // and leave nothing for the enter fields, whose count drops to 0.
    Element cut(17, 4, 38 + 2); // claims 255 characters and 255 fields
    cut.byte(74, 255).byte(75, 255).byte(76, 'A').byte(79, 'D');
    Element node(7, 4, 43);
    node.word(20, 77).word(22, 5).hilo(46, -1).points(74, {{7, 8, 9}}, 3);
    auto e = open_and_read(write_design("text3.dgn", {header(3), text, cut, node}));
    ASSERT_EQ(e.size(), 3u);
    const DgnxTextBody& t = e[0]->body.text;
    EXPECT_EQ(t.font, 3);
    EXPECT_EQ(t.justification, 2);
    EXPECT_EQ(t.length_mult, 1000);
    EXPECT_EQ(t.height_mult, 2000);
    EXPECT_EQ(std::vector<int32_t>(t.origin, t.origin + 3), (P{10, 20, 30}));
    EXPECT_EQ(t.num_chars, 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.text), 5), "Hello");
    // The text must be terminated after its last character.
    EXPECT_EQ(t.text[5], 0);
    EXPECT_EQ(e[1]->body.text.num_chars, 4); // the element holds 4 bytes after the counts
    EXPECT_EQ(e[1]->body.text.num_enter, 0);
    EXPECT_EQ(e[1]->body.text.text[3], 'D');
    EXPECT_EQ(e[2]->body.text_node.node_number & 0xFFFF, 77);
    EXPECT_EQ(e[2]->body.text_node.value, 5);
    EXPECT_EQ(e[2]->body.text_node.v[0], -1);
    EXPECT_EQ(std::vector<int32_t>(e[2]->body.text_node.origin, e[2]->body.text_node.origin + 3),
              (P{7, 8, 9}));
}

TEST(Bodies, AttributeValueLengthIsTheWordAtBytes150) {
    // Builds a 170-byte attribute element with its kind in word 37 and its length in word 75. The
    // value starts at byte 154, which leaves 16 bytes for it.
    auto attr = [](int kind, int len) {
        Element a(37, 1, 77 + 8);
        a.word(37, uint16_t(kind)).vaxd(84, 1.25).word(74, 0xABCD).word(75, uint16_t(len));
        return a;
    };
    // The length 6 counts the five letters and the zero byte after them.
    Element text = attr(1, 6);
    const char hello[] = "hello";
    for (int i = 0; i < 5; ++i)
        text.byte(154 + i, uint8_t(hello[i]));
    Element i16 = attr(2, 2);
    // 0xFFFE is -2 as a signed 16-bit value, so this fails if the decoder reads it as unsigned.
    i16.word(77, 0xFFFE);
    Element dbl = attr(4, 8);
    dbl.vaxd(154, -3.5);
    Element longer = attr(1, 5000); // length passes the element: cut to what is stored
    for (int i = 154; i < 170; ++i)
        longer.byte(i, 'x');
    auto e = open_and_read(write_design("attr.dgn", {header(3), text, i16, dbl, longer}));
    ASSERT_EQ(e.size(), 4u);
    const DgnxAttributeBody& a = e[0]->body.attribute;
    EXPECT_EQ(a.d[0], 1.25);
    EXPECT_EQ(a.value_len, 6);
    ASSERT_NE(a.value.text, nullptr);
    EXPECT_STREQ(a.value.text, "hello");
    EXPECT_EQ(a.reserved[0], 0xCD); // bytes 148-149 kept as stored
    EXPECT_EQ(e[1]->body.attribute.value.i16, -2);
    EXPECT_EQ(e[2]->body.attribute.value.d, -3.5);
    // The 16 stored bytes are all 'x' with no zero among them; the decoder adds a terminator, and
    // value_len counts it: 17.
    EXPECT_EQ(e[3]->body.attribute.value_len, 170 - 154 + 1);
    EXPECT_EQ(std::strlen(e[3]->body.attribute.value.text), 16u);
    // Text values are heap memory that belongs to the caller. The number kinds have nothing to
    // free.
    std::free(e[0]->body.attribute.value.text);
    std::free(e[3]->body.attribute.value.text);
}

// A block begins with a word that has the kind in its high byte and the length in words, itself
// included, in its low byte. 0x0B04 is thus kind 11 and covers words 78 to 81, and the next block
// starts at word 82.
TEST(Bodies, DimensionBlocksGoToTheirSlots) {
    Element dim(33, 1, 68 + 2 + 4 + 2 + 3);
    dim.vaxd(36, 2.5).byte(49, 1).byte(50, 3).le32(116, 4242);
    for (int i = 0; i < 20; ++i)
        dim.byte(136 + i, uint8_t(i + 1));
    dim.word(78, 0x0B04).word(79, 0x1111).word(80, 0x2222).word(81, 0x3333); // kind 11, 4 words
    dim.word(82, 0x0702).word(83, 0x4444);                                   // kind 7, 2 words
    dim.word(84, 0x0901).word(85, 0x5555).word(86, 0x6666);                  // kind 9 ends the walk
    auto e = open_and_read(write_design("dim.dgn", {header(3), dim}));
    ASSERT_EQ(e.size(), 1u);
    const DgnxDimensionBody& d = e[0]->body.dimension;
    EXPECT_EQ(d.value, 2.5);
    EXPECT_EQ(d.points[0][19], 20);
    // Blocks are kept with their leading word in stored byte order: byte 1 is the kind, and byte 6
    // is the low byte of the fourth word, 0x3333.
    EXPECT_EQ(d.block11[1], 0x0B);
    EXPECT_EQ(d.block11[6], 0x33);
    EXPECT_EQ(d.block7[1], 0x07);
    EXPECT_EQ(d.block7[2], 0x44);
    // No kind 2 block is present, so its slot stays zero.
    EXPECT_EQ(d.block2[1], 0);
    EXPECT_EQ(d.rest[0], 0x01); // the walk stopped at the kind 9 block
    EXPECT_EQ(d.rest[1], 0x09);
    // What is left over is kept whole: byte 5 is the high byte of the third word, 0x6666.
    EXPECT_EQ(d.rest[5], 0x66);
}

TEST(Bodies, MultiLineCountsAreClampedToItsSlots) {
    // Bytes 55 to 58 hold the counts, here 1, 2, 1 and 0. One 8-byte item from byte 108 puts the
    // points at 116, and two 16-byte points put the association entry at 148.
    Element ml(36, 1, 84);
    ml.vaxd(36, 1.5).byte(55, 1).byte(56, 2).byte(57, 1).byte(58, 0).le32(104, 99);
    ml.le32(108, 0xCAFEu);
    ml.hilo(116, 10).hilo(120, 20).hilo(124, 30).hilo(132, 40).hilo(136, 50).hilo(140, 60);
    ml.le32(148, 7).word(76, 0).word(77, 0).word(78, 0).le32(158,
                                                             0x12345678); // lead, flags 0, values, stored
    Element greedy(36, 1, 60);
    greedy.byte(55, 200).byte(56, 250).byte(57, 100).byte(58, 255);
    auto e = open_and_read(write_design("mline.dgn", {header(3), ml, greedy}));
    ASSERT_EQ(e.size(), 2u);
    const DgnxMultiLineBody& m = e[0]->body.multi_line;
    EXPECT_EQ(m.d[0], 1.5);
    EXPECT_EQ(m.stored52[4], 2);
    EXPECT_EQ(m.items8[0][0], 0xFE);
    // The second point starts at byte 132. 40 has a high word of 0 in bytes 132 and 133, so its
    // low byte is at 134, index 2 of that point.
    EXPECT_EQ(m.points[1][2], 40); // hi-lo kept as stored: low byte of the low word
    EXPECT_EQ(m.stored52[5], 1);
    EXPECT_EQ(m.assoc[0].lead, 7);
    EXPECT_EQ(m.assoc[0].stored, 0x12345678);
    const DgnxMultiLineBody& g = e[1]->body.multi_line;
    // The decoder writes the reduced counts back over the stored ones. The 4 bytes left after the
    // item are too few for a 16-byte point, so the later counts become 0.
    EXPECT_EQ(g.stored52[3], 1); // 120 - 108 = 12 bytes hold one 8-byte item
    EXPECT_EQ(g.stored52[4], 0);
    EXPECT_EQ(g.stored52[5], 0);
    EXPECT_EQ(g.stored52[6], 0);
}

TEST(Bodies, BundlesRasterAndSharedCells) {
    // Three 4-byte floats from byte 32 fill the 44 bytes. Word 14 = 0x1000 reads as mode 1 with
    // value 0.
    Element bundle(5, 10, 16 + 3 * 2);
    bundle.word(14, 0x1000).word(15, 3).vaxf(32, 1.5f).vaxf(36, -2.0f).vaxf(40, 0.25f);
    // 0x0005 in word 14 selects the raw form with value 5, whose data starts at byte 30, right
    // after that word; byte 39 is thus its tenth and last.
    Element raw_bundle(5, 10, 20);
    raw_bundle.word(14, 0x0005).byte(30, 0xAB).byte(39, 0xCD);
    Element raster(90, 0x80, 20 + 8);
    raster.word(18, 4).word(19, 2).hilo(40, -1).hilo(44, 2).hilo(48, 3).hilo(52, 4);
    Element scell(35, 1, 90);
    scell.vaxd(76, 0.5).le32(148, 11).le32(160, 0xBEEF);
    auto e = open_and_read(write_design("misc.dgn", {header(3), bundle, raw_bundle, raster, scell}));
    ASSERT_EQ(e.size(), 4u);
    const DgnxBundleBody& b = e[0]->body.bundle;
    EXPECT_EQ(b.mode, 1);
    EXPECT_EQ(b.value, 0);
    EXPECT_EQ(b.u.floats.count, 3);
    EXPECT_EQ(b.u.floats.values[1], -2.0f);
    // Word 15 holds the float count in this form, and no attribute data may be made of it.
    EXPECT_EQ(e[0]->attr_len, 0);
    EXPECT_EQ(e[1]->body.bundle.value, 5);
    EXPECT_EQ(e[1]->body.bundle.u.raw.num_bytes, 40 - 30);
    EXPECT_EQ(e[1]->body.bundle.u.raw.bytes[9], 0xCD);
    EXPECT_EQ(e[2]->body.raster.kind, 4);
    // The count is in pairs: 2 means four values, so index 3 is still within it.
    EXPECT_EQ(e[2]->body.raster.u.k4.count, 2);
    EXPECT_EQ(e[2]->body.raster.u.k4.values[0], -1);
    EXPECT_EQ(e[2]->body.raster.u.k4.values[3], 4);
    EXPECT_EQ(e[3]->body.shared_cell.d[0], 0.5);
    EXPECT_EQ(e[3]->body.shared_cell.tail[0], 11);
}

TEST(Bodies, TypesWithoutDecoderAreSkippedUnlessRaw) {
    // Type 20 and type 5 on level 2 have no decoder. A normal read passes over them to the line,
    // while a raw read returns all three elements.
    Element t20(20, 1, 20), t5l2(5, 2, 20), line(3, 1, 30);
    line.points(36, {{1, 2, 3}, {4, 5, 6}}, 3);
    const std::string path = write_design("skip.dgn", {header(3), t20, t5l2, line});
    auto e = open_and_read(path);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->type, 3);
    EXPECT_EQ(e[0]->body.line.end[2], 6);
    e = open_and_read(path, 1);
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0]->type, 20);
    EXPECT_EQ(e[1]->type, 5);
    // The high word of a coordinate comes first: x = 1 is two zero bytes at raw 32 and 33, then
    // the 1 at raw 34.
    EXPECT_EQ(e[2]->body.raw[32], 0); // raw body is the element from byte 4: the start point at 36
    EXPECT_EQ(e[2]->body.raw[34], 1);
}

} // namespace

namespace {

TEST(Bodies, DesignFileHeaderFieldsAndDimensionBits) {
    Element h = header(3, 12, 1000, {-5.5, 6.25, 7});
    h.vaxd(152, 0.125).le32(1120, 0xA1B2C3D4u).word(594, 0x1234); // view 0 conversion, word 594 = byte 1188
    // Range values are stored with the sign bit flipped: 9 is written as 0x80000009 and -9 as
    // 0x7FFFFFF7. The decoder must flip it back to give signed numbers.
    h.hilo(1216, int32_t(0x80000000u ^ uint32_t(-9))).hilo(1236, int32_t(0x80000000u ^ 9u));
    // These single bytes are scattered over the header and gathered in just this order, with 1534
    // before 1209. Rising values show any mix-up.
    const int bytes[7] = {1202, 1203, 1205, 1207, 1534, 1209, 1535};
    for (int i = 0; i < 7; ++i)
        h.byte(bytes[i], uint8_t(0x10 + i));
    // View blocks are 118 bytes long from byte 46, so the third starts at 282, or word 141.
    const int view = 46 + 118 * 2; // third view block
    h.word(view / 2, 0x0400)
        .hilo(view + 10, -77)
        .hilo(view + 30, 88)
        .vaxd(view + 34, 0.5)
        .vaxd(view + 98, -1);
    h.hilo(view + 114, 4444);
    auto e = open_and_read(write_design("type9.dgn", {h}));
    DgnxType9 t;
    DGNX_getReadType9(&t);
    const DgnxType9Body& b = t.body;
    EXPECT_EQ(b.uor_conversion, 0.125);
    EXPECT_EQ(std::vector<int32_t>(b.scale, b.scale + 3), (P{1, 12, 1000}));
    EXPECT_EQ(uint32_t(b.stored1120), 0xA1B2C3D4u);
    EXPECT_EQ(b.range[0], -9);
    EXPECT_EQ(b.range[5], 9);
    EXPECT_EQ(std::vector<double>(b.global_origin, b.global_origin + 3),
              (std::vector<double>{-5.5, 6.25, 7}));
    EXPECT_EQ(b.value1188, 0x1234);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(b.bytes[i], 0x10 + i);
    EXPECT_EQ(b.views[2].flags, 0x0400);
    EXPECT_EQ(b.views[2].origin[0], -77);
    EXPECT_EQ(b.views[2].delta[2], 88);
    EXPECT_EQ(b.views[2].rotation[0], 0.5);
    EXPECT_EQ(b.views[2].rotation[8], -1);
    EXPECT_EQ(b.views[2].value, 4444);
    // Byte 152 is offset 106 of the first view block (46 + 106), so this double is read twice,
    // here and as uor_conversion.
    EXPECT_EQ(b.views[0].conversion, 0.125);
    EXPECT_EQ(DGNX_getReadScaleFactor(), 12000);

    // Only both dimension bits make a 3-D file.
    for (uint8_t level : {0x00, 0x40, 0x80, 0xC0}) {
        Element v = header(3);
        v.byte(0, level);
        init_library();
        ASSERT_EQ(DGNXopen_dgnx_file(write_design("dimbits.dgn", {v}).c_str()), 0);
        // A single dimension bit gives dimension 0, which is reported as 2: 0x40 >> 6 is 1 and
        // 0x80 >> 6 is 2, while only 0xC0 gives 3.
        EXPECT_EQ(DGNX_getReadFileDim(), level == 0xC0 ? 3 : 2) << int(level);
    }
}

TEST(Bodies, SettingsAndViewElements) {
    // 55 words end at byte 110, just behind the two 12-byte points from byte 86.
    Element t5l0(5, 0, 55);
    t5l0.word(18, 1).word(20, 3).vaxd(42, 2.5).hilo(62, -6).byte(66, 0xEE).points(86, {{1, 2, 3}, {4, 5, 6}},
                                                                                  3);
    Element t5l3(5, 3, 87);
    t5l3.word(32, 9).hilo(86, -3).vaxd(162, 1.5).hilo(170, 31337);
    // 664 words are 1328 bytes. The value at byte 1327 is the last one and must come out at the
    // end of tail, which shows that the whole element is taken.
    Element t5l4(5, 4, 664);
    t5l4.vaxd(64 + 8 * 41, -0.25).word(215, 21).word(216 + 62, 62).byte(1327, 0x99);
    Element group(66, 5, 260); // claims 300 values, holds (520 - 494) / 4 = 6
    group.hilo(188, 17).vaxd(272, 3.5).hilo(488, 42).word(246, 300).hilo(494, -1).hilo(514, 6);
    // The count word claims 9 items, but behind byte 42 there is room for two of 38 bytes, so 2 is
    // expected. The last byte of the second item is index 75.
    Element items(66, 6, 21 + 38 * 2 / 2);
    items.word(19, 1).word(20, 9).byte(42, 0x5A).byte(42 + 38 + 37, 0xA5); // mode 1: 38-byte items
    Element l7(66, 7, 300);
    l7.byte(36, 1).byte(108, 2).byte(599, 3);
    // Views are 120 bytes each from byte 52, so the eighth starts at 892. Its doubles begin 8
    // bytes in, which makes offset 48 its d[5].
    Element info(66, 9, 600);
    info.vaxd(44, 8).le32(52 + 120 * 7, 1).vaxd(52 + 120 * 7 + 48, 0.75).hilo(1052, 555).vaxd(1172, -2);
    info.byte(1199, 0x77);
    auto e =
        open_and_read(write_design("settings.dgn", {header(3), t5l0, t5l3, t5l4, group, items, l7, info}));
    ASSERT_EQ(e.size(), 7u);
    EXPECT_EQ(e[0]->body.t5l0.value, 3);
    EXPECT_EQ(e[0]->body.t5l0.d[0], 2.5);
    EXPECT_EQ(e[0]->body.t5l0.v[1], -6);
    EXPECT_EQ(e[0]->body.t5l0.block[0], 0xEE);
    EXPECT_EQ(e[0]->body.t5l0.points[1][2], 6);
    EXPECT_EQ(e[1]->body.t5l3.value, 9);
    EXPECT_EQ(e[1]->body.t5l3.v[5], -3);
    EXPECT_EQ(e[1]->body.t5l3.d[9], 1.5);
    EXPECT_EQ(e[1]->body.t5l3.last, 31337);
    EXPECT_EQ(e[1]->symbology, 0);
    EXPECT_EQ(e[2]->body.t5l4.d[41], -0.25);
    EXPECT_EQ(e[2]->body.t5l4.w215, 21);
    EXPECT_EQ(e[2]->body.t5l4.w216[62], 62);
    EXPECT_EQ(e[2]->body.t5l4.tail[767], 0x99);
    const DgnxViewGroupBody& g = e[3]->body.view_group;
    EXPECT_EQ(g.v94[0], 17);
    EXPECT_EQ(g.d[9], 3.5);
    EXPECT_EQ(g.value, 42);
    EXPECT_EQ(g.count, 6);
    EXPECT_EQ(g.values[0], -1);
    EXPECT_EQ(g.values[5], 6);
    EXPECT_EQ(e[4]->body.view_items.count, 2);
    EXPECT_EQ(e[4]->body.view_items.items[0], 0x5A);
    EXPECT_EQ(e[4]->body.view_items.items[75], 0xA5);
    EXPECT_EQ(e[5]->body.t66l7.a[0], 1);
    EXPECT_EQ(e[5]->body.t66l7.b[0], 2);
    EXPECT_EQ(e[5]->body.t66l7.c[331], 3);
    const DgnxViewInfoBody& v = e[6]->body.view_info;
    EXPECT_EQ(v.d[1], 8);
    EXPECT_EQ(v.views[7].stored[0], 1);
    EXPECT_EQ(v.views[7].d[5], 0.75);
    EXPECT_EQ(v.t5, 555);
    EXPECT_EQ(v.t14, -2);
    EXPECT_EQ(v.t15[19], 0x77);
    auto gd = std::make_unique<DgnxGlobalData>();
    DGNX_getReadGlobalData(gd.get());
    // The pre-scan at opening took the fill flag from the low bit of the eighth view's first
    // stored value, so it is there without the caller decoding the element.
    EXPECT_EQ(gd->view_fill[7], 1);
}

} // namespace
