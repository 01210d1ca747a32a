/* Testing hooks of the common controls. Not for production code. */
#ifndef SORRELIN_COMCTL_TESTING_H
#define SORRELIN_COMCTL_TESTING_H

#include "imagelist.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The image lists alive (created, not yet destroyed). */
SORRELIN_COMCTL_API int SorrelinImageListCount(void);

#ifdef __cplusplus
}
#endif

#endif
