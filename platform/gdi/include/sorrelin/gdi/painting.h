/* Filling: pattern blits and single pixels, clipped to what the DC may draw
 * on (for a window DC: the window's visible part and update region). */
#ifndef SORRELIN_GDI_PAINTING_H
#define SORRELIN_GDI_PAINTING_H

#include "api.h"
#include "types.h"

/* Raster operations: byte 2 is the operation on pattern (P), source (S) and
 * destination (D), bit (P << 2 | S << 1 | D) giving the result. */
#define BLACKNESS 0x00000042
#define DSTINVERT 0x00550009
#define PATINVERT 0x005A0049
#define PATCOPY 0x00F00021
#define WHITENESS 0x00FF0062

SORRELIN_GDI_BEGIN

/* Fills width by height (in; negative extents reach left or up) at x, y (in,
 * logical) of dc (in) by rop (in, an operation without source) with the
 * selected brush; a null brush leaves the destination. FALSE for no DC or
 * an operation that needs a source (ERROR_INVALID_PARAMETER). */
SORRELIN_GDI_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);

/* The colour at x, y (in, logical) of dc (in), CLR_INVALID outside its
 * bitmap or clip. */
SORRELIN_GDI_API COLORREF GetPixel(HDC dc, int x, int y);

/* Sets the pixel at x, y of dc (in) to colour (in); the colour set, or -1
 * (CLR_INVALID) when outside. */
SORRELIN_GDI_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

SORRELIN_GDI_END

#endif
