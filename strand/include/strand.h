/* libstrand: BSTRs made from multi-byte or UTF-16 text and freed through one
 * module. No state; any thread. */
#ifndef STRAND_H
#define STRAND_H

#include "sorrelin/com/bstr.h"

#if defined(__GNUC__)
#define STRAND_API __attribute__((visibility("default")))
#else
#define STRAND_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A new BSTR of text (in, zero-terminated multi-byte text of the runtime's
   current LC_CTYPE locale) in UTF-16, characters beyond the BMP as surrogate
   pairs. Null when text is null, is not valid in the locale, or memory runs
   out. Free it with YSysFreeString. */
STRAND_API BSTR YSysAllocStringA(const char* text);

/* A new BSTR copying text (in, zero-terminated UTF-16); null for null text
   or when memory runs out. */
STRAND_API BSTR YSysAllocStringW(const OLECHAR* text);

/* Frees a BSTR of this library (in); null: nothing. */
STRAND_API void YSysFreeString(BSTR text);

#ifdef __cplusplus
}
#endif

#endif
