// The single-line edit control: scripted keys and clicks give its text,
// selection and caret; its parent hears EN_CHANGE and EN_KILLFOCUS; its
// alignments place the text where hand-drawn pictures say.
#include "test_util.h"

#include <sstream>

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

// Drives edit controls with scripted input and reads back their text, selection, caret,
// notifications and pixels. A test makes an edit, gives it the focus, queues keys and clicks, and
// calls pump to have them delivered; results are read only after that. The edits are children of
// one parent window, whose WM_COMMAND messages are picked out of the log that UiTest keeps. The
// expected positions rest on the fixture's font, so an edit has to come from make to have them.
struct Edit : UiTest {
    // The script, for the table's steps.
    using UiTest::click;
    using UiTest::double_click;
    using UiTest::key;
    using UiTest::key_down;
    using UiTest::key_up;
    using UiTest::then;
    using UiTest::type;
    // As a member it is constructed before SetUp creates a window of this class and destroyed only
    // after TearDown. A system colour serves as class brush when given as its index plus one.
    LambdaClass cls{"EditParent", 0, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)};
    HWND parent = nullptr;
    HFONT font = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        // current() is static, so whatever an earlier test left there is cleared before the parent
        // is created.
        LambdaClass::current() = nullptr;
        parent = CreateWindowExA(0, "EditParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 300, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(parent, nullptr);
        // A negative height asks for the character height without internal leading: 8 points at 96
        // dots per inch are 8 * 96 / 72, about 11 pixels.
        font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    }
    void TearDown() override {
        LambdaClass::current() = nullptr;
        // The parent takes its edits with it. The font follows, because an edit does not own the
        // font it was sent and may use it until it is gone.
        DestroyWindow(parent);
        DeleteObject(font);
        UiTest::TearDown();
    }
    // An edit of client width (in) pixels in the 8-point face: 6 pixels a
    // character, the text from x = 1.
    HWND make(DWORD style, int width = 120, const char* text = "") {
        // For a child window the menu argument is its id. Each edit gets 7, which notifications
        // looks for.
        HWND e = CreateWindowExA(0, "edit", text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, 15, parent,
                                 reinterpret_cast<HMENU>(7), GetModuleHandleA(nullptr), nullptr);
        SendMessageA(e, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        return e;
    }
    static std::string text_of(HWND e) {
        // Holds 255 characters and the terminator; longer text would be cut.
        char b[256];
        GetWindowTextA(e, b, sizeof b);
        return b;
    }
    static std::pair<DWORD, DWORD> selection(HWND e) {
        DWORD from = 0, to = 0;
        // The pointers give full 32-bit positions, while the return value packs both into 16 bits
        // each.
        SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return {from, to};
    }
    // The codes of the WM_COMMAND messages one edit sent, in order. The id sits in the low word of
    // wParam and the code in the high word; since the edits share an id, the window in lParam
    // tells them apart.
    std::vector<WORD> notifications(HWND from) const {
        std::vector<WORD> out;
        for (const auto& d : log())
            if (d.window == parent && d.message == WM_COMMAND && LOWORD(d.wParam) == 7 &&
                d.lParam == reinterpret_cast<LPARAM>(from))
                out.push_back(HIWORD(d.wParam));
        return out;
    }
};

TEST_F(Edit, ScriptedKeysAndClicksGiveTextSelectionAndCaret) {
    struct Step {
        const char* name;
        std::function<void(Edit&, HWND)> script;
        const char* text;
        DWORD from, to;
        long caret; // character position of the caret
    };
    // Holds Shift down around a single key, so the keys that follow in a script are unshifted
    // again.
    const auto shifted = [](Edit& t, UINT vk) {
        t.key_down(VK_SHIFT);
        t.key(vk);
        t.key_up(VK_SHIFT);
    };
    // Clicks are aimed by the 6-pixel cell. In "abcdef" x = 1 + 2 * 6 + 2 is two pixels into the
    // third character, nearer its left side, so the caret goes to 2. In "12 feet 6" x = 28 falls
    // on character 4, inside the word at 3 to 7, and the blank after it is not taken.
    const std::vector<Step> steps = {
        {"typing", [](Edit& t, HWND) { t.type("1.5 m"); }, "1.5 m", 5, 5, 5},
        {"backspace", [](Edit& t, HWND) { t.type("abc\b"); }, "ab", 2, 2, 2},
        {"home then delete", [](Edit& t, HWND) { t.type("abc"); t.key(VK_HOME); t.key(VK_DELETE); }, "bc", 0, 0, 0},
        {"delete at the end", [](Edit& t, HWND) { t.type("ab"); t.key(VK_DELETE); }, "ab", 2, 2, 2},
        {"shift right from home",
         [&](Edit& t, HWND) { t.type("abc"); t.key(VK_HOME); shifted(t, VK_RIGHT); shifted(t, VK_RIGHT); },
         "abc", 0, 2, 2},
        {"shift left, then typed over",
         [&](Edit& t, HWND) { t.type("abcd"); shifted(t, VK_LEFT); shifted(t, VK_LEFT); t.type("X"); },
         "abX", 3, 3, 3},
        {"shift end, backspace deletes it",
         [&](Edit& t, HWND) { t.type("abcd"); t.key(VK_HOME); t.key(VK_RIGHT); shifted(t, VK_END); t.type("\b"); },
         "a", 1, 1, 1},
        {"a left arrow ends a selection at its start",
         [&](Edit& t, HWND) { t.type("abcd"); shifted(t, VK_LEFT); shifted(t, VK_LEFT); t.key(VK_LEFT); },
         "abcd", 2, 2, 2},
        {"control left by words",
         [](Edit& t, HWND) { t.type("one two"); t.key_down(VK_CONTROL); t.key(VK_LEFT); t.key_up(VK_CONTROL); },
         "one two", 4, 4, 4},
        {"enter and tab characters change nothing", [](Edit& t, HWND) { t.type("a\r\tb"); }, "ab", 2, 2, 2},
        {"EM_SETSEL 0, -1", [](Edit& t, HWND e) { t.type("12 mm"); t.then([e] { SendMessageA(e, EM_SETSEL, 0, -1); }); },
         "12 mm", 0, 5, 5},
        {"typing replaces the whole selection",
         [](Edit& t, HWND e) { t.type("12 mm"); t.then([e] { SendMessageA(e, EM_SETSEL, 0, -1); }); t.type("7"); },
         "7", 1, 1, 1},
        {"a click places the caret", [](Edit& t, HWND e) { t.type("abcdef"); t.click(e, 1 + 2 * 6 + 2, 5); },
         "abcdef", 2, 2, 2},
        {"a click past the end goes to the end", [](Edit& t, HWND e) { t.type("ab"); t.click(e, 100, 5); }, "ab", 2,
         2, 2},
        {"a double click selects the word",
         [](Edit& t, HWND e) { t.type("12 feet 6"); t.double_click(e, 1 + 4 * 6 + 3, 5); }, "12 feet 6", 3, 7, 7},
        {"a double click on blanks selects them",
         [](Edit& t, HWND e) { t.type("a   b"); t.double_click(e, 1 + 2 * 6 + 3, 5); }, "a   b", 1, 4, 4},
    };
    for (const Step& s : steps) {
        // Each step has a fresh edit, so no text, selection or scroll position carries over.
        const HWND e = make(ES_AUTOHSCROLL);
        // Keys go to the focus window, and an edit has a caret only while it has the focus.
        SetFocus(e);
        s.script(*this, e);
        pump();
        EXPECT_EQ(text_of(e), s.text) << s.name;
        EXPECT_EQ(selection(e), (std::pair<DWORD, DWORD>{s.from, s.to})) << s.name;
        POINT p{};
        EXPECT_TRUE(GetCaretPos(&p)) << s.name;
        // Position 5 after "1.5 m" is x = 1 + 6 * 5 = 31.
        EXPECT_EQ(p.x, 1 + 6 * s.caret) << s.name;
        DestroyWindow(e);
    }
    EXPECT_TRUE(beeps().empty()); // the edit itself never beeps
}

TEST_F(Edit, TheParentHearsChangesAndTheFocusLeaving) {
    const HWND e = make(ES_AUTOHSCROLL), other = make(0);
    SetFocus(e);
    // Drops what taking the focus sent, so the list starts with the typing.
    clear_log();
    type("ab");
    pump();
    SetFocus(other);
    // Each character gives EN_UPDATE before the edit is redrawn and EN_CHANGE after, hence two
    // pairs for "ab".
    const std::vector<WORD> heard{EN_UPDATE, EN_CHANGE, EN_UPDATE, EN_CHANGE, EN_KILLFOCUS};
    EXPECT_EQ(notifications(e), heard);
    EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    // Text set by the program is not the user's change, so it clears the flag that typing had set.
    SetWindowTextA(e, "x");
    EXPECT_FALSE(SendMessageA(e, EM_GETMODIFY, 0, 0));
    // What a dialog asks before it uses a key itself. Tab and Enter are not claimed, so they stay
    // with the dialog, and DLGC_HASSETSEL lets it select the text on tabbing in.
    EXPECT_EQ(SendMessageA(e, WM_GETDLGCODE, 0, 0), DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);

    // A limit, and a line that is full without ES_AUTOHSCROLL: the rest is
    // refused with EN_MAXTEXT.
    SendMessageA(e, EM_LIMITTEXT, 3, 0);
    SetWindowTextA(e, "");
    SetFocus(e);
    clear_log();
    type("abcd");
    pump();
    EXPECT_EQ(text_of(e), "abc");
    // The refused fourth character comes last, so its notification ends the list.
    EXPECT_EQ(notifications(e).back(), EN_MAXTEXT);
    const HWND narrow = make(0, 20); // 18 pixels of line: three characters
    SetFocus(narrow);
    type("abcd");
    pump();
    EXPECT_EQ(text_of(narrow), "abc");
    // The same width, but now the line may scroll: four characters need 24 pixels of the 18, so
    // the first moves out on the left.
    const HWND scrolling = make(ES_AUTOHSCROLL, 20);
    SetFocus(scrolling);
    type("abcd");
    pump();
    EXPECT_EQ(text_of(scrolling), "abcd");
    POINT p{};
    GetCaretPos(&p);
    EXPECT_EQ(p.x, 1 + 18); // scrolled one character: the caret stays in view
    // A WM_CLEAR deletes the selection; a read-only edit takes no typing.
    SendMessageA(scrolling, EM_SETSEL, 1, 3);
    // Positions 1 to 3 hold "bc", which leaves "ad".
    SendMessageA(scrolling, WM_CLEAR, 0, 0);
    EXPECT_EQ(text_of(scrolling), "ad");
    SendMessageA(scrolling, EM_SETREADONLY, TRUE, 0);
    type("z");
    pump();
    EXPECT_EQ(text_of(scrolling), "ad");
}

// "ab" in the 8-point face on the window colour, not focused: left at 1,
// centred and right-aligned in a 30-pixel line.
const char kLeft[] = R"(pix 30 15
. FFFFFF
# 000000
..............................
..............................
..............................
..............................
........#.....................
........#.....................
........#.....................
..####..####..................
......#.#...#.................
...####.#...#.................
..#...#.#...#.................
..#####.####..................
..............................
..............................
..............................
)";

// Moves the picture's rows right by putting dots in front and dropping as many characters at the
// end, so the width stays the same. The first three lines are the size and the two colours and
// pass unchanged. The columns dropped must be blank: the ink ends at column 12, so a shift of 16
// still fits the 30.
std::string shifted_right(const std::string& pix, int by) {
    std::string out;
    std::istringstream in(pix);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        if (++n > 3) line = std::string(static_cast<size_t>(by), '.') + line.substr(0, line.size() - by);
        out += line + "\n";
    }
    return out;
}

TEST_F(Edit, AlignmentsPlaceTheText) {
    // The line is 30 - 2 = 28 pixels and "ab" is 2 * 6 = 12, so centring shifts by 8 and right
    // alignment by 16.
    const struct {
        DWORD style;
        int shift;
    } cases[] = {{ES_LEFT, 0}, {ES_CENTER, (28 - 12) / 2}, {ES_RIGHT, 28 - 12}};
    for (const auto& c : cases) {
        const HWND e = make(c.style, 30, "ab");
        // Lets the pending WM_PAINT run before the pixels are read.
        pump();
        EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(e), shifted_right(kLeft, c.shift))) << c.style;
        DestroyWindow(e);
    }
}

} // namespace
