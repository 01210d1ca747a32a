// The keyboard page in a sheet on a frame, by scripted clicks and keys:
// categories list their named commands, a command its keys; a typed
// combination is assigned unless another command has it (whose name is
// shown instead); a key is removed; OK sends the table to the sheet.
#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/user/testing.h"

#include <string>
#include <vector>

using sorrelin_ui::UiTest;

namespace {

constexpr int kCategories = 1000, kCommands = 1002, kKeys = 1007, kAssignedTo = 1010, kAssignedLabel = 1015,
              kRemove = 1005, kAssign = 1004, kHotKey = 1014;

// A sheet that keeps the table its page sends.
struct Sheet : CPropertySheet {
    Sheet() : CPropertySheet("Customize") {}
    std::vector<HACCEL> tables;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_ACCELERATORSCHANGED) {
            tables.push_back(reinterpret_cast<HACCEL>(lParam));
            return lParam;
        }
        return CPropertySheet::WindowProc(message, wParam, lParam);
    }
};

struct KeyboardPage : UiTest {
    CFrameWnd frame;
    YCategoryList categories;
    YAcceleratorList* keys = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
        ASSERT_TRUE(frame.Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 600, 400)));
        keys = new YAcceleratorList;
        // A command whose category has no name for it (201), a separator.
        add("File", {100, 0, 101}, {"New", "", "Open"});
        add("Edit", {200, 201}, {"Cut"});
        for (const ACCEL& a : {ACCEL{FVIRTKEY | FCONTROL, 'N', 100}, ACCEL{FVIRTKEY, VK_F2, 100},
                               ACCEL{FVIRTKEY | FCONTROL, 'Q', 201}})
            ASSERT_EQ(keys->Add(&a), 1);
    }
    void TearDown() override {
        delete keys;
        if (frame.m_hWnd) frame.DestroyWindow();
        UiTest::TearDown();
    }
    void add(const char* name, std::vector<UINT> ids, std::vector<const char*> names) {
        auto* c = new YCategory;
        c->hInstance = nullptr;
        c->strName = name;
        for (UINT id : ids)
            c->arrIDs.Add(id);
        for (const char* n : names)
            c->arrNames.Add(n);
        categories.Add(c);
    }
    static std::vector<std::string> items(HWND page, int id) {
        std::vector<std::string> out;
        const HWND list = GetDlgItem(page, id);
        char text[128];
        for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
            SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            out.emplace_back(text);
        }
        return out;
    }
    void pick(HWND page, int id, int index) {
        RECT r{};
        SendMessageA(GetDlgItem(page, id), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        click(GetDlgItem(page, id), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void press(HWND page, int id) {
        RECT r;
        GetClientRect(GetDlgItem(page, id), &r);
        click(GetDlgItem(page, id), r.right / 2, r.bottom / 2);
    }
    // Runs the frame's loop until the script is taken.
    void run() {
        while (SorrelinScriptedEvents() > 0 || PeekMessageA(&AfxGetThread()->m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            AfxPumpMessage();
    }
    static bool enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)); }
    static bool shown(HWND page, int id) { return IsWindowVisible(GetDlgItem(page, id)); }
    static std::string text(HWND page, int id) {
        char t[128] = "";
        GetDlgItemTextA(page, id, t, sizeof t);
        return t;
    }
};

TEST_F(KeyboardPage, AssignsFreeCombinationsRemovesKeysAndSendsTheTable) {
    auto* page = static_cast<CKeyboardPage*>(RUNTIME_CLASS(CKeyboardPage)->CreateObject());
    ASSERT_NE(page, nullptr);
    page->m_pCategories = &categories;
    page->m_pAccelerators = keys;
    Sheet sheet;
    sheet.AddPage(page);
    ASSERT_TRUE(sheet.Create(&frame));
    const HWND p = page->m_hWnd;
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(frame.IsWindowEnabled()); // while the page is shown
    EXPECT_EQ(items(p, kCategories), (std::vector<std::string>{"File", "Edit"}));
    EXPECT_EQ(items(p, kCommands), (std::vector<std::string>{"New", "Open"}));
    EXPECT_TRUE(items(p, kKeys).empty());
    EXPECT_FALSE(enabled(p, kAssign));
    EXPECT_FALSE(enabled(p, kRemove));
    EXPECT_FALSE(shown(p, kAssignedTo));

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
