// The colour picker's user colours in the registry. What is read there is
// untrusted: counts are bounded, values checked for type and size, strings
// terminated here.
#include "ycolorpicker.h"

#include "sorrelin/win32/registry.h"

#include <cstring>

namespace {

constexpr int kFirstUserSlot = 18;
// Twelve slots after the 18 fixed ones, which matches the picker's 30 swatches. The number also
// limits how many entries are read back.
constexpr int kUserSlots = 12;
constexpr UINT kEmptySlotName = 57605;
constexpr DWORD kMaxName = 256; // bytes of a stored name, terminator included

// The name "Software\Demo" gives "Software\Demo\ColorPicker", a path below the current user's key.
CString key_path(const char* registryName) {
    CString path;
    path.Format("%s\\%s", registryName, "ColorPicker");
    return path;
}

CString value_name(const char* word, int index) {
    CString name;
    // Index 3 of "Color" gives "Color03: ", where the colon and the space belong to the name.
    // Changing the format would cut off colours already stored.
    name.Format("%s%02d: ", word, index);
    return name;
}

// Closes the key however the walk ends (CString throws when memory runs out).
struct OpenKey {
    HKEY key = nullptr;
    ~OpenKey() {
        if (key) ::RegCloseKey(key);
    }
};

// The output is written only on success, so a caller's starting value stands when the entry is
// missing or has the wrong type or size.
bool read_dword(HKEY key, const char* name, DWORD& out) {
    DWORD type = 0, size = sizeof out, value = 0;
    if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_DWORD || size != sizeof value) return false;
    out = value;
    return true;
}

} // namespace

// Returns 0 for success and 1 for failure, unlike Create and SetColorInfo, which return 1 for
// success.
int YColorPicker::SaveColors(const char* registryName) {
    if (!registryName) return 1;
    OpenKey open;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, key_path(registryName), 0, nullptr, REG_OPTION_NON_VOLATILE,
                          KEY_ALL_ACCESS, nullptr, &open.key, nullptr) != ERROR_SUCCESS)
        return 1;
    const HKEY key = open.key;
    const CString empty = LoadStringA(kEmptySlotName);
    bool failed = false;
    DWORD count = 0;
    for (int slot = kFirstUserSlot; slot < kFirstUserSlot + kUserSlots; ++slot) {
        const COLOR_INFO* item = _GetButtonPtr((m_nPickerStyle & YCPS_DEFAULT) ? slot + 1 : slot);
        // Slots are filled in order, so the first one still bearing the empty name ends the list
        // and the stored numbers run without gaps.
        if (!item || item->name == empty) break;
        const DWORD colour = item->color;
        const int i = static_cast<int>(count);
        // A failed write is remembered but does not stop the loop, so the remaining colours are
        // still tried.
        failed |= ::RegSetValueExA(key, value_name("Color", i), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&colour),
                                   sizeof colour) != ERROR_SUCCESS;
        failed |= ::RegSetValueExA(key, value_name("String", i), 0, REG_SZ,
                                   reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(item->name)),
                                   static_cast<DWORD>(item->name.GetLength()) + 1) != ERROR_SUCCESS;
        ++count;
    }
    // Entries from an earlier, longer list may remain in the key; this count keeps LoadColors from
    // reading them.
    failed |= ::RegSetValueExA(key, "Number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&count), sizeof count) !=
              ERROR_SUCCESS;
    return failed ? 1 : 0;
}

int YColorPicker::LoadColors(const char* registryName) {
    if (!registryName) return 1;
    OpenKey open;
    if (::RegOpenKeyA(HKEY_CURRENT_USER, key_path(registryName), &open.key) != ERROR_SUCCESS) return 1;
    const HKEY key = open.key;
    DWORD stored = 0;
    // The result can be ignored: without a usable value the count stays 0 and no colours are read.
    read_dword(key, "Number", stored);
    // A count that went negative reads as none, a huge one as all.
    const LONG signed_count = static_cast<LONG>(stored);
    const int count = signed_count < 0 ? 0 : signed_count > kUserSlots ? kUserSlots : static_cast<int>(signed_count);
    for (int i = 0; i < count; ++i) {
        DWORD colour = 0;
        // A bad entry is skipped and its slot keeps what it had; the entries after it are still
        // read into their own slots.
        if (!read_dword(key, value_name("Color", i), colour)) continue;
        // One byte more than the size offered to the registry, so a name that fills all 256 bytes
        // still leaves room for the terminator at index 256.
        char name[kMaxName + 1];
        DWORD type = 0, size = kMaxName;
        if (::RegQueryValueExA(key, value_name("String", i), nullptr, &type, reinterpret_cast<BYTE*>(name), &size) !=
                ERROR_SUCCESS ||
            type != REG_SZ || size > kMaxName)
            continue;
        name[size] = 0; // a stored string may lack its terminator
        SetColorInfo(kFirstUserSlot + i, colour, name);
    }
    // Five stored colours make slot 23 the next one to fill; with all twelve in use it starts
    // again at 18.
    m_nNextUserSlot = count == kUserSlots ? kFirstUserSlot : kFirstUserSlot + count;
    return 0;
}
