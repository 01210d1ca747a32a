/* Resource libraries: data files of string tables, dialog templates and
 * other resources, which rescomp builds. Only LOAD_LIBRARY_AS_DATAFILE
 * loading is here. Types and names are numbers (MAKEINTRESOURCE, "#12") or
 * names matched without case. */
#ifndef SORRELIN_WIN32_RESOURCES_H
#define SORRELIN_WIN32_RESOURCES_H

#include "api.h"
#include "types.h"

#define LOAD_LIBRARY_AS_DATAFILE 0x00000002
#define LOAD_LIBRARY_AS_IMAGE_RESOURCE 0x00000020
#define LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE 0x00000040

#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
/* A dialog's initial list items: records of control id (16 bits, 0 ends
 * the data), message (16 bits: LB_ADDSTRING or CB_ADDSTRING), length (32
 * bits) and that many bytes of zero-terminated text. */
#define RT_DLGINIT MAKEINTRESOURCE(240)
/* A cursor image: hot spot x and y (16 bits each), then a 1-bit DIB twice
 * the cursor's height (XOR mask rows, then AND mask rows). */
#define RT_CURSOR MAKEINTRESOURCE(1)
/* A cursor's directory: reserved 0, type 2 and count (16 bits each), then
 * count entries of width, height (twice the cursor's), planes, bit count
 * (16 bits each), bytes (32 bits) and the RT_CURSOR id (16 bits). */
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)

typedef void* HGLOBAL;

SORRELIN_WIN32_BEGIN

/* Opens the resource file name (in, a path) as a data module.
 *   file (in): must be null. flags (in): LOAD_LIBRARY_AS_DATAFILE (or its
 *   _EXCLUSIVE or AS_IMAGE_RESOURCE forms); code modules are not supported.
 * Result: the module, or null with ERROR_MOD_NOT_FOUND (no such file),
 * ERROR_BAD_FORMAT (not a resource file, or its offsets or lengths do not
 * hold), ERROR_NOT_SUPPORTED (no data-file flag) or
 * ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API HMODULE LoadLibraryExA(LPCSTR name, HANDLE file, DWORD flags);

/* Closes module (in). FALSE with ERROR_INVALID_HANDLE for no open module. */
SORRELIN_WIN32_API BOOL FreeLibrary(HMODULE module);

/* Copies string id (in) of module (in; null is the program, which has no
 * resources) into buffer (out), at most bufferChars (in) bytes with the
 * terminator, converted to the ANSI code page without splitting a
 * character. Result: bytes copied without the terminator; 0 for a missing
 * or empty string (buffer emptied) with ERROR_RESOURCE_NAME_NOT_FOUND or
 * ERROR_RESOURCE_TYPE_NOT_FOUND, or for a bad argument with
 * ERROR_INVALID_PARAMETER or ERROR_INVALID_HANDLE. */
SORRELIN_WIN32_API int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int bufferChars);

/* The resource name (in) of type (in) of module (in); each a number
 * (MAKEINTRESOURCE or "#number") or a name, without case. Null with
 * ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND or
 * ERROR_INVALID_HANDLE. */
SORRELIN_WIN32_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);

/* Bytes of resource (in) of module (in); 0 with ERROR_INVALID_HANDLE when
 * it is not one of module's. */
SORRELIN_WIN32_API DWORD SizeofResource(HMODULE module, HRSRC resource);

/* The data of resource (in) of module (in), valid while the module is
 * open; null with ERROR_INVALID_HANDLE when it is not one of module's. */
SORRELIN_WIN32_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);

/* The first byte of data (in, from LoadResource): data itself. */
SORRELIN_WIN32_API LPVOID LockResource(HGLOBAL data);

/* Resources live as long as their module: nothing to free; FALSE. */
SORRELIN_WIN32_API BOOL FreeResource(HGLOBAL data);

/* Whether data (in) lies in a resource of an open module (the start of an
 * empty one included), with the bytes from it to the resource's end in
 * bytes (out, may be null; 0 when it lies in none). Readers of resources
 * taken by pointer (dialog templates) bound themselves with it. */
SORRELIN_WIN32_API BOOL SorrelinResourceExtent(LPCVOID data, SIZE_T* bytes);

SORRELIN_WIN32_END

#endif
