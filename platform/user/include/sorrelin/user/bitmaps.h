/* Bitmap resources. */
#ifndef SORRELIN_USER_BITMAPS_H
#define SORRELIN_USER_BITMAPS_H

#include "api.h"
#include "types.h"

SORRELIN_USER_BEGIN

/* A bitmap like the screen of the RT_BITMAP resource name (in: a name,
 * "#number" or MAKEINTRESOURCE) of module (in): a packed DIB read no
 * further than its resource. Null with the errors of FindResourceA
 * (ERROR_RESOURCE_TYPE_NOT_FOUND for a null module: there are no system
 * bitmaps), ERROR_INVALID_DATA for a DIB that is not one the GDI layer
 * reads or does not fit its resource, or ERROR_NOT_ENOUGH_MEMORY. */
SORRELIN_USER_API HBITMAP LoadBitmapA(HINSTANCE module, LPCSTR name);

SORRELIN_USER_END

#endif
