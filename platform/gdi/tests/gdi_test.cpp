// The GDI layer: raster operations as bitwise functions of pattern and
// destination, drawing held inside a DC's clip, objects that outlive
// nothing they should not, and PNG files that read back the same.
#include "sorrelin/gdi.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/gdi/window_dc.h"
#include "sorrelin/win32/errors.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A screen DC drawing only in a 4 by 4 square at 100, 100 (logical 0, 0).
struct ScreenSquare {
    RECT clip{100, 100, 104, 104};
    // The handle is made from clip, so clip has to stay declared before dc: members are
    // initialised in declaration order.
    HDC dc = SorrelinCreateScreenDC(100, 100, &clip, 1);
    ~ScreenSquare() { DeleteDC(dc); }
    // The old brush goes back in before b is deleted, because a brush that is still selected
    // refuses deletion and would be left behind.
    void fill(COLORREF c, DWORD rop) {
        HBRUSH b = CreateSolidBrush(c);
        HGDIOBJ old = SelectObject(dc, b);
        EXPECT_TRUE(PatBlt(dc, 0, 0, 4, 4, rop));
        SelectObject(dc, old);
        DeleteObject(b);
    }
};

TEST(Gdi, PatternOperationsAreBitwiseOnPatternAndDestination) {
    const COLORREF d = RGB(0x12, 0x34, 0xF0), p = RGB(0xFF, 0x0F, 0x55);
    const struct {
        const char* name;
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {"PATCOPY", PATCOPY, p},
        {"BLACKNESS", BLACKNESS, RGB(0, 0, 0)},
        {"WHITENESS", WHITENESS, RGB(255, 255, 255)},
        {"DSTINVERT", DSTINVERT, d ^ 0xFFFFFF},
        {"PATINVERT", PATINVERT, p ^ d},
        {"P and D (0xA0)", 0x00A000C9, p & d},
        {"P or not D (0xF5)", 0x00F50225, (p | ~d) & 0xFFFFFF},
    };
    for (const auto& c : cases) {
        ScreenSquare s;
        s.fill(d, PATCOPY);
        // COLORREF keeps red in the low byte, so d is 0xF03412 and p is 0x550FFF. P and D gives
        // 0x500412; P or not D gives 0x5FCFFF once the mask has dropped the high byte that ~d
        // sets.
        s.fill(p, c.rop);
        EXPECT_EQ(GetPixel(s.dc, 1, 2), c.expected) << c.name;
    }
    ScreenSquare s;
    EXPECT_FALSE(PatBlt(s.dc, 0, 0, 1, 1, 0x00CC0020)); // needs a source
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A null brush leaves the destination.
    s.fill(d, PATCOPY);
    SelectObject(s.dc, GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(PatBlt(s.dc, 0, 0, 4, 4, PATCOPY));
    EXPECT_EQ(GetPixel(s.dc, 0, 0), d);
}

TEST(Gdi, DrawingStaysInsideTheClip) {
    int w = 0;
    const DWORD* screen = SorrelinScreenBits(&w, nullptr);
    // Clip rectangles are in screen coordinates and leave out their right and bottom edges: the
    // first covers four pixels, the second just the one at 20, 10.
    const RECT clip[] = {{10, 10, 12, 12}, {20, 10, 21, 11}};
    HDC dc = SorrelinCreateScreenDC(5, 5, clip, 2);
    ASSERT_NE(dc, nullptr);
    // The array is a temporary that ends with this statement, so its rectangle can be read during
    // the call but not afterwards.
    HDC whole = SorrelinCreateScreenDC(0, 0, std::array<RECT, 1>{RECT{0, 0, 40, 40}}.data(), 1);
    SelectObject(whole, GetStockObject(BLACK_BRUSH));
    // Blackens the whole area that the loop below reads, so a white pixel there can come only from
    // the clipped fill.
    PatBlt(whole, 0, 0, 40, 40, PATCOPY);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // Negative extents reach left and up: logical (30, 30) back to (-5, -5).
    EXPECT_TRUE(PatBlt(dc, 30, 30, -35, -35, PATCOPY));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = (x >= 10 && x < 12 && y >= 10 && y < 12) || (x == 20 && y == 10);
            ASSERT_EQ(screen[y * w + x], inside ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255)); // logical 5, 5 is screen 10, 10
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);         // outside the clip
    ASSERT_TRUE(SorrelinSetScreenDC(dc, 0, 0, nullptr, 0)); // nowhere
    // The origin is now 0, 0, so this would blacken screen 10, 10 if the empty clip let anything
    // through; the pixel must still be white from the earlier fill.
    PatBlt(dc, 0, 0, 40, 40, BLACKNESS);
    EXPECT_EQ(screen[10 * w + 10], 0xFFFFFFu);
    DeleteDC(dc);
    DeleteDC(whole);
}

TEST(Gdi, ObjectsAndTheirHandles) {
    const int before = SorrelinGdiObjectCount(0);
    HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
    HDC m = CreateCompatibleDC(nullptr);
    // The brush and the DC count one each; the bitmap that a new memory DC starts on adds nothing
    // to the count.
    EXPECT_EQ(SorrelinGdiObjectCount(0), before + 2);
    EXPECT_EQ(GetObjectType(b), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetObjectType(m), static_cast<DWORD>(OBJ_MEMDC));
    // SelectObject hands back what it replaced, which shows that a new DC holds the stock white
    // brush.
    EXPECT_EQ(SelectObject(m, b), GetStockObject(WHITE_BRUSH));
    EXPECT_FALSE(DeleteObject(b)); // selected
    EXPECT_EQ(SelectObject(m, GetStockObject(WHITE_BRUSH)), b);
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_EQ(GetObjectType(b), 0u);
    // A deleted handle is refused, and m keeps the stock brush it had.
    EXPECT_EQ(SelectObject(m, b), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_TRUE(DeleteObject(GetStockObject(BLACK_BRUSH))); // stays
    EXPECT_EQ(GetObjectType(GetStockObject(BLACK_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
    EXPECT_EQ(GetStockObject(99), nullptr);
    // A memory DC starts on a 1 by 1 monochrome bitmap.
    EXPECT_EQ(GetDeviceCaps(m, BITSPIXEL), 1);
    EXPECT_EQ(GetDeviceCaps(m, HORZRES), 1);
    SelectObject(m, GetStockObject(LTGRAY_BRUSH));
    PatBlt(m, 0, 0, 1, 1, PATCOPY);
    // One bit per pixel has no grey: the light grey brush comes out white, and the inversion below
    // turns that pixel black.
    EXPECT_EQ(GetPixel(m, 0, 0), RGB(255, 255, 255));
    PatBlt(m, 0, 0, 1, 1, DSTINVERT);
    EXPECT_EQ(GetPixel(m, 0, 0), RGB(0, 0, 0));
    EXPECT_TRUE(DeleteDC(m));
    EXPECT_FALSE(DeleteDC(m));
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
    HDC screen = SorrelinCreateScreenDC(0, 0, nullptr, 0);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    DeleteDC(screen);
}

// Lines leave their end point out; a square pen follows the line; the
// null pen draws nothing; a selected pen cannot be deleted.
TEST(Gdi, LinesInThePenLeaveTheirEndOut) {
    const int objects = SorrelinGdiObjectCount(0);
    HDC dc = CreateCompatibleDC(nullptr);
    // At 32 bits a pixel the bitmap can hold red, which the DC's initial monochrome bitmap could
    // not.
    HBITMAP b = CreateBitmap(8, 6, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    PatBlt(dc, 0, 0, 8, 6, WHITENESS);
    const auto row = [&](int y) {
        std::string s;
        for (int x = 0; x < 8; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            s += c == RGB(255, 255, 255) ? '.' : c == RGB(0, 0, 0) ? 'k' : c == RGB(255, 0, 0) ? 'r' : '?';
        }
        return s;
    };
    // Starts at a value the DC cannot report here, so the zero below proves that MoveToEx wrote
    // the old position.
    POINT was{-1, -1};
    EXPECT_TRUE(MoveToEx(dc, 1, 0, &was));
    EXPECT_EQ(was.x, 0);
    EXPECT_TRUE(LineTo(dc, 4, 0)); // the black pen of a new DC
    // The first line covers x 1 to 3 and leaves out 4, 0; this one starts there and draws it, then
    // 5, 1 and 6, 2, leaving out 7, 3. Hence four black pixels in row 0.
    EXPECT_TRUE(LineTo(dc, 7, 3));
    HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    ASSERT_NE(red, nullptr);
    HGDIOBJ black = SelectObject(dc, red);
    EXPECT_EQ(black, GetStockObject(BLACK_PEN));
    MoveToEx(dc, 1, 4, nullptr);
    // The line has two points, x 1 and 2, and the pen puts a 3 by 3 square round each: columns 0
    // to 3, rows 3 to 5.
    LineTo(dc, 3, 4);
    EXPECT_FALSE(DeleteObject(red));
    SelectObject(dc, GetStockObject(NULL_PEN));
    MoveToEx(dc, 0, 5, nullptr);
    // Crosses row 5, where the red pen has already drawn, so a mark from the null pen would change
    // that row.
    LineTo(dc, 8, 5);
    const std::vector<std::string> rows = {row(0), row(1), row(2), row(3), row(4), row(5)};
    EXPECT_EQ(rows, (std::vector<std::string>{".kkkk...", ".....k..", "......k.", "rrrr....", "rrrr....",
                                              "rrrr...."}));
    // The pen has to leave the DC before it can be deleted, and the bitmap likewise below;
    // otherwise the final count would not match.
    SelectObject(dc, black);
    EXPECT_TRUE(DeleteObject(red));
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
    EXPECT_FALSE(LineTo(dc, 1, 1));
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

// Rectangles: the pen frames the inside of the area, the brush fills the
// rest; without a pen the brush stops one row and column short; the
// current position stays.
TEST(Gdi, RectanglesFrameTheirInsideAndKeepThePosition) {
    const int objects = SorrelinGdiObjectCount(0);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateBitmap(8, 6, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    PatBlt(dc, 0, 0, 8, 6, WHITENESS);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    MoveToEx(dc, 7, 5, nullptr);
    // Right and bottom are excluded: the frame runs over columns 0 to 4 and rows 0 to 3, leaving
    // columns 1 to 3 of rows 1 and 2 to the brush.
    EXPECT_TRUE(Rectangle(dc, 0, 0, 5, 4));
    SelectObject(dc, GetStockObject(NULL_PEN));
    // The area is columns 6 and 7, rows 3 to 5; one short each way leaves column 6 in rows 3 and
    // 4.
    EXPECT_TRUE(Rectangle(dc, 6, 3, 8, 6));
    POINT at{};
    // MoveToEx reports the position it replaces, so this reads back the 7, 5 set before both
    // rectangles.
    MoveToEx(dc, 0, 0, &at);
    EXPECT_EQ(at.x, 7);
    EXPECT_EQ(at.y, 5);
    std::vector<std::string> rows;
    for (int y = 0; y < 6; ++y) {
        std::string s;
        for (int x = 0; x < 8; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            s += c == RGB(255, 255, 255) ? '.' : c == RGB(0, 0, 0) ? 'k' : c == RGB(255, 0, 0) ? 'r' : '?';
        }
        rows.push_back(s);
    }
    EXPECT_EQ(rows, (std::vector<std::string>{"kkkkk...", "krrrk...", "krrrk...", "kkkkk.r.", "......r.",
                                              "........"}));
    SelectObject(dc, oldBrush);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    DeleteObject(red);
    SelectObject(dc, old);
    DeleteObject(b);
    DeleteDC(dc);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
    EXPECT_EQ(SorrelinGdiObjectCount(0), objects);
}

TEST(Gdi, PngFilesReadBackTheSame) {
    std::filesystem::create_directories(GDI_SCRATCH);
    const std::string path = std::string(GDI_SCRATCH) + "/round.png";
    // Rows 5 pixels apart, 3 used: the stride is honoured.
    std::vector<DWORD> pixels(5 * 2);
    // The two unused pixels of each row get values of their own. Row 1 starts at index 5 with
    // 0x60C120; a writer that ignored the stride would take index 3, 0x4080C0, instead.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<DWORD>(0x102030 * (i + 1)) & 0xFFFFFF;
    ASSERT_TRUE(SorrelinWritePng(path.c_str(), pixels.data(), 3, 2, 5));
    png_image image;
    // libpng's simplified API wants the structure zeroed and its version set before reading
    // begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it: 3 by 2 pixels of 3 bytes make 18.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const png_byte* p = &rgb[(y * 3 + x) * 3];
            // These pixels hold red in the high byte, unlike a COLORREF: 0x102030 reads back as
            // the bytes 0x10, 0x20, 0x30.
            EXPECT_EQ(static_cast<DWORD>(p[0] << 16 | p[1] << 8 | p[2]), pixels[y * 5 + x]);
        }
    EXPECT_FALSE(SorrelinWritePng((std::string(GDI_SCRATCH) + "/no/such/dir.png").c_str(), pixels.data(), 3, 2, 5));
    // A stride of 2 is shorter than the 3 pixel width, so rows would overlap; the call must refuse
    // it.
    EXPECT_FALSE(SorrelinWritePng(path.c_str(), pixels.data(), 3, 2, 2));
}

} // namespace
