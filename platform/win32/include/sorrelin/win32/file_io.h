/* Reading positions, writing and deleting files by name or handle, and the
 * title of a file name. Handles are those of CreateFileA; names are mapped
 * as CreateFileA maps them. */
#ifndef SORRELIN_WIN32_FILE_IO_H
#define SORRELIN_WIN32_FILE_IO_H

#include "api.h"
#include "types.h"

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER ((DWORD)-1)

/* Overlapped input and output is not provided: such arguments must be null. */
typedef struct _OVERLAPPED OVERLAPPED, *LPOVERLAPPED;

SORRELIN_WIN32_BEGIN

/* Moves the position of file (in) by distance (in; with high (in/out, may be
   null) its high 32 bits, else a signed 32-bit distance) from method
   (FILE_BEGIN, FILE_CURRENT or FILE_END). Result: the low 32 bits of the new
   position (its high bits into *high), with the last error NO_ERROR; else
   INVALID_SET_FILE_POINTER with ERROR_INVALID_HANDLE, ERROR_NEGATIVE_SEEK
   or ERROR_INVALID_PARAMETER (a bad method, or a position past 2^31 - 1
   without high). */
SORRELIN_WIN32_API DWORD SetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method);

/* Writes size (in) bytes of data (in) at the position of file (in) and moves
   it past them; *written (out, may be null) gets the bytes written.
   overlapped (in) must be null. FALSE with ERROR_INVALID_HANDLE,
   ERROR_INVALID_PARAMETER, ERROR_ACCESS_DENIED (not open for writing),
   ERROR_DISK_FULL or ERROR_WRITE_FAULT. */
SORRELIN_WIN32_API BOOL WriteFile(HANDLE file, LPCVOID data, DWORD size, LPDWORD written,
                                  LPOVERLAPPED overlapped);

/* Deletes the file name (in). FALSE with ERROR_FILE_NOT_FOUND,
   ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED (a directory, or not allowed) or
   ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API BOOL DeleteFileA(LPCSTR name);

/* The title of file (in): its name after the last "/", extension included.
   title (out, size (in) bytes) gets it. Result: 0; the bytes needed with the
   terminator when title is null or too small (title untouched); -1 for a
   null or empty file or one that ends in "/". */
SORRELIN_WIN32_API short GetFileTitleA(LPCSTR file, LPSTR title, WORD size);

SORRELIN_WIN32_END

#endif
