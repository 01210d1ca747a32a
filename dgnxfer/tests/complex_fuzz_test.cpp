// Complex elements with mutated counts, component types, order and length
// are read safely: no access outside what was read or allocated (the
// sanitizer build checks every access), no hang, every array whole under its
// count or null, and everything freed.
#include "complex_arrays.h"
#include "complex_elements.h"

#include <random>
#include <unistd.h>

using namespace dgntest;

namespace {

// B-spline curves and surfaces as the library writes them, then a solid, a
// surface and cells made by hand, and a line.
Bytes rich_design() {
    const std::string out = create_from_header(3, "rich.dgn");
    Curve curve(3, 9, 13, true), plain_curve(3, 4, 0, false);
    Surface sf(3, 4, 3, 6, 5, true, {3, 160});
    EXPECT_EQ(DGNXput_complex_data(curve.rec.get()), 0);
    EXPECT_EQ(DGNXput_complex_data(sf.rec.get()), 0);
    EXPECT_EQ(DGNXput_complex_data(plain_curve.rec.get()), 0);
    EXPECT_EQ(DGNXwrtEofClose(nullptr), 0);
    Bytes b = load_file(out);
    b.resize(stored_elements(b).eof_at);
    const std::vector<Element> parts = {part(0), part(0), part(4), part(4), part(0), part(0), part(6)};
    std::vector<Element> els{solid(DGNX_SOLID, int(parts.size()), 2, words_of(parts))};
    els.insert(els.end(), parts.begin(), parts.end());
    els.push_back(solid(DGNX_SURF, 2, 1, 62));
    els.push_back(part(0));
    els.push_back(part(4));
    const Element hole_curve = curve_header(3, 0, false, 23 + 37 - 20).byte(40, 0x80).properties(0x8000);
    const std::vector<Element> holes = {shape(0), shape(0x8000), hole_curve, pole_element(3, 3)};
    els.push_back(cell(0x8000, words_of(holes)));
    els.insert(els.end(), holes.begin(), holes.end());
    els.push_back(line_element());
    const Bytes rest = design(els);
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

// Element offsets of a design, up to its end-of-file word.
std::vector<size_t> element_offsets(const Bytes& b) {
    std::vector<size_t> out;
    for (size_t off = 0; off + 4 <= b.size() && !(b[off] == 0xFF && b[off + 1] == 0xFF);
         off += 4 + 2 * size_t(b[off + 2] | b[off + 3] << 8))
        out.push_back(off);
    return out;
}

void put_word(Bytes& b, size_t off, uint16_t v) {
    if (off + 1 >= b.size()) return;
    b[off] = uint8_t(v);
    b[off + 1] = uint8_t(v >> 8);
}

void mutate(Bytes& b, std::mt19937& gen) {
    const std::vector<size_t> offs = element_offsets(b);
    static const uint16_t counts[] = {0,   1,   2,   3,   150,    151,    152,   187,
                                      188, 375, 376, 766, 0x7FFF, 0x8000, 0xFFFF};
    static const uint8_t types[] = {2, 3, 6, 14, 15, 18, 19, 21, 22, 24, 25, 26, 27, 28};
    const int edits = 1 + int(gen() % 4);
    for (int k = 0; k < edits; ++k) {
        const size_t at = offs[1 + gen() % (offs.size() - 1)]; // never the design-file header
        switch (gen() % 6) {
        case 0: // a count or size word of the body
            put_word(b, at + 2 * (18 + gen() % 11), counts[gen() % std::size(counts)]);
            break;
        case 1: // another type
            b[at + 1] = types[gen() % std::size(types)];
            break;
        case 2: // the complex bit
            b[at] ^= 0x80;
            break;
        case 3: // properties: class, hole and 0x2000 bits
            put_word(b, at + 32, uint16_t(gen()));
            break;
        case 4: { // two neighbours swapped
            const size_t i = 1 + gen() % (offs.size() - 2);
            const size_t end = i + 2 < offs.size() ? offs[i + 2] : stored_elements(b).eof_at;
            if (end <= offs[i + 1] || end > b.size()) break;
            Bytes a(b.begin() + long(offs[i]), b.begin() + long(offs[i + 1]));
            Bytes c(b.begin() + long(offs[i + 1]), b.begin() + long(end));
            std::copy(c.begin(), c.end(), b.begin() + long(offs[i]));
            std::copy(a.begin(), a.end(), b.begin() + long(offs[i] + c.size()));
            return; // the offsets changed
        }
        default: // its length word
            put_word(b, at + 2, counts[gen() % std::size(counts)]);
            break;
        }
    }
    if (gen() % 6 == 0) b.resize(gen() % b.size());
}

void free_text(DgnxElem& e) {
    if ((e.type & 0x7F) == DGNX_ATTRIBUTE &&
        (e.body.attribute.stored[38] | e.body.attribute.stored[39] << 8) == 1)
        std::free(e.body.attribute.value.text);
}

void exercise(const std::string& path, std::mt19937& gen) {
    if (DGNXopen_dgnx_file(path.c_str()) != 0) return;
    auto r = new_record();
    int64_t sum = 0;
    for (int n = 0; n < 400 && DGNXget_ele(r.get(), 0) == 0; ++n) {
        const int rc = DGNXget_complex_data(r.get());
        EXPECT_TRUE(rc == 0 || rc == 1 || rc == 3 || rc == 4 || rc == 5) << rc;
        sum += touch_complex_arrays(*r);
        int32_t count = -1;
        const int hole = DGNXcellIsGroupedHole(r.get(), &count);
        EXPECT_TRUE(hole == 0 || count > 0) << count;
        DGNXfree_complex_data(r.get());
        free_text(*r);
    }
    // Headers read by sequence number find their components where they end.
    const int32_t elements = DGNX_getReadNumElements();
    for (int k = 0; k < 6 && elements > 0; ++k) {
        if (DGNXget_ele_from_id(int32_t(gen() % uint32_t(elements)), 0, 0, 0, r.get()) != 0) continue;
        DGNXget_complex_data(r.get());
        sum += touch_complex_arrays(*r);
        int32_t count;
        DGNXcellIsGroupedHole(r.get(), &count);
        DGNXfree_complex_data(r.get());
        free_text(*r);
    }
    EXPECT_NE(sum, INT64_MIN);
    DGNXclose_dgnx_file();
}

TEST(ComplexFuzz, MutatedComplexElementsAreReadSafely) {
    const Bytes seed = rich_design();
    ASSERT_GT(element_offsets(seed).size(), 30u);
    // Thousands of short-lived files: keep them in memory where we can.
    const std::filesystem::path dir =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    const std::string path = (dir / ("dgnxfer_cfuzz_" + std::to_string(getpid()) + ".dgn")).string();
    std::mt19937 gen(20261226);
    init_library();
    for (int round = 0; round < 2000; ++round) {
        Bytes b = seed;
        mutate(b, gen);
        write_bytes(path, b);
        exercise(path, gen);
    }
    std::filesystem::remove(path);
}

} // namespace
