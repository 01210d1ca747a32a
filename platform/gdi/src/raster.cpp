// Raster operations on surfaces. A ternary operation is evaluated bitwise
// on the stored values: bit (P << 2 | S << 1 | D) of its byte is the result,
// so every one of the 256 comes from the same loop. Pattern and source are
// first put into the destination's format, then combined pixel by pixel.
#include "gdi_detail.h"
#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <new>

namespace sorrelin_gdi {

namespace {

uint32_t rop3(uint8_t rop, uint32_t p, uint32_t s, uint32_t d) {
    switch (rop) { // the common ones directly
    case 0xF0: return p;
    case 0x00: return 0;
    case 0xFF: return ~0u;
    case 0x55: return ~d;
    case 0x5A: return p ^ d;
    case 0xCC: return s;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    }
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (rop & (1 << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// The DC's clip within its surface, in surface coordinates.
Region drawable(const DC& dc) {
    Region r(RECT{0, 0, dc.surface->width, dc.surface->height});
    if (dc.clipped) r.intersect(dc.clip);
    return r;
}

uint32_t rgb_of(COLORREF c) {
    return static_cast<uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
}

uint32_t nearest_index(const std::vector<uint32_t>& palette, uint32_t rgb) {
    uint32_t best = 0;
    long best_d = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const long dr = long((palette[i] >> 16) & 0xFF) - long((rgb >> 16) & 0xFF);
        const long dg = long((palette[i] >> 8) & 0xFF) - long((rgb >> 8) & 0xFF);
        const long db = long(palette[i] & 0xFF) - long(rgb & 0xFF);
        const long d = dr * dr + dg * dg + db * db;
        if (best_d < 0 || d < best_d) {
            best_d = d;
            best = static_cast<uint32_t>(i);
        }
    }
    return best;
}

// 0x00RRGGBB of value v of surface s.
uint32_t rgb_at(const Surface& s, uint32_t v) {
    if (s.indexed()) return v < s.palette.size() ? s.palette[v] : 0;
    if (s.mono()) return v & 1 ? 0xFFFFFFu : 0;
    return v & 0xFFFFFF;
}

uint32_t from_rgb(const Surface& s, uint32_t rgb) {
    return pixel_of(s, RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// Turns values of surface from into values of dc's surface.
struct Converter {
    const Surface& to;
    const Surface& from;
    const DC& dc;     // the destination DC (text and background colours)
    const DC* src_dc; // the source DC, null for a DIB or a brush
    bool raw;
    Converter(const DC& d, const Surface& f, const DC* s)
        : to(*d.surface), from(f), dc(d), src_dc(s),
          raw((f.mono() && to.mono()) || (!f.indexed() && !f.mono() && !to.indexed() && !to.mono()) ||
              (f.indexed() && f.bits == to.bits && f.palette == to.palette)) {}
    uint32_t operator()(uint32_t v) const {
        if (raw) return v & to.mask();
        if (from.mono()) // 0 the text colour, 1 the background colour
            return pixel_of(to, (v & 1) ? dc.background : dc.text);
        const uint32_t rgb = rgb_at(from, v);
        if (to.mono() && src_dc) return rgb == rgb_of(src_dc->background) ? 1 : 0;
        return from_rgb(to, rgb);
    }
};

} // namespace

uint32_t pixel_of(const Surface& s, COLORREF c) {
    const uint32_t r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    if (s.indexed()) return nearest_index(s.palette, r << 16 | g << 8 | b);
    if (s.bits == 1) return r + g + b >= 3 * 128 ? 1 : 0;
    return r << 16 | g << 8 | b;
}

COLORREF colour_of(const Surface& s, uint32_t p) {
    const uint32_t rgb = rgb_at(s, p);
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void fill(DC& dc, const RECT& rect, uint8_t rop, uint32_t p) {
    Region area = drawable(dc);
    area.intersect(rect);
    Surface& s = *dc.surface;
    const uint32_t mask = s.mask();
    for (const RECT& r : area.rects())
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                s.put(x, y, rop3(rop, p, 0, s.get(x, y)) & mask);
}

void blit(DC& dc, const RECT& rect, uint8_t rop, const Source* src) {
    Surface& to = *dc.surface;
    Region area = drawable(dc);
    area.intersect(rect);
    if (src) // only where the source has pixels
        area.intersect(RECT{rect.left - src->x0, rect.top - src->y0, rect.left - src->x0 + src->s->width,
                            rect.top - src->y0 + src->s->height});
    if (area.empty()) return;
    const RECT box = area.box();
    const LONG bw = box.right - box.left, bh = box.bottom - box.top;

    // The pattern as a tile in the destination's format.
    std::vector<uint32_t> tile{0};
    LONG tw = 1, th = 1;
    POINT org = dc.brush_origin;
    if (rop_uses_pattern(rop) && dc.brush) {
        const Brush& b = *dc.brush;
        if (b.style == BS_PATTERN && b.pattern.width > 0) {
            tw = b.pattern.width;
            th = b.pattern.height;
            tile.resize(static_cast<size_t>(tw) * th);
            const Converter c(dc, b.pattern, nullptr);
            for (LONG y = 0; y < th; ++y)
                for (LONG x = 0; x < tw; ++x) {
                    const uint32_t v = b.pattern.get(x, y);
                    // A colour pattern takes the nearest colour a monochrome
                    // destination has, as a solid brush does.
                    tile[static_cast<size_t>(y) * tw + x] =
                        !b.pattern.mono() && to.mono() ? pixel_of(to, colour_of(b.pattern, v)) : c(v);
                }
        } else {
            tile[0] = pixel_of(to, b.colour);
        }
    }
    // The source block, read whole before anything is written (the two may
    // be one surface).
    std::vector<uint32_t> block;
    if (src) {
        block.resize(static_cast<size_t>(bw) * bh);
        const Converter c(dc, *src->s, src->dc);
        for (LONG y = 0; y < bh; ++y)
            for (LONG x = 0; x < bw; ++x) {
                const LONG sx = box.left + x - rect.left + src->x0, sy = box.top + y - rect.top + src->y0;
                if (sx >= 0 && sy >= 0 && sx < src->s->width && sy < src->s->height)
                    block[static_cast<size_t>(y) * bw + x] = c(src->s->get(sx, sy));
            }
    }
    const uint32_t mask = to.mask();
    for (const RECT& r : area.rects())
        for (LONG y = r.top; y < r.bottom; ++y) {
            const LONG ty = ((y - org.y) % th + th) % th;
            for (LONG x = r.left; x < r.right; ++x) {
                const LONG tx = ((x - org.x) % tw + tw) % tw;
                const uint32_t p = tile[static_cast<size_t>(ty) * tw + tx];
                const uint32_t s = src ? block[static_cast<size_t>(y - box.top) * bw + (x - box.left)] : 0;
                to.put(x, y, rop3(rop, p, s, to.get(x, y)) & mask);
            }
        }
}

} // namespace sorrelin_gdi

using namespace sorrelin_gdi;

BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    const auto code = static_cast<uint8_t>(rop >> 16);
    if (rop_uses_source(code)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (rop_uses_pattern(code) && (!d->brush || d->brush->style == BS_NULL)) return TRUE;
    RECT r{x, y, x + width, y + height};
    if (width < 0) std::swap(r.left, r.right);
    if (height < 0) std::swap(r.top, r.bottom);
    r = RECT{r.left + d->origin.x, r.top + d->origin.y, r.right + d->origin.x, r.bottom + d->origin.y};
    try {
        blit(*d, r, code, nullptr);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    const auto code = static_cast<uint8_t>(rop >> 16);
    if (!rop_uses_source(code)) return PatBlt(dc, x, y, width, height, rop);
    DC* s = live_dc(source);
    if (!s) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (width <= 0 || height <= 0) return TRUE;
    if (rop_uses_pattern(code) && (!d->brush || d->brush->style == BS_NULL)) return TRUE;
    const LONG left = clamp_coordinate(static_cast<long long>(x) + d->origin.x);
    const LONG top = clamp_coordinate(static_cast<long long>(y) + d->origin.y);
    const RECT r{left, top, clamp_coordinate(static_cast<long long>(left) + width),
                 clamp_coordinate(static_cast<long long>(top) + height)};
    const Source src{s->surface, clamp_coordinate(static_cast<long long>(srcX) + s->origin.x),
                     clamp_coordinate(static_cast<long long>(srcY) + s->origin.y), s};
    try {
        blit(*d, r, code, &src);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    return TRUE;
}

namespace {

// Whether pixel sx, sy (surface coordinates) lies in dc's surface and clip;
// allocates nothing, so that single pixels never run out of memory.
bool may_draw(const DC& d, LONG sx, LONG sy) {
    return sx >= 0 && sy >= 0 && sx < d.surface->width && sy < d.surface->height &&
           (!d.clipped || d.clip.contains(sx, sy));
}

} // namespace

COLORREF GetPixel(HDC dc, int x, int y) {
    DC* d = live_dc(dc);
    if (!d) return CLR_INVALID;
    const LONG sx = x + d->origin.x, sy = y + d->origin.y;
    if (!may_draw(*d, sx, sy)) return CLR_INVALID;
    return colour_of(*d->surface, d->surface->get(sx, sy));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    DC* d = live_dc(dc);
    if (!d) return CLR_INVALID;
    const LONG sx = x + d->origin.x, sy = y + d->origin.y;
    if (!may_draw(*d, sx, sy)) return CLR_INVALID;
    const uint32_t p = pixel_of(*d->surface, colour);
    d->surface->put(sx, sy, p);
    return colour_of(*d->surface, p);
}
