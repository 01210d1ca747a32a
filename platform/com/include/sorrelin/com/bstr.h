/* Automation strings. A BSTR points at 16-bit text that ends with a zero
 * unit and is preceded by a 4-byte count of its bytes (the terminator not
 * counted). */
#ifndef SORRELIN_COM_BSTR_H
#define SORRELIN_COM_BSTR_H

#include "api.h"
#include "sorrelin/win32/types.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
typedef OLECHAR* BSTR;

SORRELIN_COM_BEGIN

/* A new BSTR holding a copy of text (in, zero-terminated) up to its
   terminator. Null when text is null or memory runs out. Free it with
   SysFreeString. */
SORRELIN_COM_API BSTR SysAllocString(const OLECHAR* text);

/* Frees a BSTR of SysAllocString (in); null: nothing. */
SORRELIN_COM_API void SysFreeString(BSTR text);

/* The number of 16-bit units of text (in) by its count; 0 for null. */
SORRELIN_COM_API UINT SysStringLen(BSTR text);

SORRELIN_COM_END

#endif
