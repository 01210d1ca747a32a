// Radio buttons, check boxes and group boxes: checks kept within a
// WS_GROUP group by clicks, arrows and Tab in a modal dialog, BN_CLICKED
// after the check, BM_GETCHECK and BM_SETCHECK, and their pixels.
#include "test_util.h"

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

const char kForm[] = "DIALOG RADIOS 0 0 160 90\n"
                     "STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME\n"
                     "FONT 8 \"MS Sans Serif\"\n"
                     "{\n"
                     "  CONTROL 9 \"button\" WS_VISIBLE | BS_GROUPBOX 2 2 80 54 \"Kind\"\n"
                     "  CONTROL 10 \"button\" WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON 6 12 70 10 \"a\"\n"
                     "  CONTROL 11 \"button\" WS_VISIBLE | BS_AUTORADIOBUTTON 6 24 70 10 \"b\"\n"
                     "  CONTROL 12 \"button\" WS_VISIBLE | BS_AUTORADIOBUTTON 6 36 70 10 \"c\"\n"
                     "  CONTROL 20 \"button\" WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON 90 12 60 10 \"x\"\n"
                     "  CONTROL 21 \"button\" WS_VISIBLE | BS_AUTORADIOBUTTON 90 24 60 10 \"y\"\n"
                     "  CONTROL 1 \"button\" WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON 90 60 50 14 \"OK\"\n"
                     "}\n";

struct Record {
    std::vector<std::pair<int, std::vector<int>>> clicks; // id, then the checked ones
    HWND dialog = nullptr;
};
Record record;

std::vector<int> checked(HWND dialog) {
    std::vector<int> out;
    for (int id : {10, 11, 12, 20, 21})
        if (SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0) == BST_CHECKED) out.push_back(id);
    return out;
}

INT_PTR CALLBACK form_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        record.dialog = dialog;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, LOWORD(wParam));
        else record.clicks.emplace_back(LOWORD(wParam), checked(dialog));
        return TRUE;
    }
    return FALSE;
}

struct Radio : UiTest {
    HMODULE res = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        record = {};
        res = compile(kForm);
        ASSERT_NE(res, nullptr);
    }
    void TearDown() override {
        UiTest::TearDown();
        FreeLibrary(res);
    }
    HWND item(int id) const { return GetDlgItem(record.dialog, id); }
};

TEST_F(Radio, ClicksArrowsAndTabKeepOneCheckAGroup) {
    using Clicks = std::vector<std::pair<int, std::vector<int>>>;
    then([&] {
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 10);
        EXPECT_TRUE(checked(record.dialog).empty());
        EXPECT_EQ(SendMessageA(item(9), WM_GETDLGCODE, 0, 0), DLGC_STATIC);
        click(item(11), 3, 3); // through the group box over it
        // Steps made inside a step come after the script queued so far:
        // the rest follows from here.
        then([&] {
            EXPECT_EQ(GetFocus(), item(11));
            key(VK_DOWN); // to c, clicked
            key(VK_DOWN); // round to a
            key(VK_UP);   // back to c
            key(VK_TAB);  // to the next group's first tab stop
            key(VK_DOWN); // y
            key(VK_TAB);  // OK
            key_down(VK_SHIFT);
            key(VK_TAB); // back into the second group at its checked one
            key(VK_TAB); // and into the first at c
            key_up(VK_SHIFT);
            then([&] {
                EXPECT_EQ(GetFocus(), item(12));
                // A plain BM_SETCHECK changes one button alone and notifies
                // nobody.
                SendMessageA(item(10), BM_SETCHECK, BST_CHECKED, 0);
                EXPECT_EQ(checked(record.dialog), (std::vector<int>{10, 12, 21}));
                SendMessageA(item(10), BM_SETCHECK, BST_UNCHECKED, 0);
                key(VK_ESCAPE);
            });
        });
    });
    EXPECT_EQ(DialogBoxParamA(res, "RADIOS", nullptr, form_proc, 0), IDCANCEL);
    pump(); // Escape's release
    EXPECT_EQ(record.clicks, (Clicks{{11, {11}},
                                     {12, {12}},
                                     {10, {10}},
                                     {12, {12}},
                                     {21, {12, 21}}}));
}

// The box of a checked radio button without text, and the etched frame of
// a group box (half the system font's height down).
TEST_F(Radio, ARadioButtonAndAGroupBoxPaint) {
    LambdaClass cls{"Panel", 0, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)};
    const HWND panel = CreateWindowExA(0, "Panel", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr,
                                       GetModuleHandleA(nullptr), nullptr);
    const HWND radio = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 2, 2, 16, 14,
                                       panel, nullptr, GetModuleHandleA(nullptr), nullptr);
    const HWND group = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 30, 2, 12, 14, panel,
                                       nullptr, GetModuleHandleA(nullptr), nullptr);
    SendMessageA(radio, BM_SETCHECK, BST_CHECKED, 0);
    pump();
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(radio), R"(pix 16 14
. C0C0C0
s 808080
h FFFFFF
d 000000
l DFDFDF
................
sssssssssssh....
sdddddddddlh....
sdhhhhhhhhlh....
sdhhhhhhhhlh....
sdhhddddhhlh....
sdhhddddhhlh....
sdhhddddhhlh....
sdhhddddhhlh....
sdhhhhhhhhlh....
sdhhhhhhhhlh....
sllllllllllh....
hhhhhhhhhhhh....
................
)"));
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(group), R"(pix 12 14
. C0C0C0
s 808080
h FFFFFF
............
............
............
............
............
............
............
............
sssssssssss.
shhhhhhhhhhh
sh........sh
sh........sh
shsssssssssh
.hhhhhhhhhhh
)"));
    // A click on a group box is no click.
    clear_log();
    click(group, 5, 10);
    pump();
    for (const auto& d : log())
        EXPECT_FALSE(d.message == WM_COMMAND && d.window == panel);
    DestroyWindow(panel);
}

// A group box made before the controls inside it lies above them but hides
// none of them (below its label's line), also when it alone is painted
// again.
TEST_F(Radio, AGroupBoxShowsTheControlsInsideIt) {
    LambdaClass cls{"Panel", 0, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)};
    const HINSTANCE me = GetModuleHandleA(nullptr);
    const HWND panel = CreateWindowExA(0, "Panel", "", WS_POPUP | WS_VISIBLE, 0, 0, 140, 60, nullptr, nullptr, me,
                                       nullptr);
    const HWND group = CreateWindowExA(0, "button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 2, 2, 60, 40, panel,
                                       nullptr, me, nullptr);
    auto radio = [&](int x) {
        const HWND r = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, x, 20, 16, 14,
                                       panel, nullptr, me, nullptr);
        SendMessageA(r, BM_SETCHECK, BST_CHECKED, 0);
        return r;
    };
    const HWND inside = radio(10), alone = radio(100);
    pump();
    const auto expected = sorrelin_ui::capture(alone);
    EXPECT_EQ(sorrelin_ui::capture(inside).pixels, expected.pixels);
    InvalidateRect(group, nullptr, TRUE);
    pump();
    EXPECT_EQ(sorrelin_ui::capture(inside).pixels, expected.pixels);
    DestroyWindow(panel);
}

// An automatic check box toggles on each click and on Space before its
// parent hears BN_CLICKED; a plain one only reports the click. Checked, it
// shows a tick in the box.
TEST_F(Radio, CheckBoxesToggleBeforeTheClickIsReported) {
    std::vector<std::pair<int, LRESULT>> heard;
    LambdaClass cls{"Panel", 0, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)};
    LambdaClass::current() = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_COMMAND && HIWORD(w) == BN_CLICKED)
            heard.emplace_back(LOWORD(w), SendMessageA(reinterpret_cast<HWND>(l), BM_GETCHECK, 0, 0));
        return DefWindowProcA(h, m, w, l);
    };
    const HINSTANCE me = GetModuleHandleA(nullptr);
    const HWND panel = CreateWindowExA(0, "Panel", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 60, nullptr, nullptr, me,
                                       nullptr);
    const HWND automatic = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 2, 2, 16, 14,
                                           panel, reinterpret_cast<HMENU>(5), me, nullptr);
    const HWND plain = CreateWindowExA(0, "button", "", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 2, 20, 16, 14, panel,
                                       reinterpret_cast<HMENU>(6), me, nullptr);
    EXPECT_EQ(SendMessageA(automatic, WM_GETDLGCODE, 0, 0), DLGC_BUTTON);
    click(automatic, 5, 5);
    click(automatic, 5, 5);
    click(plain, 5, 5);
    key(VK_SPACE); // the plain one has the focus now
    pump();
    SetFocus(automatic);
    key(VK_SPACE);
    pump();
    EXPECT_EQ(heard, (std::vector<std::pair<int, LRESULT>>{{5, BST_CHECKED}, {5, BST_UNCHECKED}, {6, BST_UNCHECKED},
                                                            {6, BST_UNCHECKED}, {5, BST_CHECKED}}));
    SendMessageA(plain, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(plain, BM_GETCHECK, 0, 0), BST_CHECKED);
    SetFocus(nullptr);
    pump();
    EXPECT_TRUE(sorrelin_ui::matches(sorrelin_ui::capture(automatic), R"(pix 16 14
. C0C0C0
s 808080
h FFFFFF
d 000000
l DFDFDF
................
sssssssssssh....
sdddddddddlh....
sdhhhhhhhhlh....
sdhhhhhhhdlh....
sdhhhhhhddlh....
sdhdhhhdddlh....
sdhddhdddhlh....
sdhdddddhhlh....
sdhhdddhhhlh....
sdhhhdhhhhlh....
sllllllllllh....
hhhhhhhhhhhh....
................
)"));
    DestroyWindow(panel);
    LambdaClass::current() = nullptr;
}

// The rows of the label's black ink (right of the box) in the button (in).
std::vector<int> ink_rows(HWND button) {
    const sorrelin_ui::Image shot = sorrelin_ui::capture(button);
    std::vector<int> rows;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 16; x < shot.width; ++x)
            if ((shot.pixels[static_cast<size_t>(y * shot.width + x)] & 0xFFFFFF) == 0) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST_F(Radio, LabelsAreCentredInTallButtons) {
    LambdaClass cls{"Panel", 0, reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1)};
    LambdaClass::current() = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); };
    const HINSTANCE me = GetModuleHandleA(nullptr);
    const HWND panel = CreateWindowExA(0, "Panel", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 90, nullptr, nullptr, me,
                                       nullptr);
    for (DWORD kind : {DWORD(BS_AUTOCHECKBOX), DWORD(BS_AUTORADIOBUTTON)}) {
        // Both higher than the text, one by 8 more: the same ink 4 lower.
        const HWND fits = CreateWindowExA(0, "button", "Ab", WS_CHILD | WS_VISIBLE | kind, 0, 0, 40, 30, panel,
                                          nullptr, me, nullptr);
        const HWND tall = CreateWindowExA(0, "button", "Ab", WS_CHILD | WS_VISIBLE | kind, 0, 40, 40, 38, panel,
                                          nullptr, me, nullptr);
        pump();
        std::vector<int> want = ink_rows(fits);
        ASSERT_FALSE(want.empty()) << kind;
        for (int& y : want)
            y += 4;
        EXPECT_EQ(ink_rows(tall), want) << kind;
        DestroyWindow(fits);
        DestroyWindow(tall);
    }
    DestroyWindow(panel);
    LambdaClass::current() = nullptr;
}

} // namespace
