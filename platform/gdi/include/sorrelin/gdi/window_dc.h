/* The screen as the window system draws on it: DCs whose origin and clip it
 * sets from a window's position, visible part and update region. */
#ifndef SORRELIN_GDI_WINDOW_DC_H
#define SORRELIN_GDI_WINDOW_DC_H

#include "api.h"
#include "types.h"

SORRELIN_GDI_BEGIN

/* A DC on the screen whose logical 0, 0 is originX, originY (in, screen
 * pixels) and which draws only inside the count (in) rectangles of clip
 * (in, screen pixels, disjoint; null with 0 for nowhere). Freed by DeleteDC.
 * Null with ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HDC SorrelinCreateScreenDC(int originX, int originY, const RECT* clip, int count);

/* Moves the origin and replaces the clip of a DC of SorrelinCreateScreenDC
 * (in) as above. FALSE with ERROR_INVALID_HANDLE or
 * ERROR_NOT_ENOUGH_MEMORY (DC unchanged). */
SORRELIN_GDI_API BOOL SorrelinSetScreenDC(HDC dc, int originX, int originY, const RECT* clip, int count);

/* A solid brush of colour (in) that DeleteObject leaves and the object
 * counts omit: the system colour brushes. Null when memory runs out. */
SORRELIN_GDI_API HBRUSH SorrelinCreateStockBrush(COLORREF colour);

/* Gives a brush of SorrelinCreateStockBrush (in) another colour (in), as
 * the system colour brushes follow their colours. FALSE for another
 * handle. */
SORRELIN_GDI_API BOOL SorrelinSetStockBrushColour(HBRUSH brush, COLORREF colour);

/* The screen's size in pixels (1024 by 768). */
SORRELIN_GDI_API void SorrelinScreenSize(int* width, int* height);

SORRELIN_GDI_END

#endif
