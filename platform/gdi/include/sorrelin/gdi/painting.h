/* Filling and blits: pattern and source blits and single pixels, clipped to
 * what the DC may draw on (for a window DC: the window's visible part and
 * update region). A colour on a monochrome destination is the nearer of
 * black and white (white when red + green + blue is 384 or more). */
#ifndef SORRELIN_GDI_PAINTING_H
#define SORRELIN_GDI_PAINTING_H

#include "api.h"
#include "types.h"

/* Raster operations: byte 2 is the operation on pattern (P), source (S) and
 * destination (D), bit (P << 2 | S << 1 | D) giving the result. */
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define SRCERASE 0x00440328
#define NOTSRCCOPY 0x00330008
#define NOTSRCERASE 0x001100A6
#define MERGECOPY 0x00C000CA
#define MERGEPAINT 0x00BB0226
#define PATPAINT 0x00FB0A09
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

/* Draws left, top to right, bottom (in, logical; right and bottom left out)
 * in dc (in): a frame one pixel wide in the selected pen, the inside
 * filled with the selected brush (with the null pen the brush stops one
 * row and column short, where a frame would have begun). The current
 * position stays. FALSE for a dead DC. */
SORRELIN_GDI_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);

/* Combines width by height (in, positive) at x, y (in, logical) of dc (in)
 * by rop (in, any of the 256) with the pixels at srcX, srcY (in, logical)
 * of source (in; may be null when rop reads no source) and dc's brush.
 * Source pixels are converted to dc's format first: colour to monochrome
 * gives 1 where the pixel is source's background colour; monochrome to
 * colour takes dc's text colour for 0 and its background colour for 1;
 * colours go to the nearest palette entry of an indexed DIB section (the
 * stored indices when both hold the same palette). The areas may overlap;
 * source pixels outside source's bitmap leave their destination. FALSE for
 * no DC or a missing source (ERROR_INVALID_PARAMETER). */
SORRELIN_GDI_API BOOL BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int srcX, int srcY,
                             DWORD rop);

/* The colour at x, y (in, logical) of dc (in), CLR_INVALID outside its
 * bitmap or clip. */
SORRELIN_GDI_API COLORREF GetPixel(HDC dc, int x, int y);

/* Sets the pixel at x, y of dc (in) to colour (in); the colour set, or -1
 * (CLR_INVALID) when outside. */
SORRELIN_GDI_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);

/* Moves dc's (in) current position to x, y (in); the old one into
 * previous (out, may be null). FALSE for a dead DC. */
SORRELIN_GDI_API BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);

/* Draws a line in dc's (in) pen from the current position to x, y (in),
 * that end point left out, and makes x, y the current position. FALSE for
 * a dead DC. */
SORRELIN_GDI_API BOOL LineTo(HDC dc, int x, int y);

/* Fill modes of polygons: ALTERNATE fills where a ray from a point crosses
 * the outline an odd number of times, WINDING where the outline winds
 * round the point. */
#define ALTERNATE 1
#define WINDING 2

/* Sets dc's (in) polygon fill mode (in: ALTERNATE, the default, or
 * WINDING); the mode before, 0 for no DC or another mode
 * (ERROR_INVALID_PARAMETER). */
SORRELIN_GDI_API int SetPolyFillMode(HDC dc, int mode);
SORRELIN_GDI_API int GetPolyFillMode(HDC dc);

/* Fills the polygon of count (in, 2 or more) points (in, logical; closed
 * from the last back to the first) with dc's (in) brush by its fill mode,
 * then draws its outline in the pen, every point on it. A pixel is inside
 * when its centre is: on a vertical edge the pixels right of it are, those
 * left of it are not, so with the null pen a rectangle 0, 0 to 10, 10 fills
 * 10 by 10. The current position stays. FALSE for a dead DC, null points
 * or fewer than 2 (ERROR_INVALID_PARAMETER). */
SORRELIN_GDI_API BOOL Polygon(HDC dc, const POINT* points, int count);

/* Draws lines in dc's (in) pen through count (in, 2 or more) points (in,
 * logical), the last point left out, as LineTo does; the current position
 * stays. FALSE as Polygon. */
SORRELIN_GDI_API BOOL Polyline(HDC dc, const POINT* points, int count);

SORRELIN_GDI_END

#endif
