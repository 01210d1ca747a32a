/* Device contexts: memory DCs, colours, modes and device capabilities.
 * Window DCs come from the window system (GetDC, BeginPaint). */
#ifndef SORRELIN_GDI_DC_H
#define SORRELIN_GDI_DC_H

#include "api.h"
#include "types.h"

#define TRANSPARENT 1
#define OPAQUE 2

#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

SORRELIN_GDI_BEGIN

/* A memory DC like dc (in; null for the screen), holding a 1 by 1
 * monochrome bitmap until another is selected. Null with
 * ERROR_INVALID_HANDLE or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HDC CreateCompatibleDC(HDC dc);

/* Deletes dc (in); its selected objects stay. FALSE with
 * ERROR_INVALID_HANDLE. */
SORRELIN_GDI_API BOOL DeleteDC(HDC dc);

/* Text and background colours of dc (in): the Set calls give the previous
 * colour, CLR_INVALID for no DC. */
SORRELIN_GDI_API COLORREF SetTextColor(HDC dc, COLORREF colour);
SORRELIN_GDI_API COLORREF GetTextColor(HDC dc);
SORRELIN_GDI_API COLORREF SetBkColor(HDC dc, COLORREF colour);
SORRELIN_GDI_API COLORREF GetBkColor(HDC dc);

/* Background mode (in: TRANSPARENT or OPAQUE) of dc (in); the previous
 * mode, 0 for no DC or another mode. */
SORRELIN_GDI_API int SetBkMode(HDC dc, int mode);
SORRELIN_GDI_API int GetBkMode(HDC dc);

/* Moves the brush origin of dc (in) to x, y (in, device coordinates); the
 * previous one into previous (out, may be null). FALSE for no DC. */
SORRELIN_GDI_API BOOL SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);

/* The brush origin of dc (in) into origin (out). FALSE for no DC. */
SORRELIN_GDI_API BOOL GetBrushOrgEx(HDC dc, LPPOINT origin);

/* Capability index (in) of dc (in): HORZRES and VERTRES (the screen, or the
 * selected bitmap of a memory DC), BITSPIXEL, PLANES, LOGPIXELSX and
 * LOGPIXELSY (96). 0 for other indices or no DC. */
SORRELIN_GDI_API int GetDeviceCaps(HDC dc, int index);

SORRELIN_GDI_END

#endif
