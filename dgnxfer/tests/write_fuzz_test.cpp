// Mutated seeds, colour-table files, font resource files and element
// records never crash the write side nor make it read or write outside its
// buffers (the sanitizer build checks every access); every call gives one of
// its codes, and a file is either whole or not there at all.
#include "fonts_builder.h"
#include "write_helpers.h"

#include <random>
#include <set>
#include <unistd.h>

using namespace dgntest;

namespace {

// Feeds randomly damaged input through the write side and checks the return codes and the files
// left behind. In each round mutate damages a seed and a font file, and in most rounds the colour
// table; a design is then created from the seed, records read from that seed are put into it,
// sometimes a cell library is made alongside, and the design is closed. expect_whole checks the
// finished files and expect_no_temporaries the directory at the end.
void mutate(Bytes& b, std::mt19937& gen) {
    if (b.empty()) return;
    static const uint16_t extremes[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 765, 766, 767, 768, 0x00FF, 0x0800};
    const int edits = 1 + int(gen() % 6);
    for (int k = 0; k < edits; ++k) {
        const size_t at = gen() % b.size();
        switch (gen() % 3) {
        case 0:
            b[at] ^= uint8_t(1u << (gen() % 8));
            break;
        case 1:
            b[at] = uint8_t(gen());
            break;
        default: {
            const uint16_t v = extremes[gen() % std::size(extremes)];
            // Rounded down to an even offset so that the value replaces a whole 16-bit word, low
            // byte first.
            const size_t w = at & ~size_t(1);
            b[w] = uint8_t(v);
            // In a buffer of odd length the last word has only one byte.
            if (w + 1 < b.size()) b[w + 1] = uint8_t(v >> 8);
        }
        }
    }
    // About one time in ten the data is also cut, possibly to nothing; the early return keeps the
    // modulo from dividing by zero.
    if (gen() % 10 == 0) b.resize(gen() % b.size());
}

// A file closed with 0 is elements, the end-of-file word and its padding.
void expect_whole(const std::string& path, size_t padding) {
    const Bytes f = load_file(path);
    const Stored s = stored_elements(f);
    ASSERT_GE(s.elements.size(), 1u) << path;
    // The end-of-file word takes two bytes, and exactly the given padding may follow it.
    EXPECT_EQ(f.size(), s.eof_at + 2 + padding) << path;
}

void expect_no_temporaries(const std::string& dir) {
    for (auto& e : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(WriteFuzz, MutatedSeedsTablesFontsAndRecordsAreWrittenSafely) {
    const std::vector<Bytes> seeds = {
        load_file(std::string(DGNXFER_GDAL_SEEDS) + "/seed_3d.dgn"),
        load_file(std::string(DGNXFER_GDAL_SEEDS) + "/seed_2d.dgn"),
        load_file(std::string(DGNXFER_GDAL_DIR) + "/gdal3d.dgn"),
        load_file(std::string(DGNXFER_GDAL_DIR) + "/gdal2d.dgn"),
        design(seed_elements(header(3), {Element(5, 1, 436), Element(7, 1, 43).group(4)}))};
    for (const Bytes& s : seeds)
        ASSERT_GT(s.size(), 1536u);
    Bytes table(768);
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = uint8_t(i * 5);
    const Bytes fonts = font_resource({{1, "One"}, {2, "Two"}, {30, "Thirty"}});

    // Thousands of short-lived files: keep them in memory where we can.
    const std::filesystem::path base =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    // The process id keeps runs going on at the same time out of each other's files.
    const std::string dir = (base / ("dgnxfer_wfuzz_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string seed = dir + "/seed.dgn", out = dir + "/out.dgn", lib = dir + "/out.cel",
                      font = dir + "/fonts.rsc";
    const std::set<int> create_codes = {0, 1, 2, 3, 4, 5, 6, 8}, lib_codes = {0, 1, 2, 3, 4, 5, 6, 10};
    // A fixed seed repeats the same draws, so a failing round number can be run again. An added or
    // removed gen() call changes what follows it.
    std::mt19937 gen(20261226);
    static char text[2048];

    for (int round = 0; round < 1200; ++round) {
        Bytes t = table;
        // Every third round keeps the table intact, so the undamaged path is exercised too.
        if (round % 3) mutate(t, gen);
        write_bytes(dir + "/color_w.tbl", t);
        ASSERT_EQ(DGNX_initialize((dir + "/").c_str()), 0);
        DgnxColorTable ct;
        const int rc_table = DGNXreadColorTableFile((dir + "/color_w.tbl").c_str(), &ct);
        EXPECT_TRUE(rc_table == 0 || rc_table == 13) << round;

        Bytes f = fonts;
        mutate(f, gen);
        write_bytes(font, f);
        // The same file is listed twice, so its fonts also arrive as duplicates.
        std::string list = font + ";" + font;
        const int rc_fonts = DGNX_initRscFiles(list.data());
        EXPECT_TRUE(rc_fonts == 0 || rc_fonts == 1) << round;
        char name[100];
        for (int k = 0; k < 256; ++k)
            if (DGNXget_fontName(k, name) == 0) {
                // Checks that the name and its terminator fit in the buffer. The number found for
                // it is not compared with k, since two numbers may share a name.
                EXPECT_LT(std::strlen(name), sizeof name);
                int32_t n = -1;
                EXPECT_EQ(DGNXget_fontNumber(name, &n), 0);
            }

        Bytes s = seeds[size_t(round) % seeds.size()];
        mutate(s, gen);
        write_bytes(seed, s);
        // Without this, a file from an earlier round would fail the check that a refused create
        // leaves none.
        std::filesystem::remove(out);
        const int rc = DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr);
        EXPECT_TRUE(create_codes.count(rc)) << round << ": " << rc;
        if (rc != 0) {
            EXPECT_FALSE(exists(out)) << round;
            // With no write file open, the puts and the close below have nothing to act on.
            continue;
        }
        // Records read from the mutated seed, some mutated in turn, are written or refused.
        if (DGNXopen_dgnx_file(seed.c_str()) == 0) {
            auto r = new_record();
            for (int k = 0; k < 60; ++k) {
                const int raw = int(gen() % 2);
                if (DGNXget_ele(r.get(), raw) != 0) break;
                // A decoded attribute of this kind owns allocated text that the caller frees. It
                // must go before the random bytes below can overwrite the pointer.
                if (!raw && r->type == DGNX_ATTRIBUTE &&
                    (r->body.attribute.stored[38] | r->body.attribute.stored[39] << 8) == 1)
                    std::free(r->body.attribute.value.text);
                if (gen() % 2) {
                    uint8_t* bytes = reinterpret_cast<uint8_t*>(r.get());
                    for (int m = 0; m < 8; ++m)
                        bytes[gen() % sizeof(DgnxElem)] = uint8_t(gen());
                }
                // Tested again after the damage, because the random bytes may have changed the
                // type or the pointer. The static buffer gives the put valid memory to read.
                if (r->type == DGNX_ATTRIBUTE) r->body.attribute.value.text = text;
                const int put = DGNXput_ele(r.get(), raw);
                EXPECT_TRUE(put == 0 || put == 1) << round << ": " << put;
            }
            DGNXclose_dgnx_file();
        }
        // The library is made while the design is still open for writing, so the two outputs must
        // not disturb each other.
        if (gen() % 4 == 0) {
            Bytes l = design({Element(5, 2, 40), Element(1, 1, 35)});
            mutate(l, gen);
            write_bytes(dir + "/seed.cel", l);
            const int rl = DGNXcreate_cell_lib((dir + "/seed.cel").c_str(), lib.c_str());
            EXPECT_TRUE(lib_codes.count(rl)) << round << ": " << rl;
            if (rl == 0) {
                EXPECT_EQ(DGNXclose_cell_lib(), 0);
                expect_whole(lib, 0);
            }
        }
        DgnxType9 t9;
        DGNX_getWriteType9(&t9);
        EXPECT_EQ(DGNXwrtEofClose(gen() % 2 ? &t9 : nullptr), 0) << round;
        // A design ends with 5120 bytes after its end word, a cell library with none.
        expect_whole(out, 5120);
    }
    // Shut down before looking, so that a leftover temporary is not just one still in use.
    DGNX_shutdown();
    expect_no_temporaries(dir);
    std::filesystem::remove_all(dir);
}

} // namespace
