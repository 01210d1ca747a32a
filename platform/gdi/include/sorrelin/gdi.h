/* The GDI layer of this machine: every topic header. */
#ifndef SORRELIN_GDI_H
#define SORRELIN_GDI_H

#include "gdi/types.h"
#include "gdi/objects.h"
#include "gdi/dc.h"
#include "gdi/painting.h"
#include "gdi/text.h"
#include "gdi/bitmaps.h"
#include "gdi/palettes.h"

#endif
