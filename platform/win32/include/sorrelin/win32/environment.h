/* The process's environment. A name that is not set exactly is looked up
 * without case (ASCII letters), as on the platform. */
#ifndef SORRELIN_WIN32_ENVIRONMENT_H
#define SORRELIN_WIN32_ENVIRONMENT_H

#include "api.h"
#include "types.h"

SORRELIN_WIN32_BEGIN

/* The value of variable name (in) into buffer (out), size (in) bytes.
 * Result: its length without the terminator; when it does not fit, the
 * size needed with the terminator; 0 with ERROR_ENVVAR_NOT_FOUND. */
SORRELIN_WIN32_API DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

/* Sets variable name (in; the variable of that name without case when one
 * is set) to value (in; null removes it). FALSE with
 * ERROR_INVALID_PARAMETER for an empty name or one with "=". */
SORRELIN_WIN32_API BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

SORRELIN_WIN32_END

#endif
