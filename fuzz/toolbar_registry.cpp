// The toolbar set of a frame read from any stored keys and values: the input
// is a list of records, each a key byte (the root, two toolbar keys, two
// flyout keys), a name byte (a value name of the toolbar format), an index
// byte (for the numbered names), a type byte, a 16-bit little-endian length
// and its bytes. The frame is made from what was stored: every toolbar it
// made is docked, dockable and whole, no name passes 255 characters, and the
// set saves and loads again.
#include "control.h"
#include "sorrelin/win32/testing.h"
#include "yflyout.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kRoot = "Software\\Orvendel\\Toolbars";
const char* const kKeys[] = {"", "\\Toolbar59424", "\\Toolbar59425", "\\Toolbar59424\\Flyout0",
                             "\\Toolbar59424\\Flyout1"};
// Names ending in '#' or "TBar" take the index byte.
const char* const kNames[] = {"ToolTips", "LargeButtons", "ColorButtons", "Number",   "TBar",       "Name",
                              "FloatPosX", "FloatPosY",   "DockPosX",     "DockPosY", "DockID",     "Default",
                              "DefaultIDs", "DefaultID#", "IDs",          "ID#",      "Flyout",     "FlyoutID#",
                              "Index"};

std::string store_path;

void remove_store() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((store_path + suffix).c_str());
}

void clear_keys() {
    for (int k = 4; k >= 0; --k)
        RegDeleteKeyA(HKEY_CURRENT_USER, (std::string(kRoot) + kKeys[k]).c_str());
}

class Frame : public CCustomFrame {
  public:
    using CCustomFrame::WriteToolbarsToFile;
};

void check(Frame& frame) {
    for (INT_PTR i = 0; i < frame.m_listControlBars.GetSize(); ++i) {
        auto* bar = dynamic_cast<YToolBar*>(static_cast<CControlBar*>(frame.m_listControlBars[i]));
        if (!bar) continue;
        if (!bar->m_pDockBar || !bar->m_pDockContext || !bar->m_bAutoDelete) std::abort();
        if (bar->m_arrFlyouts.GetSize() != bar->m_nCount || bar->m_nCount > 1024) std::abort();
        if (bar->GetWindowTextLength() > 255) std::abort();
        for (int b = 0; b < bar->m_nCount; ++b)
            if (bar->IsFlyout(b) && (bar->m_pData[b].nStyle & TBBS_SEPARATOR)) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/toolbar_registry_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    store_path = std::string(dir) + "/registry.db";
    setenv("SORRELIN_REGISTRY", store_path.c_str(), 1);
    setenv("SORRELIN_MESSAGEBOX_ANSWER", "OK", 1);
    if (SorrelinReopenRegistry() != ERROR_SUCCESS) std::abort();
    std::atexit([] {
        remove_store();
        rmdir(store_path.substr(0, store_path.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clear_keys();
    size_t at = 0;
    for (int records = 0; at + 6 <= size && records < 400; ++records) {
        const std::string key = std::string(kRoot) + kKeys[data[at] % 5];
        std::string name = kNames[data[at + 1] % (sizeof kNames / sizeof *kNames)];
        if (name.back() == '#' || name == "TBar") name += std::to_string(data[at + 2]);
        const DWORD type = data[at + 3];
        const size_t length = std::min<size_t>(data[at + 4] | data[at + 5] << 8, size - at - 6);
        HKEY k;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr) == ERROR_SUCCESS) {
            RegSetValueExA(k, name.c_str(), 0, type, data + at + 6, static_cast<DWORD>(length));
            RegCloseKey(k);
        }
        at += 6 + length;
    }
    {
        Frame frame;
        if (!frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 200})) std::abort();
        check(frame);
        frame.WriteToolbarsToFile();
        frame.DestroyWindow();
    }
    Frame again;
    if (!again.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 200})) std::abort();
    check(again);
    again.DestroyWindow();
    AfxDeleteTempMaps();
    return 0;
}
