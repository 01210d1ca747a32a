/* Palettes: the screen has none (it is 32-bit), so they are objects that
 * are selected and realised without effect. */
#ifndef SORRELIN_GDI_PALETTES_H
#define SORRELIN_GDI_PALETTES_H

#include "api.h"
#include "types.h"

#define DEFAULT_PALETTE 15

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY, *PPALETTEENTRY, *LPPALETTEENTRY;

typedef struct tagLOGPALETTE {
    WORD palVersion;
    WORD palNumEntries;
    PALETTEENTRY palPalEntry[1];
} LOGPALETTE, *PLOGPALETTE, *LPLOGPALETTE;

SORRELIN_GDI_BEGIN

/* A palette of the palNumEntries (1 to 256) entries of palette (in). Null
 * with ERROR_INVALID_PARAMETER or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HPALETTE CreatePalette(const LOGPALETTE* palette);

/* Makes palette (in) dc's (in); background (in) is ignored. Result: the
 * palette selected before (the stock DEFAULT_PALETTE at first), null with
 * ERROR_INVALID_HANDLE. */
SORRELIN_GDI_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background);

/* Nothing to realise on a 32-bit screen: 0 entries, GDI_ERROR for no DC. */
SORRELIN_GDI_API UINT RealizePalette(HDC dc);

SORRELIN_GDI_END

#endif
