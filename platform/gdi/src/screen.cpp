// The one screen and the DCs the window system makes on it.
#include "gdi_detail.h"
#include "sorrelin/gdi/testing.h"
#include "sorrelin/gdi/window_dc.h"
#include "sorrelin/win32/errors.h"

#include <new>

namespace sorrelin_gdi {

// Creates and re-aims DCs that draw on one process-wide pixel surface of 1024 by 768. Both the
// create and the set call go through set_clip, which stores the clip and the origins; the set call
// accepts only a live DC marked as a screen DC. The size and bits queries read the same surface,
// which is made on first use.
void init_dc(DC& d);

Surface& screen() {
    static Surface* s = [] {
        auto* n = new Surface; // kept for the process
        n->width = 1024;
        n->height = 768;
        n->pixels.assign(static_cast<size_t>(n->width) * n->height, 0);
        return n;
    }();
    return *s;
}

namespace {

bool set_clip(DC& d, int x, int y, const RECT* clip, int count) {
    if (count < 0 || (count && !clip)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    try {
        Region r;
        for (int i = 0; i < count; ++i)
            r.unite(clip[i]);
        // The region is complete before it reaches the DC, so when memory runs out the DC keeps
        // its former clip and origins.
        d.clip = std::move(r);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Set even for a count of 0: the empty region then lets nothing through, rather than lifting
    // the clip.
    d.clipped = true;
    d.origin = POINT{x, y};
    d.brush_origin = POINT{x, y};
    return true;
}

} // namespace

} // namespace sorrelin_gdi

using namespace sorrelin_gdi;

HDC SorrelinCreateScreenDC(int originX, int originY, const RECT* clip, int count) {
    auto* d = new (std::nothrow) DC;
    if (!d) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    d->kind = OBJ_DC;
    d->screen = true;
    d->surface = &screen();
    if (!set_clip(*d, originX, originY, clip, count)) {
        // d has not been passed to adopt yet, so it is deleted here.
        delete d;
        return nullptr;
    }
    init_dc(*d);
    if (!adopt(d)) return nullptr;
    return reinterpret_cast<HDC>(static_cast<Object*>(d));
}

BOOL SorrelinSetScreenDC(HDC dc, int originX, int originY, const RECT* clip, int count) {
    DC* d = live_dc(dc);
    if (!d || !d->screen) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return set_clip(*d, originX, originY, clip, count);
}

void SorrelinScreenSize(int* width, int* height) {
    if (width) *width = screen().width;
    if (height) *height = screen().height;
}

const DWORD* SorrelinScreenBits(int* width, int* height) {
    SorrelinScreenSize(width, height);
    return screen().pixels.data();
}
