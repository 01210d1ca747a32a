// Drawing routines of the bitmap controls (not exported): bitmap
// resources whose greys follow the system colours, the dither of checked
// buttons, and the recolouring of one colour of a bitmap.
#pragma once

#include "sorrelin/mfc.h"

// A bitmap like the screen of bitmap resource (in) of instance (in), a
// packed DIB whose colour-table entries black, dark grey, light grey and
// white (the first 16 entries at most) become COLOR_BTNTEXT,
// COLOR_BTNSHADOW, COLOR_BTNFACE and COLOR_BTNHIGHLIGHT. Null when the
// resource cannot be had, is not a DIB the GDI layer reads (compressed ones
// included) or is shorter than its header, table and pixels, or when memory
// or the bitmap runs out.
HBITMAP LoadSysColorBitmap(HINSTANCE instance, HRSRC resource);

// An 8 by 8 bitmap like the screen, a checkerboard of COLOR_BTNFACE and
// COLOR_BTNHIGHLIGHT (face at the top-left); null when it cannot be made.
HBITMAP CreateDitherBitmap();

// Makes exactly the pixels of colour from (in) of bitmap (in) colour to
// (in); palette (in, may be null) is selected and realised meanwhile. A
// monochrome bitmap, or one that cannot be selected, stays as it is.
void ReplaceBitmapColor(HBITMAP bitmap, COLORREF from, COLORREF to, HPALETTE palette);
