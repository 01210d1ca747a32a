// The frame tests' fixture: the toolbar fixture's module, categories and
// frame on a registry store of the test's own, with the program's
// application object keeping its profile under "Orvendel Tests"; helpers
// to read a key's values back by name and to make a second frame as the
// program would on its next start.
#pragma once

#include "toolbar_fixture.h"

#include "sorrelin/win32/testing.h"

#include <map>

namespace frame_test {

using namespace toolbar_test;

constexpr const char* kRoot = "Software\\Orvendel\\Toolbars";

// A stored value: its type and bytes.
struct Value {
    DWORD type;
    std::string bytes;
    bool operator==(const Value&) const = default;
};
using Values = std::map<std::string, Value>;

inline Value dword(DWORD v) {
    return Value{REG_DWORD, std::string(reinterpret_cast<const char*>(&v), 4)};
}
inline Value text(const std::string& s) {
    return Value{REG_SZ, s + '\0'};
}

// The application object lives in the program, as a client's does.
CWinApp& application();

struct FrameStore : Toolbars {
    std::filesystem::path store;

    void SetUp() override {
        CDC::GetHalftoneBrush();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        store = std::filesystem::path(CONTROL_SCRATCH) / (std::string("frame.") + info->name() + ".db");
        for (const char* suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(store.string() + suffix);
        std::filesystem::create_directories(store.parent_path());
        setenv("SORRELIN_REGISTRY", store.c_str(), 1);
        ASSERT_EQ(SorrelinReopenRegistry(), ERROR_SUCCESS);
        SorrelinSetMessageBoxAnswers(nullptr, 0);
        Toolbars::SetUp();
        application().m_pMainWnd = &frame;
    }
    void TearDown() override {
        SorrelinFailRegistryKeys(nullptr);
        application().m_pMainWnd = nullptr;
        Toolbars::TearDown();
    }
    // f (out) made like the fixture's frame: same categories, same place.
    void make_frame(Frame& f, DWORD style = WS_POPUP | WS_VISIBLE) {
        const UINT lines[] = {kLine, kArc, 0, kCurve};
        const UINT shapes[] = {kBox, kDisc, kLine};
        f.AddCategory("Lines", 201, 202, 203, 204, lines, 4, module, nullptr);
        f.AddCategory("Shapes", 201, 202, 203, 204, shapes, 3, module, nullptr);
        ASSERT_TRUE(f.Create(nullptr, "frame", style, RECT{0, 0, 400, 200}));
        application().m_pMainWnd = &f;
        f.RecalcLayout();
        pump();
    }
    // A toolbar of frame f (in) with name, ids, dockable everywhere.
    static YToolBar* add(Frame& f, const char* name, std::vector<UINT> ids) {
        auto* bar = new YToolBar;
        EXPECT_TRUE(bar->Create(&f, name, ids.data(), static_cast<int>(ids.size()), -1, CBRS_ALIGN_ANY,
                                WS_CHILD | WS_VISIBLE | CBRS_TOP));
        bar->m_bAutoDelete = TRUE;
        return bar;
    }
    static std::vector<YToolBar*> toolbars(CFrameWnd& f) {
        std::vector<YToolBar*> out;
        for (INT_PTR i = 0; i < f.m_listControlBars.GetSize(); ++i)
            if (auto* b = dynamic_cast<YToolBar*>(static_cast<CControlBar*>(f.m_listControlBars[i]));
                b && b->m_hWnd)
                out.push_back(b);
        return out;
    }
    static std::string name_of(CWnd& w) {
        CString s;
        w.GetWindowText(s);
        return static_cast<LPCSTR>(s);
    }
    // The values of key path (in) among the names the toolbar format uses
    // (numbered ones up to 15).
    static Values values(const std::string& path) {
        Values out;
        HKEY k;
        if (RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &k) != ERROR_SUCCESS) return out;
        std::vector<std::string> names = {"Name",   "FloatPosX",  "FloatPosY",    "DockPosX", "DockPosY",
                                          "DockID", "Default",    "DefaultIDs",   "IDs",      "Flyout",
                                          "Index",  "ToolTips",   "LargeButtons", "ColorButtons",
                                          "Number"};
        for (const char* p : {"ID#", "DefaultID#", "FlyoutID#", "TBar"})
            for (int i = 0; i < 16; ++i)
                names.push_back(p + std::to_string(i));
        for (const std::string& n : names) {
            DWORD type = 0, size = 0;
            if (RegQueryValueExA(k, n.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
            std::string bytes(size, '\0');
            RegQueryValueExA(k, n.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(bytes.data()), &size);
            out[n] = Value{type, bytes};
        }
        RegCloseKey(k);
        return out;
    }
    static std::string toolbar_key(YToolBar* bar) {
        return std::string(kRoot) + "\\Toolbar" + std::to_string(bar->GetDlgCtrlID());
    }
    static void set(const std::string& path, const char* name, DWORD type, const std::string& bytes) {
        HKEY k;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                  nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExA(k, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()),
                                 static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    static void set(const std::string& path, const char* name, DWORD v) {
        set(path, name, REG_DWORD, std::string(reinterpret_cast<const char*>(&v), 4));
    }
    // Runs the queue as the program's loop does (pre-translation first).
    static void run() {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE) && m.message != WM_QUIT)
            AfxPumpMessage();
    }
};

} // namespace frame_test
