/* Export macro and linkage of libsorrelin_win32.so. */
#ifndef SORRELIN_WIN32_API_H
#define SORRELIN_WIN32_API_H

/* Exports marked functions even under -fvisibility=hidden; the bracket macros give C++ callers
   unmangled names. */
#define SORRELIN_WIN32_API __attribute__((visibility("default")))

#ifdef __cplusplus
/* Overloads cannot go inside, since C linkage allows one function per name. */
#define SORRELIN_WIN32_BEGIN extern "C" {
#define SORRELIN_WIN32_END }
#else
#define SORRELIN_WIN32_BEGIN
#define SORRELIN_WIN32_END
#endif

#endif
