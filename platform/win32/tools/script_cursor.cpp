// CURSOR statements: a cursor image and its one-entry directory.
//     CURSOR id "file.pix" x y
// The picture's colours are black and white only; '?' pixels let the screen
// show through (AND 1, XOR 0). x, y is the hot spot, inside the picture.
#include "pix_format.h"
#include "script.h"

namespace rescomp {

namespace {

void little(std::vector<uint8_t>& v, uint32_t x, int bytes) {
    for (int k = 0; k < bytes; ++k)
        v.push_back(static_cast<uint8_t>(x >> (8 * k)));
}

} // namespace

// Builds the hot spot (4 bytes), a 40-byte header, two colours (8 bytes), then the XOR mask and
// the AND mask, both 1 bit a pixel. cursor_group reads the size back from this layout.
std::vector<uint8_t> cursor_resource(Tokens& in, const std::string& folder) {
    const Token& name = in.next();
    const std::string file = file_name(name);
    // Separate declarators are evaluated in order, so x is read before y.
    const int16_t x = coordinate(in.next()), y = coordinate(in.next());
    const std::string text = read_file(folder, file, name.line);
    std::string error;
    const auto img = sorrelin_win32::pix::parse(text, &error);
    if (!img) throw Error{name.line, "bad picture: " + error};
    if (img->width > 256 || img->height > 256) throw Error{name.line, "a cursor is at most 256 x 256"};
    if (x < 0 || y < 0 || x >= img->width || y >= img->height)
        throw Error{name.line, "the hot spot lies outside the picture"};
    // One-bit rows padded to 4 bytes: a width of 32 takes 4 bytes, 33 takes 8.
    const size_t stride = static_cast<size_t>((img->width + 31) / 32 * 4);
    std::vector<uint8_t> out;
    little(out, static_cast<uint16_t>(x), 2);
    little(out, static_cast<uint16_t>(y), 2);
    little(out, 40, 4);
    little(out, static_cast<uint32_t>(img->width), 4);
    // Doubled because the header's height covers both masks.
    little(out, static_cast<uint32_t>(img->height * 2), 4);
    little(out, 1, 2);
    little(out, 1, 2);
    little(out, 0, 4); // BI_RGB
    little(out, static_cast<uint32_t>(stride * img->height * 2), 4);
    for (int i = 0; i < 4; ++i)
        little(out, 0, 4);
    // Colour 0 is black and colour 1 white, so a set XOR bit is a white pixel.
    little(out, 0x000000, 4);
    little(out, 0xFFFFFF, 4);
    // For 32 x 32, xor_at is 52, each mask takes 128 bytes, and_at is 180 and the whole image is
    // 308 bytes.
    const size_t xor_at = out.size(), and_at = xor_at + stride * img->height;
    out.resize(and_at + stride * img->height, 0);
    for (int row = 0; row < img->height; ++row) {
        // Bottom-up, like any DIB.
        const size_t line = stride * static_cast<size_t>(img->height - 1 - row);
        for (int col = 0; col < img->width; ++col) {
            const size_t at = static_cast<size_t>(row) * img->width + col;
            // The leftmost pixel is the highest bit: column 10 is 0x20 in byte 1.
            const auto bit = static_cast<uint8_t>(0x80 >> (col % 8));
            if (img->any[at]) {
                out[and_at + line + col / 8] |= bit;
                continue;
            }
            const uint32_t c = img->pixels[at];
            if (c != 0 && c != 0xFFFFFF) throw Error{name.line, "a cursor is black, white and '?' only"};
            // Black sets no bit in either mask, and the zero fill has already made it so.
            if (c) out[xor_at + line + col / 8] |= bit;
        }
    }
    return out;
}

// image must come from cursor_resource, and id must be the number it is stored under, since that
// number is how the directory refers to it.
std::vector<uint8_t> cursor_group(const std::vector<uint8_t>& image, uint16_t id) {
    std::vector<uint8_t> out;
    little(out, 0, 2);
    little(out, 2, 2);
    little(out, 1, 2);
    const auto field = [&](size_t at) {
        return static_cast<uint32_t>(image[at] | image[at + 1] << 8 | image[at + 2] << 16 | image[at + 3] << 24);
    };
    // Offset 8 skips the hot spot and the header's size field. Two bytes are enough: the width is
    // at most 256 and the doubled height at most 512.
    little(out, field(8), 2);  // width
    little(out, field(12), 2); // height, twice the cursor's
    little(out, 1, 2);
    little(out, 1, 2);
    // The size counts the 4 hot spot bytes too.
    little(out, static_cast<uint32_t>(image.size()), 4);
    little(out, id, 2);
    return out;
}

} // namespace rescomp
