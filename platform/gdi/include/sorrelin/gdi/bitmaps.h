/* Bitmaps: device-dependent ones (monochrome, or 32-bit like the screen),
 * DIB sections (1, 4, 8, 24 and 32 bits, rows where the caller writes
 * them) and packed DIBs read and written. Every DIB header is checked: a
 * BITMAPINFOHEADER (biSize 40, 52, 56, 108 or 124), one plane, 1, 4, 8, 24
 * or 32 bits, BI_RGB, width 1 to 65536, height -65536 to 65536 but not 0,
 * at most 2^24 pixels, biClrUsed at most 2^bits (256 above 8 bits), colours
 * DIB_RGB_COLORS; anything else is refused with ERROR_INVALID_PARAMETER.
 * The colour table follows the header: biClrUsed entries, else 2^bits up to
 * 8 bits and none above. Pixels past the table are black. */
#ifndef SORRELIN_GDI_BITMAPS_H
#define SORRELIN_GDI_BITMAPS_H

#include "api.h"
#include "types.h"

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3

#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

#define CBM_INIT 0x04

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP, *PBITMAP, *LPBITMAP;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER, *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;

typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
} BITMAPINFO, *PBITMAPINFO, *LPBITMAPINFO;

typedef struct tagDIBSECTION {
    BITMAP dsBm;
    BITMAPINFOHEADER dsBmih;
    DWORD dsBitfields[3];
    HANDLE dshSection;
    DWORD dsOffset;
} DIBSECTION, *PDIBSECTION;

SORRELIN_GDI_BEGIN

/* A device-dependent bitmap width by height (in, 1 to 65536, at most 2^24
 * pixels; 0 by anything gives the stock 1 by 1 monochrome bitmap) of planes
 * (in, 1) and bitsPerPixel (in): 1 monochrome, any other of 4, 8, 16, 24 or
 * 32 a 32-bit one. bits (in, may be null: black) holds its first pixels,
 * rows top down, word-aligned: for 1 bit a bit a pixel, the first the
 * highest, 1 white; for 32 bits blue, green, red and a spare byte (none for
 * other depths). Null with ERROR_INVALID_PARAMETER or
 * ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);

/* As CreateBitmap with bitmap's (in) width, height, planes, bits per pixel
 * and bits (bmWidthBytes is not read). */
SORRELIN_GDI_API HBITMAP CreateBitmapIndirect(const BITMAP* bitmap);

/* Copies whole rows of bitmap's (in; 1 or 32 bits) pixels, top down, into
 * bits (out), at most size (in) bytes; rows as GetObjectA's bmWidthBytes
 * gives them (words for device bitmaps, double words for DIB sections), a
 * 32-bit pixel blue, green, red and a zero byte, a 1-bit one a bit, the
 * first the highest. Result: the bytes copied, 0 with
 * ERROR_INVALID_HANDLE or ERROR_INVALID_PARAMETER (another depth, no
 * buffer). */
SORRELIN_GDI_API LONG GetBitmapBits(HBITMAP bitmap, LONG size, LPVOID bits);

/* The reverse of GetBitmapBits: whole rows from bits (in), at most size
 * (in) bytes. Result and errors as GetBitmapBits (the stock bitmap is
 * refused). */
SORRELIN_GDI_API LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);

/* A bitmap width by height (in) like dc's (in) surface: monochrome when that
 * is, else 32-bit; errors as CreateBitmap. */
SORRELIN_GDI_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);

/* A bitmap like dc's (in; null: monochrome) of header's (in) size and, with
 * CBM_INIT in init (in), the packed pixels bits (in) described by info (in)
 * and usage (in) as SetDIBits sets them. Null with ERROR_INVALID_PARAMETER
 * or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                        const BITMAPINFO* info, UINT usage);

/* A DIB section as info (in) and usage (in) describe (its colour table
 * copied), zeroed; its rows, bottom-up unless the height is negative, each
 * a multiple of 4 bytes, at *bits (out, may be null; null on failure). dc,
 * section and offset (in) are ignored (no file mappings). Null with
 * ERROR_INVALID_PARAMETER or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                          DWORD offset);

/* Copies scan lines start to start + lines - 1 (in; 0 the bottom row of a
 * bottom-up DIB) of the packed pixels bits (in) described by info and usage
 * (in) into bitmap (in), top-aligned, as far as both reach; colours go to
 * the nearest the bitmap holds. dc (in) is ignored. Result: lines copied,
 * 0 with ERROR_INVALID_PARAMETER or ERROR_INVALID_HANDLE. */
SORRELIN_GDI_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, const void* bits,
                               const BITMAPINFO* info, UINT usage);

/* Scan lines of bitmap (in) as a packed DIB. info (in/out) gives biSize
 * (at least 40) and, when bits (out) is not null, the format wanted
 * (biWidth, biHeight, 1, 24 or 32 bits from any bitmap, 4 or 8 bits from a
 * DIB section of that depth or a monochrome bitmap); the colour table is
 * written after the header for up to 8 bits. With bits null and biBitCount
 * 0 only the header is filled with the bitmap's own format and biSizeImage.
 * Result: lines written (the height with bits null), 0 with
 * ERROR_INVALID_PARAMETER or ERROR_INVALID_HANDLE. */
SORRELIN_GDI_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info,
                               UINT usage);

/* Draws the srcWidth by srcHeight part at srcX, srcY (in; from the bottom
 * row of a bottom-up DIB) of the packed pixels bits (in) described by info
 * and usage (in) at x, y (in, logical) of dc (in), combined by rop (in) with
 * the destination and dc's brush; one to one only (width equal to srcWidth
 * and height to srcHeight, both positive). Result: the lines drawn, 0 with
 * ERROR_INVALID_PARAMETER (also for another scale) or
 * ERROR_INVALID_HANDLE. */
SORRELIN_GDI_API int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                                   int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info,
                                   UINT usage, DWORD rop);

SORRELIN_GDI_END

#endif
