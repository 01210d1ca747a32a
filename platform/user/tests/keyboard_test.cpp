// Keyboard input on the US layout, the focus and its one rule (a SetFocus
// inside WM_KILLFOCUS wins), activation, enabling, and the caret's pixels.
#include "test_util.h"

#include <cstring>

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

// Drives windows with queued keys and direct focus, enable and caret calls, then checks the
// messages they got, the state left behind and the pixels drawn. The fixture makes one visible
// popup before each test, and child() puts small windows in it. A test can install a handler in
// LambdaClass::current(); since it captures the test's locals by reference, it is cleared before
// the base tears down. Typed input waits until pump() delivers it, so a test clears the log, acts,
// pumps and then reads the log through of(). The last test asks the key tables directly and needs
// no window.
struct Keyboard : UiTest {
    LambdaClass cls{"Keys", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)};
    HWND top = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        LambdaClass::current() = nullptr;
        top = CreateWindowExA(0, "Keys", "", WS_POPUP | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(top, nullptr);
    }
    void TearDown() override {
        LambdaClass::current() = nullptr;
        UiTest::TearDown();
    }
    HWND child(int x) {
        return CreateWindowExA(0, "Keys", "", WS_CHILD | WS_VISIBLE, x, 0, 20, 20, top, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    // The result keeps the order of the log, not that of kinds, and is empty when nothing matches.
    // Time and cursor position are not taken from the log but set to zero.
    std::vector<MSG> of(HWND w, std::initializer_list<UINT> kinds) const {
        std::vector<MSG> out;
        for (const auto& d : log())
            if (d.window == w)
                for (UINT k : kinds)
                    if (d.message == k) out.push_back(MSG{d.window, d.message, d.wParam, d.lParam, 0, {0, 0}});
        return out;
    }
};

TEST_F(Keyboard, KeysBecomeCharactersOnTheUsLayout) {
    SetFocus(top);
    std::string shifts;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // GetKeyState answers for the message being handled, not for the present moment: Shift is
        // long released when pump() runs, yet '!' still finds it down.
        if (m == WM_CHAR) shifts += (GetKeyState(VK_SHIFT) & 0x8000) ? 'S' : '-';
        return DefWindowProcA(w, m, wp, lp);
    };
    type("aB1!;\"/ ");
    key_down(VK_CONTROL);
    key('A');
    key_up(VK_CONTROL);
    // Caps Lock goes on for one letter and off again, so 'q' arrives as 'Q' with Shift up, which
    // is the last '-' in shifts.
    key(VK_CAPITAL);
    type("q");
    key(VK_CAPITAL);
    // Nothing typed so far has been delivered, so this drops only earlier messages, such as those
    // of SetFocus.
    clear_log();
    pump();
    std::string chars;
    for (const MSG& m : of(top, {WM_CHAR}))
        chars += static_cast<char>(m.wParam);
    EXPECT_EQ(chars, std::string("aB1!;\"/ \x01Q"));
    EXPECT_EQ(shifts, "-S-S-S---" "-");
    // Key messages carry their scan code, and the up one its transition bits.
    const auto keys = of(top, {WM_KEYDOWN, WM_KEYUP});
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0].wParam, static_cast<WPARAM>('A'));
    // Repeat count 1 in the low word and scan code 0x1E in bits 16 to 23. The release adds bits 30
    // and 31, was down and going up, hence 0xC0 at the top.
    EXPECT_EQ(static_cast<DWORD>(keys[0].lParam), 0x001E0001u);
    EXPECT_EQ(static_cast<DWORD>(keys[1].lParam), 0xC01E0001u);
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0); // toggled twice

    // Alt held: system keys and a system character.
    clear_log();
    key_down(VK_MENU);
    key('X');
    key_up(VK_MENU);
    pump();
    // WM_CHAR is asked for too, so that a count of three shows no ordinary character came. The
    // first entry is the Alt key's own WM_SYSKEYDOWN, the second that of X.
    const auto sys = of(top, {WM_SYSKEYDOWN, WM_SYSCHAR, WM_CHAR});
    ASSERT_EQ(sys.size(), 3u);
    EXPECT_EQ(sys[1].message, static_cast<UINT>(WM_SYSKEYDOWN));
    EXPECT_EQ(sys[2].message, static_cast<UINT>(WM_SYSCHAR));
    EXPECT_EQ(sys[2].wParam, static_cast<WPARAM>('x'));
}

TEST_F(Keyboard, ASetFocusInsideKillFocusWins) {
    const HWND a = child(0), b = child(30), c = child(60);
    // The focus activates its top-level window, which takes the focus
    // first.
    EXPECT_EQ(SetFocus(a), top);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(GetActiveWindow(), top);
    clear_log();
    ASSERT_EQ(SetFocus(b), a);
    std::vector<std::pair<HWND, std::string>> order;
    for (const auto& d : log())
        if ((d.window == a || d.window == b) && (d.message == WM_KILLFOCUS || d.message == WM_SETFOCUS))
            order.emplace_back(d.window, sorrelin_ui::message_name(d.message));
    const std::vector<std::pair<HWND, std::string>> expected{{a, "WM_KILLFOCUS"}, {b, "WM_SETFOCUS"}};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(of(a, {WM_KILLFOCUS})[0].wParam, reinterpret_cast<WPARAM>(b));
    EXPECT_EQ(of(b, {WM_SETFOCUS})[0].wParam, reinterpret_cast<WPARAM>(a));

    // b keeps the focus from inside its WM_KILLFOCUS: c never gets it.
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        // This runs nested inside the outer SetFocus(c), which has to notice on return that the
        // focus was set meanwhile and give up its own change. The outer call still returns b, the
        // holder from before.
        if (w == b && m == WM_KILLFOCUS) SetFocus(b);
        return DefWindowProcA(w, m, wp, lp);
    };
    clear_log();
    EXPECT_EQ(SetFocus(c), b);
    EXPECT_EQ(GetFocus(), b);
    EXPECT_TRUE(of(c, {WM_SETFOCUS}).empty());
    // Or sends it elsewhere: there it stays.
    bool sent = false;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (w == b && m == WM_KILLFOCUS && !sent) {
            sent = true;
            SetFocus(a);
        }
        return DefWindowProcA(w, m, wp, lp);
    };
    SetFocus(c);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_TRUE(of(c, {WM_SETFOCUS}).empty());
    LambdaClass::current() = nullptr;
}

TEST_F(Keyboard, DisablingAndDestroyingTakeTheFocusWithoutWritingToTheDead) {
    const HWND a = child(0), b = child(30);
    SetFocus(a);
    clear_log();
    // EnableWindow returns whether the window was disabled before, not whether the call worked:
    // FALSE here, TRUE when it is enabled again below.
    EXPECT_FALSE(EnableWindow(a, FALSE)); // was enabled
    const std::vector<std::string> disabling{"WM_CANCELMODE", "WM_KILLFOCUS", "WM_ENABLE"};
    EXPECT_EQ(names_of(a), disabling);
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(a), nullptr); // a disabled window takes none
    // The null return above would also fit a successful change, as nobody held the focus before;
    // this call tells the two apart.
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(a, TRUE));
    EXPECT_TRUE(IsWindowEnabled(a));

    SetFocus(b);
    clear_log();
    DestroyWindow(b);
    EXPECT_EQ(GetFocus(), nullptr);
    for (const auto& d : log())
        EXPECT_NE(d.message, static_cast<UINT>(WM_KILLFOCUS)) << "the dying window was told";

    // Destroying the active window activates its owner, whose default
    // handling takes the focus.
    const HWND owned = CreateWindowExA(0, "Keys", "", WS_POPUP | WS_VISIBLE, 50, 50, 40, 40, top, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    SetActiveWindow(owned);
    EXPECT_EQ(GetFocus(), owned);
    clear_log();
    DestroyWindow(owned);
    EXPECT_EQ(GetActiveWindow(), top);
    EXPECT_EQ(GetFocus(), top);
    const std::vector<std::string> activated{"WM_NCACTIVATE", "WM_ACTIVATE", "WM_SETFOCUS"};
    EXPECT_EQ(names_of(top), activated);
}

TEST_F(Keyboard, TheCaretInvertsOneColumnAndSurvivesRepainting) {
    pump();
    const HWND a = child(0);
    pump();
    // One row is enough: a caret at y 2 with height 10 covers rows 2 to 11, so row 5 crosses it.
    // Inverting the white background gives the black looked for.
    auto dark_columns = [&] {
        const auto img = sorrelin_ui::capture(a);
        std::vector<int> cols;
        for (int x = 0; x < img.width; ++x)
            if (img.at(x, 5) == 0x000000) cols.push_back(x);
        return cols;
    };
    ASSERT_TRUE(CreateCaret(a, nullptr, 2, 10));
    SetCaretPos(4, 2);
    EXPECT_TRUE(dark_columns().empty()); // made hidden
    ShowCaret(a);
    EXPECT_EQ(dark_columns(), (std::vector<int>{4, 5}));
    // Inverting twice restores the pixels, so painting must take the caret away and put it back.
    // If the erase wiped it while it still counted as drawn, the move to 10 below would turn
    // columns 4 and 5 dark instead of clearing them.
    InvalidateRect(a, nullptr, TRUE);
    pump();
    EXPECT_EQ(dark_columns(), (std::vector<int>{4, 5}));
    SetCaretPos(10, 2);
    EXPECT_EQ(dark_columns(), (std::vector<int>{10, 11}));
    HideCaret(a);
    HideCaret(a);
    ShowCaret(a);
    EXPECT_TRUE(dark_columns().empty()); // one hide not yet matched
    ShowCaret(a);
    POINT p{};
    EXPECT_TRUE(GetCaretPos(&p));
    EXPECT_EQ(p.x, 10);
    EXPECT_TRUE(DestroyCaret());
    EXPECT_TRUE(dark_columns().empty());
    EXPECT_FALSE(ShowCaret(a));
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_EQ(beeps(), (std::vector<UINT>{0xFFFFFFFF}));
}


// Every printable character: the key VkKeyScanA names, pressed with its
// shift state, types that character.
TEST_F(Keyboard, TheKeyOfEachCharacterTypesIt) {
    SetFocus(top);
    std::string expected;
    for (int c = 0x20; c < 0x7F; ++c) {
        const SHORT k = VkKeyScanA(static_cast<CHAR>(c));
        // The test has to stop here: -1 has every bit set, so going on would press Shift and key
        // 0xFF.
        ASSERT_NE(k, -1) << c;
        EXPECT_EQ(k & 0xFE00, 0) << c; // neither Ctrl nor Alt
        // The low byte is the virtual key and bit 8 is Shift. For '!' k is 0x131: Shift down, key
        // 0x31, which is '1', then Shift up.
        if (k & 0x100) key_down(VK_SHIFT);
        key(static_cast<UINT>(k & 0xFF));
        if (k & 0x100) key_up(VK_SHIFT);
        expected += static_cast<char>(c);
    }
    pump();
    std::string typed;
    for (const MSG& m : of(top, {WM_CHAR}))
        typed += static_cast<char>(m.wParam);
    EXPECT_EQ(typed, expected);
}

TEST(KeyNames, ScanCodesAndNamesOfTheUsLayout) {
    // Characters: the main keys before the number pad, Ctrl for control
    // characters, nothing for what no key makes.
    const struct {
        CHAR c;
        SHORT key;
    } kScans[] = {{'a', 'A'},         {'A', 0x100 | 'A'},           {'?', 0x100 | VK_OEM_2}, {'5', '5'},
                  {'*', 0x100 | '8'}, {'+', 0x100 | VK_OEM_PLUS},   {'\r', VK_RETURN},       {'\x01', 0x200 | 'A'},
                  {'\0', -1},         {static_cast<CHAR>(0xE9), -1}};
    for (const auto& s : kScans)
        EXPECT_EQ(VkKeyScanA(s.c), s.key) << static_cast<int>(s.c);

    EXPECT_EQ(MapVirtualKeyA(VK_F5, MAPVK_VK_TO_VSC), 0x3Fu);
    EXPECT_EQ(MapVirtualKeyA(VK_RSHIFT, MAPVK_VK_TO_VSC), 0x36u);
    EXPECT_EQ(MapVirtualKeyA(0x36, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_SHIFT));
    EXPECT_EQ(MapVirtualKeyA(0x36, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_RSHIFT));
    EXPECT_EQ(MapVirtualKeyA('Q', MAPVK_VK_TO_CHAR), static_cast<UINT>('Q'));
    EXPECT_EQ(MapVirtualKeyA(VK_OEM_1, MAPVK_VK_TO_CHAR), static_cast<UINT>(';'));
    EXPECT_EQ(MapVirtualKeyA(VK_DELETE, MAPVK_VK_TO_VSC), 0x53u); // the number pad's full stop too
    // The _EX mapping puts the 0xE0 prefix in the high byte; without it Delete and the number
    // pad's key share 0x53.
    EXPECT_EQ(MapVirtualKeyA(VK_DELETE, MAPVK_VK_TO_VSC_EX), 0xE053u);
    EXPECT_EQ(MapVirtualKeyA(VK_DECIMAL, MAPVK_VK_TO_VSC_EX), 0x53u);
    EXPECT_EQ(MapVirtualKeyA(0x7FF, MAPVK_VK_TO_VSC), 0u);
    EXPECT_EQ(MapVirtualKeyA('A', 9), 0u);

    // Names by scan code and extended bit, with and without bit 25.
    const auto name = [](UINT scan, bool extended, bool either) {
        // Starts out non-empty, so that a scan code without a name has to be seen writing an empty
        // string.
        char text[32] = "x";
        // Laid out like the lParam of a key message: scan code from bit 16, extended flag in bit
        // 24. Bit 25 asks not to tell left from right, so 0x1D extended is Right Ctrl without it
        // and Ctrl with it.
        const LONG key = static_cast<LONG>(scan << 16 | (extended ? 1u << 24 : 0) | (either ? 1u << 25 : 0));
        const int n = GetKeyNameTextA(key, text, sizeof text);
        EXPECT_EQ(n, static_cast<int>(strlen(text)));
        return std::string(text);
    };
    const auto scan = [](UINT vk) { return MapVirtualKeyA(vk, MAPVK_VK_TO_VSC); };
    const struct {
        UINT scan;
        bool extended, either;
        const char* name;
    } kNames[] = {
        {scan(VK_CONTROL), false, true, "Ctrl"},   {scan(VK_SHIFT), false, true, "Shift"},
        {scan(VK_MENU), false, true, "Alt"},       {scan(VK_RSHIFT), false, false, "Right Shift"},
        {scan(VK_RSHIFT), false, true, "Shift"},   {0x1D, true, false, "Right Ctrl"},
        {0x1D, true, true, "Ctrl"},                {0x38, true, false, "Right Alt"},
        {scan(VK_F5), false, true, "F5"},          {scan(VK_F11), false, true, "F11"},
        {scan(VK_F12), false, true, "F12"},        {scan('A'), false, true, "A"},
        {scan('0'), false, true, "0"},             {scan(VK_OEM_2), false, true, "/"},
        {0x47, false, true, "Num 7"},              {0x47, true, true, "Home"},
        {0x53, true, true, "Delete"},              {0x35, true, true, "Num /"},
        {scan(VK_RETURN), false, true, "Enter"},   {scan(VK_SPACE), false, true, "Space"},
        {0x00, false, true, ""},                   {0x7F, false, true, ""},
    };
    for (const auto& n : kNames)
        EXPECT_EQ(name(n.scan, n.extended, n.either), n.name) << n.scan << " " << n.extended;

    // Cut to the buffer, always terminated; nothing written without one.
    char small[3] = "xx";
    // 0x51 with the extended bit is Page Down. Three bytes hold two characters and the terminator,
    // and the count returned leaves the terminator out.
    const LONG page_down = static_cast<LONG>(0x51u << 16 | 1u << 24);
    EXPECT_EQ(GetKeyNameTextA(page_down, small, sizeof small), 2);
    EXPECT_STREQ(small, "Pa");
    EXPECT_EQ(GetKeyNameTextA(page_down, nullptr, 10), 0);
    EXPECT_EQ(GetKeyNameTextA(page_down, small, 0), 0);
}

} // namespace
