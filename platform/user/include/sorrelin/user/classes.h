/* Window classes. A class is found by name without case: the instance's
 * own classes, then CS_GLOBALCLASS ones, then the system's ("#32770", the
 * dialog class). */
#ifndef SORRELIN_USER_CLASSES_H
#define SORRELIN_USER_CLASSES_H

#include "api.h"
#include "types.h"

SORRELIN_USER_BEGIN

/* Registers the class described by wc (in). Result: its atom, or 0 with
 * ERROR_CLASS_ALREADY_EXISTS (a class of that name of the same instance
 * exists, or wc is global and a global one exists), ERROR_INVALID_PARAMETER (no name, no procedure,
 * negative extra bytes) or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API ATOM RegisterClassA(const WNDCLASSA* wc);

/* As RegisterClassA for wc (in; cbSize must be sizeof(WNDCLASSEXA)). */
SORRELIN_USER_API ATOM RegisterClassExA(const WNDCLASSEXA* wc);

/* Removes class name (in: a name or atom) registered by instance (in).
 * FALSE with ERROR_CLASS_DOES_NOT_EXIST (none of that instance) or
 * ERROR_CLASS_HAS_WINDOWS (windows of it live). */
SORRELIN_USER_API BOOL UnregisterClassA(LPCSTR name, HINSTANCE instance);

/* The description of class name (in), looked up from instance (in; null:
 * global and system classes), into wc (out; lpszClassName is name).
 * FALSE with ERROR_CLASS_DOES_NOT_EXIST. */
SORRELIN_USER_API BOOL GetClassInfoA(HINSTANCE instance, LPCSTR name, LPWNDCLASSA wc);

/* The class name of window (in) into buffer (out), size (in) bytes with the
 * terminator. Result: bytes copied, 0 with ERROR_INVALID_WINDOW_HANDLE. */
SORRELIN_USER_API int GetClassNameA(HWND window, LPSTR buffer, int size);

SORRELIN_USER_END

#endif
