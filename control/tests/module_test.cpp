// The module object of a loaded library (a copy of the library with a probe
// of its module functions): loading attaches widgetres.vlt, a language
// folder wins, a missing file leaves a null handle, the swap puts the
// library into the framework's resource handle, unloading frees it, and a
// translation's damaged toolbar manager template fails its opening cleanly.
#include "sorrelin/gdi/testing.h"
#include "sorrelin/mfc.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/errors.h"
#include "sorrelin/win32/files.h"
#include "sorrelin/win32/resources.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using Probe = HINSTANCE (*)();

struct Loaded {
    void* library = dlopen(CONTROL_PROBE_FILE, RTLD_NOW | RTLD_LOCAL);
    Probe get(const char* name) const { return reinterpret_cast<Probe>(dlsym(library, name)); }
    HINSTANCE resources() const { return get("ProbeResourceHandle")(); }
    ~Loaded() {
        if (library) dlclose(library);
    }
};

struct Module : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        for (const char* v : {"LC_ALL", "LC_MESSAGES", "LANG"})
            unsetenv(v);
        dir = fs::path(CONTROL_SCRATCH) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("SORRELIN_RESOURCE_PATH", CONTROL_RESOURCES_DIR, 1); // where widgetres.vlt is built
    }
    // A German widgetres.vlt of script (in) in a language folder searched
    // first, and the German language chosen.
    bool german(const std::string& script) {
        fs::create_directories(dir / "de");
        std::ofstream(dir / "de" / "w.rc") << script;
        const std::string command = std::string(CONTROL_RESCOMP) + " " + (dir / "de" / "w.rc").string() + " " +
                                    (dir / "de" / "widgetres.vlt").string();
        if (std::system(command.c_str()) != 0) return false;
        setenv("SORRELIN_RESOURCE_PATH", (dir.string() + ":" + CONTROL_RESOURCES_DIR).c_str(), 1);
        setenv("LANG", "de_DE.UTF-8", 1);
        return true;
    }
    std::string text(HINSTANCE m, UINT id) {
        char buf[256] = "";
        LoadStringA(m, id, buf, sizeof buf);
        return buf;
    }
};

TEST_F(Module, LoadingAttachesEveryStringOfTheResourceLibrary) {
    Loaded l;
    ASSERT_NE(l.library, nullptr) << dlerror();
    const HINSTANCE res = l.resources();
    ASSERT_NE(res, nullptr);
    std::vector<UINT> ids{3, 4, 5, 178, 179, 181, 183, 184, 185, 186, 187, 188, 190, 191,
                          57605, 57606, 57607, 57608, 57609, 61988};
    for (UINT id = 142; id <= 161; ++id)
        ids.push_back(id);
    for (UINT id = 169; id <= 177; ++id)
        ids.push_back(id);
    for (UINT id = 192; id <= 202; ++id)
        ids.push_back(id);
    for (UINT id : ids)
        EXPECT_FALSE(text(res, id).empty()) << id;
    EXPECT_EQ(text(res, 187).find("%d") != std::string::npos, true); // the count as its one argument
    // The library's own instance: the copy that was loaded.
    HMODULE own = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(l.get("ProbeModuleInstance")),
                       &own);
    EXPECT_EQ(l.get("ProbeModuleInstance")(), own);
}

std::string last_event;
bool attached_then = true;
void report(const char* event, bool attached) {
    last_event = event;
    attached_then = attached;
}

TEST_F(Module, TheModuleStartsAfterTheStaticObjectsAndEndsBeforeThem) {
    {
        Loaded l;
        ASSERT_NE(l.resources(), nullptr);
        EXPECT_FALSE(reinterpret_cast<bool (*)()>(dlsym(l.library, "ProbeAttachedWhenNeighbourWasMade"))());
        reinterpret_cast<void (*)(void (*)(const char*, bool))>(dlsym(l.library, "ProbeReportTo"))(report);
    }
    EXPECT_EQ(last_event, "destroyed");
    EXPECT_FALSE(attached_then);
}

TEST_F(Module, ALanguageFolderWins) {
    ASSERT_TRUE(german("STRING 3 \"Dieses Men\\u00fc l\\u00f6schen?\"\n"));
    Loaded l;
    ASSERT_NE(l.library, nullptr);
    EXPECT_EQ(text(l.resources(), 3), "Dieses Men\xFC l\xF6schen?"); // in the ANSI page
    EXPECT_EQ(text(l.resources(), 4), "");                          // only what the German file has
}

TEST_F(Module, WithoutAFileTheHandleIsNull) {
    setenv("SORRELIN_RESOURCE_PATH", dir.c_str(), 1); // empty; nor is one beside the library
    Loaded l;
    ASSERT_NE(l.library, nullptr);
    EXPECT_EQ(l.resources(), nullptr);
    const HINSTANCE before = AfxGetResourceHandle();
    EXPECT_EQ(l.get("ProbeSwapResourceHandle")(), before);
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    CString s;
    EXPECT_FALSE(s.LoadString(3)); // nothing crashes
    AfxSetResourceHandle(before);
}

TEST_F(Module, TheSwapPutsTheLibraryInAndTheCallerRestores) {
    Loaded l;
    const HINSTANCE before = AfxGetResourceHandle();
    EXPECT_EQ(l.get("ProbeSwapResourceHandle")(), before);
    EXPECT_EQ(AfxGetResourceHandle(), l.resources());
    CString s;
    EXPECT_TRUE(s.LoadString(5));
    AfxSetResourceHandle(before);
    EXPECT_EQ(AfxGetResourceHandle(), before);
}

TEST_F(Module, TheButtonsDrawingStateGoesWithTheLibrary) {
    const int before = SorrelinGdiObjectCount(0);
    {
        Loaded l;
        ASSERT_NE(l.resources(), nullptr);
        reinterpret_cast<void (*)()>(dlsym(l.library, "ProbeMakeButton"))();
        // Two DCs, the dither brush and the arrow (bitmap 145 of widgetres.vlt).
        EXPECT_EQ(SorrelinGdiObjectCount(OBJ_MEMDC), 2);
        EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BRUSH), 1);
        EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BITMAP), 1);
        reinterpret_cast<void (*)()>(dlsym(l.library, "ProbeMakeButton"))(); // made once
        EXPECT_EQ(SorrelinGdiObjectCount(0), before + 4);
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

TEST_F(Module, TheToolbarsDrawingStateGoesWithTheLibrary) {
    const int before = SorrelinGdiObjectCount(0);
    {
        Loaded l;
        reinterpret_cast<void (*)()>(dlsym(l.library, "ProbeMakeToolbar"))();
        reinterpret_cast<void (*)()>(dlsym(l.library, "ProbeMakeToolbar"))(); // made once
        // The glyph and mono DCs and the dither brush.
        EXPECT_EQ(SorrelinGdiObjectCount(OBJ_MEMDC), 2);
        EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BRUSH), 1);
        EXPECT_EQ(SorrelinGdiObjectCount(0), before + 3);
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

// One arrow bitmap for every selection bar, freed at unload; a bar made
// while the resource library is missing leaves it to the next one.
TEST_F(Module, TheSelectionBarsArrowsGoWithTheLibrary) {
    const int before = SorrelinGdiObjectCount(0);
    {
        Loaded l;
        const auto call = [&](const char* name) { reinterpret_cast<void (*)()>(dlsym(l.library, name))(); };
        ASSERT_EQ(l.get("ProbeExitInstance")(), nullptr);
        call("ProbeMakeSelectBar");
        EXPECT_EQ(SorrelinGdiObjectCount(0), before);
        ASSERT_NE(l.get("ProbeInitInstance")(), nullptr);
        call("ProbeMakeSelectBar");
        call("ProbeMakeSelectBar");
        EXPECT_EQ(SorrelinGdiObjectCount(OBJ_BITMAP), 1);
        EXPECT_EQ(SorrelinGdiObjectCount(0), before + 1);
    }
    EXPECT_EQ(SorrelinGdiObjectCount(0), before);
}

TEST_F(Module, UnloadingFreesTheLibraryAndForgetsIt) {
    HINSTANCE res = nullptr;
    {
        Loaded l;
        res = l.resources();
        ASSERT_NE(res, nullptr);
        ASSERT_FALSE(text(res, 3).empty());
    }
    // Freed at unload: the handle is dead.
    EXPECT_FALSE(FreeLibrary(res));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The module's end forgets the handle, so nothing hands out a freed
    // library; unloading after it frees nothing twice.
    Loaded again;
    const HINSTANCE second = again.resources();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(again.get("ProbeExitInstance")(), nullptr);
    EXPECT_EQ(again.resources(), nullptr);
    EXPECT_EQ(LoadStringA(second, 3, std::array<char, 8>{}.data(), 8), 0);
    const HINSTANCE before = AfxGetResourceHandle();
    EXPECT_EQ(again.get("ProbeSwapResourceHandle")(), before);
    EXPECT_EQ(AfxGetResourceHandle(), nullptr);
    AfxSetResourceHandle(AfxGetInstanceHandle());
}

// The toolbar manager's template from a translation: one lacking a control
// the manager uses, one naming a window class nobody has, and none at all
// fail the opening; the frame is left out of customise mode, no window
// stays behind. The built library's own template opens.
TEST_F(Module, ADamagedToolbarManagerTemplateFailsItsOpeningCleanly) {
    setenv("SORRELIN_REGISTRY", (dir / "registry.db").c_str(), 1);
    const std::string whole =
        "  CONTROL 1014 \"listbox\" WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS 4 4 80 60 \"\"\n"
        "  CONTROL 1015 \"static\" WS_VISIBLE 4 70 80 10 \"\"\n"
        "  CONTROL 1016 \"edit\" WS_VISIBLE 4 80 80 12 \"\"\n"
        "  CONTROL 1012 \"button\" WS_VISIBLE | BS_AUTOCHECKBOX 4 96 80 10 \"\"\n"
        "  CONTROL 1017 \"button\" WS_VISIBLE | BS_AUTOCHECKBOX 4 108 80 10 \"\"\n"
        "  CONTROL 1003 \"button\" WS_VISIBLE | BS_AUTOCHECKBOX 4 120 80 10 \"\"\n"
        "  CONTROL 1 \"button\" WS_VISIBLE 90 4 40 14 \"\"\n"
        "  CONTROL 2 \"button\" WS_VISIBLE 90 20 40 14 \"\"\n"
        "  CONTROL 4 \"button\" WS_VISIBLE 90 36 40 14 \"\"\n"
        "  CONTROL 5 \"button\" WS_VISIBLE 90 52 40 14 \"\"\n"
        "  CONTROL 8 \"button\" WS_VISIBLE 90 52 40 14 \"\"\n"
        "  CONTROL 6 \"button\" WS_VISIBLE 90 68 40 14 \"\"\n";
    const auto without = [&](const std::string& line_start) {
        std::string out;
        size_t at = 0;
        while (at < whole.size()) {
            const size_t end = whole.find('\n', at) + 1;
            const std::string line = whole.substr(at, end - at);
            if (line.find(line_start) == std::string::npos) out += line;
            at = end;
        }
        return out;
    };
    const auto dialog = [](const std::string& controls) {
        return "DIALOG 141 0 0 140 140\nSTYLE WS_POPUP | WS_CAPTION | WS_VISIBLE\nFONT 8 \"MS Sans Serif\"\n{\n" +
               controls + "}\n";
    };
    std::string plain_list = whole;
    plain_list.replace(plain_list.find(" | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS"), 38, "");
    const struct {
        const char* name;
        std::string script;
        int result;
    } cases[] = {
        {"whole", dialog(whole), 1},
        {"no large-buttons box", dialog(without("CONTROL 1017 ")), 0},
        {"no list", dialog(without("CONTROL 1014 ")), 0},
        {"a plain list", dialog(plain_list), 0},
        {"an unknown class", dialog(whole + "  CONTROL 9 \"NoSuchClass\" WS_VISIBLE 4 130 10 10 \"\"\n"), 0},
        {"no template", "STRING 3 \"x\"\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(german(c.script));
        const int windows = SorrelinWindowCount();
        Loaded l;
        ASSERT_NE(l.library, nullptr);
        int customizing = -1, open = -1;
        const auto probe = reinterpret_cast<int (*)(int*, int*)>(dlsym(l.library, "ProbeOpenToolbarManager"));
        EXPECT_EQ(probe(&customizing, &open), c.result);
        EXPECT_EQ(customizing, c.result);
        EXPECT_EQ(open, c.result);
        EXPECT_EQ(SorrelinWindowCount(), windows);
    }
    unsetenv("SORRELIN_REGISTRY");
}

TEST_F(Module, AColourWhoseNameDoesNotLoadIsLeftOut) {
    // A translation that lacks the name of dark blue (string 150).
    const char* names[] = {"Schwarz", "Blau",       "Cyan",       "Gr\\u00fcn",  "Magenta",     "Rot",
                           "Gelb",    "Wei\\u00df", "Dunkelblau", "Dunkelcyan", "Dunkelgr\\u00fcn", "Dunkelmagenta",
                           "Dunkelrot", "Oliv",     "Grau",       "Hellgrau"};
    std::string rc;
    for (UINT id = 142; id <= 157; ++id)
        if (id != 150) rc += "STRING " + std::to_string(id) + " \"" + names[id - 142] + "\"\n";
    ASSERT_TRUE(german(rc));
    Loaded l;
    ASSERT_NE(l.library, nullptr);
    const HWND combo = CreateWindowExA(0, "ComboBox", "", WS_POPUP | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 0, 0, 100,
                                       100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(combo, nullptr);
    using Fill = int (*)(HWND);
    ASSERT_EQ(reinterpret_cast<Fill>(dlsym(l.library, "ProbeLoadDefaultColours"))(combo), 15);
    const COLORREF colours[] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                                0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(static_cast<COLORREF>(SendMessageA(combo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)), colours[i])
            << i;
    char text[64] = "";
    SendMessageA(combo, CB_GETLBTEXT, 8, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ(text, "Dunkelcyan");
    DestroyWindow(combo);
}

} // namespace
