// Export macro of libsorrelin_mfc.so and the framework's marks.
#pragma once

#include "sorrelin/gdi.h"
#include "sorrelin/win32.h"
#include "sorrelin/user.h"

#define SORRELIN_MFC_API __attribute__((visibility("default")))
#define PASCAL
#define AFXAPI
#define afx_msg
#define AFX_MSG_CALL
