// The spacer in dialog templates: its width from its text (bounded), the
// template's height, red inside and the dialog's pixels around it; the
// permanent object of its own class that goes with its window.
#include "control.h"
#include "sorrelin/ui_testing.h"
#include "sorrelin/win32/resources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

using sorrelin_ui::capture;
using sorrelin_ui::matches;

namespace {

// Each test compiles its own dialog script into a resource module and makes its dialogs from it.
// The module is freed only after the base's TearDown has run, and only if a load succeeded.
struct Spacer : sorrelin_ui::UiTest {
    HMODULE res = nullptr;
    void SetUp() override {
        UiTest::SetUp();
        InitCustomControls();
    }
    void TearDown() override {
        UiTest::TearDown();
        if (res) FreeLibrary(res);
    }
    // The script goes to a directory named after the running test, so tests do not overwrite each
    // other's files. A failing compiler is only recorded here; callers assert on the returned
    // handle. Call it once a test, as res keeps a single module for TearDown to free.
    HMODULE compile(const std::string& script) {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path dir = std::filesystem::path(CONTROL_SCRATCH) / info->name();
        std::filesystem::create_directories(dir);
        // The temporary stream closes at the end of this statement, so the whole script is on disk
        // before the compiler reads it.
        std::ofstream(dir / "t.rc") << script;
        const std::string cmd =
            std::string(CONTROL_RESCOMP) + " " + (dir / "t.rc").string() + " " + (dir / "t.vlt").string();
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        res = LoadLibraryExA((dir / "t.vlt").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        return res;
    }
};

// TRUE for WM_INITDIALOG lets the dialog manager set the initial focus; FALSE for the rest leaves
// each message to the default dialog handling.
INT_PTR CALLBACK quiet(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG;
}

TEST_F(Spacer, WidthComesFromTheTextHeightFromTheTemplate) {
    // The number is read from the front: leading blanks and a plus sign pass, and reading stops at
    // the first other character, so "12px" gives 12. No number or a negative one gives 0, and
    // 32767 is the upper bound.
    const struct {
        const char* text;
        LONG width;
    } cases[] = {
        {"40", 40},   {"", 0},         {"abc", 0},     {"  7", 7},     {"+3", 3},
        {"12px", 12}, {"-5", 0},       {"32767", 32767}, {"32768", 32767},
        {"99999999999999999999999", 32767}, // beyond any integer: bounded, not undefined
    };
    // Every control is 10 by 10 units, which would be 15 pixels wide in this font. No case expects
    // 15, so a width taken from the template would show.
    std::string script = "DIALOG 1 0 0 100 100 STYLE WS_POPUP\nFONT 8 \"x\"\n{\n";
    int id = 100;
    for (const auto& c : cases)
        script += "CONTROL " + std::to_string(id++) + " \"SPACER\" WS_VISIBLE 0 0 10 10 \"" + c.text + "\"\n";
    script += "}\n";
    ASSERT_NE(compile(script), nullptr);
    const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(1), nullptr, quiet, 0);
    ASSERT_NE(d, nullptr);
    id = 100;
    for (const auto& c : cases) {
        RECT r{};
        GetWindowRect(GetDlgItem(d, id++), &r);
        EXPECT_EQ(r.right - r.left, c.width) << '"' << c.text << '"';
        EXPECT_EQ(r.bottom - r.top, 16) << '"' << c.text << '"'; // 10 units of a 13-pixel cell
    }
    DestroyWindow(d);
}

TEST_F(Spacer, PaintsRedInsideTheDialogsFace) {
    // Units become pixels at 6/4 across and 13/8 down, inside the one-pixel border. The first
    // spacer would be 13 pixels wide and shrinks to 4; the second would be 1 and grows to 6. Their
    // left edges, at units 2 and 10, stay at pixels 3 and 15.
    ASSERT_NE(compile("DIALOG 1 0 0 20 10 STYLE WS_POPUP | WS_BORDER | WS_VISIBLE\nFONT 8 \"x\"\n"
                      "{ CONTROL 1 \"SPACER\" WS_VISIBLE 2 2 9 4 \"4\"\n"
                      "  CONTROL 2 \"SPACER\" WS_VISIBLE 10 2 1 2 \"6\" }\n"),
              nullptr);
    const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(1), nullptr, quiet, 0);
    ASSERT_NE(d, nullptr);
    pump();
    EXPECT_TRUE(matches(capture(d), "pix 32 18\n"
                                    "k 000000\n"
                                    "g C0C0C0\n"
                                    "r FF0000\n"
                                    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kgggrrrrggggggggrrrrrrgggggggggk\n"
                                    "kgggrrrrggggggggrrrrrrgggggggggk\n"
                                    "kgggrrrrggggggggrrrrrrgggggggggk\n"
                                    "kgggrrrrgggggggggggggggggggggggk\n"
                                    "kgggrrrrgggggggggggggggggggggggk\n"
                                    "kgggrrrrgggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kggggggggggggggggggggggggggggggk\n"
                                    "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk\n"));
    DestroyWindow(d);
}

TEST_F(Spacer, ItsObjectIsOfItsClassAndGoesWithTheWindow) {
    ASSERT_NE(compile("DIALOG 1 0 0 40 20 STYLE WS_POPUP\n{ CONTROL 5 \"SPACER\" 0 0 0 5 5 \"3\"\n"
                      "  CONTROL 6 \"SPACER\" 0 0 0 5 5 \"3\" }\n"),
              nullptr);
    const int windows = SorrelinWindowCount();
    for (int i = 0; i < 500; ++i) { // 1,000 spacers
        const HWND d = CreateDialogParamA(res, MAKEINTRESOURCE(1), nullptr, quiet, 0);
        ASSERT_NE(d, nullptr);
        const HWND s = GetDlgItem(d, 5);
        // The permanent map holds only real objects and makes no temporary ones, so a hit shows
        // that the window brought its own object: nothing here attached one.
        CWnd* w = CWnd::FromHandlePermanent(s);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->IsKindOf(RUNTIME_CLASS(YSpacer)));
        ASSERT_EQ(w->GetRuntimeClass(), RUNTIME_CLASS(YSpacer)); // the variant has no class of its own
        // Without a permanent entry FromHandle would hand out a temporary plain CWnd, and this
        // cast would give null.
        ASSERT_NE(dynamic_cast<YSpacer*>(CWnd::FromHandle(s)), nullptr);
        if (i == 0) {
            // The refused Attach must leave both sides as they were: second without a handle, and
            // w still the window's object.
            CWnd second;
            EXPECT_FALSE(second.Attach(s)); // it has its permanent object
            EXPECT_EQ(second.m_hWnd, nullptr);
            EXPECT_EQ(CWnd::FromHandlePermanent(s), w);
        }
        DestroyWindow(d);
        // Here s is a dead handle, used only as a key: its map entry must have gone with the
        // window.
        ASSERT_EQ(CWnd::FromHandlePermanent(s), nullptr);
    }
    EXPECT_EQ(SorrelinWindowCount(), windows);
    // The leak check at exit finds no spacer object left.
}

TEST_F(Spacer, AnObjectTheClientMakesStaysTheClients) {
    // This object lives on the stack, so it must not delete itself when its window goes, as a
    // template's spacer object does.
    YSpacer mine;
    ASSERT_TRUE(mine.CreateEx(0, "SPACER", "25", WS_POPUP | WS_VISIBLE, 10, 10, 8, 8, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(mine.m_hWnd), &mine);
    RECT r;
    mine.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 8); // the plain class: no sizing from the text
    pump();
    // The pixel value is in RRGGBB order, so this is the same red as in the picture above, not a
    // COLORREF.
    EXPECT_EQ(capture(mine.m_hWnd).at(3, 3), 0xFF0000u);
    EXPECT_TRUE(mine.DestroyWindow());
    EXPECT_EQ(mine.m_hWnd, nullptr); // detached, not deleted
}

} // namespace
