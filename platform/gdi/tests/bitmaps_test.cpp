// Bitmaps and blits: every ternary operation against the test's own
// evaluation of its truth table on each kind of destination, the colour
// conversions between monochrome, palette and 32-bit pixels, pattern brushes
// and their origin, packed DIBs read with their colour tables and malformed
// headers refused, DIB sections, and the rules of selection.
#include "sorrelin/gdi.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/gdi/window_dc.h"
#include "sorrelin/win32/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// The operation's byte as a truth table, bit by bit: bit b of the result is
// bit (p_b * 4 + s_b * 2 + d_b) of the byte.
uint32_t by_table(uint8_t rop, uint32_t p, uint32_t s, uint32_t d, int bits) {
    uint32_t r = 0;
    for (int b = 0; b < bits; ++b) {
        const int row = int((p >> b) & 1) << 2 | int((s >> b) & 1) << 1 | int((d >> b) & 1);
        r |= static_cast<uint32_t>((rop >> row) & 1) << b;
    }
    return r;
}

COLORREF colour(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
uint32_t rgb(COLORREF c) {
    return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

// A packed DIB: header, colour table, rows.
struct Dib {
    std::vector<uint8_t> bytes;
    BITMAPINFO* info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
    uint8_t* bits() { return bytes.data() + info()->bmiHeader.biSize + 4 * table; }
    size_t table = 0, stride = 0;
    Dib(int w, int h, int bpp, std::vector<uint32_t> colours, DWORD used = 0) {
        table = used ? used : bpp <= 8 ? 1u << bpp : 0;
        stride = static_cast<size_t>((w * bpp + 31) / 32 * 4);
        const int rows = h < 0 ? -h : h;
        bytes.assign(40 + 4 * table + stride * rows, 0);
        BITMAPINFOHEADER& hd = info()->bmiHeader;
        hd.biSize = 40;
        hd.biWidth = w;
        hd.biHeight = h;
        hd.biPlanes = 1;
        hd.biBitCount = static_cast<WORD>(bpp);
        hd.biClrUsed = used;
        for (size_t i = 0; i < colours.size() && i < table; ++i)
            info()->bmiColors[i] = RGBQUAD{BYTE(colours[i]), BYTE(colours[i] >> 8), BYTE(colours[i] >> 16), 0};
    }
    // Sets pixel x of the row r as it lies in memory.
    void put(int x, int r, uint32_t v) {
        uint8_t* row = bits() + stride * r;
        switch (info()->bmiHeader.biBitCount) {
        case 1: row[x / 8] = uint8_t(row[x / 8] | (v & 1) << (7 - x % 8)); break;
        case 4: row[x / 2] = uint8_t(row[x / 2] | (v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: row[x] = uint8_t(v); break;
        case 24: row[3 * x] = uint8_t(v), row[3 * x + 1] = uint8_t(v >> 8), row[3 * x + 2] = uint8_t(v >> 16); break;
        }
    }
};

// A memory DC holding bitmap; both deleted at the end.
struct Memory {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    explicit Memory(HBITMAP b) : bitmap(b), old(SelectObject(dc, b)) {}
    ~Memory() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// A destination kind: how its pixels are made and read as stored values.
struct Kind {
    const char* name;
    int bits;                     // of the stored values
    std::vector<uint32_t> palette; // indexed DIB sections
};

struct Target {
    uint8_t* dib = nullptr; // before m, which sets it
    Memory m;
    int stride = 0, bits;
    const Kind& kind;
    static HBITMAP make(const Kind& k, int w, int h, uint8_t** dib) {
        if (k.palette.empty()) return CreateBitmap(w, h, 1, k.bits, nullptr);
        Dib d(w, -h, k.bits, k.palette);
        return CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, reinterpret_cast<void**>(dib), nullptr, 0);
    }
    Target(const Kind& k, int w, int h) : m(make(k, w, h, &dib)), stride((w * k.bits + 31) / 32 * 4), bits(k.bits), kind(k) {}
    void set(int x, int y, uint32_t v) {
        if (!dib) {
            SetPixel(m.dc, x, y, bits == 1 ? (v ? RGB(255, 255, 255) : 0) : colour(v));
            return;
        }
        uint8_t* row = dib + stride * y;
        if (bits == 4) row[x / 2] = uint8_t((row[x / 2] & (x % 2 ? 0xF0 : 0x0F)) | v << (x % 2 ? 0 : 4));
        else row[x] = uint8_t(v);
    }
    uint32_t get(int x, int y) const {
        if (!dib) {
            const uint32_t c = rgb(GetPixel(m.dc, x, y));
            return bits == 1 ? (c ? 1 : 0) : c;
        }
        const uint8_t* row = dib + stride * y;
        return bits == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : row[x];
    }
};

std::vector<uint32_t> distinct_colours(int n, std::mt19937& rng) {
    std::vector<uint32_t> out;
    while (static_cast<int>(out.size()) < n) {
        const uint32_t c = rng() & 0xFFFFFF;
        if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
    }
    return out;
}

TEST(Blits, EveryOperationFollowsItsTruthTableOnEveryDestination) {
    std::mt19937 rng(8140);
    const std::vector<Kind> kinds = {
        {"1-bit", 1, {}},
        {"32-bit", 32, {}},
        {"4-bit DIB section", 4, distinct_colours(16, rng)},
        {"8-bit DIB section", 8, distinct_colours(256, rng)},
    };
    const int n = 8; // 8 by 8: the pattern tile covers the block once
    const int before = SorrelinGdiObjectCount(0);
    for (const Kind& k : kinds) {
        const uint32_t values = k.bits == 32 ? 0 : 1u << k.bits; // 0: any 24-bit value
        auto value = [&] { return values ? rng() % values : rng() & 0xFFFFFF; };
        // The pattern: a brush of a 32-bit bitmap whose colours are values
        // of the destination (palette colours; black and white), except on
        // a monochrome one, which takes a monochrome pattern as stored.
        std::vector<uint32_t> p(n * n);
        for (auto& v : p)
            v = value();
        HBITMAP pb = CreateBitmap(n, n, 1, k.bits == 1 ? 1 : 32, nullptr);
        {
            HDC pdc = CreateCompatibleDC(nullptr);
            HGDIOBJ o = SelectObject(pdc, pb);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    const uint32_t v = p[y * n + x];
                    const uint32_t c = k.palette.empty() ? (k.bits == 1 ? (v ? 0xFFFFFF : 0) : v) : k.palette[v];
                    SetPixel(pdc, x, y, colour(c));
                }
            SelectObject(pdc, o);
            DeleteDC(pdc);
        }
        HBRUSH brush = CreatePatternBrush(pb);
        DeleteObject(pb); // the brush keeps its copy
        ASSERT_NE(brush, nullptr) << k.name;
        Target src(k, n, n);
        std::vector<uint32_t> s(n * n);
        for (int i = 0; i < n * n; ++i)
            src.set(i % n, i / n, s[i] = value());
        const int bits = k.bits == 32 ? 24 : k.bits;
        for (int rop = 0; rop < 256; ++rop) {
            Target dst(k, n, n);
            std::vector<uint32_t> d(n * n);
            for (int i = 0; i < n * n; ++i)
                dst.set(i % n, i / n, d[i] = value());
            HGDIOBJ old = SelectObject(dst.m.dc, brush);
            ASSERT_TRUE(BitBlt(dst.m.dc, 0, 0, n, n, src.m.dc, 0, 0, static_cast<DWORD>(rop) << 16)) << k.name;
            SelectObject(dst.m.dc, old);
            for (int i = 0; i < n * n; ++i)
                ASSERT_EQ(dst.get(i % n, i / n), by_table(uint8_t(rop), p[i], s[i], d[i], bits))
                    << k.name << ", operation " << std::hex << rop << " at " << std::dec << i % n << "," << i / n;
        }
        DeleteObject(brush);
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

TEST(Blits, NamedOperationsByHand) {
    // One 32-bit pixel: pattern, source and destination.
    const uint32_t P = 0xF0F0F0, S = 0xCCCCCC, D = 0xAAAAAA;
    const struct {
        const char* name;
        DWORD rop;
        uint32_t expected;
    } cases[] = {
        {"SRCCOPY", SRCCOPY, 0xCCCCCC},   {"SRCINVERT", SRCINVERT, 0x666666}, {"SRCAND", SRCAND, 0x888888},
        {"SRCPAINT", SRCPAINT, 0xEEEEEE}, {"PATINVERT", PATINVERT, 0x5A5A5A},
        {"brush where the source is 0 (0xB8074A)", 0x00B8074A, 0xB8B8B8},
        {"brush where the source is 1 (0xE20746)", 0x00E20746, 0xE2E2E2},
    };
    for (const auto& c : cases) {
        Memory dst(CreateBitmap(1, 1, 1, 32, nullptr)), src(CreateBitmap(1, 1, 1, 32, nullptr));
        SetPixel(dst.dc, 0, 0, colour(D));
        SetPixel(src.dc, 0, 0, colour(S));
        HBRUSH b = CreateSolidBrush(colour(P));
        HGDIOBJ old = SelectObject(dst.dc, b);
        EXPECT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, c.rop)) << c.name;
        SelectObject(dst.dc, old);
        DeleteObject(b);
        EXPECT_EQ(rgb(GetPixel(dst.dc, 0, 0)), c.expected) << c.name;
    }
    // With a real mask: 0xB8074A paints the brush where the mask is black,
    // 0xE20746 where it is white, and a mono mask on colour takes black and
    // white from the destination's text and background colours.
    for (DWORD rop : {0x00B8074Au, 0x00E20746u}) {
        Memory dst(CreateBitmap(2, 1, 1, 32, nullptr)), mask(CreateBitmap(2, 1, 1, 1, nullptr));
        SetPixel(dst.dc, 0, 0, RGB(1, 2, 3));
        SetPixel(dst.dc, 1, 0, RGB(4, 5, 6));
        SetPixel(mask.dc, 1, 0, RGB(255, 255, 255));
        HBRUSH b = CreateSolidBrush(RGB(200, 0, 0));
        HGDIOBJ old = SelectObject(dst.dc, b);
        BitBlt(dst.dc, 0, 0, 2, 1, mask.dc, 0, 0, rop);
        SelectObject(dst.dc, old);
        DeleteObject(b);
        const bool where_black = rop == 0x00B8074Au;
        EXPECT_EQ(GetPixel(dst.dc, 0, 0), where_black ? RGB(200, 0, 0) : RGB(1, 2, 3));
        EXPECT_EQ(GetPixel(dst.dc, 1, 0), where_black ? RGB(4, 5, 6) : RGB(200, 0, 0));
    }
}

TEST(Blits, ColourAndMonochromeConvertByTheDCsColours) {
    // Colour to mono: 1 exactly where the source is the source DC's
    // background colour.
    Memory colour_src(CreateBitmap(3, 1, 1, 32, nullptr)), mono(CreateBitmap(3, 1, 1, 1, nullptr));
    SetPixel(colour_src.dc, 0, 0, RGB(10, 20, 30));
    SetPixel(colour_src.dc, 1, 0, RGB(10, 20, 31));
    SetPixel(colour_src.dc, 2, 0, RGB(255, 255, 255));
    SetBkColor(colour_src.dc, RGB(10, 20, 30));
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 3, 1, colour_src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(mono.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mono.dc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mono.dc, 2, 0), RGB(0, 0, 0)); // white is not the background
    // Mono to colour: 0 the destination's text colour, 1 its background.
    Memory out(CreateBitmap(3, 1, 1, 32, nullptr));
    SetTextColor(out.dc, RGB(1, 2, 3));
    SetBkColor(out.dc, RGB(4, 5, 6));
    ASSERT_TRUE(BitBlt(out.dc, 0, 0, 3, 1, mono.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(out.dc, 0, 0), RGB(4, 5, 6));
    EXPECT_EQ(GetPixel(out.dc, 1, 0), RGB(1, 2, 3));
    // A monochrome pattern brush too, its tiles from the brush origin.
    HBITMAP checker = CreateBitmap(2, 2, 1, 1, std::vector<uint8_t>{0x40, 0, 0x80, 0}.data()); // .1 / 1.
    HBRUSH dither = CreatePatternBrush(checker);
    DeleteObject(checker);
    Memory wide(CreateBitmap(4, 2, 1, 32, nullptr));
    SetTextColor(wide.dc, RGB(0, 0, 200));
    SetBkColor(wide.dc, RGB(0, 200, 0));
    HGDIOBJ old = SelectObject(wide.dc, dither);
    for (int shift : {0, 1, 3}) {
        ASSERT_TRUE(SetBrushOrgEx(wide.dc, shift, 0, nullptr));
        ASSERT_TRUE(PatBlt(wide.dc, 0, 0, 4, 2, PATCOPY));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool one = ((x - shift + 4) + y) % 2 == 1; // 1 where x + y is odd from the origin
                EXPECT_EQ(GetPixel(wide.dc, x, y), one ? RGB(0, 200, 0) : RGB(0, 0, 200)) << shift << ":" << x << "," << y;
            }
    }
    POINT org{};
    EXPECT_TRUE(GetBrushOrgEx(wide.dc, &org));
    EXPECT_EQ(org.x, 3);
    SelectObject(wide.dc, old);
    DeleteObject(dither);
    // Colours into a palette DIB section take the nearest entry; a
    // monochrome destination takes the nearer of black and white for a
    // solid brush (ties white).
    Dib d(2, 1, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF});
    uint8_t* bits = nullptr;
    Memory pal(CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0));
    ASSERT_NE(bits, nullptr);
    SetPixel(pal.dc, 0, 0, RGB(250, 10, 10));
    SetPixel(pal.dc, 1, 0, RGB(10, 10, 200));
    EXPECT_EQ(bits[0], 0x13);
    EXPECT_EQ(GetPixel(pal.dc, 1, 0), RGB(0, 0, 255));
    for (auto [c, white] : {std::pair{RGB(128, 128, 128), true}, std::pair{RGB(128, 128, 127), false}}) {
        HBRUSH b = CreateSolidBrush(c);
        HGDIOBJ o = SelectObject(mono.dc, b);
        PatBlt(mono.dc, 0, 0, 3, 1, PATCOPY);
        SelectObject(mono.dc, o);
        DeleteObject(b);
        EXPECT_EQ(GetPixel(mono.dc, 0, 0), white ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
}

TEST(Blits, OverlappingBlocksReadTheirSourceFirst) {
    Memory m(CreateBitmap(4, 1, 1, 32, nullptr));
    for (int x = 0; x < 4; ++x)
        SetPixel(m.dc, x, 0, RGB(x, 0, 0));
    ASSERT_TRUE(BitBlt(m.dc, 1, 0, 3, 1, m.dc, 0, 0, SRCCOPY));
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(GetPixel(m.dc, x, 0), RGB(x ? x - 1 : 0, 0, 0));
    // A source block reaching past its bitmap leaves those destinations.
    Memory small(CreateBitmap(2, 1, 1, 32, nullptr));
    SetPixel(small.dc, 0, 0, RGB(9, 9, 9));
    SetPixel(small.dc, 1, 0, RGB(8, 8, 8));
    ASSERT_TRUE(BitBlt(m.dc, 0, 0, 4, 1, small.dc, 1, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(8, 8, 8));
    EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 3, 0), RGB(2, 0, 0));
    EXPECT_FALSE(BitBlt(m.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(BitBlt(m.dc, 0, 0, 1, 1, nullptr, 0, 0, BLACKNESS)); // no source needed
}

// The 3 by 2 picture every DIB of the next test holds, as colours.
const uint32_t kPicture[2][3] = {{0xFF0000, 0x00FF00, 0x0000FF}, {0x123456, 0xFFFFFF, 0x000000}};

TEST(Dibs, StretchDIBitsReadsEachDepthThroughItsColourTable) {
    // Tables in an order of their own, so that an index is not its colour.
    const std::vector<uint32_t> colours = {0x0000FF, 0x123456, 0xFF0000, 0xFFFFFF, 0x00FF00, 0x000000};
    auto index = [&](uint32_t c) { return static_cast<uint32_t>(std::find(colours.begin(), colours.end(), c) - colours.begin()); };
    struct Case {
        const char* name;
        int bits;
        int height; // negative: top down
        DWORD used;
    };
    for (const Case& c : {Case{"4-bit", 4, 2, 0}, Case{"8-bit top-down", 8, -2, 0}, Case{"4-bit, 6 colours", 4, 2, 6},
                          Case{"8-bit, 6 colours", 8, 2, 6}, Case{"24-bit", 24, 2, 0}, Case{"24-bit top-down", 24, -2, 0}}) {
        std::vector<uint32_t> table;
        if (c.bits <= 8) {
            table = colours;
            table.resize(c.used ? c.used : 1u << c.bits, 0);
        }
        Dib d(3, c.height, c.bits, table, c.used);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                d.put(x, c.height < 0 ? y : 1 - y, c.bits == 24 ? kPicture[y][x] : index(kPicture[y][x]));
        Memory out(CreateBitmap(5, 4, 1, 32, nullptr));
        EXPECT_EQ(StretchDIBits(out.dc, 1, 1, 3, 2, 0, 0, 3, 2, d.bits(), d.info(), DIB_RGB_COLORS, SRCCOPY), 2) << c.name;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(rgb(GetPixel(out.dc, x + 1, y + 1)), kPicture[y][x]) << c.name << " " << x << "," << y;
        EXPECT_EQ(GetPixel(out.dc, 0, 0), RGB(0, 0, 0)) << c.name;
        // A part: the bottom row of a bottom-up DIB is srcY 0.
        Memory part(CreateBitmap(1, 1, 1, 32, nullptr));
        StretchDIBits(part.dc, 0, 0, 1, 1, 2, 0, 1, 1, d.bits(), d.info(), DIB_RGB_COLORS, SRCCOPY);
        EXPECT_EQ(rgb(GetPixel(part.dc, 0, 0)), kPicture[c.height < 0 ? 0 : 1][2]) << c.name;
    }
    // 1 bit: the table's two colours, whatever they are.
    Dib mono(10, 1, 1, {0x00FF00, 0xFF00FF});
    mono.bits()[0] = 0xA0; // 1 0 1 0 ...
    mono.bits()[1] = 0x40; // pixel 9
    Memory out(CreateBitmap(10, 1, 1, 32, nullptr));
    ASSERT_EQ(StretchDIBits(out.dc, 0, 0, 10, 1, 0, 0, 10, 1, mono.bits(), mono.info(), DIB_RGB_COLORS, SRCCOPY), 1);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(rgb(GetPixel(out.dc, x, 0)), x == 0 || x == 2 || x == 9 ? 0xFF00FFu : 0x00FF00u) << x;
    // An index past a short table is black.
    Dib shortt(1, 1, 8, {0xFFFFFF}, 1);
    shortt.bits()[0] = 7;
    StretchDIBits(out.dc, 0, 0, 1, 1, 0, 0, 1, 1, shortt.bits(), shortt.info(), DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(GetPixel(out.dc, 0, 0), RGB(0, 0, 0));
}

TEST(Dibs, MalformedHeadersAreRefused) {
    const struct {
        const char* name;
        void (*spoil)(BITMAPINFOHEADER&);
        UINT usage;
    } cases[] = {
        {"a core header's size", [](BITMAPINFOHEADER& h) { h.biSize = 12; }, DIB_RGB_COLORS},
        {"size 39", [](BITMAPINFOHEADER& h) { h.biSize = 39; }, DIB_RGB_COLORS},
        {"size 1000", [](BITMAPINFOHEADER& h) { h.biSize = 1000; }, DIB_RGB_COLORS},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }, DIB_RGB_COLORS},
        {"2 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 2; }, DIB_RGB_COLORS},
        {"16 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 16; }, DIB_RGB_COLORS},
        {"0 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 0; }, DIB_RGB_COLORS},
        {"run-length", [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }, DIB_RGB_COLORS},
        {"bit fields", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }, DIB_RGB_COLORS},
        {"width 0", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, DIB_RGB_COLORS},
        {"negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -4; }, DIB_RGB_COLORS},
        {"height 0", [](BITMAPINFOHEADER& h) { h.biHeight = 0; }, DIB_RGB_COLORS},
        {"the most negative height", [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }, DIB_RGB_COLORS},
        {"huge width times height", [](BITMAPINFOHEADER& h) { h.biWidth = 65536, h.biHeight = 65536; }, DIB_RGB_COLORS},
        {"more colours than 8 bits hold", [](BITMAPINFOHEADER& h) { h.biClrUsed = 257; }, DIB_RGB_COLORS},
        {"palette indices", [](BITMAPINFOHEADER&) {}, DIB_PAL_COLORS},
    };
    for (const auto& c : cases) {
        Dib d(2, 2, 8, std::vector<uint32_t>(256, 0xFFFFFF));
        c.spoil(d.info()->bmiHeader);
        Memory out(CreateBitmap(2, 2, 1, 32, nullptr));
        SetLastError(0);
        EXPECT_EQ(StretchDIBits(out.dc, 0, 0, 2, 2, 0, 0, 2, 2, d.bits(), d.info(), c.usage, SRCCOPY), 0) << c.name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.name;
        EXPECT_EQ(GetPixel(out.dc, 0, 0), RGB(0, 0, 0)) << c.name;
        void* bits = nullptr;
        EXPECT_EQ(CreateDIBSection(nullptr, d.info(), c.usage, &bits, nullptr, 0), nullptr) << c.name;
        EXPECT_EQ(bits, nullptr) << c.name;
        EXPECT_EQ(SetDIBits(nullptr, out.bitmap, 0, 2, d.bits(), d.info(), c.usage), 0) << c.name;
    }
    // Another scale is not drawn.
    Dib d(2, 2, 24, {});
    Memory out(CreateBitmap(4, 4, 1, 32, nullptr));
    EXPECT_EQ(StretchDIBits(out.dc, 0, 0, 4, 4, 0, 0, 2, 2, d.bits(), d.info(), DIB_RGB_COLORS, SRCCOPY), 0);
    EXPECT_EQ(StretchDIBits(out.dc, 0, 0, 2, 2, 0, 0, 2, 2, nullptr, d.info(), DIB_RGB_COLORS, SRCCOPY), 0);
}

TEST(Dibs, SectionsKeepTheirRowsWhereTheCallerWritesThem) {
    Dib d(3, 2, 24, {});
    uint8_t* bits = nullptr;
    HBITMAP s = CreateDIBSection(nullptr, d.info(), DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    ASSERT_NE(s, nullptr);
    // Bottom-up rows of 12 bytes (9 padded to 4).
    bits[12 + 3] = 0x30, bits[12 + 4] = 0x20, bits[12 + 5] = 0x10; // top row, x 1: blue, green, red
    {
        HDC m = CreateCompatibleDC(nullptr);
        HGDIOBJ o = SelectObject(m, s);
        EXPECT_EQ(GetPixel(m, 1, 0), RGB(0x10, 0x20, 0x30));
        SetPixel(m, 2, 1, RGB(1, 2, 3));
        EXPECT_EQ(bits[6], 3);
        EXPECT_EQ(bits[8], 1);
        SelectObject(m, o);
        DeleteDC(m);
    }
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(s, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    EXPECT_EQ(ds.dsBmih.biHeight, 2);
    BITMAP bm{};
    ASSERT_EQ(GetObjectA(s, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // GetDIBits and SetDIBits carry the pixels out and back in 1, 24 and 32
    // bits.
    for (int depth : {24, 32}) {
        Dib out(3, 2, depth, {});
        ASSERT_EQ(GetDIBits(nullptr, s, 0, 2, out.bits(), out.info(), DIB_RGB_COLORS), 2);
        HBITMAP copy = CreateBitmap(3, 2, 1, 32, nullptr);
        ASSERT_EQ(SetDIBits(nullptr, copy, 0, 2, out.bits(), out.info(), DIB_RGB_COLORS), 2);
        HDC m = CreateCompatibleDC(nullptr);
        HGDIOBJ o = SelectObject(m, copy);
        EXPECT_EQ(GetPixel(m, 1, 0), RGB(0x10, 0x20, 0x30)) << depth;
        EXPECT_EQ(GetPixel(m, 2, 1), RGB(1, 2, 3)) << depth;
        SelectObject(m, o);
        DeleteDC(m);
        DeleteObject(copy);
    }
    HBITMAP mono = CreateBitmap(9, 1, 1, 1, std::vector<uint8_t>{0x81, 0x80}.data()); // word-aligned rows
    Dib one(9, 1, 1, {0, 0});
    ASSERT_EQ(GetDIBits(nullptr, mono, 0, 1, one.bits(), one.info(), DIB_RGB_COLORS), 1);
    EXPECT_EQ(one.bits()[0], 0x81);
    EXPECT_EQ(one.bits()[1], 0x80);
    EXPECT_EQ(one.info()->bmiColors[1].rgbRed, 255);
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_EQ(GetDIBits(nullptr, mono, 0, 0, nullptr, &header, DIB_RGB_COLORS), 1);
    EXPECT_EQ(header.bmiHeader.biBitCount, 1);
    EXPECT_EQ(header.bmiHeader.biSizeImage, 4u);
    DeleteObject(mono);
    DeleteObject(s);
    // CreateDIBitmap makes a bitmap like its DC: monochrome without one.
    Dib grey(1, 1, 24, {});
    grey.put(0, 0, 0xC0C0C0);
    HBITMAP b = CreateDIBitmap(nullptr, &grey.info()->bmiHeader, CBM_INIT, grey.bits(), grey.info(), DIB_RGB_COLORS);
    ASSERT_TRUE(GetObjectA(b, sizeof bm, &bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(b);
}

TEST(Selection, ABitmapLiesInOneMemoryDCAndOutlivesIt) {
    const int before = SorrelinGdiObjectCount(0);
    HBITMAP b = CreateBitmap(4, 4, 1, 32, nullptr);
    HDC one = CreateCompatibleDC(nullptr), two = CreateCompatibleDC(nullptr);
    const HGDIOBJ stock = SelectObject(one, b);
    EXPECT_EQ(GetObjectType(stock), static_cast<DWORD>(OBJ_BITMAP)); // the 1 by 1 default
    EXPECT_EQ(SelectObject(two, b), nullptr);
    EXPECT_FALSE(DeleteObject(b));
    EXPECT_EQ(GetDeviceCaps(one, HORZRES), 4);
    // Compatible with a memory DC on its default bitmap: monochrome.
    HBITMAP c = CreateCompatibleBitmap(two, 2, 2);
    BITMAP bm{};
    GetObjectA(c, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    DeleteObject(c);
    c = CreateCompatibleBitmap(one, 2, 2);
    GetObjectA(c, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 8);
    DeleteObject(c);
    EXPECT_TRUE(DeleteDC(one)); // the bitmap stays
    EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BITMAP));
    EXPECT_EQ(SelectObject(two, b), stock);
    EXPECT_EQ(SelectObject(two, stock), b);
    EXPECT_TRUE(DeleteObject(b));
    // Extents of 0 give the stock bitmap; too many pixels nothing.
    EXPECT_EQ(CreateBitmap(0, 5, 1, 1, nullptr), stock);
    EXPECT_EQ(CreateBitmap(65536, 65536, 1, 32, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(-1, 5, 1, 1, nullptr), nullptr);
    EXPECT_EQ(CreateBitmap(2, 2, 2, 1, nullptr), nullptr);
    // A DC that is not a memory DC takes no bitmap.
    HDC screen = SorrelinCreateScreenDC(0, 0, nullptr, 0);
    c = CreateBitmap(1, 1, 1, 32, nullptr);
    EXPECT_EQ(SelectObject(screen, c), nullptr);
    DeleteObject(c);
    DeleteDC(screen);
    DeleteDC(two);
    // Palettes are objects without effect.
    LOGPALETTE lp{0x300, 1, {{1, 2, 3, 0}}};
    HPALETTE p = CreatePalette(&lp);
    HDC m = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectPalette(m, p, FALSE), GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(m), 0u);
    WORD entries = 0;
    EXPECT_EQ(GetObjectA(p, sizeof entries, &entries), 2);
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(DeleteObject(p)); // selected
    DeleteDC(m);
    EXPECT_TRUE(DeleteObject(p));
    // Brushes describe themselves.
    HBRUSH s = CreateSolidBrush(RGB(1, 2, 3));
    LOGBRUSH lb{};
    EXPECT_EQ(GetObjectA(s, sizeof lb, &lb), static_cast<int>(sizeof lb));
    EXPECT_EQ(lb.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(lb.lbColor, RGB(1, 2, 3));
    EXPECT_EQ(GetObjectA(s, 2, &lb), 0);
    DeleteObject(s);
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

} // namespace

namespace {

// Bits leave and enter 1- and 32-bit bitmaps in rows as bmWidthBytes gives
// them; a copy made from the description and the bits is the same picture.
TEST(BitmapBits, CopyOutAndInThroughTheDescription) {
    const uint32_t colour[6] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
    HBITMAP deep = CreateBitmap(3, 2, 1, 32, colour);
    const uint8_t mono[4] = {0xA0, 0x00, 0x5F, 0xFF}; // 3 by 2, rows of a word
    HBITMAP flat = CreateBitmap(3, 2, 1, 1, mono);
    for (HBITMAP b : {deep, flat}) {
        BITMAP bm{};
        ASSERT_EQ(GetObjectA(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
        const LONG size = bm.bmHeight * bm.bmWidthBytes;
        std::vector<uint8_t> bits(static_cast<size_t>(size) + 4, 0xEE);
        ASSERT_EQ(GetBitmapBits(b, size + 4, bits.data()), size);
        EXPECT_EQ(bits[static_cast<size_t>(size)], 0xEE); // nothing past the rows
        EXPECT_EQ(GetBitmapBits(b, size - 1, bits.data()), size / 2); // whole rows only
        HBITMAP copy = CreateBitmapIndirect(&bm);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(SetBitmapBits(copy, static_cast<DWORD>(size), bits.data()), size);
        std::vector<uint8_t> again(static_cast<size_t>(size));
        EXPECT_EQ(GetBitmapBits(copy, size, again.data()), size);
        EXPECT_TRUE(std::equal(again.begin(), again.end(), bits.begin()));
        DeleteObject(copy);
    }
    std::vector<uint8_t> bits(24);
    ASSERT_EQ(GetBitmapBits(deep, 24, bits.data()), 24);
    EXPECT_EQ(bits[0], 0x33); // blue, green, red, 0
    EXPECT_EQ(bits[2], 0x11);
    EXPECT_EQ(bits[3], 0);
    ASSERT_EQ(GetBitmapBits(flat, 4, bits.data()), 4);
    EXPECT_EQ(bits[0], 0xA0); // unused bits cleared
    EXPECT_EQ(bits[2], 0x40);

    // Other depths, other objects and null buffers are refused.
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    EXPECT_EQ(GetBitmapBits(section, 16, bits.data()), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HBRUSH brush = CreateSolidBrush(0);
    EXPECT_EQ(GetBitmapBits(reinterpret_cast<HBITMAP>(brush), 16, bits.data()), 0);
    EXPECT_EQ(GetBitmapBits(deep, 24, nullptr), 0);
    EXPECT_EQ(SetBitmapBits(deep, 24, nullptr), 0);
    EXPECT_EQ(CreateBitmapIndirect(nullptr), nullptr);
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(deep), static_cast<HGDIOBJ>(flat), static_cast<HGDIOBJ>(section),
                      static_cast<HGDIOBJ>(brush)})
        DeleteObject(o);
}

} // namespace
