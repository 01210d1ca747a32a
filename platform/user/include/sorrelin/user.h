/* The window system of this machine: every topic header. */
#ifndef SORRELIN_USER_H
#define SORRELIN_USER_H

#include "user/types.h"
#include "user/messages.h"
#include "user/styles.h"
#include "user/classes.h"
#include "user/windows.h"
#include "user/messaging.h"
#include "user/painting.h"
#include "user/dialogs.h"
#include "user/sysparams.h"
#include "user/rects.h"
#include "user/input.h"
#include "user/controls.h"
#include "user/bitmaps.h"
#include "user/menus.h"

#endif
