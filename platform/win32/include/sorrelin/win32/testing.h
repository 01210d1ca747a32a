/* Testing hooks of the layer: message-box answers and the boxes shown, the
 * registry store's file and locale data. Not for production code. */
#ifndef SORRELIN_WIN32_TESTING_H
#define SORRELIN_WIN32_TESTING_H

#include "api.h"
#include "types.h"

SORRELIN_WIN32_BEGIN

/* Answers (in, count (in) ID values) for the next message boxes, in order,
 * the last repeating; a count of 0 removes the hook's answers. Clears the
 * record of boxes shown. */
SORRELIN_WIN32_API void SorrelinSetMessageBoxAnswers(const int* answers, int count);

/* Boxes recorded since the last SorrelinSetMessageBoxAnswers. */
SORRELIN_WIN32_API int SorrelinMessageBoxCount(void);

/* Box index (in) of those recorded: its caption, text (out, by address;
 * valid until the next SorrelinSetMessageBoxAnswers), style and answer
 * (out, may be null). FALSE for an index out of range. */
SORRELIN_WIN32_API BOOL SorrelinGetMessageBox(int index, const char** caption, const char** text, UINT* style,
                                              int* answer);

/* Opens the registry store again at the file SORRELIN_REGISTRY names now
 * (else the user's store). Handles of the previous store are invalid
 * afterwards. Result: ERROR_SUCCESS or the store's error. */
SORRELIN_WIN32_API LONG SorrelinReopenRegistry(void);

/* Makes RegCreateKeyExA and RegOpenKeyExA fail with
 * ERROR_REGISTRY_IO_FAILED, as a failing store would, for every sub-key path
 * holding match (in, copied; case as given); null or "" clears the hook. */
SORRELIN_WIN32_API void SorrelinFailRegistryKeys(LPCSTR match);

/* Makes GetLocaleInfoA answer text (in, copied; null: the locale's own
 * again) for type (in, a LOCALE_ constant); type 0 with a null text puts
 * every datum back. FALSE for an unknown type or no memory. */
SORRELIN_WIN32_API BOOL SorrelinSetLocaleInfo(LCTYPE type, LPCSTR text);

/* Global memory blocks allocated and not yet freed. */
SORRELIN_WIN32_API int SorrelinGlobalCount(void);

SORRELIN_WIN32_END

#endif
