/* Code pages: conversion between multi-byte text and UTF-16.
 *
 * Supported pages: 874, 1250-1258, 437, 850, 20127, 28591-28599 (single
 * byte), 932, 936, 949, 950 (double byte) and 65001 (UTF-8); 0 (CP_ACP) and
 * 3 (CP_THREAD_ACP) name the ANSI code page, which SORRELIN_ACP sets for the
 * process (default 1252). Any other page fails with ERROR_INVALID_PARAMETER. */
#ifndef SORRELIN_WIN32_CODEPAGE_H
#define SORRELIN_WIN32_CODEPAGE_H

#include "api.h"
#include "types.h"

#define CP_ACP 0
#define CP_THREAD_ACP 3
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

SORRELIN_WIN32_BEGIN

/* The process's ANSI code page. */
SORRELIN_WIN32_API UINT GetACP(void);

/* Converts multi-byte text to UTF-16.
 *   codePage (in): the page of the text. flags (in): MB_PRECOMPOSED (no
 *   effect), MB_COMPOSITE and MB_USEGLYPHCHARS (accepted, no effect) and
 *   MB_ERR_INVALID_CHARS (fail on invalid input instead of giving U+FFFD).
 *   text (in, by address), textBytes (in): the bytes, or any negative
 *   value for a zero-terminated text whose terminator is converted too.
 *   out (out, by address), outUnits (in): the buffer; 0 asks for the size.
 * Result: units written (or needed), 0 on failure with the last error
 * ERROR_INVALID_PARAMETER (bad page, null text, textBytes 0, overlapping
 * buffers), ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER or
 * ERROR_NO_UNICODE_TRANSLATION (also for the bytes a page leaves undefined,
 * such as 0xA0 and 0xFD to 0xFF of 932). */
SORRELIN_WIN32_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textBytes, LPWSTR out,
                                           int outUnits);

/* Converts UTF-16 to multi-byte text. Unmappable units become the default
 * character ("?" unless defaultChar gives one), with no best fit.
 *   codePage (in); flags (in): WC_ERR_INVALID_CHARS (UTF-8 only: fail on a
 *   lone surrogate), WC_NO_BEST_FIT_CHARS, WC_COMPOSITECHECK, WC_DEFAULTCHAR,
 *   WC_DISCARDNS, WC_SEPCHARS (accepted, no effect); text (in), textUnits
 *   (in, negative for zero-terminated); out (out), outBytes (in, 0 asks for the
 *   size); defaultChar (in, by address, may be null; null for UTF-8);
 *   usedDefault (out, by address, may be null; null for UTF-8): set to TRUE
 *   when a default character was used.
 * Result: bytes written (or needed), 0 on failure with the last error as for
 * MultiByteToWideChar. */
SORRELIN_WIN32_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textUnits, LPSTR out,
                                           int outBytes, LPCSTR defaultChar, LPBOOL usedDefault);

/* TRUE when byte (in) is a lead byte of a double-byte character in the ANSI
 * code page. */
SORRELIN_WIN32_API BOOL IsDBCSLeadByte(BYTE byte);

/* TRUE when byte (in) is a lead byte in codePage (in); FALSE with
 * ERROR_INVALID_PARAMETER for an unknown page. */
SORRELIN_WIN32_API BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);

/* The next character of text (in, by address) in the ANSI code page: the
 * same pointer at the terminator, else past one or two bytes (a lead byte
 * followed by the terminator counts one). */
SORRELIN_WIN32_API LPSTR CharNextA(LPCSTR text);

/* Compares texts a and b (in, by address; null is "") of the ANSI code
 * page without case: character by character, their UTF-16 units after the
 * simple upper case of C.UTF-8 (no linguistic order; bytes that are no
 * character compare as U+FFFD). Result: negative when a sorts first, 0
 * when they are equal without case, positive otherwise. */
SORRELIN_WIN32_API int lstrcmpiA(LPCSTR a, LPCSTR b);

SORRELIN_WIN32_END

#endif
