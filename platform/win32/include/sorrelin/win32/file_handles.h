/* Files opened by handle and their times.
 *
 * A drive path ("x:\dir\name", either slash) names a file under the directory
 * that the environment variable SORRELIN_DRIVE_X (the letter in upper case)
 * gives; with the variable unset there is no such file (ERROR_PATH_NOT_FOUND).
 * ".." does not climb above the drive's root. Other paths are this machine's. */
#ifndef SORRELIN_WIN32_FILE_HANDLES_H
#define SORRELIN_WIN32_FILE_HANDLES_H

#include "api.h"
#include "types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_NORMAL 0x00000080

SORRELIN_WIN32_BEGIN

/* Opens or creates the file name (in) for access (GENERIC_READ and/or
   GENERIC_WRITE) as disposition (CREATE_NEW ... TRUNCATE_EXISTING) says;
   share, security, flags and template are accepted and ignored. Returns the
   handle, or INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND,
   ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED or ERROR_INVALID_PARAMETER. */
SORRELIN_WIN32_API HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                      DWORD disposition, DWORD flags, HANDLE templateFile);

/* Closes a handle of CreateFileA. FALSE with ERROR_INVALID_HANDLE for any
   other value. */
SORRELIN_WIN32_API BOOL CloseHandle(HANDLE handle);

/* The file's status-change, access and last-write times (UTC, 100 ns since
   1601). handle in; each out argument may be null. FALSE with
   ERROR_INVALID_HANDLE. */
SORRELIN_WIN32_API BOOL GetFileTime(HANDLE handle, LPFILETIME creation, LPFILETIME access, LPFILETIME write);

/* UTC to local time by the current offset of the time zone. utc in; local
   out. */
SORRELIN_WIN32_API BOOL FileTimeToLocalFileTime(const FILETIME* utc, LPFILETIME local);

/* The MS-DOS date ((year - 1980) << 9 | month << 5 | day) and time (hour <<
   11 | minute << 5 | second / 2) of time (in). date, time out. FALSE with
   ERROR_INVALID_PARAMETER outside the years 1980 to 2107. */
SORRELIN_WIN32_API BOOL FileTimeToDosDateTime(const FILETIME* time, WORD* date, WORD* dosTime);

SORRELIN_WIN32_END

#endif
