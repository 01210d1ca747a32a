// The ".pix" picture format, the hand-made images of the tests and of
// resource scripts:
//     pix W H
//     c RRGGBB        one line a palette character (any but '?' and space)
//     ...             then H rows of W characters; '?' matches any pixel
// Lines starting "//" are comments. Rows hold no spaces, so a line with a
// space second is a palette line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sorrelin_win32::pix {

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top down
    std::vector<uint8_t> any;     // 1 where '?' stood
    std::vector<uint32_t> palette; // the palette lines' colours, in order
};

// The image of text, or nothing with the reason in error (may be null).
std::optional<Image> parse(const std::string& text, std::string* error);

} // namespace sorrelin_win32::pix
