/*
 * Turns resource files into checked directories and back, putting each integer together byte by
 * byte so that host byte order and alignment play no part. parse() returns entries whose offsets
 * point into the caller's buffer, while write() lays out a sorted map, whose string blocks
 * add_string() fills beforehand. parse() refuses a name that normal_name() would change, so
 * look-ups can compare names byte for byte.
 */
#include "resource_format.h"

namespace sorrelin_win32::resfile {

namespace {
// The top byte is cast before its shift: as an int, a value of 0x80 or more would reach the sign
// bit.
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

// A directory key of a version-2 file; false when it does not hold.
bool read_key(const uint8_t* data, size_t size, uint32_t raw, bool names, Key& key) {
    if (!(raw & kNameBit)) {
        if (raw > 0xFFFF) return false;
        key = Key(raw);
        return true;
    }
    if (!names) return false;
    // Held in 64 bits so that at + 2 cannot wrap. The test against size comes first, or size - at
    // - 2 could go below zero.
    const uint64_t at = raw & ~kNameBit;
    if (at + 2 > size) return false;
    const size_t len = u16(data + at);
    if (len == 0 || len > size - at - 2) return false;
    std::string s(reinterpret_cast<const char*>(data + at + 2), len);
    std::string normal;
    if (!normal_name(s, normal) || normal != s) return false;
    key = Key(std::move(s));
    return true;
}
} // namespace

bool normal_name(const std::string& in, std::string& out) {
    if (in.empty() || in.size() > 255) return false;
    out.clear();
    for (char c : in) {
        if (c <= ' ' || c > '~') return false;
        out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return true;
}

std::optional<std::vector<Entry>> parse(const uint8_t* data, size_t size) {
    if (size < 12 || data[0] != 'S' || data[1] != 'R' || data[2] != 'E' || data[3] != 'S')
        return std::nullopt;
    const uint32_t version = u32(data + 4);
    if (version != 1 && version != 2) return std::nullopt;
    const uint64_t count = u32(data + 8);
    // Bounds count before anything is reserved: 60 bytes have room for (60 - 12) / 16 = 3 entries,
    // so a count of 4 fails.
    if (count > (size - 12) / 16) return std::nullopt;
    std::vector<Entry> dir;
    dir.reserve(count);
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 12 + 16 * i;
        Entry en;
        if (!read_key(data, size, u32(e), version >= 2, en.type) ||
            !read_key(data, size, u32(e + 4), version >= 2, en.id))
            return std::nullopt;
        en.offset = u32(e + 8);
        en.size = u32(e + 12);
        if (static_cast<uint64_t>(en.offset) + en.size > size) return std::nullopt;
        // The strict comparison refuses a repeated (type, id) as well as a wrong order.
        if (!dir.empty() && !(std::pair(dir.back().type, dir.back().id) < std::pair(en.type, en.id)))
            return std::nullopt;
        // LoadStringA() steps through these lengths without checks of its own, so all 16 strings
        // must fit inside the entry.
        if (en.type == Key(kString)) {
            size_t at = 0;
            for (int s = 0; s < 16; ++s) {
                if (at + 2 > en.size) return std::nullopt;
                const size_t len = u16(data + en.offset + at);
                at += 2;
                if (len * 2 > en.size - at) return std::nullopt;
                at += len * 2;
            }
        }
        dir.push_back(std::move(en));
    }
    return dir;
}

std::vector<uint8_t> write(const Resources& resources) {
    std::vector<uint8_t> out{'S', 'R', 'E', 'S'};
    put32(out, kVersion);
    put32(out, static_cast<uint32_t>(resources.size()));
    // Names follow the directory, then the data.
    std::vector<uint8_t> names;
    const uint32_t names_at = static_cast<uint32_t>(12 + 16 * resources.size());
    auto key = [&](const Key& k) {
        if (!k.is_name()) return k.number;
        // With two resources the names start at 12 + 32 = 44; a first name LOGO takes 2 + 4 bytes,
        // so the next gets offset 50.
        const uint32_t at = names_at + static_cast<uint32_t>(names.size());
        put16(names, static_cast<uint16_t>(k.name.size()));
        names.insert(names.end(), k.name.begin(), k.name.end());
        return at | kNameBit;
    };
    std::vector<uint32_t> keys;
    // Keys are settled first because the data offsets need the final size of the names. Each pass
    // walks the same map, whose order is the one parse() demands.
    for (const auto& [k, data] : resources) {
        keys.push_back(key(k.first));
        keys.push_back(key(k.second));
    }
    uint32_t offset = names_at + static_cast<uint32_t>(names.size());
    size_t i = 0;
    for (const auto& [k, data] : resources) {
        put32(out, keys[i++]);
        put32(out, keys[i++]);
        put32(out, offset);
        put32(out, static_cast<uint32_t>(data.size()));
        offset += static_cast<uint32_t>(data.size());
    }
    out.insert(out.end(), names.begin(), names.end());
    for (const auto& [k, data] : resources)
        out.insert(out.end(), data.begin(), data.end());
    return out;
}

bool add_string(Resources& resources, uint32_t id, const std::u16string& text) {
    // Id 37 belongs to block 37 / 16 + 1 = 3, slot 37 % 16 = 5. A missing block is created here,
    // empty.
    std::vector<uint8_t>& block = resources[{Key(kString), Key(id / 16 + 1)}];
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
    // A zero length is what marks a free slot. The block's bytes are still untouched here, so a
    // refusal leaves them as they were.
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
