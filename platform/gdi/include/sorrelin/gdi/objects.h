/* GDI objects: stock objects, brushes, selection and deletion. Handles are
 * never reused while the process lives; a call on a deleted or foreign
 * handle fails (ERROR_INVALID_HANDLE), never crashes. */
#ifndef SORRELIN_GDI_OBJECTS_H
#define SORRELIN_GDI_OBJECTS_H

#include "api.h"
#include "types.h"

#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_PAL 5
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define DC_BRUSH 18

#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8

#define PS_SOLID 0
#define PS_NULL 5

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_PATTERN 3

typedef struct tagLOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    ULONG_PTR lbHatch;
} LOGBRUSH, *PLOGBRUSH, *LPLOGBRUSH;

SORRELIN_GDI_BEGIN

/* Stock object index (in): the brushes WHITE_BRUSH to NULL_BRUSH, the pens
 * WHITE_PEN to NULL_PEN, the fonts. Stock objects are never deleted. Null
 * for another index. */
SORRELIN_GDI_API HGDIOBJ GetStockObject(int index);

/* A solid brush of colour (in). Null with ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HBRUSH CreateSolidBrush(COLORREF colour);

/* A pen of style (in: PS_SOLID, PS_NULL; others draw solid), width (in;
 * 0 or 1 one pixel, else width by width squares along the line) and colour
 * (in). Null with ERROR_NOT_ENOUGH_MEMORY. A new DC has the black pen. */
SORRELIN_GDI_API HPEN CreatePen(int style, int width, COLORREF colour);

/* A brush of the pixels of bitmap (in), copied (the bitmap may go): a
 * monochrome one draws 0 in the destination DC's text colour and 1 in its
 * background colour; its tiles start at the DC's brush origin. Null with
 * ERROR_INVALID_HANDLE or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HBRUSH CreatePatternBrush(HBITMAP bitmap);

/* Describes object (in) in buffer (out), size (in) bytes: a bitmap as a
 * BITMAP (a DIB section also as a DIBSECTION when size holds one), a brush
 * as a LOGBRUSH (a pattern brush's lbHatch its bitmap), a font as the
 * LOGFONTA it was made from (stock fonts too), a palette as its WORD count
 * of entries. Result: bytes written (with a null buffer, bytes
 * needed), 0 for no live object, another kind or too small a size. */
SORRELIN_GDI_API int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);

/* Deletes object (in). Stock objects stay and give TRUE; an object selected
 * into a DC is not deleted (FALSE). FALSE with ERROR_INVALID_HANDLE for no
 * live object. */
SORRELIN_GDI_API BOOL DeleteObject(HGDIOBJ object);

/* Selects object (in: a brush, or a bitmap into a memory DC; a bitmap lies
 * in one DC at a time) into dc (in). Result: the object of that kind
 * selected before, or null with ERROR_INVALID_HANDLE. */
SORRELIN_GDI_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

/* The OBJ_ kind of object (in), or 0 for no live object. */
SORRELIN_GDI_API DWORD GetObjectType(HGDIOBJ object);

SORRELIN_GDI_END

#endif
