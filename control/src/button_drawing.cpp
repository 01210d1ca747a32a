// The shared drawing state of the bitmap buttons.
#include "button_drawing.h"

#include "bitmap_drawing.h"
#include "module.h"

namespace {

constexpr UINT kArrowBitmap = 145;

ButtonDrawing state;

// Frees the state when the library unloads.
struct Release {
    // Resetting the state afterwards leaves no stale handles and clears made.
    ~Release() {
        if (state.glyph) DeleteDC(state.glyph);
        if (state.mask) DeleteDC(state.mask);
        if (state.dither) DeleteObject(state.dither);
        if (state.arrow) DeleteObject(state.arrow);
        state = ButtonDrawing{};
    }
} release;

HBRUSH dither_brush() {
    HBITMAP b = CreateDitherBitmap();
    if (!b) return nullptr;
    HBRUSH brush = CreatePatternBrush(b);
    // The brush keeps its own copy of the pattern, so the bitmap can go at once, even when no
    // brush was made.
    DeleteObject(b);
    return brush;
}

} // namespace

// Read handles from this reference at each use: rebuilding or reloading deletes the old brush or
// arrow, and a saved copy would then be stale.
ButtonDrawing& SharedButtonDrawing() {
    return state;
}

void MakeButtonDrawing() {
    if (state.made) return;
    // Set before the parts are made, so a part that fails stays null and is not tried again on
    // later calls.
    state.made = true;
    state.glyph = CreateCompatibleDC(nullptr);
    state.mask = CreateCompatibleDC(nullptr);
    state.dither = dither_brush();
    const HINSTANCE res = YGetResourceHandle();
    state.arrow_resource = res ? FindResourceA(res, MAKEINTRESOURCEA(kArrowBitmap), RT_BITMAP) : nullptr;
    if (state.arrow_resource) state.arrow = LoadSysColorBitmap(res, state.arrow_resource);
}

void RebuildDitherBrush() {
    if (HBRUSH b = dither_brush()) {
        if (state.dither) DeleteObject(state.dither);
        state.dither = b;
    }
}

void ReloadArrow() {
    // An arrow that did not load the first time is not tried again here.
    if (!state.arrow || !state.arrow_resource) return;
    if (HBITMAP b = LoadSysColorBitmap(YGetResourceHandle(), state.arrow_resource)) {
        DeleteObject(state.arrow);
        state.arrow = b;
    }
}
