// Hand-made elements of every writable kind, read with the library and
// written again, are stored exactly as they were; records that do not fit
// their element are refused and write nothing.
#include "write_helpers.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>

using namespace dgntest;

namespace {

// Round-trips a hand-made element for each table entry and checks that records which cannot be
// stored are refused. The table from kinds() gives sizes and the fields that may not stay random;
// make() fills an element with random bytes and then applies those fields, so a byte lost between
// reading and writing shows up as a difference. HandMade reads the elements into records, writes
// them behind a seed and compares the stored bytes with the built ones. The other tests fill
// records directly and watch the write offset or single stored bytes. Output starts with
// DGNXcreate_dgnx_file and must be ended with DGNXwrtEofClose before it is read back.
struct Kind {
    const char* name;
    int type, level, words2, words3; // element words before attributes in 2-D and 3-D files
    // Runs after the random fill and overrides it; a null function means that random content will
    // do.
    std::function<void(Element&, int dim, std::mt19937&)> fields; // counts, reals and fixed bytes
    bool attrs = false;                                           // a linkage after the body
};

// Reals are 32-bit integers divided by a power of two, which both VAX D and IEEE doubles hold
// exactly. Random bytes would not survive: VAX D has 55 fraction bits against 52, and an exponent
// of 0 reads as 0.0 whatever the fraction.
void vax(Element& e, std::mt19937& g, std::initializer_list<int> offs) {
    for (int off : offs)
        e.vaxd(off, double(int32_t(g())) / 64.0);
}

// Fills n consecutive reals, 8 bytes apart, starting at byte off.
void vax_run(Element& e, std::mt19937& g, int off, int n) {
    for (int i = 0; i < n; ++i)
        e.vaxd(off + 8 * i, double(int32_t(g())) / 1024.0);
}

// Offsets passed to vax, vax_run, byte, hilo, le32 and vaxf count bytes, while word() takes a word
// number: word 18 is byte 36. Sizes written as a sum show the fixed part plus the repeated part,
// such as 19 words and 4 per point in 2-D or 6 in 3-D.
std::vector<Kind> kinds() {
    return {
        {"cell definition", 1, 0, 35, 35, nullptr},
        {"cell", 2, 3, 46, 62, nullptr, true},
        {"line", 3, 1, 26, 30, nullptr, true},
        {"line string of many points", 4, 2, 19 + 4 * 150, 19 + 6 * 124,
         [](Element& e, int dim, std::mt19937&) { e.word(18, dim == 3 ? 124 : 150); }},
        {"pole list", 21, 2, 19 + 4 * 3, 19 + 6 * 3, [](Element& e, int, std::mt19937&) { e.word(18, 3); },
         true},
        {"type 5 level 0", 5, 0, 33, 33,
         [](Element& e, int, std::mt19937& g) {
             e.word(18, 2);
             vax(e, g, {42, 50});
         }},
        {"type 5 level 0 with points", 5, 0, 51, 55,
         [](Element& e, int, std::mt19937& g) {
             // With 1 in word 18 the length depends on the dimension, 51 words against 55; with 2,
             // as in the entry above, it does not.
             e.word(18, 1);
             vax(e, g, {42, 50});
         }},
        {"colour table", 5, 1, 436, 436, [](Element& e, int, std::mt19937&) { e.symbology(0); }},
        {"type 5 level 3", 5, 3, 87, 87,
         [](Element& e, int, std::mt19937& g) {
             e.symbology(0);
             vax_run(e, g, 90, 10);
         }},
        {"type 5 level 4", 5, 4, 664, 664, [](Element& e, int, std::mt19937& g) { vax_run(e, g, 64, 42); }},
        {"type 5 level 9", 5, 9, 259, 259,
         [](Element& e, int, std::mt19937& g) {
             vax_run(e, g, 200, 10);
             // Word 246 counts the two-word values that end the element: 247 + 2 x 6 = 259 words.
             // Byte 103 repeats the random byte 102, which is read back through bytes().
             e.word(246, 6).byte(103, e.bytes()[102]);
         }},
        {"bundle of bytes", 5, 10, 40, 40, [](Element& e, int, std::mt19937&) { e.word(14, 0x0123); }},
        {"bundle of reals", 5, 10, 40, 40,
         [](Element& e, int, std::mt19937&) {
             // Word 15 counts the reals. Four of them fill bytes 32 to 47, and the rest of the 80
             // bytes is zeroed below instead of staying random.
             e.word(14, 0x1000).word(15, 4);
             for (int i = 0; i < 4; ++i)
                 e.vaxf(32 + 4 * i, 1.5f * float(i + 1));
             for (int off = 48; off < 80; ++off)
                 e.byte(off, 0);
         }},
        {"text node", 7, 1, 35, 43, nullptr, true},
        {"complex chain", 12, 1, 20, 20, nullptr, true},
        {"complex shape without linkage", 14, 1, 20, 20,
         [](Element& e, int, std::mt19937&) {
             e.properties(0x0805).attributes({0, 0, 0, 0}); // as real files have it
         }},
        {"ellipse", 15, 1, 36, 46,
         [](Element& e, int dim, std::mt19937& g) {
             // The second run of reals reaches the end of the element: in 3-D 68 + 3 x 8 = 92
             // bytes or 46 words, in 2-D 56 + 2 x 8 = 72 bytes or 36 words. What lies between byte
             // 52 and that run stays random.
             vax(e, g, {36, 44});
             vax_run(e, g, dim == 3 ? 68 : 56, dim == 3 ? 3 : 2);
         },
         true},
        {"arc of negative sweep", 16, 1, 40, 50,
         [](Element& e, int dim, std::mt19937& g) {
             // The sweep is stored as sign and magnitude, not as two's complement: 90 x 360000 is
             // 0x01EE6280, so the words are 0x81EE and 0x6280.
             e.hilo(36, 45 * 360000)
                 .word(20, uint16_t(0x8000 | ((90 * 360000) >> 16)))
                 .word(21, uint16_t(90 * 360000));
             vax(e, g, {44, 52});
             vax_run(e, g, dim == 3 ? 76 : 64, dim == 3 ? 3 : 2);
         }},
        {"text with enter-data fields", 17, 1, 32 + 4 - 2, 40 + 4 - 2,
         [](Element& e, int dim, std::mt19937&) {
             // Five characters and one enter-data field of 3 bytes make 8 bytes, or 4 words. In
             // 3-D the text starts at byte 76, so the element has 38 + 4 = 42 words.
             const int counts = dim == 3 ? 74 : 58;
             e.byte(counts, 5).byte(counts + 1, 1);
         },
         true},
        {"cone", 23, 1, 59, 59, [](Element& e, int, std::mt19937& g) { vax_run(e, g, 54, 8); }},
        {"surface header", 24, 1, 29, 29, nullptr},
        {"surface boundary", 25, 1, 20 + 4 * 5, 20 + 4 * 5,
         [](Element& e, int, std::mt19937&) { e.word(19, 5); }},
        {"knots with linkage", 26, 1, 18 + 2 * 7, 18 + 2 * 7, nullptr, true},
        {"weights", 28, 1, 18 + 2 * 9, 18 + 2 * 9, nullptr},
        {"curve header", 27, 1, 23, 23, nullptr},
        {"dimension", 33, 1, 122, 122,
         [](Element& e, int, std::mt19937& g) {
             vax(e, g, {36});
             e.byte(49, 2).byte(50, 3);
             e.word(88, 0x0B04).word(92, 0x0604).word(96, 0x0110);
         }},
        {"shared cell definition", 34, 1, 90, 90,
         [](Element& e, int, std::mt19937& g) {
             vax_run(e, g, 76, 9);
             e.le32(160, 0);
         }},
        {"shared cell", 35, 1, 90, 90, [](Element& e, int, std::mt19937& g) { vax_run(e, g, 76, 9); }, true},
        {"multi-line", 36, 1, 116, 116,
         [](Element& e, int, std::mt19937& g) {
             vax(e, g, {36, 44});
             // Bytes 56 and 57 hold the number of points and of association items, two of each,
             // and the length of 116 words has to agree with them.
             e.byte(55, 1).byte(56, 2).byte(57, 2).byte(58, 1);
             // association items from byte 160: flags 0x0821 (42 bytes), 0x1010 (30 bytes)
             e.word(164 / 2, 0x0821);
             vax(e, g, {168});
             // The first item runs from byte 160 for 42 bytes, so the second starts at 202. Flags
             // lie 4 bytes and the real 8 bytes into an item, hence 206 and 210; 202 + 30 = 232
             // bytes is the end of the element.
             e.word(206 / 2, 0x1010);
             vax(e, g, {210});
         },
         true},
        {"text attribute", 37, 1, 90, 90,
         [](Element& e, int, std::mt19937& g) {
             vax(e, g, {84, 92});
             // Word 37 set to 1 marks a text value, and word 75 gives its length. The 20 bytes
             // from byte 154 end at 173, so the loop writes the terminator there and zeroes the
             // padding up to byte 179.
             e.word(37, 1).word(75, 20).word(76, 0);
             for (int off = 173; off < 180; ++off)
                 e.byte(off, 0);
         }},
        {"real attribute", 37, 1, 81, 81,
         [](Element& e, int, std::mt19937& g) {
             vax(e, g, {84, 92, 154});
             // Value kind 4 is a real of 8 bytes at byte 154, which ends the element at 162 bytes
             // or 81 words.
             e.word(37, 4).word(75, 8).word(76, 0);
         }},
        {"view group", 66, 5, 249, 249,
         [](Element& e, int, std::mt19937& g) {
             vax_run(e, g, 200, 10);
             e.word(246, 1);
         }},
        {"view items", 66, 6, 21 + 2 * 104 / 2, 21 + 2 * 104 / 2,
         [](Element& e, int, std::mt19937&) { e.word(19, 0).word(20, 2); }},
        {"short view items", 66, 6, 21 + 3 * 19, 21 + 3 * 19,
         [](Element& e, int, std::mt19937&) { e.word(19, 1).word(20, 3); }},
        {"type 66 level 7", 66, 7, 300, 300, nullptr},
        {"view information", 66, 9, 600, 600,
         [](Element& e, int, std::mt19937& g) {
             vax(e, g, {36, 44, 1020, 1036, 1044, 1060, 1140, 1172});
             // The eight views lie 120 bytes apart, with six reals in a row in each.
             for (int v = 0; v < 8; ++v)
                 vax_run(e, g, 60 + 120 * v, 6);
         }},
        {"raster header", 90, 1, 111, 111,
         [](Element& e, int, std::mt19937& g) {
             e.word(20, 0);
             vax_run(e, g, 114, 5);
         }},
        {"raster component", 90, 0x81, 20 + 4 * 3, 20 + 4 * 3,
         [](Element& e, int, std::mt19937&) { e.word(18, 4).word(19, 3); }},
        {"raster sub-kind 1", 90, 1, 24, 24,
         [](Element& e, int, std::mt19937&) { e.word(18, 0).word(20, 1); }},
    };
}

// An element of the kind with every field set: random bytes, then the
// fields that must hold real numbers or consistent counts.
Element make(const Kind& k, int dim, std::mt19937& g) {
    const int words = dim == 3 ? k.words3 : k.words2;
    Element e(k.type, k.level, words);
    // These two kinds have no graphic group, attribute index, properties or symbology; their own
    // data starts at byte 28.
    const bool body_header = k.type == 1 || (k.type == 5 && k.level == 10);
    // Bytes 0 to 3 keep the level, type and length. For elements with a graphic header, bytes 28
    // to 35 are left out here and set by the next step and by bytes().
    for (int off = 4; off < 2 * words; ++off)
        if (off >= (body_header ? 28 : 36) || off < 28) e.byte(off, uint8_t(g()));
    // Bit 0x0800 of the properties tells that attribute data follows. It is masked out of the
    // random value, as bytes() sets it when there are attributes.
    if (!body_header) e.group(int16_t(g())).properties(uint16_t(g() & 0xF7FF)).symbology(uint16_t(g()));
    if (k.fields) k.fields(e, dim, g);
    if (k.attrs) e.id(g());
    return e;
}

// Reading a text attribute leaves an allocated string in the record, which the caller must free.
// Bytes 38 and 39 of stored are the value kind; for kinds other than 1 the value is no such text
// and must not be passed to free. Call it after the record has been written.
void free_values(DgnxElem& e) {
    if (e.type == DGNX_ATTRIBUTE && (e.body.attribute.stored[38] | e.body.attribute.stored[39] << 8) == 1)
        std::free(e.body.attribute.value.text);
}

class HandMade : public ::testing::TestWithParam<int> {};

TEST_P(HandMade, ElementsReadAndWrittenAgainAreStoredAsTheyWere) {
    const int dim = GetParam();
    // A fixed seed for each dimension makes a failure repeatable.
    std::mt19937 gen(uint32_t(1000 + dim));
    std::vector<Element> els{header(dim)};
    const std::vector<Kind> ks = kinds();
    for (const Kind& k : ks)
        els.push_back(make(k, dim, gen));
    const std::string in = write_design("in.dgn", els);
    const std::string seed = write_design("seed.dgn", seed_elements(header(dim)));
    const std::string out = scratch_path("out.dgn");

    auto recs = open_and_read(in);
    // The header is not returned as a record, so recs[i] belongs to ks[i], while its built element
    // is els[i + 1].
    ASSERT_EQ(recs.size(), ks.size());
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    for (size_t i = 0; i < recs.size(); ++i) {
        DgnxElem& r = *recs[i];
        EXPECT_EQ(DGNXput_ele(&r, 0), 0) << ks[i].name;
        free_values(r);
    }
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);

    const Stored s = stored_elements(out);
    // The output begins with the elements copied from the seed, so the written ones start at index
    // kSeedElements.
    ASSERT_EQ(s.elements.size(), ks.size() + kSeedElements);
    for (size_t i = 0; i < ks.size(); ++i)
        EXPECT_EQ(s.elements[i + kSeedElements], els[i + 1].bytes()) << ks[i].name << " in " << dim << "-D";
}

INSTANTIATE_TEST_SUITE_P(Dimensions, HandMade, ::testing::Values(3, 2));

// A record that does not fit is refused with 1 and nothing is written.
TEST(Encoders, RecordsThatDoNotFitWriteNothing) {
    const std::string seed = write_design("seed.dgn", seed_elements(header(3)));
    const std::string out = scratch_path("out.dgn");
    init_library();
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    struct Case {
        const char* what;
        int type, level;
        std::function<void(DgnxElem&)> set;
        // Passed as the second argument of DGNXput_ele; 1 asks for the record to be written raw
        // instead of through the encoder of its kind.
        int raw = 0;
    };
    // Many cases sit just past the limit of 768 words: 19 + 6 x 125 = 769 for the line string, 20
    // + 4 x 188 = 772 for the boundary and for the raster pairs. Where words_to_follow is 766, the
    // element has exactly 768 words, so the count alone makes the record unfit.
    const Case cases[] = {
        {"3-D line string of 125 points", 4, 1, [](DgnxElem& r) { r.body.points.num_points = 125; }},
        {"negative point count", 6, 1, [](DgnxElem& r) { r.body.points.num_points = -1; }},
        {"attribute data past the element", 4, 1,
         [](DgnxElem& r) {
             // The 120 points take 720 words after the 19 of the fixed part. That leaves 29 words
             // or 58 bytes, and the attribute data is one byte longer.
             r.body.points.num_points = 120;
             r.attr_len = 2 * (768 - 19 - 720) + 1;
         }},
        {"attribute length past its area", 3, 1, [](DgnxElem& r) { r.attr_len = 1501; }},
        {"negative attribute length", 3, 1, [](DgnxElem& r) { r.attr_len = -2; }},
        {"text with attribute data past the element", 17, 1,
         [](DgnxElem& r) {
             // The text takes 255 + 3 x 255 = 1020 bytes or 510 words after word 38; the 500 words
             // of attribute data no longer fit behind it.
             r.body.text.num_chars = 255;
             r.body.text.num_enter = 255;
             r.attr_len = 1000;
         }},
        {"boundary of 188 pairs", 25, 1, [](DgnxElem& r) { r.body.surf_boundary.num_pairs = 188; }},
        {"knots shorter than their header", 26, 1, [](DgnxElem& r) { r.words_to_follow = 15; }},
        {"element longer than 768 words", 5, 4, [](DgnxElem& r) { r.words_to_follow = 767; }},
        {"fields past the element's length", 5, 4,
         [](DgnxElem& r) {
             // The element ends after 602 words, so a nonzero value at the end of tail would be
             // lost.
             r.words_to_follow = 600;
             r.body.t5l4.tail[767] = 1;
         }},
        {"dimension of 51 points", 33, 1, [](DgnxElem& r) { r.body.dimension.stored[5] = 51; }},
        {"dimension longer than 768 words", 33, 1,
         [](DgnxElem& r) {
             r.body.dimension.stored[5] = 1;
             r.words_to_follow = 767;
         }},
        {"multi-line of 82 points", 36, 1, [](DgnxElem& r) { r.body.multi_line.stored52[4] = 82; }},
        {"multi-line of 26 associations", 36, 1, [](DgnxElem& r) { r.body.multi_line.stored52[5] = 26; }},
        {"text attribute past the element", 37, 1,
         [](DgnxElem& r) {
             // The buffer is static because the record keeps a pointer to it after the lambda has
             // returned. A text of 1400 bytes from byte 154 would end at 1554, past the 1404 bytes
             // of the element.
             static char text[2000];
             r.body.attribute.stored[38] = 1;
             r.body.attribute.value.text = text;
             r.body.attribute.value_len = 1400;
             r.words_to_follow = 700;
         }},
        {"text attribute without its text", 37, 1,
         [](DgnxElem& r) {
             r.body.attribute.stored[38] = 1;
             r.body.attribute.value_len = 4;
             r.words_to_follow = 100;
         }},
        {"view group of 261 values", 66, 5,
         [](DgnxElem& r) {
             // 247 + 2 x 261 = 769 words.
             r.body.view_group.count = 261;
             r.words_to_follow = 766;
         }},
        {"view items past their area", 66, 6,
         [](DgnxElem& r) {
             // 21 + 15 x 52 = 801 words.
             r.body.view_items.count = 15;
             r.words_to_follow = 766;
         }},
        {"raster sub-kind 5", 90, 1,
         [](DgnxElem& r) {
             r.body.raster.kind = 5;
             r.words_to_follow = 100;
         }},
        {"raster of 188 pairs", 90, 0x81,
         [](DgnxElem& r) {
             r.body.raster.kind = 4;
             r.body.raster.u.k4.count = 188;
             r.words_to_follow = 766;
         }},
        {"bundle of 377 reals", 5, 10,
         [](DgnxElem& r) {
             // The reals start at word 16 and take two words each: 16 + 2 x 377 = 770, while 376
             // would fit exactly.
             r.body.bundle.mode = 1;
             r.body.bundle.u.floats.count = 377;
             r.words_to_follow = 766;
         }},
        {"surface", 18, 1, nullptr},
        {"design-file header", 9, 0xC0, nullptr},
        {"level symbology", 10, 0, nullptr},
        {"type 5 level 2", 5, 2, [](DgnxElem& r) { r.words_to_follow = 100; }},
        {"type 66 level 8", 66, 8, [](DgnxElem& r) { r.words_to_follow = 100; }},
        {"point string", 22, 1, nullptr},
        {"raw element of 769 words", 3, 1, [](DgnxElem& r) { r.words_to_follow = 767; }, 1},
    };
    for (const Case& c : cases) {
        auto r = new_record();
        r->type = uint8_t(c.type);
        r->level = uint8_t(c.level);
        if (c.set) c.set(*r);
        // The offset is taken anew for each case, so a refusal that wrote even part of an element
        // is pinned to its own case.
        const int32_t before = DGNXget_w_byte_offset();
        EXPECT_EQ(DGNXput_ele(r.get(), c.raw), 1) << c.what;
        EXPECT_EQ(DGNXget_w_byte_offset(), before) << c.what;
    }
    // The largest that fit are written.
    auto r = new_record();
    r->type = 4;
    r->body.points.num_points = 124;
    // Succeeding here also shows that the refusals before it left the output file usable.
    EXPECT_EQ(DGNXput_ele(r.get(), 0), 0);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);
    const Stored s = stored_elements(out);
    ASSERT_EQ(s.elements.size(), kSeedElements + 1);
    EXPECT_EQ(s.elements[kSeedElements].size(), 2u * 763);
}

TEST(Encoders, TextLengthsAndAttributeValueLengthLieWhereTheReaderTakesThem) {
    auto t = new_record();
    t->type = DGNX_TEXT;
    t->body.text.num_chars = 5;
    EXPECT_EQ(DGNXgetNumWordsInTextString(t.get(), 3), 43);
    EXPECT_EQ(DGNXgetNumWordsInTextString(t.get(), 2), 35);
    t->body.text.num_enter = 2;
    // Each enter-data field adds 3 bytes: 5 + 2 x 3 = 11 bytes fill 6 words instead of 3, so 43
    // becomes 46.
    EXPECT_EQ(DGNXgetNumWordsInTextString(t.get(), 3), 46);
    EXPECT_EQ(DGNXgetNumWordsInTextString(nullptr, 3), 0);

    const std::string seed = write_design("seed.dgn", seed_elements(header(3)));
    const std::string out = scratch_path("out.dgn");
    init_library();
    ASSERT_EQ(DGNXcreate_dgnx_file(seed.c_str(), out.c_str(), nullptr), 0);
    // The fields are taken out again so that the stored element holds nothing but the five
    // characters.
    t->body.text.num_enter = 0;
    std::memcpy(t->body.text.text, "Hello", 5);
    ASSERT_EQ(DGNXput_ele(t.get(), 0), 0);
    auto a = new_record();
    a->type = DGNX_ATTRIBUTE;
    a->words_to_follow = 88;
    a->body.attribute.stored[38] = 2;
    // The length disagrees with the two-byte value on purpose: its two distinct bytes show where
    // it is stored and in which order.
    a->body.attribute.value_len = 0x1234;
    a->body.attribute.value.i16 = -2;
    ASSERT_EQ(DGNXput_ele(a.get(), 0), 0);
    ASSERT_EQ(DGNXwrtEofClose(nullptr), 0);
    const Stored s = stored_elements(out);
    ASSERT_EQ(s.elements.size(), kSeedElements + 2);
    const Bytes& text = s.elements[kSeedElements];
    ASSERT_EQ(text.size(), 2u * 41); // 38 + (5 + 1) / 2 words
    // The character count is at byte 74 and the text at byte 76; byte 81 pads the odd length to a
    // whole word.
    EXPECT_EQ(text[74], 5);
    EXPECT_EQ(std::string(text.begin() + 76, text.begin() + 81), "Hello");
    EXPECT_EQ(text[81], 0);
    const Bytes& attr = s.elements[kSeedElements + 1];
    // Length in word 75, zero in word 76, value from word 77: the same places that kinds() uses
    // for text and real attributes.
    EXPECT_EQ(attr[150] | attr[151] << 8, 0x1234);
    EXPECT_EQ(attr[152] | attr[153] << 8, 0);
    EXPECT_EQ(attr[154] | attr[155] << 8, 0xFFFE);
}

} // namespace
