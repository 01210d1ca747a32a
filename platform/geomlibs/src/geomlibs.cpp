// The ordinal tables: unbound until the libraries (or a test) fill them.
#include "sorrelin/geomlibs.h"

Geometry2Routines geometry2 = {};
Geometry3Routines geometry3 = {};
NumericsRoutines numerics = {};
