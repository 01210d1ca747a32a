// Writes the seed corpora of the platform layer's readers into the folder
// given: platform_seeds resources|registry|dialogs|formats|bitmaps|lists|cursors <dir>.
#include "../dialog_init_form.h"
#include "resource_format.h"
#include "script.h"

#include "sorrelin/win32.h"
#include "sorrelin/win32/testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Writes three files: no resources at all, a single string, and a mix of strings with resources of
// other types and names.
void resources(const std::string& dir) {
    namespace rf = sorrelin_win32::resfile;
    rf::Resources none, one, many;
    rf::add_string(one, 1, u"one");
    // The ids go in steps of 7, which leaves gaps between the strings, and the lengths run from 1
    // to 40: id 35 gives 36 characters, id 42 gives 3.
    for (uint32_t id = 0; id < 200; id += 7)
        rf::add_string(many, id, std::u16string(id % 40 + 1, u'\u00E9'));
    // A length of 600 does not fit in one byte.
    rf::add_string(many, 600, std::u16string(600, u'x'));
    many[{2, 1}] = {1, 2, 3, 4}; // a resource of another type
    // Type 5 is RT_DIALOG, the type under which resource_file.cpp looks up "PANEL".
    many[{rf::Key(5), rf::Key(std::string("PANEL"))}] = {5, 6}; // names
    // The target asks for this one as "item" of type "custom", so the look-up must ignore case to
    // find it.
    many[{rf::Key(std::string("CUSTOM")), rf::Key(std::string("ITEM"))}] = {7};
    int n = 0;
    for (const auto* r : {&none, &one, &many}) {
        const auto bytes = rf::write(*r);
        std::ofstream(dir + "/resources" + std::to_string(n++) + ".vlt", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

// Makes a store through the registry calls themselves, then the edit scripts that
// registry_store.cpp applies to a schema. Any failure to make the store ends the program with 1.
void registry(const std::string& dir) {
    const std::string path = dir + "/store.db";
    setenv("SORRELIN_REGISTRY", path.c_str(), 1);
    if (SorrelinReopenRegistry() != ERROR_SUCCESS) std::exit(1);
    HKEY k;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Seed", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                        nullptr))
        std::exit(1);
    const char text[] = "seed value";
    // The size counts the closing zero, 11 bytes in all. exercise() in registry_store.cpp reads
    // this value back by the same key and name.
    RegSetValueExA(k, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(k);
    // Closing the store folds its log into the file: the seed is the file alone.
    unsetenv("SORRELIN_REGISTRY");
    // Opening a second store is what makes the registry let go of store.db, so this must come
    // before the log files are removed. The scratch store has no other use and is deleted with
    // them.
    setenv("SORRELIN_REGISTRY", (dir + "/.scratch.db").c_str(), 1);
    SorrelinReopenRegistry();
    for (const char* f :
         {"/.scratch.db", "/.scratch.db-wal", "/.scratch.db-shm", "/store.db-wal", "/store.db-shm"})
        std::filesystem::remove(dir + f);
    // Edits of the store's schema (a first byte of 0): none, a name's letter
    // replaced, a letter deleted, a blank inserted, and a constraint cut.
    const std::string edits[] = {
        std::string(1, '\0'),
        std::string("\0\x10X", 3),
        std::string("\0\x80\x01", 3),
        std::string("\0\xF0\xA0", 3),
        std::string("\0\x60\x05\x60\x05\x60\x05\x60\x05", 9),
    };
    int n = 0;
    // Each string is written by its length, so the zero bytes inside it are kept. In the target
    // the pair 0x10 'X' puts an X at 16/256 of the schema's length, and 0xF0 0xA0 inserts 0xA0 &
    // 0x7F, a blank, at 240/256.
    for (const std::string& e : edits)
        std::ofstream(dir + "/schema" + std::to_string(n++) + ".edits", std::ios::binary) << e;
}

// Dialog templates as rescomp encodes them (the bytes of one resource).
void dialogs(const std::string& dir) {
    // "Box" is the class that dialog_template.cpp registers, and "#32770" is the system's dialog
    // class, used here for a control and for a whole dialog. DS_NOFAILCREATE lets a dialog be made
    // even when one of its controls cannot be.
    const char* const scripts[] = {
        "0 0 60 40 { }",
        "10 10 80 50 STYLE WS_POPUP | WS_BORDER | WS_VISIBLE CAPTION \"a dialog\" FONT 8 \"Sans\"\n"
        "{ CONTROL 1 \"Box\" WS_VISIBLE | WS_TABSTOP 2 2 20 10 \"one\"\n"
        "  CONTROL 2 \"Box\" WS_VISIBLE 30 2 20 10 \"two\"\n"
        "  CONTROL 3 \"#32770\" 0 2 20 20 10 \"\" }",
        "0 0 20 20 STYLE WS_CHILD | DS_NOFAILCREATE CLASS \"#32770\" { CONTROL 7 \"button\" 0 1 1 5 5 \"x\" }",
    };
    int n = 0;
    for (const char* script : scripts) {
        rescomp::Tokens in(script);
        // This is the bare template; the target wraps it in a resource file itself.
        const auto bytes = rescomp::dialog_template(in);
        std::ofstream(dir + "/dialog" + std::to_string(n++) + ".bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

// Inputs of the wide formatter's target: buffer size, arguments (kind and
// 8 value bytes), the format in UTF-16LE.
void formats(const std::string& dir) {
    struct Arg {
        uint8_t kind; // 0 int, 1 int64, 2 double, 3 text (0 none, 1 UTF-16, 2 ANSI)
        uint64_t bits;
    };
    // Copies the bit pattern, where a cast would convert the value: 1.5 becomes
    // 0x3FF8000000000000.
    auto d = [](double v) {
        uint64_t b;
        std::memcpy(&b, &v, sizeof b);
        return Arg{2, b};
    };
    // Here count is the buffer size; the number of arguments comes from args. Some formats ask for
    // more than they are given, as "%d %d" with one argument, and "%*d" takes a width 15 below the
    // largest int.
    struct Seed {
        uint8_t count;
        std::vector<Arg> args;
        const char16_t* format;
    } seeds[] = {
        {64, {{0, 12}, {3, 1}}, u"%d-%s"},
        {16, {{0, 7}}, u"%999999999d"},
        {16, {d(1.5)}, u"%.999999999f"},
        {16, {{0, 0x7ffffff0}, {0, 7}}, u"%*d"},
        {200, {d(-0.000123456), d(1e300), d(0.5)}, u"%10.2e|%-12G|%#a"},
        {40, {{1, 0x123456789AULL}, {0, 70000}, {0, uint64_t(-1)}}, u"%I64x %hd %#o"},
        {40, {{3, 2}, {0, 0xE9}, {3, 0}, {0, 0x4E00}}, u"%S %C %s %c \u00E9"},
        {8, {{0, 5}}, u"%d %d"},
        {8, {{0, 5}}, u"%n %k"},
        {3, {{3, 1}}, u"%-6.2s|%%|%p"},
    };
    int n = 0;
    for (const Seed& s : seeds) {
        // The braces make a string of these two bytes, 64 and 2 for the first seed. Parentheses
        // would make 64 copies of the character 2.
        std::string bytes{char(s.count), char(s.args.size())};
        for (const Arg& a : s.args) {
            bytes += char(a.kind);
            for (int k = 0; k < 8; ++k)
                bytes += char(a.bits >> (8 * k));
        }
        // The closing zero is not written, so the format ends where the file does. It starts at 2
        // + 9 * arguments, byte 20 in the first seed.
        for (const char16_t* f = s.format; *f; ++f)
            bytes += {char(*f & 0xFF), char(*f >> 8)};
        std::ofstream(dir + "/format" + std::to_string(n++), std::ios::binary) << bytes;
    }
}

// Packed DIBs of each depth: 3 by 2, full tables, a short one, top down.
void bitmaps(const std::string& dir) {
    // A negative height means rows stored top down; used is the header's count of colours, where 0
    // stands for a full table.
    struct Seed {
        int bits, height;
        uint32_t used;
    };
    const Seed seeds[] = {{1, 2, 0}, {4, 2, 0}, {4, -2, 3}, {8, 2, 0}, {8, 2, 2}, {24, 2, 0}, {32, -2, 0}, {24, 2, 4}};
    int n = 0;
    for (const Seed& s : seeds) {
        // A count that is given wins at any depth, so the last 24-bit seed has 4 table entries
        // before its pixels. Otherwise 1, 4 and 8 bits get 2, 16 and 256 entries, and deeper
        // images none.
        const uint32_t table = s.used ? s.used : s.bits <= 8 ? 1u << s.bits : 0;
        // Rows are padded to whole 32-bit words: three pixels of 24 bits are 72 bits, which takes
        // 12 bytes.
        const uint32_t stride = (3 * s.bits + 31) / 32 * 4;
        std::string b;
        auto put32 = [&b](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b += static_cast<char>(v >> (8 * i));
        };
        // The 40-byte header as ten 32-bit values. Planes and depth are 16 bits each and share one
        // of them: 24 bits gives 0x00180001. The image size uses two rows whatever the sign of the
        // height.
        for (uint32_t v : {40u, 3u, static_cast<uint32_t>(s.height), 1u | static_cast<uint32_t>(s.bits) << 16, 0u,
                           stride * 2, 0u, 0u, s.used, 0u})
            put32(v);
        for (uint32_t i = 0; i < table; ++i)
            put32(i % 4 == 0 ? 0xC0C0C0 : i % 4 == 1 ? 0x808080 : i % 4 == 2 ? 0xFFFFFF : 0x102030 * i);
        for (uint32_t i = 0; i < stride * 2; ++i)
            b += static_cast<char>(i * 37);
        std::ofstream(dir + "/bitmap" + std::to_string(n++) + ".dib", std::ios::binary) << b;
    }
}

// Initial list data for the form of dialog_init_form.h, as rescomp writes
// it, and two damaged copies: cut short, and an item with another message.
void lists(const std::string& dir) {
    // The form is compiled first because dialog_init takes it with every script; it has to be the
    // form that the target fills.
    rescomp::Tokens form_script(fuzzinput::kListForm);
    const auto form = rescomp::dialog_template(form_script);
    // The number before each text is a control's id: 3 is the edit, and 9 is not in the form. The
    // text of 300 characters is too long for a length of one byte.
    const std::string scripts[] = {
        "{ 1 \"1:50\" 2 \"first\" 1 \"1:100\" 2 \"second\" }",
        "{ 3 \"to the edit\" 9 \"to no control\" 1 \"\\u00E9t\\u00E9\" }",
        "{ }",
        "{ 2 \"" + std::string(300, 'w') + "\" }",
    };
    std::vector<std::vector<uint8_t>> seeds;
    for (const std::string& script : scripts) {
        rescomp::Tokens in(script);
        seeds.push_back(rescomp::dialog_init(in, form));
    }
    std::vector<uint8_t> cut = seeds[0], other = seeds[0];
    // Needs at least three bytes to cut, which the four items of the first script provide.
    cut.resize(cut.size() - 3);
    // An item starts with a 16-bit control id, so byte 2 is the low byte of its message; the high
    // byte stays as it was.
    other[2] = 0x81; // LB_INSERTSTRING
    seeds.push_back(cut);
    seeds.push_back(other);
    int n = 0;
    for (const auto& bytes : seeds)
        std::ofstream(dir + "/lists" + std::to_string(n++) + ".bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Cursor images as rescomp writes them (a first byte 0: the image), 16 x
// 16 and 3 x 2 with their hot spots, and a directory (first byte 1) of two
// entries.
void cursors(const std::string& dir) {
    struct Seed {
        uint32_t width, height, x, y;
    };
    int n = 0;
    // In the 3 x 2 image the hot spot 2, 1 is the last pixel of the last row.
    for (const Seed& s : {Seed{16, 16, 1, 1}, Seed{3, 2, 2, 1}, Seed{32, 32, 0, 0}}) {
        // One bit a pixel, padded to 32 bits, so widths of 3, 16 and 32 all take 4 bytes a row.
        const uint32_t stride = (s.width + 31) / 32 * 4;
        std::string b(1, '\0');
        auto put = [&b](uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                b += static_cast<char>(v >> (8 * i));
        };
        // In a cursor resource the hot spot, two 16-bit values, comes before the bitmap header.
        put(s.x, 2), put(s.y, 2);
        // The header's height is doubled because the image holds two bitmaps, the colour rows and
        // then the mask: 16 x 16 has 4 * 2 * 16 = 128 bytes of rows.
        for (uint32_t v : {40u, s.width, 2 * s.height, 0x00010001u, 0u, stride * 2 * s.height, 0u, 0u, 0u, 0u})
            put(v, 4);
        // The two colours of a 1-bit image, black and white.
        put(0, 4), put(0xFFFFFF, 4);
        for (uint32_t i = 0; i < stride * 2 * s.height; ++i)
            b += static_cast<char>(i * 53);
        std::ofstream(dir + "/cursor" + std::to_string(n++) + ".bin", std::ios::binary) << b;
    }
    // The length must be given, since the text would otherwise end at its first zero: 1 kind byte,
    // 6 of header and two entries of 14 make 35. The heights are doubled here too, 0x20 for 16
    // rows.
    const std::string group("\x01\0\0\x02\0\x02\0\x10\0\x20\0\x01\0\x01\0\xB0\0\0\0\x01\0"
                            "\x10\0\x20\0\x01\0\x01\0\xB0\0\0\0\x02\0",
                            35);
    std::ofstream(dir + "/group.bin", std::ios::binary) << group;
}

} // namespace

// Writes one corpus a run, chosen by the first argument; a wrong number of arguments or an unknown
// name gives 2. The folder must exist already, as nothing here creates it.
int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string what = argv[1];
    if (what == "resources")
        resources(argv[2]);
    else if (what == "registry")
        registry(argv[2]);
    else if (what == "dialogs")
        dialogs(argv[2]);
    else if (what == "formats")
        formats(argv[2]);
    else if (what == "bitmaps")
        bitmaps(argv[2]);
    else if (what == "lists")
        lists(argv[2]);
    else if (what == "cursors")
        cursors(argv[2]);
    else
        return 2;
    return 0;
}
