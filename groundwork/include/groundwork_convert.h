/* libgroundwork: conversions between text of the ANSI code page and UTF-16.
   The result is always terminated: text that does not fit is cut at a
   character boundary, and a null text gives an empty string. */
#ifndef GROUNDWORK_CONVERT_H
#define GROUNDWORK_CONVERT_H

#include "groundwork_api.h"

GROUNDWORK_BEGIN_DECLS

/* Converts text (in, ANSI, zero-terminated; null: "") into buffer (out,
   bufferUnits (in) 16-bit units with the terminator). Returns buffer;
   nothing is written for a null buffer or bufferUnits below 1. */
GROUNDWORK_API unsigned short* ConvertStrAtoW(const char* text, unsigned short* buffer, int bufferUnits);

/* Converts text (in, UTF-16, zero-terminated; null: "") into buffer (out,
   bufferBytes (in) bytes with the terminator); units the code page lacks
   become "?". Returns buffer; nothing is written for a null buffer or
   bufferBytes below 1. */
GROUNDWORK_API char* ConvertStrWtoA(const unsigned short* text, char* buffer, int bufferBytes);

/* ConvertStrAtoW of text (in) into a process-wide buffer of 1024 units,
   which is returned and overwritten by the next call. */
GROUNDWORK_API unsigned short* WideString(const char* text);

/* ConvertStrWtoA of text (in) into a process-wide buffer of 1024 bytes,
   which is returned and overwritten by the next call. */
GROUNDWORK_API char* AnsiString(const unsigned short* text);

GROUNDWORK_END_DECLS

#endif
