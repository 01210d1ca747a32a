// The drawing routines: bitmap resources of every depth whose greys follow
// the system colours (at most the first 16 table entries, the pixels found
// past the real table), resources that do not hold refused without reading
// past them, the dither, and one colour of a bitmap replaced exactly.
#include "bitmap_drawing.h"

#include "resource_format.h"
#include "sorrelin/ui_testing.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

namespace rf = sorrelin_win32::resfile;

// A packed DIB w by h (negative: top down) of bits with table (its first
// used entries when used is not 0, else all of it), pixel values from at.
std::vector<uint8_t> dib(int w, int h, int bits, const std::vector<uint32_t>& table, uint32_t used,
                         const std::function<uint32_t(int, int)>& at) {
    const int rows = h < 0 ? -h : h;
    // A DIB row is padded to a multiple of 4 bytes: 3 pixels of 4 bits are 12 bits, (12 + 31) / 32
    // * 4 = 4 bytes, and 3 pixels of 24 bits are 72 bits, 12 bytes.
    const size_t stride = static_cast<size_t>((w * bits + 31) / 32 * 4);
    const size_t entries = used ? used : table.size();
    // The zero fill matters twice: header fields not set below (compression among them) read as 0,
    // and the 1 and 4 bit cases only OR their bits in.
    std::vector<uint8_t> out(40 + 4 * entries + stride * rows, 0);
    auto put32 = [&](size_t at32, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at32 + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(w));
    put32(8, static_cast<uint32_t>(h));
    // One 32-bit write covers two 16-bit fields: the plane count 1 at offset 12 and the bit depth
    // at offset 14.
    put32(12, 1u | static_cast<uint32_t>(bits) << 16);
    put32(32, used);
    // Written low byte first, 0x00RRGGBB lands as blue, green, red, 0, the order of an RGBQUAD.
    for (size_t i = 0; i < entries; ++i)
        put32(40 + 4 * i, table[i]);
    uint8_t* pixels = out.data() + 40 + 4 * entries;
    for (int y = 0; y < rows; ++y) {
        // at() is given y from the top. A bottom-up DIB stores its last row first, so of 2 rows
        // picture row 0 goes to stored row 1; top down the two agree.
        uint8_t* row = pixels + stride * (h < 0 ? y : rows - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = at(x, y);
            switch (bits) {
            case 1: row[x / 8] = uint8_t(row[x / 8] | (v & 1) << (7 - x % 8)); break;
            case 4: row[x / 2] = uint8_t(row[x / 2] | (v & 15) << (x % 2 ? 0 : 4)); break;
            case 8: row[x] = uint8_t(v); break;
            case 24: row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16); break;
            }
        }
    }
    return out;
}

struct Drawing : sorrelin_ui::UiTest {
    std::vector<HMODULE> modules;
    void TearDown() override {
        UiTest::TearDown();
        for (HMODULE m : modules)
            FreeLibrary(m);
    }
    // A resource file holding bytes as bitmap 1, its only resource (so that
    // its last byte is the file's).
    HMODULE file_of(const std::vector<uint8_t>& bytes) {
        rf::Resources res;
        res[{rf::Key(rf::kBitmap), rf::Key(1)}] = bytes;
        const auto data = rf::write(res);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path dir = std::filesystem::path(CONTROL_SCRATCH) / info->name();
        std::filesystem::create_directories(dir);
        // The count of modules so far gives each file of a test its own name (b0.vlt, b1.vlt), so
        // no file that is still loaded gets written over.
        const std::string path = (dir / ("b" + std::to_string(modules.size()) + ".vlt")).string();
        // The stream is a temporary, closed at the end of this statement, so the whole file is
        // written before it is loaded.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
        HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_NE(m, nullptr);
        modules.push_back(m);
        return m;
    }
    HBITMAP load(const std::vector<uint8_t>& bytes) {
        HMODULE m = file_of(bytes);
        return LoadSysColorBitmap(m, FindResourceA(m, MAKEINTRESOURCE(1), RT_BITMAP));
    }
};

// The colours of bitmap b, rows top down, as 0x00RRGGBB.
std::vector<uint32_t> pixels_of(HBITMAP b) {
    BITMAP bm{};
    GetObjectA(b, sizeof bm, &bm);
    std::vector<uint32_t> out;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            // GetPixel gives 0x00BBGGRR; the bytes are swapped to compare with table entries:
            // RGB(0x20, 0x40, 0x60) is 0x604020 and becomes 0x204060.
            out.push_back(uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c));
        }
    // A bitmap still selected can be neither deleted nor selected into another DC, so it leaves
    // this one before the DC is deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    return out;
}

// Written as 0x00RRGGBB like the table entries, not as a COLORREF: kRed is 0xFF0000 while RGB(255,
// 0, 0) is 0x0000FF.
constexpr uint32_t kBlack = 0x000000, kDark = 0x808080, kGrey = 0xC0C0C0, kWhite = 0xFFFFFF, kRed = 0xFF0000;
// The system colours the test sets: text, shadow, face, highlight.
constexpr uint32_t kText = 0x000080, kShadow = 0x404040, kFace = 0x204060, kLight = 0xF0F0A0;

TEST_F(Drawing, GreysFollowTheSystemColoursInEveryDepth) {
    const INT index[] = {COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
    const COLORREF colour[] = {RGB(0, 0, 0x80), RGB(0x40, 0x40, 0x40), RGB(0x20, 0x40, 0x60), RGB(0xF0, 0xF0, 0xA0)};
    ASSERT_TRUE(SetSysColors(4, index, colour));
    // Each picture is 3 by 2: its pixels are table indices (or colours for
    // 24 bits); expected, what they become.
    std::vector<uint32_t> full16 = {kRed, kBlack, kDark, kGrey, kWhite};
    full16.resize(16, 0x123456);
    std::vector<uint32_t> full256(256, 0x123456);
    full256[0] = kGrey, full256[1] = kRed, full256[20] = kGrey; // entry 20: past the 16 recoloured
    // dib() sorts out the row order, so values and expected are both listed from the top row down,
    // even where height is negative.
    const struct {
        const char* name;
        int bits, height;
        std::vector<uint32_t> table;
        uint32_t used;
        std::vector<uint32_t> values, expected;
    } cases[] = {
        {"1 bit, 3 by 2", 1, 2, {kBlack, kGrey}, 0, {0, 1, 1, 1, 0, 0}, {kText, kFace, kFace, kFace, kText, kText}},
        {"4 bits", 4, 2, full16, 0, {0, 1, 2, 3, 4, 5}, {kRed, kText, kShadow, kFace, kLight, 0x123456}},
        {"4 bits, top down", 4, -2, full16, 0, {3, 3, 0, 4, 4, 0}, {kFace, kFace, kRed, kLight, kLight, kRed}},
        {"8 bits, 256 colours", 8, 2, full256, 0, {0, 1, 20, 255, 0, 1}, {kFace, kRed, kGrey, 0x123456, kFace, kRed}},
        {"8 bits, 3 colours used", 8, 2, {kWhite, kRed, kDark}, 3, {0, 1, 2, 2, 1, 0},
         {kLight, kRed, kShadow, kShadow, kRed, kLight}},
        {"24 bits: no table to recolour", 24, 2, {}, 0, {kGrey, kRed, kBlack, kWhite, kDark, kGrey},
         {kGrey, kRed, kBlack, kWhite, kDark, kGrey}},
    };
    const int before = SorrelinGdiObjectCount(0);
    for (const auto& c : cases) {
        HBITMAP b = load(dib(3, c.height, c.bits, c.table, c.used, [&](int x, int y) { return c.values[y * 3 + x]; }));
        ASSERT_NE(b, nullptr) << c.name;
        BITMAP bm{};
        GetObjectA(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, 32) << c.name; // like the screen
        EXPECT_EQ(pixels_of(b), c.expected) << c.name;
        DeleteObject(b);
    }
    // The smallest: one pixel of 1 bit, 52 bytes, read to its end and no
    // further.
    HBITMAP one = load(dib(1, 1, 1, {kWhite, kDark}, 0, [](int, int) { return 1u; }));
    ASSERT_NE(one, nullptr);
    // The pixel value 1 picks the second entry, kDark, which has become the shadow colour. The 52
    // bytes are 40 of header, 2 entries of 4 and one padded row of 4.
    EXPECT_EQ(pixels_of(one), std::vector<uint32_t>{kShadow});
    DeleteObject(one);
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

TEST_F(Drawing, ResourcesThatDoNotHoldGiveNoBitmap) {
    // 5 pixels of 4 bits pad to 4 bytes a row, so this is 40 + 16 * 4 + 3 * 4 = 116 bytes. Cut to
    // 60 bytes, it keeps only 5 of the 16 table entries.
    const auto good = dib(5, 3, 4, std::vector<uint32_t>(16, kGrey), 0, [](int x, int) { return uint32_t(x); });
    // Changes one byte of a copy, by its offset in the little-endian header: 0x10 at 1 makes the
    // header size 0x1028, 4136 bytes, and 0x7F at 10 makes the height 0x7F0003. Depth 8 at 14 with
    // no count of used colours implies 256 entries, 1024 bytes, more than the resource has.
    auto with = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"pixels cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"the table cut short", std::vector<uint8_t>(good.begin(), good.begin() + 60)},
        {"a header cut short", std::vector<uint8_t>(good.begin(), good.begin() + 39)},
        {"nothing", {}},
        {"run-length compressed", with(16, BI_RLE4)},
        {"bit fields", with(16, BI_BITFIELDS)},
        {"a header larger than the resource", with(1, 0x10)},
        {"a header smaller than 40", with(0, 12)},
        {"16 bits", with(14, 16)},
        {"more colours used than 4 bits have", with(32, 17)},
        {"a table of 255 colours for 8 bits, pixels past it", with(14, 8)},
        {"width 0", with(4, 0)},
        {"a huge height", with(10, 0x7F)},
        {"two planes", with(12, 2)},
    };
    const int before = SorrelinGdiObjectCount(0);
    for (const auto& c : cases)
        EXPECT_EQ(load(c.bytes), nullptr) << c.name;
    EXPECT_EQ(LoadSysColorBitmap(nullptr, nullptr), nullptr);
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
    // The unchanged resource does load, which shows that the refusals above come from what each
    // case altered.
    HBITMAP b = load(good);
    EXPECT_NE(b, nullptr);
    DeleteObject(b);
}

TEST_F(Drawing, TheDitherIsACheckerboardOfFaceAndHighlight) {
    // The unchanged pass has to come first: it counts on the grey and white defaults, and the new
    // colours stay set once changed.
    for (bool changed : {false, true}) {
        if (changed) {
            const INT index[] = {COLOR_BTNFACE, COLOR_BTNHIGHLIGHT};
            const COLORREF colour[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
            ASSERT_TRUE(SetSysColors(2, index, colour));
        }
        HBITMAP d = CreateDitherBitmap();
        ASSERT_NE(d, nullptr);
        const auto p = pixels_of(d);
        ASSERT_EQ(p.size(), 64u);
        const uint32_t face = changed ? 0x010203 : kGrey, light = changed ? 0x040506 : kWhite;
        // The pixels run row by row, so i % 8 is the column and i / 8 the row: 0 is face, 1 and 8
        // are highlight, 9 is face again.
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(p[i], (i % 8 + i / 8) % 2 ? light : face) << changed << " " << i;
        DeleteObject(d);
    }
}

TEST_F(Drawing, ReplaceBitmapColorChangesExactlyThePixelsOfItsColour) {
    const int before = SorrelinGdiObjectCount(0);
    const std::vector<uint32_t> start = {kRed, kGrey, kRed, 0xFE0000, kGrey, kRed, kBlack, kRed};
    auto make = [&] {
        HBITMAP b = CreateBitmap(4, 2, 1, 32, nullptr);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, b);
        for (int i = 0; i < 8; ++i)
            SetPixel(dc, i % 4, i / 4, RGB(start[i] >> 16, (start[i] >> 8) & 255, start[i] & 255));
        SelectObject(dc, old);
        DeleteDC(dc);
        return b;
    };
    LOGPALETTE lp{0x300, 1, {{0, 0, 0, 0}}};
    HPALETTE palette = CreatePalette(&lp);
    // A 32-bit bitmap holds colours and not palette indices, so the result has to be the same with
    // and without a palette.
    for (HPALETTE p : {static_cast<HPALETTE>(nullptr), palette}) {
        HBITMAP b = make();
        ReplaceBitmapColor(b, RGB(255, 0, 0), RGB(0, 0, 255), p);
        auto expected = start;
        for (auto& v : expected)
            if (v == kRed) v = 0x0000FF; // the near red stays
        EXPECT_EQ(pixels_of(b), expected);
        DeleteObject(b);
    }
    DeleteObject(palette);
    // A monochrome bitmap stays; so does a bitmap another DC holds.
    HBITMAP mono = CreateBitmap(8, 1, 1, 1, std::vector<uint8_t>{0xF0, 0}.data());
    // 0xF0 sets the four leftmost pixels, so pixel 0 is white and would turn black if the call
    // acted on monochrome bitmaps. The second byte is padding, since CreateBitmap takes
    // word-aligned rows.
    ReplaceBitmapColor(mono, RGB(255, 255, 255), RGB(0, 0, 0), nullptr);
    EXPECT_EQ(pixels_of(mono)[0], kWhite);
    DeleteObject(mono);
    HBITMAP held = make();
    HDC holder = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(holder, held);
    // A bitmap can be selected into only one DC at a time, so while holder has it the call has to
    // leave its pixels alone.
    ReplaceBitmapColor(held, RGB(255, 0, 0), RGB(0, 0, 255), nullptr);
    EXPECT_EQ(GetPixel(holder, 0, 0), RGB(255, 0, 0));
    SelectObject(holder, old);
    DeleteDC(holder);
    DeleteObject(held);
    // An 8-bit DIB section whose palette has black first and white last (the
    // operations work on its indices, and the mask's two values become
    // those): the new colour as its nearest entry.
    std::vector<uint32_t> table(256, 0x555555);
    table[0] = kBlack, table[1] = kRed, table[2] = 0x0000F0, table[3] = 0xFF0001, table[255] = kWhite;
    // Only the header and table of this DIB are used; the section gets pixel memory of its own,
    // reached through bits and gone once the section is deleted.
    std::vector<uint8_t> info = dib(2, 1, 8, table, 0, [](int, int) { return 0u; });
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(info.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    // Index 1 is the exact red and index 3 a red one step of blue away. Pure blue is not in the
    // table and its nearest entry is 0x0000F0 at index 2, so 1 becomes 2 and 3 stays.
    static_cast<uint8_t*>(bits)[0] = 1;
    static_cast<uint8_t*>(bits)[1] = 3;
    ReplaceBitmapColor(section, RGB(255, 0, 0), RGB(0, 0, 255), nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 2);
    EXPECT_EQ(static_cast<uint8_t*>(bits)[1], 3);
    DeleteObject(section);
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

} // namespace
