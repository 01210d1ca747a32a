// Dialogs and the keyboard: Tab and Shift+Tab over the tab stops, Enter to
// the default button, Escape to IDCANCEL, modal dialogs that disable their
// owner and give it back, the template's font sent to the controls, push
// buttons, statics and captions.
#include "test_util.h"

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

const char kForm[] = "DIALOG FORM 0 0 120 60\n"
                     "STYLE WS_POPUP | WS_CAPTION | DS_MODALFRAME\n"
                     "CAPTION \"Form\"\n"
                     "FONT 8 \"MS Sans Serif\"\n"
                     "{\n"
                     "  CONTROL 10 \"edit\" WS_VISIBLE | WS_TABSTOP | WS_BORDER 4 4 50 12 \"first\"\n"
                     "  CONTROL 11 \"edit\" WS_VISIBLE | WS_TABSTOP | WS_BORDER 4 20 50 12 \"second\"\n"
                     "  CONTROL 12 \"static\" WS_VISIBLE 60 4 50 10 \"&Label\"\n"
                     "  CONTROL 13 \"edit\" WS_TABSTOP | WS_BORDER 4 36 50 12 \"hidden\"\n"
                     "  CONTROL 1 \"button\" WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON 60 20 50 14 \"OK\"\n"
                     "  CONTROL 2 \"button\" WS_VISIBLE | WS_TABSTOP 60 38 50 14 \"Cancel\"\n"
                     "}\n";

struct Record {
    std::vector<WORD> commands;
    HWND dialog = nullptr;
    bool end_on_command = true;
};
Record record;

INT_PTR CALLBACK form_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        record.dialog = dialog;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        record.commands.push_back(LOWORD(wParam));
        if (record.end_on_command) EndDialog(dialog, LOWORD(wParam) + 100);
        return TRUE;
    }
    return FALSE;
}

struct DialogKeys : UiTest {
    LambdaClass cls{"Owner", 0, reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1)};
    HWND owner = nullptr;
    HMODULE res = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        LambdaClass::current() = nullptr;
        record = {};
        owner = CreateWindowExA(0, "Owner", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        SetActiveWindow(owner);
        res = compile(kForm);
        ASSERT_NE(res, nullptr);
    }
    void TearDown() override {
        UiTest::TearDown();
        FreeLibrary(res);
    }
    HWND item(int id) const { return GetDlgItem(record.dialog, id); }
    static std::pair<DWORD, DWORD> selection(HWND e) {
        DWORD from = 0, to = 0;
        SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
        return {from, to};
    }
};

TEST_F(DialogKeys, TabsEnterAndEscapeInAModalDialog) {
    std::vector<int> focus;
    auto note = [&] { focus.push_back(GetDlgCtrlID(GetFocus())); };
    then([&] {
        note();
        EXPECT_FALSE(IsWindowEnabled(owner));
        EXPECT_EQ(GetActiveWindow(), record.dialog);
    });
    key(VK_TAB);
    then(note);
    key_down(VK_SHIFT);
    key(VK_TAB);
    key_up(VK_SHIFT);
    then(note);
    key(VK_TAB);
    key(VK_TAB);
    then([&] {
        note();
        // The focused push button is the default one now.
        EXPECT_EQ(GetWindowLongA(item(1), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    });
    key(VK_TAB);
    then([&] {
        note();
        EXPECT_EQ(GetWindowLongA(item(2), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        EXPECT_EQ(GetWindowLongA(item(1), GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
        record.end_on_command = false;
    });
    key(VK_TAB); // round to the first edit; the default returns to OK
    key(VK_RETURN);
    then([&] {
        note();
        EXPECT_EQ(GetWindowLongA(item(1), GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
        record.end_on_command = true;
    });
    key(VK_ESCAPE);
    clear_log();
    const INT_PTR r = DialogBoxParamA(res, "FORM", owner, form_proc, 0);
    pump(); // Escape's release, to the owner
    EXPECT_EQ(r, IDCANCEL + 100);
    ASSERT_EQ(focus.size(), 6u);
    EXPECT_EQ(focus[0], 10); // WM_INITDIALOG chose the first tab stop
    EXPECT_EQ(focus[1], 11);
    EXPECT_EQ(focus[2], 10);
    EXPECT_EQ(focus[3], 1);  // the invisible edit and the static are passed over
    EXPECT_EQ(focus[4], 2);
    EXPECT_EQ(focus[5], 10);
    EXPECT_EQ(record.commands, (std::vector<WORD>{IDOK, IDCANCEL}));
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(GetActiveWindow(), owner);
    EXPECT_EQ(GetFocus(), owner);
    EXPECT_FALSE(IsWindow(record.dialog));
}

TEST_F(DialogKeys, KeysSelectAnEditsTextAndEnterPressesTheFocusedButton) {
    key(VK_TAB);
    then([&] { EXPECT_EQ(selection(item(11)), (std::pair<DWORD, DWORD>{0, 6})); });
    key(VK_TAB);
    key(VK_TAB);
    key(VK_RETURN); // Cancel has the focus
    EXPECT_EQ(DialogBoxParamA(res, "FORM", owner, form_proc, 0), IDCANCEL + 100);
    pump();
    EXPECT_EQ(record.commands, (std::vector<WORD>{IDCANCEL}));

    // The template's font reached every control.
    record = {};
    then([&] {
        const auto font = reinterpret_cast<HFONT>(SendMessageA(item(10), WM_GETFONT, 0, 0));
        EXPECT_NE(font, nullptr);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(item(1), WM_GETFONT, 0, 0)), font);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageA(item(12), WM_GETFONT, 0, 0)), font);
        EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
        // A disabled default button beeps instead of being pressed.
        EnableWindow(item(1), FALSE);
    });
    key(VK_RETURN);
    then([&] { EXPECT_EQ(beeps().size(), 1u); EXPECT_TRUE(record.commands.empty()); });
    key(VK_SPACE); // typed into the edit; the dialog stays
    then([&] { EndDialog(record.dialog, 5); });
    EXPECT_EQ(DialogBoxParamA(res, "FORM", owner, form_proc, 0), 5);
    // The dialog's font went with it (UiTest counts the GDI objects).
}

TEST_F(DialogKeys, ALoopThatFindsNothingUnwinds) {
    expect_idle_quits(1);
    EXPECT_EQ(DialogBoxParamA(res, "FORM", owner, form_proc, 0), 0);
    // The owner heard that the loop found nothing to do.
    bool idle = false;
    for (const auto& d : log())
        idle = idle || (d.window == owner && d.message == WM_ENTERIDLE && d.wParam == MSGF_DIALOGBOX);
    EXPECT_TRUE(idle);
    EXPECT_FALSE(IsWindow(record.dialog));
    EXPECT_TRUE(IsWindowEnabled(owner));
    MSG m;
    EXPECT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)); // the quit was posted again
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(DialogBoxParamA(res, "MISSING", owner, form_proc, 0), -1);
}

TEST_F(DialogKeys, PushButtonsClickByMouseSpaceAndMessage) {
    then([&] {
        SendMessageA(item(2), BM_CLICK, 0, 0);
        EXPECT_EQ(GetFocus(), item(2));
    });
    key(VK_SPACE); // on Cancel, which has the focus now
    then([&] {
        click(item(1), 5, 5);
        then([&] { EndDialog(record.dialog, 0); });
    });
    record.end_on_command = false;
    DialogBoxParamA(res, "FORM", owner, form_proc, 0);
    EXPECT_EQ(record.commands, (std::vector<WORD>{IDCANCEL, IDCANCEL, IDOK}));
}

// The caption bar: active colour with the title in caption text, inactive
// once the owner is active again; the default button's black ring; the
// static's text from its left.
TEST_F(DialogKeys, CaptionsButtonsAndStaticsPaint) {
    then([&] {
        pump();
        const auto img = sorrelin_ui::capture(record.dialog);
        sorrelin_ui::write_png(img, "active");
        EXPECT_EQ(img.at(img.width - 6, 6), 0x000080u); // active caption
        int text = 0;
        for (int x = 3; x < 60; ++x)
            for (int y = 3; y < 20; ++y)
                text += img.at(x, y) == 0xFFFFFFu;
        EXPECT_GT(text, 20); // the title's ink
        RECT ok;
        GetWindowRect(item(1), &ok);
        const auto button = sorrelin_ui::capture(item(1));
        EXPECT_EQ(button.at(0, 0), 0x000000u);                 // the default ring
        EXPECT_EQ(button.at(1, 1), 0xFFFFFFu);                 // the raised edge
        EXPECT_EQ(button.at(button.width / 2, 2), 0xDFDFDFu);  // its inner light edge
        const auto label = sorrelin_ui::capture(item(12));
        int first = -1;
        for (int x = 0; x < label.width && first < 0; ++x)
            for (int y = 0; y < 12; ++y)
                if (label.at(x, y) == 0x000000u) {
                    first = x;
                    break;
                }
        EXPECT_EQ(first, 1); // "L" of "&Label" from the left, its prefix underlined below
        int underline = 0;
        for (int x = 0; x < 6; ++x)
            underline += label.at(x, 12) == 0x000000u;
        EXPECT_EQ(underline, 6);
        EndDialog(record.dialog, 0);
    });
    DialogBoxParamA(res, "FORM", owner, form_proc, 0);
    // A caption of a window that is not active.
    const HWND other = CreateWindowExA(0, "Owner", "Other", WS_POPUP | WS_CAPTION | WS_VISIBLE, 10, 10, 100, 50,
                                       nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    pump();
    const auto inactive = sorrelin_ui::capture(other);
    sorrelin_ui::write_png(inactive, "inactive");
    EXPECT_EQ(inactive.at(inactive.width - 6, 6), 0x808080u);
    // The caption is part of the frame: the client starts below it.
    RECT r{0, 0, 100, 50};
    AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION, FALSE, 0);
    EXPECT_EQ(r.top, -3 - GetSystemMetrics(SM_CYCAPTION));
    EXPECT_EQ(r.left, -3);
}

// A child dialog (DS_CONTROL, WS_CHILD) of a window that is no dialog: its
// tab stops run from a combo box's edit as from the combo box, and its
// controls are tab stops of an enclosing dialog in their place.
TEST_F(DialogKeys, TabItemsOfAChildDialogTakeAComboBoxForItsEdit) {
    HMODULE m = compile("DIALOG 5 0 0 100 20 STYLE WS_CHILD | WS_VISIBLE | DS_CONTROL\n{\n"
                        "  CONTROL 20 \"edit\" WS_VISIBLE | WS_TABSTOP 0 0 20 10 \"\"\n"
                        "  CONTROL 21 \"combobox\" WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN 25 0 30 40 \"\"\n"
                        "  CONTROL 22 \"edit\" WS_VISIBLE | WS_TABSTOP 60 0 20 10 \"\"\n}\n"
                        "DIALOG 6 0 0 100 40 STYLE WS_POPUP | WS_VISIBLE\n"
                        "{ CONTROL 30 \"edit\" WS_VISIBLE | WS_TABSTOP 0 30 20 10 \"\" }\n",
                        "child");
    ASSERT_NE(m, nullptr);
    const HWND child = CreateDialogParamA(m, MAKEINTRESOURCEA(5), owner, nullptr, 0);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(GetParent(child), owner);
    EXPECT_TRUE(GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
    const HWND combo = GetDlgItem(child, 21), combo_edit = GetWindow(combo, GW_CHILD);
    ASSERT_NE(combo_edit, nullptr);
    char name[16] = {};
    GetClassNameA(combo_edit, name, sizeof name);
    EXPECT_STREQ(name, "Edit");
    EXPECT_EQ(GetNextDlgTabItem(child, combo_edit, FALSE), GetDlgItem(child, 22));
    EXPECT_EQ(GetNextDlgTabItem(child, combo_edit, TRUE), GetDlgItem(child, 20));
    EXPECT_EQ(GetNextDlgTabItem(child, nullptr, TRUE), GetDlgItem(child, 22));
    EXPECT_EQ(GetNextDlgTabItem(child, nullptr, FALSE), GetDlgItem(child, 20));
    const HWND outer = CreateDialogParamA(m, MAKEINTRESOURCEA(6), nullptr, nullptr, 0);
    ASSERT_NE(outer, nullptr);
    SetParent(child, outer);
    EXPECT_EQ(GetNextDlgTabItem(outer, GetDlgItem(outer, 30), FALSE), GetDlgItem(child, 20));
    EXPECT_EQ(GetNextDlgTabItem(outer, GetDlgItem(child, 22), FALSE), GetDlgItem(outer, 30));
    DestroyWindow(outer);
    FreeLibrary(m);
}

} // namespace
