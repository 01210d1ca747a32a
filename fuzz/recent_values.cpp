// Recent values of a unit combo box read from any stored data: the input is
// a list of values, each a type byte, a 16-bit little-endian length and its
// bytes: the first is stored as "ValueCount", the next as "Value00",
// "Value01", ... under the box's key. Loading never reads past a value or
// crashes; what it loaded saves and loads again as the same list.
#include "control.h"
#include "sorrelin/win32/testing.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kKey = "Software\\Fuzz";
constexpr const char* kControlKey = "Software\\Fuzz\\ValueField9";

std::string store_path;

void remove_store() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        std::remove((store_path + suffix).c_str());
}

std::vector<std::string> items_of(CComboBox& box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.GetCount(); ++i) {
        CString s;
        box.GetLBText(i, s);
        out.emplace_back(static_cast<LPCSTR>(s));
    }
    return out;
}

struct Boxes {
    CWnd parent;
    YUnitComboBox loaded, again;
    Boxes() {
        if (!parent.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr) ||
            !loaded.Create(CBS_DROPDOWN, RECT{0, 0, 100, 100}, &parent, 9) ||
            !again.Create(CBS_DROPDOWN, RECT{0, 0, 100, 100}, &parent, 9))
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char dir[] = "/tmp/recent_values_XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    store_path = std::string(dir) + "/registry.db";
    setenv("SORRELIN_REGISTRY", store_path.c_str(), 1);
    if (SorrelinReopenRegistry() != ERROR_SUCCESS) std::abort();
    std::atexit([] {
        remove_store();
        rmdir(store_path.substr(0, store_path.rfind('/')).c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Boxes boxes;
    RegDeleteKeyA(HKEY_CURRENT_USER, kControlKey);
    HKEY k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kControlKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr))
        std::abort();
    size_t at = 0;
    for (int index = -1; at + 3 <= size && index < 300; ++index) {
        const DWORD type = data[at];
        const size_t length = std::min<size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
        char name[16];
        std::snprintf(name, sizeof name, index < 0 ? "ValueCount" : "Value%02d", index);
        RegSetValueExA(k, name, 0, type, data + at + 3, static_cast<DWORD>(length));
        at += 3 + length;
    }
    RegCloseKey(k);
    boxes.loaded.ResetContent();
    boxes.loaded.LoadValues(kKey, -1);
    const std::vector<std::string> loaded = items_of(boxes.loaded);
    for (const std::string& s : loaded)
        if (s.empty() || s.size() > 255) std::abort();
    if (boxes.loaded.SaveValues(kKey, -1) != 0) std::abort();
    boxes.again.ResetContent();
    if (boxes.again.LoadValues(kKey, -1) != 0 || items_of(boxes.again) != loaded) std::abort();
    return 0;
}
