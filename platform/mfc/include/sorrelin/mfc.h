// The class library over the window system: every topic header.
#pragma once

#include "mfc/api.h"
#include "mfc/object.h"
#include "mfc/exceptions.h"
#include "mfc/string.h"
#include "mfc/message_map.h"
#include "mfc/module_state.h"
#include "mfc/wnd.h"
#include "mfc/geometry.h"
#include "mfc/gdi_objects.h"
#include "mfc/dc.h"
#include "mfc/app.h"
#include "mfc/dialog.h"
#include "mfc/font.h"
#include "mfc/controls.h"
#include "mfc/time.h"
