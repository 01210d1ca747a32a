/* libgroundwork: hit test of a typed geometry record against a locate
   region, through the mathematics and geometry libraries. */
#ifndef GROUNDWORK_LOCATE_H
#define GROUNDWORK_LOCATE_H

#include "groundwork_api.h"
#include "sorrelin/win32/types.h"

#include <stdint.h>

/* A fence region (kind 1): count points of three doubles. */
typedef struct LocateFence {
    int32_t count;
    const double (*points)[3];
    double rest[5];
} LocateFence;

GROUNDWORK_BEGIN_DECLS

/* Tests geometry (in, a record of type (in)) against region (in, a record
   of regionKind (in): 0 a pick region of 72 bytes, 1 a LocateFence, 2 a
   region of 96 bytes, 3 one of 72 bytes). Types: two-dimensional 103, 104,
   105, 112, 115, 116, 127, 145 and the point 140 (two doubles);
   three-dimensional 3, 4, 12, 14, 15, 16, 23, 24, 27, 29, 30, 31, 32, 33,
   50 and the point 40 (three doubles). options (in): bit 0 lets a
   two-dimensional geometry be tested by its own pick routine.
   located (out): 0 not located, 1 located, 2 (boxed three-dimensional
   types) partly located.
   Result: S_OK when *located is not 0, S_FALSE when it is 0 (also for an
   unknown region kind), E_INVALIDARG for an unknown type, a
   two-dimensional type with region kind 2 or 3, a null argument or a fence
   with a negative count or without points, E_FAIL when a library routine
   reports an error, gives nothing or is not bound. */
GROUNDWORK_API HRESULT UtilGTypeLocate(int options, int type, const void* geometry, int regionKind,
                                       const void* region, int* located);

GROUNDWORK_END_DECLS

#endif
