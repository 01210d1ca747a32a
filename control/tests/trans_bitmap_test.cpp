// CTransBitmap: the transparency colour keeps exactly the pixels under it,
// on a patterned background, in both drawing ways and whatever the
// target's colours; the mask follows a new transparency colour; the size is
// read when not known; temporary objects; nothing drawn and nothing left
// when a bitmap cannot be made.
#include "control.h"
#include "sorrelin/ui_testing.h"

#include <typeinfo>

namespace {

struct TransBitmap : sorrelin_ui::UiTest {};

constexpr COLORREF kA = RGB(10, 20, 30), kB = RGB(200, 100, 0); // the background's checkerboard

// A memory DC on a 32-bit bitmap w by h, a checkerboard of kA and kB.
struct Board {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old;
    Board(int w, int h) {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateBitmap(w, h, 1, 32, nullptr);
        old = dc.SelectObject(&bitmap);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dc.SetPixel(x, y, (x + y) % 2 ? kB : kA);
    }
    ~Board() { dc.SelectObject(old); }
    COLORREF under(int x, int y) const { return (x + y) % 2 ? kB : kA; }
};

// The 4 by 3 picture: white (transparent at first), near white, red, and
// black.
const COLORREF kPicture[3][4] = {
    {RGB(255, 255, 255), RGB(255, 0, 0), RGB(254, 255, 255), RGB(255, 255, 255)},
    {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255), RGB(255, 0, 0)},
    {RGB(255, 0, 0), RGB(255, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255)},
};

HBITMAP picture() {
    HBITMAP b = CreateBitmap(4, 3, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel(dc, x, y, kPicture[y][x]);
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

TEST_F(TransBitmap, TransparentPixelsKeepExactlyTheBackground) {
    const int before = SorrelinGdiObjectCount(0);
    {
        CTransBitmap t;
        ASSERT_TRUE(t.Attach(picture()));
        for (int way = 0; way < 3; ++way) { // Draw, DrawOnDC, and a part by Draw
            Board board(8, 6);
            board.dc.SetTextColor(RGB(1, 200, 3)); // colours of the target's own
            board.dc.SetBkColor(RGB(4, 5, 250));
            if (way == 0) t.Draw(&board.dc, 2, 1, TRUE);
            if (way == 1) t.DrawOnDC(&board.dc, 2, 1, 4, 3, 0, 0);
            if (way == 2) t.Draw(&board.dc, 3, 2, 3, 2, 1, 1, TRUE);
            const int x0 = way == 2 ? 2 : 2, y0 = way == 2 ? 1 : 1;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 8; ++x) {
                    const int px = x - x0, py = y - y0;
                    const bool inside = way == 2 ? px >= 1 && py >= 1 && px < 4 && py < 3
                                                 : px >= 0 && py >= 0 && px < 4 && py < 3;
                    const bool clear = !inside || kPicture[py][px] == RGB(255, 255, 255);
                    EXPECT_EQ(board.dc.GetPixel(x, y), clear ? board.under(x, y) : kPicture[py][px])
                        << "way " << way << " at " << x << "," << y;
                }
            // The target keeps its own colours.
            EXPECT_EQ(board.dc.GetTextColor(), RGB(1, 200, 3)) << way;
            EXPECT_EQ(board.dc.GetBkColor(), RGB(4, 5, 250)) << way;
        }
        // Not transparent: a plain copy.
        Board board(4, 3);
        t.Draw(&board.dc, 0, 0, FALSE);
        EXPECT_EQ(board.dc.GetPixel(0, 0), RGB(255, 255, 255));
        EXPECT_EQ(board.dc.GetPixel(3, 2), RGB(255, 255, 255));
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), before); // bitmap and mask deleted with it
}

TEST_F(TransBitmap, ANewTransparencyColourGetsANewMask) {
    CTransBitmap t;
    t.Attach(picture());
    Board first(4, 3);
    t.Draw(&first.dc, 0, 0, TRUE); // the white mask is made
    t.SetTransparencyColor(RGB(255, 0, 0));
    Board second(4, 3);
    t.Draw(&second.dc, 0, 0, TRUE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool clear = kPicture[y][x] == RGB(255, 0, 0);
            EXPECT_EQ(second.dc.GetPixel(x, y), clear ? second.under(x, y) : kPicture[y][x]) << x << "," << y;
        }
    // The same colour again keeps the mask: the result is the same.
    t.SetTransparencyColor(RGB(255, 0, 0));
    Board third(4, 3);
    t.Draw(&third.dc, 0, 0, TRUE);
    EXPECT_EQ(third.dc.GetPixel(1, 0), third.under(1, 0));
}

TEST_F(TransBitmap, TheSizeIsReadWhenNotKnownAndForgottenWithTheBitmap) {
    const int before = SorrelinGdiObjectCount(0);
    CTransBitmap t;
    EXPECT_EQ(t.GetWidth(), 0); // no bitmap yet: both unknown
    EXPECT_EQ(t.GetHeight(), 0);
    ASSERT_TRUE(t.Attach(picture()));
    EXPECT_EQ(t.GetWidth(), 4); // read again
    EXPECT_EQ(t.GetHeight(), 3);
    Board board(4, 3);
    t.Draw(&board.dc, 0, 0, TRUE); // makes the mask
    EXPECT_EQ(SorrelinGdiObjectCount(0), before + 1 + 1 + 2); // bitmap, mask, the board's DC and bitmap
    EXPECT_TRUE(t.DeleteObject());
    EXPECT_FALSE(t.DeleteObject());
    EXPECT_EQ(SorrelinGdiObjectCount(0), before + 2);
    ASSERT_TRUE(t.CreateBitmap(7, 2, 1, 32, nullptr));
    EXPECT_EQ(t.GetHeight(), 2);
    EXPECT_EQ(t.GetWidth(), 7);
    // A bitmap that cannot be made draws nothing.
    Board clean(4, 3);
    t.Draw(&clean.dc, 0, 0, -1, 2, 0, 0, TRUE);
    CTransBitmap none;
    none.Draw(&clean.dc, 0, 0, TRUE);
    none.DrawOnDC(&clean.dc, 0, 0, 2, 2, 0, 0);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(clean.dc.GetPixel(x, 0), clean.under(x, 0));
}

TEST_F(TransBitmap, FromHandleGivesATemporaryObjectFreedAtIdle) {
    HBITMAP b = picture();
    const int before = SorrelinGdiObjectCount(0);
    CTransBitmap* t = CTransBitmap::FromHandle(b);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(CTransBitmap::FromHandle(b), t);
    EXPECT_NE(static_cast<CBitmap*>(t), CBitmap::FromHandle(b));
    CBitmap* plain = CBitmap::FromHandle(b);
    EXPECT_EQ(typeid(*plain), typeid(CBitmap));
    EXPECT_EQ(t->GetRuntimeClass(), RUNTIME_CLASS(CBitmap));
    EXPECT_EQ(t->GetWidth(), 4);
    {
        Board board(4, 3);
        t->Draw(&board.dc, 0, 0, TRUE);
        EXPECT_EQ(board.dc.GetPixel(0, 0), board.under(0, 0));
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), before + 1); // its mask
    AfxDeleteTempMaps();
    EXPECT_EQ(SorrelinGdiObjectCount(0), before); // the mask went, the bitmap stays
    EXPECT_EQ(GetObjectType(b), UINT(OBJ_BITMAP));
    DeleteObject(b);
    EXPECT_EQ(CTransBitmap::FromHandle(nullptr), nullptr);
}

TEST_F(TransBitmap, DrawingOnAWindowReadsWhatTheWindowShows) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1);
    wc.lpszClassName = "NavyBoard";
    wc.hInstance = GetModuleHandleA(nullptr);
    ASSERT_NE(RegisterClassA(&wc), 0);
    const HWND w = CreateWindowExA(0, "NavyBoard", "", WS_POPUP | WS_VISIBLE, 30, 30, 6, 5, nullptr, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(w, nullptr);
    pump();
    CTransBitmap t;
    t.Attach(picture());
    {
        CWnd* wnd = CWnd::FromHandle(w);
        CClientDC dc(wnd);
        t.Draw(&dc, 1, 1, TRUE);
    }
    const auto look = sorrelin_ui::capture(w);
    EXPECT_EQ(look.at(1, 1), 0x000080u); // transparent: the window's navy
    EXPECT_EQ(look.at(2, 1), 0xFF0000u);
    EXPECT_EQ(look.at(3, 1), 0xFEFFFFu);
    DestroyWindow(w);
    AfxDeleteTempMaps();
    UnregisterClassA("NavyBoard", GetModuleHandleA(nullptr));
}

} // namespace
