// The control library: its window classes and controls.
#pragma once

#include "control_api.h"
#include "yspacer.h"
#include "yunitedit.h"
#include "yunitcombobox.h"
#include "ybutton.h"
#include "ctransbitmap.h"
#include "ystayactive.h"
#include "ycolorpicker.h"
#include "cundolist.h"
#include "ytreeview.h"
#include "ctimecontrol.h"
#include "cdatecontrol.h"
#include "ytoolbar.h"
#include "yflyout.h"
#include "ccustomframe.h"
#include "yacceleratorlist.h"
#include "ckeyboardpage.h"
#include "ydockcontext.h"
#include "ybitmaplistbox.h"
#include "ydropdown.h"
#include "ycombobox.h"
#include "yvalueset.h"
#include "csettingssheet.h"
#include "ydialogbar.h"
#include "yselectcntl.h"
#include "ytoolbardlg.h"

// Registers the library's window classes (application-global, named after
// the controls, so that dialog templates of any module can use them): the
// common controls first, then each control class's RegisterControlClass in
// the library's fixed order, their results ignored. A second call registers
// nothing. The first message to a window of such a class gives it a
// permanent object of the control's class that deletes itself when the
// window is destroyed.
CONTROL_API void InitCustomControls();
#include "ycustomizedlg.h"
#include "cmenupage.h"
