// The objects behind the handles: surfaces, brushes and DCs. Not exported.
#pragma once

#include "sorrelin/gdi.h"
#include "region.h"

#include <cstdint>
#include <vector>

namespace sorrelin_gdi {

// Pixels: 32-bit surfaces hold 0x00RRGGBB, 1-bit ones 0 or 1 a pixel.
struct Surface {
    int width = 0, height = 0, bits = 32;
    std::vector<uint32_t> pixels;
};

struct Object {
    DWORD kind;
    bool stock = false;
    int selected = 0; // DCs holding it
    virtual ~Object() = default;
};

struct Brush : Object {
    UINT style = BS_SOLID;
    COLORREF colour = 0;
};

struct DC : Object {
    Surface* surface = nullptr;
    Surface own; // a memory DC's default bitmap
    bool screen = false;
    POINT origin{0, 0};  // surface position of logical 0, 0
    bool clipped = false; // false: the whole surface
    Region clip;          // surface coordinates
    Brush* brush = nullptr;
    COLORREF text = RGB(0, 0, 0), background = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    POINT brush_origin{0, 0};
};

// The live object of handle h and kind (0 any), else null with
// ERROR_INVALID_HANDLE.
Object* live(const void* h, DWORD kind);
inline DC* live_dc(HDC h) {
    Object* o = live(h, 0);
    return o && (o->kind == OBJ_DC || o->kind == OBJ_MEMDC) ? static_cast<DC*>(o) : nullptr;
}
// Adds a new object to the live set; false (object deleted) when memory
// runs out.
bool adopt(Object* o);
void forget(Object* o);

Surface& screen();

// The pixel value of colour on surface s (nearest of black and white on a
// 1-bit surface).
uint32_t pixel_of(const Surface& s, COLORREF colour);
COLORREF colour_of(const Surface& s, uint32_t pixel);

// Applies rop (byte 2 of a ternary code) to rect (surface coordinates) of
// dc's surface inside its clip, with pattern p and source 0.
void fill(DC& dc, const RECT& rect, uint8_t rop, uint32_t p);

} // namespace sorrelin_gdi
