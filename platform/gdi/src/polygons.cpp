// Polygons and polylines: the fill by scan lines through pixel centres
// with the selected brush, the outline and polylines by LineTo.
#include "gdi_detail.h"

#include "sorrelin/win32/errors.h"

#include <algorithm>
#include <new>
#include <vector>

using namespace sorrelin_gdi;

namespace {

using Wide = __int128;

// floor(n / d) for d > 0.
long long floor_div(Wide n, Wide d) {
    Wide q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return static_cast<long long>(q);
}

struct Crossing {
    long long x; // first pixel whose centre lies at or right of the edge
    int winding; // +1 downward edge, -1 upward
};

bool valid(HDC dc, const POINT* points, int count) {
    if (!live_dc(dc)) return false;
    if (!points || count < 2) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

// Fills row y's spans of the polygon by the DC's fill mode.
void fill_row(HDC dc, DC& d, const std::vector<POINT>& pts, long long y, std::vector<Crossing>& xs) {
    xs.clear();
    const size_t n = pts.size();
    for (size_t i = 0; i < n; ++i) {
        const POINT a = pts[i], b = pts[(i + 1) % n];
        if (a.y == b.y) continue;
        const bool down = a.y < b.y;
        const POINT top = down ? a : b, bottom = down ? b : a;
        // The centre y + 1/2 lies within [top, bottom) exactly for these rows.
        if (y < top.y || y >= bottom.y) continue;
        // Crossing xc = top.x + (bottom.x - top.x)(y + 1/2 - top.y) / dy; the
        // first pixel at or right of it is ceil(xc - 1/2).
        const Wide dy = static_cast<Wide>(bottom.y) - top.y;
        const Wide num = 2 * static_cast<Wide>(top.x) * dy +
                         (static_cast<Wide>(bottom.x) - top.x) * (2 * (static_cast<Wide>(y) - top.y) + 1) - dy;
        xs.push_back(Crossing{-floor_div(-num, 2 * dy), down ? 1 : -1});
    }
    std::sort(xs.begin(), xs.end(), [](const Crossing& l, const Crossing& r) { return l.x < r.x; });
    int inside = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        inside += d.poly_fill_mode == WINDING ? xs[i].winding : 1;
        const bool filled = d.poly_fill_mode == WINDING ? inside != 0 : (inside & 1) != 0;
        if (!filled || xs[i + 1].x <= xs[i].x) continue;
        // Held to the surface's columns, so that the width fits.
        const long long left = -static_cast<long long>(d.origin.x), right = left + d.surface->width;
        const long long from = std::max(xs[i].x, left), to = std::min(xs[i + 1].x, right);
        if (to > from)
            PatBlt(dc, static_cast<int>(from), static_cast<int>(y), static_cast<int>(to - from), 1, PATCOPY);
    }
}

} // namespace

int SetPolyFillMode(HDC dc, int mode) {
    DC* d = live_dc(dc);
    if (!d) return 0;
    if (mode != ALTERNATE && mode != WINDING) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int before = d->poly_fill_mode;
    d->poly_fill_mode = mode;
    return before;
}

int GetPolyFillMode(HDC dc) {
    DC* d = live_dc(dc);
    return d ? d->poly_fill_mode : 0;
}

BOOL Polygon(HDC dc, const POINT* points, int count) {
    if (!valid(dc, points, count)) return FALSE;
    DC& d = *live_dc(dc);
    try {
        std::vector<POINT> pts;
        pts.reserve(static_cast<size_t>(count));
        long long top = points[0].y, bottom = points[0].y;
        for (int i = 0; i < count; ++i) {
            pts.push_back(POINT{clamp_coordinate(points[i].x), clamp_coordinate(points[i].y)});
            top = std::min<long long>(top, pts.back().y);
            bottom = std::max<long long>(bottom, pts.back().y);
        }
        if (d.brush && d.brush->style != BS_NULL) {
            // Only the rows the surface has can show anything.
            top = std::max<long long>(top, -static_cast<long long>(d.origin.y));
            bottom = std::min<long long>(bottom, static_cast<long long>(d.surface->height) - d.origin.y);
            std::vector<Crossing> xs;
            for (long long y = top; y < bottom; ++y)
                fill_row(dc, d, pts, y, xs);
        }
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const POINT kept = d.position;
    MoveToEx(dc, points[count - 1].x, points[count - 1].y, nullptr);
    for (int i = 0; i < count; ++i)
        LineTo(dc, points[i].x, points[i].y);
    d.position = kept;
    return TRUE;
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    if (!valid(dc, points, count)) return FALSE;
    DC& d = *live_dc(dc);
    const POINT kept = d.position;
    MoveToEx(dc, points[0].x, points[0].y, nullptr);
    for (int i = 1; i < count; ++i)
        LineTo(dc, points[i].x, points[i].y);
    d.position = kept;
    return TRUE;
}
