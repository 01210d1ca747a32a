/* Files, file search, the working directory, the module path and the path
 * search. Paths are this machine's ("/"), their bytes passed unchanged; a
 * name that does not match exactly matches without case (ASCII letters),
 * the first such name in sorted order. */
#ifndef SORRELIN_WIN32_FILES_H
#define SORRELIN_WIN32_FILES_H

#include "api.h"
#include "types.h"

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

typedef struct _WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

SORRELIN_WIN32_BEGIN

/* Attributes of path (in): FILE_ATTRIBUTE_DIRECTORY, else
 * FILE_ATTRIBUTE_NORMAL or FILE_ATTRIBUTE_READONLY (not writable by its
 * owner). INVALID_FILE_ATTRIBUTES with ERROR_FILE_NOT_FOUND,
 * ERROR_PATH_NOT_FOUND or ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API DWORD GetFileAttributesA(LPCSTR path);

/* Starts a search for pattern (in: a directory path, "/" and a name with
 * the wildcards "*" and "?", matched without case; "*.*" matches every
 * name). Matches come in sorted order ("." and ".." included when they
 * match), the first into data (out). Result: the search handle, or
 * INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND (no match),
 * ERROR_PATH_NOT_FOUND (no directory) or ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);

/* The next match of search (in) into data (out); FALSE with
 * ERROR_NO_MORE_FILES at the end, ERROR_INVALID_HANDLE for no search. */
SORRELIN_WIN32_API BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);

/* Ends search (in); FALSE with ERROR_INVALID_HANDLE for no search. */
SORRELIN_WIN32_API BOOL FindClose(HANDLE search);

/* The working directory into buffer (out), bufferChars (in) bytes. Result:
 * its length without the terminator, or when it does not fit the size
 * needed with the terminator (buffer untouched); 0 on failure. */
SORRELIN_WIN32_API DWORD GetCurrentDirectoryA(DWORD bufferChars, LPSTR buffer);

/* The full path of module (in; null for the program, or a code module's
 * handle) into buffer (out), size (in) bytes. Result: its length without
 * the terminator; when it does not fit, size with the path cut to size - 1
 * bytes and terminated, and ERROR_INSUFFICIENT_BUFFER; 0 with
 * ERROR_MOD_NOT_FOUND for no loaded code module. */
SORRELIN_WIN32_API DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004

/* The handle of the loaded code module name (in: a library's file name,
 * with or without its folder; null for the program). A code module's
 * handle is the address of its mapped header. Null with
 * ERROR_MOD_NOT_FOUND. */
SORRELIN_WIN32_API HMODULE GetModuleHandleA(LPCSTR name);

/* As GetModuleHandleA; with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS in flags
 * (in) name (in) is an address inside the module sought. Reference counts
 * are not kept (the other flags have no effect). module (out): the handle
 * or null. FALSE with ERROR_MOD_NOT_FOUND or ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API BOOL GetModuleHandleExA(DWORD flags, LPCSTR name, HMODULE* module);

/* Searches for file (in), with extension (in, may be null) added when its
 * name has none, in path (in: directories separated by ":"; null for the
 * program's directory, the working directory, then PATH). A file name with
 * a "/" is looked up as it stands. Result: the length of the full path
 * written into buffer (out, bufferChars (in) bytes), with *filePart (out,
 * may be null) at its file name; the size needed with the terminator when
 * it does not fit; 0 with ERROR_FILE_NOT_FOUND or ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API DWORD SearchPathA(LPCSTR path, LPCSTR file, LPCSTR extension, DWORD bufferChars,
                                     LPSTR buffer, LPSTR* filePart);

SORRELIN_WIN32_END

#endif
