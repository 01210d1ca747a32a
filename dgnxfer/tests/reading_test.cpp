// The read file: pre-scan, index, random access, locate filter, the
// position stack and the library state.
#include "read_helpers.h"

#include <cstring>
#include <string>

using namespace dgntest;

namespace {

// Builds small design files byte by byte and checks what the read side reports about them: the
// data gathered on opening, sequential and random reads, filtering, saved positions, world
// coordinates and association points. line and rich_file make the input, and Rich keeps byte
// offsets worked out from the elements themselves, so expected positions do not come from the
// library under test. Calls share one current read file instead of passing a handle, so the tests
// initialise the library before their first open; otherwise a file left open by an earlier test
// could show through.
Element line(int level, std::vector<int32_t> a, std::vector<int32_t> b) {
    // The size counts 16-bit words of the whole element: 36 bytes before the points plus two
    // points of three 4-byte coordinates make 60 bytes, or 30 words.
    Element e(3, level, 30);
    e.points(36, {a, b}, 3);
    // The end points may come in either order on each axis, but the range needs its low corner
    // first.
    e.range({std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2])},
            {std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2])});
    return e;
}

// A 3-D file with the elements the pre-scan takes up and lines that carry
// element ids; returns the byte offset of every element.
struct Rich {
    std::string path;
    // Indexed by place in the file: offsets[0] is the header, offsets[4] the shared cell.
    std::vector<int32_t> offsets;
    int32_t end = 0; // offset of the end-of-file word
};

// The order is part of the tests: they expect the shared cell at place 4, the lines at 5, 6, 7 and
// 9 and the raster at 8. An element put in between shifts those numbers.
Rich rich_file() {
    std::vector<Element> els;
    els.push_back(header(3, 10, 100, {1000, 2000, 0}));
    Element sym(10, 0, 78);
    sym.byte(24, 0x06); // style override (bit 0 clear), weight and colour overrides
    // Word 14 + level holds the symbology of that level, so this fills levels 5 and 63.
    sym.word(14 + 5, 0x0A13).word(14 + 63, 0xFF07);
    els.push_back(sym);
    Element ct(5, 1, 436);
    // Three bytes per entry from byte 38. Red rises, green stays 7 and blue falls, so a swapped
    // channel or shifted index shows: entry 200 is (200, 7, 55).
    for (int i = 0; i < 256; ++i)
        ct.byte(38 + 3 * i, uint8_t(i)).byte(39 + 3 * i, 7).byte(40 + 3 * i, uint8_t(255 - i));
    els.push_back(ct);
    Element views(66, 9, 600);
    // The fill word of a view is at 26 + 60 * view, counting views from 0. The 3 for view 5 must
    // be reported as plain 1.
    views.word(26, 1).word(26 + 60 * 2, 0).word(26 + 60 * 5, 3);
    els.push_back(views);
    Element shared(34, 1, 90);
    const char name[] = "WIDGET";
    for (int i = 0; i < 6; ++i)
        shared.byte(164 + i, uint8_t(name[i]));
    els.push_back(shared);
    // The ids run 5, 3, 900, 0xFFFFFFF0, so a lookup cannot rely on ids rising through the file.
    els.push_back(line(1, {0, 0, 0}, {10, 10, 10}).id(5).group(4));
    els.push_back(line(2, {-50, 5, 0}, {5, 5, 5}).id(3).properties(0x0002));
    els.push_back(line(1, {20, 30, 40}, {25, 35, 45}).id(900).group(4));
    Element raster(90, 1, 30);
    raster.range({0, 0, 0}, {1, 1, 1});
    els.push_back(raster);
    els.push_back(line(3, {100, 100, 100}, {300, 300, 300}).id(0xFFFFFFF0u).group(8));
    Rich r;
    r.path = write_design("rich.dgn", els);
    int32_t off = 0;
    // Adding up the element sizes gives the true offsets only while write_design stores the
    // elements back to back from byte 0.
    for (const auto& e : els) {
        r.offsets.push_back(off);
        off += int32_t(e.bytes().size());
    }
    r.end = off;
    return r;
}

TEST(PreScan, TakesUpHeaderColoursSymbologyViewsSharedCellsAndGroups) {
    const Rich r = rich_file();
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(r.path.c_str()), 0);
    EXPECT_EQ(DGNX_getReadFileDim(), 3);
    EXPECT_EQ(DGNX_getReadNumElements(), 10);
    EXPECT_EQ(DGNX_getReadScaleFactor(), 1000);
    EXPECT_EQ(DGNX_getReadDgnRange(nullptr), 1);
    int32_t range[6];
    ASSERT_EQ(DGNX_getReadDgnRange(range), 0);
    // The low x of -50 comes from the level 2 line, the high corner from the level 3 line.
    EXPECT_EQ(std::vector<int32_t>(range, range + 6), (P{-50, 0, 0, 300, 300, 300}));
    EXPECT_EQ(DGNXget_r_byte_offset(), 0); // rewound

    DgnxColorTable ct;
    ASSERT_EQ(DGNX_getReadColorTable(&ct), 0);
    EXPECT_EQ(ct.count, 255);
    EXPECT_EQ(ct.red[200], 200);
    EXPECT_EQ(ct.green[3], 7);
    EXPECT_EQ(ct.blue[0], 255);

    auto gd = std::make_unique<DgnxGlobalData>();
    EXPECT_EQ(DGNX_getReadGlobalData(gd.get()), gd.get());
    EXPECT_EQ(gd->level_symbology_present, 1);
    EXPECT_EQ(gd->level_symbology[5], 0x0A13);
    EXPECT_EQ(uint16_t(gd->level_symbology[63]), 0xFF07);
    EXPECT_EQ(gd->style_override, 1);
    EXPECT_EQ(gd->weight_override, 1);
    EXPECT_EQ(gd->color_override, 1);
    EXPECT_EQ(std::vector<int32_t>(gd->view_fill, gd->view_fill + 8), (P{1, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(gd->criteria.filter, 0);
    EXPECT_EQ(gd->prescan_active, 0);
    DgnxType9 t9;
    EXPECT_EQ(DGNX_getReadType9(&t9), &t9);
    EXPECT_EQ(t9.type, 9);
    EXPECT_EQ(t9.body.global_origin[1], 2000);

    int32_t off = -1;
    EXPECT_EQ(DGNX_getReadSharedCellOffset("WIDGET", &off), 0);
    EXPECT_EQ(off, r.offsets[4]);
    // The whole name must match; a leading part of it finds nothing.
    EXPECT_EQ(DGNX_getReadSharedCellOffset("WIDGE", &off), 1);
    EXPECT_EQ(DGNX_getReadSharedCellOffset(nullptr, &off), 1);

    // Only the lines given a group count: two in group 4 and one in group 8. The level 2 line has
    // none and adds no entry.
    ASSERT_EQ(DGNXgetNumberOfGroups(), 2);
    int16_t groups[2];
    int32_t counts[2];
    ASSERT_EQ(DGNXgetGroupInfo(groups, counts), 0);
    EXPECT_EQ(groups[0], 4);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(groups[1], 8);
    EXPECT_EQ(counts[1], 1);

    // Ids compare unsigned: 0xFFFFFFF0 is the largest.
    EXPECT_EQ(DGNX_getReadNextAssocId(), int32_t(0xFFFFFFF1u));
    // Each call hands out a fresh id, so this one is one higher. Compared as signed, 0xFFFFFFF0
    // would be -16 and 900 would win.
    EXPECT_EQ(DGNX_getReadNextAssocId(), int32_t(0xFFFFFFF2u));
    EXPECT_EQ(DGNXclose_dgnx_file(), 0);
}

TEST(RandomAccess, ByIdSequenceAndOffsetAgreeWithSequentialReading) {
    const Rich r = rich_file();
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(r.path.c_str()), 0);
    // Read here without read_rest, which drops the header; with it kept, the place in seq equals
    // the sequence number.
    std::vector<std::unique_ptr<DgnxElem>> seq;
    for (;;) {
        auto e = new_record();
        if (DGNXget_ele(e.get(), 1) != 0) break;
        seq.push_back(std::move(e));
    }
    ASSERT_EQ(seq.size(), 10u);
    // Compares the whole record, so bytes that a read leaves untouched count as well.
    auto same = [](const DgnxElem& a, const DgnxElem& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    const int32_t before = DGNXget_r_byte_offset();
    for (int i = 0; i < 10; ++i) {
        auto e = new_record();
        // The second argument says what the first one is: 0 for a sequence number counted from 0,
        // 1 for an element id. The fourth asks for the raw form.
        ASSERT_EQ(DGNXget_ele_from_id(i, 0, 0, 1, e.get()), 0) << i;
        EXPECT_TRUE(same(*e, *seq[size_t(i)])) << "sequence " << i;
        ASSERT_EQ(DGNXat_offset_get_ele(r.offsets[size_t(i)], 1, e.get()), 0);
        EXPECT_TRUE(same(*e, *seq[size_t(i)])) << "offset " << i;
    }
    // Twenty random reads must leave the sequential position where it was.
    EXPECT_EQ(DGNXget_r_byte_offset(), before);
    const struct {
        uint32_t id;
        int seq;
    } ids[] = {{5, 5}, {3, 6}, {900, 7}, {0xFFFFFFF0u, 9}};
    for (const auto& c : ids) {
        auto e = new_record();
        ASSERT_EQ(DGNXget_ele_from_id(int32_t(c.id), 1, 0, 1, e.get()), 0) << c.id;
        EXPECT_TRUE(same(*e, *seq[size_t(c.seq)])) << c.id;
    }
    auto e = new_record();
    // No line has id 6, and the sequence numbers of ten elements end at 9.
    EXPECT_EQ(DGNXget_ele_from_id(6, 1, 0, 0, e.get()), 1);
    EXPECT_EQ(DGNXget_ele_from_id(10, 0, 0, 0, e.get()), 1);
    EXPECT_EQ(DGNXget_ele_from_id(5, 1, 0, 0, nullptr), 1);
    EXPECT_EQ(DGNXat_offset_get_ele(-2, 0, e.get()), 1);
    // Decoded reads by id: the same line, decoded.
    ASSERT_EQ(DGNXget_ele_from_id(900, 1, 0, 0, e.get()), 0);
    EXPECT_EQ(e->body.line.start[2], 40);
    // A read that starts at the end-of-file word.
    EXPECT_EQ(DGNXat_offset_get_ele(r.end, 0, e.get()), DGNX_ENDOFDESIGN);
}

TEST(LocateFilter, TypeLevelClassAndRange) {
    const Rich r = rich_file();
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(r.path.c_str()), 0);
    auto levels_of_lines = [](const DgnxLocateCriteria& c) {
        // The criteria must be loaded before reading, and the rewind lets each call see the file
        // from its start. Lines give their level and other elements their negated type, so one
        // list shows both what passed and in which order.
        DGNXlocate_load(&c);
        DGNXfrewind_r();
        std::vector<int> got;
        for (auto& e : read_rest(1))
            got.push_back((e->type & 0x7F) == 3 ? (e->level & 0x3F) : -(e->type & 0x7F));
        return got;
    };
    DgnxLocateCriteria c = {};
    c.filter = DGNX_LOCATE_TYPE;
    std::memset(c.type_mask, 0xFF, sizeof c.type_mask); // every type below 80; raster 90 never passes
    EXPECT_EQ(levels_of_lines(c), (std::vector<int>{-10, -5, -66, -34, 1, 2, 1, 3}));
    std::memset(c.type_mask, 0, sizeof c.type_mask);
    // Bit n of the first mask word stands for type n, so bit 3 lets lines through.
    c.type_mask[0] = 1 << 3;
    EXPECT_EQ(levels_of_lines(c), (std::vector<int>{1, 2, 1, 3}));
    c.filter = DGNX_LOCATE_TYPE | DGNX_LOCATE_LEVEL;
    c.level_mask[0] = 1 << 1;
    EXPECT_EQ(levels_of_lines(c), (std::vector<int>{1, 1}));
    // level_mask still selects level 1 here, yet the level 2 line passes: a mask counts only while
    // its bit is set in filter.
    c.filter = DGNX_LOCATE_TYPE | DGNX_LOCATE_CLASS;
    c.class_mask[0] = 1 << 2;
    EXPECT_EQ(levels_of_lines(c), (std::vector<int>{2}));
    c.filter = DGNX_LOCATE_TYPE | DGNX_LOCATE_RANGE;
    const int32_t box[6] = {0, 0, 0, 30, 40, 50};
    std::memcpy(c.range, box, sizeof box);
    // The box must hold the element, not just touch it: the level 2 line runs from x = -50 to 5,
    // overlaps the box and is still left out.
    EXPECT_EQ(levels_of_lines(c), (std::vector<int>{1, 1}));
    // Reopening clears the criteria.
    ASSERT_EQ(DGNXopen_dgnx_file(r.path.c_str()), 0);
    // Ten elements less the header, which read_rest drops; the raster is back as well.
    EXPECT_EQ(read_rest(1).size(), 9u);
}

TEST(PositionStack, RestoresPositionsAndForgetsAClosedFile) {
    const Rich r = rich_file();
    init_library();
    EXPECT_EQ(DGNXpop_file_status(), 1);
    EXPECT_EQ(DGNXpush_file_status(), 1); // no read file
    ASSERT_EQ(DGNXopen_dgnx_file(r.path.c_str()), 0);
    auto e = new_record();
    ASSERT_EQ(DGNXget_ele(e.get(), 1), 0);
    ASSERT_EQ(DGNXpush_file_status(), 0);
    ASSERT_EQ(DGNXget_ele(e.get(), 1), 0);
    ASSERT_EQ(DGNXpush_file_status(), 0);
    ASSERT_EQ(DGNXget_ele(e.get(), 1), 0);
    // Three reads put the position at element 3. The pushes were made after one and two reads, so
    // the pops give element 2 first and then element 1.
    EXPECT_EQ(DGNXget_r_byte_offset(), r.offsets[3]);
    EXPECT_EQ(DGNXpop_file_status(), 0);
    EXPECT_EQ(DGNXget_r_byte_offset(), r.offsets[2]);
    EXPECT_EQ(DGNXpop_file_status(), 0);
    EXPECT_EQ(DGNXget_r_byte_offset(), r.offsets[1]);
    EXPECT_EQ(DGNXpop_file_status(), 1);

    ASSERT_EQ(DGNXpush_file_status(), 0);
    ASSERT_EQ(DGNXclose_dgnx_file(), 0);
    EXPECT_EQ(DGNXpop_file_status(), 1); // the entry went with its file
    ASSERT_EQ(DGNXopen_dgnx_file(r.path.c_str()), 0);
    EXPECT_EQ(DGNXpop_file_status(), 1);
}

TEST(LibraryState, InitialiseClosesTheReadFileAndRefusesLongPaths) {
    const Rich r = rich_file();
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(r.path.c_str()), 0);
    ASSERT_EQ(DGNXpush_file_status(), 0);
    // Initialising with a file open and a position pushed has to drop both, without a close call
    // before it.
    init_library();
    auto gd = std::make_unique<DgnxGlobalData>();
    DGNX_getReadGlobalData(gd.get());
    EXPECT_EQ(gd->index, nullptr);
    EXPECT_EQ(gd->num_elements, 0);
    EXPECT_EQ(DGNX_getReadFileDim(), 3);
    auto e = new_record();
    EXPECT_EQ(DGNXget_ele(e.get(), 0), 1);
    EXPECT_EQ(DGNXpop_file_status(), 1);

    EXPECT_EQ(DGNX_initialize(nullptr), 1);
    EXPECT_EQ(DGNX_initialize(std::string(244, 'd').c_str()), 0); // + "color_w.tbl" is 255
    // One more than 255 is left untested: this path comes to 257 characters with the file name
    // added.
    EXPECT_EQ(DGNX_initialize(std::string(246, 'd').c_str()), 1);
    EXPECT_EQ(DGNXopen_dgnx_file(std::string(1024, 'p').c_str()), 1);
    EXPECT_EQ(DGNXopen_dgnx_file(nullptr), 1);
    EXPECT_EQ(DGNXopen_dgnx_file((std::string(DGNXFER_SCRATCH_DIR) + "/missing.dgn").c_str()), 2);
}

TEST(LibraryState, ColourTableFileStandsInForAMissingColourElement) {
    // The slash is needed because the library appends the table's file name directly to this path.
    const std::string dir = scratch_path("tables") + "/";
    std::filesystem::create_directories(dir);
    Bytes table(768);
    // The values repeat every 251 bytes, which does not fit the 256 entries or the three channels,
    // so a misplaced byte is noticed.
    for (int i = 0; i < 768; ++i)
        table[size_t(i)] = uint8_t(i % 251);
    write_bytes(dir + "color.tbl", table);
    const std::string path = write_design("plain.dgn", {header(3), line(1, {0, 0, 0}, {1, 1, 1})});
    ASSERT_EQ(DGNX_initialize(dir.c_str()), 0);
    ASSERT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
    DgnxColorTable ct;
    ASSERT_EQ(DGNX_getReadColorTable(&ct), 0);
    EXPECT_EQ(ct.red[1], 3);
    EXPECT_EQ(ct.blue[255], 767 % 251);
    write_bytes(dir + "short.tbl", Bytes(767));
    EXPECT_EQ(DGNXreadColorTableFile((dir + "short.tbl").c_str(), &ct), DGNX_SHORTCOLORTBL);
    // The short file holds zeros, so the 3 shows that a failed read leaves the caller's table
    // alone.
    EXPECT_EQ(ct.red[1], 3);
    EXPECT_EQ(DGNXreadColorTableFile((dir + "none.tbl").c_str(), &ct), 1);
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
    EXPECT_EQ(DGNX_getReadColorTable(&ct), 1);
}

TEST(WorldPoints, OriginAndScaleAndAMissingScale) {
    const Rich r = rich_file();
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(r.path.c_str()), 0);
    const int32_t ip[6] = {3000, 2000, 500, 1000, 1000, -1000};
    const double dp[3] = {1500.5, 2000, 0};
    double out[6];
    ASSERT_EQ(DGNXtransformReadDatabasePtsToWorld(2, ip, nullptr, out), 0);
    // World = (point - origin) / scale, with origin (1000, 2000, 0) and scale 1000: x gives (3000
    // - 1000) / 1000 = 2 and the second y (1000 - 2000) / 1000 = -1.
    EXPECT_EQ(std::vector<double>(out, out + 6), (std::vector<double>{2, 0, 0.5, 0, -1, -1}));
    ASSERT_EQ(DGNXtransformReadDatabasePtsToWorld(1, nullptr, dp, out), 0);
    EXPECT_DOUBLE_EQ(out[0], 0.5005);
    // Exactly one of the integer and the double input may be given; both or neither is refused.
    EXPECT_EQ(DGNXtransformReadDatabasePtsToWorld(1, ip, dp, out), 1);
    EXPECT_EQ(DGNXtransformReadDatabasePtsToWorld(1, nullptr, nullptr, out), 1);
    EXPECT_EQ(DGNXtransformReadDatabasePtsToWorld(1, ip, nullptr, nullptr), 1);
    // No header element: scale factor 0 is refused rather than divided by.
    const std::string headless = write_design("headless.dgn", {line(1, {0, 0, 0}, {1, 1, 1})});
    EXPECT_EQ(DGNXopen_dgnx_file(headless.c_str()), 1);
    EXPECT_EQ(DGNX_getReadScaleFactor(), 0);
    EXPECT_EQ(DGNXtransformReadDatabasePtsToWorld(1, ip, nullptr, out), 1);
}

TEST(FileEnds, EmptyHeadlessTruncatedAndEndWord) {
    init_library();
    const std::string empty = scratch_path("empty.dgn");
    write_bytes(empty, {});
    EXPECT_EQ(DGNXopen_dgnx_file(empty.c_str()), 1);
    // Filled with ones so that the zeros below can only come from the call.
    int32_t range[6] = {1, 1, 1, 1, 1, 1};
    DGNX_getReadDgnRange(range);
    EXPECT_EQ(std::vector<int32_t>(range, range + 6), (P{0, 0, 0, 0, 0, 0}));

    const std::string headless = write_design("headless2.dgn", {line(1, {0, 0, 0}, {9, 9, 9})});
    EXPECT_EQ(DGNXopen_dgnx_file(headless.c_str()), 1);
    DGNX_getReadDgnRange(range);
    EXPECT_EQ(std::vector<int32_t>(range, range + 6), (P{0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(DGNX_getReadNumElements(), 0);
    // A failed open leaves dimension 2, while a fresh initialise gives 3.
    EXPECT_EQ(DGNX_getReadFileDim(), 2);

    Bytes b = design({header(3), line(1, {0, 0, 0}, {1, 2, 3})}, false);
    const size_t whole = b.size();
    // Cuts into the last element. Opening still succeeds and the header still reads; the error
    // comes only when the line itself is read.
    b.resize(whole - 10);
    const std::string cut = scratch_path("cut.dgn");
    write_bytes(cut, b);
    ASSERT_EQ(DGNXopen_dgnx_file(cut.c_str()), 0);
    auto e = new_record();
    ASSERT_EQ(DGNXget_ele(e.get(), 0), 0); // the header
    EXPECT_EQ(DGNXget_ele(e.get(), 0), DGNX_PREMATUREEOF);

    const std::string ended = write_design("ended.dgn", {header(3), line(1, {0, 0, 0}, {1, 2, 3})});
    ASSERT_EQ(DGNXopen_dgnx_file(ended.c_str()), 0);
    int end = 0;
    EXPECT_EQ(read_rest(0, &end).size(), 1u);
    EXPECT_EQ(end, DGNX_ENDOFDESIGN);
}

TEST(StoredElements, LongAndDeletedElementsAreSkipped) {
    // 768 words is the longest element accepted, which is 766 words to follow; one word more and
    // it is passed over.
    Element longest(20, 1, 768), too_long(3, 1, 769), gone = line(1, {0, 0, 0}, {1, 1, 1});
    gone.deleted();
    Element kept = line(2, {4, 5, 6}, {7, 8, 9});
    const std::string path = write_design("long.dgn", {header(3), longest, too_long, gone, kept});
    auto e = open_and_read(path, 1);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]->words_to_follow, 766);
    EXPECT_EQ(e[1]->level, 2);
    // The header, the longest element and the kept line; skipped elements are not counted.
    EXPECT_EQ(DGNX_getReadNumElements(), 3);

    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // 768 words of two bytes, exactly the longest element that can be returned.
    uint8_t buf[1536];
    std::vector<int> words;
    int rc;
    // Reading straight from a FILE skips the same elements but does return the header, hence the
    // first 766. Bytes 2 and 3 hold the words to follow, low byte first.
    while ((rc = DGNXread_one_ele(buf, f)) == 0)
        words.push_back(buf[2] | (buf[3] << 8));
    std::fclose(f);
    EXPECT_EQ(rc, DGNX_ENDOFDESIGN);
    EXPECT_EQ(words, (std::vector<int>{766, 766, 28}));
    EXPECT_EQ(DGNXread_one_ele(nullptr, nullptr), 1);
}

TEST(Dimension, TwoDimensionalFileAfterThreeDimensionalOneWidensItsPoints) {
    const Rich r = rich_file();
    auto e = open_and_read(r.path);
    // In two dimensions a point takes four words, after 19 words that end with the point count.
    Element ls(4, 1, 19 + 4 * 2);
    ls.word(18, 2).points(38, {{7, -8, 0}, {9, 10, 0}}, 2);
    const std::string flat = write_design("flat.dgn", {header(2), ls});
    // Opened over the 3-D file with no close or initialise between, so the old dimension must not
    // linger. The points come back with z = 0.
    ASSERT_EQ(DGNXopen_dgnx_file(flat.c_str()), 0);
    EXPECT_EQ(DGNX_getReadFileDim(), 2);
    e = read_rest();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0]->body.points.num_points, 2);
    EXPECT_EQ(std::vector<int32_t>(e[0]->body.points.points[1], e[0]->body.points.points[1] + 3),
              (P{9, 10, 0}));
}

TEST(Association, PointsOfLinesArcsAndTexts) {
    Element ls(4, 1, 19 + 6 * 3);
    ls.word(18, 3).points(38, {{0, 0, 0}, {100, 0, 0}, {100, 200, 50}}, 3);
    ls.id(11);
    Element arc(16, 1, 50);
    arc.vaxd(44, 10).vaxd(52, 5).hilo(60, 2147483647).vaxd(76, 1000).vaxd(84, 2000).vaxd(92, 0);
    // Angles are stored in units of 1/360000 degree: start 90, sweep 45.
    arc.hilo(36, 90 * 360000).hilo(40, 45 * 360000).id(12);
    Element text(17, 1, 40);
    text.byte(37, 2).hilo(46, 2147483647).id(13).points(62, {{5, 6, 7}}, 3);
    Element text7(17, 1, 40);
    text7.byte(37, 7).id(14).points(62, {{1, 2, 3}}, 3);
    const std::string path = write_design("assoc.dgn", {header(3), ls, arc, text, text7});
    init_library();
    ASSERT_EQ(DGNXopen_dgnx_file(path.c_str()), 0);
    // The top byte picks the kind of association, the low bits its variant or a denominator.
    auto code = [](int kind, int low) { return int32_t((uint32_t(kind) << 24) | uint32_t(low)); };
    int32_t p[3];
    auto pt = [&](int32_t id, int32_t b, int32_t c) {
        // The -1 values show whether a failing call wrote to the point.
        std::fill(p, p + 3, -1);
        const int rc = DGNXgetPointFromAssocInfo(id, b, c, p);
        return std::vector<int32_t>{rc, p[0], p[1], p[2]};
    };
    EXPECT_EQ(pt(11, 2, code(1, 0)), (P{0, 100, 200, 50}));            // vertex 2
    // The low half of b is the vertex, the high half the numerator, and the low part of the code
    // the denominator: 1/4 of the way from (100, 0, 0) to (100, 200, 50), with z 12.5 rounded to
    // 13.
    EXPECT_EQ(pt(11, (1 << 16) | 1, code(1, 4)), (P{0, 100, 50, 13})); // a quarter along 1 -> 2
    EXPECT_EQ(pt(11, 3, code(1, 0)), (P{1, -1, -1, -1}));
    EXPECT_EQ(pt(11, (2 << 16) | 2, code(1, 4)), (P{1, -1, -1, -1}));      // no segment after the last vertex
    EXPECT_EQ(pt(11, int32_t(0x40000000u), code(6, 0)), (P{0, 50, 0, 0})); // b / 2^31 of the way
    // The segment starts at vertex 1. Read as signed, b would be -0.5 and give y = -100 instead of
    // 300.
    EXPECT_EQ(pt(11, int32_t(0xC0000000u), code(6, 1)), (P{0, 100, 300, 75})); // b unsigned: 1.5, past B
    EXPECT_EQ(pt(11, 0, code(6, 2)), (P{1, -1, -1, -1}));
    EXPECT_EQ(pt(12, 0, code(3, 1)), (P{0, 1000, 2000, 0}));
    EXPECT_EQ(pt(12, 0, code(3, 0)), (P{0, 1010, 2000, 0}));
    EXPECT_EQ(pt(12, 0, code(3, 2)), (P{0, 1000, 2005, 0})); // start angle 90
    // x = 1000 + 10 cos 135 = 992.93 and y = 2000 + 5 sin 135 = 2003.54.
    EXPECT_EQ(pt(12, 0, code(3, 3)), (P{0, 993, 2004, 0}));  // 135 degrees, rounded
    EXPECT_EQ(pt(13, 0, code(7, 0)), (P{0, 5, 6, 7}));
    // The code reports an unsupported case, yet the point is filled in.
    EXPECT_EQ(pt(14, 0, code(7, 0)), (P{DGNX_ASSOCUNSUPPORTED, 1, 2, 3}));
    // The kind has to suit the element found: a text point cannot be taken from a line string.
    EXPECT_EQ(pt(11, 0, code(7, 0))[0], 1);
    EXPECT_EQ(pt(11, 0, code(2, 0))[0], DGNX_ASSOCUNSUPPORTED);
    EXPECT_EQ(pt(11, 0, code(5, 0))[0], DGNX_ASSOCUNSUPPORTED);
    EXPECT_EQ(pt(11, 0, code(8, 0))[0], 1);
    EXPECT_EQ(pt(99, 0, code(1, 0))[0], DGNX_READERR);
    EXPECT_EQ(DGNXgetPointFromAssocInfo(11, 0, code(1, 0), nullptr), 1);
}

} // namespace
