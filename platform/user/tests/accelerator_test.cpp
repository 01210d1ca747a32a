// Accelerator tables loaded from resources and translating scripted keys
// into commands: every entry fires its command and nothing else does;
// damaged tables are refused.
#include "test_util.h"

#include "sorrelin/win32/resources.h"

#include <fstream>
#include <string>
#include <vector>

using namespace usertest;
using sorrelin_ui::UiTest;

namespace {

// Drives accelerator tables through a real message loop and collects the WM_COMMAND messages that
// come out. SetUp installs the window handler before creating the focused window that receives the
// keys, and run_keys empties the queue through the table held by the fixture. The first test
// presses chords against a compiled table. The second feeds hand-built resource bytes to the
// loader, then tries an empty table and bad arguments. A table left in the fixture is destroyed by
// TearDown, so a test stores it there instead of freeing it.
struct Accelerators : UiTest {
    LambdaClass cls{"AccelTest", 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)};
    HWND top = nullptr;
    HACCEL table = nullptr;
    std::vector<WPARAM> commands;
    void SetUp() override {
        UiTest::SetUp();
        LambdaClass::current() = [this](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
            if (m == WM_COMMAND) commands.push_back(wp);
            return DefWindowProcA(w, m, wp, lp);
        };
        top = CreateWindowExA(0, "AccelTest", "", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr);
        SetFocus(top);
    }
    void TearDown() override {
        LambdaClass::current() = nullptr;
        if (table) DestroyAcceleratorTable(table);
        UiTest::TearDown();
    }
    // The message loop of an application with an accelerator table.
    void run_keys() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A translated key must not go on to TranslateMessage or the window as well. Character
            // entries match WM_CHAR, which TranslateMessage queues and a later turn of this loop
            // picks up.
            if (TranslateAcceleratorA(top, table, &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
};

TEST_F(Accelerators, EveryEntryFiresItsCommandAndNothingElseDoes) {
    // Six entries of two kinds: those with VIRTKEY compare the key and the exact modifiers, the
    // last two compare the character the keyboard produces.
    const HMODULE res = compile("ACCELERATORS 5 {\n"
                                "  VK_F5 100 VIRTKEY CONTROL SHIFT\n"
                                "  \"S\" 101 VIRTKEY CONTROL\n"
                                "  VK_DELETE 102 VIRTKEY\n"
                                "  \"x\" 103 VIRTKEY ALT\n"
                                "  \"?\" 104\n"
                                "  \"^B\" 105 }\n",
                                "accel");
    ASSERT_NE(res, nullptr);
    table = LoadAcceleratorsA(res, MAKEINTRESOURCE(5));
    ASSERT_NE(table, nullptr);
    // A null buffer asks for the number of entries without copying them.
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 6);
    // Near misses sit beside the hits: a modifier too many or too few must give no command. Shift
    // with VK_OEM_2 types the question mark, and Ctrl with B the control character that "^B"
    // names.
    const struct {
        std::vector<UINT> held;
        UINT vk;
        WORD command; // 0: none
    } kKeys[] = {
        {{VK_CONTROL, VK_SHIFT}, VK_F5, 100}, {{VK_CONTROL}, VK_F5, 0},     {{}, VK_F5, 0},
        {{VK_CONTROL}, 'S', 101},             {{VK_CONTROL, VK_SHIFT}, 'S', 0}, {{}, 'S', 0},
        {{}, VK_DELETE, 102},                 {{VK_SHIFT}, VK_DELETE, 0},   {{VK_MENU}, 'X', 103},
        {{VK_SHIFT}, VK_OEM_2, 104},          {{}, VK_OEM_2, 0},            {{VK_CONTROL}, 'B', 105},
    };
    for (const auto& k : kKeys) {
        commands.clear();
        chord(k.held, k.vk);
        run_keys();
        // The high word 1 tells an accelerator from a menu pick, so Ctrl+S has to arrive as
        // 0x10065: command 101 with 1 above it.
        const std::vector<WPARAM> want = k.command ? std::vector<WPARAM>{MAKEWPARAM(k.command, 1)}
                                                   : std::vector<WPARAM>{};
        EXPECT_EQ(commands, want) << k.vk << " with " << k.held.size();
    }
    FreeLibrary(res);
}

TEST_F(Accelerators, DamagedTablesAreRefusedAndAnEmptyOneIsATable) {
    const HMODULE res = compile("ACCELERATORS 1 { \"a\" 1 }\n", "accel_good");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(LoadAcceleratorsA(res, MAKEINTRESOURCE(2)), nullptr); // not there
    FreeLibrary(res);
    // Hand-made resource files: a table of the given bytes as accelerators 1.
    const auto load = [](const std::vector<uint8_t>& bytes) {
        // The length is passed because the header contains zero bytes, at which a plain C string
        // would end.
        std::string file("SRES\x02\0\0\0\x01\0\0\0", 12);
        const auto put32 = [&](uint32_t v) {
            // Writes the lowest byte first: 28 becomes 1C 00 00 00.
            for (int i = 0; i < 4; ++i)
                file += static_cast<char>(v >> (8 * i));
        };
        put32(9);
        put32(1);
        put32(28);
        put32(static_cast<uint32_t>(bytes.size()));
        file.append(bytes.begin(), bytes.end());
        const std::string path = scratch("accel_damaged.vlt");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is loaded.
        std::ofstream(path, std::ios::binary) << file;
        const HMODULE m = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        HACCEL t = m ? LoadAcceleratorsA(m, MAKEINTRESOURCE(1)) : nullptr;
        const int n = t ? CopyAcceleratorTableA(t, nullptr, 0) : -1;
        if (t) DestroyAcceleratorTable(t);
        if (m) FreeLibrary(m);
        return n;
    };
    const std::vector<uint8_t> one{0x81, 0, 'A', 0, 7, 0, 0, 0};
    EXPECT_EQ(load(one), 1);
    EXPECT_EQ(load({}), -1);                                       // empty
    EXPECT_EQ(load({0x81, 0, 'A', 0, 7, 0}), -1);                  // not whole records
    EXPECT_EQ(load({0x01, 0, 'A', 0, 7, 0, 0, 0}), -1);            // the last not marked
    EXPECT_EQ(load({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}), 1); // unknown flags and keys are kept
    // 40000 records of 8 bytes make 320000 bytes. The last record starts at 319992 and gets its
    // end mark there, which leaves the sheer number of records as the ground for refusal.
    std::vector<uint8_t> huge(8 * 40000, 0);
    huge[huge.size() - 8] = 0x80;
    EXPECT_EQ(load(huge), -1);
    // A marked record ends the table even before the resource does.
    std::vector<uint8_t> two = one;
    two.insert(two.end(), {0x01, 0, 'B', 0, 8, 0, 0, 0});
    EXPECT_EQ(load(two), 1);

    // Removing every key leaves a table without entries, not no table.
    table = CreateAcceleratorTableA(nullptr, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(CopyAcceleratorTableA(table, nullptr, 0), 0);
    key('A');
    run_keys();
    EXPECT_TRUE(commands.empty());
    // A count of one with no entries to read is an error, unlike the count of zero above.
    EXPECT_EQ(CreateAcceleratorTableA(nullptr, 1), nullptr);
    MSG msg{top, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(top, reinterpret_cast<HACCEL>(1), &msg), 0);
    EXPECT_EQ(TranslateAcceleratorA(top, table, nullptr), 0);
}

} // namespace
