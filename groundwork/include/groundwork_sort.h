/* libgroundwork: a quicksort that leaves element access to the caller. */
#ifndef GROUNDWORK_SORT_H
#define GROUNDWORK_SORT_H

#include "groundwork_api.h"

GROUNDWORK_BEGIN_DECLS

/* Sorts count (in) elements of width (in) bytes each at base (in/out) in
   ascending order of compare (in: negative, zero or positive as a is below,
   equal to or above b), moving them only through swap (in). Ranges of up to
   25 elements are finished by insertion; nothing is allocated. A count of 1
   or less, a width of 0 or less, or a null callback sorts nothing. The
   callbacks may call Gqsort again. */
GROUNDWORK_API void Gqsort(void* base, int count, int width, int (*compare)(void* a, void* b),
                           void (*swap)(void* a, void* b));

GROUNDWORK_END_DECLS

#endif
