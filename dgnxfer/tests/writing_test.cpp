// Design files and cell libraries created from seeds, written to, patched
// and closed; failures leave no file behind and keep existing ones.
#include "write_helpers.h"

#include <cmath>
#include <cstring>

using namespace dgntest;

namespace {

// Fills bytes 38 to 805, three to an entry, with values that climb from shade and wrap at 256. No
// two neighbouring entries come out black, so the whole table counts as in use. With shade 3 the
// red of entry 1 is byte 41 and holds 3 + 3 = 6.
Element color_table_element(uint8_t shade) {
    Element ct(5, 1, 436);
    for (int i = 0; i < 768; ++i)
        ct.byte(38 + i, uint8_t(shade + i));
    return ct;
}

// The number goes into word 20, byte 40, where the seed copy looks for the highest text node
// number; a negative one is stored as its 16-bit pattern and read back signed.
Element text_node(int16_t number, int16_t group) {
    Element t(7, 1, 43);
    t.word(20, uint16_t(number)).group(group);
    return t;
}

// A library directory of its own, empty unless the test fills it.
void init_in(const std::string& dir) {
    // The library gets the directory with a trailing slash and takes its default seed and write
    // colour table from there.
    std::filesystem::create_directories(dir);
    ASSERT_EQ(DGNX_initialize((dir + "/").c_str()), 0);
}

// Follows a design file from the seed scan through the counters and a patched close to a raw and a
// library read of the result. Elements two to four of a seed are copied without being searched, so
// those that matter stand from the fifth place on.
TEST(Writing, SeedCopyCapturesItsColourTableAndCountsGroupsAndTextNodes) {
    std::vector<Element> seed_els{header(3, 12, 1000, {1.5, -2, 3}), Element(8, 1, 40), Element(10, 0, 78),
                                  Element(66, 9, 600)};
    // Carries the highest group that counts: the text nodes have -3 and 2, and the 900 below is
    // skipped, so the next group number is 8.
    Element ls(4, 2, 19 + 12);
    ls.word(18, 2).group(7);
    seed_els.push_back(ls);
    seed_els.push_back(color_table_element(3));
    seed_els.push_back(text_node(41, -3));
    seed_els.push_back(text_node(-5, 2));
    Element cell_def(1, 1, 35); // its word 14 is no group
    cell_def.word(14, 900);
    seed_els.push_back(cell_def);
    const std::string seed = write_design("seed.dgn", seed_els);
    const std::string out = scratch_path("out.dgn");
    std::filesystem::remove(out);
    init_library();
    DgnxType9 t9;
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), &t9), 0);
    EXPECT_FALSE(exists(out)) << "the file takes its name at closing";
    EXPECT_EQ(t9.body.scale[1], 12);
    EXPECT_EQ(t9.body.global_origin[0], 1.5);
    EXPECT_EQ(t9.attr_len, 0);
    EXPECT_EQ(DGNX_getWriteScaleFactor(), 12000);
    EXPECT_EQ(DGNX_getWriteFileDim(), 3);
    // Each query raises the stored maximum before returning it, so two calls in a row give 8 and
    // 9.
    EXPECT_EQ(DGNX_getWriteNextGroupNum(), 8);
    EXPECT_EQ(DGNX_getWriteNextGroupNum(), 9);
    EXPECT_EQ(DGNX_getWriteNextTextNodeNum(), 42);
    DgnxColorTable ct;
    ASSERT_EQ(DGNX_getWriteColorTable(&ct), 0);
    EXPECT_EQ(ct.red[1], 6);
    EXPECT_EQ(ct.count, 255);

    // Closed with a header of another scale and origin.
    DgnxType9 patch = t9;
    patch.body.scale[1] = 7;
    patch.body.scale[2] = 300;
    patch.body.stored1120 = 0x01020304;
    patch.body.global_origin[2] = -4.25;
    ASSERT_EQ(DGNXwrtEofClose(&patch), 0);
    const Bytes f = load_file(out);
    const Stored s = stored_elements(f);
    ASSERT_EQ(s.elements.size(), seed_els.size()); // the colour table moved to the end
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(s.elements[i], seed_els[i].bytes()) << i;
    EXPECT_EQ(s.elements[5], seed_els[6].bytes());
    const Bytes& ctel = s.elements.back();
    ASSERT_EQ(ctel.size(), 872u);
    EXPECT_EQ(ctel[0], 1);
    EXPECT_EQ(ctel[1], 5);
    EXPECT_EQ(ctel[32] | ctel[33] << 8, 0xC000);
    // The attribute offset counts words from byte 32, so 420 words lead to byte 872, the end of
    // the element: it has no attribute data.
    EXPECT_EQ(ctel[30] | ctel[31] << 8, 420);
    const Bytes seed_ct = seed_els[5].bytes();
    EXPECT_EQ(Bytes(ctel.begin() + 38, ctel.begin() + 806),
              Bytes(seed_ct.begin() + 38, seed_ct.begin() + 806));
    // Closing builds a new element round the captured colours, so the name is 64 blanks whatever
    // the seed had there.
    EXPECT_EQ(std::string(ctel.begin() + 808, ctel.end()), std::string(64, ' '));
    ASSERT_EQ(f.size(), s.eof_at + 2 + 5120);
    EXPECT_EQ(f[s.eof_at], 0xFF);
    EXPECT_TRUE(std::all_of(f.begin() + long(s.eof_at) + 2, f.end(), [](uint8_t b) { return b == 0; }));

    // Our reader sees the patched header and the colour table.
    ASSERT_EQ(DGNXopen_dgnx_file(out.c_str()), 0);
    EXPECT_EQ(DGNX_getReadScaleFactor(), 2100);
    DgnxType9 r9;
    DGNX_getReadType9(&r9);
    EXPECT_EQ(r9.body.stored1120, 0x01020304);
    EXPECT_EQ(r9.body.global_origin[2], -4.25);
    EXPECT_EQ(r9.body.global_origin[0], 1.5);
    DgnxColorTable rct;
    ASSERT_EQ(DGNX_getReadColorTable(&rct), 0);
    EXPECT_EQ(std::memcmp(rct.red, ct.red, 256), 0);
    DGNXclose_dgnx_file();
}

TEST(Writing, SeedsWithoutColourTableTakeTheFileOrNone) {
    const std::string dir = scratch_path("lib");
    std::filesystem::remove_all(dir);
    const std::string seed = write_design("seed.dgn", seed_elements(header(2, 10, 100, {5, 6, 7})));
    const std::string out = scratch_path("out.dgn");
    // No colour-table file: nothing is appended at closing.
    init_in(dir);
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    DgnxColorTable ct;
    EXPECT_EQ(DGNX_getWriteColorTable(&ct), 1);
    int32_t n = -1;
    // A lookup without a table still succeeds and answers 0, which is why n starts at -1.
    EXPECT_EQ(DGNX_getWriteColorNumberFromRGB(1, 2, 3, &n), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(DGNX_getWriteFileDim(), 2);
    DgnxType9 t9;
    DGNX_getWriteType9(&t9);
    t9.body.global_origin[2] = 99; // a 2-D file keeps z = 0
    ASSERT_EQ(DGNXwrtEofClose(&t9), 0);
    Stored s = stored_elements(out);
    EXPECT_EQ(s.elements.size(), kSeedElements);
    // Starts at 1 so that a conversion that stored nothing would show; bytes 1256 to 1263 hold the
    // third origin value in VAX form.
    double z = 1;
    fltvax_to_flt32(1, s.elements[0].data() + 1256, &z);
    EXPECT_EQ(z, 0);

    // The write colour-table file: its colours end before two black entries.
    DgnxColorTable file = {};
    // Entries 0 to 3 are greys from 10 to 40 and the rest black, so the scan meets its first black
    // pair at 4 and 5 and returns 4 - 1 = 3.
    for (int i = 0; i < 256; ++i)
        file.red[i] = file.green[i] = file.blue[i] = uint8_t(i < 4 ? 10 * (i + 1) : 0);
    file.blue[255] = 1; // entry 255 alone is no end; nothing past it is read
    // The file appears after the library was initialised; the next creation still finds it,
    // because a creation without a seed table opens it anew.
    ASSERT_EQ(DGNXcreateColorTableFile((dir + "/color_w.tbl").c_str(), file), 0);
    EXPECT_EQ(load_file(dir + "/color_w.tbl").size(), 768u);
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    ASSERT_EQ(DGNX_getWriteColorTable(&ct), 0);
    EXPECT_EQ(ct.count, 3);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);
    s = stored_elements(out);
    ASSERT_EQ(s.elements.size(), kSeedElements + 1);
    EXPECT_EQ(s.elements[kSeedElements][1], 5);
}

// The seed3d.dgn of the library directory steps in for a path that cannot be opened as well as for
// a null one; without it creation returns 2.
TEST(Writing, MissingSeedFallsBackToTheDefaultSeed) {
    const std::string dir = scratch_path("lib");
    std::filesystem::create_directories(dir);
    write_bytes(dir + "/seed3d.dgn", design(seed_elements(header(3, 4, 5), {text_node(3, 1)})));
    init_in(dir);
    const std::string out = scratch_path("out.dgn");
    ASSERT_EQ(DGNXcreate_dgnx_file((dir + "/absent.dgn").c_str(), out.c_str(), nullptr), 0);
    EXPECT_EQ(DGNX_getWriteScaleFactor(), 20);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);
    EXPECT_EQ(stored_elements(out).elements.size(), kSeedElements + 1);
    ASSERT_EQ(DGNX_initialize((dir + "/none/").c_str()), 0);
    EXPECT_EQ(DGNXcreate_dgnx_file(nullptr, out.c_str(), nullptr), 2);
}

// A refused seed must leave the three bytes already at the target, no file open for writing and no
// temporary file.
TEST(Writing, FailedCreationsLeaveNoFileAndKeepAnExistingOne) {
    Element line(3, 1, 30);
    // The type is right, but 600 words are 1200 bytes, less than the 1264 that the close may
    // patch.
    Element short_header(9, 0xC0, 600);
    const Bytes good = design(seed_elements(header(3)));
    Bytes cut = design({header(3), text_node(1, 1)}, false);
    cut.resize(cut.size() - 10);
    std::vector<Element> three = seed_elements(header(3));
    // Three elements remain, so the end is met while the fourth is being sought, which counts as
    // too few.
    three.pop_back();
    const struct {
        const char* what;
        Bytes seed;
        int code;
    } cases[] = {
        {"first element a line", design({line}), 8},
        {"header too short for the close's patch", design({short_header}), 8},
        {"seed cut inside an element", cut, 5},
        {"empty seed", Bytes{}, 3},
        // a seed holds four elements at least
        {"header and a line", design({header(3), line}), 3},
        {"three elements", design(three), 3},
        {"three elements without the end-of-file word", design(three, false), 3},
    };
    init_library();
    const std::string out = scratch_path("out.dgn");
    for (const auto& c : cases) {
        write_bytes(out, Bytes{1, 2, 3});
        const std::string seed = scratch_path("seed.dgn");
        write_bytes(seed, c.seed);
        EXPECT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), c.code) << c.what;
        EXPECT_EQ(load_file(out), (Bytes{1, 2, 3})) << c.what;
        EXPECT_EQ(DGNXput_ele(new_record().get(), 1), 6) << c.what;
        EXPECT_EQ(DGNXwrtEofClose(nullptr), 6) << c.what;
    }
    for (auto& e : std::filesystem::directory_iterator(DGNXFER_SCRATCH_DIR))
        EXPECT_EQ(e.path().string().find(out + ".tmp"), std::string::npos)
            << "no temporary file stays behind";

    // A new file may not replace the seed, the read file, nor a file being written.
    const std::string seed = write_design("seed.dgn", seed_elements(header(3)));
    EXPECT_EQ(DGNXcreate_dgnx_file(seed.c_str(), seed.c_str(), nullptr), 1);
    EXPECT_EQ(load_file(seed), good);
    ASSERT_EQ(DGNXopen_dgnx_file(seed.c_str()), 0);
    const std::string other = write_design("other.dgn", {header(3)});
    // The seed is another file here, so it is the file open for reading that forbids the target.
    EXPECT_EQ(DGNXcreate_dgnx_file(other.c_str(), seed.c_str(), nullptr), 1);
    DGNXclose_dgnx_file();
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    EXPECT_EQ(DGNXcreate_dgnx_file(seed.c_str(), other.c_str(), nullptr), 1) << "one design file at a time";
    // The unfinished design still lives under its temporary name, so the target is recognised by
    // its name, and that before the seed's type is looked at.
    EXPECT_EQ(DGNXcreate_cell_lib(seed.c_str(), out.c_str()), 1);
    // Initialising again abandons the unfinished file.
    init_library();
    // The unfinished file was removed without being renamed, so the bytes from the last case are
    // still there.
    EXPECT_EQ(load_file(out), (Bytes{1, 2, 3}));
    EXPECT_EQ(DGNXput_ele(new_record().get(), 1), 6);
}

// A library and a design are open together here, each with its own position. The library is a
// plain copy of its seed, without the scan a design seed gets.
TEST(Writing, CellLibrariesCopyExactlyAndTakeElementsWhenCurrent) {
    Element lib_header(5, 0x80 | 2, 40);
    lib_header.byte(40, 7);
    Element cell(1, 1, 35);
    cell.byte(30, 9);
    Element ls(4, 1, 19 + 12);
    ls.word(18, 2).points(38, {{1, 2, 3}, {4, 5, 6}}, 3);
    const Bytes lib = design({lib_header, cell, ls});
    const std::string seed_lib = scratch_path("seed.cel");
    write_bytes(seed_lib, lib);
    const std::string seed = write_design("seed.dgn", seed_elements(header(3)));
    const std::string out = scratch_path("out.dgn"), out_lib = scratch_path("out.cel");
    init_library();
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    ASSERT_EQ(DGNXcreate_cell_lib(seed_lib.c_str(), out_lib.c_str()), 0);
    const int32_t design_at = DGNXget_w_byte_offset();
    EXPECT_EQ(design_at, 1536 + 3 * 80) << "the design file stays current";
    // A name that is not the open design's selects the library.
    DGNXset_cur_w_file("some other name");
    // The seed's end-of-file word is not copied, so new elements follow the last one directly.
    EXPECT_EQ(DGNXget_w_byte_offset(), int32_t(lib.size() - 2));
    ASSERT_EQ(DGNXwrite_dummy(10), 0);
    DGNXset_cur_w_file(out.c_str());
    EXPECT_EQ(DGNXget_w_byte_offset(), design_at);
    DGNXset_cur_w_file(out_lib.c_str());
    ASSERT_EQ(DGNXclose_cell_lib(), 0);
    EXPECT_EQ(DGNXwrite_dummy(10), 6) << "no current write file after closing it";
    DGNXset_cur_w_file(out.c_str());
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);
    Bytes want = lib;
    want.resize(want.size() - 2);
    // A ten-word dummy is type 0 with bit 0x80 set and has 10 - 2 = 8 words to follow.
    Bytes dummy(20, 0);
    dummy[1] = 0x80;
    dummy[2] = 8;
    want.insert(want.end(), dummy.begin(), dummy.end());
    want.insert(want.end(), {0xFF, 0xFF});
    EXPECT_EQ(load_file(out_lib), want);

    write_bytes(seed_lib, design({cell, lib_header}));
    EXPECT_EQ(DGNXcreate_cell_lib(seed_lib.c_str(), out_lib.c_str()), 10);
    EXPECT_EQ(load_file(out_lib), want);
    EXPECT_EQ(DGNXcreate_cell_lib(scratch_path("absent.cel").c_str(), out_lib.c_str()), 2);
    EXPECT_EQ(DGNXclose_cell_lib(), 6);
}

TEST(Writing, DummiesOffsetsAndBundles) {
    const std::string seed = write_design("seed.dgn", seed_elements(header(3)));
    const std::string out = scratch_path("out.dgn");
    init_library();
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    // An element needs its first two words and may not exceed 768, so 1 and 769 lie just outside
    // the range.
    for (int32_t n : {1, 0, -3, 769})
        EXPECT_EQ(DGNXwrite_dummy(n), 1) << n;
    ASSERT_EQ(DGNXwrite_dummy(2), 0);
    const int32_t at = DGNXget_w_byte_offset();
    // 40 words are 80 bytes, exactly the length of the line put there next: 60 bytes of line and
    // 20 of attribute data.
    ASSERT_EQ(DGNXwrite_dummy(40), 0);
    const int32_t end = DGNXget_w_byte_offset();
    ASSERT_EQ(end, at + 80);
    // An element put over the placeholder; the position stays at the end.
    auto r = new_record();
    r->type = DGNX_LINE;
    r->level = 3;
    r->body.line.end[0] = 77;
    r->attr_len = 19; // padded to a whole word
    // All 20 bytes are set though 19 count, so the zero found later at byte 79 is padding from the
    // encoder.
    std::memset(r->attr_data, 0xEE, 20);
    ASSERT_EQ(DGNXat_offset_put_ele(r.get(), at, 0), 0);
    EXPECT_EQ(DGNXget_w_byte_offset(), end);
    auto b = new_record();
    b->type = 5;
    b->level = 10;
    // 20 words to follow make 4 + 40 = 44 bytes: 30 ahead of the raw bytes, then 14 of those.
    b->words_to_follow = 20;
    b->attr_len = 8; // no attribute data in a bundle
    b->body.bundle.value = 0x12;
    b->body.bundle.u.raw.num_bytes = 14;
    std::memset(b->body.bundle.u.raw.bytes, 0xAB, 14);
    // Written at the end, the bundle lengthens the file, yet the position goes back to where it
    // was.
    ASSERT_EQ(DGNXat_offset_put_bundle_ele(b.get(), end), 0);
    EXPECT_EQ(DGNXget_w_byte_offset(), end);
    EXPECT_EQ(DGNXat_offset_put_ele(r.get(), -1, 0), 9);
    const uint8_t patch[2] = {0x34, 0x12};
    ASSERT_EQ(DGNXat_offset_wrt_buf(at + 28, patch, 2), 0);
    EXPECT_EQ(DGNXat_offset_wrt_buf(at, nullptr, 2), 1);
    // Closing writes from the current position; without this step the end-of-file word would land
    // on the bundle.
    EXPECT_EQ(DGNXfseek_w(end + 44), 0);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);

    const Stored s = stored_elements(out);
    ASSERT_EQ(s.elements.size(), kSeedElements + 3);
    EXPECT_EQ(s.elements[kSeedElements], (Bytes{0, 0x80, 0, 0}));
    const Bytes& line = s.elements[kSeedElements + 1];
    ASSERT_EQ(line.size(), 80u);
    EXPECT_EQ(line[28] | line[29] << 8, 0x1234);
    EXPECT_EQ(line[30] | line[31] << 8, 14);
    EXPECT_EQ(line[33] & 0x08, 0x08);
    EXPECT_EQ(line[78], 0xEE);
    EXPECT_EQ(line[79], 0);
    const Bytes& bundle = s.elements[kSeedElements + 2];
    ASSERT_EQ(bundle.size(), 44u);
    EXPECT_EQ(bundle[1], 5);
    EXPECT_EQ(bundle[28] | bundle[29] << 8, 0x12);
    EXPECT_EQ(bundle[30], 0xAB);
    EXPECT_EQ(bundle[43], 0xAB);
}

TEST(Writing, WorldPointsBecomeDatabasePoints) {
    const std::string seed = write_design("seed.dgn", seed_elements(header(3, 10, 100, {1000.5, -20, 0})));
    init_library();
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), scratch_path("out.dgn").c_str(), nullptr), 0);
    const double world[6] = {1.23456, -0.00999, 2, -1e6, 0.5, 3};
    int32_t ip[6];
    double dp[6];
    ASSERT_EQ(DGNXtransformWorldToWriteDatabasePts(2, world, 0, ip, nullptr), 0);
    // The factor is 10 * 100 = 1000. With the origin added, -0.00999 gives -29.99 and is cut
    // towards zero to -29, and -1e6 gives -999998999.5 and is cut to -999998999.
    EXPECT_EQ(std::vector<int32_t>(ip, ip + 6), (P{2235, -29, 2000, -999998999, 480, 3000}));
    // The low byte of the form selects doubles; the 0x100 has no effect on that.
    ASSERT_EQ(DGNXtransformWorldToWriteDatabasePts(2, world, 0x100 | 1, nullptr, dp), 0);
    EXPECT_NEAR(dp[0], 2235.06, 1e-9);
    // 3e6 * 1000 is about 3e9, beyond a 32-bit integer, and the NaN fails the same range check.
    const double off_plane[3] = {3e6, 0, 0}, nan_point[3] = {0, std::nan(""), 0};
    int32_t keep[3] = {7, 7, 7};
    EXPECT_EQ(DGNXtransformWorldToWriteDatabasePts(1, off_plane, 0, keep, nullptr), 1);
    EXPECT_EQ(DGNXtransformWorldToWriteDatabasePts(1, nan_point, 0, keep, nullptr), 1);
    EXPECT_EQ(keep[0], 7);
    EXPECT_EQ(DGNXtransformWorldToWriteDatabasePts(1, off_plane, 1, nullptr, dp), 0);
    EXPECT_EQ(DGNXtransformWorldToWriteDatabasePts(1, world, 1, ip, nullptr), 1);
    EXPECT_EQ(DGNXtransformWorldToWriteDatabasePts(1, nullptr, 0, ip, nullptr), 1);
    DgnxGlobalData d;
    DGNX_getWriteGlobalData(&d);
    d.type9.body.scale[2] = 0;
    ASSERT_EQ(DGNX_putWriteGlobalData(&d), 0);
    EXPECT_EQ(DGNXtransformWorldToWriteDatabasePts(1, world, 0, ip, nullptr), 1);
    EXPECT_EQ(DGNX_putWriteGlobalData(nullptr), 1);
    init_library();
}

} // namespace
