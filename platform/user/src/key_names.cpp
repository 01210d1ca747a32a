// The fixed US layout asked from the other side: which key makes a
// character, scan codes and virtual keys both ways, and the keys' names.
#include "input_detail.h"

#include <algorithm>
#include <cstring>

using namespace sorrelin_user;

namespace {

// Answers questions about the layout backwards by trying the virtual keys 1 to 0xFE against
// scan_code and character, so a key added there is found here without a second table. VkKeyScanA
// looks for the key and shift state of a character, MapVirtualKeyA converts between codes, and
// GetKeyNameTextA goes from a scan code to a key and then to its name. No input state is read or
// changed.
bool is_numpad(UINT vk) {
    return vk >= VK_NUMPAD0 && vk <= VK_DIVIDE;
}

// The key and shift state (1 Shift, 2 Ctrl) making c: the main keys
// before the number pad, plain before shifted, Ctrl last.
SHORT scan_for(unsigned c) {
    // Pass 0 takes the keys off the pad, pass 1 the pad, pass 2 the first group again with Ctrl.
    // So '*' gives Shift+8 as 0x138 rather than the pad's key, and character 1 is found last as
    // Ctrl+A, 0x241.
    for (int pass = 0; pass < 3; ++pass)
        for (int shifted = 0; shifted < 2; ++shifted)
            for (UINT vk = 1; vk < 0xFF; ++vk) {
                if ((pass == 1) != is_numpad(vk)) continue;
                bool extended;
                if (!scan_code(vk, extended) || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) continue;
                if (vk >= VK_LSHIFT && vk <= VK_RMENU) continue;
                const bool control = pass == 2;
                if (character(vk, shifted, false, control) == c)
                    return static_cast<SHORT>(vk | (shifted ? 0x100 : 0) | (control ? 0x200 : 0));
            }
    return -1;
}

UINT generic(UINT vk) {
    if (vk == VK_LSHIFT || vk == VK_RSHIFT) return VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL) return VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU) return VK_MENU;
    return vk;
}

// The sided virtual key of a scan code (the right-hand keys their own).
UINT key_of_scan(UINT scan, bool extended) {
    // scan_code returns 0 for keys it does not know, so a search for 0 would match the first of
    // those.
    if (scan == 0) return 0;
    for (UINT vk = 1; vk < 0xFF; ++vk) {
        // The unsided keys share their scan codes with the left-hand ones and have lower numbers,
        // so they would be found first.
        if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) continue;
        bool e;
        if (scan_code(vk, e) == scan && e == extended) return vk;
    }
    return 0;
}

const struct {
    UINT vk;
    const char* name;
} kNames[] = {
    {VK_ESCAPE, "Esc"},       {VK_BACK, "Backspace"},       {VK_TAB, "Tab"},         {VK_RETURN, "Enter"},
    {VK_CONTROL, "Ctrl"},     {VK_RCONTROL, "Right Ctrl"},  {VK_SHIFT, "Shift"},     {VK_RSHIFT, "Right Shift"},
    {VK_MENU, "Alt"},         {VK_RMENU, "Right Alt"},      {VK_SPACE, "Space"},     {VK_CAPITAL, "Caps Lock"},
    {VK_MULTIPLY, "Num *"},   {VK_SUBTRACT, "Num -"},       {VK_ADD, "Num +"},       {VK_DECIMAL, "Num Del"},
    {VK_DIVIDE, "Num /"},     {VK_HOME, "Home"},            {VK_UP, "Up"},           {VK_PRIOR, "Page Up"},
    {VK_LEFT, "Left"},        {VK_RIGHT, "Right"},          {VK_END, "End"},         {VK_DOWN, "Down"},
    {VK_NEXT, "Page Down"},   {VK_INSERT, "Insert"},        {VK_DELETE, "Delete"},
};

} // namespace

SHORT VkKeyScanA(CHAR c) {
    const auto unit = static_cast<unsigned char>(c);
    return unit == 0 ? -1 : scan_for(unit);
}

UINT MapVirtualKeyA(UINT code, UINT type) {
    bool extended;
    switch (type) {
    case MAPVK_VK_TO_VSC: return code < 0x100 ? scan_code(code, extended) : 0;
    case MAPVK_VK_TO_VSC_EX: {
        const UINT scan = code < 0x100 ? scan_code(code, extended) : 0;
        // VK_RIGHT gives 0xE04D, while 'A', which is not extended, gives plain 0x1E.
        return scan && extended ? 0xE000 | scan : scan;
    }
    // Searched without the extended bit, so 0x4D comes back as VK_NUMPAD6 and not as VK_RIGHT.
    case MAPVK_VSC_TO_VK: return code < 0x100 ? generic(key_of_scan(code, false)) : 0;
    case MAPVK_VSC_TO_VK_EX: return code < 0x100 ? key_of_scan(code, false) : 0;
    case MAPVK_VK_TO_CHAR: {
        if (code >= 0x100 || !scan_code(code, extended)) return 0;
        const unsigned c = character(code, false, false, false);
        return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
    }
    default: return 0;
    }
}

int GetKeyNameTextA(LONG key, LPSTR text, int size) {
    if (!text || size <= 0) return 0;
    text[0] = '\0';
    // Bits 16 to 23 hold the scan code and bit 24 the extended mark: 0x014D0000 means 0x4D
    // extended, which names "Right".
    const UINT scan = (static_cast<ULONG>(key) >> 16) & 0xFF;
    const bool extended = key & (1L << 24), either = key & (1L << 25);
    UINT vk = key_of_scan(scan, extended);
    if (!vk && extended) vk = key_of_scan(scan, false); // an extended bit the key does not have
    if (!vk) return 0;
    // The left-hand keys carry the plain names; bit 25 gives the right-hand ones those too.
    if (either || vk == VK_LSHIFT || vk == VK_LCONTROL || vk == VK_LMENU) vk = generic(vk);
    char built[16] = "";
    const char* name = built;
    if (vk >= VK_F1 && vk <= VK_F12) {
        built[0] = 'F';
        const UINT n = vk - VK_F1 + 1;
        if (n >= 10) {
            built[1] = '1';
            // For F12, n is 12 and the digits are '1' and '2'; the zero fill of built ends the
            // string.
            built[2] = static_cast<char>('0' + n - 10);
        } else {
            built[1] = static_cast<char>('0' + n);
        }
    } else if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        // The six bytes include the terminator; the digit at position 4 is then replaced.
        std::memcpy(built, "Num 0", 6);
        built[4] = static_cast<char>('0' + vk - VK_NUMPAD0);
    } else {
        name = nullptr;
        for (const auto& n : kNames)
            if (n.vk == vk) name = n.name;
        if (!name) {
            const unsigned c = character(vk, false, false, false);
            // A key with neither a name nor a visible character leaves the empty string set above.
            if (c <= ' ' || c > 0x7E) return 0;
            built[0] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            name = built;
        }
    }
    // A short buffer cuts the name and stays terminated: "Backspace" with size 4 gives "Bac" and
    // returns 3.
    const int n = std::min(static_cast<int>(std::strlen(name)), size - 1);
    std::memcpy(text, name, static_cast<size_t>(n));
    text[n] = '\0';
    return n;
}
