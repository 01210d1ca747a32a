// The hot-key control: the combination held in one word (key and
// modifier flags) and drawn as the keys' names joined by " + ".
#include "window_data.h"

#include "sorrelin/comctl.h"
#include "sorrelin/gdi.h"

#include <new>
#include <string>

namespace sorrelin_comctl {

namespace {

// Takes one key with its modifiers from the keyboard, shows it as text and hands it out as a word.
// hotkey_procedure passes each message to handle, which looks up the window's HotKey; key presses
// go on to key_down, which updates the state and calls changed to repaint, move the caret and tell
// the parent. Either vk is set and flags belongs to it, or vk is 0 and held carries the modifiers
// pressed so far. text_of reads whichever applies, for the painting and the caret alike.
struct HotKey {
    BYTE vk = 0, flags = 0;
    BYTE held = 0; // the modifiers down while no key has come
    WORD refused = 0, added = 0;
    HFONT font = nullptr;
    bool focused = false;
};

HotKey* data(HWND w) {
    return reinterpret_cast<HotKey*>(GetWindowLongPtrA(w, 0));
}

// Covers the plain codes and the left and right variants, which lie together from VK_LSHIFT to
// VK_RMENU.
bool is_modifier(UINT vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || (vk >= VK_LSHIFT && vk <= VK_RMENU);
}

BYTE modifiers_down() {
    BYTE f = 0;
    if (GetKeyState(VK_SHIFT) & 0x8000) f |= HOTKEYF_SHIFT;
    if (GetKeyState(VK_CONTROL) & 0x8000) f |= HOTKEYF_CONTROL;
    if (GetKeyState(VK_MENU) & 0x8000) f |= HOTKEYF_ALT;
    return f;
}

// The flags index the table directly, as shift is 1, control 2 and alt 4: control with shift gives
// 3, hence HKCOMB_SC. The mask drops HOTKEYF_EXT, which plays no part in the rules.
WORD combination(BYTE f) {
    static const WORD kCombinations[8] = {HKCOMB_NONE, HKCOMB_S,  HKCOMB_C,  HKCOMB_SC,
                                          HKCOMB_A,    HKCOMB_SA, HKCOMB_CA, HKCOMB_SCA};
    return kCombinations[f & 7];
}

std::string key_name(UINT vk, bool extended) {
    const UINT scan = MapVirtualKeyA(vk, MAPVK_VK_TO_VSC);
    char text[64] = "";
    // Laid out like the lParam of a key message: the scan code from bit 16, the extended flag in
    // bit 24. Bit 25 asks for a name that does not tell left from right.
    const LONG key = static_cast<LONG>(scan << 16 | (extended ? 1u << 24 : 0) | 1u << 25);
    if (GetKeyNameTextA(key, text, sizeof text) > 0) return text;
    // A key the layout does not name: its code.
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("0x") + kHex[(vk >> 4) & 15] + kHex[vk & 15];
}

std::string text_of(const HotKey& h) {
    const BYTE f = h.vk ? h.flags : h.held;
    if (!h.vk && !f) return "None";
    std::string s;
    const struct {
        BYTE flag;
        UINT vk;
    } kModifiers[] = {{HOTKEYF_CONTROL, VK_CONTROL}, {HOTKEYF_SHIFT, VK_SHIFT}, {HOTKEYF_ALT, VK_MENU}};
    // Each modifier leaves a trailing " + ", so modifiers held without a key read as a combination
    // still waiting for one.
    for (const auto& m : kModifiers)
        if (f & m.flag) s += key_name(m.vk, false) + " + ";
    if (h.vk) s += key_name(h.vk, h.flags & HOTKEYF_EXT);
    return s;
}

void place_caret(HWND w, const HotKey& h) {
    if (!h.focused) return;
    const std::string s = text_of(h); // before the DC: it may throw
    HDC dc = GetDC(w);
    if (!dc) return;
    HGDIOBJ old = h.font ? SelectObject(dc, h.font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
    if (old) SelectObject(dc, old);
    ReleaseDC(w, dc);
    // The same origin as the text in paint, so the caret stands right behind the last character.
    SetCaretPos(2 + size.cx, 1);
}

// The message to the parent comes last and callers return right after it, since the parent may do
// anything in it, even destroy the control.
void changed(HWND w, HotKey& h, bool notify) {
    InvalidateRect(w, nullptr, TRUE);
    place_caret(w, h);
    const HWND parent = GetParent(w);
    if (notify && parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(w), EN_CHANGE), reinterpret_cast<LPARAM>(w));
}

void paint(HWND w, const HotKey& h) {
    const std::string s = text_of(h); // before the DC: it may throw
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    if (!dc) return;
    RECT c;
    GetClientRect(w, &c);
    const bool enabled = IsWindowEnabled(w);
    FillRect(dc, &c, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
    HGDIOBJ old = h.font ? SelectObject(dc, h.font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    ExtTextOutA(dc, 2, 1, ETO_CLIPPED, &c, s.c_str(), static_cast<UINT>(s.size()), nullptr);
    if (old) SelectObject(dc, old);
    EndPaint(w, &ps);
}

LRESULT key_down(HWND w, HotKey& h, UINT vk, LPARAM lParam) {
    const BYTE f = modifiers_down();
    if (is_modifier(vk)) {
        // The auto-repeat of a held modifier changes nothing and is passed over. A fresh one drops
        // a finished combination, and the parent hears of it only if there was a key to lose.
        if (h.vk || h.held != f) {
            const bool had = h.vk != 0;
            h.vk = 0;
            h.flags = 0;
            h.held = f;
            changed(w, h, had);
        }
        return 0;
    }
    if (vk == VK_BACK && !f) {
        const bool had = h.vk != 0;
        // Clears the combination but carries the rules, the font and the focus over.
        h = HotKey{0, 0, 0, h.refused, h.added, h.font, h.focused};
        changed(w, h, had);
        return 0;
    }
    BYTE flags = f;
    // The added modifiers join those pressed rather than replace them: with plain keys refused and
    // HOTKEYF_CONTROL added, A alone becomes control with A.
    if (h.refused & combination(f)) flags = static_cast<BYTE>(flags | (h.added & 7));
    if (lParam & (1L << 24)) flags |= HOTKEYF_EXT;
    h.vk = static_cast<BYTE>(vk);
    h.flags = flags;
    h.held = 0;
    changed(w, h, true);
    return 0;
}

LRESULT handle(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT life = 0;
    if (window_data_life<HotKey>(w, message, wParam, lParam, &life)) return life;
    HotKey* h = data(w);
    if (!h) return DefWindowProcA(w, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: paint(w, *h); return 0;
    case WM_ERASEBKGND: return 1; // painting fills the field
    // In a dialog the arrows and characters come to the control, while Tab still moves the focus.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case WM_SETFONT:
        h->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(h->font);
    case WM_ENABLE: // drawn on the face in grey while disabled
        InvalidateRect(w, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN: SetFocus(w); return 0;
    case WM_SETFOCUS: {
        // Set before place_caret, which does nothing without the focus.
        h->focused = true;
        HDC dc = GetDC(w);
        TEXTMETRICA tm{};
        if (dc) {
            HGDIOBJ old = h->font ? SelectObject(dc, h->font) : nullptr;
            GetTextMetricsA(dc, &tm);
            if (old) SelectObject(dc, old);
            ReleaseDC(w, dc);
        }
        CreateCaret(w, nullptr, 1, tm.tmHeight > 0 ? tm.tmHeight : 13);
        place_caret(w, *h);
        ShowCaret(w);
        return 0;
    }
    case WM_KILLFOCUS:
        h->focused = false;
        DestroyCaret();
        // The release of these modifiers will go to another window, so they would otherwise stay
        // on show.
        if (!h->vk && h->held) {
            h->held = 0;
            InvalidateRect(w, nullptr, TRUE);
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return key_down(w, *h, static_cast<UINT>(wParam), lParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Once a key is set, letting go of the modifiers leaves the combination alone.
        if (!h->vk && h->held != modifiers_down()) {
            h->held = modifiers_down();
            changed(w, *h, false);
        }
        return 0;
    case WM_CHAR:
    case WM_SYSCHAR: return 0;
    case HKM_SETHOTKEY:
        h->vk = LOBYTE(LOWORD(wParam));
        // Modifiers without a key are not kept. Unlike a typed key, this one skips the rules and
        // the parent is not told.
        h->flags = h->vk ? HIBYTE(LOWORD(wParam)) & 0x0F : 0;
        h->held = 0;
        changed(w, *h, false);
        return 0;
    case HKM_GETHOTKEY: return MAKEWORD(h->vk, h->flags);
    case HKM_SETRULES:
        h->refused = LOWORD(wParam);
        h->added = LOWORD(lParam);
        return 0;
    default: return DefWindowProcA(w, message, wParam, lParam);
    }
}

// Out of memory the message fails; the combination stays as it was.
LRESULT CALLBACK hotkey_procedure(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        return handle(w, message, wParam, lParam);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace

void register_hotkey() {
    register_data_class(HOTKEY_CLASSA, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW, hotkey_procedure);
}

} // namespace sorrelin_comctl
