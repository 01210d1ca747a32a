// Hand-made expected pictures drawn from rectangles: a canvas of palette
// letters ('?' any pixel) written out as .pix text. Tests draw what a look
// is documented to be here, independently of the code that paints it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace sorrelin_ui {

class Canvas {
  public:
    Canvas(int width, int height, char background) : w_(width), h_(height), px_(width * height, background) {}
    // Letter c means colour rgb (0xRRGGBB).
    Canvas& colour(char c, unsigned rgb) {
        palette_[c] = rgb;
        return *this;
    }
    // Fills [l, r) x [t, b), clipped.
    Canvas& fill(int l, int t, int r, int b, char c) {
        for (int y = std::max(t, 0); y < std::min(b, h_); ++y)
            for (int x = std::max(l, 0); x < std::min(r, w_); ++x)
                px_[static_cast<size_t>(y) * w_ + x] = c;
        return *this;
    }
    Canvas& dot(int x, int y, char c) { return fill(x, y, x + 1, y + 1, c); }
    // The classic 3-D frame of [l, r) x [t, b): top and left lines in tl,
    // right and bottom in br, which also takes the top-right and
    // bottom-left corners.
    Canvas& frame(int l, int t, int r, int b, char tl, char br) {
        fill(l, t, r - 1, t + 1, tl);
        fill(l, t, l + 1, b - 1, tl);
        fill(r - 1, t, r, b, br);
        fill(l, b - 1, r, b, br);
        return *this;
    }
    std::string pix() const {
        std::string s = "pix " + std::to_string(w_) + " " + std::to_string(h_) + "\n";
        char line[32];
        for (const auto& [c, rgb] : palette_) {
            std::snprintf(line, sizeof line, "%c %06X\n", c, rgb);
            s += line;
        }
        for (int y = 0; y < h_; ++y) {
            s.append(px_.begin() + static_cast<long>(y) * w_, px_.begin() + static_cast<long>(y + 1) * w_);
            s += '\n';
        }
        return s;
    }

  private:
    int w_, h_;
    std::vector<char> px_;
    std::map<char, unsigned> palette_;
};

} // namespace sorrelin_ui
