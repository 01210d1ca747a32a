// The accelerator list: key names by table, the conflict rule between
// character and virtual-key entries, adding and removing, and the table it
// builds working in a frame by scripted keys.
#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/user/testing.h"

#include <string>
#include <vector>

using sorrelin_ui::UiTest;

namespace {

struct Accelerators : UiTest {
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
    }
    static std::string name(const YAcceleratorList& list, ACCEL a) {
        GUserText t("stale");
        list.KeyName(&a, t);
        return static_cast<const char*>(t);
    }
    static std::vector<WORD> keys_of(const YAcceleratorList& list, UINT command) {
        CPtrArray copies;
        list.GetCommandKeys(command, copies);
        std::vector<WORD> out;
        for (INT_PTR i = 0; i < copies.GetSize(); ++i) {
            out.push_back(static_cast<ACCEL*>(copies[i])->key);
            delete static_cast<ACCEL*>(copies[i]);
        }
        return out;
    }
};

TEST_F(Accelerators, KeysAreNamedCtrlShiftAltThenTheKey) {
    YAcceleratorList list;
    const struct {
        ACCEL entry;
        const char* name;
    } kNames[] = {
        {{FVIRTKEY | FCONTROL | FSHIFT, VK_F5, 1}, "Ctrl+Shift+F5"},
        {{FVIRTKEY, VK_F5, 1}, "F5"},
        {{FVIRTKEY | FALT | FSHIFT | FCONTROL, 'K', 1}, "Ctrl+Shift+Alt+K"},
        {{FVIRTKEY | FALT | FCONTROL, 'K', 1}, "Ctrl+Alt+K"},
        {{FVIRTKEY | FALT | FSHIFT, 'K', 1}, "Shift+Alt+K"},
        {{FVIRTKEY | FALT, VK_DELETE, 1}, "Alt+Delete"},
        {{FVIRTKEY | FSHIFT | FNOINVERT, VK_HOME, 1}, "Shift+Home"},
        // Characters take the key making them and its shift state.
        {{0, 'a', 1}, "A"},
        {{0, 'A', 1}, "Shift+A"},
        {{0, '?', 1}, "Shift+/"},
        {{0, 0x02, 1}, "Ctrl+B"},
        // No key makes it: the character alone, its flags ignored.
        {{FALT, 0xE9, 1}, "\xE9"},
        // A key without a name: its code.
        {{FVIRTKEY | FCONTROL, 0xE8, 1}, "Ctrl+0xE8"},
        {{FVIRTKEY, 0x1234, 1}, "0x1234"},
    };
    for (const auto& n : kNames)
        EXPECT_EQ(name(list, n.entry), n.name) << n.name;
    GUserText t("x");
    list.KeyName(nullptr, t);
    EXPECT_STREQ(static_cast<const char*>(t), "");
}

TEST_F(Accelerators, ConflictsAcrossCharactersAndVirtualKeys) {
    YAcceleratorList list;
    const ACCEL ctrlS{FVIRTKEY | FCONTROL, 'S', 10}, a{0, 'A', 11}, question{0, '?', 12}, e{0, 0xE9, 13};
    ASSERT_EQ(list.Add(&ctrlS), 1);
    ASSERT_EQ(list.Add(&a), 1);
    ASSERT_EQ(list.Add(&question), 1);
    ASSERT_EQ(list.Add(&e), 1);
    const struct {
        ACCEL entry;
        WORD owner; // 0: no conflict
    } kCases[] = {
        {{FVIRTKEY | FCONTROL, 'S', 99}, 10},
        {{FVIRTKEY | FCONTROL | FNOINVERT, 'S', 99}, 10}, // FNOINVERT ignored
        {{FVIRTKEY | FCONTROL | FSHIFT, 'S', 99}, 0},
        {{FVIRTKEY, 'S', 99}, 0},
        {{0, 0x13, 99}, 10},                              // Ctrl+S as a character
        {{FVIRTKEY, 'A', 99}, 11},                        // "A" and the plain A key
        {{FVIRTKEY | FSHIFT, 'A', 99}, 11},
        {{FVIRTKEY | FCONTROL, 'A', 99}, 0},
        {{0, 'A', 99}, 11},
        {{0, 'a', 99}, 0},                                // characters compare as they are
        {{FVIRTKEY | FSHIFT, VK_OEM_2, 99}, 12},          // "?" and its key
        {{FVIRTKEY, 0xE9, 99}, 0},                        // no key makes it: only itself
        {{0, 0xE9, 99}, 13},
    };
    for (const auto& c : kCases) {
        WORD owner = 0;
        EXPECT_EQ(list.FindConflict(&c.entry, owner), c.owner != 0) << c.entry.key << " " << int(c.entry.fVirt);
        if (c.owner) {
            EXPECT_EQ(owner, c.owner) << c.entry.key;
            EXPECT_EQ(list.Add(&c.entry), 2) << c.entry.key;
        }
    }
    EXPECT_EQ(keys_of(list, 99), std::vector<WORD>{}); // conflicts added nothing

    // Two keys of a command: removing one leaves the other.
    const ACCEL f2{FVIRTKEY, VK_F2, 10};
    ASSERT_EQ(list.Add(&f2), 1);
    EXPECT_EQ(keys_of(list, 10), (std::vector<WORD>{'S', VK_F2}));
    const ACCEL wrongFlags{FVIRTKEY | FCONTROL | FSHIFT, 'S', 10}, wrongCommand{FVIRTKEY | FCONTROL, 'S', 11};
    EXPECT_FALSE(list.Remove(&wrongFlags));
    EXPECT_FALSE(list.Remove(&wrongCommand));
    EXPECT_TRUE(list.Remove(&ctrlS));
    EXPECT_EQ(keys_of(list, 10), std::vector<WORD>{VK_F2});
    WORD owner = 0;
    EXPECT_FALSE(list.FindConflict(&ctrlS, owner));
    EXPECT_EQ(list.Add(nullptr), 0);
    EXPECT_FALSE(list.Remove(nullptr));
}

// A frame that records the commands it is given.
struct CommandFrame : CFrameWnd {
    std::vector<UINT> heard;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        if (HIWORD(wParam) == 1) heard.push_back(LOWORD(wParam));
        return CFrameWnd::OnCommand(wParam, lParam);
    }
};

TEST_F(Accelerators, TheBuiltTableFiresEveryEntryInAFrame) {
    YAcceleratorList list;
    const ACCEL entries[] = {{FVIRTKEY | FCONTROL | FSHIFT, VK_F5, 100},
                             {FVIRTKEY | FALT, 'X', 101},
                             {FVIRTKEY, VK_DELETE, 102},
                             {0, 'q', 103}};
    for (const ACCEL& a : entries)
        ASSERT_EQ(list.Add(&a), 1);
    const int tables = SorrelinAcceleratorCount();
    HACCEL table = list.BuildTable();
    ASSERT_NE(table, nullptr);
    ACCEL back[4]{};
    ASSERT_EQ(CopyAcceleratorTableA(table, back, 4), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back[i].cmd, entries[i].cmd);

    CommandFrame frame;
    ASSERT_TRUE(frame.Create(nullptr, "Keys", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200)));
    frame.m_hAccelTable = table;
    CEdit edit; // keys reach the frame's table from a focused child too
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 30), &frame, 5));
    edit.SetFocus();
    const struct {
        std::vector<UINT> held;
        UINT vk;
    } kKeys[] = {{{VK_CONTROL, VK_SHIFT}, VK_F5}, {{VK_CONTROL}, VK_F5}, {{VK_MENU}, 'X'}, {{}, 'X'},
                 {{}, VK_DELETE},                 {{}, 'Q'},             {{VK_SHIFT}, 'Q'}};
    for (const auto& k : kKeys)
        chord(k.held, k.vk);
    while (PeekMessageA(&AfxGetThread()->m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
        AfxPumpMessage();
    EXPECT_EQ(frame.heard, (std::vector<UINT>{100, 101, 102, 103}));
    // Only the keys with no entry reached the field as text.
    char text[16] = "";
    edit.GetWindowText(text, sizeof text);
    EXPECT_STREQ(text, "xQ");
    frame.m_hAccelTable = nullptr;
    frame.DestroyWindow();
    DestroyAcceleratorTable(table);
    EXPECT_EQ(SorrelinAcceleratorCount(), tables);

    // Without entries the table is empty, not missing.
    YAcceleratorList empty;
    HACCEL none = empty.BuildTable();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(CopyAcceleratorTableA(none, nullptr, 0), 0);
    DestroyAcceleratorTable(none);
}

} // namespace
