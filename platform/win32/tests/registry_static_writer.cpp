// Sets HKCU\Static\Value = "written late" from a static destructor.
#include "sorrelin/win32.h"

#include <cstring>

namespace {
// As a static object, late is destroyed after main returns, so its registry calls run during
// process exit, when other static objects may already have been destroyed.
struct LateWriter {
    ~LateWriter() {
        HKEY k;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, "Static", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                            nullptr) == 0) {
            const char v[] = "written late";
            RegSetValueExA(k, "Value", 0, REG_SZ, reinterpret_cast<const BYTE*>(v), sizeof v);
            RegCloseKey(k);
        }
    }
} late;
} // namespace

int main() {
    return 0;
}
