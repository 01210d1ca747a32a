// Mouse input and what it follows: scripted events reach the window under
// the cursor (or the capture) in client coordinates, disabled windows pass
// them on, double clicks need their class, time and place; the capture and
// its end; EnableWindow's messages; owners; system colours changed; bitmap
// resources read no further than they reach; invalidation without erasing.
#include "test_util.h"

#include "sorrelin/win32/errors.h"

#include <cstring>

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

using Names = std::vector<std::string>;

// Queues mouse events, lets pump deliver them, and compares what each window received with a list
// of strings made from the log. mouse_of builds those strings, so order, client point and button
// state are checked in one comparison. The fixture's two window classes run on DefWindowProcA,
// which makes the default handling part of what is tested. The tests on owners, system colours,
// bitmap resources and invalidation use the same windows and log but little or no mouse input.
struct Input : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        // The classes differ only in CS_DBLCLKS. The cast to unsigned gives both pairs one type,
        // which the braced list needs.
        for (auto [name, style] : {std::pair{"Plain", 0u}, std::pair{"Doubles", unsigned(CS_DBLCLKS)}}) {
            WNDCLASSA wc{};
            wc.style = style;
            wc.lpfnWndProc = DefWindowProcA;
            wc.hInstance = GetModuleHandleA(nullptr);
            wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
            wc.lpszClassName = name;
            ASSERT_NE(RegisterClassA(&wc), 0);
        }
    }
    void TearDown() override {
        UiTest::TearDown();
        // Both classes go after the base teardown, because a class with a live window cannot be
        // unregistered.
        UnregisterClassA("Plain", GetModuleHandleA(nullptr));
        UnregisterClassA("Doubles", GetModuleHandleA(nullptr));
    }
    HWND make(const char* cls, DWORD style, HWND parent, int x, int y, int w, int h) {
        return CreateWindowExA(0, cls, "", style, x, y, w, h, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    // The mouse and capture messages window received, with their points.
    Names mouse_of(HWND window) const {
        Names out;
        for (const auto& d : log()) {
            if (d.window != window) continue;
            // The range covers moves and the press, release and double-click messages of the left,
            // right and middle buttons.
            const bool mouse = d.message >= WM_MOUSEMOVE && d.message <= WM_MBUTTONDBLCLK;
            if (!mouse && d.message != WM_CAPTURECHANGED && d.message != WM_CANCELMODE && d.message != WM_ENABLE)
                continue;
            // A mouse message reads as name, point and wParam, such as "WM_MOUSEMOVE -10,-20 0";
            // the others are the name alone. GET_X_LPARAM and GET_Y_LPARAM keep the sign, which a
            // point left of or above the client needs.
            std::string s = sorrelin_ui::message_name(d.message);
            if (mouse)
                s += " " + std::to_string(GET_X_LPARAM(d.lParam)) + "," + std::to_string(GET_Y_LPARAM(d.lParam)) +
                     " " + std::to_string(d.wParam);
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(Input, MouseMessagesGoToTheWindowUnderTheCursor) {
    const HWND top = make("Plain", WS_POPUP | WS_BORDER | WS_VISIBLE, nullptr, 100, 50, 60, 40);
    const HWND child = make("Plain", WS_CHILD | WS_VISIBLE, top, 10, 10, 20, 10);
    const HWND hidden = make("Plain", WS_CHILD, top, 40, 10, 10, 10);
    ASSERT_TRUE(top && child && hidden);
    // Only queues the events; nothing reaches a window before pump.
    click(child, 3, 4);
    move(top, 45, 15); // over the hidden child: the parent has it
    pump();
    // wParam tells which buttons are down after the event: 1 for the left on the press, 0 on the
    // release.
    EXPECT_EQ(mouse_of(child), (Names{"WM_LBUTTONDOWN 3,4 1", "WM_LBUTTONUP 3,4 0"}));
    EXPECT_EQ(mouse_of(top), (Names{"WM_MOUSEMOVE 45,15 0"}));
    POINT at{};
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 100 + 1 + 45); // past the border
    // The client point 12, 12 lies in the child, which covers 10 to 30 across and 10 to 20 down.
    EXPECT_EQ(WindowFromPoint(POINT{100 + 1 + 12, 50 + 1 + 12}), child);
    // A disabled child passes its input to its parent; a disabled top-level
    // window and a frame take none.
    clear_log();
    EnableWindow(child, FALSE);
    click(child, 3, 4);
    pump();
    // Both messages come from EnableWindow; the click itself left nothing here.
    EXPECT_EQ(mouse_of(child), (Names{"WM_CANCELMODE", "WM_ENABLE"}));
    // The parent gets the point in its own client coordinates: 3 + 10 and 4 + 10.
    EXPECT_EQ(mouse_of(top), (Names{"WM_LBUTTONDOWN 13,14 1", "WM_LBUTTONUP 13,14 0"}));
    clear_log();
    // The window's corner at 100, 50 is its one-pixel border, outside the client, so no client
    // mouse message follows.
    SorrelinScriptMouse(SORRELIN_MOUSE_PRESS, SORRELIN_BUTTON_RIGHT, 100, 50, FALSE); // on the border
    SorrelinScriptMouse(SORRELIN_MOUSE_RELEASE, SORRELIN_BUTTON_RIGHT, 100, 50, FALSE);
    pump();
    EXPECT_TRUE(mouse_of(top).empty());
    EnableWindow(top, FALSE);
    click(top, 5, 5);
    pump();
    EXPECT_EQ(mouse_of(top), (Names{"WM_CANCELMODE", "WM_ENABLE"}));
    // Input that no window takes is used up, not kept for later.
    EXPECT_EQ(SorrelinScriptedEvents(), 0);
}

TEST_F(Input, TheCaptureTakesAllMouseInputUntilItEnds) {
    const HWND a = make("Plain", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 30, 30);
    const HWND b = make("Plain", WS_POPUP | WS_VISIBLE, nullptr, 100, 0, 30, 30);
    EXPECT_EQ(SetCapture(a), nullptr);
    move(b, 5, 5); // far outside a
    pump();
    // The point 5, 5 in b is 105, 5 on the screen, and a's client starts at 0, 0.
    EXPECT_EQ(mouse_of(a), (Names{"WM_MOUSEMOVE 105,5 0"}));
    EXPECT_TRUE(mouse_of(b).empty());
    // Client coordinates left and above are negative.
    clear_log();
    // The event is queued at the screen's corner before a moves, yet it arrives as -10, -20: the
    // client point is worked out on delivery, from where the window is then.
    SorrelinScriptMouse(SORRELIN_MOUSE_MOVE, 0, 0, 0, FALSE);
    MoveWindow(a, 10, 20, 30, 30, TRUE);
    pump();
    EXPECT_EQ(mouse_of(a), (Names{"WM_MOUSEMOVE -10,-20 0"}));
    // Moving the capture tells the window that loses it; so does its end.
    clear_log();
    // Returns the window that had the capture before. The messages are sent within the call, so
    // the log is read without pumping.
    EXPECT_EQ(SetCapture(b), a);
    EXPECT_EQ(GetCapture(), b);
    EXPECT_EQ(mouse_of(a), (Names{"WM_CAPTURECHANGED"}));
    // lParam names the window that gains the capture.
    EXPECT_EQ(log().back().lParam, reinterpret_cast<LPARAM>(b));
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(mouse_of(b), (Names{"WM_CAPTURECHANGED"}));
    // Cancel mode ends it by default, also when disabling; a window
    // destroyed loses it.
    SetCapture(a);
    // No handler of the test is involved: DefWindowProcA releases the capture on this message.
    SendMessageA(a, WM_CANCELMODE, 0, 0);
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(a);
    clear_log();
    // EnableWindow answers whether the window was disabled before, so FALSE here means it was
    // enabled.
    EXPECT_FALSE(EnableWindow(a, FALSE)); // was enabled
    EXPECT_EQ(mouse_of(a), (Names{"WM_CANCELMODE", "WM_CAPTURECHANGED", "WM_ENABLE"}));
    EXPECT_EQ(log().back().wParam, static_cast<WPARAM>(FALSE));
    EXPECT_FALSE(IsWindowEnabled(a));
    EXPECT_TRUE(EnableWindow(a, FALSE)); // no change: no messages
    EXPECT_TRUE(EnableWindow(a, TRUE));
    EXPECT_EQ(mouse_of(a).back(), "WM_ENABLE");
    // Three messages from disabling and one from enabling; the repeated call in between added
    // none.
    EXPECT_EQ(mouse_of(a).size(), 4u);
    SetCapture(b);
    DestroyWindow(b);
    EXPECT_EQ(GetCapture(), nullptr);
    // b is now the handle of a destroyed window, which cannot take the capture.
    EXPECT_EQ(SetCapture(b), nullptr); // dead
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Input, DoubleClicksNeedTheirClassTimeAndPlace) {
    const HWND plain = make("Plain", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 40, 40);
    const HWND doubles = make("Doubles", WS_POPUP | WS_VISIBLE, nullptr, 50, 0, 40, 40);
    double_click(doubles, 5, 5);
    double_click(plain, 5, 5);
    const DWORD t0 = SorrelinTickCount();
    click(doubles, 5, 5);
    click(doubles, 5, 5); // two clicks: past the double-click time
    pump();
    // The second press of a double click arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN,
    // with an ordinary release after it. The two slow clicks stay plain.
    EXPECT_EQ(mouse_of(doubles), (Names{"WM_LBUTTONDOWN 5,5 1", "WM_LBUTTONUP 5,5 0", "WM_LBUTTONDBLCLK 5,5 1",
                                        "WM_LBUTTONUP 5,5 0", "WM_LBUTTONDOWN 5,5 1", "WM_LBUTTONUP 5,5 0",
                                        "WM_LBUTTONDOWN 5,5 1", "WM_LBUTTONUP 5,5 0"}));
    // The same input without CS_DBLCLKS: the second press is one more WM_LBUTTONDOWN.
    EXPECT_EQ(mouse_of(plain), (Names{"WM_LBUTTONDOWN 5,5 1", "WM_LBUTTONUP 5,5 0", "WM_LBUTTONDOWN 5,5 1",
                                      "WM_LBUTTONUP 5,5 0"}));
    EXPECT_GT(SorrelinTickCount(), t0 + 2 * GetDoubleClickTime());
    // Within 2 pixels of the first press it is a double click, beyond not;
    // a third press starts again.
    clear_log();
    // Each pass clicks at 10 and then presses and releases twice at 10 + dx. The scripted points
    // are screen points, so the window's left edge, 50, is added.
    for (int dx : {2, 3}) {
        click(doubles, 10, 10);
        SorrelinScriptMouse(SORRELIN_MOUSE_PRESS, SORRELIN_BUTTON_LEFT, 50 + 10 + dx, 10, TRUE);
        SorrelinScriptMouse(SORRELIN_MOUSE_RELEASE, SORRELIN_BUTTON_LEFT, 50 + 10 + dx, 10, TRUE);
        SorrelinScriptMouse(SORRELIN_MOUSE_PRESS, SORRELIN_BUTTON_LEFT, 50 + 10 + dx, 10, TRUE);
        SorrelinScriptMouse(SORRELIN_MOUSE_RELEASE, SORRELIN_BUTTON_LEFT, 50 + 10 + dx, 10, TRUE);
    }
    pump();
    const Names m = mouse_of(doubles);
    // Two passes of three presses and three releases. The first pass fills 0 to 5 and the second 6
    // to 11, so m[2] and m[8] are the presses that moved by 2 and by 3. The size is asserted
    // because the indexing depends on it.
    ASSERT_EQ(m.size(), 12u);
    EXPECT_EQ(m[2], "WM_LBUTTONDBLCLK 12,10 1");
    EXPECT_EQ(m[4], "WM_LBUTTONDOWN 12,10 1");
    EXPECT_EQ(m[8], "WM_LBUTTONDOWN 13,10 1");
    // Right and left together: wParam holds what is down.
    clear_log();
    press(plain, 1, 1);
    press(plain, 1, 1, SORRELIN_BUTTON_RIGHT);
    release(plain, 1, 1);
    release(plain, 1, 1, SORRELIN_BUTTON_RIGHT);
    pump();
    // The left button counts 1 and the right 2. A release no longer counts its own button, so
    // letting go of the left leaves 2.
    EXPECT_EQ(mouse_of(plain), (Names{"WM_LBUTTONDOWN 1,1 1", "WM_RBUTTONDOWN 1,1 3", "WM_LBUTTONUP 1,1 2",
                                      "WM_RBUTTONUP 1,1 0"}));
}

TEST_F(Input, PostedMessagesComeBeforeInputAndInputBeforePainting) {
    const HWND w = make("Plain", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 20, 20);
    click(w, 1, 1);
    // Posted after the click was queued, and still delivered first.
    PostMessageA(w, WM_USER, 0, 0);
    MSG m;
    std::vector<UINT> order;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        order.push_back(m.message);
        // Dispatching is what ends the loop: WM_PAINT is offered for as long as the window has
        // something to paint, and only its handling clears that.
        DispatchMessageA(&m);
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_PAINT}));
    // A filter leaves what it does not take.
    click(w, 2, 2);
    // The window is already painted, so the filter matches nothing, and the waiting click must not
    // be lost by asking.
    EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE));
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_LBUTTONDOWN));
    // The press and the release are both still queued, since PM_NOREMOVE only looked.
    EXPECT_EQ(SorrelinScriptedEvents(), 2);
    pump();
}

TEST_F(Input, OwnersChangeWithTheParentSlot) {
    const HWND a = make("Plain", WS_POPUP, nullptr, 0, 0, 10, 10);
    const HWND b = make("Plain", WS_POPUP, nullptr, 0, 0, 10, 10);
    const HWND child = make("Plain", WS_CHILD, a, 0, 0, 5, 5);
    SetWindowLongPtrA(b, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(child)); // its top-level window
    EXPECT_EQ(GetWindow(b, GW_OWNER), a);
    EXPECT_EQ(GetParent(b), a);
    // 0 is also the answer for a window that had no owner, so the owner is read back to show that
    // nothing was set.
    EXPECT_EQ(SetWindowLongPtrA(a, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(b)), 0); // no circle
    EXPECT_EQ(GetWindow(a, GW_OWNER), nullptr);
    EXPECT_EQ(SetWindowLongPtrA(child, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(b)), 0);
    DestroyWindow(a); // takes what it owns
    EXPECT_FALSE(IsWindow(b));
}

TEST_F(Input, NewSystemColoursReachTopLevelWindowsAndRepaint) {
    const HWND top = make("Plain", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 10, 10);
    const HWND child = make("Plain", WS_CHILD | WS_VISIBLE, top, 0, 0, 5, 5);
    // Gets the first painting over, so that the log and the later repaint belong to the colour
    // change alone.
    pump();
    clear_log();
    const INT index[] = {COLOR_WINDOW, COLOR_BTNFACE};
    const COLORREF colour[] = {RGB(10, 20, 30), RGB(1, 2, 3)};
    ASSERT_TRUE(SetSysColors(2, index, colour));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(10, 20, 30));
    EXPECT_EQ(messages_of(top), (std::vector<UINT>{WM_SYSCOLORCHANGE}));
    EXPECT_TRUE(messages_of(child).empty()); // top-level windows only
    pump();
    // The point lies outside the 5 by 5 child, on the parent's own background. The capture has red
    // in the high byte, so 10, 20, 30 reads 0A141E, whereas a COLORREF keeps red lowest.
    EXPECT_EQ(sorrelin_ui::capture(top).at(7, 7), 0x0A141Eu); // repainted with the brush's new colour
    const INT bad[] = {COLOR_WINDOW, 99};
    EXPECT_FALSE(SetSysColors(2, bad, colour));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(10, 20, 30));
    SorrelinResetWindows(); // the colours as they start
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
    // The brush is tried as well as the number: it has to paint in the restored colour.
    HDC screen = GetDC(nullptr);
    const RECT r{0, 0, 1, 1};
    FillRect(screen, &r, GetSysColorBrush(COLOR_WINDOW));
    EXPECT_EQ(GetPixel(screen, 0, 0), RGB(255, 255, 255));
    ReleaseDC(nullptr, screen);
}

// A resource file of one bitmap resource 1 holding bytes (version 1 of
// the format: numbers only).
HMODULE bitmap_file(const std::string& bytes) {
    // The length is given because the text contains zero bytes, at which a plain literal would
    // end. The twelve bytes are the signature, the version and the count of one entry.
    std::string f("SRES\x01\0\0\0\x01\0\0\0", 12);
    const auto put32 = [&f](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            f += static_cast<char>(v >> (8 * i));
    };
    // The single entry holds type 2, which is RT_BITMAP, id 1, the offset and the size. The data
    // starts at 12 + 16 = 28, right after it.
    put32(2);
    put32(1);
    put32(28);
    put32(static_cast<uint32_t>(bytes.size()));
    f += bytes;
    const std::string path = scratch("bitmap.vlt");
    std::ofstream(path, std::ios::binary) << f;
    return LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

TEST_F(Input, BitmapResourcesLoadByNumberAndNameAndNoFurther) {
    // Red is only at the top left, so a picture loaded upside down or mirrored would show blue
    // there.
    std::ofstream(scratch("g.pix")) << "pix 2 2\nr FF0000\nb 0000FF\nrb\nbb\n";
    HMODULE res = compile("BITMAP 7 \"g.pix\"\nBITMAP GLYPH \"g.pix\"\n");
    ASSERT_NE(res, nullptr);
    const int before = SorrelinGdiObjectCount(OBJ_BITMAP);
    // The same resource is asked for by number, by the number written as text and by name in
    // another case. The cast gives the list one element type.
    for (LPCSTR name : {static_cast<LPCSTR>(MAKEINTRESOURCE(7)), "#7", "glyph"}) {
        HBITMAP b = LoadBitmapA(res, name);
        ASSERT_NE(b, nullptr);
        BITMAP bm{};
        GetObjectA(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmBitsPixel, 32); // like the screen
        HDC m = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(m, b);
        EXPECT_EQ(GetPixel(m, 0, 0), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(m, 1, 0), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(m, 0, 1), RGB(0, 0, 255));
        // A bitmap still selected in a DC cannot be deleted, so the old one goes back first.
        SelectObject(m, old);
        DeleteDC(m);
        DeleteObject(b);
    }
    EXPECT_EQ(LoadBitmapA(res, "#8"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadBitmapA(nullptr, MAKEINTRESOURCE(7)), nullptr);
    FreeLibrary(res);
    // Resources that do not hold what their header says are refused.
    std::string good(40 + 8 + 4, '\0');
    // A BITMAPINFOHEADER as ten DWORDs: 40 bytes, 1 by 1, one plane and 1 bit a pixel packed in
    // the fourth, no compression, 4 bytes of pixels. The 8 bytes after it are two colours, the
    // last 4 one padded row.
    const uint32_t header[] = {40, 1, 1, 0x00010001, 0, 4, 0, 0, 0, 0};
    std::memcpy(good.data(), header, sizeof header);
    // Each case spoils good in one way. Byte 10 lies in the height, which becomes 0x7F0001, over
    // eight million rows. Byte 14 is the bit count: at 8 the table would need 256 * 4 = 1024
    // bytes, and only 12 follow the header.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"pixels cut short", good.substr(0, good.size() - 1)},
        {"no header", good.substr(0, 20)},
        {"a core header", [&] { std::string s = good; s[0] = 12; return s; }()},
        {"compressed", [&] { std::string s = good; s[16] = 1; return s; }()},
        {"a huge height", [&] { std::string s = good; s[10] = 0x7F; return s; }()},
        {"a table past the end", [&] { std::string s = good; s[14] = 8; return s; }()},
    };
    for (const auto& b : bad) {
        HMODULE m = bitmap_file(b.bytes);
        // The file around the resource is well formed, so it loads; the refusal has to come from
        // LoadBitmapA.
        ASSERT_NE(m, nullptr) << b.what;
        EXPECT_EQ(LoadBitmapA(m, MAKEINTRESOURCE(1)), nullptr) << b.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA)) << b.what;
        FreeLibrary(m);
    }
    // The unspoilt bytes do load, which shows that the refusals came from the single changes.
    HMODULE m = bitmap_file(good);
    HBITMAP b = LoadBitmapA(m, MAKEINTRESOURCE(1));
    EXPECT_NE(b, nullptr);
    DeleteObject(b);
    FreeLibrary(m);
    // Counts refused loads too: none may leave a bitmap behind.
    EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BITMAP), before);
}

TEST_F(Input, InvalidationWithoutErasingPaintsWithoutWM_ERASEBKGND) {
    const HWND w = make("Plain", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 10, 10);
    pump();
    clear_log();
    const RECT part{2, 3, 6, 7};
    InvalidateRect(w, &part, FALSE);
    RECT r{};
    EXPECT_TRUE(GetUpdateRect(w, &r, FALSE));
    // The update region is exactly the part invalidated.
    EXPECT_TRUE(EqualRect(&r, &part));
    pump();
    EXPECT_EQ(names_of(w), (Names{"WM_PAINT"}));
    // One erasing invalidation makes the whole update erased.
    clear_log();
    InvalidateRect(w, &part, FALSE);
    const RECT more{0, 0, 1, 1};
    InvalidateRect(w, &more, TRUE);
    EXPECT_TRUE(GetUpdateRect(w, &r, FALSE));
    // The update rectangle bounds both parts, from 0, 0 to 6, 7.
    EXPECT_EQ(r.right, 6);
    pump();
    // The erase request of the small corner holds for the whole update. WM_ERASEBKGND comes second
    // because it is sent while WM_PAINT is being handled, when painting begins.
    EXPECT_EQ(names_of(w), (Names{"WM_PAINT", "WM_ERASEBKGND"}));
}

} // namespace
