/* Mouse input and the state it follows: the mouse capture, enabled and
 * disabled windows, the cursor position and double clicks. Mouse messages
 * go to the window holding the capture, else to the window under the
 * cursor: the topmost visible top-level window there, then its visible,
 * enabled children down to the deepest (a disabled child passes it to its
 * parent, a disabled top-level window drops it). Outside a window's client
 * area nothing is delivered (no non-client messages). lParam holds client
 * coordinates (signed 16-bit), wParam the MK_ buttons held after the
 * event. A press of the same button on a window whose class has CS_DBLCLKS,
 * within GetDoubleClickTime and SM_CXDOUBLECLK by SM_CYDOUBLECLK pixels
 * (centred on the first) of the one before, becomes a double click. */
#ifndef SORRELIN_USER_INPUT_H
#define SORRELIN_USER_INPUT_H

#include "api.h"
#include "types.h"

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_MBUTTON 0x0010

#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

SORRELIN_USER_BEGIN

/* Gives window (in) the mouse capture. Result: the window that had it, or
 * null (also for a dead window, which changes nothing). The window losing
 * it gets WM_CAPTURECHANGED (lParam the new one). */
SORRELIN_USER_API HWND SetCapture(HWND window);

/* Ends the capture (its window gets WM_CAPTURECHANGED, lParam 0). TRUE. */
SORRELIN_USER_API BOOL ReleaseCapture(void);

/* The window holding the capture, or null. */
SORRELIN_USER_API HWND GetCapture(void);

/* Enables or disables window (in) as enable (in) says. A change sends
 * WM_CANCELMODE when disabling, then WM_ENABLE (wParam enable). Result:
 * whether it was disabled before; FALSE for a dead window. */
SORRELIN_USER_API BOOL EnableWindow(HWND window, BOOL enable);

/* Whether window (in) lacks WS_DISABLED; FALSE for a dead window. */
SORRELIN_USER_API BOOL IsWindowEnabled(HWND window);

/* The window that a mouse event at point (in, screen) goes to without a
 * capture (see above), or null. */
SORRELIN_USER_API HWND WindowFromPoint(POINT point);

/* The cursor's position (screen) into point (out). FALSE for null. */
SORRELIN_USER_API BOOL GetCursorPos(LPPOINT point);

/* The double-click time in milliseconds (500). */
SORRELIN_USER_API UINT GetDoubleClickTime(void);

SORRELIN_USER_END

#endif
