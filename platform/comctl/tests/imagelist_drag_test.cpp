// Drag images over a patterned window: where they are drawn (hot spot,
// window or screen coordinates, through the mask), the screen restored as
// they move, hide and end, the copy outliving its list, and the calls
// refused without a drag.
#include "sorrelin/comctl.h"
#include "sorrelin/comctl/testing.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kW = 8, kH = 6;

COLORREF image_colour(int x, int y) {
    return RGB(40 + 20 * x, 30 * y, 200);
}
bool transparent(int x, int y) {
    return (x + y) % 4 == 0;
}
uint32_t pixel(COLORREF c) {
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

LRESULT CALLBACK checker(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m != WM_PAINT) return DefWindowProcA(w, m, wp, lp);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    RECT r;
    GetClientRect(w, &r);
    for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x)
            SetPixel(dc, x, y, ((x / 3 + y / 3) & 1) ? RGB(0, 128, 0) : RGB(255, 255, 0));
    EndPaint(w, &ps);
    return 0;
}

struct DragImage : sorrelin_ui::UiTest {
    HWND window = nullptr;
    HIMAGELIST list = nullptr;
    int lists = 0;
    void SetUp() override {
        UiTest::SetUp();
        WNDCLASSA c{};
        c.lpfnWndProc = checker;
        c.lpszClassName = "DragGround";
        c.hInstance = GetModuleHandleA(nullptr);
        RegisterClassA(&c);
        window = CreateWindowExA(0, "DragGround", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 100, 80, 60, 40, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(window, nullptr);
        pump();
        lists = SorrelinImageListCount();
        // Image 1 of two: the one dragged, with its mask.
        list = ImageList_Create(kW, kH, ILC_COLOR32 | ILC_MASK, 2, 1);
        std::vector<DWORD> bits(2 * kW * kH, 0x123456);
        const int stride = 2;
        std::vector<BYTE> mask(static_cast<size_t>(stride) * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                bits[static_cast<size_t>(y) * 2 * kW + kW + x] = pixel(image_colour(x, y));
                if (transparent(x, y)) mask[static_cast<size_t>(y) * stride + 1] |= 0x80 >> x;
            }
        HBITMAP b = CreateBitmap(2 * kW, kH, 1, 32, bits.data());
        HBITMAP m = CreateBitmap(2 * kW, kH, 1, 1, mask.data());
        ASSERT_EQ(ImageList_Add(list, b, m), 0);
        DeleteObject(b);
        DeleteObject(m);
    }
    void TearDown() override {
        ImageList_EndDrag();
        if (list) ImageList_Destroy(list);
        EXPECT_EQ(SorrelinImageListCount(), lists);
        if (window) DestroyWindow(window);
        UiTest::TearDown();
    }
    // The screen of before (in) with the image's top left at x, y (in,
    // screen).
    static sorrelin_ui::Image with_image(sorrelin_ui::Image before, int x, int y) {
        for (int j = 0; j < kH; ++j)
            for (int i = 0; i < kW; ++i)
                if (!transparent(i, j) && x + i >= 0 && y + j >= 0 && x + i < before.width && y + j < before.height)
                    before.pixels[static_cast<size_t>(y + j) * before.width + x + i] = pixel(image_colour(i, j));
        return before;
    }
};

TEST_F(DragImage, DrawsAtTheHotSpotAndRestoresTheScreen) {
    const sorrelin_ui::Image ground = sorrelin_ui::capture_screen();
    ASSERT_TRUE(ImageList_BeginDrag(list, 1, 2, 1));
    // The copy outlives the list it came from.
    ImageList_Destroy(list);
    list = nullptr;
    RECT w;
    GetWindowRect(window, &w);
    // Relative to the window's rectangle; then moved by a pixel (the old
    // and new places overlap), hidden, shown, and at the screen's corner.
    const struct {
        const char* step;
        std::function<BOOL()> act;
        int x, y; // the image's top left; x -1000: not shown
    } kSteps[] = {
        {"enter", [] { return ImageList_DragEnter(nullptr, 0, 0); }, -2, -1},
        {"enter a window", [&] { return ImageList_DragEnter(window, 10, 5); }, w.left + 8, w.top + 4},
        {"move", [] { return ImageList_DragMove(11, 6); }, w.left + 9, w.top + 5},
        {"hide", [] { return ImageList_DragShowNolock(FALSE); }, -1000, 0},
        {"move hidden", [] { return ImageList_DragMove(30, 20); }, -1000, 0},
        {"show", [] { return ImageList_DragShowNolock(TRUE); }, w.left + 28, w.top + 19},
        {"leave", [&] { return ImageList_DragLeave(window); }, -1000, 0},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.step);
        EXPECT_TRUE(s.act());
        const sorrelin_ui::Image now = sorrelin_ui::capture_screen();
        const sorrelin_ui::Image want = s.x == -1000 ? ground : with_image(ground, s.x, s.y);
        EXPECT_EQ(now.pixels, want.pixels);
    }
    ASSERT_TRUE(ImageList_DragEnter(window, 40, 30));
    ImageList_EndDrag();
    EXPECT_EQ(sorrelin_ui::capture_screen().pixels, ground.pixels);
    EXPECT_EQ(SorrelinImageListCount(), lists);
}

TEST_F(DragImage, RefusedWithoutADrag) {
    EXPECT_FALSE(ImageList_BeginDrag(list, 2, 0, 0));
    EXPECT_FALSE(ImageList_BeginDrag(nullptr, 0, 0, 0));
    EXPECT_FALSE(ImageList_DragEnter(window, 0, 0));
    EXPECT_FALSE(ImageList_DragMove(1, 1));
    EXPECT_FALSE(ImageList_DragShowNolock(TRUE));
    EXPECT_FALSE(ImageList_DragLeave(window));
    ImageList_EndDrag();
    ASSERT_TRUE(ImageList_BeginDrag(list, 0, 0, 0));
    EXPECT_FALSE(ImageList_DragEnter(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777)), 0, 0));
    // A second drag ends the first, its image taken away.
    const sorrelin_ui::Image ground = sorrelin_ui::capture_screen();
    ASSERT_TRUE(ImageList_DragEnter(nullptr, 300, 300));
    ASSERT_TRUE(ImageList_BeginDrag(list, 1, 0, 0));
    EXPECT_EQ(sorrelin_ui::capture_screen().pixels, ground.pixels);
    EXPECT_EQ(SorrelinImageListCount(), lists + 2);
}

} // namespace
