// The faces. The built-in one scales its 6 by 13 glyphs to the cell asked
// for (nearest pixel) and makes bold by drawing twice, a pixel apart;
// FreeType renders DejaVu Sans hinted and monochrome, glyphs kept once
// rendered. Faces and glyphs live as long as the process.
#include "font_faces.h"
#include "sorrelin/gdi/testing.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <unordered_map>

namespace sorrelin_gdi {

namespace {

// glyph_ink indexes this by character code less 0x20, for codes up to 0xFF, so the table needs an
// entry for every one of them, in order.
const uint8_t kGlyphs[][13] = {
#include "builtin_face_glyphs.inc"
};

constexpr const char* kRegularFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Glyph {
    // Pixels from this glyph's origin to the next one's.
    int advance = 0;
    // The set pixels, x from the glyph's origin and y down from the top of the cell.
    std::vector<POINT> ink;
};

} // namespace

struct FtFace {
    FT_Face face = nullptr;
    std::unordered_map<char32_t, Glyph> glyphs;
};

namespace {

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) ? nullptr : l;
    }();
    return lib;
}

// The FreeType face of weight and pixel size, made once; null when the
// face's file cannot be read.
FtFace* ft_face(bool bold, int em) {
    // Keyed by size too, because the pixel size is a state of the FT_Face: sharing one would
    // change the metrics and glyphs of fonts already realized. Failures are not remembered, so a
    // later call tries the file again.
    static auto* faces = new std::map<std::pair<bool, int>, FtFace*>; // kept for the process
    const auto key = std::make_pair(bold, em);
    const auto it = faces->find(key);
    if (it != faces->end()) return it->second;
    FT_Library lib = library();
    FT_Face f = nullptr;
    if (!lib || FT_New_Face(lib, bold ? kBoldFile : kRegularFile, 0, &f)) return nullptr;
    if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(em))) {
        FT_Done_Face(f);
        return nullptr;
    }
    auto* entry = new FtFace;
    entry->face = f;
    faces->emplace(key, entry);
    return entry;
}

bool freetype_there() {
    // Tries the regular face once for the whole process. The bold file may still be missing;
    // realize then turns to the built-in face for bold fonts.
    static const bool there = ft_face(false, 11) != nullptr;
    return there;
}

// 0 until decided, then 1 for the built-in face or 2 for FreeType.
int faces_now = 0;

// The reference stays good while more glyphs are added, since an unordered_map does not move its
// elements. A character that fails to load is kept as an empty glyph of advance 0 and not tried
// again.
const Glyph& ft_glyph(FtFace& f, char32_t c) {
    const auto it = f.glyphs.find(c);
    if (it != f.glyphs.end()) return it->second;
    Glyph g;
    if (!FT_Load_Char(f.face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO)) {
        const FT_GlyphSlot s = f.face->glyph;
        // FreeType counts in 64ths of a pixel; adding 32 rounds to the nearest, so 480 (7.5
        // pixels) becomes 8.
        g.advance = static_cast<int>((s->advance.x + 32) >> 6);
        const FT_Bitmap& b = s->bitmap;
        // Rounded up as in ft_metrics, so that the ink and tmAscent agree on the baseline. With
        // ascent 11 and bitmap_top 8, the glyph's first row is row 3 of the cell.
        const int ascent = static_cast<int>((f.face->size->metrics.ascender + 63) >> 6);
        for (unsigned y = 0; y < b.rows; ++y)
            for (unsigned x = 0; x < b.width; ++x)
                if (b.buffer[y * static_cast<unsigned>(b.pitch) + x / 8] & (0x80 >> (x % 8)))
                    g.ink.push_back(POINT{s->bitmap_left + static_cast<LONG>(x),
                                          ascent - s->bitmap_top + static_cast<LONG>(y)});
    }
    return f.glyphs.emplace(c, std::move(g)).first->second;
}

// Bounds sizes from a LOGFONT to 1 to 1000, so no request gives an empty cell or an enormous one.
LONG held(long long v) {
    return static_cast<LONG>(std::clamp<long long>(v, 1, 1000));
}

void builtin_metrics(Realized& r, const LOGFONTA& lf) {
    TEXTMETRICA& m = r.metrics;
    m.tmHeight = r.cell_height;
    // The 13-row glyph has 11 rows above the baseline, scaled and rounded: a cell of 16 has ascent
    // (176 + 6) / 13 = 14 and descent 2.
    m.tmAscent = (r.cell_height * 11 + 6) / 13;
    m.tmDescent = r.cell_height - m.tmAscent;
    m.tmInternalLeading = (r.cell_height * 2 + 6) / 13;
    m.tmAveCharWidth = m.tmMaxCharWidth = r.cell_width + (r.bold ? 1 : 0);
    m.tmPitchAndFamily = FF_MODERN; // fixed pitch: TMPF_FIXED_PITCH clear
    (void)lf;
}

void ft_metrics(Realized& r, int em) {
    const FT_Size_Metrics& s = r.ft->face->size->metrics;
    TEXTMETRICA& m = r.metrics;
    m.tmAscent = static_cast<LONG>((s.ascender + 63) >> 6);
    // FreeType's descender is negative below the baseline, hence the sign; both parts are rounded
    // up so that no row is cut off.
    m.tmDescent = static_cast<LONG>((-s.descender + 63) >> 6);
    m.tmHeight = m.tmAscent + m.tmDescent;
    m.tmInternalLeading = std::max<LONG>(0, m.tmHeight - em);
    m.tmAveCharWidth = ft_glyph(*r.ft, 'x').advance;
    m.tmMaxCharWidth = static_cast<LONG>((s.max_advance + 63) >> 6);
    // Despite its name, a set TMPF_FIXED_PITCH bit means variable pitch in a TEXTMETRIC.
    m.tmPitchAndFamily = FF_SWISS | TMPF_FIXED_PITCH;
}

} // namespace

int current_faces() {
    // The environment is read at first need only, and not at all once SorrelinUseFontFaces has
    // chosen. An unset or unknown value takes FreeType if it loads.
    if (!faces_now) {
        const char* v = std::getenv("SORRELIN_FONTS");
        if (v && std::strcmp(v, "builtin") == 0) faces_now = 1;
        else if (v && std::strcmp(v, "freetype") == 0) faces_now = freetype_there() ? 2 : 1;
        else faces_now = freetype_there() ? 2 : 1;
    }
    return faces_now;
}

const Realized& realize(Font& font) {
    // A font with its own faces value keeps to it; the others follow the process-wide choice.
    const int faces = font.faces ? font.faces : current_faces();
    const int slot = faces == 2 ? 1 : 0;
    Realized& r = font.realized[slot];
    // Each font keeps one result per kind of face, so changing the faces and back measures nothing
    // twice. A change to lf after this point would have no effect on a slot already made.
    if (font.made[slot]) return r;
    const LOGFONTA& lf = font.lf;
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    // Character height from the request: a cell is it and 2 rows.
    const LONG asked = lf.lfHeight == 0 ? -11 : lf.lfHeight;
    r = Realized{};
    r.bold = bold;
    if (slot == 1) {
        // A negative height is the character height itself, used as the pixel size: -11 gives 11.
        int em = asked < 0 ? static_cast<int>(held(-static_cast<long long>(asked))) : 0;
        if (asked > 0) {
            // A cell height: the size whose line is that high.
            const LONG cell = held(asked);
            // Measures the line height per pixel of size at 100, where rounding matters little.
            // Were that ratio 1.25, a cell of 20 would need size 16.
            if (FtFace* probe = ft_face(bold, 100)) {
                const FT_Size_Metrics& s = probe->face->size->metrics;
                const double line = static_cast<double>(s.ascender - s.descender) / 64.0 / 100.0;
                em = std::max(1, static_cast<int>(std::lround(cell / line)));
            } else {
                em = std::max<LONG>(1, cell - 2);
            }
        }
        if ((r.ft = ft_face(bold, em))) {
            r.builtin = false;
            ft_metrics(r, em);
        }
    }
    // Also reached for slot 1 when no FreeType face could be made, so the font still gets usable
    // metrics.
    if (r.builtin) {
        // The default request of -11 gives 2 + 11 = 13 rows, the glyphs' own height; a positive 16
        // is taken as the cell.
        r.cell_height = static_cast<int>(held(asked < 0 ? 2 - static_cast<long long>(asked) : asked));
        r.cell_width = font.stock_cell_width ? font.stock_cell_width
                       : lf.lfWidth > 0      ? static_cast<int>(held(lf.lfWidth))
                                             : std::max(1, (r.cell_height * 6 + 6) / 13);
        builtin_metrics(r, lf);
    }
    TEXTMETRICA& m = r.metrics;
    m.tmWeight = bold ? FW_BOLD : FW_NORMAL;
    m.tmDigitizedAspectX = m.tmDigitizedAspectY = 96;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFF;
    m.tmDefaultChar = '?';
    m.tmBreakChar = ' ';
    m.tmItalic = lf.lfItalic;
    m.tmUnderlined = lf.lfUnderline;
    m.tmStruckOut = lf.lfStrikeOut;
    m.tmCharSet = lf.lfCharSet;
    font.made[slot] = true;
    return r;
}

int glyph_advance(const Realized& r, char32_t c) {
    // The extra pixel for bold makes room for the second drawing in glyph_ink.
    if (r.builtin) return r.cell_width + (r.bold ? 1 : 0);
    return ft_glyph(*r.ft, c).advance;
}

void glyph_ink(const Realized& r, char32_t c, std::vector<POINT>& ink) {
    if (!r.builtin) {
        const Glyph& g = ft_glyph(*r.ft, c);
        ink.insert(ink.end(), g.ink.begin(), g.ink.end());
        return;
    }
    // Characters beyond the table show as a question mark; control characters leave no ink, though
    // glyph_advance still counts a cell for them.
    if (c > 0xFF) c = '?';
    if (c < 0x20) return;
    const uint8_t* rows = kGlyphs[c - 0x20];
    for (int y = 0; y < r.cell_height; ++y) {
        // Picks the nearest source row and stays within the table: at height 16 the last row, 15,
        // reads 15 * 13 / 16 = 12.
        const uint8_t row = rows[y * 13 / r.cell_height];
        if (!row) continue;
        for (int x = 0; x < r.cell_width; ++x)
            if (row & (0x20 >> (x * 6 / r.cell_width))) {
                ink.push_back(POINT{x, y});
                // Neighbouring pixels make the same point appear twice in ink, so its size is not
                // a count of distinct pixels.
                if (r.bold) ink.push_back(POINT{x + 1, y});
            }
    }
}

Font* stock_font(int index) {
    // OEM_FIXED_FONT to DEFAULT_GUI_FONT, made at first use and kept for
    // the process.
    static Font* fonts[8] = {};
    // Index 15 lies within the range but is DEFAULT_PALETTE, not a font.
    if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT || index == 15) return nullptr;
    Font*& f = fonts[index - OEM_FIXED_FONT];
    if (!f) {
        auto* n = new (std::nothrow) Font;
        if (!n) return nullptr;
        n->kind = OBJ_FONT;
        n->stock = true;
        // The system fonts get a fixed cell of 8 by 16 in the built-in face, where the usual
        // proportion would give a width of (96 + 6) / 13 = 7. The other two ask for character
        // height 11.
        const bool system = index != ANSI_VAR_FONT && index != DEFAULT_GUI_FONT;
        n->lf.lfHeight = system ? 16 : -11;
        n->stock_cell_width = system ? 8 : 0;
        n->lf.lfWeight = FW_NORMAL;
        std::strcpy(n->lf.lfFaceName, system ? "System" : "MS Sans Serif");
        if (!adopt(n)) return nullptr;
        f = n;
    }
    return f;
}

} // namespace sorrelin_gdi

BOOL SorrelinUseFontFaces(const char* faces) {
    using namespace sorrelin_gdi;
    // Fonts already realized keep both results, so the switch shows at their next use unless they
    // have their own faces value. On FALSE the earlier choice stands.
    if (faces && std::strcmp(faces, "builtin") == 0) {
        faces_now = 1;
        return TRUE;
    }
    if (faces && std::strcmp(faces, "freetype") == 0 && freetype_there()) {
        faces_now = 2;
        return TRUE;
    }
    return FALSE;
}
