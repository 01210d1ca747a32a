// The resource file: little-endian; "SRES", version, count, a directory of
// (type, id, offset, size) sorted by type and id, then the data. A string
// block (type 6, id n / 16 + 1) holds 16 strings, each a 16-bit length and
// that many UTF-16LE units.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sorrelin_win32::resfile {

constexpr uint32_t kVersion = 1;
constexpr uint32_t kString = 6;

struct Entry {
    uint32_t type, id, offset, size;
};

using Resources = std::map<std::pair<uint32_t, uint32_t>, std::vector<uint8_t>>;

// The file's directory, or nothing when any offset, size or count fails
// to hold or a string block is malformed.
std::optional<std::vector<Entry>> parse(const uint8_t* data, size_t size);

std::vector<uint8_t> write(const Resources& resources);

// Adds string id's text to the blocks of resources; false when id is taken.
bool add_string(Resources& resources, uint32_t id, const std::u16string& text);

} // namespace sorrelin_win32::resfile
