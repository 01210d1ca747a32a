// Keyboard input on a fixed US layout, the input script and the queue of
// key messages. A script step enters only an empty queue, so that the
// characters a key makes are handled before the next key arrives.
#include "input_detail.h"
#include "sorrelin/user/testing.h"
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/crt16.h"
#include "sorrelin/win32/errors.h"

#include <cctype>
#include <new>

namespace sorrelin_user {

// Carries scripted input from add_step to the program. feed_script takes one step at a time; for a
// key, key_message updates the async states and builds a message for the queue, and take_keys
// hands that out, updating the keys states when it is removed. TranslateMessage reads keys to post
// the character. The two state arrays therefore differ while a key message waits: async is ahead,
// keys matches what the program has already taken. All of it lives in the one InputState returned
// here.
InputState& input() {
    static auto* s = new InputState; // kept for the process
    return *s;
}

// Set 1 scan codes of the keys the layout knows (0: none).
BYTE scan_code(UINT vk, bool& extended) {
    static const char kLetters[] = "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10\x13\x1F\x14"
                                   "\x16\x2F\x11\x2D\x15\x2C"; // A to Z
    // Set on each call, even for an unknown key, so callers may pass an uninitialised variable.
    extended = false;
    if (vk >= 'A' && vk <= 'Z') return static_cast<BYTE>(kLetters[vk - 'A']);
    // '1' gives 2 and '9' gives 10; '0' follows '9' on the keyboard and not '1', so it has its own
    // case below.
    if (vk >= '1' && vk <= '9') return static_cast<BYTE>(vk - '1' + 2);
    // F1 to F10 run on from 0x3B to 0x44; F11 and F12 lie outside that run and are given singly.
    if (vk >= VK_F1 && vk <= VK_F10) return static_cast<BYTE>(vk - VK_F1 + 0x3B);
    if (vk == VK_F11) return 0x57;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) {
        static const BYTE pad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
        return pad[vk - VK_NUMPAD0];
    }
    switch (vk) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PLUS: return 0x0D;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_OEM_4: return 0x1A;
    case VK_OEM_6: return 0x1B;
    case VK_RETURN: return 0x1C;
    case VK_CONTROL: case VK_LCONTROL: return 0x1D;
    case VK_OEM_1: return 0x27;
    case VK_OEM_7: return 0x28;
    case VK_OEM_3: return 0x29;
    case VK_SHIFT: case VK_LSHIFT: return 0x2A;
    case VK_OEM_5: return 0x2B;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_RSHIFT: return 0x36;
    case VK_MULTIPLY: return 0x37;
    case VK_MENU: case VK_LMENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_SUBTRACT: return 0x4A;
    case VK_ADD: return 0x4E;
    case VK_DECIMAL: return 0x53;
    case VK_F12: return 0x58;
    // The extended keys reuse codes of other keys: the right Ctrl differs from the left one by
    // this flag alone, and VK_DIVIDE likewise from VK_OEM_2.
    case VK_RCONTROL: extended = true; return 0x1D;
    case VK_RMENU: extended = true; return 0x38;
    case VK_DIVIDE: extended = true; return 0x35;
    case VK_HOME: extended = true; return 0x47;
    case VK_UP: extended = true; return 0x48;
    case VK_PRIOR: extended = true; return 0x49;
    case VK_LEFT: extended = true; return 0x4B;
    case VK_RIGHT: extended = true; return 0x4D;
    case VK_END: extended = true; return 0x4F;
    case VK_DOWN: extended = true; return 0x50;
    case VK_NEXT: extended = true; return 0x51;
    case VK_INSERT: extended = true; return 0x52;
    case VK_DELETE: extended = true; return 0x53;
    default: return 0;
    }
}

namespace {

// The generic key of a sided one, which changes with it.
UINT generic_of(UINT vk) {
    switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
    }
}

void set_key(BYTE* keys, UINT vk, bool down) {
    // The toggle bit flips on the change from up to down, not on repeats. Starting at 0x00, a
    // press gives 0x81, the release 0x01, the next press 0x80 and its release 0x00, which is how
    // Caps Lock goes on and off.
    if (down && !(keys[vk] & 0x80)) keys[vk] ^= 0x01;
    keys[vk] = static_cast<BYTE>((keys[vk] & 0x01) | (down ? 0x80 : 0));
    // The unsided key follows the down state of the sided one but keeps its own toggle bit.
    if (const UINT g = generic_of(vk)) keys[g] = static_cast<BYTE>((keys[g] & 0x01) | (down ? 0x80 : 0));
}

bool is_key_message(UINT m) {
    return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}

bool in_range(UINT m, UINT first, UINT last) {
    // Two zeros mean no filter on the message number.
    return (first == 0 && last == 0) || (m >= first && m <= last);
}

} // namespace

// The character of vk on the US layout with Shift (and Caps Lock) as
// given; 0 for none.
unsigned character(UINT vk, bool shift, bool caps, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        // Ctrl+A gives 1 and Ctrl+Z 26, whatever Shift and Caps Lock say.
        if (control) return vk - 'A' + 1;
        // Shift and Caps Lock cancel each other: with both, the letter is small again.
        return (shift != caps) ? vk : vk + ('a' - 'A');
    }
    // With Ctrl, keys other than the letters and those listed make no character, digits included.
    if (control) {
        switch (vk) {
        case VK_RETURN: return '\n';
        case VK_BACK: return 0x7F;
        case VK_OEM_4: return 0x1B;
        case VK_OEM_5: return 0x1C;
        case VK_OEM_6: return 0x1D;
        case VK_ESCAPE: return 0x1B;
        case VK_SPACE: return ' ';
        default: return 0;
        }
    }
    if (vk >= '0' && vk <= '9') return shift ? static_cast<unsigned char>(")!@#$%^&*("[vk - '0']) : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return '0' + (vk - VK_NUMPAD0);
    static const struct {
        UINT vk;
        char plain, shifted;
    } kKeys[] = {
        {VK_SPACE, ' ', ' '},       {VK_OEM_1, ';', ':'},      {VK_OEM_PLUS, '=', '+'},  {VK_OEM_COMMA, ',', '<'},
        {VK_OEM_MINUS, '-', '_'},   {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},     {VK_OEM_3, '`', '~'},
        {VK_OEM_4, '[', '{'},       {VK_OEM_5, '\\', '|'},     {VK_OEM_6, ']', '}'},     {VK_OEM_7, '\'', '"'},
        {VK_RETURN, '\r', '\r'},    {VK_BACK, '\b', '\b'},     {VK_TAB, '\t', '\t'},     {VK_ESCAPE, 0x1B, 0x1B},
        {VK_MULTIPLY, '*', '*'},    {VK_ADD, '+', '+'},        {VK_SUBTRACT, '-', '-'},  {VK_DECIMAL, '.', '.'},
        {VK_DIVIDE, '/', '/'},
    };
    for (const auto& k : kKeys)
        if (k.vk == vk) return static_cast<unsigned char>(shift ? k.shifted : k.plain);
    return 0;
}

bool key_message(UINT vk, bool down, MSG& out) {
    InputState& in = input();
    vk &= 0xFF;
    // Read before set_key overwrites it; this is what tells a repeat from a first press.
    const bool was_down = in.async[vk] & 0x80;
    set_key(in.async, vk, down);
    // Taken after the change, so a press of Alt already counts itself as held and its release no
    // longer does.
    const bool alt = in.async[VK_MENU] & 0x80, control = in.async[VK_CONTROL] & 0x80;
    HWND to = in.focus && IsWindow(in.focus) ? in.focus : nullptr;
    // Alt with Ctrl counts as ordinary input. The Alt key is tested by name because on its release
    // alt is already false.
    bool sys = (alt && !control) || vk == VK_F10 || generic_of(vk) == VK_MENU || vk == VK_MENU;
    // Without a focus window the active window gets the key as a system key. With neither there is
    // no message, though the async state has changed.
    if (!to) {
        if (!in.active || !IsWindow(in.active)) return false;
        to = in.active;
        sys = true;
    }
    bool extended = false;
    const BYTE scan = scan_code(vk, extended);
    // The low word is a repeat count of 1. For 'A' (scan code 0x1E) a first press gives
    // 0x001E0001, a repeat 0x401E0001 and the release 0xC01E0001.
    LPARAM lp = 1 | static_cast<LPARAM>(scan) << 16 | (extended ? 1L << 24 : 0) | (alt ? 1L << 29 : 0);
    if (down && was_down) lp |= 1L << 30;
    if (!down) lp |= 1L << 30 | 1L << 31;
    // The cast through DWORD keeps bit 31 of a release from spreading into the upper half of a
    // wider LPARAM.
    out = MSG{to, static_cast<UINT>(sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP)), vk,
              static_cast<LPARAM>(static_cast<DWORD>(lp)), state().clock, {0, 0}};
    return true;
}

bool feed_script() {
    InputState& in = input();
    // Posted messages and a mouse step not yet taken hold the script back as well as waiting keys
    // do.
    if (!in.queue.empty() || !state().posted.empty() || !state().script.empty()) return false;
    if (in.script.empty()) return false;
    if (in.script.front().kind == ScriptStep::wait) {
        // The clock runs to each due timer on the way, so that they fire in order.
        ScriptStep& w = in.script.front();
        DWORD& now = state().clock;
        if (!w.started) {
            // The end is fixed once, because the step stays at the front over several calls. From
            // clock 1000, a wait of 500 with a timer due at 1200 stops first at 1200, and a later
            // call with no other timer due ends it at 1500.
            w.until = now + w.ms;
            w.started = true;
        }
        DWORD due;
        if (next_timer_due(now, due) && due < w.until) {
            now = due;
            return true;
        }
        now = w.until;
        in.script.pop_front();
        return true;
    }
    // Copied, and removed below before it runs, so that a called function may itself add steps or
    // clear the script.
    const ScriptStep step = in.script.front();
    if (step.kind == ScriptStep::mouse) {
        // Handed on before it leaves the script: without memory it stays for the next try.
        try {
            state().script.push_back(step.event);
        } catch (const std::bad_alloc&) {
            return false;
        }
        in.script.pop_front();
        return true;
    }
    in.script.pop_front();
    MSG m{};
    switch (step.kind) {
    case ScriptStep::key:
        // A key with no window to go to still counts as a step taken, so the script moves on.
        if (key_message(step.code, step.down, m)) in.queue.push_back(m);
        break;
    case ScriptStep::mouse: break; // above
    case ScriptStep::wait: break;  // above
    case ScriptStep::call: step.function(step.context); break;
    }
    return true;
}

bool take_keys(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    InputState& in = input();
    for (auto it = in.queue.begin(); it != in.queue.end(); ++it) {
        // A filter window also matches messages for its children; messages passed over stay in the
        // queue in their order.
        if ((filter && it->hwnd != filter && !IsChild(filter, it->hwnd)) || !in_range(it->message, first, last))
            continue;
        *out = *it;
        if (remove) {
            in.queue.erase(it);
            // The key state changes when its message is removed and not when it is peeked at, so
            // GetKeyState fits the message being handled.
            if (is_key_message(out->message))
                set_key(in.keys, static_cast<UINT>(out->wParam), out->message == WM_KEYDOWN ||
                                                                      out->message == WM_SYSKEYDOWN);
        }
        return true;
    }
    return false;
}

void reset_input() {
    InputState& in = input();
    in.script.clear();
    in.queue.clear();
    for (BYTE& k : in.keys)
        k = 0;
    for (BYTE& k : in.async)
        k = 0;
    caret_forget(nullptr);
    // Focus and activation are dropped without telling any window; focus_changes is left counting.
    in.focus = in.active = in.reactivate = nullptr;
    in.beeps.clear();
}

} // namespace sorrelin_user

using namespace sorrelin_user;

BOOL TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    const InputState& in = input();
    const bool shift = in.keys[VK_SHIFT] & 0x80, control = in.keys[VK_CONTROL] & 0x80,
               alt = in.keys[VK_MENU] & 0x80, caps = in.keys[VK_CAPITAL] & 0x01;
    // Ctrl with Alt makes no character here, yet the message still counts as translated, as it
    // does for a key without a character.
    if (control && alt) return TRUE;
    const unsigned c = character(static_cast<UINT>(msg->wParam & 0xFF), shift, caps, control);
    if (c) PostMessageA(msg->hwnd, msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, msg->lParam);
    return TRUE;
}

SHORT GetKeyState(int key) {
    const BYTE k = input().keys[key & 0xFF];
    // The down bit lands in the sign, so a held key reads as a negative number; bit 0 is the
    // toggle state.
    return static_cast<SHORT>((k & 0x80 ? 0x8000 : 0) | (k & 0x01));
}

SHORT GetAsyncKeyState(int key) {
    return static_cast<SHORT>(input().async[key & 0xFF] & 0x80 ? 0x8000 : 0);
}

BOOL MessageBeep(UINT kind) {
    try {
        input().beeps.push_back(kind);
    } catch (const std::bad_alloc&) {
        // a beep less in the log
    }
    return TRUE;
}

namespace {
// The 16-bit unit of an ANSI character, 0 when it has none.
unsigned short ansi_unit(CHAR c) {
    // The unit counts when exactly one comes out of the conversion; the callers treat 0 as no
    // character.
    WCHAR unit = 0;
    return MultiByteToWideChar(CP_ACP, 0, &c, 1, &unit, 1) == 1 ? unit : 0;
}
} // namespace

BOOL IsCharAlphaA(CHAR character) {
    const unsigned short u = ansi_unit(character);
    return u && crt16::iswalpha(u) ? TRUE : FALSE;
}

BOOL IsCharAlphaNumericA(CHAR character) {
    const unsigned short u = ansi_unit(character);
    // Superscript digits count as digits, as the platform's class data have it.
    return u && (crt16::iswalnum(u) || u == 0x00B2 || u == 0x00B3 || u == 0x00B9) ? TRUE : FALSE;
}

namespace sorrelin_user {
BOOL add_step(const ScriptStep& s) {
    try {
        input().script.push_back(s);
        return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}
} // namespace sorrelin_user

BOOL SorrelinScriptKey(UINT vk, BOOL down) {
    ScriptStep s{ScriptStep::key};
    s.code = vk;
    s.down = down;
    return add_step(s);
}

BOOL SorrelinScriptWait(DWORD milliseconds) {
    ScriptStep s{ScriptStep::wait};
    s.ms = milliseconds;
    return add_step(s);
}

BOOL SorrelinScriptCall(void (*function)(void*), void* context) {
    // Refused here because feed_script calls the function without a test.
    if (!function) return FALSE;
    ScriptStep s{ScriptStep::call};
    s.function = function;
    s.context = context;
    return add_step(s);
}

int SorrelinBeepCount(void) {
    return static_cast<int>(input().beeps.size());
}

UINT SorrelinBeepKind(int index) {
    const auto& b = input().beeps;
    // An index outside the log also gives 0, which is a kind MessageBeep can record, so the count
    // tells them apart.
    return index >= 0 && static_cast<size_t>(index) < b.size() ? b[static_cast<size_t>(index)] : 0;
}
