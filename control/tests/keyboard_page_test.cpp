// The keyboard page in a sheet on a frame, by scripted clicks and keys:
// categories list their named commands, a command its keys; a typed
// combination is assigned unless another command has it (whose name is
// shown instead); a key is removed; OK sends the table to the sheet.
#include "keyboard_page_fixture.h"

using namespace keyboard_test;

namespace {

TEST_F(KeyboardPage, AssignsFreeCombinationsRemovesKeysAndSendsTheTable) {
    Sheet sheet;
    CKeyboardPage* page = open(sheet);
    ASSERT_NE(page, nullptr);
    const HWND p = page->m_hWnd;
    EXPECT_FALSE(frame.IsWindowEnabled()); // while the page is shown
    EXPECT_EQ(items(p, kCategories), (std::vector<std::string>{"File", "Edit"}));
    EXPECT_EQ(items(p, kCommands), (std::vector<std::string>{"New", "Open"}));
    EXPECT_TRUE(items(p, kKeys).empty());
    EXPECT_FALSE(enabled(p, kAssign));
    EXPECT_FALSE(enabled(p, kRemove));
    EXPECT_FALSE(shown(p, kAssignedTo));
    // The description in the page's font made light.
    LOGFONTA font{}, light{};
    ASSERT_TRUE(GetObjectA(reinterpret_cast<HFONT>(SendMessageA(p, WM_GETFONT, 0, 0)), sizeof font, &font));
    ASSERT_TRUE(GetObjectA(reinterpret_cast<HFONT>(SendDlgItemMessageA(p, kDescription, WM_GETFONT, 0, 0)),
                           sizeof light, &light));
    EXPECT_EQ(light.lfWeight, FW_LIGHT);
    EXPECT_EQ(light.lfHeight, font.lfHeight);
    EXPECT_STREQ(light.lfFaceName, font.lfFaceName);

    pick(p, kCommands, 0);
    run();
    EXPECT_EQ(items(p, kKeys), (std::vector<std::string>{"Ctrl+N", "F2"}));
    EXPECT_TRUE(enabled(p, kAssign));
    EXPECT_FALSE(enabled(p, kRemove));

    // Shift+X alone is refused by the field and becomes Ctrl+Shift+X.
    SetFocus(GetDlgItem(p, kHotKey));
    chord({VK_SHIFT}, 'X');
    press(p, kAssign);
    run();
    EXPECT_EQ(items(p, kKeys), (std::vector<std::string>{"Ctrl+N", "F2", "Ctrl+Shift+X"}));
    WORD owner = 0;
    const ACCEL x{FVIRTKEY | FCONTROL | FSHIFT, 'X', 7};
    EXPECT_TRUE(keys->FindConflict(&x, owner));
    EXPECT_EQ(owner, 100);

    // Taken combinations: the owner's name, or the fallback when its
    // category names fewer commands; nothing assigned.
    const struct {
        UINT vk;
        const char* owner;
    } kTaken[] = {{'Q', "Command"}, {'N', "New"}};
    for (const auto& t : kTaken) {
        SetFocus(GetDlgItem(p, kHotKey));
        chord({VK_CONTROL}, t.vk);
        press(p, kAssign);
        run();
        EXPECT_TRUE(shown(p, kAssignedTo)) << t.owner;
        EXPECT_TRUE(shown(p, kAssignedLabel)) << t.owner;
        EXPECT_EQ(text(p, kAssignedTo), t.owner);
        EXPECT_EQ(items(p, kKeys).size(), 3u);
    }

    // Removing one of the keys leaves the others.
    pick(p, kKeys, 1);
    run();
    EXPECT_TRUE(enabled(p, kRemove));
    press(p, kRemove);
    run();
    EXPECT_EQ(items(p, kKeys), (std::vector<std::string>{"Ctrl+N", "Ctrl+Shift+X"}));
    EXPECT_FALSE(enabled(p, kRemove));
    const ACCEL f2{FVIRTKEY, VK_F2, 100};
    EXPECT_FALSE(keys->FindConflict(&f2, owner));

    // Another category: its named commands only; nothing to assign yet.
    pick(p, kCategories, 1);
    run();
    EXPECT_EQ(items(p, kCommands), std::vector<std::string>{"Cut"});
    EXPECT_TRUE(items(p, kKeys).empty());
    EXPECT_FALSE(enabled(p, kAssign));

    // OK: the table of every key goes to the sheet.
    page->OnOK();
    ASSERT_EQ(sheet.tables.size(), 1u);
    EXPECT_EQ(CopyAcceleratorTableA(sheet.tables[0], nullptr, 0), 3);
    DestroyAcceleratorTable(sheet.tables[0]);
    sheet.DestroyWindow();
    frame.EnableWindow(TRUE);
    delete page;
}

} // namespace
