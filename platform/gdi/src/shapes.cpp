// Rectangles: the brush inside, the pen around, as the line calls draw.
#include "gdi_detail.h"

#include <algorithm>

using namespace sorrelin_gdi;

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DC* d = live_dc(dc);
    if (!d) return FALSE;
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const bool framed = d->pen && d->pen->style != PS_NULL;
    const int in = framed ? 1 : 0;
    // The null pen leaves one row and column short, so the brush ends where
    // a frame would have.
    const int w = right - left - 2 * in - (framed ? 0 : 1), h = bottom - top - 2 * in - (framed ? 0 : 1);
    if (w > 0 && h > 0) PatBlt(dc, left + in, top + in, w, h, PATCOPY);
    if (!framed || right - left < 1 || bottom - top < 1) return TRUE;
    const POINT kept = d->position;
    MoveToEx(dc, left, top, nullptr);
    LineTo(dc, right - 1, top);
    LineTo(dc, right - 1, bottom - 1);
    LineTo(dc, left, bottom - 1);
    LineTo(dc, left, top);
    d->position = kept;
    return TRUE;
}
