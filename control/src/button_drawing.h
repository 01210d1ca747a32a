// The drawing state all bitmap buttons share: a glyph and a mask memory DC,
// the dither brush and the drop-down arrow (bitmap 145 of the resource
// library). Made by the first YButton, freed when the library unloads; a
// part that cannot be made stays null and the steps needing it draw
// nothing.
#pragma once

#include "sorrelin/mfc.h"

struct ButtonDrawing {
    HDC glyph = nullptr;
    HDC mask = nullptr;
    HBRUSH dither = nullptr;
    HBITMAP arrow = nullptr;
    HRSRC arrow_resource = nullptr; // for reloading
    bool made = false;
};

// The shared state (empty until MakeButtonDrawing).
ButtonDrawing& SharedButtonDrawing();
// Makes the state the first time.
void MakeButtonDrawing();
// A new dither brush from the system colours; the old one stays when none
// can be made.
void RebuildDitherBrush();
// The arrow again from its resource, when it exists and loads.
void ReloadArrow();
