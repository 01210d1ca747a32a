#include "resource_format.h"

namespace sorrelin_win32::resfile {

namespace {
uint32_t u32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
void put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}
void put16(std::vector<uint8_t>& v, uint16_t x) {
    v.push_back(static_cast<uint8_t>(x));
    v.push_back(static_cast<uint8_t>(x >> 8));
}
} // namespace

std::optional<std::vector<Entry>> parse(const uint8_t* data, size_t size) {
    if (size < 12 || data[0] != 'S' || data[1] != 'R' || data[2] != 'E' || data[3] != 'S')
        return std::nullopt;
    if (u32(data + 4) != kVersion) return std::nullopt;
    const uint64_t count = u32(data + 8);
    if (count > (size - 12) / 16) return std::nullopt;
    std::vector<Entry> dir;
    dir.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 12 + 16 * i;
        Entry en{u32(e), u32(e + 4), u32(e + 8), u32(e + 12)};
        if (static_cast<uint64_t>(en.offset) + en.size > size) return std::nullopt;
        if (!dir.empty() &&
            (dir.back().type > en.type || (dir.back().type == en.type && dir.back().id >= en.id)))
            return std::nullopt;
        if (en.type == kString) {
            size_t at = 0;
            for (int s = 0; s < 16; ++s) {
                if (at + 2 > en.size) return std::nullopt;
                const size_t len = u16(data + en.offset + at);
                at += 2;
                if (len * 2 > en.size - at) return std::nullopt;
                at += len * 2;
            }
        }
        dir.push_back(en);
    }
    return dir;
}

std::vector<uint8_t> write(const Resources& resources) {
    std::vector<uint8_t> out{'S', 'R', 'E', 'S'};
    put32(out, kVersion);
    put32(out, static_cast<uint32_t>(resources.size()));
    uint32_t offset = static_cast<uint32_t>(12 + 16 * resources.size());
    for (const auto& [key, data] : resources) {
        put32(out, key.first);
        put32(out, key.second);
        put32(out, offset);
        put32(out, static_cast<uint32_t>(data.size()));
        offset += static_cast<uint32_t>(data.size());
    }
    for (const auto& [key, data] : resources)
        out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool add_string(Resources& resources, uint32_t id, const std::u16string& text) {
    std::vector<uint8_t>& block = resources[{kString, id / 16 + 1}];
    // Unpack the block into its 16 strings, set one, pack it again.
    std::vector<std::u16string> strings(16);
    size_t at = 0;
    for (int s = 0; s < 16 && at + 2 <= block.size(); ++s) {
        const size_t len = u16(block.data() + at);
        at += 2;
        for (size_t k = 0; k < len; ++k, at += 2)
            strings[s] += static_cast<char16_t>(u16(block.data() + at));
    }
    std::u16string& slot = strings[id % 16];
    if (!slot.empty()) return false;
    slot = text;
    block.clear();
    for (const auto& s : strings) {
        put16(block, static_cast<uint16_t>(s.size()));
        for (char16_t c : s)
            put16(block, c);
    }
    return true;
}

} // namespace sorrelin_win32::resfile
