/* Fonts and text. Every face name maps to one of two faces: the built-in
 * fixed-pitch bitmap face (Latin-1, synthetic bold; the same picture on
 * every machine) or DejaVu Sans through FreeType, without anti-aliasing.
 * Which one is chosen when a font is made: SORRELIN_FONTS=builtin or
 * freetype (default: freetype when its file is there), or the testing
 * hook. Heights: a negative lfHeight is the character height in pixels
 * (8 points at 96 dpi: -11), a positive one the cell height; the built-in
 * cell is the character height and 2 rows high and 6/13 of that wide
 * (8 points: 6 by 13). Text is drawn with its cell's top left at the given
 * point. */
#ifndef SORRELIN_GDI_TEXT_H
#define SORRELIN_GDI_TEXT_H

#include "api.h"
#include "types.h"

#define LF_FACESIZE 32

#define FW_DONTCARE 0
#define FW_LIGHT 300 /* drawn as FW_NORMAL: the faces have no light cut */
#define FW_NORMAL 400
#define FW_SEMIBOLD 600
#define FW_BOLD 700

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

/* tmPitchAndFamily: set for a variable-pitch font (the platform's name). */
#define TMPF_FIXED_PITCH 0x01

/* Stock fonts: the system font's cell is 8 by 16; DEFAULT_GUI_FONT and
 * ANSI_VAR_FONT are 8 points. */
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004

#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_SINGLELINE 0x00000020
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000

typedef struct tagLOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *PLOGFONTA, *LPLOGFONTA;

typedef struct tagTEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
} TEXTMETRICA, *PTEXTMETRICA, *LPTEXTMETRICA;

SORRELIN_GDI_BEGIN

/* A font as described by font (in): height and width (lfWidth 0: the
 * face's own), weight (FW_SEMIBOLD and above bold; lighter weights such as
 * FW_LIGHT draw the regular face), underline and strike
 * out; escapement, orientation and italic are kept but not drawn. Heights
 * and widths are held to 1000 pixels. Null with ERROR_INVALID_PARAMETER
 * (null font) or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_GDI_API HFONT CreateFontIndirectA(const LOGFONTA* font);

/* CreateFontIndirectA of the fields in LOGFONTA order (in); face (in, may
 * be null) is copied up to 31 bytes. */
SORRELIN_GDI_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight,
                                   DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                   DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                                   LPCSTR face);

/* The metrics of the font selected into dc (in) into metrics (out). FALSE
 * for no DC or a null metrics. */
SORRELIN_GDI_API BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);

/* The width (the sum of the advances) and cell height of count (in) bytes
 * of text (in, ANSI) in dc's (in) font into size (out). FALSE for no DC,
 * null text with a count or a negative count. */
SORRELIN_GDI_API BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);

/* Draws count (in) bytes of text (in, ANSI) with the cell's top left at x,
 * y (in, logical) of dc (in) in its text colour: with ETO_OPAQUE in options
 * (in) rect (in, logical) is first filled with the background colour, with
 * ETO_CLIPPED the text stays inside rect; in OPAQUE background mode the
 * text's cells are filled with the background colour. dx (in, may be null)
 * gives each character's advance. FALSE for no DC, or a null text with a
 * count. */
SORRELIN_GDI_API BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text,
                                  UINT count, const INT* dx);

/* ExtTextOutA without options. */
SORRELIN_GDI_API BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);

/* Draws count (in; -1: up to the terminator) bytes of text (in) as one
 * line in rect (in/out, logical) of dc (in) by format (in): DT_LEFT,
 * DT_CENTER or DT_RIGHT; DT_TOP, DT_VCENTER or DT_BOTTOM; clipped to rect
 * unless DT_NOCLIP; an ampersand underlines the next character ("&&" one
 * ampersand) unless DT_NOPREFIX, and is hidden with DT_HIDEPREFIX; with
 * DT_CALCRECT nothing is drawn and rect's right and bottom become the
 * text's extent. Result: the text's height, 0 for a bad argument. */
SORRELIN_GDI_API int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);

SORRELIN_GDI_END

#endif
