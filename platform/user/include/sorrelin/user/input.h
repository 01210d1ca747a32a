/* Mouse input and the state it follows: the mouse capture, enabled and
 * disabled windows, the cursor position and double clicks. Mouse messages
 * go to the window holding the capture, else to the window under the
 * cursor: the topmost visible top-level window there, then its visible,
 * enabled children down to the deepest (a disabled child passes it to its
 * parent, a disabled top-level window drops it). Outside a window's client
 * area the window is sent WM_NCHITTEST (DefWindowProcA: HTCAPTION,
 * HTBORDER, the sizing edges of a thick frame, HTNOWHERE outside it) and
 * gets the non-client message (WM_NCMOUSEMOVE, WM_NCLBUTTONDOWN, ...:
 * wParam the hit code, lParam the screen point; no double clicks), nothing
 * for HTNOWHERE, HTTRANSPARENT and HTERROR. Otherwise lParam holds client
 * coordinates (signed 16-bit), wParam the MK_ buttons held after the
 * event. A press of the same button on a window whose class has CS_DBLCLKS,
 * within GetDoubleClickTime and SM_CXDOUBLECLK by SM_CYDOUBLECLK pixels
 * (centred on the first) of the one before, becomes a double click.
 * Without a capture, a press on a window other than the active one first
 * sends it WM_MOUSEACTIVATE (wParam its top-level window, lParam HTCLIENT
 * and the press's message); unless the answer is MA_NOACTIVATE or
 * MA_NOACTIVATEANDEAT the top-level window is activated, and the ...EAT
 * answers drop the press. DefWindowProcA asks the parent of a child
 * (a nonzero answer stands), else answers MA_ACTIVATE.
 *
 * Keyboard input on a fixed US layout, the focus, activation, enabling,
 * the caret and beeps. Key messages go to the focus window (with none, as
 * WM_SYSKEYDOWN and WM_SYSKEYUP to the active window); TranslateMessage
 * posts the characters of WM_KEYDOWN and WM_SYSKEYDOWN. */

#ifndef SORRELIN_USER_INPUT_H
#define SORRELIN_USER_INPUT_H

#include "api.h"
#include "types.h"
#include "sorrelin/win32/messagebox.h" /* the MB_ kinds of MessageBeep */

#define MA_ACTIVATE 1
#define MA_ACTIVATEANDEAT 2
#define MA_NOACTIVATE 3
#define MA_NOACTIVATEANDEAT 4
#define HTCLIENT 1

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_CANCEL 0x03
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_EXECUTE 0x2B
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA      /* ;: */
#define VK_OEM_PLUS 0xBB   /* =+ */
#define VK_OEM_COMMA 0xBC  /* ,< */
#define VK_OEM_MINUS 0xBD  /* -_ */
#define VK_OEM_PERIOD 0xBE /* .> */
#define VK_OEM_2 0xBF      /* /? */
#define VK_OEM_3 0xC0      /* `~ */
#define VK_OEM_4 0xDB      /* [{ */
#define VK_OEM_5 0xDC      /* \| */
#define VK_OEM_6 0xDD      /* ]} */
#define VK_OEM_7 0xDE      /* '" */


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
 * WM_CANCELMODE when disabling and takes the focus from the window and its
 * children, then WM_ENABLE (wParam enable). Result: whether it was
 * disabled before; FALSE for a dead window. */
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


/* The fixed US layout's keys. VkKeyScanA: the key making character (in)
 * in the low byte, the shift state in the high one (1 Shift, 2 Ctrl, 4
 * Alt); -1 when no key makes it. MapVirtualKeyA by type (in):
 * MAPVK_VK_TO_VSC the scan code of a virtual key, MAPVK_VSC_TO_VK the
 * virtual key of a scan code (sides not told apart), MAPVK_VK_TO_CHAR the
 * unshifted character (capital letters), MAPVK_VSC_TO_VK_EX the sided
 * virtual key, MAPVK_VK_TO_VSC_EX the scan code with 0xE0 in the high
 * byte for an extended key; 0 for none. GetKeyNameTextA: the name of the key in bits 16
 * to 24 of key (in: scan code and extended bit; bit 25 set: left and right
 * not told apart) into text (out) of size (in) bytes, terminated and cut;
 * the length, 0 for a key without a name. */
#define MAPVK_VK_TO_VSC 0
#define MAPVK_VSC_TO_VK 1
#define MAPVK_VK_TO_CHAR 2
#define MAPVK_VSC_TO_VK_EX 3
#define MAPVK_VK_TO_VSC_EX 4
SORRELIN_USER_API SHORT VkKeyScanA(CHAR character);
SORRELIN_USER_API UINT MapVirtualKeyA(UINT code, UINT type);
SORRELIN_USER_API int GetKeyNameTextA(LONG key, LPSTR text, int size);

/* The state of key (in: a VK_ value) as of the last message taken from
 * the queue: bit 15 down, bit 0 toggled (VK_CAPITAL). */
SORRELIN_USER_API SHORT GetKeyState(int key);
/* The state of key (in) now: bit 15 down. */
SORRELIN_USER_API SHORT GetAsyncKeyState(int key);

/* Gives the keyboard focus to window (in; null: nobody), activating its
 * top-level window: WM_KILLFOCUS to the window that had it (wParam the new
 * one), then WM_SETFOCUS to the new one (wParam the old one). A SetFocus
 * inside the WM_KILLFOCUS handler wins: the first call then ends there.
 * Result: the window that had the focus; null, changing nothing, for a dead
 * or disabled window. */
SORRELIN_USER_API HWND SetFocus(HWND window);
/* The focus window, or null. */
SORRELIN_USER_API HWND GetFocus(void);

/* Activates the top-level window (in): WM_NCACTIVATE and WM_ACTIVATE
 * (WA_INACTIVE) to the active one, then WM_NCACTIVATE and WM_ACTIVATE
 * (WA_ACTIVE) to the new one, whose default handling takes the focus; a
 * focus left in the old window is taken from it. Result: the window that
 * was active; null, changing nothing, for a dead, child or disabled
 * window. */
SORRELIN_USER_API HWND SetActiveWindow(HWND window);
/* The active window, or null. */
SORRELIN_USER_API HWND GetActiveWindow(void);

/* The caret: one, owned by window (in), width by height (in; 0: one pixel
 * wide, as high as a border), solid (bitmap (in) is not read), made
 * hidden. It is drawn by inverting the screen, taken away while windows
 * paint, and never blinks. Each FALSE for no caret of that window. */
SORRELIN_USER_API BOOL CreateCaret(HWND window, HBITMAP bitmap, int width, int height);
SORRELIN_USER_API BOOL DestroyCaret(void);
/* Show and hide count: shown when every HideCaret is matched. window (in)
 * null or the caret's owner. */
SORRELIN_USER_API BOOL ShowCaret(HWND window);
SORRELIN_USER_API BOOL HideCaret(HWND window);
/* Moves the caret to x, y (in, the owner's client coordinates). */
SORRELIN_USER_API BOOL SetCaretPos(int x, int y);
SORRELIN_USER_API BOOL GetCaretPos(LPPOINT point);

/* Sounds beep kind (in: MB_OK, MB_ICON*, or -1 for the standard beep):
 * nothing is heard; each one is logged for the testing hooks. TRUE. */
SORRELIN_USER_API BOOL MessageBeep(UINT kind);

/* Whether character (in, of the ANSI code page) is a letter, or a letter or
 * a digit, as the 16-bit class data say (superscript digits, for one, are
 * digits too). */
SORRELIN_USER_API BOOL IsCharAlphaA(CHAR character);
SORRELIN_USER_API BOOL IsCharAlphaNumericA(CHAR character);

SORRELIN_USER_END

#endif
