/* The common controls: window classes beyond the standard ones of user. */
#ifndef SORRELIN_COMCTL_H
#define SORRELIN_COMCTL_H

#include "sorrelin/win32/types.h"

#define SORRELIN_COMCTL_API __attribute__((visibility("default")))

#include "comctl/imagelist.h"
#include "comctl/treeview.h"
#include "comctl/tab.h"
#include "comctl/propsheet.h"
#include "comctl/updown.h"
#include "comctl/hotkey.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Registers the window classes of the common controls (system classes,
 * found by every module); a second call registers nothing. No arguments, no
 * result. */
SORRELIN_COMCTL_API void InitCommonControls(void);

#ifdef __cplusplus
}
#endif

#endif
