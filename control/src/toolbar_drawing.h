// The drawing state all toolbars share: the glyph and mono memory DCs and
// the dither brush. Made by the first toolbar (the framework's resource
// exception when a part cannot be made), freed when the library unloads.
#pragma once

#include "sorrelin/mfc.h"

struct ToolbarDrawing {
    HDC glyph = nullptr;
    HDC mono = nullptr;
    HBRUSH dither = nullptr;
};

ToolbarDrawing& SharedToolbarDrawing();
// Makes the state once; throws CResourceException* when it cannot.
void MakeToolbarDrawing();
// A new dither brush from the system colours; the old one stays when none
// can be made.
void RebuildToolbarDither();
// The focus button's frame: the outer 3 pixels of r (in) inverted on dc.
void InvertFocusFrame(HDC dc, const RECT& r);
