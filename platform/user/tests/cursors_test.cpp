// Cursors from resource files: rescomp's CURSOR statement, LoadCursorA
// from a module (shape, hot spot, a new counted cursor each time), what it
// refuses, and the display count of ShowCursor.
#include "test_util.h"

#include "sorrelin/win32/errors.h"

#include <cstring>

using namespace usertest;

namespace {

struct Cursors : sorrelin_ui::UiTest {};

TEST_F(Cursors, LoadFromAModuleWithShapeAndHotSpot) {
    // 3 x 2: black, white, screen; white, screen, black.
    std::ofstream(scratch("c.pix")) << "pix 3 2\nk 000000\nw FFFFFF\nkw?\nw?k\n";
    // The temporary stream above closes at the end of its statement, so the picture is fully
    // written before compile reads it.
    HMODULE res = compile("CURSOR 149 \"c.pix\" 2 1\nCURSOR COPY \"c.pix\" 0 0\n");
    ASSERT_NE(res, nullptr);
    const int before = SorrelinCursorCount();
    HCURSOR a = LoadCursorA(res, MAKEINTRESOURCE(149));
    // "#149" is the string form of the number 149, so it names the same resource as a; "copy"
    // below finds COPY without case.
    HCURSOR b = LoadCursorA(res, "#149");
    HCURSOR named = LoadCursorA(res, "copy");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(named, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(SorrelinCursorCount(), before + 3);
    POINT hot{};
    // The codes are 0 for black, 1 for white and 2 for the screen showing through, so the row
    // "kw?" reads 0, 1, 2.
    const int expected[2][3] = {{0, 1, 2}, {1, 2, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(SorrelinCursorPixel(a, x, y, &hot), expected[y][x]) << x << "," << y;
    EXPECT_EQ(hot.x, 2);
    EXPECT_EQ(hot.y, 1);
    // Columns run from 0 to 2, so 3 is just outside and gives -1.
    EXPECT_EQ(SorrelinCursorPixel(a, 3, 0, nullptr), -1);
    // hot still holds 2, 1 from the first cursor, so an x of 0 shows that this call wrote it.
    SorrelinCursorPixel(named, 0, 0, &hot);
    EXPECT_EQ(hot.x, 0);
    SetCursor(a);
    EXPECT_TRUE(DestroyCursor(a));
    EXPECT_EQ(GetCursor(), nullptr); // the current one went
    EXPECT_TRUE(DestroyCursor(b));
    EXPECT_TRUE(DestroyCursor(named));
    EXPECT_FALSE(DestroyCursor(a));
    EXPECT_EQ(SorrelinCursorCount(), before);
    EXPECT_EQ(LoadCursorA(res, MAKEINTRESOURCE(150)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    FreeLibrary(res);
    // Destroying a left no current cursor, so the arrow is set again before the test ends.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
}

TEST_F(Cursors, RescompRefusesWhatIsNoCursor) {
    std::ofstream(scratch("red.pix")) << "pix 2 1\nr FF0000\nk 000000\nrk\n";
    std::ofstream(scratch("ok.pix")) << "pix 2 1\nk 000000\nkk\n";
    // One fault each: a colour other than black and white, a hot spot at x 2 in a picture 2 wide,
    // a missing y, and a number used twice.
    EXPECT_EQ(compile("CURSOR 1 \"red.pix\" 0 0\n", "red"), nullptr);
    EXPECT_EQ(compile("CURSOR 1 \"ok.pix\" 2 0\n", "outside"), nullptr);
    EXPECT_EQ(compile("CURSOR 1 \"ok.pix\" 0\n", "short"), nullptr);
    EXPECT_EQ(compile("CURSOR 1 \"ok.pix\" 0 0\nCURSOR 1 \"ok.pix\" 0 0\n", "twice"), nullptr);
}

// A module whose one cursor group names image 1, with bytes (in) as that
// image.
HMODULE cursor_file(const std::string& image) {
    // The lengths here and below are given because the bytes contain zeros; without them the
    // string would end at the first one.
    std::string group("\0\0\x02\0\x01\0\x10\0\x20\0\x01\0\x01\0\0\0\0\0\x01\0", 20);
    std::string f("SRES\x01\0\0\0\x02\0\0\0", 12);
    // Appends the value low byte first, so 44 becomes 2C 00 00 00.
    const auto put32 = [&f](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f += static_cast<char>(v >> (8 * i));
    };
    // The data starts after 12 bytes of header and two entries of 16, at 44. The group follows the
    // image: with an image of 180 bytes it starts at 224.
    const uint32_t data = 12 + 2 * 16;
    put32(1), put32(1), put32(data), put32(static_cast<uint32_t>(image.size()));
    put32(12), put32(1), put32(data + static_cast<uint32_t>(image.size())), put32(20);
    f += image + group;
    const std::string path = scratch("cursor.vlt");
    // Binary mode keeps the bytes as they are. Each call rewrites the same path, so callers free
    // the module before asking for the next.
    std::ofstream(path, std::ios::binary) << f;
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

TEST_F(Cursors, ImagesThatDoNotHoldTogetherAreRefused) {
    // 16 x 16 image, hot spot 1, 1.
    std::string good(4 + 40 + 8 + 2 * 64, '\0');
    // The height is 32 for a 16-row cursor because two masks are stacked. Each mask takes 64
    // bytes, 16 rows of 4, which gives the 128.
    const uint32_t header[] = {40, 16, 32, 0x00010001, 0, 128, 0, 0, 0, 0};
    good[0] = good[2] = 1;
    std::memcpy(good.data() + 4, header, sizeof header);
    // Each case changes one thing in good. The header starts at byte 4, so byte 12 is the low byte
    // of the height, 18 that of the bit count and 11 the top byte of the width. The hot spot's x
    // of 16 is one past the last column.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"masks cut short", good.substr(0, good.size() - 1)},
        {"no header", good.substr(0, 30)},
        {"an odd height", [&] { std::string s = good; s[12] = 31; return s; }()},
        {"4 bits", [&] { std::string s = good; s[18] = 4; return s; }()},
        {"a hot spot outside", [&] { std::string s = good; s[0] = 16; return s; }()},
        {"a huge width", [&] { std::string s = good; s[11] = 0x7F; return s; }()},
    };
    for (const auto& b : bad) {
        HMODULE m = cursor_file(b.bytes);
        // The module itself must load; the bad image is only refused when the cursor is asked for.
        ASSERT_NE(m, nullptr) << b.what;
        EXPECT_EQ(LoadCursorA(m, MAKEINTRESOURCE(1)), nullptr) << b.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << b.what;
        FreeLibrary(m);
    }
    // The unchanged image loads, so the refusals above come from the single change in each case.
    // Zeros in both masks make the last pixel black.
    HMODULE m = cursor_file(good);
    HCURSOR c = LoadCursorA(m, MAKEINTRESOURCE(1));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(SorrelinCursorPixel(c, 15, 15, nullptr), 0);
    DestroyCursor(c);
    FreeLibrary(m);
}

TEST_F(Cursors, ShowCursorCountsUpAndDown) {
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(ShowCursor(FALSE), -2);
    EXPECT_EQ(ShowCursor(TRUE), -1);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    EXPECT_EQ(ShowCursor(TRUE), 1);
    SorrelinResetWindows();
    // The count was 1, so without the reset to 0 this would give 2.
    EXPECT_EQ(ShowCursor(TRUE), 1);
}

} // namespace
