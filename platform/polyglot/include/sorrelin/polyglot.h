/* The locale library: the localised resource library of a module. */
#ifndef SORRELIN_POLYGLOT_H
#define SORRELIN_POLYGLOT_H

#include "sorrelin/win32/types.h"

#define SORRELIN_POLYGLOT_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Opens the resource library file (in: a file name) of module (in: a code
 * module's handle) as a data module. It is looked for as <dir>/<lang>/file,
 * then <dir>/file, in each directory of SORRELIN_RESOURCE_PATH (":"
 * separated) and then in module's own folder; <lang> is the user's
 * language from LC_ALL, LC_MESSAGES or LANG (the first set, not "C" or
 * "POSIX"), tried whole ("de_DE") and as its language alone ("de"), without
 * the code set or modifier. search, fallback and flags (in) are accepted and
 * have no effect. Result: the library (free it with FreeLibrary), or null
 * when no file is found or none of those found is a resource file. */
SORRELIN_POLYGLOT_API HINSTANCE AttachLocaleResDLL(HINSTANCE module, const char* file, int search, int fallback,
                                                   int flags);

#ifdef __cplusplus
}
#endif

#endif
