// The hot-key control by scripted keys: the combination it holds under its
// rules, what the parent hears, and the combination drawn as the keys'
// names.
#include "sorrelin/comctl.h"
#include "sorrelin/gdi.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/files.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int g_changes = 0;

LRESULT CALLBACK parent_procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == 7) ++g_changes;
    return DefWindowProcA(w, message, wParam, lParam);
}

struct HotKeyTest : sorrelin_ui::UiTest {
    HWND parent = nullptr, control = nullptr;
    HFONT font = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        InitCommonControls();
        WNDCLASSA wc{};
        wc.lpfnWndProc = parent_procedure;
        wc.lpszClassName = "HotKeyParent";
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        RegisterClassA(&wc);
        parent = CreateWindowExA(0, "HotKeyParent", "", WS_POPUP | WS_VISIBLE, 20, 20, 300, 100, nullptr, nullptr,
                                 GetModuleHandleA(nullptr), nullptr);
        control = CreateWindowExA(0, HOTKEY_CLASSA, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 140, 16, parent,
                                  reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_NE(control, nullptr);
        font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        g_changes = 0;
        SetFocus(control);
    }
    void TearDown() override {
        DestroyWindow(parent);
        DeleteObject(font);
        UiTest::TearDown();
    }
    WORD hot_key() const { return static_cast<WORD>(SendMessageA(control, HKM_GETHOTKEY, 0, 0)); }
    void typed(const std::vector<UINT>& held, UINT vk) {
        chord(held, vk);
        pump();
    }
    // The control against pix/name (in), written by make_hotkey_pix.py.
    void looks(const std::string& name) {
        std::ifstream in(std::string(COMCTL_PIX_DIR) + "/" + name);
        std::stringstream pix;
        pix << in.rdbuf();
        const sorrelin_ui::Image got = sorrelin_ui::capture(control);
        sorrelin_ui::write_png(got, name.substr(0, name.find('.')));
        EXPECT_TRUE(sorrelin_ui::matches(got, pix.str())) << name;
    }
};

TEST_F(HotKeyTest, TypedCombinationsFollowTheRules) {
    // No modifier and Shift alone are refused and take Ctrl.
    SendMessageA(control, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL, 0));
    const struct {
        std::vector<UINT> held;
        UINT vk;
        WORD want;
        int heard; // a modifier pressed empties a held combination first
    } kTyped[] = {
        {{VK_SHIFT}, 'X', MAKEWORD('X', HOTKEYF_SHIFT | HOTKEYF_CONTROL), 1},
        {{}, 'A', MAKEWORD('A', HOTKEYF_CONTROL), 1},
        {{VK_CONTROL, VK_MENU}, VK_F5, MAKEWORD(VK_F5, HOTKEYF_CONTROL | HOTKEYF_ALT), 2},
        {{VK_MENU}, '3', MAKEWORD('3', HOTKEYF_ALT), 2},
        {{VK_CONTROL}, VK_DELETE, MAKEWORD(VK_DELETE, HOTKEYF_CONTROL | HOTKEYF_EXT), 2},
    };
    for (const auto& t : kTyped) {
        g_changes = 0;
        typed(t.held, t.vk);
        EXPECT_EQ(hot_key(), t.want) << t.vk;
        EXPECT_EQ(g_changes, t.heard) << t.vk;
    }
    // Without rules a plain key stands; Backspace alone empties the field.
    SendMessageA(control, HKM_SETRULES, 0, 0);
    typed({}, 'Q');
    EXPECT_EQ(hot_key(), MAKEWORD('Q', 0));
    typed({}, VK_BACK);
    EXPECT_EQ(hot_key(), 0);
    // Set by code: held as given, nothing heard.
    g_changes = 0;
    SendMessageA(control, HKM_SETHOTKEY, MAKEWORD('Z', HOTKEYF_CONTROL | HOTKEYF_SHIFT), 0);
    EXPECT_EQ(hot_key(), MAKEWORD('Z', HOTKEYF_CONTROL | HOTKEYF_SHIFT));
    EXPECT_EQ(g_changes, 0);
    // A modifier pressed and released alone leaves the field empty.
    key_down(VK_CONTROL);
    key_up(VK_CONTROL);
    pump();
    EXPECT_EQ(hot_key(), 0);
    EXPECT_EQ(g_changes, 1);
}

// Focused, the caret stands right after the text.
TEST_F(HotKeyTest, TheCombinationIsDrawnAsTheKeysNames) {
    pump();
    looks("hotkey_none.pix");
    SendMessageA(control, HKM_SETRULES, HKCOMB_NONE | HKCOMB_S, MAKELPARAM(HOTKEYF_CONTROL, 0));
    typed({VK_SHIFT}, 'X');
    looks("hotkey_ctrl_shift_x.pix");
    key_down(VK_MENU); // held alone: shown waiting for its key
    pump();
    looks("hotkey_alt_held.pix");
    key_up(VK_MENU);
    pump();
    looks("hotkey_none.pix");
    SendMessageA(control, HKM_SETHOTKEY, MAKEWORD(VK_DIVIDE, HOTKEYF_ALT | HOTKEYF_EXT), 0);
    pump();
    looks("hotkey_alt_num_divide.pix");
    SendMessageA(control, HKM_SETHOTKEY, MAKEWORD(0xE8, HOTKEYF_CONTROL), 0); // a key without a name
    pump();
    looks("hotkey_unnamed.pix");
    SetFocus(parent);
    pump();
    looks("hotkey_unfocused.pix");
    EnableWindow(control, FALSE);
    pump();
    looks("hotkey_disabled.pix");
}

} // namespace
