// BITMAP statements: a packed DIB (40-byte header, the full colour table up
// to 8 bits, BI_RGB, rows bottom-up unless a .bmp has them top-down) from a
// .pix picture or a .bmp file.
//     BITMAP id "file.pix" [BITS 1|4|8|24|32]
//     BITMAP id "file.bmp"
// A .pix's palette lines are its colour table, in order; without BITS the
// depth is the least that holds them (1, 4, 8 bits, else 24).
#include "pix_format.h"
#include "script.h"

namespace rescomp {

namespace {

// Each byte goes through uint8_t, since a signed char of 0x80 or more would spread its sign over
// the higher bytes. The top byte is widened to unsigned before the shift by 24. The caller must
// have checked that at + 3 is within s.
uint32_t u32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8 |
           static_cast<uint8_t>(s[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24;
}
uint16_t u16(const std::string& s, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | static_cast<uint8_t>(s[at + 1]) << 8);
}

// A negative height passes through as its bit pattern and marks the rows as top-down. The
// colours-used field stays 0, which means a full table, so both callers write all 1 << bits
// entries.
void header(std::vector<uint8_t>& out, int32_t width, int32_t height, int bits, uint32_t image) {
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, static_cast<uint32_t>(bits));
    put32(out, 0); // BI_RGB
    put32(out, image);
    for (int i = 0; i < 4; ++i)
        put32(out, 0); // resolution, colours used and important
}

// Rows are padded to a multiple of 4 bytes: 10 pixels of 24 bits are 240 bits, (240 + 31) / 32 = 8
// words, 32 bytes.
size_t stride_of(int64_t width, int bits) {
    return static_cast<size_t>((width * bits + 31) / 32 * 4);
}

// bits is 0 when the script gave no BITS.
std::vector<uint8_t> from_pix(const std::string& text, int bits, int line) {
    std::string error;
    const auto img = sorrelin_win32::pix::parse(text, &error);
    if (!img) throw Error{line, "bad picture: " + error};
    for (uint8_t any : img->any)
        if (any) throw Error{line, "a bitmap has no '?' pixels"};
    const size_t colours = img->palette.size();
    // Five colours get 4 bits, 17 get 8, and 257 get 24 bits without a table.
    if (!bits) bits = colours <= 2 ? 1 : colours <= 16 ? 4 : colours <= 256 ? 8 : 24;
    // The test of bits comes first because a shift by 32 would be undefined.
    if (bits <= 8 && colours > (1u << bits))
        throw Error{line, std::to_string(colours) + " colours do not fit " + std::to_string(bits) + " bits"};
    const size_t stride = stride_of(img->width, bits);
    std::vector<uint8_t> out;
    header(out, img->width, img->height, bits, static_cast<uint32_t>(stride * img->height));
    if (bits <= 8)
        for (size_t i = 0; i < (1u << bits); ++i)
            put32(out, i < colours ? img->palette[i] : 0); // blue, green, red, 0
    const size_t at = out.size();
    // The zero fill supplies the row padding and the clear bits that the 1-bit and 4-bit cases
    // below OR into.
    out.resize(at + stride * img->height, 0);
    for (int y = 0; y < img->height; ++y) {
        // The picture's top row, y = 0, goes last.
        uint8_t* row = out.data() + at + stride * (img->height - 1 - y);
        for (int x = 0; x < img->width; ++x) {
            const uint32_t c = img->pixels[static_cast<size_t>(y) * img->width + x];
            uint32_t v = c;
            if (bits <= 8) {
                v = 0;
                // Finds the first palette entry of this colour. The loop has no other end, so it
                // relies on every pixel's colour being in the palette.
                while (img->palette[v] != c)
                    ++v;
            }
            switch (bits) {
            // The leftmost pixel takes the highest bits. At 1 bit, x = 10 is bit 5 of byte 1; at 4
            // bits, an even x is the high half of its byte.
            case 1: row[x / 8] = static_cast<uint8_t>(row[x / 8] | (v << (7 - x % 8))); break;
            case 4: row[x / 2] = static_cast<uint8_t>(row[x / 2] | (v << (x % 2 ? 0 : 4))); break;
            case 8: row[x] = static_cast<uint8_t>(v); break;
            default:
                // Blue, green and red from the low byte of c upwards; at 32 bits the fourth byte
                // is 0.
                for (int k = 0; k < bits / 8; ++k)
                    row[x * bits / 8 + k] = k < 3 ? static_cast<uint8_t>(c >> (8 * k)) : 0;
            }
        }
    }
    return out;
}

std::vector<uint8_t> from_bmp(const std::string& file, int line) {
    auto bad = [line](const std::string& why) { return Error{line, "bad .bmp file: " + why}; };
    // These 54 bytes cover every fixed field read below, the last being the colour count at offset
    // 46.
    if (file.size() < 14 + 40 || file[0] != 'B' || file[1] != 'M') throw bad("no BM header");
    const uint32_t pixels_at = u32(file, 10);
    const uint32_t size = u32(file, 14);
    // The longer headers start with the same 40 bytes. What follows is skipped, since the output
    // gets a header of its own.
    if (size != 40 && size != 52 && size != 56 && size != 108 && size != 124) throw bad("not a BITMAPINFOHEADER");
    if (14 + static_cast<uint64_t>(size) > file.size()) throw bad("cut short");
    const int32_t width = static_cast<int32_t>(u32(file, 18)), height = static_cast<int32_t>(u32(file, 22));
    const int bits = u16(file, 28);
    const uint32_t compression = u32(file, 30), used = u32(file, 46);
    if (u16(file, 26) != 1) throw bad("not one plane");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) throw bad("unsupported bit count");
    if (compression != 0) throw bad("compressed");
    // Widened before negating, as the lowest 32-bit height has no positive counterpart in 32 bits.
    const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
    // The product is taken in 64 bits. The limits keep the image size within the header's 32-bit
    // field.
    if (width <= 0 || width > 65536 || rows == 0 || rows > 65536 || width * rows > (1 << 24)) throw bad("bad size");
    const uint32_t full = bits <= 8 ? 1u << bits : 0;
    if (bits <= 8 && used > full) throw bad("more colours than the bits hold");
    // A count of 0 in the file means a full table. With 4 bits and a count of 5, table is 5 and
    // full is 16.
    const uint64_t table = bits <= 8 ? (used ? used : full) : 0;
    const size_t stride = stride_of(width, bits);
    const uint64_t image = static_cast<uint64_t>(stride) * static_cast<uint64_t>(rows);
    // The table must lie inside the file and the pixels must start at or after its end: for 8
    // bits, a 40-byte header and 256 colours, at 14 + 40 + 1024 = 1078 or later.
    if (14 + size + 4 * table > file.size() || pixels_at < 14 + size + 4 * table ||
        static_cast<uint64_t>(pixels_at) + image > file.size())
        throw bad("cut short");
    std::vector<uint8_t> out;
    header(out, width, height, bits, static_cast<uint32_t>(image));
    // Pads a short table with black up to the full size and clears each entry's fourth byte.
    for (uint32_t i = 0; i < full; ++i)
        put32(out, i < table ? u32(file, 14 + size + 4 * i) & 0xFFFFFF : 0);
    // Rows are copied in the file's order, which the height's sign in the new header still
    // describes. Any gap before the pixels is dropped, as a packed DIB has them right after its
    // table.
    out.insert(out.end(), file.begin() + pixels_at, file.begin() + pixels_at + static_cast<ptrdiff_t>(image));
    return out;
}

} // namespace

std::vector<uint8_t> bitmap_resource(Tokens& in, const std::string& folder) {
    const Token& name = in.next();
    const std::string file = file_name(name);
    int bits = 0;
    if (in.next_is("BITS")) {
        in.next();
        const Token& n = in.next();
        if (n.kind != Token::Number || (n.value != 1 && n.value != 4 && n.value != 8 && n.value != 24 && n.value != 32))
            throw Error{n.line, "BITS is 1, 4, 8, 24 or 32"};
        bits = static_cast<int>(n.value);
    }
    const std::string bytes = read_file(folder, file, name.line);
    // The test is case-sensitive, and other names are read as .bmp. The length test keeps size() -
    // 4 from wrapping.
    const bool pix = file.size() > 4 && file.compare(file.size() - 4, 4, ".pix") == 0;
    if (!pix && bits) throw Error{name.line, "BITS is for .pix pictures"};
    return pix ? from_pix(bytes, bits, name.line) : from_bmp(bytes, name.line);
}

} // namespace rescomp
