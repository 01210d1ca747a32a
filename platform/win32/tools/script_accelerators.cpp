// ACCELERATORS statements: the platform's table of 8-byte records (flags,
// key, command, a zero pad), the last record's flags marked 0x80.
#include "script.h"

#include <cstring>

namespace rescomp {

namespace {

constexpr uint16_t kVirtKey = 0x01, kNoInvert = 0x02, kShift = 0x04, kControl = 0x08, kAlt = 0x10, kLast = 0x80;

// Names match exactly, case included. A code of 0 cannot be listed, since accelerator_table takes
// key 0 to mean that no name matched.
const struct {
    const char* name;
    uint16_t code;
} kKeys[] = {
    {"VK_BACK", 0x08},     {"VK_TAB", 0x09},    {"VK_RETURN", 0x0D},   {"VK_ESCAPE", 0x1B}, {"VK_SPACE", 0x20},
    {"VK_PRIOR", 0x21},    {"VK_NEXT", 0x22},   {"VK_END", 0x23},      {"VK_HOME", 0x24},   {"VK_LEFT", 0x25},
    {"VK_UP", 0x26},       {"VK_RIGHT", 0x27},  {"VK_DOWN", 0x28},     {"VK_INSERT", 0x2D}, {"VK_DELETE", 0x2E},
    {"VK_MULTIPLY", 0x6A}, {"VK_ADD", 0x6B},    {"VK_SUBTRACT", 0x6D}, {"VK_DIVIDE", 0x6F}, {"VK_F1", 0x70},
    {"VK_F2", 0x71},       {"VK_F3", 0x72},     {"VK_F4", 0x73},       {"VK_F5", 0x74},     {"VK_F6", 0x75},
    {"VK_F7", 0x76},       {"VK_F8", 0x77},     {"VK_F9", 0x78},       {"VK_F10", 0x79},    {"VK_F11", 0x7A},
    {"VK_F12", 0x7B},
};

// ASCII adds no bit; it is listed so that the word is accepted. A word that is not here ends an
// entry's flags.
const struct {
    const char* name;
    uint16_t flag;
} kFlags[] = {{"VIRTKEY", kVirtKey}, {"ASCII", 0}, {"NOINVERT", kNoInvert}, {"SHIFT", kShift},
              {"CONTROL", kControl}, {"ALT", kAlt}};


} // namespace

// Each turn of the loop reads a key, its command and its flags, then appends one record. The flags
// come first in the record but last in the script, so nothing is written until the entry is read.
std::vector<uint8_t> accelerator_table(Tokens& in) {
    in.expect("{");
    std::vector<uint8_t> out;
    while (!in.next_is("}")) {
        const Token& k = in.next();
        uint16_t key = 0, flags = 0;
        if (k.kind == Token::Text) {
            // "a" a character; "^C" the control character of a letter.
            if (k.text.size() == 2 && k.text[0] == u'^' && k.text[1] >= u'A' && k.text[1] <= u'Z') {
                // "^C" gives 'C' - 'A' + 1 = 3.
                key = static_cast<uint16_t>(k.text[1] - u'A' + 1);
            } else if (k.text.size() == 1 && k.text[0] > 0 && k.text[0] <= 0xFF) {
                key = static_cast<uint16_t>(k.text[0]);
            } else {
                throw Error{k.line, "an accelerator key is one Latin-1 character or ^ and a letter"};
            }
        } else if (k.kind == Token::Number && k.value > 0 && k.value <= 0xFF) {
            key = static_cast<uint16_t>(k.value);
            // Numbers and VK_ names are virtual keys without the word VIRTKEY; a quoted character
            // needs it spelled out.
            flags = kVirtKey;
        } else if (k.kind == Token::Word) {
            for (const auto& n : kKeys)
                if (k.word == n.name) key = n.code;
            if (!key) throw Error{k.line, "unknown key " + k.word};
            flags = kVirtKey;
        } else {
            throw Error{k.line, "expected an accelerator key, not " + k.describe()};
        }
        const Token& command = in.next();
        const uint32_t id = number_id(command);
        // An unknown word is left unread, since it may be the next entry's key: in "VK_F1 100
        // SHIFT VK_F2 101" the loop stops at VK_F2. A key name must therefore never equal a flag
        // name.
        while (in.peek().kind == Token::Word) {
            bool known = false;
            for (const auto& f : kFlags)
                if (in.peek().word == f.name) {
                    flags |= f.flag;
                    known = true;
                }
            if (!known) break;
            in.next();
        }
        if (!(flags & kVirtKey) && (flags & (kShift | kControl | kAlt)))
            throw Error{k.line, "SHIFT, CONTROL and ALT need VIRTKEY"};
        // A character key given as a virtual key names its capital.
        if ((flags & kVirtKey) && k.kind == Token::Text && key >= 'a' && key <= 'z') key -= 'a' - 'A';
        put16(out, flags);
        put16(out, key);
        put16(out, id);
        put16(out, 0);
    }
    in.expect("}");
    // Besides refusing an empty table, this keeps out.size() - 8 below from wrapping.
    if (out.empty()) throw Error{in.peek().line, "an accelerator table without entries"};
    // The low byte of the last record's flags, as put16 stores that byte first: with two records,
    // 16 bytes, it is byte 8.
    out[out.size() - 8] |= kLast;
    return out;
}

} // namespace rescomp
