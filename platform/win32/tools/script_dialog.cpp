// DIALOG statements: the platform's classic template (DLGTEMPLATE, then
// DWORD-aligned DLGITEMTEMPLATEs, UTF-16 texts, atoms 0x80 to 0x85 for the
// predefined control classes), so that templates built in memory and from
// scripts read the same.
#include "script.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace rescomp {

namespace {

// One table serves every place that takes a style, so style does not check that a name suits the
// window or control it is given for. Some names have the value 0 and some share a value, so a
// match is found by name and not by a non-zero result.
const struct {
    const char* name;
    uint32_t value;
} kStyles[] = {
    // windows
    {"WS_OVERLAPPED", 0}, {"WS_POPUP", 0x80000000u}, {"WS_CHILD", 0x40000000}, {"WS_MINIMIZE", 0x20000000},
    {"WS_VISIBLE", 0x10000000}, {"WS_DISABLED", 0x08000000}, {"WS_CLIPSIBLINGS", 0x04000000},
    {"WS_CLIPCHILDREN", 0x02000000}, {"WS_MAXIMIZE", 0x01000000}, {"WS_CAPTION", 0x00C00000},
    {"WS_BORDER", 0x00800000}, {"WS_DLGFRAME", 0x00400000}, {"WS_VSCROLL", 0x00200000},
    {"WS_HSCROLL", 0x00100000}, {"WS_SYSMENU", 0x00080000}, {"WS_THICKFRAME", 0x00040000},
    {"WS_GROUP", 0x00020000}, {"WS_TABSTOP", 0x00010000}, {"WS_MINIMIZEBOX", 0x00020000},
    {"WS_MAXIMIZEBOX", 0x00010000}, {"WS_OVERLAPPEDWINDOW", 0x00CF0000}, {"WS_POPUPWINDOW", 0x80880000u},
    // extended
    {"WS_EX_DLGMODALFRAME", 0x1}, {"WS_EX_NOPARENTNOTIFY", 0x4}, {"WS_EX_TOPMOST", 0x8},
    {"WS_EX_TRANSPARENT", 0x20}, {"WS_EX_TOOLWINDOW", 0x80}, {"WS_EX_WINDOWEDGE", 0x100},
    {"WS_EX_CLIENTEDGE", 0x200}, {"WS_EX_CONTEXTHELP", 0x400}, {"WS_EX_CONTROLPARENT", 0x10000},
    {"WS_EX_STATICEDGE", 0x20000}, {"WS_EX_APPWINDOW", 0x40000},
    // dialogs
    {"DS_ABSALIGN", 0x1}, {"DS_SYSMODAL", 0x2}, {"DS_3DLOOK", 0x4}, {"DS_FIXEDSYS", 0x8},
    {"DS_NOFAILCREATE", 0x10}, {"DS_LOCALEDIT", 0x20}, {"DS_SETFONT", 0x40}, {"DS_MODALFRAME", 0x80},
    {"DS_NOIDLEMSG", 0x100}, {"DS_SETFOREGROUND", 0x200}, {"DS_CONTROL", 0x400}, {"DS_CENTER", 0x800},
    {"DS_CENTERMOUSE", 0x1000}, {"DS_CONTEXTHELP", 0x2000},
    // the standard controls
    {"ES_LEFT", 0}, {"ES_CENTER", 1}, {"ES_RIGHT", 2}, {"ES_UPPERCASE", 0x8}, {"ES_LOWERCASE", 0x10},
    {"ES_PASSWORD", 0x20}, {"ES_AUTOHSCROLL", 0x80}, {"ES_NOHIDESEL", 0x100}, {"ES_READONLY", 0x800},
    {"ES_NUMBER", 0x2000}, {"BS_PUSHBUTTON", 0}, {"BS_DEFPUSHBUTTON", 1}, {"BS_CHECKBOX", 2},
    {"BS_AUTOCHECKBOX", 3}, {"BS_RADIOBUTTON", 4}, {"BS_GROUPBOX", 7}, {"BS_AUTORADIOBUTTON", 9},
    {"BS_OWNERDRAW", 0xB}, {"SS_LEFT", 0}, {"SS_CENTER", 1}, {"SS_RIGHT", 2}, {"SS_LEFTNOWORDWRAP", 0xC},
    {"CBS_SIMPLE", 1}, {"CBS_DROPDOWN", 2}, {"CBS_DROPDOWNLIST", 3}, {"CBS_OWNERDRAWFIXED", 0x10},
    {"CBS_AUTOHSCROLL", 0x40}, {"CBS_SORT", 0x100}, {"CBS_HASSTRINGS", 0x200}, {"LBS_NOTIFY", 0x1},
    {"LBS_SORT", 0x2}, {"LBS_OWNERDRAWFIXED", 0x10}, {"LBS_HASSTRINGS", 0x40},
    {"LBS_NOINTEGRALHEIGHT", 0x100}, {"LBS_EXTENDEDSEL", 0x800},
};

// The order is part of the format: the atom is 0x80 plus the index, so "listbox" at index 3 is
// 0x83, the value is_list_box looks for.
const char* const kAtoms[] = {"button", "edit", "static", "listbox", "scrollbar", "combobox"};

// Texts end with a zero unit, so an empty one is just that unit.
void put_text(std::vector<uint8_t>& v, const std::u16string& s) {
    for (char16_t c : s)
        put16(v, c);
    put16(v, 0);
}
// Pads relative to the start of v, so the template must begin at v's first byte.
void align4(std::vector<uint8_t>& v) {
    while (v.size() % 4)
        v.push_back(0);
}

// Takes the next token, which must be quoted. The reference points into the token list and stays
// valid while later tokens are read.
const Token& text(Tokens& in) {
    const Token& t = in.next();
    if (t.kind != Token::Text) throw Error{t.line, "expected a quoted text, not " + t.describe()};
    return t;
}

// Gives one character for each unit, so the length is kept. The '?' standing for a non-ASCII unit
// occurs in no name of kAtoms, so such a class cannot match one.
std::string ascii(const std::u16string& s) {
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

} // namespace

// ORs the terms together and stops after a term with no "|" behind it, leaving the next token
// unread: WS_CHILD | 3 gives 0x40000003.
uint32_t style(Tokens& in) {
    uint32_t v = 0;
    for (;;) {
        const Token& t = in.next();
        if (t.kind == Token::Number) {
            // Negative numbers are taken as 32-bit patterns, so -1 is 0xFFFFFFFF.
            if (t.value < -0x80000000LL || t.value > 0xFFFFFFFFLL) throw Error{t.line, "style out of range"};
            v |= static_cast<uint32_t>(t.value);
        } else if (t.kind == Token::Word) {
            bool known = false;
            for (const auto& s : kStyles)
                if (t.word == s.name) v |= s.value, known = true;
            if (!known) throw Error{t.line, "unknown style " + t.word};
        } else {
            throw Error{t.line, "expected a style, not " + t.describe()};
        }
        if (!in.next_is("|")) return v;
        in.next();
    }
}

// Reads the whole statement first and writes afterwards, because the header holds the number of
// controls and the font flag, which are known only once the script part is done.
std::vector<uint8_t> dialog_template(Tokens& in) {
    int16_t box[4];
    for (auto& b : box)
        b = coordinate(in.next());
    // The style when no STYLE is given; a STYLE clause replaces it and does not add to it.
    uint32_t dialog_style = 0x80000000u | 0x00800000 | 0x00080000; // WS_POPUP | WS_BORDER | WS_SYSMENU
    uint32_t ex_style = 0;
    std::u16string caption, class_name, face;
    bool has_font = false;
    uint16_t points = 0;
    // The clauses may come in any order, and a repeated one overrides the one before.
    while (!in.next_is("{")) {
        const Token& t = in.next();
        if (t.kind == Token::Word && t.word == "STYLE") {
            dialog_style = style(in);
        } else if (t.kind == Token::Word && t.word == "EXSTYLE") {
            ex_style = style(in);
        } else if (t.kind == Token::Word && t.word == "CAPTION") {
            caption = text(in).text;
        } else if (t.kind == Token::Word && t.word == "CLASS") {
            class_name = text(in).text;
        } else if (t.kind == Token::Word && t.word == "FONT") {
            const Token& p = in.next();
            if (p.kind != Token::Number || p.value < 1 || p.value > 0x7FFF)
                throw Error{p.line, "bad font size " + p.describe()};
            points = static_cast<uint16_t>(p.value);
            face = text(in).text;
            has_font = true;
        } else {
            throw Error{t.line, "expected STYLE, EXSTYLE, CAPTION, CLASS, FONT or \"{\", not " + t.describe()};
        }
    }
    in.expect("{");
    struct Item {
        uint32_t style;
        int16_t box[4];
        uint16_t id;
        std::u16string cls, text;
    };
    std::vector<Item> items;
    while (!in.next_is("}")) {
        in.expect("CONTROL");
        Item it;
        const Token& id = in.next();
        // -1 is allowed here, unlike in number_id, and is stored as 0xFFFF.
        if (id.kind != Token::Number || id.value < -1 || id.value > 0xFFFF)
            throw Error{id.line, "bad control id " + id.describe()};
        it.id = static_cast<uint16_t>(id.value);
        it.cls = text(in).text;
        if (it.cls.empty()) throw Error{id.line, "empty control class"};
        it.style = style(in);
        for (auto& b : it.box)
            b = coordinate(in.next());
        it.text = text(in).text;
        items.push_back(std::move(it));
        // The template's count field has 16 bits, so a larger number would be cut.
        if (items.size() > 0xFFFF) throw Error{id.line, "too many controls"};
    }
    in.expect("}");

    std::vector<uint8_t> out;
    // A FONT clause sets the flag even where STYLE left it out, since the flag tells a reader that
    // a size and face follow the caption.
    if (has_font) dialog_style |= 0x40; // DS_SETFONT
    put32(out, dialog_style);
    put32(out, ex_style);
    put16(out, static_cast<uint32_t>(items.size()));
    for (int16_t b : box)
        put16(out, static_cast<uint16_t>(b));
    put16(out, 0); // no menu
    if (class_name.empty())
        put16(out, 0);
    else
        put_text(out, class_name);
    put_text(out, caption);
    // Tests the flag and not has_font: a STYLE with DS_SETFONT but no FONT writes size 0 and an
    // empty face, so the layout still agrees with the flag.
    if (dialog_style & 0x40) {
        put16(out, points);
        put_text(out, face);
    }
    for (const Item& it : items) {
        // Each control starts on a 4-byte boundary: after 45 bytes, three zeros bring it to 48.
        align4(out);
        // A control is a child window whether or not the script says so.
        put32(out, it.style | 0x40000000); // WS_CHILD
        put32(out, 0);
        for (int16_t b : it.box)
            put16(out, static_cast<uint16_t>(b));
        put16(out, it.id);
        int atom = -1;
        // The names compare without regard to case. The length test is needed because the
        // comparison stops at a zero, so "button\0x" would otherwise count as "button".
        for (int a = 0; a < 6; ++a)
            if (strcasecmp(ascii(it.cls).c_str(), kAtoms[a]) == 0 && it.cls.size() == std::strlen(kAtoms[a]))
                atom = a;
        if (atom >= 0) {
            // 0xFFFF in place of a text announces an atom: "Edit" becomes FFFF 0081.
            put16(out, 0xFFFF);
            put16(out, static_cast<uint32_t>(0x80 + atom));
        } else {
            put_text(out, it.cls);
        }
        put_text(out, it.text);
        put16(out, 0); // no creation data
    }
    return out;
}

namespace {

// Whether control id is a "listbox" of the compiled template t (which this
// file wrote, so it is well formed).
bool is_list_box(const std::vector<uint8_t>& t, uint16_t id) {
    auto u16 = [&](size_t at) { return static_cast<uint16_t>(t[at] | t[at + 1] << 8); };
    auto skip_text = [&](size_t at) {
        while (u16(at))
            at += 2;
        return at + 2;
    };
    if (t.size() < 18) return false;
    const uint32_t style = u16(0) | static_cast<uint32_t>(u16(2)) << 16;
    const uint16_t count = u16(8);
    size_t at = 18;
    at = u16(at) == 0xFFFF ? at + 4 : skip_text(at); // class
    at = skip_text(at);                              // caption
    if (style & 0x40) at = skip_text(at + 2);        // font
    for (uint16_t i = 0; i < count; ++i) {
        // Repeats the padding that align4 put before the item.
        at = (at + 3) & ~size_t(3);
        // An item's fixed part is 18 bytes: style 4, extended style 4, box 8 and, last, the id at
        // offset 16.
        const uint16_t item = u16(at + 16);
        at += 18;
        bool list = false;
        if (u16(at) == 0xFFFF) {
            list = u16(at + 2) == 0x83;
            at += 4;
        } else {
            std::string name;
            for (size_t k = at; u16(k); k += 2)
                name += static_cast<char>(std::tolower(u16(k) & 0x7F));
            list = name == "listbox";
            at = skip_text(at);
        }
        // Steps over the item's text and the zero word that dialog_template writes for its
        // creation data.
        at = skip_text(at) + 2; // text, no creation data
        if (item == id) return list;
    }
    return false;
}

} // namespace

// Writes one record for each text, in script order: control id, message, length, then the text's
// bytes. A control with several texts is named once for each of them.
std::vector<uint8_t> dialog_init(Tokens& in, const std::vector<uint8_t>& dialog) {
    in.expect("{");
    std::vector<uint8_t> out;
    while (!in.next_is("}")) {
        const Token& id = in.next();
        // 0 is refused because a zero word in the id's place ends the list.
        if (id.kind != Token::Number || id.value < 1 || id.value > 0xFFFF)
            throw Error{id.line, "bad control id " + id.describe()};
        const Token& t = text(in);
        std::string bytes;
        for (char16_t c : t.text) {
            // The list holds one byte for each character, zero-terminated, so units above 0xFF do
            // not fit and a zero would cut the text short.
            if (c == 0 || c > 0xFF) throw Error{t.line, "list texts are Latin-1 without zeros"};
            bytes += static_cast<char>(c);
        }
        const auto control = static_cast<uint16_t>(id.value);
        put16(out, control);
        put16(out, is_list_box(dialog, control) ? 0x0180 : 0x0143); // LB_ADDSTRING, CB_ADDSTRING
        // The length counts the closing zero: "Red" has length 4, and its record is 2 + 2 + 4 + 4
        // = 12 bytes.
        put32(out, static_cast<uint32_t>(bytes.size() + 1));
        for (char c : bytes)
            out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
    }
    in.expect("}");
    // The zero word that ends the list; an empty block gives just these two bytes.
    put16(out, 0);
    return out;
}

} // namespace rescomp
