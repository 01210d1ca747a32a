// Fonts and text: the built-in face's metrics and extents for the sizes
// asked, its pixels against hand-drawn pictures (opaque, clipped,
// transparent, aligned, underlined), and DejaVu Sans through FreeType in
// two colours checked against FreeType's own rendering.
#include "sorrelin/gdi.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/gdi/window_dc.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// Each test draws through a Canvas, a DC over a blackened patch of the screen, then reads the
// screen's bits back and compares them with pictures, bounds or a set of points. Ink, paper and
// screen have three different colours, so one pixel tells whether text, its background or nothing
// was drawn there. The Text fixture picks the built-in face before a test body makes fonts; the
// FreeType test picks its own face and puts the built-in one back. Fonts made here must leave the
// DC before they are deleted, which is why a stock font is selected at the end of a block.
constexpr COLORREF kInk = RGB(200, 0, 0), kPaper = RGB(255, 255, 255), kScreen = RGB(0, 0, 0);

// A screen DC whose logical 0, 0 is at 300, 300, over a black square.
struct Canvas {
    // Declared before dc because dc's initialiser takes its address, and members are initialised
    // in the order of declaration.
    RECT all{0, 0, 1024, 768};
    HDC dc = SorrelinCreateScreenDC(300, 300, &all, 1);
    Canvas() {
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        // The square starts 10 pixels left of and above the logical origin, so ink that strays to
        // negative coordinates still lands on known black. It covers x from -10 to 109 and y from
        // -10 to 49.
        PatBlt(dc, -10, -10, 120, 60, PATCOPY);
        SetTextColor(dc, kInk);
        SetBkColor(dc, kPaper);
    }
    // Writes the square as the current test's picture (step (in) after
    // its name) beside the window layer's.
    ~Canvas() {
        // Null outside a running test, so a Canvas has to live inside a test body. The destructor
        // also runs when an ASSERT returns early, so a failed drawing still gets its picture.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        int w = 0;
        const DWORD* s = SorrelinScreenBits(&w, nullptr);
        std::filesystem::create_directories(GDI_PNG_DIR);
        const std::string file = std::string(GDI_PNG_DIR) + "/" + info->test_suite_name() + "." + info->name() +
                                 "." + std::to_string(++pictures) + ".png";
        // Offset 290 is the origin 300 less the margin of 10, in both directions; w is the stride,
        // as the picture is only a part of the screen's rows.
        SorrelinWritePng(file.c_str(), s + 290 * w + 290, 120, 60, w);
        DeleteDC(dc);
    }
    // Counts across the whole run, not per test, so that several canvases in one test get
    // different file names.
    static inline int pictures = 0;
    // Takes logical coordinates and adds the DC's origin. The screen keeps red in the high byte
    // and a COLORREF keeps it in the low one, so the channels are swapped: ink is 0x00C80000 on
    // the screen and 0x000000C8 as a result.
    COLORREF at(int x, int y) const {
        int w = 0;
        const DWORD* s = SorrelinScreenBits(&w, nullptr);
        const DWORD p = s[(300 + y) * w + 300 + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Rows of '#' (ink), '.' (paper) and ' ' (the black screen) from x, y.
    ::testing::AssertionResult shows(int x, int y, const std::vector<std::string>& art) const {
        // Stops at the first pixel that differs and reports it as column, row within the art, not
        // as a logical coordinate.
        for (size_t r = 0; r < art.size(); ++r)
            for (size_t c = 0; c < art[r].size(); ++c) {
                const COLORREF want = art[r][c] == '#' ? kInk : art[r][c] == '.' ? kPaper : kScreen;
                if (at(x + int(c), y + int(r)) != want)
                    return ::testing::AssertionFailure() << "pixel " << c << "," << r << " is " << std::hex
                                                         << at(x + int(c), y + int(r)) << ", expected " << want;
            }
        return ::testing::AssertionSuccess();
    }
    // The bounds of the ink within the square.
    RECT ink() const {
        // Starts inside out so that the first ink pixel sets all four sides. Right and bottom are
        // exclusive; without ink the result stays 1000, 1000, -1, -1. Only kInk counts, so the
        // text colour must not have been changed.
        RECT b{1000, 1000, -1, -1};
        for (int y = -10; y < 50; ++y)
            for (int x = -10; x < 110; ++x)
                if (at(x, y) == kInk) b = RECT{std::min(b.left, LONG(x)), std::min(b.top, LONG(y)),
                                               std::max(b.right, LONG(x + 1)), std::max(b.bottom, LONG(y + 1))};
        return b;
    }
};

struct Text : ::testing::Test {
    // A fatal failure here makes the framework skip the test body, so no test runs with the wrong
    // face.
    void SetUp() override { ASSERT_TRUE(SorrelinUseFontFaces("builtin")); }
};

// A negative height asks for the character height without internal leading: 8 points at 96 dots
// per inch are 8 * 96 / 72 = 10.67, rounded to 11. With 2 rows of leading the built-in cell is 13
// high.
HFONT eight_points(int weight = FW_NORMAL, BYTE underline = 0) {
    return CreateFontA(-11, 0, 0, 0, weight, 0, underline, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
}

TEST_F(Text, BuiltInExtentsAreCountTimesAdvance) {
    // Negative heights gain the leading (-8 gives a cell of 10) while a positive one is the cell
    // height itself (16 stays 16). A width other than 0 replaces the face's own advance. INT_MIN
    // is there because it cannot be negated within an int.
    const struct {
        LONG height, width, weight;
        LONG cell_w, cell_h;
    } cases[] = {
        {-11, 0, FW_NORMAL, 6, 13}, // 8 points
        {-8, 0, FW_NORMAL, 5, 10},  {16, 0, FW_NORMAL, 7, 16},  {0, 0, FW_NORMAL, 6, 13},
        {-11, 9, FW_NORMAL, 9, 13}, {-11, 0, FW_BOLD, 7, 13}, // synthetic bold: a pixel more
        {-11, 0, FW_LIGHT, 6, 13},                            // no light cut: drawn regular
        {INT_MIN, INT_MAX, FW_NORMAL, 1000, 1000},             // held to 1000
    };
    Canvas c;
    for (const auto& k : cases) {
        HFONT f = CreateFontA(k.height, k.width, 0, 0, k.weight, 0, 0, 0, 0, 0, 0, 0, 0, "any face");
        ASSERT_NE(f, nullptr);
        HGDIOBJ old = SelectObject(c.dc, f);
        SIZE s{};
        ASSERT_TRUE(GetTextExtentPoint32A(c.dc, "abcde", 5, &s));
        EXPECT_EQ(s.cx, 5 * k.cell_w) << k.height;
        EXPECT_EQ(s.cy, k.cell_h) << k.height;
        TEXTMETRICA tm{};
        ASSERT_TRUE(GetTextMetricsA(c.dc, &tm));
        EXPECT_EQ(tm.tmAveCharWidth, k.cell_w);
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
        // The old font goes back first, since DeleteObject refuses a font that is still selected.
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
    TEXTMETRICA tm{};
    // The stock GUI font has the metrics of a font made with height -11: cell 13 less leading 2 is
    // 11.
    SelectObject(c.dc, GetStockObject(DEFAULT_GUI_FONT));
    GetTextMetricsA(c.dc, &tm);
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent, 11);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(c.dc, &tm);
    EXPECT_EQ(tm.tmAveCharWidth, 8);
    EXPECT_EQ(tm.tmHeight, 16);
    SIZE s{};
    // Null text is accepted when the count is 0 and measures nothing wide; a negative count fails
    // even with valid text.
    EXPECT_TRUE(GetTextExtentPoint32A(c.dc, nullptr, 0, &s));
    EXPECT_EQ(s.cx, 0);
    EXPECT_FALSE(GetTextExtentPoint32A(c.dc, "x", -1, &s));
}

TEST_F(Text, TextIsDrawnOpaqueClippedOrTransparent) {
    HFONT f = eight_points();
    // Two cells of 6 by 13 placed at 1, 1 fill columns 1 to 12 and rows 1 to 13; the border of
    // spaces shows that nothing is painted outside them.
    const std::vector<std::string> hi = {
        "              ",
        " ............ ",
        " ............ ",
        " ............ ",
        " .........#.. ",
        " .#...#...... ",
        " .#...#...... ",
        " .#...#..##.. ",
        " .#####...#.. ",
        " .#...#...#.. ",
        " .#...#...#.. ",
        " .#...#.##### ",
        " ............ ",
        " ............ ",
        "              ",
    };
    {
        // The rectangle filled, the text inside it.
        Canvas c;
        SelectObject(c.dc, f);
        const RECT r{0, 0, 14, 15};
        ASSERT_TRUE(ExtTextOutA(c.dc, 1, 1, ETO_OPAQUE, &r, "Hi", 2, nullptr));
        std::vector<std::string> filled = hi;
        // The 14 by 15 rectangle covers the border too, so each space of the picture becomes
        // paper.
        for (auto& row : filled)
            for (char& ch : row)
                if (ch == ' ') ch = '.';
        EXPECT_TRUE(c.shows(0, 0, filled));
        // Takes f out of this DC so that the DeleteObject at the end of the test can succeed.
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
    {
        // OPAQUE mode fills the text's cells only.
        Canvas c;
        SelectObject(c.dc, f);
        ASSERT_TRUE(TextOutA(c.dc, 1, 1, "Hi", 2));
        EXPECT_TRUE(c.shows(0, 0, hi));
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
    {
        // TRANSPARENT: the ink alone; clipped to four columns.
        Canvas c;
        SelectObject(c.dc, f);
        SetBkMode(c.dc, TRANSPARENT);
        const RECT r{0, 0, 4, 15};
        ASSERT_TRUE(ExtTextOutA(c.dc, 1, 1, ETO_CLIPPED, &r, "Hi", 2, nullptr));
        std::vector<std::string> want = hi;
        // The clip's right edge is exclusive, so columns 0 to 3 remain: the left stem of the H in
        // column 2 and one pixel of its crossbar in column 3.
        for (auto& row : want)
            for (size_t x = 0; x < row.size(); ++x)
                if (row[x] == '.' || x >= 4) row[x] = ' ';
        EXPECT_TRUE(c.shows(0, 0, want));
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
    EXPECT_TRUE(DeleteObject(f));
}

TEST_F(Text, DrawTextPlacesOneLineAndUnderlinesItsPrefix) {
    HFONT f = eight_points();
    // The ink of "H" lies in columns 1 to 5 and rows 4 to 10 of its cell.
    const struct {
        UINT format;
        LONG left, top;
    } cases[] = {
        {DT_LEFT | DT_TOP | DT_SINGLELINE, 1, 4},
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, (40 - 6) / 2 + 1, (30 - 13) / 2 + 4},
        {DT_RIGHT | DT_BOTTOM | DT_SINGLELINE, 40 - 6 + 1, 30 - 13 + 4},
    };
    for (const auto& k : cases) {
        Canvas c;
        SelectObject(c.dc, f);
        SetBkMode(c.dc, TRANSPARENT);
        RECT r{0, 0, 40, 30};
        // Length -1 means text ended by a null; the result is the height of the line, wherever the
        // line is placed.
        EXPECT_EQ(DrawTextA(c.dc, "H", -1, &r, k.format), 13);
        const RECT ink = c.ink();
        EXPECT_EQ(ink.left, k.left) << k.format;
        EXPECT_EQ(ink.top, k.top) << k.format;
        EXPECT_EQ(ink.right - ink.left, 5);
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
    Canvas c;
    SelectObject(c.dc, f);
    SetBkMode(c.dc, TRANSPARENT);
    RECT r{0, 0, 40, 30};
    // The first & marks H for underlining and takes no cell, and && draws a single &. With an
    // ascent of 11 the glyph rows above the baseline are 0 to 10, so the underline lands in row
    // 12. Columns 6 to 11 belong to the & and must stay black there.
    DrawTextA(c.dc, "&H&&", -1, &r, DT_SINGLELINE);
    // The underline under H, one row below the baseline, 6 pixels long.
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(c.at(x, 12), x < 6 ? kInk : kScreen) << x;
    // Measuring keeps the left and top corner and moves only right and bottom. Three characters of
    // 6 pixels give 18; with DT_NOPREFIX both ampersands count, giving 24.
    RECT calc{5, 5, 5, 5};
    EXPECT_EQ(DrawTextA(c.dc, "a&&b", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 13);
    EXPECT_EQ(calc.right, 5 + 18); // "a&b"
    EXPECT_EQ(calc.bottom, 5 + 13);
    calc = RECT{0, 0, 0, 0};
    DrawTextA(c.dc, "a&&b", -1, &calc, DT_CALCRECT | DT_NOPREFIX);
    EXPECT_EQ(calc.right, 24);
    EXPECT_EQ(DrawTextA(c.dc, "x", 1, nullptr, 0), 0);
    SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(Text, FontsAreObjectsThatStaySelectedUntilReleased) {
    // Counted before the font is made, so the test depends on the difference only and not on fonts
    // that already exist.
    const int before = SorrelinGdiObjectCount(OBJ_FONT);
    HFONT f = eight_points(FW_BOLD, 1);
    EXPECT_EQ(GetObjectType(f), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(SorrelinGdiObjectCount(OBJ_FONT), before + 1);
    Canvas c;
    // SelectObject returns the font it replaces, which also shows that a new DC starts with the
    // system font.
    EXPECT_EQ(SelectObject(c.dc, f), GetStockObject(SYSTEM_FONT));
    EXPECT_FALSE(DeleteObject(f)); // selected
    EXPECT_EQ(SelectObject(c.dc, GetStockObject(SYSTEM_FONT)), f);
    EXPECT_TRUE(DeleteObject(f));
    // A second deletion of the same handle is refused and must not lower the count again.
    EXPECT_FALSE(DeleteObject(f));
    EXPECT_EQ(SorrelinGdiObjectCount(OBJ_FONT), before);
    EXPECT_TRUE(DeleteObject(GetStockObject(DEFAULT_GUI_FONT))); // stock: stays
    EXPECT_EQ(GetObjectType(GetStockObject(DEFAULT_GUI_FONT)), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GetStockObject(9), nullptr); // no stock object
    EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
    EXPECT_FALSE(ExtTextOutA(c.dc, 0, 0, 0, nullptr, nullptr, 3, nullptr));
}

// A font describes itself by the LOGFONTA it was made from, so that a
// variant (a lighter weight) can be made from it; stock fonts too.
TEST_F(Text, GetObjectGivesAFontsDescription) {
    HFONT f = eight_points(FW_BOLD, 1);
    // With a null buffer the call returns the size needed; a buffer even one byte short gets 0.
    EXPECT_EQ(GetObjectA(f, 0, nullptr), static_cast<int>(sizeof(LOGFONTA)));
    LOGFONTA lf{};
    ASSERT_EQ(GetObjectA(f, sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfCharSet, ANSI_CHARSET);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(GetObjectA(f, sizeof lf - 1, &lf), 0);
    DeleteObject(f);
    EXPECT_EQ(GetObjectA(f, sizeof lf, &lf), 0); // deleted
    ASSERT_EQ(GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, FW_NORMAL);
}

// DejaVu Sans at 8 points, drawn twice in different colours: only the text
// and background colours appear, the ink is the same both times and is
// where FreeType's own monochrome rendering puts it.
TEST(FreeTypeText, DejaVuSansDrawsAtEightPointsInTwoColours) {
    if (!SorrelinUseFontFaces("freetype")) GTEST_SKIP() << "DejaVu Sans cannot be read";
    HFONT f = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    // Restored at once, before an assertion can leave the test, as the choice outlives it. The
    // font made above is still expected to draw with FreeType, so the face is settled at creation.
    SorrelinUseFontFaces("builtin");
    ASSERT_NE(f, nullptr);
    const char* text = "Hg";

    FT_Library lib;
    FT_Face face;
    ASSERT_FALSE(FT_Init_FreeType(&lib));
    ASSERT_FALSE(FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face));
    // Width 0 means the same as the height; 11 pixels match the font's height of -11.
    FT_Set_Pixel_Sizes(face, 0, 11);
    // FreeType's metrics are in 64ths of a pixel. Adding 63 rounds up, so 656 (10.25 pixels)
    // becomes 11.
    const int ascent = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    std::set<std::pair<int, int>> oracle;
    int pen = 0;
    for (const char* p = text; *p; ++p) {
        // Each load overwrites the face's single glyph slot, so its bits are collected before the
        // next character.
        ASSERT_FALSE(FT_Load_Char(face, static_cast<FT_ULong>(*p), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO));
        const FT_GlyphSlot g = face->glyph;
        // Monochrome bitmaps hold eight pixels a byte, leftmost in the high bit, in rows of pitch
        // bytes: x = 10 is byte 1, mask 0x20. Points are stored relative to the text's top left,
        // hence ascent less bitmap_top.
        for (unsigned y = 0; y < g->bitmap.rows; ++y)
            for (unsigned x = 0; x < g->bitmap.width; ++x)
                if (g->bitmap.buffer[y * unsigned(g->bitmap.pitch) + x / 8] & (0x80 >> (x % 8)))
                    oracle.insert({pen + g->bitmap_left + int(x), ascent - g->bitmap_top + int(y)});
        // Rounds to the nearest pixel, and the final pen is also the expected text width.
        pen += static_cast<int>((g->advance.x + 32) >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);

    const COLORREF colours[2][2] = {{RGB(255, 0, 0), RGB(255, 255, 255)}, {RGB(0, 0, 255), RGB(255, 255, 0)}};
    std::set<std::pair<int, int>> first;
    for (int k = 0; k < 2; ++k) {
        Canvas c;
        SelectObject(c.dc, f);
        SetTextColor(c.dc, colours[k][0]);
        SetBkColor(c.dc, colours[k][1]);
        SIZE s{};
        ASSERT_TRUE(GetTextExtentPoint32A(c.dc, text, 2, &s));
        EXPECT_EQ(s.cx, pen);
        const RECT r{0, 0, 40, 20};
        // Text at 2, 3 leaves a margin for ink outside its cells; the same 2 and 3 are subtracted
        // when the ink is collected.
        ASSERT_TRUE(ExtTextOutA(c.dc, 2, 3, ETO_OPAQUE, &r, text, 2, nullptr));
        std::set<std::pair<int, int>> ink;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const COLORREF p = c.at(x, y);
                ASSERT_TRUE(p == colours[k][0] || p == colours[k][1]) << x << "," << y; // no anti-aliasing
                if (p == colours[k][0]) ink.insert({x - 2, y - 3});
            }
        EXPECT_EQ(ink, oracle);
        if (k == 0) first = ink;
        SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
    }
    // Two empty sets would compare equal above, so this makes sure that something was drawn.
    EXPECT_FALSE(first.empty());
    DeleteObject(f);
}

} // namespace
