/* Testing hooks of the GDI layer: live object counts, the screen's pixels
 * and PNG files. Not for production code. */
#ifndef SORRELIN_GDI_TESTING_H
#define SORRELIN_GDI_TESTING_H

#include "api.h"
#include "types.h"

SORRELIN_GDI_BEGIN

/* Live objects of kind (in: an OBJ_ value, 0 for all kinds), stock objects
 * not counted. */
SORRELIN_GDI_API int SorrelinGdiObjectCount(DWORD kind);

/* The screen's pixels (0x00RRGGBB, rows top down), its width and height
 * (out, may be null); valid until the process ends. */
SORRELIN_GDI_API const DWORD* SorrelinScreenBits(int* width, int* height);

/* Writes the width by height (in) pixels (in, 0x00RRGGBB) of rows stride
 * (in) pixels apart as an RGB PNG file path (in). FALSE when the file
 * cannot be written. */
SORRELIN_GDI_API BOOL SorrelinWritePng(const char* path, const DWORD* pixels, int width, int height,
                                       int stride);

/* Makes the fonts made from now on, and the stock fonts, use faces (in):
 * "builtin" or "freetype". FALSE, changing nothing, for another name or
 * when FreeType's face cannot be read. */
SORRELIN_GDI_API BOOL SorrelinUseFontFaces(const char* faces);

SORRELIN_GDI_END

#endif
