// The keyboard page as drawn in its sheet, against the pictures of
// make_keyboard_pix.py: a command chosen with its keys listed; a taken
// combination typed into the hot-key field (focused, its caret after the
// text) and the owner's name shown after Assign.
#include "keyboard_page_fixture.h"
#include "pictures.h"

using namespace keyboard_test;
using control_pictures::picture;
using sorrelin_ui::capture;
using sorrelin_ui::matches;
using sorrelin_ui::write_png;

namespace {

TEST_F(KeyboardPage, DrawnWithACommandsKeysAndATakenCombination) {
    Sheet sheet;
    CKeyboardPage* page = open(sheet);
    ASSERT_NE(page, nullptr);
    const HWND p = page->m_hWnd;
    pick(p, kCommands, 0);
    run();
    const auto shot = [](HWND w, const char* step, const char* pix) {
        const sorrelin_ui::Image got = capture(w);
        write_png(got, step);
        return matches(got, picture(pix));
    };
    EXPECT_TRUE(shot(p, "command", "keyboard_command.pix"));

    SetFocus(GetDlgItem(p, kHotKey));
    chord({VK_CONTROL}, 'N');
    run();
    EXPECT_TRUE(shot(GetDlgItem(p, kHotKey), "typed", "keyboard_hotkey_typed.pix"));
    press(p, kAssign);
    run();
    EXPECT_TRUE(shot(p, "taken", "keyboard_taken.pix"));

    sheet.DestroyWindow();
    frame.EnableWindow(TRUE);
    delete page;
}

} // namespace
