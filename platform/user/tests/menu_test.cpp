// Pop-up menus: their items, the tracking loop under keys and the mouse,
// handles that stay invalid, a window's menu, accelerator tables and the
// foreground window.
#include "test_util.h"

#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

// Gives a handle that was valid once, which is a different case from null or a made-up value.
HMENU menu_after_destroy() {
    HMENU m = CreatePopupMenu();
    DestroyMenu(m);
    return m;
}

// The fixture's menu has four items by position: Open (11), a separator, the greyed Gone (12) and
// Save (13). The using-declarations let the case lambdas call click and key through a Menus&.
struct Menus : UiTest {
    using UiTest::click;
    using UiTest::key;
    LambdaClass cls{"MenuTest", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)};
    HWND owner = nullptr;
    HMENU menu = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        owner = CreateWindowExA(0, "MenuTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
        SetActiveWindow(owner);
        menu = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 11, "Open"));
        ASSERT_TRUE(AppendMenuA(menu, MF_SEPARATOR, 0, nullptr));
        ASSERT_TRUE(AppendMenuA(menu, MF_STRING | MF_GRAYED, 12, "Gone"));
        ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 13, "Save"));
        pump();
    }
    void TearDown() override {
        // A test may have destroyed the menu already, and destroying it twice would fail. The
        // owner goes next, and then no menu may be left at all.
        if (IsMenu(menu)) DestroyMenu(menu);
        DestroyWindow(owner);
        LambdaClass::current() = nullptr;
        UiTest::TearDown();
        EXPECT_EQ(SorrelinMenuCount(), 0);
    }
    // Item i's middle for a menu at (100, 50): items 18 high, the
    // separator 8, inside a 1-pixel frame.
    static POINT item(int i) {
        // Each top is the one before plus that item's height, after the 1-pixel frame: 1, 1 + 18 =
        // 19, 19 + 8 = 27, 27 + 18 = 45. Save, item 3, is therefore clicked at (130, 103).
        const int tops[] = {1, 19, 27, 45};
        return POINT{130, 50 + tops[i] + 8};
    }
    // TrackPopupMenu returns only when the menu closes, so a test must queue its input first. With
    // TPM_RETURNCMD the result is the id picked, or 0 for none.
    UINT track(UINT flags = TPM_RETURNCMD) {
        return static_cast<UINT>(TrackPopupMenu(menu, flags, 100, 50, 0, owner, nullptr));
    }
};

TEST_F(Menus, KeysAndClicksPickEnabledItemsOnly) {
    struct Case {
        const char* what;
        std::function<void(Menus&)> input;
        UINT picked;
    };
    const std::vector<Case> cases = {
        {"a click on an item", [](Menus& t) { t.click(nullptr, item(3).x, item(3).y); }, 13},
        {"a click on a greyed item, then Escape",
         [](Menus& t) {
             t.click(nullptr, item(2).x, item(2).y);
             // The greyed item picks nothing and leaves the menu open, so Escape is what ends the
             // tracking loop.
             t.key(VK_ESCAPE);
         },
         0},
        {"a click on the separator, then outside", [](Menus& t) {
             t.click(nullptr, item(1).x, item(1).y);
             t.click(nullptr, 20, 20);
         }, 0},
        {"Down twice skips the separator and the greyed item",
         [](Menus& t) {
             t.key(VK_DOWN);
             // From no lit item the first Down lights Open; the second passes positions 1 and 2
             // and lights Save, which is 13.
             t.key(VK_DOWN);
             t.key(VK_RETURN);
         },
         13},
        {"Up from none wraps to the last", [](Menus& t) {
             t.key(VK_UP);
             t.key(VK_RETURN);
         }, 13},
        {"the right button picks only with TPM_RIGHTBUTTON",
         [](Menus& t) {
             t.click(nullptr, item(0).x, item(0).y, SORRELIN_BUTTON_RIGHT);
             // Without TPM_RIGHTBUTTON the right click is ignored, so the menu needs Escape to
             // close.
             t.key(VK_ESCAPE);
         },
         0},
    };
    for (const Case& c : cases) {
        // The input is queued before track() opens the menu, whose loop then reads it.
        c.input(*this);
        EXPECT_EQ(track(), c.picked) << c.what;
        // Drains what the case left behind, so that it cannot reach the next menu.
        pump();
    }
    click(nullptr, item(0).x, item(0).y, SORRELIN_BUTTON_RIGHT);
    EXPECT_EQ(track(TPM_RETURNCMD | TPM_RIGHTBUTTON), 11u);
}

TEST_F(Menus, APickIsPostedToTheOwnerAfterTheMenuAsks) {
    std::vector<std::pair<UINT, WPARAM>> got;
    LambdaClass::current() = [&](HWND w, UINT m, WPARAM wp, LPARAM lp) {
        // The window is not checked, so a message sent to anything but the owner would also show
        // up and fail the comparison.
        if (m == WM_INITMENUPOPUP || m == WM_COMMAND) got.emplace_back(m, wp);
        return DefWindowProcA(w, m, wp, lp);
    };
    click(nullptr, item(0).x, item(0).y);
    // Without TPM_RETURNCMD the result says only that tracking worked. The pick arrives as a
    // posted WM_COMMAND, so pump() must run before got is compared.
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 100, 50, 0, owner, nullptr));
    pump();
    EXPECT_EQ(got, (std::vector<std::pair<UINT, WPARAM>>{{WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu)},
                                                         {WM_COMMAND, 11}}));
    // A menu near the screen's corner moves inside it.
    then([&] {
        // A point 4 pixels inside the corner of the 1024 by 768 screen, which the menu covers once
        // it has been moved.
        HWND popup = WindowFromPoint(POINT{1020, 764});
        ASSERT_NE(popup, nullptr);
        RECT r;
        GetWindowRect(popup, &r);
        // Opened at (1000, 750) the menu would run off the screen, so it is shifted until its
        // right and bottom edges touch the screen's.
        EXPECT_EQ(r.right, 1024);
        EXPECT_EQ(r.bottom, 768);
    });
    key(VK_ESCAPE);
    // Escape picks nothing, yet the call still succeeds, as it does for a pick when no command is
    // asked for.
    EXPECT_TRUE(TrackPopupMenu(menu, TPM_NONOTIFY, 1000, 750, 0, owner, nullptr));
    pump();
}

TEST_F(Menus, ItemsStatesAndHandles) {
    char text[8];
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    // The separator was added with id 0 but has no command, so it answers -1.
    EXPECT_EQ(GetMenuItemID(menu, 1), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(menu, 12, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    // The size counts the closing zero: 3 leaves room for two letters, and the result is the
    // number copied.
    EXPECT_EQ(GetMenuStringA(menu, 3, text, 3, MF_BYPOSITION), 2);
    EXPECT_STREQ(text, "Sa");
    // EnableMenuItem returns the state from before the change, and -1 when no item has the id.
    EXPECT_EQ(EnableMenuItem(menu, 12, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    // MF_STRING and MF_ENABLED are both 0, so a plain enabled item has state 0.
    EXPECT_EQ(GetMenuState(menu, 2, MF_BYPOSITION), 0u);
    EXPECT_EQ(EnableMenuItem(menu, 99, MF_BYCOMMAND), -1);

    EXPECT_TRUE(SetMenu(owner, menu));
    EXPECT_EQ(GetMenu(owner), menu);
    HMENU gone = menu;
    EXPECT_TRUE(DestroyMenu(menu));
    menu = nullptr;
    // Destroying a menu that is attached to a window also clears it from the window.
    EXPECT_EQ(GetMenu(owner), nullptr);
    EXPECT_FALSE(DestroyMenu(gone));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
    EXPECT_FALSE(AppendMenuA(gone, MF_STRING, 1, "x"));
    EXPECT_FALSE(TrackPopupMenu(gone, 0, 0, 0, 0, owner, nullptr));
    // The new menu's handle is not kept, so the line below has to work it out.
    EXPECT_NE(CreatePopupMenu(), gone) << "handles are never reused";
    // This frees the menu just made, and relies on handles being given out one after another: gone
    // + 1 is right only because no other menu was made in between. If it were wrong, TearDown's
    // count would not be 0.
    DestroyMenu(reinterpret_cast<HMENU>(reinterpret_cast<uintptr_t>(gone) + 1));
}

// A bar with a nested pop-up: File (Open, Recent (One, Two), Exit), Help.
struct MenuTree {
    // There is no destructor. Each test must destroy bar, which takes file and recent with it, or
    // give it to a window that will.
    HMENU bar = CreateMenu(), file = CreatePopupMenu(), recent = CreatePopupMenu();
    MenuTree() {
        AppendMenuA(recent, MF_STRING, 31, "One");
        AppendMenuA(recent, MF_STRING | MF_GRAYED, 32, "Two");
        AppendMenuA(file, MF_STRING, 21, "&Open");
        AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
        AppendMenuA(file, MF_STRING, 23, "E&xit");
        // File is greyed so that its state shows the flag together with the item count.
        AppendMenuA(bar, MF_POPUP | MF_GRAYED, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_STRING, 40, "&Help");
    }
};

std::string menu_string(HMENU m, UINT item, UINT flags) {
    // The filler text would come back if the call reported a length without writing anything. No
    // item, or an empty text, gives an empty string.
    char text[32] = "unchanged";
    const int n = GetMenuStringA(m, item, text, sizeof text, flags);
    return n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
}

TEST_F(Menus, PopUpsNestWithTheirIdsStatesAndStrings) {
    MenuTree t;
    const UINT none = static_cast<UINT>(-1);
    struct Case {
        const char* what;
        UINT got, expected;
    };
    // The calls run while this table is built, before the inserts below change the tree. File has
    // three items, so its state is 3 in the high byte plus its flags. Lookups by command go down
    // into pop-ups and come back up: 23 stands after Recent in File, so the search must leave
    // Recent again to find it.
    const Case cases[] = {
        {"a pop-up has no command", GetMenuItemID(t.bar, 0), none},
        {"a command keeps its id", GetMenuItemID(t.bar, 1), 40},
        {"a nested command", GetMenuItemID(t.file, 2), 23},
        {"a pop-up's state: its count in the high byte", GetMenuState(t.bar, 0, MF_BYPOSITION),
         (3u << 8) | MF_POPUP | MF_GRAYED},
        {"a nested pop-up", GetMenuState(t.file, 1, MF_BYPOSITION), (2u << 8) | MF_POPUP},
        {"by command, two levels down", GetMenuState(t.bar, 32, MF_BYCOMMAND), MF_GRAYED},
        {"by command, after a nested pop-up", GetMenuState(t.bar, 23, MF_BYCOMMAND), 0},
        {"by command, none", GetMenuState(t.bar, 99, MF_BYCOMMAND), none},
        {"counts", static_cast<UINT>(GetMenuItemCount(t.file)), 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_EQ(GetSubMenu(t.bar, 0), t.file);
    EXPECT_EQ(GetSubMenu(t.file, 1), t.recent);
    // Help is a plain command, position 2 is past the end and -1 is before the start: all three
    // have no sub-menu.
    EXPECT_EQ(GetSubMenu(t.bar, 1), nullptr);
    EXPECT_EQ(GetSubMenu(t.bar, 2), nullptr);
    EXPECT_EQ(GetSubMenu(t.bar, -1), nullptr);
    EXPECT_EQ(menu_string(t.bar, 0, MF_BYPOSITION), "&File");
    EXPECT_EQ(menu_string(t.file, 1, MF_BYPOSITION), "&Recent");
    EXPECT_EQ(menu_string(t.bar, 31, MF_BYCOMMAND), "One");
    // With no buffer the call gives the text's length; the & counts, so "&File" is 5.
    EXPECT_EQ(GetMenuStringA(t.bar, 0, nullptr, 0, MF_BYPOSITION), 5);

    // Inserting: by position, past the end, and before a nested command.
    EXPECT_TRUE(InsertMenuA(t.bar, 0, MF_BYPOSITION | MF_STRING, 41, "First"));
    // A position past the end appends, whereas an unknown command id, as in 471, makes the insert
    // fail.
    EXPECT_TRUE(InsertMenuA(t.bar, 99, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr));
    // Command 32 is in Recent, so the new item goes there, before Two, and not into the bar the
    // call names.
    EXPECT_TRUE(InsertMenuA(t.bar, 32, MF_BYCOMMAND | MF_STRING, 33, "Half"));
    EXPECT_FALSE(InsertMenuA(t.bar, 99, MF_BYCOMMAND | MF_STRING, 34, "Nowhere"));
    EXPECT_EQ(GetMenuItemID(t.bar, 0), 41u);
    // The bar is now First, File, Help, separator.
    EXPECT_EQ(GetMenuState(t.bar, 3, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(t.recent, 1), 33u);
    EXPECT_EQ(GetMenuItemCount(t.recent), 3);

    EXPECT_EQ(SorrelinMenuCount(), 4); // the fixture's pop-up too
    // Destroying the top frees the whole tree, leaving only the fixture's menu.
    EXPECT_TRUE(DestroyMenu(t.bar));
    EXPECT_FALSE(IsMenu(t.file));
    EXPECT_FALSE(IsMenu(t.recent));
    EXPECT_EQ(SorrelinMenuCount(), 1);
}

TEST_F(Menus, ASubMenuHasOneOwnerAndNoLoops) {
    MenuTree t;
    HMENU loose = CreatePopupMenu();
    struct Case {
        const char* what;
        HMENU into, sub;
        DWORD error;
    };
    // The bar and loose have no owner, so only a check for loops can refuse them. Adding the bar
    // to Recent would close the ring bar, File, Recent, bar.
    const Case refused[] = {
        {"owned already", t.bar, t.recent, ERROR_INVALID_PARAMETER},
        {"itself", loose, loose, ERROR_INVALID_PARAMETER},
        {"its own owner", t.recent, t.file, ERROR_INVALID_PARAMETER},
        {"the top of its tree", t.recent, t.bar, ERROR_INVALID_PARAMETER},
        {"a destroyed menu", t.bar, menu_after_destroy(), ERROR_INVALID_MENU_HANDLE},
    };
    for (const Case& c : refused) {
        const int before = GetMenuItemCount(c.into);
        // Clears the error of the row before, so that each row must set its own.
        SetLastError(0);
        EXPECT_FALSE(AppendMenuA(c.into, MF_POPUP, reinterpret_cast<UINT_PTR>(c.sub), "x")) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
        // A refused call must not leave half an item behind.
        EXPECT_EQ(GetMenuItemCount(c.into), before) << c.what;
    }
    // A sub-menu destroyed on its own leaves its item naming nothing.
    EXPECT_TRUE(DestroyMenu(t.recent));
    // The item stays and still counts as a pop-up, now with 0 in its count byte, and the commands
    // that were below it are no longer found.
    EXPECT_EQ(GetSubMenu(t.file, 1), nullptr);
    EXPECT_EQ(GetMenuState(t.file, 1, MF_BYPOSITION), static_cast<UINT>(MF_POPUP));
    EXPECT_EQ(GetMenuState(t.bar, 31, MF_BYCOMMAND), static_cast<UINT>(-1));
    // This works only if the refused calls above left loose without an owner. From here on the bar
    // owns it and destroys it.
    EXPECT_TRUE(AppendMenuA(t.bar, MF_POPUP, reinterpret_cast<UINT_PTR>(loose), "Loose"));
    EXPECT_TRUE(DestroyMenu(t.bar));
    EXPECT_FALSE(IsMenu(loose));
    EXPECT_EQ(SorrelinMenuCount(), 1);
}

TEST_F(Menus, DeepMenusBuildFindAndFree) {
    // The deeper chain checks that finding and freeing still work 2000 levels down.
    for (const int depth : {100, 2000}) {
        HMENU top = CreatePopupMenu(), at = top;
        // Starting at 1 adds depth - 1 menus below top, so the chain has depth menus and the count
        // is one more with the fixture's.
        for (int i = 1; i < depth; ++i) {
            HMENU sub = CreatePopupMenu();
            // A command before each pop-up makes every level hold something to search past on the
            // way down.
            ASSERT_TRUE(AppendMenuA(at, MF_STRING, static_cast<UINT>(i), "before"));
            ASSERT_TRUE(AppendMenuA(at, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "deeper"));
            at = sub;
        }
        ASSERT_TRUE(AppendMenuA(at, MF_STRING, 1000000, "bottom"));
        EXPECT_EQ(SorrelinMenuCount(), depth + 1);
        EXPECT_EQ(menu_string(top, 1000000, MF_BYCOMMAND), "bottom") << depth;
        // An id that is nowhere makes the search go through every level before it gives up.
        EXPECT_EQ(GetMenuState(top, 123456789, MF_BYCOMMAND), static_cast<UINT>(-1)) << depth;
        EXPECT_TRUE(DestroyMenu(top));
        EXPECT_EQ(SorrelinMenuCount(), 1) << depth;
    }
}

TEST_F(Menus, AWindowsMenuGoesWithTheWindow) {
    MenuTree t;
    HWND w = CreateWindowExA(0, "MenuTest", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, GetModuleHandleA(nullptr),
                             nullptr);
    HWND kept = CreateWindowExA(0, "MenuTest", "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(SetMenu(w, t.bar));
    ASSERT_TRUE(SetMenu(kept, menu));
    // Detaching hands the menu back to the test, so destroying kept does not touch it and TearDown
    // can free it.
    ASSERT_TRUE(SetMenu(kept, nullptr)); // set aside: not destroyed
    HWND child = CreateWindowExA(0, "MenuTest", "", WS_CHILD, 0, 0, 5, 5, w, nullptr, GetModuleHandleA(nullptr),
                                 nullptr);
    EXPECT_FALSE(SetMenu(child, menu)) << "a child's menu is its id";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CHILD_WINDOW_MENU));
    // The child goes with w, and so does the bar with everything nested in it.
    DestroyWindow(w);
    DestroyWindow(kept);
    EXPECT_FALSE(IsMenu(t.bar));
    EXPECT_FALSE(IsMenu(t.recent));
    EXPECT_TRUE(IsMenu(menu));
    EXPECT_EQ(SorrelinMenuCount(), 1);
}

TEST_F(Menus, AcceleratorTablesAndTheForegroundWindow) {
    // The ids equal some in the fixture's menu, but nothing links the table to it.
    const ACCEL entries[] = {{FVIRTKEY | FCONTROL, 'S', 13}, {FVIRTKEY, VK_F12, 11}};
    HACCEL t = CreateAcceleratorTableA(entries, 2);
    ASSERT_NE(t, nullptr);
    // A negative count makes no table, so the count of 1 below is for the first call alone.
    EXPECT_EQ(CreateAcceleratorTableA(entries, -1), nullptr);
    ACCEL back[2]{};
    // The copy keeps the order of the entries, and the result is the number copied.
    EXPECT_EQ(CopyAcceleratorTableA(t, back, 2), 2);
    EXPECT_EQ(back[1].key, VK_F12);
    EXPECT_EQ(back[0].cmd, 13);
    EXPECT_EQ(SorrelinAcceleratorCount(), 1);
    EXPECT_TRUE(DestroyAcceleratorTable(t));
    EXPECT_FALSE(DestroyAcceleratorTable(t));
    EXPECT_EQ(SorrelinAcceleratorCount(), 0);

    HWND other = CreateWindowExA(0, "MenuTest", "", WS_POPUP | WS_VISIBLE, 300, 0, 100, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    HWND child = CreateWindowExA(0, "MenuTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, other, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
    // Showing a new window does not activate it; the owner has been in front since SetUp.
    EXPECT_EQ(GetForegroundWindow(), owner);
    EXPECT_TRUE(SetForegroundWindow(child));
    // A child cannot be the foreground window, so its top-level window is brought forward instead.
    EXPECT_EQ(GetForegroundWindow(), other);
    deactivate_app();
    pump();
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    // Takes the child with it; TearDown destroys only the owner.
    DestroyWindow(other);
}

} // namespace
