// The font table, loaded from font resource files, and font numbers and
// names looked up in it.
#include "detail.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace dgnxfer::detail;

namespace {

constexpr int kBlock = 4999;  // bytes read at each offset
constexpr int kSearch = 3999; // tags are searched in this many bytes of a block
constexpr uint8_t kTag[4] = {'B', 'L', 't', 'f'};

// One block is reused for successive reads, so bytes from len on may be left over from an earlier
// read. Offsets have to be checked against len before u32 or a direct access.
struct Block {
    uint8_t b[kBlock];
    int len = 0;
};

// A short or even empty read still succeeds, which leaves the length check to the caller. Offsets
// above INT32_MAX are refused because long may have only 32 bits.
bool read_block(FILE* f, uint32_t offset, Block& out) {
    if (offset > uint32_t(INT32_MAX) || std::fseek(f, long(offset), SEEK_SET) != 0) return false;
    out.len = int(std::fread(out.b, 1, kBlock, f));
    return true;
}

uint32_t u32(const Block& k, int off) {
    return uint32_t(k.b[off]) | uint32_t(k.b[off + 1]) << 8 | uint32_t(k.b[off + 2]) << 16 |
           uint32_t(k.b[off + 3]) << 24;
}

// The first tag at or after `from` whose `need` bytes lie in what was read;
// -1 when there is none.
int find_tag(const Block& k, int from, int need) {
    for (int t = from; t + 4 <= std::min(k.len, kSearch); ++t)
        if (std::memcmp(k.b + t, kTag, 4) == 0) return t + need <= k.len ? t : -1;
    return -1;
}

bool add_font(State& s, uint8_t number, const uint8_t* name, int len) {
    // The result goes to a separate pointer so that a failed realloc keeps the existing table. On
    // success the table may have moved, so entry pointers taken earlier are no longer valid.
    void* grown = std::realloc(s.fonts, size_t(s.num_fonts + 1) * sizeof(DgnxFontEntry));
    if (!grown) return false;
    s.fonts = grown;
    DgnxFontEntry& e = static_cast<DgnxFontEntry*>(s.fonts)[s.num_fonts++];
    std::memset(&e, 0, sizeof e);
    e.number = number;
    // Names that are too long are cut; the zero fill above guarantees the terminator.
    std::memcpy(e.name, name, size_t(std::min(len, int(sizeof e.name) - 1)));
    return true;
}

// Follows a chain of file offsets: the one at byte 76 leads to a directory block, its chosen entry
// to a second block, and bytes 8-11 of that to the block listing the fonts. Each read overwrites
// the same buffer, so the next offset is taken out before the read.
int load_fonts(State& s, FILE* f) {
    auto blk = std::make_unique<Block>();
    Block& k = *blk;
    uint8_t p1b[4];
    if (std::fseek(f, 76, SEEK_SET) != 0 || std::fread(p1b, 1, 4, f) != 4) return DGNX_BADARG;
    const uint32_t p1 =
        uint32_t(p1b[0]) | uint32_t(p1b[1]) << 8 | uint32_t(p1b[2]) << 16 | uint32_t(p1b[3]) << 24;
    if (p1 == 0 || !read_block(f, p1, k)) return DGNX_BADARG;
    // The directory entry wanted is the first tag with a non-zero value.
    int t = -1;
    // Asking for 12 bytes covers the value at tag + 4 and the offset at tag + 8.
    for (int from = 0; (t = find_tag(k, from, 12)) >= 0 && u32(k, t + 4) == 0; from = t + 4) {
    }
    if (t < 0) return DGNX_BADARG;
    if (!read_block(f, u32(k, t + 8), k) || k.len < 12) return DGNX_BADARG;
    const uint32_t p3 = u32(k, 8);
    if (p3 == 0 || !read_block(f, p3, k) || k.len < 5) return DGNX_BADARG;
    const int count = k.b[4];
    for (int i = 0, from = 0; i < count; ++i) {
        const int tag = find_tag(k, from, 16);
        if (tag < 0) return DGNX_BADARG;
        const int len = k.b[tag + 12];
        // The stored length is one more than the bytes copied: 6 means a 5-byte name. A length of
        // 0 is kept from turning negative.
        const int name_len = len > 0 ? len - 1 : 0;
        // find_tag only vouched for the 16 fixed bytes; the name length comes from the file and
        // needs its own check.
        if (tag + 16 + name_len > k.len) return DGNX_BADARG;
        if (!add_font(s, k.b[tag + 4], k.b + tag + 16, name_len)) return DGNX_BADARG;
        from = tag + 16;
    }
    return DGNX_OK;
}

// Null until a font has been added, which is why the lookups test the pointer as well as the end.
const DgnxFontEntry* fonts_begin(const State& s) {
    return static_cast<const DgnxFontEntry*>(s.fonts);
}

} // namespace

extern "C" {

int DGNX_initRscFiles(char* list) {
    if (!list) return DGNX_BADARG;
    State& s = state();
    int rc = DGNX_BADARG;
    for (char* entry = list;;) {
        char* sep = std::strchr(entry, ';');
        if (sep) *sep = '\0';
        // The ';' must already be a zero here, so that only this name is stripped. Stripping never
        // writes past that zero, so sep + 1 still starts the next name.
        DGNXstring_strip(entry);
        if (FILE* f = std::fopen(entry, "rb")) {
            rc = load_fonts(s, f);
            std::fclose(f);
        }
        if (!sep) break;
        entry = sep + 1;
    }
    return rc;
}

int DGNXget_fontName(int32_t number, char* name) {
    const State& s = state();
    if (!name) return DGNX_BADARG;
    // The earliest loaded font wins when numbers repeat. Numbers are stored in one byte, so a
    // request outside 0-255 finds nothing.
    for (const DgnxFontEntry *e = fonts_begin(s), *end = e + s.num_fonts; e && e < end; ++e)
        if (e->number == number) {
            std::memcpy(name, e->name, sizeof e->name);
            return DGNX_OK;
        }
    return DGNX_BADARG;
}

int DGNXget_fontNumber(const char* name, int32_t* number) {
    const State& s = state();
    if (!name || !number) return DGNX_BADARG;
    // The comparison is with the stored name, so a name that was cut on loading is found only by
    // its cut form.
    for (const DgnxFontEntry *e = fonts_begin(s), *end = e + s.num_fonts; e && e < end; ++e)
        if (std::strcmp(e->name, name) == 0) {
            *number = e->number;
            return DGNX_OK;
        }
    return DGNX_BADARG;
}

} // extern "C"
