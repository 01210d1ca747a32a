// Builds font resource files in the layout the font table is loaded from:
// a directory offset at byte 76, a tagged directory entry, a font table
// offset and tagged font entries.
#ifndef DGNXFER_TESTS_FONTS_BUILDER_H
#define DGNXFER_TESTS_FONTS_BUILDER_H

#include "read_helpers.h"

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace dgntest {

constexpr size_t kDirectory = 128; // a skipped entry, then the one wanted at +16
constexpr size_t kDirEntry = kDirectory + 16;
constexpr size_t kTableRef = 256; // the font table's offset at +8
constexpr size_t kFontTable = 320;

inline void put_le32(Bytes& b, size_t off, uint32_t v) {
    if (b.size() < off + 4) b.resize(off + 4, 0);
    for (int i = 0; i < 4; ++i)
        b[off + size_t(i)] = uint8_t(v >> (8 * i));
}

inline void put_tag(Bytes& b, size_t off) {
    if (b.size() < off + 4) b.resize(off + 4, 0);
    std::memcpy(&b[off], "BLtf", 4);
}

// Fonts (number, name); an empty name is stored with length 0.
inline Bytes font_resource(const std::vector<std::pair<int, std::string>>& fonts) {
    Bytes b(kFontTable + 8, 0);
    put_le32(b, 76, kDirectory);
    put_tag(b, kDirectory);
    put_le32(b, kDirectory + 4, 0);
    put_le32(b, kDirectory + 8, 999);
    put_tag(b, kDirEntry);
    put_le32(b, kDirEntry + 4, 1);
    put_le32(b, kDirEntry + 8, kTableRef);
    put_le32(b, kTableRef + 8, kFontTable);
    b[kFontTable + 4] = uint8_t(fonts.size());
    size_t off = kFontTable + 8;
    for (const auto& [number, name] : fonts) {
        b.resize(off + 16 + name.size() + 1, 0);
        put_tag(b, off);
        b[off + 4] = uint8_t(number);
        b[off + 12] = uint8_t(name.empty() ? 0 : name.size() + 1);
        std::memcpy(&b[off + 16], name.data(), name.size());
        off += 16 + name.size() + 1;
    }
    return b;
}

} // namespace dgntest

#endif
