// Lines: the current position and LineTo in the DC's pen, one pixel (or
// a square of the pen's width) a step, the end point left out.
#include "gdi_detail.h"

#include "sorrelin/win32/errors.h"

#include <cstdlib>
#include <utility>

using namespace sorrelin_gdi;

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->position;
    d->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    const POINT from = d->position;
    d->position = POINT{x, y};
    const Pen* pen = d->pen;
    if (!pen || pen->style == PS_NULL) return TRUE;
    // Bresenham from the start to the end, the end excluded; lines are
    // held to the coordinates a surface can have.
    long long x0 = from.x, y0 = from.y;
    const long long x1 = x, y1 = y;
    const long long dx = std::llabs(x1 - x0), dy = -std::llabs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    long long err = dx + dy;
    const int half = (pen->width - 1) / 2;
    for (long long steps = 0; (x0 != x1 || y0 != y1) && steps < (1LL << 26); ++steps) {
        if (pen->width <= 1) {
            SetPixel(dc, static_cast<int>(x0), static_cast<int>(y0), pen->colour);
        } else {
            for (int j = 0; j < pen->width; ++j)
                for (int i = 0; i < pen->width; ++i)
                    SetPixel(dc, static_cast<int>(x0 - half + i), static_cast<int>(y0 - half + j),
                             pen->colour);
        }
        const long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return TRUE;
}
