// Image lists: strips of k images with and without masks, drawn over a
// patterned ground and compared pixel by pixel with what the strip and its
// mask colour say (transparent where the key colour was).
#include "sorrelin/comctl.h"
#include "sorrelin/comctl/testing.h"
#include "sorrelin/ui_testing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A strip pixel: distinct colours per image and place (red at least 10, so
// never black or white), with the key where (x + 2y + image) % 5 == 0.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
// The strip and mask makers read this through strip_colour, so a test that changes it must do so
// before making the strip and put kMagenta back afterwards.
COLORREF kKey = kMagenta; // the key of the strip being made
COLORREF strip_colour(int image, int x, int y) {
    if ((x + 2 * y + image) % 5 == 0) return kKey;
    // Red runs from 10 for image 0 to 90 for image 4 in the strips made here, so a plain pixel
    // never equals a magenta, black or white key, nor either colour of the ground.
    return RGB(20 * image + 10, 7 * x, 9 * y);
}
COLORREF ground(int x, int y) {
    return ((x / 2 + y / 2) & 1) ? RGB(0, 128, 0) : RGB(255, 255, 0);
}

HBITMAP make_strip(int k, int cx, int cy) {
    std::vector<DWORD> bits(static_cast<size_t>(k) * cx * cy);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < k * cx; ++x) {
            // With cx 5, strip column 7 is column 2 of image 1.
            const COLORREF c = strip_colour(x / cx, x % cx, y);
            // COLORREF keeps red in its low byte and a 32-bit bitmap pixel keeps blue there, so
            // the two change places.
            bits[static_cast<size_t>(y) * k * cx + x] =
                (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return CreateBitmap(k * cx, cy, 1, 32, bits.data());
}

// A monochrome mask of the key's pixels (1 transparent), rows word-aligned.
HBITMAP make_mask(int k, int cx, int cy) {
    // Two images 4 wide make 8 pixels: (8 + 15) / 16 is one word, so 2 bytes a row.
    const int stride = ((k * cx + 15) / 16) * 2;
    // Starts all opaque. The leftmost pixel of a byte is its high bit: x = 5 sets 0x04 in byte 0.
    std::vector<BYTE> bits(static_cast<size_t>(stride) * cy);
    for (int y = 0; y < cy; ++y)
        for (int x = 0; x < k * cx; ++x)
            if (strip_colour(x / cx, x % cx, y) == kKey)
                bits[static_cast<size_t>(y) * stride + x / 8] |= 0x80 >> (x % 8);
    return CreateBitmap(k * cx, cy, 1, 1, bits.data());
}

// A 32-bit memory bitmap filled with the ground, ready to be drawn on. The members are initialised
// in the order declared: old comes last because it needs both the DC and the bitmap.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap;
    HGDIOBJ old;
    Canvas(int w, int h) : bitmap(CreateBitmap(w, h, 1, 32, nullptr)), old(SelectObject(dc, bitmap)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(dc, x, y, ground(x, y));
    }
    // The bitmap must leave the DC before it can be deleted, so the first one is selected back.
    ~Canvas() {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

struct ImageListTest : sorrelin_ui::UiTest {};

// A strip of k images, each cx by cy, and the way it enters the list. The key is painted into the
// strip in every case, but is handed to the list only when how is 0.
struct StripCase {
    const char* name;
    int cx, cy, k;
    UINT flags;
    int how; // 0 AddMasked, 1 Add with a mask, 2 Add without a mask
    COLORREF key;
};

// Pixels are compared exactly even for lists asked for with 4, 8 or 16 bits, so a list must keep
// full colours whatever depth its flags name.
TEST_F(ImageListTest, StripsGiveCountSizeAndDrawnPixels) {
    const StripCase cases[] = {
        {"masked keyed strip of 3", 5, 4, 3, ILC_COLOR32 | ILC_MASK, 0, kMagenta},
        {"black as the key", 5, 4, 3, ILC_COLOR16 | ILC_MASK, 0, RGB(0, 0, 0)},
        {"white as the key", 7, 3, 2, ILC_COLOR4 | ILC_MASK, 0, RGB(255, 255, 255)},
        {"masked strip with its mask", 4, 6, 2, ILC_COLOR8 | ILC_MASK, 1, kMagenta},
        {"unmasked list ignores the key", 3, 3, 4, ILC_COLOR24, 0, kMagenta},
        {"masked list given no mask draws opaque", 6, 2, 1, ILC_COLOR | ILC_MASK, 2, kMagenta},
        {"one wide image", 16, 15, 1, ILC_COLORDDB | ILC_MASK, 0, kMagenta},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kKey = c.key;
        // Room for one image, growing by one: longer strips force the list to grow within a single
        // call.
        HIMAGELIST list = ImageList_Create(c.cx, c.cy, c.flags, 1, 1);
        ASSERT_NE(list, nullptr);
        HBITMAP strip = make_strip(c.k, c.cx, c.cy);
        HBITMAP mask = c.how == 1 ? make_mask(c.k, c.cx, c.cy) : nullptr;
        const int first =
            c.how == 0 ? ImageList_AddMasked(list, strip, kKey) : ImageList_Add(list, strip, mask);
        // The second strip is there to check indices and count: 3 images give first index 3 and a
        // count of 6. Its pixels are not compared.
        EXPECT_EQ(first, 0);
        // A second strip goes after the first.
        EXPECT_EQ(ImageList_Add(list, strip, mask), c.k);
        EXPECT_EQ(ImageList_GetImageCount(list), 2 * c.k);
        int cx = 0, cy = 0;
        ASSERT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
        EXPECT_EQ(cx, c.cx);
        EXPECT_EQ(cy, c.cy);
        // Key pixels show the ground only if the list has a mask and was told what is transparent.
        // Otherwise the key colour itself must be drawn.
        const bool transparent = (c.flags & ILC_MASK) && c.how != 2;
        for (int i = 0; i < c.k; ++i)
            for (UINT style : {ILD_NORMAL, ILD_TRANSPARENT}) {
                // A fresh ground for each style, so one drawing cannot hide a fault in the next.
                // The 4 spare pixels each way leave a margin around the image at 2, 1, which
                // catches drawing outside it.
                Canvas canvas(c.cx + 4, c.cy + 4);
                ASSERT_TRUE(ImageList_Draw(list, i, canvas.dc, 2, 1, style));
                int wrong = 0;
                for (int y = 0; y < c.cy + 4; ++y)
                    for (int x = 0; x < c.cx + 4; ++x) {
                        // Canvas pixel 2, 1 is the image's 0, 0; negative values lie in the
                        // margin.
                        const int ix = x - 2, iy = y - 1;
                        COLORREF want = ground(x, y);
                        if (ix >= 0 && iy >= 0 && ix < c.cx && iy < c.cy) {
                            const COLORREF s = strip_colour(i, ix, iy);
                            want = s == kKey && transparent ? ground(x, y) : s;
                        }
                        // Mismatches are counted, so a bad image gives one failure rather than one
                        // for each pixel.
                        wrong += GetPixel(canvas.dc, x, y) != want;
                    }
                EXPECT_EQ(wrong, 0) << "image " << i << " style " << style;
            }
        if (transparent) {
            // The mask alone, and a background colour under the mask's part.
            Canvas canvas(c.cx, c.cy);
            // The last image of the first strip is used, so an offset into the strip is tested
            // wherever k is above 1.
            ASSERT_TRUE(ImageList_Draw(list, c.k - 1, canvas.dc, 0, 0, ILD_MASK));
            Canvas filled(c.cx, c.cy);
            // Zero width and height mean the whole image. The given background replaces the ground
            // at the key pixels.
            ASSERT_TRUE(
                ImageList_DrawEx(list, c.k - 1, filled.dc, 0, 0, 0, 0, RGB(1, 2, 3), CLR_NONE, ILD_NORMAL));
            int wrong = 0;
            for (int y = 0; y < c.cy; ++y)
                for (int x = 0; x < c.cx; ++x) {
                    const bool key = strip_colour(c.k - 1, x, y) == kKey;
                    wrong += GetPixel(canvas.dc, x, y) != (key ? RGB(255, 255, 255) : RGB(0, 0, 0));
                    wrong += GetPixel(filled.dc, x, y) != (key ? RGB(1, 2, 3) : strip_colour(c.k - 1, x, y));
                }
            EXPECT_EQ(wrong, 0);
        }
        // The list holds copies, so the strip and mask still belong to the test.
        DeleteObject(strip);
        if (mask) DeleteObject(mask);
        EXPECT_TRUE(ImageList_Destroy(list));
    }
    kKey = kMagenta;
}

// Images 0, 1, 2, 3 become 0, 2, 3 after the removal, and their places in the list's bitmap close
// up too.
TEST_F(ImageListTest, RemoveMovesLaterImagesDownAndInfoFollows) {
    HIMAGELIST list = ImageList_Create(3, 2, ILC_COLOR32 | ILC_MASK, 2, 2);
    HBITMAP strip = make_strip(4, 3, 2);
    ASSERT_EQ(ImageList_AddMasked(list, strip, kKey), 0);
    ASSERT_TRUE(ImageList_Remove(list, 1));
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    // What was image 2 is image 1 now.
    Canvas canvas(3, 2);
    // Key pixels are skipped below, since they show the ground.
    ImageList_Draw(list, 1, canvas.dc, 0, 0, ILD_TRANSPARENT);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            if (strip_colour(2, x, y) != kKey) {
                EXPECT_EQ(GetPixel(canvas.dc, x, y), strip_colour(2, x, y));
            }
    IMAGEINFO info{};
    ASSERT_TRUE(ImageList_GetImageInfo(list, 2, &info));
    // Images lie side by side: index 2 with width 3 spans 6 to 9.
    EXPECT_EQ(info.rcImage.left, 6);
    EXPECT_EQ(info.rcImage.right, 9);
    EXPECT_EQ(info.rcImage.bottom, 2);
    EXPECT_NE(info.hbmImage, nullptr);
    EXPECT_NE(info.hbmMask, nullptr);
    // Three images are left, so index 3 is just past the end.
    EXPECT_FALSE(ImageList_GetImageInfo(list, 3, &info));
    // Index -1 removes all images but keeps the list.
    EXPECT_TRUE(ImageList_Remove(list, -1));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    DeleteObject(strip);
    ImageList_Destroy(list);
}

// Both counts are taken first and must be back at the end, so everything the test makes has to be
// freed before the last two checks.
TEST_F(ImageListTest, BadArgumentsFailAndNothingLeaks) {
    const int lists = SorrelinImageListCount();
    const int bitmaps = SorrelinGdiObjectCount(OBJ_BITMAP);
    EXPECT_EQ(ImageList_Create(0, 4, ILC_MASK, 1, 1), nullptr);
    EXPECT_EQ(ImageList_Create(4, -1, ILC_MASK, 1, 1), nullptr);
    // Zero initial room and zero growth are accepted; the list must still take ten images below.
    HIMAGELIST list = ImageList_Create(8, 8, ILC_COLOR32 | ILC_MASK, 0, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(SorrelinImageListCount(), lists + 1);
    HBITMAP narrow = make_strip(1, 7, 8);
    EXPECT_EQ(ImageList_Add(list, narrow, nullptr), -1); // narrower than one image
    EXPECT_EQ(ImageList_Add(list, nullptr, nullptr), -1);
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    HDC dc = CreateCompatibleDC(nullptr);
    // An empty list has no image 0 to draw or remove.
    EXPECT_FALSE(ImageList_Draw(list, 0, dc, 0, 0, ILD_NORMAL));
    EXPECT_FALSE(ImageList_Remove(list, 0));
    // Growing past the initial room of one, one at a time.
    HBITMAP strip = make_strip(5, 8, 8);
    EXPECT_EQ(ImageList_AddMasked(list, strip, kKey), 0);
    EXPECT_EQ(ImageList_AddMasked(list, strip, kKey), 5);
    EXPECT_EQ(ImageList_GetImageCount(list), 10);
    EXPECT_TRUE(ImageList_Destroy(list));
    // A destroyed handle must be recognised and refused by each call: FALSE, a count of 0, or -1.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), -1);
    DeleteDC(dc);
    DeleteObject(strip);
    DeleteObject(narrow);
    EXPECT_EQ(SorrelinImageListCount(), lists);
    EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BITMAP), bitmaps);
}

} // namespace
