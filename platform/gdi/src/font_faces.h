// The two faces behind every font: the built-in bitmap face and DejaVu
// Sans through FreeType. Not exported.
#pragma once

#include "gdi_detail.h"

#include <cstdint>
#include <vector>

namespace sorrelin_gdi {

struct FtFace;

// A font made real in one face: its metrics and where its glyphs come from.
struct Realized {
    bool builtin = true;
    int cell_width = 6, cell_height = 13; // the built-in face's cell
    bool bold = false;
    FtFace* ft = nullptr; // the FreeType face at its size
    TEXTMETRICA metrics{};
};

struct Font : Object {
    LOGFONTA lf{};
    int stock_cell_width = 0; // a stock font's own cell width, 0 for none
    int faces = 0;            // the faces chosen at creation; 0 for a stock font: those of the moment
    Realized realized[2];     // built-in, FreeType
    bool made[2] = {false, false};
};

// The faces fonts made now get: 1 the built-in face, 2 FreeType.
int current_faces();

// font made real in the faces it uses. Throws std::bad_alloc.
const Realized& realize(Font& font);

// The advance of character c (in) and its ink (out: pixels from the cell's
// top left, appended).
int glyph_advance(const Realized& r, char32_t c);
void glyph_ink(const Realized& r, char32_t c, std::vector<POINT>& ink);

// The stock font of index (in), or null.
Font* stock_font(int index);

} // namespace sorrelin_gdi
