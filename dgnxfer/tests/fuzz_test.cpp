// Mutated design files never crash the reader nor make it read or write
// outside its buffers (the sanitizer build checks every access).
#include "read_helpers.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

using namespace dgntest;

namespace {

// A file that can't be opened gives an empty result, which the size check in the test turns into a
// failure.
Bytes load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One element of each kind with a body of its own.
Bytes rich_design(int dim) {
    // The header comes first, then elements whose counts and lengths agree with their size, so
    // that a single edit is enough to make them disagree. The same list serves both dimensions;
    // only the header differs.
    std::vector<Element> els{header(dim)};
    Element sym(10, 0, 78);
    sym.byte(24, 2);
    els.push_back(sym);
    els.push_back(Element(5, 1, 436));
    els.push_back(Element(66, 9, 600));
    Element shared(34, 1, 90);
    shared.byte(164, 'S');
    els.push_back(shared);
    // The size is in 16-bit words: the points start at byte 38, which is word 19, and four points
    // of three 4-byte coordinates take 48 bytes, or 6 * 4 words.
    Element ls(4, 1, 19 + 6 * 4);
    ls.word(18, 4).points(38, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}}, 3);
    els.push_back(ls.id(1).group(3));
    Element arc(16, 1, 50);
    arc.vaxd(44, 10).vaxd(52, 5).hilo(60, 2147483647);
    els.push_back(arc.id(2));
    Element text(17, 1, 41);
    text.byte(74, 5).byte(75, 1).attributes({0x1007, 0x80D4, 9, 0, 0, 1, 0, 2});
    els.push_back(text.id(3));
    Element dimn(33, 1, 90);
    dimn.byte(49, 1).byte(50, 2).word(78, 0x0104).word(82, 0x0B04);
    els.push_back(dimn);
    Element ml(36, 1, 120);
    ml.byte(55, 1).byte(56, 3).byte(57, 2).byte(58, 1).le32(104, 4);
    els.push_back(ml);
    Element attr(37, 1, 90);
    attr.word(37, 1).word(75, 20);
    els.push_back(attr);
    Element cell(2, 1, 62);
    els.push_back(cell.attributes({0x7D28, 0x1fff, 0}));
    Element raster(90, 0x80, 40);
    els.push_back(raster.word(18, 4).word(19, 5));
    Element bundle(5, 10, 40);
    els.push_back(bundle.word(14, 0x1000).word(15, 10));
    Element bound(25, 1, 40);
    els.push_back(bound.word(19, 5));
    els.push_back(Element(26, 1, 30));
    Element items(66, 6, 200);
    els.push_back(items.word(20, 3));
    els.push_back(Element(66, 5, 300).word(246, 20));
    return design(els);
}

// An attribute whose 16-bit word at stored[38], low byte first, is 1 holds a heap text that
// belongs to the caller. The kind must be tested before the pointer is used, and the text released
// before the record is read into again.
void free_values(DgnxElem& e) {
    if ((e.type & 0x7F) == DGNX_ATTRIBUTE &&
        (e.body.attribute.stored[38] | e.body.attribute.stored[39] << 8) == 1)
        std::free(e.body.attribute.value.text);
}

// Reads everything the file offers through every entry point.
void exercise(const std::string& path, std::mt19937& gen) {
    // The result is ignored on purpose: when a damaged file is refused, the calls below still run
    // and have to cope with having no design open.
    DGNXopen_dgnx_file(path.c_str());
    auto e = new_record();
    DgnxTextParam tp;
    DgnxAssocPattern ap;
    int32_t pos;
    // The limit of 2000 bounds the work on a damaged file. The parsers get every record whatever
    // its type, and their results don't matter here.
    for (int n = 0; n < 2000 && DGNXget_ele(e.get(), 0) == 0; ++n) {
        DGNXparse_text_param(e.get(), &tp);
        DGNXparse_assoc_pattern(e.get(), &ap);
        DGNX_analyzeLinkage(e.get(), 1 + n % 5, &pos);
        free_values(*e);
    }
    DGNXfrewind_r();
    for (int n = 0; n < 2000 && DGNXget_ele(e.get(), 1) == 0; ++n) {
    }
    const int32_t count = DGNX_getReadNumElements();
    for (int k = 0; k < 4; ++k) {
        // Numbers run from 0 to count + 1, so some lie past the last element. Adding 2 also keeps
        // the divisor from being zero when no element was counted.
        if (DGNXget_ele_from_id(int32_t(gen() % uint32_t(count + 2)), int32_t(k & 1), 0, 0, e.get()) == 0)
            free_values(*e);
        // A random offset may fall inside an element or past the end of the file.
        if (DGNXat_offset_get_ele(int32_t(gen() % 20000), 0, e.get()) == 0) free_values(*e);
        int32_t p[3];
        DGNXgetPointFromAssocInfo(int32_t(gen() % 5), int32_t(gen()), int32_t(gen()), p);
    }
    int32_t range[6];
    DGNX_getReadDgnRange(range);
    // One extra entry keeps the arrays from being empty when there are no groups.
    std::vector<int16_t> groups(size_t(DGNXgetNumberOfGroups()) + 1);
    std::vector<int32_t> counts(groups.size());
    DGNXgetGroupInfo(groups.data(), counts.data());
    DGNXclose_dgnx_file();
}

// Nothing read from a mutated file is compared with an expected value; the test passes by getting
// through all rounds.
TEST(Fuzz, MutatedDesignFilesAreReadSafely) {
    init_library();
    const std::vector<Bytes> seeds = {load(std::string(DGNXFER_GDAL_DIR) + "/gdal3d.dgn"),
                                      load(std::string(DGNXFER_GDAL_DIR) + "/gdal2d.dgn"), rich_design(3),
                                      rich_design(2)};
    // An empty seed would make b.size() - 1 wrap around below, so the seeds are checked before any
    // edit.
    for (const Bytes& s : seeds)
        ASSERT_GT(s.size(), 1536u);
    // The fixed seed gives the same sequence of random numbers on each run, so that a failure can
    // be repeated.
    std::mt19937 gen(20261221);
    // Thousands of short-lived files: keep them in memory where we can.
    const std::filesystem::path dir =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    // The process number keeps test runs that go on at the same time from overwriting each other's
    // file.
    const std::string path = (dir / ("dgnxfer_fuzz_" + std::to_string(getpid()) + ".dgn")).string();
    static const uint16_t extremes[] = {0, 1, 0x7FFF, 0x8000, 0xFFFF, 765, 766, 767, 768, 0x00FF, 0x0800};
    for (int round = 0; round < 3000; ++round) {
        // The seeds take turns, 750 rounds each, and every round edits a new copy, so damage
        // doesn't pile up.
        Bytes b = seeds[size_t(round) % seeds.size()];
        const int edits = 1 + int(gen() % 8);
        for (int k = 0; k < edits; ++k) {
            // The last byte is left out so that a word edit fits: with 1538 bytes, at is 1536 at
            // most and the word ends at byte 1537.
            const size_t at = gen() % (b.size() - 1);
            // Two of the four draws reach the default case, so about half the edits replace an
            // aligned word.
            switch (gen() % 4) {
            case 0:
                b[at] ^= uint8_t(1u << (gen() % 8));
                break;
            case 1:
                b[at] = uint8_t(gen());
                break;
            default: { // a word, most often a header word of some element
                const uint16_t v = extremes[gen() % std::size(extremes)];
                const size_t w = at & ~size_t(1);
                b[w] = uint8_t(v);
                b[w + 1] = uint8_t(v >> 8);
            }
            }
        }
        // Cutting comes after the edits, since they need the full length. The new length may be 0.
        if (gen() % 8 == 0) b.resize(gen() % b.size());
        write_bytes(path, b);
        exercise(path, gen);
    }
    std::filesystem::remove(path);
}

} // namespace
