/*
 * Turns picture text into an Image: a "pix W H" head, palette lines that give a character its
 * colour, then H rows of W characters. The text is first reduced to the lines that count. One
 * index then runs through palette and rows, so the parts must come in that order. A failure
 * returns no image and puts the reason in error if it is not null.
 */
#include "pix_format.h"

#include <map>
#include <sstream>

namespace sorrelin_win32::pix {

std::optional<Image> parse(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Image> {
        if (error) *error = why;
        return std::nullopt;
    };
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("//", 0) == 0) continue;
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        lines.push_back(line);
    }
    if (lines.empty()) return fail("empty picture");
    Image img;
    {
        std::istringstream head(lines[0]);
        std::string magic;
        if (!(head >> magic >> img.width >> img.height) || magic != "pix" || img.width <= 0 ||
            img.height <= 0 || img.width > 16384 || img.height > 16384)
            return fail("expected \"pix W H\"");
    }
    std::map<char, uint32_t> palette;
    size_t at = 1;
    for (; at < lines.size(); ++at) {
        const std::string& l = lines[at];
        // A palette line looks like "a ff8000"; the first line of another shape starts the rows. A
        // valid row has no space, so one eight wide cannot pass for a colour.
        if (l.size() != 8 || l[1] != ' ') break;
        uint32_t v = 0;
        bool hex = true;
        for (size_t i = 2; i < 8; ++i) {
            const char c = l[i];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F'           ? c - 'A' + 10
                                                           : -1;
            if (d < 0) hex = false;
            v = v << 4 | static_cast<uint32_t>(d < 0 ? 0 : d);
        }
        if (!hex) return fail("bad colour line \"" + l + "\"");
        if (l[0] == '?' || l[0] == ' ') return fail("'?' and space cannot be palette characters");
        // A repeated character takes its last colour, while img.palette keeps both entries in
        // order.
        palette[l[0]] = v;
        img.palette.push_back(v);
    }
    if (lines.size() - at != static_cast<size_t>(img.height))
        return fail("expected " + std::to_string(img.height) + " rows, found " + std::to_string(lines.size() - at));
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 0);
    // Marks the '?' pixels, whose colour stays 0 and has no meaning.
    img.any.assign(img.pixels.size(), 0);
    for (int y = 0; y < img.height; ++y) {
        const std::string& row = lines[at + y];
        if (static_cast<int>(row.size()) != img.width)
            return fail("row " + std::to_string(y) + " is not " + std::to_string(img.width) + " wide");
        for (int x = 0; x < img.width; ++x) {
            const size_t i = static_cast<size_t>(y) * img.width + x;
            if (row[x] == '?') {
                img.any[i] = 1;
                continue;
            }
            const auto c = palette.find(row[x]);
            if (c == palette.end()) return fail(std::string("no colour for '") + row[x] + "'");
            img.pixels[i] = c->second;
        }
    }
    return img;
}

} // namespace sorrelin_win32::pix
