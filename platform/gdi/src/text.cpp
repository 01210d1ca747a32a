// Fonts and text: creation, metrics, extents and drawing. Text is ANSI,
// read through the process's code page; each character's ink is set in the
// text colour inside the DC's clip.
#include "font_faces.h"
#include "sorrelin/win32/codepage.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace sorrelin_gdi {

// Turns ANSI text into pixels on a DC's surface, and measures it with the same glyph advances. The
// output calls meet in text_out, which decodes the bytes to characters, works out the drawable
// region, fills the backgrounds and then sets the ink, so ink always lands on top. Positions
// arrive relative to the DC's origin and become surface coordinates there. The helpers let
// std::bad_alloc pass, and the exported calls that use them catch it and report failure. Selecting
// a font moves a use count from the old object to the new one.
HGDIOBJ select_font(DC& d, Object* o) {
    Object* old = d.font;
    d.font = o;
    ++o->selected;
    if (old) --old->selected;
    return old;
}

namespace {

Font* dc_font(DC& d) {
    // A DC with no font selected falls back to the stock system font, so callers need no null
    // check.
    return static_cast<Font*>(d.font ? d.font : stock_font(SYSTEM_FONT));
}

// The characters of count bytes of ANSI text. Throws std::bad_alloc.
std::u32string characters(LPCSTR text, int count) {
    std::u32string out;
    if (count <= 0) return out;
    // The first call only asks for the number of UTF-16 units; the second fills a buffer of
    // exactly that size.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
    if (n <= 0) return out;
    std::vector<WCHAR> units(static_cast<size_t>(n));
    MultiByteToWideChar(CP_ACP, 0, text, count, units.data(), n);
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        // Joins a surrogate pair into one character, so that it gets one glyph and one advance:
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i skips the second half. A
        // half without its partner is kept as it is.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (units[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

// The DC's clip within its surface (surface coordinates), within limit
// (surface coordinates) when given.
Region drawable(const DC& dc, const RECT* limit) {
    // Starting from the surface's own bounds keeps every later write inside the pixel buffer,
    // whatever the clip or limit says.
    Region r(RECT{0, 0, dc.surface->width, dc.surface->height});
    if (dc.clipped) r.intersect(dc.clip);
    if (limit) r.intersect(*limit);
    return r;
}

RECT to_surface(const DC& d, const RECT& r) {
    RECT s{r.left + d.origin.x, r.top + d.origin.y, r.right + d.origin.x, r.bottom + d.origin.y};
    // A rectangle given with its edges reversed is turned round, since Region would otherwise
    // treat it as empty.
    if (s.right < s.left) std::swap(s.left, s.right);
    if (s.bottom < s.top) std::swap(s.top, s.bottom);
    return s;
}

void fill_with(DC& d, const RECT& surface_rect, const Region& area, COLORREF colour) {
    Region part = area;
    part.intersect(surface_rect);
    const uint32_t p = pixel_of(*d.surface, colour);
    // 0xF0 has rows 4 to 7 of the truth table set, the rows where the pattern bit is 1, so the
    // result is the colour p whatever was there before.
    for (const RECT& r : part.rects())
        fill(d, r, 0xF0, p);
}

// Draws the characters with the cell's top left at x, y (surface), each
// advance from dx when given; underline index (or -1) gets a line too.
// The text's width.
long draw(DC& d, const Realized& f, const LOGFONTA& lf, LONG x, LONG y, const std::u32string& chars,
          const INT* dx, const Region& area, long underline_at) {
    const uint32_t ink = pixel_of(*d.surface, d.text);
    const LONG h = f.metrics.tmHeight;
    // The underline lies one row below the ascent but never leaves the cell: height 16 with ascent
    // 12 gives row 13, while ascent 15 is held at row 15.
    const LONG under_row = std::min(h - 1, f.metrics.tmAscent + 1);
    const LONG strike_row = f.metrics.tmAscent * 2 / 3;
    std::vector<POINT> pixels;
    long pen = x;
    const RECT box = area.box();
    for (size_t i = 0; i < chars.size(); ++i) {
        const long advance = dx ? dx[i] : glyph_advance(f, chars[i]);
        // Skips glyphs that cannot touch the clip's box. The reach to the right uses the widest
        // character as well as the advance, because a caller's dx may be narrower than the ink.
        if (pen < box.right && pen + std::max<long>(advance, f.metrics.tmMaxCharWidth) + 2 > box.left &&
            y < box.bottom && y + h > box.top) {
            pixels.clear();
            glyph_ink(f, chars[i], pixels);
            const bool lined = lf.lfUnderline || static_cast<long>(i) == underline_at;
            // The lines span the whole advance rather than the ink, so they run on unbroken from
            // one character to the next and also cover blanks.
            for (long k = 0; k < advance; ++k) {
                if (lined) pixels.push_back(POINT{static_cast<LONG>(k), under_row});
                if (lf.lfStrikeOut) pixels.push_back(POINT{static_cast<LONG>(k), strike_row});
            }
            for (const POINT& p : pixels) {
                const LONG sx = static_cast<LONG>(pen) + p.x, sy = y + p.y;
                if (area.contains(sx, sy))
                    d.surface->put(sx, sy, ink);
            }
        }
        // Moves on for skipped glyphs too, otherwise later characters would shift and the returned
        // width would be short.
        pen += advance;
    }
    return pen - x;
}

long width_of(const Realized& f, const std::u32string& chars) {
    long w = 0;
    for (char32_t c : chars)
        w += glyph_advance(f, c);
    return w;
}

bool text_out(DC& d, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx,
              long underline_at) {
    Font& font = *dc_font(d);
    const Realized& f = realize(font);
    const std::u32string chars = characters(text, static_cast<int>(std::min<UINT>(count, 0x7FFFFFFF)));
    const RECT limit = rect ? to_surface(d, *rect) : RECT{};
    const bool clipped = rect && (options & ETO_CLIPPED);
    const Region area = drawable(d, clipped ? &limit : nullptr);
    // The opaque rectangle is filled before any text is looked at, so a call with a count of 0 can
    // serve as a plain rectangle fill. The DC's clip still applies to it, with or without
    // ETO_CLIPPED.
    if (rect && (options & ETO_OPAQUE)) fill_with(d, limit, drawable(d, nullptr), d.background);
    const LONG sx = x + d.origin.x, sy = y + d.origin.y;
    long width = 0;
    if (dx) {
        // dx is indexed by decoded character, not by byte, so it needs one entry for each
        // character.
        for (size_t i = 0; i < chars.size(); ++i)
            width += dx[i];
    } else {
        width = width_of(f, chars);
    }
    if (d.bk_mode == OPAQUE && width > 0)
        fill_with(d, RECT{sx, sy, static_cast<LONG>(std::min<long>(sx + width, 1L << 30)), sy + f.metrics.tmHeight},
                  area, d.background);
    draw(d, f, font.lf, sx, sy, chars, dx, area, underline_at);
    return true;
}

} // namespace

} // namespace sorrelin_gdi

using namespace sorrelin_gdi;

HFONT CreateFontIndirectA(const LOGFONTA* lf) {
    if (!lf) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* f = new (std::nothrow) Font;
    if (!f) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    f->kind = OBJ_FONT;
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
    f->faces = current_faces();
    return adopt(f) ? reinterpret_cast<HFONT>(static_cast<Object*>(f)) : nullptr;
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    // Starts zeroed, so the copy of at most LF_FACESIZE - 1 bytes below always leaves a
    // terminating zero.
    LOGFONTA lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face) std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
    DC* d = live_dc(dc);
    if (!d || !metrics) return FALSE;
    try {
        *metrics = realize(*dc_font(*d)).metrics;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) {
    DC* d = live_dc(dc);
    if (!d || !size || count < 0 || (count && !text)) {
        // Without a live DC this call sets no error of its own; only bad arguments on a live one
        // do so here.
        if (d) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        const Realized& f = realize(*dc_font(*d));
        const long w = width_of(f, characters(text, count));
        *size = SIZE{static_cast<LONG>(std::min<long>(w, 0x7FFFFFFF)), f.metrics.tmHeight};
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) {
    DC* d = live_dc(dc);
    if (!d || (count && !text)) {
        if (d) SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    try {
        return text_out(*d, x, y, options, rect, text, count, dx, -1);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
}

BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) {
    // Must come before the cast to UINT, where -1 would turn into 4294967295 bytes.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutA(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}

// Lays the text out as a single line and returns that line's height, or 0 on failure.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    DC* d = live_dc(dc);
    if (!d || !rect || (count && !text)) {
        if (d) SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    try {
        std::string shown = count < 0 ? std::string(text) : std::string(text, static_cast<size_t>(count));
        long underline_at = -1;
        if (!(format & DT_NOPREFIX)) {
            // "&x" underlines x, "&&" is one ampersand.
            std::string plain;
            for (size_t i = 0; i < shown.size(); ++i) {
                // "a&&b&c" becomes "a&bc" with underline_at 3, the place of c. When several
                // prefixes occur the last one wins, and a lone ampersand at the end is dropped.
                if (shown[i] == '&' && i + 1 < shown.size()) {
                    ++i;
                    if (shown[i] != '&' && !(format & DT_HIDEPREFIX)) underline_at = static_cast<long>(plain.size());
                } else if (shown[i] == '&') {
                    continue;
                }
                plain += shown[i];
            }
            shown.swap(plain);
            // A byte index to a character index.
            if (underline_at >= 0)
                underline_at = static_cast<long>(characters(shown.data(), static_cast<int>(underline_at)).size());
        }
        const Realized& f = realize(*dc_font(*d));
        const LONG width = static_cast<LONG>(std::min<long>(
            width_of(f, characters(shown.data(), static_cast<int>(std::min<size_t>(shown.size(), 0x7FFFFFFF)))),
            1L << 30));
        const LONG height = f.metrics.tmHeight;
        // Measuring changes only the right and bottom edges and draws nothing.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + width;
            rect->bottom = rect->top + height;
            return height;
        }
        LONG x = rect->left, y = rect->top;
        // Text wider than the rectangle overhangs both sides: in 10 to 110, a width of 40 starts
        // at 40 and a width of 140 at -10.
        if (format & DT_CENTER) x = rect->left + (rect->right - rect->left - width) / 2;
        else if (format & DT_RIGHT) x = rect->right - width;
        if (format & DT_VCENTER) y = rect->top + (rect->bottom - rect->top - height) / 2;
        else if (format & DT_BOTTOM) y = rect->bottom - height;
        text_out(*d, x, y, (format & DT_NOCLIP) ? 0 : ETO_CLIPPED, rect, shown.data(),
                 static_cast<UINT>(std::min<size_t>(shown.size(), 0x7FFFFFFF)), nullptr, underline_at);
        return height;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
}
