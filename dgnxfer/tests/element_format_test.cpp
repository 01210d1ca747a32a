// Element header decoding, linkages and type names.
#include "read_helpers.h"

#include <cstring>

using namespace dgntest;

namespace {

// Checks how the common element header and the attribute linkages are decoded, and how type
// numbers map to names. Header tests build an element byte by byte, write it behind a design-file
// header and look at the record that comes back from reading. Most linkage tests skip the file:
// they fill the attribute bytes of a fresh record, by DGNX_putLinkage or by hand, and search
// those. In both cases attr_len bounds what may be read, so several tests shorten it to cut a
// linkage in two.
TEST(Header, RangeSymbologyAndAttributesDecode) {
    Element e(3, 0x85, 30);
    e.points(36, {{1, 2, 3}, {4, 5, 6}}, 3);
    e.range({-7, INT32_MIN, 0}, {INT32_MAX, 12, -1}).group(-3).properties(0x4002).symbology(0x1234);
    e.attributes({0x1007, 0x0041, 0x0802, 0x0001, 0x00AB, 0, 0, 0});
    auto r = open_and_read(write_design("hdr.dgn", {header(3), e}));
    ASSERT_EQ(r.size(), 1u);
    const DgnxElem& x = *r[0];
    EXPECT_EQ(x.level, 0x85);
    // The count leaves out the first two words, so 30 body words give 28, and the 8 attribute
    // words are added.
    EXPECT_EQ(x.words_to_follow, 28 + 8);
    EXPECT_EQ(std::vector<int32_t>(x.range, x.range + 6), (P{-7, INT32_MIN, 0, INT32_MAX, 12, -1}));
    EXPECT_EQ(x.graphic_group, -3);
    EXPECT_EQ(x.attr_index, 14);
    // The builder was given 0x4002; bytes() adds 0x0800 because attribute words follow.
    EXPECT_EQ(x.properties, 0x4802);
    EXPECT_EQ(x.symbology, 0x1234);
    EXPECT_EQ(x.attr_len, 16);
    EXPECT_EQ(x.attr_data[8], 0xAB);
    EXPECT_EQ(DGNXcp_common_hdr(nullptr), 0);
    auto again = new_record();
    EXPECT_EQ(DGNXcp_common_hdr(again.get()), 16); // the element last read is still in the buffer
}

TEST(Header, AttributeIndexOutsideTheElementGivesNoAttributes) {
    Element bad(3, 1, 30);
    bad.attributes({1, 2, 3, 4});
    // The index is patched in the finished bytes, since bytes() computes it anew on each call.
    Bytes b = bad.bytes();
    b[30] = 0xFF; // attribute index 65535
    b[31] = 0xFF;
    Bytes file = design({header(3)}, false);
    file.insert(file.end(), b.begin(), b.end());
    file.insert(file.end(), {0xFF, 0xFF});
    const std::string path = scratch_path("badattr.dgn");
    write_bytes(path, file);
    auto r = open_and_read(path);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]->attr_len, 0);
}

TEST(Linkage, PutThenFind) {
    auto rec = new_record();
    rec->type = 17;
    const int16_t v = 0x1234;
    // Only the address of attr_len is passed, yet the bytes turn up in attr_data, so the two
    // fields must keep their relative place in the record.
    ASSERT_EQ(DGNX_putLinkage(&rec->attr_len, 2, &v), 0);
    EXPECT_EQ(rec->attr_len, 16);
    int32_t pos = -1;
    ASSERT_EQ(DGNX_analyzeLinkage(rec.get(), 2, &pos), 0);
    EXPECT_EQ(pos, 8);
    EXPECT_EQ(rec->attr_data[pos] | (rec->attr_data[pos + 1] << 8), 0x1234);

    DgnxTextParam tp = {};
    tp.flags = 0x0009;
    tp.value = -5;
    tp.scaled = 2.5;
    ASSERT_EQ(DGNX_putLinkage(&rec->attr_len, 3, &tp), 0);
    EXPECT_EQ(rec->attr_len, 32); // 6 data words, no pad, 2 marker words
    EXPECT_EQ(rec->attr_data[16] | (rec->attr_data[17] << 8), 0x1007);
    DgnxTextParam back;
    ASSERT_EQ(DGNXparse_text_param(rec.get(), &back), 0);
    EXPECT_EQ(back.flags, 9);
    EXPECT_EQ(back.value, -5);
    EXPECT_EQ(back.scaled, 2.5); // 2.5 x 1638400 is whole, and 1 / 1638400 is a power of two
    // Without bit 0x0008 the scaled value is not stored: 4 data words instead of 6, and padding
    // brings the linkage to 16 bytes again.
    tp.flags = 0x0001;
    tp.scaled = 0.75;
    ASSERT_EQ(DGNX_putLinkage(&rec->attr_len, 3, &tp), 0);
    EXPECT_EQ(rec->attr_len, 48); // 4 data words, 2 pad words
    EXPECT_EQ(rec->attr_data[32] | (rec->attr_data[33] << 8), 0x1007);

    rec->type = 3;
    EXPECT_EQ(DGNXparse_text_param(rec.get(), &back), 1);
    EXPECT_EQ(DGNX_putLinkage(&rec->attr_len, 1, &v), 1);
    EXPECT_EQ(DGNX_analyzeLinkage(rec.get(), 1, &pos), 1);
    EXPECT_EQ(DGNX_analyzeLinkage(rec.get(), 4, &pos), 1);
}

TEST(Linkage, NothingIsAppendedPastTheAttributeArea) {
    auto rec = new_record();
    // This linkage takes 16 bytes: with 14 left it is refused and the length stays, with 16 left
    // it fits exactly.
    rec->attr_len = DGNX_MAX_ATTR_BYTES - 14;
    const int16_t v = 1;
    EXPECT_EQ(DGNX_putLinkage(&rec->attr_len, 2, &v), 1);
    EXPECT_EQ(rec->attr_len, DGNX_MAX_ATTR_BYTES - 14);
    rec->attr_len = DGNX_MAX_ATTR_BYTES - 16;
    EXPECT_EQ(DGNX_putLinkage(&rec->attr_len, 2, &v), 0);
    EXPECT_EQ(rec->attr_len, DGNX_MAX_ATTR_BYTES);
    rec->attr_len = -4;
    EXPECT_EQ(DGNX_putLinkage(&rec->attr_len, 2, &v), 1);
}

TEST(Linkage, SearchesStopAtTheAttributeLength) {
    auto rec = new_record();
    // The marker pair starts at byte 2, so the id occupies bytes 6 to 9 and needs a length of at
    // least 10.
    const uint16_t words[] = {0x0000, 0x1003, 0x7D2F, 0x0042, 0x0001};
    std::memcpy(rec->attr_data, words, sizeof words);
    int32_t pos = -1;
    rec->attr_len = 10;
    ASSERT_EQ(DGNX_analyzeLinkage(rec.get(), 1, &pos), 0);
    EXPECT_EQ(pos, 6);
    rec->attr_len = 8; // the id's second word is cut off
    EXPECT_EQ(DGNX_analyzeLinkage(rec.get(), 1, &pos), 1);
    rec->attr_len = 0;
    EXPECT_EQ(DGNX_analyzeLinkage(rec.get(), 1, &pos), 1);
}

TEST(Linkage, AssociationPatternByItsFlags) {
    Element e(3, 1, 30);
    // marker, flags 0x1021 (one double, an int32, two more int32), value
    e.attributes({0x7D28, 0x1021, 7});
    uint8_t d[8];
    const double v = 4.5;
    flt32_to_fltvax(1, &v, d);
    e.attributes({uint16_t(d[0] | d[1] << 8), uint16_t(d[2] | d[3] << 8), uint16_t(d[4] | d[5] << 8),
                  uint16_t(d[6] | d[7] << 8)});
    // 0x0001 0x0002 is read high word first, giving 0x00010002, while 0x1111 0x2222 is read low
    // word first, giving 0x22221111. The last zero fills up the linkage.
    e.attributes({0x0001, 0x0002, 9, 0x1111, 0x2222, 0x3333, 0x0000, 0x4444, 0x0000, 0});
    auto r = open_and_read(write_design("assocpat.dgn", {header(3), e}));
    ASSERT_EQ(r.size(), 1u);
    DgnxAssocPattern p;
    ASSERT_EQ(DGNXparse_assoc_pattern(r[0].get(), &p), 0);
    EXPECT_EQ(p.flags, 0x1021);
    EXPECT_EQ(p.value, 7);
    EXPECT_EQ(p.d[0], 4.5);
    EXPECT_EQ(p.v20, 0x00010002);
    EXPECT_EQ(p.value2, 9);
    EXPECT_EQ(p.stored, 0x22221111);
    EXPECT_EQ(p.v1000[0], 0x3333);
    EXPECT_EQ(p.v1000[1], 0x4444);
    // Twenty bytes are ten words, which end just after value2.
    r[0]->attr_len = 20; // cut inside the pattern
    EXPECT_EQ(DGNXparse_assoc_pattern(r[0].get(), &p), 1);
}

TEST(TypeNames, NamedAndUnnamedTypes) {
    auto rec = new_record();
    // The longest name here has 20 characters, so 21 bytes hold it with its terminator.
    char name[21] = "junk";
    const struct {
        int type;
        const char* name;
        int rc;
    } cases[] = {{3, "DGNX_LINE", 0},
                 {22, "DGNX_POINT_STRING", 0},
                 {66, "DGNX_MICROSTATIONELM", 0},
                 {90, "DGNX_RASTER", 0},
                 {20, "", 1},
                 {0, "", 1},
                 {3 | 0x80, "DGNX_LINE", 0}};
    // The last case carries the deleted bit 0x80, which must not change the name.
    for (const auto& c : cases) {
        rec->type = uint8_t(c.type);
        EXPECT_EQ(DGNXgetEntityTypeLiteral(rec.get(), name), c.rc) << c.type;
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_EQ(DGNXgetEntityTypeLiteral(nullptr, name), 1);
    EXPECT_STREQ(name, "");
}

} // namespace
