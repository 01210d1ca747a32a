// The resource file: little-endian; "SRES", version, count, a directory of
// (type, id, offset, size) sorted by type and id, then the data. Version 2
// lets a type or id be a name: a key with bit 31 set is the file offset of
// a 16-bit length and that many upper-case ASCII bytes; numbers sort before
// names, names by their bytes. Version 1 files (numbers only) still load.
// A string block (type 6, id n / 16 + 1) holds 16 strings, each a 16-bit
// length and that many UTF-16LE units.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorrelin_win32::resfile {

constexpr uint32_t kVersion = 2;
constexpr uint32_t kBitmap = 2;
constexpr uint32_t kString = 6;
constexpr uint32_t kDialog = 5;
constexpr uint32_t kAccelerator = 9;
constexpr uint32_t kDlgInit = 240;
constexpr uint32_t kCursor = 1;
constexpr uint32_t kGroupCursor = 12;
constexpr uint32_t kNameBit = 0x80000000u;

// A type or id: a number (0 to 65535) or an upper-case name.
struct Key {
    uint32_t number = 0;
    std::string name; // empty for a number
    Key() = default;
    Key(uint32_t n) : number(n) {}
    Key(std::string s) : name(std::move(s)) {}
    bool is_name() const { return !name.empty(); }
    friend bool operator<(const Key& a, const Key& b) {
        if (a.is_name() != b.is_name()) return !a.is_name();
        return a.is_name() ? a.name < b.name : a.number < b.number;
    }
    friend bool operator==(const Key& a, const Key& b) { return a.name == b.name && a.number == b.number; }
};

struct Entry {
    Key type, id;
    uint32_t offset, size;
};

using Resources = std::map<std::pair<Key, Key>, std::vector<uint8_t>>;

// The file's directory, or nothing when any offset, size, count or name
// fails to hold, the order is broken or a string block is malformed.
std::optional<std::vector<Entry>> parse(const uint8_t* data, size_t size);

std::vector<uint8_t> write(const Resources& resources);

// Adds string id's text to the blocks of resources; false when id is taken.
bool add_string(Resources& resources, uint32_t id, const std::u16string& text);

// A resource name as the file keeps it: upper case; false for a name that
// is empty, longer than 255 bytes or not printable ASCII.
bool normal_name(const std::string& in, std::string& out);

} // namespace sorrelin_win32::resfile
