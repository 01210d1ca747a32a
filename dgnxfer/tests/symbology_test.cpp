// Colour numbers of the write colour table, colour-table files, level
// symbology overrides and view fill flags of the read file.
#include "write_helpers.h"

#include <cstring>

using namespace dgntest;

namespace {

// Checks how colours and element symbology are worked out from tables: RGB values turned into
// colour numbers by the write table, tables stored to and read from files, and level symbology and
// fill flags taken from an opened design. set_write_table and number_of drive the write side,
// while symbology_design builds the file whose switches decide which parts of a level's symbology
// replace an element's own.
void set_write_table(const DgnxColorTable& t) {
    DgnxGlobalData d;
    // Fetched first because the put hands back the whole structure; fields not changed here must
    // keep their values.
    DGNX_getWriteGlobalData(&d);
    d.color_table = t;
    d.color_table_present = 1;
    ASSERT_EQ(DGNX_putWriteGlobalData(&d), 0);
}

int32_t number_of(int r, int g, int b) {
    int32_t n = -1;
    EXPECT_EQ(DGNX_getWriteColorNumberFromRGB(r, g, b, &n), 0);
    return n;
}

TEST(Colours, NumbersComeFromTheTableGrowItAndFallBackToTheNearest) {
    init_library();
    EXPECT_EQ(number_of(1, 2, 3), 0) << "no write colour table";
    EXPECT_EQ(DGNX_getWriteColorNumberFromRGB(1, 2, 3, nullptr), 1);

    DgnxColorTable t = {};
    t.count = 3;
    for (int i = 1; i <= 3; ++i)
        t.red[i] = uint8_t(50 * i);
    set_write_table(t);
    // A colour number is the table index less one, since entry 0 takes no part: (100, 0, 0) is
    // entry 2 and gives 1.
    EXPECT_EQ(number_of(100, 0, 0), 1);
    // Not in the table and there is room, so it is added as entry 4. The repeated call must find
    // that entry and not add another.
    EXPECT_EQ(number_of(7, 8, 9), 3);
    EXPECT_EQ(number_of(7, 8, 9), 3);
    DgnxColorTable got;
    ASSERT_EQ(DGNX_getWriteColorTable(&got), 0);
    EXPECT_EQ(got.count, 4);
    EXPECT_EQ(got.red[4], 7);
    EXPECT_EQ(got.blue[4], 9);

    // A full table: the last entry that is no farther on any channel wins.
    for (int i = 0; i < 256; ++i)
        t.red[i] = t.green[i] = t.blue[i] = 200;
    t.count = 255;
    t.red[5] = t.green[5] = t.blue[5] = 10;
    t.red[9] = 12, t.green[9] = 9, t.blue[9] = 10;
    set_write_table(t);
    // Entry 5 differs by (1, 0, 0) and entry 9 by (1, 1, 0). Entry 9 is farther on green, so entry
    // 5 stays and gives 4.
    EXPECT_EQ(number_of(11, 10, 10), 4);
    EXPECT_EQ(number_of(12, 9, 10), 8);
    EXPECT_EQ(number_of(255, 255, 255), 254) << "every entry as near: the last";
    ASSERT_EQ(DGNX_getWriteColorTable(&got), 0);
    EXPECT_EQ(got.count, 255);
}

TEST(Colours, ColourTableFilesRoundTrip) {
    DgnxColorTable t = {};
    for (int i = 0; i < 256; ++i) {
        t.red[i] = uint8_t(i);
        t.green[i] = uint8_t(255 - i);
        t.blue[i] = uint8_t(i * 7);
    }
    const std::string path = scratch_path("color.tbl");
    ASSERT_EQ(DGNXcreateColorTableFile(path.c_str(), t), 0);
    const Bytes b = load_file(path);
    ASSERT_EQ(b.size(), 768u);
    // The file holds red, green and blue for each entry in turn; this is the blue of entry 10, 10
    // * 7.
    EXPECT_EQ(b[3 * 10 + 2], uint8_t(70));
    DgnxColorTable back = {};
    ASSERT_EQ(DGNXreadColorTableFile(path.c_str(), &back), 0);
    // Runs over red, green and blue at once, which needs the three 256-byte arrays to lie next to
    // each other in that order.
    EXPECT_EQ(std::memcmp(back.red, t.red, 768), 0);
    EXPECT_EQ(back.count, 255);
    EXPECT_EQ(DGNXcreateColorTableFile(scratch_path("no/such/dir/c.tbl").c_str(), t), 1);
    EXPECT_EQ(DGNXcreateColorTableFile(nullptr, t), 1);
}

// A design file with level symbology (levels 1-63), a header whose first
// view has level symbology on and view information with fill flags.
std::string symbology_design(uint8_t switches) {
    // The file name carries the switches, so each setting gets its own file.
    Element h = header(3);
    h.word(23, 0x0400); // flags of view 1
    Element sym(10, 0, 78);
    sym.byte(24, switches);
    for (int level = 1; level < 64; ++level)
        sym.word(14 + level, uint16_t(level << 8 | (level % 32) << 3 | level % 8));
    Element views(66, 9, 600);
    // Counted from 0 here, so these are views 1, 3 and 8 for the calls that count from 1.
    for (int v : {0, 2, 7})
        views.le32(52 + 120 * v, 0x101);
    return write_design("sym" + std::to_string(switches) + ".dgn", {h, sym, views});
}

TEST(LevelSymbology, OverridesApplyInViewsThatAskForThem) {
    const uint16_t own = 0xAB00 | 9 << 3 | 5; // colour 0xAB, weight 9, style 5
    const uint16_t level5 = 0x0500 | 5 << 3 | 5;
    // Bit 0 of switches works the other way round from bits 1 and 2: style is overridden when it
    // is clear. With own = 0xAB4D and level5 = 0x052D, the weight case gives 0xAB2D and the colour
    // case 0x054D.
    struct Case {
        uint8_t switches;
        int view;
        uint16_t want;
    } cases[] = {
        {0x01, 1, own},                                        // no override on
        {0x00, 1, uint16_t((own & ~7) | (level5 & 7))},        // style
        {0x03, 1, uint16_t((own & ~0xF8) | (level5 & 0xF8))},  // weight
        {0x05, 1, uint16_t((own & 0xFF) | (level5 & 0xFF00))}, // colour
        {0x06, 1, level5},                                     // all three
        {0x06, 2, own},                                        // a view without level symbology
    };
    for (const Case& c : cases) {
        init_library();
        ASSERT_EQ(DGNXopen_dgnx_file(symbology_design(c.switches).c_str()), 0);
        DgnxElemHeader h = {};
        // The high bit is not part of the level number and must be masked off to find level 5.
        h.level = 0x80 | 5;
        h.symbology = own;
        int16_t s = 0;
        EXPECT_EQ(DGNX_getReadElementSymbologyOverrides(h, c.view, &s), 0);
        EXPECT_EQ(uint16_t(s), c.want) << int(c.switches) << " view " << c.view;
        EXPECT_EQ(DGNX_getReadElementSymbologyOverrides(h, 0, &s), 1);
        EXPECT_EQ(DGNX_getReadElementSymbologyOverrides(h, 9, &s), 1);
        EXPECT_EQ(DGNX_getReadElementSymbologyOverrides(h, 1, nullptr), 1);
        int16_t levels[63];
        ASSERT_EQ(DGNX_getReadLevelSymbology(levels), 0);
        // The copy starts at level 1, so level n is at index n - 1.
        EXPECT_EQ(uint16_t(levels[4]), level5);
        EXPECT_EQ(uint16_t(levels[62]), uint16_t(63 << 8 | 31 << 3 | 7));
        DGNXclose_dgnx_file();
    }
    // Without a level symbology element there is none to copy.
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(write_design("plain.dgn", {header(3)}).c_str()), 0);
    int16_t levels[63];
    EXPECT_EQ(DGNX_getReadLevelSymbology(levels), 1);
    EXPECT_EQ(DGNX_getReadLevelSymbology(nullptr), 1);
    DGNXclose_dgnx_file();
}

TEST(LevelSymbology, ViewFillFlagsComeFromTheViewInformation) {
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(symbology_design(0).c_str()), 0);
    std::vector<int32_t> fill;
    // Views 0 and 9 lie outside 1 to 8 and give 0, not an error code.
    for (int v = 0; v <= 9; ++v)
        fill.push_back(DGNX_getReadViewFillMode(v));
    EXPECT_EQ(fill, (std::vector<int32_t>{0, 1, 0, 1, 0, 0, 0, 0, 1, 0}));
    DGNXclose_dgnx_file();
}

} // namespace
